// Placeholder until the cable command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicCableCommand(uint32_t, char**) { return nicCommandNotAvailable("cable"); }

uint32_t nicCableHelp() { return nicCommandPlaceholderHelp("cable", "Display the cable information"); }
