#pragma once
// Debug log and logging configuration: velmarlog.ini, the log file with its 128 KiB buffer and
// rotation over three copies, the logging options (--verbose/--log/--debug), the library
// loggers' set-up and writer, and the read-back of this program's log for snap dumps.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "output/messages.h"
#include "output/zcl_status.h"

constexpr char LOG_CONFIG_FILE_NAME[] = "velmarlog.ini";  // read from the current folder
constexpr char LIB_CONFIG_FILE_NAME[] = "tamsel.ini";     // names the log for the read-back

// Level bits (DEBUG_LOG_LEVEL_...).
constexpr uint32_t LOG_LEVEL_DEBUG = 0x1;
constexpr uint32_t LOG_LEVEL_VERBOSE = 0x2;
constexpr uint32_t LOG_LEVEL_FUNCTION = 0x4;

constexpr size_t LOG_PATH_MAX = 1023;
constexpr size_t LOG_BUFFER_SIZE = 131072;
constexpr size_t LOG_FLUSH_FILL = 0x1F800;           // flush at this fill after an append
constexpr uint32_t LOG_PIECES_PER_SIZE_CHECK = 1000;
constexpr uint64_t LOG_ROTATE_SIZE = 20971520;       // 20 MiB
constexpr uint32_t LOG_ROTATE_COPIES = 3;

// ---- Configuration file syntax (shared by the front end and the library) ----
struct INI_ENTRY {
  std::string Section;
  std::string Key;
  std::string Value;
};
constexpr size_t INI_LINE_MAX = 4096;
constexpr size_t INI_TEXT_MAX = 4095;
constexpr size_t INI_SECTION_ENTRIES_MAX = 524287;
constexpr size_t INI_FILE_MAX = 1u << 20;  // a configuration file larger than this is refused unread

// Parses text into entries in file order. A line that is too long or holds a character that is
// not printable aborts: ZCL_STATUS_INVALID_SYNTAX and no entries.
uint32_t zclIniParse(const char* text, size_t length, std::vector<INI_ENTRY>& entries);
// Reads and parses a file; a missing file or one of 2 bytes or less gives no entries and 0.
// A folder, a device or FIFO, or a file above INI_FILE_MAX is not read: no entries,
// ZCL_STATUS_FILE_READ_FAILED and, when `problem` is given, a sentence saying why.
uint32_t zclIniReadFile(const char* path, std::vector<INI_ENTRY>& entries, std::string* problem = nullptr);
// Where a configuration file named relative to the current folder is read from (the host's
// current folder; absolute paths are kept).
std::string zclLogConfigLocation(const char* path);
// Decimal value of a numeric key: leading blanks skipped, any non-digit (or overflow) gives 0.
uint32_t zclIniNumber(const std::string& value);

struct LOG_CONFIG {
  uint32_t LevelAll = 0;
  uint32_t LevelOthers = 0;
  uint32_t LevelHal[4] = {0, 0, 0, 0};  // EXPANDER, SCSI, CONTROLLER, SWITCH
  bool FileSet = false;
  std::string File;                     // DEBUG_LOG_FILE
  uint32_t RotateLogSize = 0;           // stored only; rotation uses fixed limits
  uint32_t FileCount = 0;
  bool OverwriteSet = false;
  uint32_t Overwrite = 0;
};
// Later keys win; unknown keys are ignored.
void zclLogConfigFromEntries(const std::vector<INI_ENTRY>& entries, LOG_CONFIG* config);

// ---- Front-end log set-up ----

// Start-up: reads the configuration file (default: velmarlog.ini in the current folder),
// installs the default sinks and opens the default log when the file asks for it.
// programName names the default log file ("<folder><programName>_logs.log").
void zclLogStartup(const char* programName, const char* configPath = LOG_CONFIG_FILE_NAME);

// The folder of the default log (created when missing; the current folder when it cannot be).
void zclLogSetDefaultFolder(const char* folder);  // replaces the host's default folder (tests, sim host)
std::string zclLogDefaultPath(const char* programName);  // null: the name given at start-up

