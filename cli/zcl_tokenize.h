#pragma once
// The command-line tokenizer of the interactive and batch modes.
#include <cstddef>
#include <cstdint>

constexpr size_t ZCL_LINE_MAX = 1023;  // characters of one command line

// The words of one line, each allocated separately; release with zclFreeWordList.
struct ZCL_WORD_LIST {
  uint32_t Count;
  char** PtrWords;  // Count words followed by a null entry
};

// Splits a line into words at blanks; a double quote switches quoting on and off and is not
// copied ("" alone is an empty word). The line ends at its end or at a line feed or carriage return.
// ZCL_STATUS_NOTHING_TO_RUN for a line without words, ZCL_STATUS_INVALID_SYNTAX for a line of
// 1024 characters or more (after the message and the usage text), ZCL_STATUS_NO_MEMORY.
uint32_t zclTokenizeLine(const char* line, ZCL_WORD_LIST* words);
void zclFreeWordList(ZCL_WORD_LIST* words);
