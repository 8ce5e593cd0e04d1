// Placeholder until the msix command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicMsix, "msix", "Query and configure maximum MSI-X vector counts")
