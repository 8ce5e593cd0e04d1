/*
 * Gives commands without an implementation their shared answers: an error with its status, or help
 * without options.
 */
#include "commands/command_placeholder.h"

#include "output/messages.h"
#include "output/zcl_status.h"

uint32_t nicCommandNotAvailable(const char* name) {
  PrintError("The '%s' command is not available in this build.", name);
  return ZCL_STATUS_NOT_AVAILABLE;
}

uint32_t nicCommandPlaceholderHelp(const COMMAND_HELP& help) {
  zclPrintCommandHelp(help, {}, {});
  return 0;
}
