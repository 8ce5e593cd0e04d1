// Placeholder until the verify command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicVerify, "verify", "Verify FW packages & NVM")
