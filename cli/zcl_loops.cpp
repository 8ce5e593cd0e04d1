// Entry points of the interactive and batch modes. The loops themselves are not part of this
// build yet; both modes report that plainly instead of doing nothing.
#include "cli/zcl_cli.h"
#include "output/messages.h"

uint32_t zclRunInteractive(CLI_ARGUMENTS* args) {
  (void)args;
  PrintError("Interactive mode is not available in this build.");
  return ZCL_STATUS_NOT_AVAILABLE;
}

uint32_t zclRunBatch(const char* fileName, CLI_ARGUMENTS* args) {
  (void)fileName;
  (void)args;
  PrintError("Batch mode is not available in this build.");
  return ZCL_STATUS_NOT_AVAILABLE;
}
