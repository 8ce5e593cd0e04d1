// The device library's loggers: five instances of a seven-slot table, the writer that receives
// their finished lines, the hex dump and the read-back of the debug log for snap dumps.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "output/log.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

constexpr size_t kMessageMax = 2048;  // formatted message cut at 2047 characters
constexpr size_t kConsoleTextMax = 4096;
// Nesting depth 16 gives 32 blanks; depth 17 would give 34 and is held at 33.
constexpr uint32_t kIndentMax = 33;

// Read-back statuses (the library's own codes for these failures).
constexpr uint32_t kReadBackFailed = 1;
constexpr uint32_t kReadBackFileOpenFailed = 0x19;
constexpr uint32_t kReadBackNoMemory = 0x0B003001;
constexpr uint32_t kReadBackNothingRead = 0x0B003004;

// Empty functions rather than null pointers fill the slots that are off, so callers can call
// through a slot without testing it first.
void NoLine(LIB_LOGGER*, const char*, va_list) {}
void NoFunction(LIB_LOGGER*, const char*) {}
void NoHexDump(LIB_LOGGER*, const void*, size_t) {}
void TextOp(LibTextBuffer* buffer, uint32_t mode, const char* format, va_list args);

// Constant-initialised so library code running during static start-up finds inactive slots.
constexpr LIB_LOGGER kInactive = {NoLine, NoLine, NoLine, TextOp, NoFunction, NoFunction, NoHexDump, 0};
// Shared by the functions below: LibLoggersInitialize fills the slots, LibLoggersReset empties
// them, and the public functions call through whatever is there. The index is the LibLoggerId.
LIB_LOGGER gLoggers[LIB_LOGGER_COUNT] = {kInactive, kInactive, kInactive, kInactive, kInactive};
uint32_t gDepth = 0;
LibWriterOp gWriter = nullptr;

