// The global option scan: the option table, its handlers and the parsers of device selectors.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "cli/zcl_cli.h"
#include "commands/common/zcl_files.h"
#include "output/json_document.h"
#include "output/log.h"
#include "output/messages.h"
#include "syntax/zcl_numbers.h"

namespace {

// Turns the words of the command line into a CLI_ARGUMENTS structure. zclParseArguments walks the
// words from left to right and looks each option up in kGlobalOptions, whose handler checks the
// value, stores it and moves the shared index past the words it used. The first word that starts a
// command ends the scan, because it and the rest go to the command, so global options have to come
// before it. RunMode and DiscoveryType double as guards: a handler that finds one already set
// reports a conflict.
typedef uint32_t (*ZCL_OPTION_HANDLER)(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args);

struct ZCL_GLOBAL_OPTION {
  const char* Name;
  ZCL_OPTION_HANDLER Handler;
};

const char* const kListHint = "'--list' command displays the valid list of devices.";

// The common failure of an option: the message as an error line, then the usage text.
uint32_t OptionFailure(const char* message) {
  PrintError("%s", message);
  zclPrintUsage();
  return ZCL_STATUS_INVALID_SYNTAX;
}

// Serves index errors, where the hint about the list option is printed between the message and the
// usage text.
uint32_t IndexFailure(const char* message) {
  PrintError("%s", message);
  PrintError("%s", kListHint);
  zclPrintUsage();
  return ZCL_STATUS_INVALID_SYNTAX;
}

// Gives null when the option is the last word, so handlers never read past argc.
const char* NextWord(uint32_t argc, char** argv, uint32_t index) {
  return index + 1 < argc ? argv[index + 1] : nullptr;
}

// A word that begins with '-' counts as the next option, not as a value, so '-i --json' reports a
// missing index.
bool MissingValue(const char* value) { return !value || value[0] == '-'; }

// A 1-based device index: all decimal digits, above 0 and within 32 bits (a longer number must
// not wrap around to another device).
uint32_t ParseDeviceIndex(const char* text, uint32_t* index) {
  if (!zclIsDecimalString(text)) return IndexFailure("Invalid index specified. '-i' requires valid index value.");
  uint32_t value = 0;
  // 4294967297 is 2^32 + 1 and would select device 1 if it were cut to 32 bits, so a failed
  // conversion is an error here.
  if (!zclDecimalValue(text, &value) && text[0] != '\0')
    return IndexFailure("Invalid index specified. '-i' requires valid index value.");
  if (value == 0)
    return IndexFailure("Invalid index value specified. The valid index value should be greater than 0.");
  *index = value;
  return ZCL_STATUS_SUCCESS;
}

uint32_t OptInteractive(uint32_t, char**, uint32_t* index, CLI_ARGUMENTS* args) {
  // RunMode is still RUN_MODE_NONE only if no earlier option or command chose a mode, which makes
  // the modes exclusive in whatever order they are given.
  if (args->RunMode != RUN_MODE_NONE) return OptionFailure("Interactive mode cannot be invoked with any other modes");
  args->RunMode = RUN_MODE_INTERACTIVE;
  *index += 1;
  return ZCL_STATUS_SUCCESS;
}

uint32_t OptBatch(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args) {
  if (args->RunMode != RUN_MODE_NONE) return OptionFailure("Batch mode cannot be invoked with any other modes");
  const char* file = NextWord(argc, argv, *index);
  if (!file) return OptionFailure("Batch mode must have a valid file name as an argument.");
  // The file is looked up during the scan, so a wrong name fails before the library is started or
  // a device is touched.
  if (!zclFileExists(file)) {
    PrintError("Invalid file name specified/File does not exist. Note: Path should not have any spaces.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  args->RunMode = RUN_MODE_BATCH;
  args->PtrBatchFileName = file;
  *index += 2;
  return ZCL_STATUS_SUCCESS;
}

// Shared by the three logging options. The caller passes the address of its own flag, which both
// detects a repeat and switches that kind of logging on. There is one file name for all three, so
// a later option replaces the name given by an earlier one.
uint32_t OptLogging(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args, uint8_t* flag,
                    const char* duplicate) {
  if (*flag) return OptionFailure(duplicate);
  const char* file = NextWord(argc, argv, *index);
  if (MissingValue(file)) return OptionFailure("Syntax of the command is incorrect. All types of logging requires a file name.");
  *flag = 1;
  args->PtrLogFileName = file;
  *index += 2;
  // Runs after the flag is set, because the call passes all three flags as they stand, including
  // those of earlier logging options.
  if (zclLogApplyOptions(file, args->VerboseLog, args->FileLog, args->DebugLog) != ZCL_STATUS_SUCCESS)
    return ZCL_STATUS_INVALID_SYNTAX;
  return ZCL_STATUS_SUCCESS;
}

uint32_t OptVerbose(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args) {
  return OptLogging(argc, argv, index, args, &args->VerboseLog,
                    "Syntax of the command is incorrect. Verbose option already specified.");
}
uint32_t OptLog(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args) {
  return OptLogging(argc, argv, index, args, &args->FileLog,
                    "Syntax of the command is incorrect. Log option already specified.");
}
uint32_t OptDebug(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args) {
  return OptLogging(argc, argv, index, args, &args->DebugLog,
                    "Syntax of the command is incorrect. Debug option already specified.");
}

// Common body of the list options, which take no value and so consume just their own word.
uint32_t OptRunMode(uint32_t* index, CLI_ARGUMENTS* args, uint32_t mode, const char* conflict) {
  if (args->RunMode != RUN_MODE_NONE) return OptionFailure(conflict);
  args->RunMode = mode;
  *index += 1;
  return ZCL_STATUS_SUCCESS;
}

uint32_t OptList(uint32_t, char**, uint32_t* index, CLI_ARGUMENTS* args) {
  return OptRunMode(index, args, RUN_MODE_LIST, "List mode cannot be invoked with any other modes");
}
uint32_t OptListDevices(uint32_t, char**, uint32_t* index, CLI_ARGUMENTS* args) {
  return OptRunMode(index, args, RUN_MODE_LIST_DEVICES, "List mode cannot be invoked with any other modes");
}
uint32_t OptListEthernet(uint32_t, char**, uint32_t* index, CLI_ARGUMENTS* args) {
  return OptRunMode(index, args, RUN_MODE_LIST_ETHERNET,
                    "List ethernet interface mode cannot be invoked with any other modes");
}

uint32_t OptIndex(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args) {
  if (args->DiscoveryType != DISCOVERY_TYPE_NONE) return OptionFailure("-i option cannot be invoked with other options");
  const char* value = NextWord(argc, argv, *index);
  if (MissingValue(value)) return OptionFailure("-i option must have an argument for index value.");
  uint32_t status = ParseDeviceIndex(value, &args->DeviceIndex);
  // DiscoveryType is set only after the index has parsed, so a bad value never leaves a selector
  // marked as chosen.
  if (status != ZCL_STATUS_SUCCESS) return status;
  args->DiscoveryType = DISCOVERY_TYPE_INDEX;
  *index += 2;
  return ZCL_STATUS_SUCCESS;
}

uint32_t OptPci(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args) {
  if (args->DiscoveryType != DISCOVERY_TYPE_NONE) return OptionFailure("--pci option cannot be invoked with -i/--dev option");
  const char* value = NextWord(argc, argv, *index);
  if (MissingValue(value)) return OptionFailure("--pci option must have an argument for PCI Location value.");
  if (zclParsePciLocation(value, &args->PciSegment, &args->PciBus, &args->PciDevice, &args->PciFunction) !=
      ZCL_STATUS_SUCCESS)
    return OptionFailure("Invalid PCI Location value specified. Must have valid PCI location in SS:BB:DD.F format.");
  args->DiscoveryType = DISCOVERY_TYPE_PCI;
  *index += 2;
  return ZCL_STATUS_SUCCESS;
}

uint32_t OptDev(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args) {
  return zclOptParseDevInterface(argc, argv, index, args);
}

// Reserved word without a function in this version; it takes no value.
uint32_t OptUart(uint32_t, char**, uint32_t* index, CLI_ARGUMENTS*) {
  *index += 1;
  return ZCL_STATUS_SUCCESS;
}

uint32_t OptJson(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args) {
  if (args->JsonRequested) return OptionFailure("Syntax of the command is incorrect. 'json' is used multiple times.");
  args->JsonRequested = 1;
  const char* next = NextWord(argc, argv, *index);
  *index += 1;
  // The file name is optional, so the next word is taken only if it looks like a path, that is, if
  // it holds a dot or a slash of either kind. '--json out.json show' takes out.json, while '--json
  // show' leaves show as the command.
  if (next && next[0] != '-' && std::strpbrk(next, "./\\")) {
    args->PtrJsonFileName = next;
    *index += 1;
  }
  zclJsonSetProgram(ZCL_PROGRAM_NAME, ZCL_VERSION);
  if (zclJsonInitialize(args->PtrJsonFileName) != ZCL_STATUS_SUCCESS) {
    // With the flag cleared, the exit functions do not try to write a document that was never set
    // up.
    gJsonEnabled = false;
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t OptVersion(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args) {
  if (args->VersionRequested) {
    PrintError("Syntax of the command is incorrect. 'version' is used multiple times.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  if (argc > 2) {
    // Looks at the whole command line and not just at the words that follow, so a parameter placed
    // before the option is refused as well.
    for (uint32_t i = 1; i < argc; ++i) {
      if (std::strcmp(argv[i], "--version") == 0) continue;
      if (std::strcmp(argv[i], "--verbose") == 0) {
        ++i;  // its file name
        continue;
      }
      PrintError("Syntax of the command is incorrect. '--version' does not require any parameter(s).");
      return ZCL_STATUS_INVALID_SYNTAX;
    }
  }
  args->VersionRequested = 1;
  *index += 1;
  return ZCL_STATUS_SUCCESS;
}

// The first word of the command: it and every word after it belong to the command.
uint32_t OptCommandWord(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args) {
  if (args->RunMode != RUN_MODE_NONE) return OptionFailure("Oneline mode cannot be invoked with any other modes");
  const char* word = argv[*index];
  // Generic mode runs without device discovery. 'decode' as the last word stays a oneline command,
  // which validation accepts without a selector.
  if (std::strcmp(word, "pcidev") == 0 || (std::strcmp(word, "decode") == 0 && *index + 1 < argc))
    args->RunMode = RUN_MODE_GENERIC;
  else
    args->RunMode = RUN_MODE_ONELINE;
  // Without a selector in front, '-f' anywhere after nvm or devid sets FileOnly.
  if ((std::strcmp(word, "nvm") == 0 || std::strcmp(word, "devid") == 0) &&
      args->DiscoveryType == DISCOVERY_TYPE_NONE) {
    for (uint32_t i = *index + 1; i < argc; ++i)
      if (std::strcmp(argv[i], "-f") == 0) args->FileOnly = 1;
  }
  uint32_t count = argc - *index;
  // One extra slot holds the closing nullptr. A count above ZCL_MAX_COMMAND_WORDS leaves words
  // null and so ends in the same failure as an allocation that did not succeed.
  char** words = count <= ZCL_MAX_COMMAND_WORDS ? new (std::nothrow) char*[count + 1] : nullptr;
  if (!words) {
    PrintDebug("Memory allocation failed.");
    return ZCL_STATUS_NO_MEMORY;
  }
  // Only the array is allocated; the entries point into argv, which must outlive the structure.
  for (uint32_t i = 0; i < count; ++i) words[i] = argv[*index + i];
  words[count] = nullptr;
  // Frees the array of an earlier scan; on a cleared structure the pointer is null and nothing
  // happens.
  delete[] args->PtrCommandWords;
  args->PtrCommandWords = words;
  args->CommandWordCount = count;
  *index = argc;
  return ZCL_STATUS_SUCCESS;
}

// Searched from the top with an exact, case-sensitive comparison. Short and long spellings share a
// handler by having a row each.
const ZCL_GLOBAL_OPTION kGlobalOptions[] = {
    {"--interactive", OptInteractive},
    {"--batch", OptBatch},
    {"--help", OptCommandWord},
    {"-h", OptCommandWord},
    {"--verbose", OptVerbose},
    {"--log", OptLog},
    {"--debug", OptDebug},
    {"--list", OptList},
    {"-l", OptList},
    {"--list_devices", OptListDevices},
    {"-d", OptListDevices},
    {"--list_ethernet", OptListEthernet},
    {"-e", OptListEthernet},
    {"listdev", OptListDevices},
    {"-i", OptIndex},
    {"--index", OptIndex},
    {"--pci", OptPci},
    {"--dev", OptDev},
    {"--uart", OptUart},
    {"--json", OptJson},
    {"-j", OptJson},
    {"--version", OptVersion},
    {"-v", OptVersion},
    {"pcidev", OptCommandWord},
};

bool Is(const char* word, const char* name) { return std::strcmp(word, name) == 0; }

// Help and search words begin with a dash but are still commands, so they take the words after
// them as arguments.
bool StartsCommand(const char* word) {
  return word[0] != '-' || Is(word, "--help") || Is(word, "-h") || Is(word, "--search");
}

// One hexadecimal group of a PCI location or MAC address, with its upper limit.
bool HexGroup(const char* text, uint32_t limit, uint32_t* value) {
  return zclHexValue(text, value) && *value <= limit;
}

}  // namespace

// Gives null past the end of the table, so a caller can count up from 0 until it meets null.
const char* zclGlobalOptionName(size_t index) {
  return index < std::size(kGlobalOptions) ? kGlobalOptions[index].Name : nullptr;
}

// Accepts BB:DD.F or SS:BB:DD.F in hexadecimal and treats a missing segment as 0. The four outputs
// are written only after every group has passed, so a failure leaves them as they were.
uint32_t zclParsePciLocation(const char* text, uint32_t* segment, uint16_t* bus, uint16_t* device,
                             uint16_t* function) {
  if (!text) return ZCL_STATUS_PCI_PARSE_FAILED;
  size_t length = std::strlen(text);
  // The upper limit also protects the copy below: 13 characters and the terminator fill its 14
  // bytes.
  if (length < 5 || length > 13) return ZCL_STATUS_PCI_PARSE_FAILED;
  char copy[14];
  std::memcpy(copy, text, length + 1);
  // Makes the dot a colon so that one loop splits every group: '0000:3b:00.1' becomes
  // '0000:3b:00:1'.
  if (char* dot = std::strchr(copy, '.')) *dot = ':';

  const char* groups[4];
  uint32_t count = 0;
  char* start = copy;
  for (;;) {
    char* colon = std::strchr(start, ':');
    // Tested before the store, so a fifth group fails instead of writing past groups[3].
    if (count == 4) return ZCL_STATUS_PCI_PARSE_FAILED;
    groups[count++] = start;
    if (!colon) break;
    *colon = '\0';
    start = colon + 1;
  }
  if (count < 3) return ZCL_STATUS_PCI_PARSE_FAILED;

  uint32_t values[4] = {0, 0, 0, 0};
  const uint32_t limits4[4] = {255, 255, 31, 7};
  // With three groups, limits and outputs both start one place later and the segment keeps its 0.
  // For '3b:00.1' the bus 0x3b is checked against 255, the device 0 against 31 and the function 1
  // against 7.
  const uint32_t* limits = count == 4 ? limits4 : limits4 + 1;
  uint32_t* out = count == 4 ? values : values + 1;
  for (uint32_t i = 0; i < count; ++i)
    if (!HexGroup(groups[i], limits[i], &out[i])) return ZCL_STATUS_PCI_PARSE_FAILED;
  *segment = values[0];
  *bus = static_cast<uint16_t>(values[1]);
  *device = static_cast<uint16_t>(values[2]);
  *function = static_cast<uint16_t>(values[3]);
  return ZCL_STATUS_SUCCESS;
}

// Needs exactly 17 characters, which is six groups of two digits and five separators. The caller's
// array is filled only on success.
bool zclParseMacAddress(const char* text, uint8_t mac[6]) {
  if (!text || std::strlen(text) != 17) return false;
  char copy[18];
  std::memcpy(copy, text, 18);
  // One separator is chosen for the whole address; a single colon anywhere selects the colon.
  const char separator = std::strchr(copy, ':') ? ':' : '-';
  uint8_t bytes[6];
  uint32_t count = 0;
  char* start = copy;
  for (;;) {
    char* end = std::strchr(start, separator);
    if (end) *end = '\0';
    uint32_t value = 0;
    // The count is tested first, so a seventh group is refused before it could be stored behind
    // bytes[5].
    if (count == 6 || !HexGroup(start, 0xFF, &value)) return false;
    bytes[count++] = static_cast<uint8_t>(value);
    if (!end) break;
    start = end + 1;
  }
  if (count != 6) return false;
  std::memcpy(mac, bytes, 6);
  return true;
}

// Decides from the length and the separators which kind of selector the value is: MAC address, PCI
// location, device index or interface name. Each kind fills its own fields and sets DiscoveryType
// to match.
uint32_t zclOptParseDevInterface(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args) {
  PrintDebug("Entry >> zclOptParseDevInterface");
  uint32_t status = ZCL_STATUS_SUCCESS;
  const char* value = NextWord(argc, argv, *index);
  if (args->DiscoveryType != DISCOVERY_TYPE_NONE) {
    status = OptionFailure("--dev option cannot be invoked with other options");
  } else if (MissingValue(value)) {
    status = OptionFailure("--dev option must have an argument for the device identifier.");
  } else {
    const size_t length = std::strlen(value);
    const bool hasColon = std::strchr(value, ':') != nullptr;
    // A value of this shape is settled as a MAC address; if it does not parse, it is an error and
    // is not tried as an interface name.
    if ((hasColon || std::strchr(value, '-')) && length == 17) {
      if (zclParseMacAddress(value, args->MacAddress))
        args->DiscoveryType = DISCOVERY_TYPE_MAC;
      else
        status = OptionFailure("Invalid MAC Address specified.");
    } else if (!hasColon || (length != 12 && length != 7)) {
      // Reached without a colon, or with one at a length other than 7 and 12, the lengths of
      // '3b:00.0' and '0000:3b:00.0'. All digits mean an index, so an interface whose name is only
      // digits cannot be chosen by name.
      if (zclIsDecimalString(value)) {
        status = ParseDeviceIndex(value, &args->DeviceIndex);
        if (status == ZCL_STATUS_SUCCESS) args->DiscoveryType = DISCOVERY_TYPE_INDEX;
      } else {
        // A longer name is cut to ZCL_INTERFACE_NAME_MAX characters; the terminator may then land
        // at that index, so the field needs one byte more.
        size_t copied = length < ZCL_INTERFACE_NAME_MAX ? length : ZCL_INTERFACE_NAME_MAX;
        std::memcpy(args->InterfaceName, value, copied);
        args->InterfaceName[copied] = '\0';
        args->DiscoveryType = DISCOVERY_TYPE_ETHERNET;
      }
    } else if (zclParsePciLocation(value, &args->PciSegment, &args->PciBus, &args->PciDevice, &args->PciFunction) ==
               ZCL_STATUS_SUCCESS) {
      args->DiscoveryType = DISCOVERY_TYPE_PCI;
    } else {
      status = OptionFailure("Invalid PCI Location value specified. Must have valid PCI location in SS:BB:DD.FF format.");
    }
  }
  // On failure the index stays on the option word.
  if (status == ZCL_STATUS_SUCCESS) *index += 2;
  PrintDebug("Exit << zclOptParseDevInterface");
  return status;
}

// Stores argc and argv for later stages without copying them. Word 0, the program name, is
// skipped.
uint32_t zclParseArguments(uint32_t argc, char** argv, CLI_ARGUMENTS* args) {
  if (!args || !argv) return ZCL_STATUS_INVALID_SYNTAX;
  args->ArgumentCount = argc;
  args->PtrArgumentVector = argv;

  PrintVerbose("======== %s v%s - %s (%s) ========", ZCL_PRODUCT_NAME, ZCL_VERSION, ZCL_MAKER_NOTICE,
               ZCL_BUILD_STRING);
  PrintLine("%s", "");

  bool seenBatch = false, seenIndex = false, seenDev = false, seenPci = false;
  // The loop has no step of its own, since the handlers move i by the number of words they
  // consumed.
  for (uint32_t i = 1; i < argc;) {
    const char* word = argv[i];
    if (!word) break;
    // Tested before the table lookup, so a command word never reaches the table.
    if (StartsCommand(word)) {
      uint32_t status = OptCommandWord(argc, argv, &i, args);
      if (status != ZCL_STATUS_SUCCESS) return status;
      break;
    }
    const ZCL_GLOBAL_OPTION* option = nullptr;
    for (const ZCL_GLOBAL_OPTION& row : kGlobalOptions)
      if (Is(word, row.Name)) {
        option = &row;
        break;
      }
    if (!option) {
      PrintError("Invalid argument '%s'", word);
      PrintLine("Use ' --help or -h' to display the valid command options.");
      return ZCL_STATUS_INVALID_ARGUMENT;
    }
    if (Is(word, "--batch")) seenBatch = true;
    if (Is(word, "-i") || Is(word, "--index")) seenIndex = true;
    if (Is(word, "--dev")) seenDev = true;
    if (Is(word, "--pci")) seenPci = true;
    if ((Is(word, "--list_ethernet") || Is(word, "-e")) && seenIndex) return ZCL_STATUS_VALIDATION_FAILED;

    const uint32_t before = i;
    // Whatever the handler returned, the caller sees one syntax error; the handler has printed the
    // details.
    if (option->Handler(argc, argv, &i, args) != ZCL_STATUS_SUCCESS) return ZCL_STATUS_INVALID_SYNTAX;
    if (i <= before) i = before + 1;  // every option consumes at least its own word
  }
  // A batch file needs a device to run on, and this can be judged only after all options are read,
  // because the selector may follow '--batch'.
  if (seenBatch && !seenIndex && !seenDev && !seenPci) {
    zclPrintUsage();
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  return ZCL_STATUS_SUCCESS;
}

// Frees the array but not the words, which belong to argv. The pointer is cleared, so a repeated
// call does nothing, and the exit paths may release the same structure again.
void zclReleaseArguments(CLI_ARGUMENTS* args) {
  if (!args) return;
  delete[] args->PtrCommandWords;
  args->PtrCommandWords = nullptr;
  args->CommandWordCount = 0;
}
