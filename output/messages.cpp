// Minimal default sinks and silent library loggers; the logging set-up replaces slots.
#include "output/messages.h"

#include <cstdio>

namespace {

int ConsoleText(const char* format, va_list args) { return std::vprintf(format, args); }
int ConsoleLine(const char* format, va_list args) {
  int n = std::vprintf(format, args);
  std::fputc('\n', stdout);
  return n + 1;
}
int ConsoleWarning(const char* format, va_list args) {
  std::fputs("WARN!! ", stdout);
  return ConsoleLine(format, args);
}
int ConsoleError(const char* format, va_list args) {
  std::fputs("ERROR: ", stdout);
  return ConsoleLine(format, args);
}
int Silent(const char*, va_list) { return 0; }

MessageSinks gDefaultSinks = {ConsoleText, ConsoleLine, ConsoleWarning, ConsoleError, Silent, Silent};

int Forward(MessageSinkOp op, const char* format, va_list args) { return op ? op(format, args) : 0; }

}  // namespace

MessageSinks* gPtrMessageSinks = &gDefaultSinks;

#define VELMAR_SINK(name, slot)                                   \
  int name(const char* format, ...) {                             \
    va_list args;                                                 \
    va_start(args, format);                                       \
    int n = Forward(gPtrMessageSinks->slot, format, args);        \
    va_end(args);                                                 \
    return n;                                                     \
  }
VELMAR_SINK(PrintText, Text)
VELMAR_SINK(PrintLine, Line)
VELMAR_SINK(PrintWarning, Warning)
VELMAR_SINK(PrintError, Error)
VELMAR_SINK(PrintDebug, Debug)
VELMAR_SINK(PrintVerbose, Verbose)
#undef VELMAR_SINK

void LibDebug(const char*, ...) {}
void LibDebugContinue(const char*, ...) {}
void LibVerbose(const char*, ...) {}
void LibText(LibTextBuffer*, uint32_t, const char*, ...) {}
void LibFunctionEnter(const char*) {}
void LibFunctionExit(const char*) {}
void LibHexDump(const void*, size_t, LibLoggerId) {}
