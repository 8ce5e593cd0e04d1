// Placeholder until the tunnel command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicTunnel, "tunnel", "Performs Custom, GRE Tunnel and RSS(receive side scaling) operations")
