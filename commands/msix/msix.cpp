// Placeholder until the msix command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicMsixCommand(uint32_t, char**) { return nicCommandNotAvailable("msix"); }

uint32_t nicMsixHelp() { return nicCommandPlaceholderHelp("msix", "Query and configure maximum MSI-X vector counts"); }
