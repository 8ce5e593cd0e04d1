#pragma once
// Front-end and command-layer statuses (ZCL_STATUS_..., 0x0C00xxxx) and the command statuses kept
// for the batch loop: rows of the program's one status table.
#include "output/statuses.h"
