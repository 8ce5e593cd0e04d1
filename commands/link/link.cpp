// Placeholder until the link command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicLinkCommand(uint32_t, char**) { return nicCommandNotAvailable("link"); }

uint32_t nicLinkHelp() { return nicCommandPlaceholderHelp("link", "Link Operations"); }
