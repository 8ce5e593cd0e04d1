// Batch files: the file check and line splitting of the batch mode, each line through the
// tokenizer and the command dispatch with no adapter selected (the commands parse their options
// and refuse to go further), and the tokenizer alone on every line of the input.
#include <cstring>
#include <string>
#include <vector>

#include "cli/zcl_cli.h"
#include "cli/zcl_tokenize.h"
#include "common/fuzz_support.h"

namespace {

void TokenizeEveryLine(const uint8_t* data, size_t size) {
  size_t start = 0;
  while (start <= size) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    // Each line as the interactive mode hands it over: a string without its line feed.
    std::string line(reinterpret_cast<const char*>(data + start), end - start);
    std::vector<char> copy(line.c_str(), line.c_str() + line.size() + 1);
    ZCL_WORD_LIST words{};
    if (zclTokenizeLine(copy.data(), &words) == ZCL_STATUS_SUCCESS) {
      const size_t length = std::strlen(copy.data());
      fuzz::Check(words.Count >= 1 && words.Count <= length / 2 + 1, "word count out of range");
      fuzz::Check(words.PtrWords[words.Count] == nullptr, "word list not closed by a null entry");
      for (uint32_t i = 0; i < words.Count; ++i) {
        const char* w = words.PtrWords[i];
        // Only a pair of quotes makes an empty word (an empty text value, as a shell gives it).
        fuzz::Check(w[0] != '\0' || std::strchr(copy.data(), '"') != nullptr, "empty word without quotes");
        fuzz::Check(std::strpbrk(w, "\"\r\n") == nullptr, "quote or line end inside a word");
      }
      zclFreeWordList(&words);
    } else {
      fuzz::Check(words.PtrWords == nullptr && words.Count == 0, "a refused line left words behind");
    }
    start = end + 1;
  }
}

}  // namespace

void fuzz::Prepare() {
  gRunMode = RUN_MODE_BATCH;
  // "quit" then ends the batch instead of the process.
  gExitInProgress = true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TokenizeEveryLine(data, size);
  const std::string path = fuzz::WriteFile("batch.txt", data, size);
  CLI_ARGUMENTS args{};
  args.RunMode = RUN_MODE_BATCH;
  zclRunBatch(path.c_str(), &args);
  gPtrCurrentDevice = nullptr;
  return 0;
}
