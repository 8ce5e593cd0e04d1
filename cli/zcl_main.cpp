// Program entry, validation of the global options, the run stage and the two exit paths.
#include "cli/zcl_main.h"

#include <cstring>

#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "output/json_document.h"
#include "output/log.h"
#include "output/messages.h"
#include "tamsel_lib/platform/host.h"

uint32_t gRunMode = RUN_MODE_NONE;
uint32_t gLastCommandStatus = 0;
bool gUsagePrinted = false;
bool gExitInProgress = false;
bool gLibraryStarted = false;

namespace {

// The command line of this process; the exit paths release its word list.
CLI_ARGUMENTS gCliArguments;

// The list must end with nullptr, since that entry is what stops the loop.
bool IsOneOf(const char* word, const char* const* names) {
  for (; *names; ++names)
    if (std::strcmp(word, *names) == 0) return true;
  return false;
}

// Gives null when there is no command word, so callers test the result before they compare it.
const char* FirstCommandWord(const CLI_ARGUMENTS* args) {
  return args->CommandWordCount > 0 && args->PtrCommandWords ? args->PtrCommandWords[0] : nullptr;
}

uint32_t ValidationFailure(const char* message) {
  PrintError("%s", message);
  PrintLine("Use '-h|--help' to display the valid command options.");
  return ZCL_STATUS_VALIDATION_FAILED;
}

// Devices are released before the library is stopped. Clearing the flag makes a second call skip
// zclLibraryStop, as does a run that ended before the library was up.
void ReleaseDevicesAndLibrary() {
  zclReleaseDevices();
  if (gLibraryStarted) {
    zclLibraryStop();
    gLibraryStarted = false;
  }
}

uint32_t RunSelectedMode(CLI_ARGUMENTS* args) {
  PrintDebug("Before switch interface check");
  switch (args->RunMode) {
    case RUN_MODE_INTERACTIVE:
      PrintDebug("Interactive mode");
      return zclRunInteractive(args);
    case RUN_MODE_ONELINE:
    case RUN_MODE_GENERIC:
      PrintDebug("Generic or oneline mode");
      return zclDispatchCommand(args->CommandWordCount, args->PtrCommandWords, args);
    case RUN_MODE_BATCH:
      return zclRunBatch(args->PtrBatchFileName, args);
    case RUN_MODE_LIST:
      return zclListDevices(gJsonEnabled);
    case RUN_MODE_LIST_DEVICES:
      PrintDebug("Legacy list device");
      if (gJsonEnabled) return ZCL_STATUS_LIST_DEVICES_JSON;
      return zclListDevicesLegacy();
    default:
      PrintDebug("All failed. DEFAULT case");
      zclPrintUsage();
      return ZCL_STATUS_SUCCESS;
  }
}

}  // namespace

