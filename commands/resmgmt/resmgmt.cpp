// Placeholder until the resmgmt command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicResmgmtCommand(uint32_t, char**) { return nicCommandNotAvailable("resmgmt"); }

uint32_t nicResmgmtHelp() { return nicCommandPlaceholderHelp("resmgmt", "Query and Configure resources of the device."); }
