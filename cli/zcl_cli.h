#pragma once
// The command-line front end: the parsed command line (CLI_ARGUMENTS), run modes, device
// selector kinds, the command record and the process-wide front-end state.
#include <cstddef>
#include <cstdint>

#include "commands/common/zcl_device_list.h"
#include "commands/common/zcl_program.h"
#include "output/zcl_status.h"

// ---- Literals used by the usage examples ----
constexpr const char* ZCL_EXAMPLE_PACKAGE_FILE = "firmware.pkg";
constexpr const char* ZCL_EXAMPLE_MAC_DASHED = "02-11-22-33-44-55";
constexpr const char* ZCL_EXAMPLE_MAC_COLON = "02:11:22:33:44:55";

// ---- Run modes ----
enum : uint32_t {
  RUN_MODE_NONE = 0,
  RUN_MODE_INTERACTIVE = 1,
  RUN_MODE_ONELINE = 2,
  RUN_MODE_BATCH = 3,
  RUN_MODE_LIST = 4,
  RUN_MODE_LIST_ETHERNET = 6,
  RUN_MODE_LIST_DEVICES = 7,
  RUN_MODE_GENERIC = 8,
};

// ---- Device selector kinds (shared with discovery) ----
enum : uint32_t {
  DISCOVERY_TYPE_NONE = 0,
  DISCOVERY_TYPE_INDEX = 1,
  DISCOVERY_TYPE_PCI = 2,
  DISCOVERY_TYPE_WWID = 3,
  DISCOVERY_TYPE_ETHERNET = 6,
  DISCOVERY_TYPE_MAC = 7,
  DISCOVERY_TYPE_SERIAL = 10,
};

constexpr uint32_t ZCL_INTERFACE_NAME_MAX = 1023;   // characters of a --dev interface name
constexpr uint32_t ZCL_MAX_COMMAND_WORDS = 4194303;

// The parsed command line. Zero-filled before the scan; text pointers point into argv.
struct CLI_ARGUMENTS {
  uint32_t DiscoveryType;
  uint16_t PciBus;
  uint16_t PciDevice;
  uint16_t PciFunction;
  uint32_t PciSegment;
  uint32_t DeviceIndex;
  uint8_t MacAddress[6];
  char InterfaceName[ZCL_INTERFACE_NAME_MAX + 1];
  uint8_t FileOnly;            // nvm/devid with -f and no selector: no adapter is not an error
  const char* PtrSerialPort;   // port name for DISCOVERY_TYPE_SERIAL (no option sets it)
  uint32_t RunMode;
  uint8_t JsonRequested;
  uint8_t VerboseLog;
  uint8_t FileLog;
  uint8_t DebugLog;
  uint8_t VersionRequested;
  const char* PtrLogFileName;
  const char* PtrBatchFileName;
  const char* PtrJsonFileName;
  uint32_t CommandWordCount;
  char** PtrCommandWords;      // owned: released by zclReleaseArguments
  uint32_t ArgumentCount;
  char** PtrArgumentVector;
};

// ---- Command records ----
typedef uint32_t (*ZCL_COMMAND_HANDLER)(uint32_t wordCount, char** words);
typedef uint32_t (*ZCL_HELP_OPERATION)();

struct ZCL_COMMAND {
  const char* Name;
  const char* Description;
  ZCL_HELP_OPERATION Help;   // null: continuation row in listings
  uint64_t Listed;           // 1: shown in command listings
  ZCL_COMMAND_HANDLER Handler;
};

struct ZCL_CATEGORY {
  const ZCL_COMMAND* Table;
  const char* Title;
  const char* Interface;     // null in this version
};

// ---- Process-wide front-end state (the selected device: zcl_device_list.h) ----
extern uint32_t gRunMode;
extern uint32_t gLastCommandStatus;
extern bool gUsagePrinted;
extern bool gExitInProgress;
extern bool gLibraryStarted;

