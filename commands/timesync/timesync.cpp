// Placeholder until the timesync command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicTimesync, "timesync", "Performs phy timesync operations")
