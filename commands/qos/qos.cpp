// Placeholder until the qos command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

VELMAR_PLACEHOLDER_COMMAND(nicQos, "qos", "QOS query and configuration")
