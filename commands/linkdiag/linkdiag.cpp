// Placeholder until the linkdiag command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicLinkdiagCommand(uint32_t, char**) { return nicCommandNotAvailable("linkdiag"); }

uint32_t nicLinkdiagHelp() { return nicCommandPlaceholderHelp("linkdiag", "Performs the link diagnostic tests"); }
