// Placeholder until the ccparams command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicCcparamsCommand(uint32_t, char**) { return nicCommandNotAvailable("ccparams"); }

uint32_t nicCcparamsHelp() { return nicCommandPlaceholderHelp("ccparams", "Query and configure the congestion control params for the RoCE"); }
