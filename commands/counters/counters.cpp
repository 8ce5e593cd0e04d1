// Placeholder until the counters command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicCounters, "counters", "Display and clear the PCIe port counters")
