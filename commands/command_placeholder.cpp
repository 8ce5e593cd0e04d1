#include "commands/command_placeholder.h"

#include "output/messages.h"
#include "output/zcl_status.h"

uint32_t nicCommandNotAvailable(const char* name) {
  PrintError("The '%s' command is not available in this build.", name);
  return ZCL_STATUS_NOT_AVAILABLE;
}

uint32_t nicCommandPlaceholderHelp(const char* name, const char* description) {
  PrintLine("%2s %s", " ", "DESCRIPTION :");
  PrintLine("%4s %s", " ", description);
  PrintLine("%s", "");
  PrintLine("%2s %s", " ", "SYNTAX :");
  PrintLine("%4s %s", " ", name);
  return 0;
}
