// Placeholder until the linkdiag command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicLinkdiag, "linkdiag", "Performs the link diagnostic tests")
