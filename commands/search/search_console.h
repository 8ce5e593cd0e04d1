#pragma once
// Text the search prints straight to the console rather than through the message sinks. With
// JSON output the standard output carries only the document, so the text goes to the standard
// error stream then.
#include "output/messages.h"

void zclSearchConsole(const char* format, ...) VELMAR_PRINTF(1, 2);
// The same text always on the standard error stream.
void zclSearchConsoleError(const char* format, ...) VELMAR_PRINTF(1, 2);
