// Placeholder until the devid command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicDevid, "devid", "Query Korvane device id's.")