// Logging options: fileName is the word after --verbose/--log/--debug ("NULL" in any case:
// console), the flags are those given so far. Returns 0 or ZCL_STATUS_INVALID_SYNTAX.
uint32_t zclLogApplyOptions(const char* fileName, bool verbose, bool log, bool debug);

// Opens path for appending (created when missing). Returns 0 also when opening failed (the log
// is then disabled for the rest of the process); ZCL_STATUS_INVALID_SYNTAX for an empty path or
// one of 1024 characters or more.
uint32_t zclLogOpen(const char* path);
void zclLogClose();                                // flush, footer, close (also at exit)
void zclLogAppend(const char* bytes, size_t length);  // buffered; also the library's writer
void zclLogFlush();
bool zclLogIsActive();
// True when the active log file was made by this run (not one that was there before it).
bool zclLogCreatedThisRun();
std::string zclLogPath();
uint32_t zclLogRotationCount();

// Time texts from the host's local time.
std::string zclFrontEndTimeText();  // 12/13/2026 07:30:00
std::string zclLibTimeText();       // 12-13-2026_07-30-00
std::string zclLogTimeText();       // 2026-12-13_07-30-00

// Test hooks: a smaller rotation size, and a fresh process-wide log state (log closed without
// footer, not disabled, counters zero, default sinks, no library writer).
void zclLogSetRotateSize(uint64_t bytes);
void zclLogResetForTest();

// ---- Library loggers ----
struct LIB_LOGGER;
typedef void (*LibLineOp)(LIB_LOGGER* logger, const char* format, va_list args);
typedef void (*LibTextOp)(LibTextBuffer* buffer, uint32_t mode, const char* format, va_list args);
typedef void (*LibFunctionOp)(LIB_LOGGER* logger, const char* function);
typedef void (*LibHexDumpOp)(LIB_LOGGER* logger, const void* memory, size_t count);

// Seven operations; an inactive slot does nothing.
struct LIB_LOGGER {
  LibLineOp Debug;          // "[LIB-DEBUG  ]: "       bit 0
  LibLineOp DebugContinue;  // " ", no line end        bit 0 or bit 2
  LibLineOp Verbose;        // "[LIB-VERBOSE]: "       bit 1
  LibTextOp Text;           // always
  LibFunctionOp FunctionEnter;  // "[LIB-FENTER ]: "   bit 2
  LibFunctionOp FunctionExit;   // "[LIB-FEXIT  ]: "   bit 2
  LibHexDumpOp HexDump;     // through Verbose         bit 1
  uint32_t Level;
};

LIB_LOGGER* LibGetLogger(LibLoggerId id);

// The writer receives every finished library line; without one, lines go to the console.
typedef void (*LibWriterOp)(const char* text, size_t length);
void LibRegisterWriter(LibWriterOp writer);

// Library start: reads the configuration file itself and activates the loggers' slots
// (DEBUG_LOG_LEVEL_ALL for all five, else each its own key). DEBUG_LOG_OVERWRITE=0 deletes the
// file named by an earlier DEBUG_LOG_FILE line.
void LibLoggersInitialize(const char* configPath = LOG_CONFIG_FILE_NAME);
void LibLoggersReset();  // all five inactive (except LibText), nesting depth 0

// Debug/verbose lines on a module logger.
void LibLoggerDebug(LibLoggerId id, const char* format, ...) VELMAR_PRINTF(2, 3);
void LibLoggerVerbose(LibLoggerId id, const char* format, ...) VELMAR_PRINTF(2, 3);

// Read-back of this program's debug log as named by DEBUG_LOG_FILE= in tamsel.ini. The
// buffered log is flushed first. On success *buffer (release with LibFreeDebugLog) and
// *length hold the whole file. Statuses: 0, 25 (no ini or no log file), 1, 0x0B003001 (no
// memory), 0x0B003004 (nothing read).
uint32_t LibReadDebugLog(char** buffer, size_t* length, const char* configPath = LIB_CONFIG_FILE_NAME);
void LibFreeDebugLog(char* buffer);
