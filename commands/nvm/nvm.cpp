// Placeholder until the nvm command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicNvmCommand(uint32_t, char**) { return nicCommandNotAvailable("nvm"); }

uint32_t nicNvmHelp() { return nicCommandPlaceholderHelp("nvm", "NVRAM Option Management"); }
