// Placeholder until the mh command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicMhCommand(uint32_t, char**) { return nicCommandNotAvailable("mh"); }

uint32_t nicMhHelp() { return nicCommandPlaceholderHelp("mh", "Modify and retrieve the PF count for each PCIe endpoint."); }
