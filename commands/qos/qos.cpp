// Placeholder until the qos command is built.
#include "commands/command_placeholder.h"
#include "commands/handlers.h"

uint32_t nicQosCommand(uint32_t, char**) { return nicCommandNotAvailable("qos"); }

uint32_t nicQosHelp() { return nicCommandPlaceholderHelp("qos", "QOS query and configuration"); }
