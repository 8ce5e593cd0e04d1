// Placeholder until the cable command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicCable, "cable", "Display the cable information")