// Checks the combinations that an option handler cannot judge alone, because a selector may follow
// the mode option on the command line.
uint32_t zclValidateArguments(CLI_ARGUMENTS* args) {
  static const char* const kNoTargetCommands[] = {"help", "nvm",    "devid", "--help", "-h",
                                                  "--search", "show", "fw",  "verify", "decode", "cable",
                                                  nullptr};
  const bool hasSelector = args->DiscoveryType != DISCOVERY_TYPE_NONE;
  if (args->RunMode == RUN_MODE_LIST && hasSelector)
    return ValidationFailure("Syntax of the command is incorrect. 'list' or 'help' does not require target.");
  // Without a selector only the listed first words pass. A batch run carries no command word, so
  // it fails here unless a device is selected.
  if ((args->RunMode == RUN_MODE_ONELINE || args->RunMode == RUN_MODE_BATCH) && !hasSelector) {
    const char* first = FirstCommandWord(args);
    if (!first || !IsOneOf(first, kNoTargetCommands))
      return ValidationFailure("Syntax of the command is incorrect. Target details are mandatory.");
  }
  // Batch without a selector has already failed above, so the two tests together refuse JSON for
  // batch and interactive runs alike.
  if (args->JsonRequested &&
      ((args->RunMode == RUN_MODE_BATCH && hasSelector) || args->RunMode == RUN_MODE_INTERACTIVE)) {
    PrintError("Syntax of the command is incorrect. Interactive/Batch mode is not supported with JSON output.");
    PrintLine("Use '-h|--help'  to display the valid command options.");
    return ZCL_STATUS_VALIDATION_FAILED;
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclProcessNicCommandArguments(CLI_ARGUMENTS* args) {
  if (!args) return ZCL_STATUS_INVALID_SYNTAX;
  // Answered before validation and library start, so a version request needs no device.
  if (args->VersionRequested) {
    zclPrintVersion();
    return ZCL_STATUS_SUCCESS;
  }
  PrintVerbose("Entering zclProcessNicCommandArguments");
  uint32_t status = ZCL_STATUS_SUCCESS;
  // Set before validation, so that a JSON request without a run mode is refused as an interactive
  // one.
  if (args->RunMode == RUN_MODE_NONE) args->RunMode = RUN_MODE_INTERACTIVE;
  if (args->JsonRequested) status = zclJsonRecordArguments(args->PtrArgumentVector, args->ArgumentCount);
  if (status == ZCL_STATUS_SUCCESS) status = zclValidateArguments(args);
  if (status == ZCL_STATUS_SUCCESS) {
    gRunMode = args->RunMode;
    // The library's loggers take their levels from velmarlog.ini when the library starts.
    LibLoggersInitialize();
    status = zclLibraryStart();
    if (status == ZCL_STATUS_SUCCESS) {
      // Set only after a successful start, because ReleaseDevicesAndLibrary relies on this flag
      // alone.
      gLibraryStarted = true;
      static const char* const kHelpWords[] = {"--help", "-h", "--search", nullptr};
      const char* first = FirstCommandWord(args);
      // Help and search words without a device go straight to dispatch, so they do not depend on
      // discovery succeeding.
      if (args->RunMode == RUN_MODE_ONELINE && args->DeviceIndex == 0 &&
          args->DiscoveryType == DISCOVERY_TYPE_NONE && first && IsOneOf(first, kHelpWords)) {
        status = zclDispatchCommand(args->CommandWordCount, args->PtrCommandWords, args);
      } else {
        // Generic commands skip discovery; status is still success for them, so the test below
        // lets them run.
        if (args->RunMode != RUN_MODE_GENERIC) {
          status = zclInitializeDiscovery(args);
          if (status != ZCL_STATUS_SUCCESS) {
            PrintDebug("zclInitializeDiscovery not successful for NIC...");
            // These two codes are passed on as they are, while other discovery errors are folded
            // into one.
            if (status != ZCL_DISCOVERY_ACCESS_DENIED && status != ZCL_STATUS_INDEX_OUT_OF_RANGE)
              status = ZCL_STATUS_DISCOVERY_FAILED;
          }
        }
        if (status == ZCL_STATUS_SUCCESS) status = RunSelectedMode(args);
      }
    }
  }
  PrintVerbose("Exiting zclProcessNicCommandArguments");
  return status;
}

// Leaves out 0, 0x0B00000A and 0x0B00000B, which zclTranslateExitStatus returns unchanged.
bool zclExitStatusTranslated(uint32_t status) {
  return (status >= 1 && status <= 0x0B000009) || status >= 0x0B00000C;
}

// Keeps the low 24 bits and sets the top byte to 0x0C: 5 becomes 0x0C000005 and 0x0B000003 becomes
// 0x0C000003. A code that already has this top byte comes out the same.
uint32_t zclTranslateExitStatus(uint32_t status) {
  return zclExitStatusTranslated(status) ? ((status & 0x00FFFFFF) | 0x0C000000) : status;
}

void zclExitWithStatus(uint32_t status, CLI_ARGUMENTS* args) {
  if (gExitInProgress) return;
  ReleaseDevicesAndLibrary();
  PrintDebug("Interfacetype = %d, ErrorCode 0x%X", args ? static_cast<int>(args->RunMode) : 0, status);
  PrintLine("%s", "");
  // The code is translated before the JSON document is written, so the document and the EXIT CODE
  // line carry the same value.
  uint32_t code = status;
  if (zclExitStatusTranslated(status)) {
    code = zclTranslateExitStatus(status);
    PrintDebug("Converted error code from 0x%08X to 0x%08X", status, code);
    PrintLine("EXIT CODE : %08X", code);
  }
  // A document that could not be written fails the run that produced it.
  if (gJsonEnabled && zclJsonDocumentExists()) {
    uint32_t written = zclJsonWriteDocument(code);
    if (code == ZCL_STATUS_SUCCESS) code = written;
  }
  gExitInProgress = true;
  PrintLine("%s", "");
  zclReleaseArguments(&gCliArguments);
  // zclMain passes gCliArguments itself, which was released just above; only a caller's own
  // structure needs this second release.
  if (args && args != &gCliArguments) zclReleaseArguments(args);
  Host().ExitProcess(code);
}

// Unlike zclExitWithStatus, this path passes the status on untranslated and prints no exit code
// line.
void zclExit(uint32_t status) {
  if (gExitInProgress) return;
  if (gJsonEnabled && zclJsonDocumentExists()) {
    uint32_t written = zclJsonWriteDocument(status);
    if (status == ZCL_STATUS_SUCCESS) status = written;
  }
  ReleaseDevicesAndLibrary();
  if (status != ZCL_STATUS_SUCCESS) PrintDebug("ERROR CODE %08x", status);
  gExitInProgress = true;
  zclReleaseArguments(&gCliArguments);
  Host().ExitProcess(status);
}

int zclMain(int argc, char** argv) {
  zclLogStartup(ZCL_PROGRAM_NAME);
  gRunMode = RUN_MODE_NONE;
  gPtrCurrentDevice = nullptr;

  CLI_ARGUMENTS* args = &gCliArguments;
  std::memset(args, 0, sizeof *args);
  const uint32_t count = argc > 0 ? static_cast<uint32_t>(argc) : 0;
  uint32_t status = zclParseArguments(count, argv, args);
  if (status == ZCL_STATUS_SUCCESS) status = zclProcessNicCommandArguments(args);

  if (status != ZCL_STATUS_SUCCESS) {
    zclExitWithStatus(status, args);
  } else if (args->RunMode == RUN_MODE_LIST || args->RunMode == RUN_MODE_LIST_ETHERNET ||
             args->RunMode == RUN_MODE_LIST_DEVICES || gUsagePrinted) {
    zclExit(ZCL_STATUS_SUCCESS);
  } else {
    zclExitWithStatus(ZCL_STATUS_SUCCESS, args);
  }
  // An exit path was already running (a command ended the process from inside).
  PrintLine("%s", "");
  zclReleaseArguments(args);
  return HostExitCode(status);
}
