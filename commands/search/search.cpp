// Placeholder until the --search command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(zclSearch, "--search", "Search for a keyword(s) to match the relevant Commands")
