// Placeholder until the fw command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicFwCommand(uint32_t, char**) { return nicCommandNotAvailable("fw"); }

uint32_t nicFwHelp() { return nicCommandPlaceholderHelp("fw", "Performs Firmware operations"); }
