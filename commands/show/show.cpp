// Placeholder until the show command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicShowCommand(uint32_t, char**) { return nicCommandNotAvailable("show"); }

uint32_t nicShowHelp() { return nicCommandPlaceholderHelp("show", "Shows NIC specific device information"); }

uint32_t nicShowNotOperationalCommand(uint32_t, char**) { return nicCommandNotAvailable("show"); }
