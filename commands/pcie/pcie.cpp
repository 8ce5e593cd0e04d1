// Placeholder until the pcie command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicPcie, "pcie", "Query and configure the PCIe operations")