void WriteLine(const std::string& line) {
  if (gWriter) {
    gWriter(line.data(), line.size());
  } else {
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
}

// Builds one line from indent, prefix, bracketed time and message, then hands it to WriteLine in a
// single call. Continued text also gets the indent and the time; it differs by its prefix and by
// having no line feed.
void EmitLine(const char* prefix, bool lineEnd, const char* format, va_list args) {
  char message[kMessageMax];
  if (std::vsnprintf(message, sizeof message, format ? format : "", args) < 0) message[0] = '\0';
  uint32_t indent = gDepth * 2 > kIndentMax ? kIndentMax : gDepth * 2;
  std::string line(indent, ' ');
  line += prefix;
  line += "[";
  line += zclLibTimeText();
  line += "] ";
  line += message;
  if (lineEnd) line += "\n";
  WriteLine(line);
}

void Emit(const char* prefix, bool lineEnd, const char* format, ...) VELMAR_PRINTF(3, 4);
void Emit(const char* prefix, bool lineEnd, const char* format, ...) {
  va_list args;
  va_start(args, format);
  EmitLine(prefix, lineEnd, format, args);
  va_end(args);
}

void DebugLine(LIB_LOGGER*, const char* format, va_list args) { EmitLine("[LIB-DEBUG  ]: ", true, format, args); }
void DebugContinueLine(LIB_LOGGER*, const char* format, va_list args) { EmitLine(" ", false, format, args); }
void VerboseLine(LIB_LOGGER*, const char* format, va_list args) { EmitLine("[LIB-VERBOSE]: ", true, format, args); }

// Prints before raising the depth, while ExitFunction lowers it before printing, so both lines of
// a pair have the same indent. A pair entered at depth 1 gets two blanks, and the lines between
// get four.
void EnterFunction(LIB_LOGGER*, const char* function) {
  Emit("[LIB-FENTER ]: ", true, "%s", function ? function : "");
  ++gDepth;
}
void ExitFunction(LIB_LOGGER*, const char* function) {
  // An exit without a matching enter stays at depth 0; the unsigned counter would otherwise wrap
  // and push the indent to its cap.
  if (gDepth > 0) --gDepth;
  Emit("[LIB-FEXIT  ]: ", true, "%s", function ? function : "");
}

// Handles text without prefix, time or indent, and does not go through gWriter. Mode 1 writes to
// stdout and ignores the buffer; other modes append to the caller's buffer.
void TextOp(LibTextBuffer* buffer, uint32_t mode, const char* format, va_list args) {
  char text[kConsoleTextMax];
  if (std::vsnprintf(text, sizeof text, format ? format : "", args) < 0) text[0] = '\0';
  if (mode == 1) {
    std::fputs(text, stdout);
    return;
  }
  // Refusing a Fill at or past Capacity keeps the unsigned subtraction below from wrapping.
  if (!buffer || !buffer->Storage || buffer->Capacity == 0 || buffer->Fill >= buffer->Capacity) return;
  // Keep the stored text terminated: at most Capacity - 1 characters in all.
  size_t room = buffer->Capacity - buffer->Fill - 1;
  // Measured again because vsnprintf returns the length before cutting. With Capacity 16, Fill 10
  // and 8 characters of text, room is 5, so 5 are copied, Fill becomes 15 and the terminator lands
  // at index 15; the next call has room 0 and adds nothing.
  size_t length = std::strlen(text);
  size_t copy = length < room ? length : room;
  std::memcpy(buffer->Storage + buffer->Fill, text, copy);
  buffer->Fill += static_cast<uint32_t>(copy);
  buffer->Storage[buffer->Fill] = '\0';
}

void CallVerbose(LIB_LOGGER* logger, const char* format, ...) VELMAR_PRINTF(2, 3);
void CallVerbose(LIB_LOGGER* logger, const char* format, ...) {
  va_list args;
  va_start(args, format);
  logger->Verbose(logger, format, args);
  va_end(args);
}

// Every dump line goes through the logger's verbose slot with "%s".
void VerboseText(LIB_LOGGER* logger, const char* text) { CallVerbose(logger, "%s", text); }

// Picks the layout by size: a multiple of 4 is shown as 32-bit words, 16 bytes a row with a
// character column; other sizes are shown byte by byte, 8 a row.
void HexDumpOp(LIB_LOGGER* logger, const void* memory, size_t count) {
  char line[256];
  if (!memory || count == 0) {
    std::snprintf(line, sizeof line, "Invalid memory for dump. PtrBuffer=%x, SizeInBytes=%x",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(memory)), static_cast<unsigned>(count));
    VerboseText(logger, line);
    return;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(memory);
  if (count % 4 == 0) {
    std::snprintf(line, sizeof line, "%-8s  %-8s %-8s %-8s %-8s", " ", "0 ", "4 ", "8 ", "C ");
    VerboseText(logger, line);
    for (size_t offset = 0; offset < count; offset += 16) {
      std::string text;
      std::snprintf(line, sizeof line, "%08x: ", static_cast<unsigned>(offset));
      text += line;
      for (size_t w = 0; w < 4; ++w) {
        size_t at = offset + w * 4;
        if (at + 4 <= count) {
          // Joined low byte first whatever the host's byte order: bytes 01 02 03 04 print as
          // 04030201. Reading single bytes also puts no alignment demand on the memory.
          uint32_t word = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                          static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
          std::snprintf(line, sizeof line, "%08x ", word);
        } else {
          // Nine blanks match the width of a printed word, so the character column stays in line.
          // A count of 20 leaves one word and three blanks in the second row.
          std::snprintf(line, sizeof line, "%8s ", " ");
        }
        text += line;
      }
      text += "  ";
      size_t end = offset + 16 < count ? offset + 16 : count;
      for (size_t k = offset; k < end; ++k) {
        if (k > offset && (k - offset) % 4 == 0) text += ' ';
        text += (bytes[k] >= 0x20 && bytes[k] <= 0x7E) ? static_cast<char>(bytes[k]) : '.';
      }
      VerboseText(logger, text.c_str());
    }
    return;
  }
  std::snprintf(line, sizeof line, "%-8s  %-2s %-2s %-2s %-2s %-2s %-2s %-2s %-2s", " ", "0 ", "1 ", "2 ", "3 ", "4 ",
                "5 ", "6 ", "7 ");
  VerboseText(logger, line);
  for (size_t offset = 0; offset < count; offset += 8) {
    std::string text;
    std::snprintf(line, sizeof line, "%08x ", static_cast<unsigned>(offset));
    text += line;
    size_t end = offset + 8 < count ? offset + 8 : count;
    for (size_t k = offset; k < end; ++k) {
      std::snprintf(line, sizeof line, "%02x ", bytes[k]);
      text += line;
    }
    VerboseText(logger, text.c_str());
  }
}

void Deactivate(LIB_LOGGER* logger) { *logger = kInactive; }

// Starts from the inactive table, so slots from an earlier level do not linger. The level is a set
// of bits; DebugContinue comes with either the debug or the function bit.
void Activate(LIB_LOGGER* logger, uint32_t level) {
  Deactivate(logger);
  logger->Level = level;
  if (level & LOG_LEVEL_DEBUG) logger->Debug = DebugLine;
  if (level & (LOG_LEVEL_DEBUG | LOG_LEVEL_FUNCTION)) logger->DebugContinue = DebugContinueLine;
  if (level & LOG_LEVEL_VERBOSE) {
    logger->Verbose = VerboseLine;
    // HexDumpOp prints through Verbose, so the two slots are set together; with NoLine there the
    // dump would be formatted and then dropped.
    logger->HexDump = HexDumpOp;
  }
  if (level & LOG_LEVEL_FUNCTION) {
    logger->FunctionEnter = EnterFunction;
    logger->FunctionExit = ExitFunction;
  }
}

// An id at or past LIB_LOGGER_COUNT falls back to the general logger, so the index stays inside
// the array.
LIB_LOGGER* Logger(LibLoggerId id) { return &gLoggers[id < LIB_LOGGER_COUNT ? id : LIB_LOGGER_GENERAL]; }

// DEBUG_LOG_OVERWRITE=0 starts the log named by the DEBUG_LOG_FILE line before it afresh. Only
// the log this run writes, and only when it is a regular file: the key must not become a way to
// delete whatever the line names (a folder, a device, another program's file).
void ApplyOverwrite(const std::vector<INI_ENTRY>& entries) {
  std::string file;
  bool fileSet = false;
  for (const INI_ENTRY& e : entries) {
    if (e.Key == "DEBUG_LOG_FILE") {
      file = e.Value;
      fileSet = true;
    } else if (e.Key == "DEBUG_LOG_OVERWRITE" && zclIniNumber(e.Value) == 0 && fileSet) {
      if (file.empty() || strcasecmp(file.c_str(), "NULL") == 0 || strcasecmp(file.c_str(), "NONE") == 0) continue;
      if (!zclLogIsActive()) continue;
      std::string path = file == "DEFAULT" ? zclLogDefaultPath(nullptr) : file;
      HostPathInfo info;
      if (zclLogPath() != path || !HostQueryPath(path.c_str(), &info, false) || info.Link ||
          info.Type != HostPathType::Regular)
        continue;
      // Our own open log: start it afresh instead of writing on into a deleted file.
      zclLogFlush();
      HostRemoveFile(path.c_str());
      zclLogOpen(path.c_str());
    }
  }
}

// The read-back hands over the whole log: bounded well above the size at which it rotates.
constexpr size_t kReadBackMax = 4 * LOG_ROTATE_SIZE;

uint32_t ReadBackStatus(HostFileError error) {
  switch (error) {
    case HostFileError::None:
      return 0;
    case HostFileError::Open:
      return kReadBackFileOpenFailed;
    default:
      return kReadBackFailed;
  }
}

}  // namespace

