// Message sinks: the Print* operations fetch the current slot of gPtrMessageSinks at each call;
// the logging set-up installs the default or the file table and points the debug and verbose
// slots at the console or the log.
#include "output/messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "output/json_document.h"
#include "output/log.h"
#include "output/sinks.h"
#include "tamsel_lib/platform/host.h"

namespace {

constexpr size_t kTextMax = 2048;  // formatted text is cut at 2047 characters
constexpr size_t kPrefixMax = 64;  // trace prefix written to the log

// Taking the array by reference keeps its size in the type, so sizeof text is 2048 here and not
// the size of a pointer. vsnprintf returns the length the uncut text would have had, so the count
// comes from strlen instead: a 3000-character message returns 2047. A null format and a formatting
// error both give 0.
int Format(char (&text)[kTextMax], const char* format, va_list args) {
  int n = std::vsnprintf(text, sizeof text, format ? format : "", args);
  if (n < 0) {
    text[0] = '\0';
    return 0;
  }
  return static_cast<int>(std::strlen(text));
}

void Console(const char* text) { std::fputs(text, stdout); }
void Log(const char* text) { zclLogAppend(text, std::strlen(text)); }
void ConsoleLine(const char* prefix, const char* text) {
  Console(prefix);
  Console(text);
  Console("\n");
}
void LogLine(const char* prefix, const char* text) {
  Log(prefix);
  Log(text);
  Log("\n");
}

// ---- default table ----
int DefaultText(const char* format, va_list args) {
  char text[kTextMax];
  int n = Format(text, format, args);
  if (!gJsonEnabled) Console(text);
  return n;
}
// The count includes the line end, so a 5-character line returns 6, even when JSON output keeps
// the line off the console.
int DefaultLine(const char* format, va_list args) {
  char text[kTextMax];
  int n = Format(text, format, args);
  if (!gJsonEnabled) ConsoleLine("", text);
  return n + 1;
}
// Warnings reach the console in JSON mode too; the returned count leaves out the prefix and the
// line end.
int DefaultWarning(const char* format, va_list args) {
  char text[kTextMax];
  int n = Format(text, format, args);
  ConsoleLine("WARN!! ", text);
  return n;
}
int DefaultError(const char* format, va_list args) {
  char text[kTextMax];
  int n = Format(text, format, args);
  ConsoleLine("ERROR: ", text);
  if (gJsonEnabled) {
    // Holds the longest text: 7 characters of "Error: ", 2047 of text and the terminator make 2055
    // bytes.
    char entry[2056];
    std::snprintf(entry, sizeof entry, "Error: %s", text);
    zclJsonAddLog(entry);
  }
  return n;
}
int Silent(const char*, va_list) { return 0; }

// ---- file table ----
int FileText(const char* format, va_list args) {
  char text[kTextMax];
  int n = Format(text, format, args);
  Log(text);
  if (!gJsonEnabled) Console(text);
  return n;
}
int FileLine(const char* format, va_list args) {
  char text[kTextMax];
  int n = Format(text, format, args);
  LogLine("", text);
  if (!gJsonEnabled) ConsoleLine("", text);
  return n + 1;
}
// Formats once and writes the result twice, since a va_list that has been read cannot be read
// again without va_copy.
int FilePrefixed(const char* prefix, const char* format, va_list args) {
  char text[kTextMax];
  int n = Format(text, format, args);
  LogLine(prefix, text);
  ConsoleLine(prefix, text);
  return n;
}
int FileWarning(const char* format, va_list args) { return FilePrefixed("WARN!! ", format, args); }
int FileError(const char* format, va_list args) { return FilePrefixed("ERROR: ", format, args); }

int LogTrace(const char* tag, const char* format, va_list args) {
  char text[kTextMax];
  int n = Format(text, format, args);
  // Both tags have 15 characters and the bracketed time adds 22 ("[", 19 for the time, "] "), so
  // 37 of the 64 are used; snprintf would cut anything longer.
  char prefix[kPrefixMax + 1];
  std::snprintf(prefix, sizeof prefix, "%s[%s] ", tag, zclFrontEndTimeText().c_str());
  LogLine(prefix, text);
  return n;
}
int LogDebug(const char* format, va_list args) { return LogTrace("[CLI-DEBUG  ]: ", format, args); }
int LogVerbose(const char* format, va_list args) { return LogTrace("[CLI-VERBOSE]: ", format, args); }

int ConsoleTrace(const char* tag, const char* format, va_list args) {
  char text[kTextMax];
  int n = Format(text, format, args);
  ConsoleLine(tag, text);
  return n;
}
int ConsoleDebug(const char* format, va_list args) { return ConsoleTrace("[CLI-DEBUG  ]: ", format, args); }
int ConsoleVerbose(const char* format, va_list args) { return ConsoleTrace("[CLI-VERBOSE]: ", format, args); }

const MessageSinks kDefaultSinks = {DefaultText, DefaultLine, DefaultWarning, DefaultError, Silent, Silent};
const MessageSinks kFileSinks = {FileText, FileLine, FileWarning, FileError, Silent, Silent};

// A writable copy, so that single slots can be replaced while the two const tables stay intact for
// the next install.
MessageSinks gActiveSinks = kDefaultSinks;

int Forward(MessageSinkOp op, const char* format, va_list args) { return op ? op(format, args) : 0; }

}  // namespace

MessageSinks* gPtrMessageSinks = &gActiveSinks;

void zclSinksInstallDefault() {
  gActiveSinks = kDefaultSinks;
  gPtrMessageSinks = &gActiveSinks;
}

// Overwrites all six slots, Debug and Verbose with Silent, so trace targets have to be set after
// this call or they are lost.
void zclSinksInstallFile() {
  gActiveSinks = kFileSinks;
  gPtrMessageSinks = &gActiveSinks;
}

void zclSinksSetDebug(TraceTarget target) {
  gActiveSinks.Debug = target == TraceTarget::Log ? LogDebug : target == TraceTarget::Console ? ConsoleDebug : Silent;
}

void zclSinksSetVerbose(TraceTarget target) {
  gActiveSinks.Verbose =
      target == TraceTarget::Log ? LogVerbose : target == TraceTarget::Console ? ConsoleVerbose : Silent;
}

// Builds one variadic print function per slot. The table pointer is read on each call, so a
// replaced slot takes effect at the next print. Forward turns a null slot into a return of 0, but
// the table pointer itself is not tested and must point at a table.
#define VELMAR_SINK(name, slot)                            \
  int name(const char* format, ...) {                      \
    va_list args;                                          \
    va_start(args, format);                                \
    int n = Forward(gPtrMessageSinks->slot, format, args); \
    va_end(args);                                          \
    return n;                                              \
  }
VELMAR_SINK(PrintText, Text)
VELMAR_SINK(PrintLine, Line)
VELMAR_SINK(PrintWarning, Warning)
VELMAR_SINK(PrintError, Error)
VELMAR_SINK(PrintDebug, Debug)
VELMAR_SINK(PrintVerbose, Verbose)
#undef VELMAR_SINK

int PrintPrompt(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = 0;
  if (!gJsonEnabled && Host().StdoutIsTerminal()) {
    n = Forward(gPtrMessageSinks->Text, format, args);
    std::fflush(stdout);
  } else {
    char text[kTextMax];
    n = Format(text, format, args);
    std::fputs(text, stderr);
    std::fflush(stderr);
  }
  va_end(args);
  return n;
}
