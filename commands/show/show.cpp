// Placeholder until the show command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicShow, "show", "Shows NIC specific device information")

uint32_t nicShowNotOperationalCommand(uint32_t, char**) { return nicCommandNotAvailable("show"); }
