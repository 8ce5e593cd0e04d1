// Placeholder until the debug command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicDebugCommand(uint32_t, char**) { return nicCommandNotAvailable("debug"); }

uint32_t nicDebugHelp() { return nicCommandPlaceholderHelp("debug", "Dumps device internal configuration registers"); }
