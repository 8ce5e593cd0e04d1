// Placeholder until the timesync command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicTimesyncCommand(uint32_t, char**) { return nicCommandNotAvailable("timesync"); }

uint32_t nicTimesyncHelp() { return nicCommandPlaceholderHelp("timesync", "Performs phy timesync operations"); }
