// Splits one command line of the interactive or batch mode into words.
#include <cstdlib>
#include <cstring>

#include "cli/zcl_cli.h"
#include "cli/zcl_tokenize.h"
#include "output/messages.h"

// Splits a line into separately allocated words and releases them again. zclTokenizeLine fills the
// caller's ZCL_WORD_LIST, which then owns the array and each word until zclFreeWordList frees both
// and resets the list, so a second release is harmless.
void zclFreeWordList(ZCL_WORD_LIST* words) {
  if (!words) return;
  if (words->PtrWords) {
    for (uint32_t i = 0; i < words->Count; ++i) std::free(words->PtrWords[i]);
    std::free(words->PtrWords);
  }
  words->PtrWords = nullptr;
  words->Count = 0;
}

uint32_t zclTokenizeLine(const char* line, ZCL_WORD_LIST* words) {
  if (!words) return ZCL_STATUS_INVALID_SYNTAX;
  words->Count = 0;
  words->PtrWords = nullptr;
  if (!line || line[0] == '\0' || std::strcmp(line, "\n") == 0) return ZCL_STATUS_NOTHING_TO_RUN;
  const size_t length = std::strlen(line);
  if (length > ZCL_LINE_MAX) {
    PrintError("Invalid command specified. Unknown command or invalid length of the command.");
    zclPrintUsage();
    return ZCL_STATUS_INVALID_SYNTAX;
  }

  // A line of n characters has at most n/2 + 1 words.
  const size_t capacity = length / 2 + 2;
  char** list = static_cast<char**>(std::calloc(capacity, sizeof(char*)));
  if (!list) return ZCL_STATUS_NO_MEMORY;
  words->PtrWords = list;

  char current[ZCL_LINE_MAX + 1];
  size_t used = 0;
  bool quoted = false;
  bool hadQuote = false;  // "" is an empty word, as a shell gives it (an empty text value)
  auto finishWord = [&]() -> bool {
    const bool empty = used == 0 && !hadQuote;
    hadQuote = false;
    if (empty) return true;
    char* word = static_cast<char*>(std::malloc(used + 1));
    if (!word) return false;
    std::memcpy(word, current, used);
    word[used] = '\0';
    list[words->Count++] = word;
    used = 0;
    return true;
  };
  for (size_t i = 0; i < length; ++i) {
    const char c = line[i];
    if (c == '\n' || c == '\r') break;
    if (c == '"') {
      quoted = !quoted;
      hadQuote = true;
    } else if (c == ' ' && !quoted) {
      if (!finishWord()) {
        zclFreeWordList(words);
        return ZCL_STATUS_NO_MEMORY;
      }
    } else {
      current[used++] = c;
    }
  }
  if (!finishWord()) {
    zclFreeWordList(words);
    return ZCL_STATUS_NO_MEMORY;
  }
  if (words->Count == 0) {
    zclFreeWordList(words);
    return ZCL_STATUS_NOTHING_TO_RUN;
  }
  return ZCL_STATUS_SUCCESS;
}
