#pragma once
// Statuses of the nvm command (NVM_CMD_STATUS_..., 0x0C007xxx): rows of the program's one status
// table.
#include "output/statuses.h"
