// Placeholder until the debug command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicDebug, "debug", "Dumps device internal configuration registers")
