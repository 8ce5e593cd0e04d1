// Placeholder until the fw command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicFw, "fw", "Performs Firmware operations")
