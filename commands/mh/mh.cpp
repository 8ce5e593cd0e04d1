// Placeholder until the mh command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicMh, "mh", "Modify and retrieve the PF count for each PCIe endpoint.")