// ---- Entry, scan, run stage, exits ----
uint32_t zclParseArguments(uint32_t argc, char** argv, CLI_ARGUMENTS* args);
uint32_t zclValidateArguments(CLI_ARGUMENTS* args);
uint32_t zclProcessNicCommandArguments(CLI_ARGUMENTS* args);
void zclReleaseArguments(CLI_ARGUMENTS* args);
// Ends the process with the translated exit code; returns only when an exit is already running.
void zclExitWithStatus(uint32_t status, CLI_ARGUMENTS* args);
// Ends the process with the status as given; returns only when an exit is already running.
void zclExit(uint32_t status);
// The exit code for a final status: 1..0xB000009 and 0xB00000C.. become (s & 0xFFFFFF) | 0xC000000.
uint32_t zclTranslateExitStatus(uint32_t status);
bool zclExitStatusTranslated(uint32_t status);

void zclPrintUsage();           // sets gUsagePrinted
void zclPrintUsageText();       // the dispatcher's copy: the same text, flag untouched
void zclPrintVersion();
// The global option at the index in table order, null past the end (man page, completions).
const char* zclGlobalOptionName(size_t index);

// ---- Parsers used by the option handlers ----
// PCI location "SS:BB:DD.F" or "BB:DD.F" (hex groups, optional 0x); 0 or ZCL_STATUS_PCI_PARSE_FAILED.
uint32_t zclParsePciLocation(const char* text, uint32_t* segment, uint16_t* bus, uint16_t* device,
                             uint16_t* function);
// 17-character MAC address with ":" or "-" separators; true on success.
bool zclParseMacAddress(const char* text, uint8_t mac[6]);
// The --dev value at argv[*index + 1]; advances *index past it.
uint32_t zclOptParseDevInterface(uint32_t argc, char** argv, uint32_t* index, CLI_ARGUMENTS* args);

// ---- Dispatch (zcl_dispatch.cpp) ----
uint32_t zclDispatchCommand(uint32_t wordCount, char** words, CLI_ARGUMENTS* args);
// Resolves a command word against the generic table and the selected device's table.
const ZCL_COMMAND* zclLookupCommand(const char* name);
void zclPrintCommandListing(const ZCL_COMMAND* table);
uint32_t zclHelpCommand(uint32_t wordCount, char** words);
uint32_t zclHelpCommandHelp();

// The command tables. Each ends with a row whose name is null.
extern const ZCL_COMMAND gGenericCommands[];
extern const ZCL_COMMAND* const gCommandsFamily1001;
extern const ZCL_COMMAND* const gCommandsFamily1002;
extern const ZCL_COMMAND* const gCommandsFamily1003;
extern const ZCL_COMMAND* const gCommandsFamily1004;
extern const ZCL_COMMAND gCommandsNotOperational[];
extern const ZCL_COMMAND gCommandsSerial[];
extern const ZCL_COMMAND gDeviceCommandCatalogue[];
extern const ZCL_CATEGORY gCommandCategories[];

// ---- select, list and quit (interactive and batch modes) ----
// The handlers of select and list learn the run mode from the upper 16 bits of the word count.
uint32_t zclSelectCommand(uint32_t wordCount, char** words);
uint32_t zclSelectHelp();
uint32_t zclListLineCommand(uint32_t wordCount, char** words);
uint32_t zclListHelp();
// Whether the row's handler expects the run mode in the upper half of its word count.
bool zclTakesRunMode(const ZCL_COMMAND* row);
uint32_t zclQuitCommand(uint32_t wordCount, char** words);
uint32_t zclQuitHelp();

// ---- Interactive and batch modes ----
uint32_t zclRunInteractive(CLI_ARGUMENTS* args);
uint32_t zclRunBatch(const char* fileName, CLI_ARGUMENTS* args);

// ---- Host facts recorded in files and documents ----
constexpr uint32_t ZCL_OS_EDITION_MAX = 32;  // bytes of the edition name, with its terminator

// The OS major and minor version; for major version 10 also the server edition name by build
// number. Otherwise the edition buffer is left as it was.
void zclGetHostOsDescription(uint32_t* major, uint32_t* minor, char edition[ZCL_OS_EDITION_MAX]);

struct ZCL_LOCAL_TIME {
  uint32_t Year, Month, Day, Hour, Minute, Second;
  int32_t UtcOffsetMinutes;  // local time minus UTC
};
void zclGetLocalTime(ZCL_LOCAL_TIME* time);
