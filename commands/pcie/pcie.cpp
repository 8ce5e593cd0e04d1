// Placeholder until the pcie command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicPcieCommand(uint32_t, char**) { return nicCommandNotAvailable("pcie"); }

uint32_t nicPcieHelp() { return nicCommandPlaceholderHelp("pcie", "Query and configure the PCIe operations"); }
