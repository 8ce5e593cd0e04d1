// The select, list and quit commands of the interactive and batch modes.
#include <string_view>

#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "output/messages.h"
#include "syntax/zcl_numbers.h"

// Implements select, list and quit for the prompt and for batch files. Select stores its choice in
// gPtrCurrentDevice, list passes on to zclListCommand, and quit ends the process through zclExit.
// Arguments are checked before anything changes, so a rejected select keeps the device chosen
// earlier.
uint32_t zclSelectCommand(uint32_t wordCount, char** words) {
  // wordCount carries two values: the run mode in the upper 16 bits and the number of words in the
  // lower 16. 0x00020003 means run mode 2 with three words.
  const uint32_t runMode = wordCount >> 16;
  const uint32_t count = wordCount & 0xFFFF;
  if (runMode == RUN_MODE_ONELINE) {
    PrintError("'select' command cannot be used with OneLine execution mode.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  // Two words pass this test on purpose, so that 'select -i' gets its own message about the
  // missing value below.
  if (count <= 1 || count >= 4 || !words) {
    PrintError("Invalid command syntax. Specify the '-i' option with valid index value.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  if (std::string_view(words[1]) != "-i") {
    PrintError("Invalid option '%s' specified.", words[1]);
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  if (count == 2) {
    PrintError("'-i' option requires a mandatory index value to be specified.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  uint32_t index = 0;
  // A number beyond 32 bits must not wrap around to another device.
  if (!zclIsDecimalString(words[2]) || (!zclDecimalValue(words[2], &index) && words[2][0] != '\0')) {
    PrintError("Invalid index value specified.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  const uint32_t devices = zclGetDeviceCount();
  // Users count from 1 and zclGetDevice from 0. With 4 devices, 'select -i 4' fetches entry 3,
  // while 0 and 5 end in the range error. With no devices every index fails.
  if (index >= 1 && index <= devices) {
    gPtrCurrentDevice = zclGetDevice(index - 1);
    gPtrCurrentDevice->DisplayIndex = index;
    return ZCL_STATUS_SUCCESS;
  }
  zclPrintIndexRangeError(devices);
  return ZCL_STATUS_INVALID_SYNTAX;
}

uint32_t zclSelectHelp() {
  PrintLine("Select Command:");
  PrintLine("Select a supported device by specifying the device index.");
  PrintLine("EXAMPLE : select -i 1");
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclListLineCommand(uint32_t wordCount, char** words) {
  // A list from the prompt lists every device, whatever selector the run started with.
  CLI_ARGUMENTS everyDevice{};
  // The structure lives on this function's stack, so its address is valid only during the call.
  return zclListCommand(wordCount, words, &everyDevice);
}

uint32_t zclListHelp() {
  PrintLine("List Command:");
  PrintLine("Discovers and lists the devices; in interactive mode then asks for the device to work on.");
  PrintLine("EXAMPLE : list");
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclQuitCommand(uint32_t wordCount, char** words) {
  (void)words;
  if (wordCount != 1) {
    PrintError("Invalid argument(s) specified.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  // Returns only if an exit is already running; the status below then goes back to the caller.
  zclExit(ZCL_STATUS_SUCCESS);
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclQuitHelp() {
  PrintLine("%2s %s", " ", "DESCRIPTION :");
  PrintLine("%4s %s", " ", "Quits the application.");
  PrintLine("%s", "");
  PrintLine("%2s %s", " ", "SYNTAX :");
  PrintLine("%4s %s", " ", "quit");
  PrintLine("%s", "");
  PrintLine("%2s %s", " ", "EXAMPLE :");
  PrintLine("%4s %s", " ", "quit");
  return ZCL_STATUS_SUCCESS;
}
