// Placeholder until the counters command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicCountersCommand(uint32_t, char**) { return nicCommandNotAvailable("counters"); }

uint32_t nicCountersHelp() { return nicCommandPlaceholderHelp("counters", "Display and clear the PCIe port counters"); }
