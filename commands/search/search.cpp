// Placeholder until the --search command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t zclSearchCommand(uint32_t, char**) { return nicCommandNotAvailable("--search"); }

uint32_t zclSearchHelp() { return nicCommandPlaceholderHelp("--search", "Search for a keyword(s) to match the relevant Commands"); }
