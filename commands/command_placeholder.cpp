#include "commands/command_placeholder.h"

#include "output/messages.h"
#include "output/zcl_status.h"

uint32_t zclRunCommand(const COMMAND_PLACEHOLDER& placeholder, NicDevice*, uint32_t, char**) {
  PrintError("The '%s' command is not available in this build.", placeholder.Help.Name);
  return ZCL_STATUS_NOT_AVAILABLE;
}

void zclPrintCommandHelp(const COMMAND_PLACEHOLDER& placeholder, const NicDevice*) {
  zclPrintCommandHelp(placeholder.Help, {}, {});
}
