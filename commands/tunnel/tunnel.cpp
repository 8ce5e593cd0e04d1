// Placeholder until the tunnel command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicTunnelCommand(uint32_t, char**) { return nicCommandNotAvailable("tunnel"); }

uint32_t nicTunnelHelp() { return nicCommandPlaceholderHelp("tunnel", "Performs Custom, GRE Tunnel and RSS(receive side scaling) operations"); }
