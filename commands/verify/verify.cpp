// Placeholder until the verify command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicVerifyCommand(uint32_t, char**) { return nicCommandNotAvailable("verify"); }

uint32_t nicVerifyHelp() { return nicCommandPlaceholderHelp("verify", "Verify FW packages & NVM"); }
