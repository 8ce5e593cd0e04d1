// Placeholder until the ccparams command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicCcparams, "ccparams", "Query and configure the congestion control params for the RoCE")