LIB_LOGGER* LibGetLogger(LibLoggerId id) { return Logger(id); }

void LibRegisterWriter(LibWriterOp writer) { gWriter = writer; }

void LibLoggersReset() {
  for (LIB_LOGGER& l : gLoggers) Deactivate(&l);
  gDepth = 0;
}

// The reset comes first, so a missing, empty or unparsable configuration leaves the loggers
// inactive. The status of the read is not needed, because zclIniReadFile hands back no entries on
// failure.
void LibLoggersInitialize(const char* configPath) {
  LibLoggersReset();
  std::vector<INI_ENTRY> entries;
  zclIniReadFile(zclLogConfigLocation(configPath).c_str(), entries);
  if (entries.empty()) return;
  ApplyOverwrite(entries);
  LOG_CONFIG config;
  zclLogConfigFromEntries(entries, &config);
  // Listed in logger index order. A nonzero LevelAll replaces these levels rather than adding to
  // them. If LevelHal[1] is the one nonzero level, just gLoggers[2] becomes active.
  const uint32_t own[LIB_LOGGER_COUNT] = {config.LevelOthers, config.LevelHal[0], config.LevelHal[1],
                                          config.LevelHal[2], config.LevelHal[3]};
  for (uint32_t i = 0; i < LIB_LOGGER_COUNT; ++i) {
    uint32_t level = config.LevelAll ? config.LevelAll : own[i];
    if (level) Activate(&gLoggers[i], level);
  }
}

