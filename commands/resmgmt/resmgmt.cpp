// Placeholder until the resmgmt command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicResmgmt, "resmgmt", "Query and Configure resources of the device.")
