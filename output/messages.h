#pragma once
// Message sinks (front end and command handlers) and library loggers (device-access library).
// Every line the program prints goes through one of these two tables; the slot in use is
// fetched at each call, so logging set-up can replace slots while the program runs.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// PrintLine("") is how the program prints an empty line; do not warn about it.
#pragma GCC diagnostic ignored "-Wformat-zero-length"

// The C library's printf dialect: on mingw plain "printf" means the Microsoft one, which knows no
// %zu or %lld, while the program is built with the C99 printf (__USE_MINGW_ANSI_STDIO).
#if defined(__MINGW32__)
#define VELMAR_PRINTF(fmtIndex, firstArg) __attribute__((format(gnu_printf, fmtIndex, firstArg)))
#else
#define VELMAR_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#endif

typedef int (*MessageSinkOp)(const char* format, va_list args);

struct MessageSinks {
  MessageSinkOp Text;     // slot 0: text without line end
  MessageSinkOp Line;     // slot 1: text line
  MessageSinkOp Warning;  // slot 2: "WARN!! " line
  MessageSinkOp Error;    // slot 3: "ERROR: " line (also recorded in the JSON document)
  MessageSinkOp Debug;    // slot 4: debug trace
  MessageSinkOp Verbose;  // slot 5: verbose trace
};

extern MessageSinks* gPtrMessageSinks;

int PrintText(const char* format, ...) VELMAR_PRINTF(1, 2);
int PrintLine(const char* format, ...) VELMAR_PRINTF(1, 2);
int PrintWarning(const char* format, ...) VELMAR_PRINTF(1, 2);
int PrintError(const char* format, ...) VELMAR_PRINTF(1, 2);
int PrintDebug(const char* format, ...) VELMAR_PRINTF(1, 2);
int PrintVerbose(const char* format, ...) VELMAR_PRINTF(1, 2);
// A question the program then waits on, and the lines that lead up to it: shown at once, on the
// terminal when standard output is one (and no JSON document is being written), else on the
// error stream, so neither a pipe's buffer nor the document hides it.
int PrintPrompt(const char* format, ...) VELMAR_PRINTF(1, 2);

// Text buffer record filled by LibText in append mode.
struct LibTextBuffer {
  uint32_t Fill;
  uint16_t Capacity;
  char* Storage;
};

// The library's loggers: the general one (used by all library code) and four module loggers.
enum LibLoggerId : uint32_t {
  LIB_LOGGER_GENERAL = 0,
  LIB_LOGGER_HAL_EXPANDER,
  LIB_LOGGER_HAL_SCSI,
  LIB_LOGGER_HAL_CONTROLLER,
  LIB_LOGGER_HAL_SWITCH,
  LIB_LOGGER_COUNT
};

// Library logger operations on the general logger.
void LibDebug(const char* format, ...) VELMAR_PRINTF(1, 2);
void LibDebugContinue(const char* format, ...) VELMAR_PRINTF(1, 2);
void LibVerbose(const char* format, ...) VELMAR_PRINTF(1, 2);
// mode 1 prints to the console; any other mode appends to `buffer` within its capacity.
void LibText(LibTextBuffer* buffer, uint32_t mode, const char* format, ...) VELMAR_PRINTF(3, 4);
void LibFunctionEnter(const char* function);
void LibFunctionExit(const char* function);
void LibHexDump(const void* memory, size_t count, LibLoggerId logger = LIB_LOGGER_GENERAL);
