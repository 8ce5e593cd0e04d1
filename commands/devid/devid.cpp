// Placeholder until the devid command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicDevidCommand(uint32_t, char**) { return nicCommandNotAvailable("devid"); }

uint32_t nicDevidHelp() { return nicCommandPlaceholderHelp("devid", "Query Korvane device id's."); }