// A variadic function cannot pass its arguments straight on, so the macro writes out the same
// va_list wrapper for three slots.
#define VELMAR_LIB_LINE(name, slot)                           \
  void name(const char* format, ...) {                        \
    LIB_LOGGER* l = Logger(LIB_LOGGER_GENERAL);               \
    va_list args;                                             \
    va_start(args, format);                                   \
    l->slot(l, format, args);                                 \
    va_end(args);                                             \
  }
VELMAR_LIB_LINE(LibDebug, Debug)
VELMAR_LIB_LINE(LibDebugContinue, DebugContinue)
VELMAR_LIB_LINE(LibVerbose, Verbose)
#undef VELMAR_LIB_LINE

void LibLoggerDebug(LibLoggerId id, const char* format, ...) {
  LIB_LOGGER* l = Logger(id);
  va_list args;
  va_start(args, format);
  l->Debug(l, format, args);
  va_end(args);
}

void LibLoggerVerbose(LibLoggerId id, const char* format, ...) {
  LIB_LOGGER* l = Logger(id);
  va_list args;
  va_start(args, format);
  l->Verbose(l, format, args);
  va_end(args);
}

void LibText(LibTextBuffer* buffer, uint32_t mode, const char* format, ...) {
  LIB_LOGGER* l = Logger(LIB_LOGGER_GENERAL);
  va_list args;
  va_start(args, format);
  // Works without a configured level, since the inactive table also has TextOp in this slot.
  l->Text(buffer, mode, format, args);
  va_end(args);
}

void LibFunctionEnter(const char* function) {
  LIB_LOGGER* l = Logger(LIB_LOGGER_GENERAL);
  l->FunctionEnter(l, function);
}

void LibFunctionExit(const char* function) {
  LIB_LOGGER* l = Logger(LIB_LOGGER_GENERAL);
  l->FunctionExit(l, function);
}

void LibHexDump(const void* memory, size_t count, LibLoggerId logger) {
  LIB_LOGGER* l = Logger(logger);
  l->HexDump(l, memory, count);
}

uint32_t LibReadDebugLog(char** buffer, size_t* length, const char* configPath) {
  if (!buffer || !length) return kReadBackFailed;
  *buffer = nullptr;
  *length = 0;
  // The newest traces may still sit in the log buffer: write them out before reading the file.
  zclLogFlush();
  std::vector<uint8_t> ini;
  uint32_t status = ReadBackStatus(
      HostReadConfigFile(zclLogConfigLocation(configPath ? configPath : LIB_CONFIG_FILE_NAME).c_str(), INI_FILE_MAX, &ini));
  if (status) return status;
  if (ini.empty()) return kReadBackNothingRead;
  std::string content(ini.begin(), ini.end());

  static const char kKey[] = "DEBUG_LOG_FILE=";
  std::vector<uint8_t> log;
  HostFileError error = HostFileError::Open;
  size_t pos = content.find(kKey);
  while (pos != std::string::npos) {
    size_t start = pos + sizeof kKey - 1;
    size_t end = content.find_first_of("=\n\f\r", start);
    if (end == std::string::npos) end = content.size();
    std::string path = content.substr(start, end - start);
    if (path.empty()) return kReadBackFailed;
    // Only a log that cannot be opened sends the search on; one that is not a plain file stops it.
    error = HostReadInputFile(path.c_str(), kReadBackMax, &log);
    if (error != HostFileError::Open) break;
    size_t lineEnd = content.find_first_of("\n\f\r", start);
    if (lineEnd == std::string::npos) break;
    pos = content.find(kKey, lineEnd);
  }
  status = ReadBackStatus(error);
  if (status) return status;
  if (log.empty()) return kReadBackNothingRead;
  char* data = static_cast<char*>(std::malloc(log.size() + 1));
  if (!data) return kReadBackNoMemory;
  std::memcpy(data, log.data(), log.size());
  data[log.size()] = '\0';
  *buffer = data;
  *length = log.size();
  return 0;
}

void LibFreeDebugLog(char* buffer) { std::free(buffer); }
