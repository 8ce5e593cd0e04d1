#include "commands/search/search_console.h"

#include <cstdarg>
#include <cstdio>

#include "output/json_document.h"

void zclSearchConsole(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(gJsonEnabled ? stderr : stdout, format, args);
  va_end(args);
}

void zclSearchConsoleError(const char* format, ...) {
  std::fflush(stdout);  // keeps the order of lines when both streams go to one place
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}
