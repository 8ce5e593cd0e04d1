// Argument vectors: the global option scan of the program's command line, the table-driven
// option parser of the commands (one row of every value kind), and the value parsers the option
// handlers use (PCI location, MAC address, list splitting, relative path check). The input is
// the argument vector with words separated by line feeds.
#include <cstring>
#include <string>
#include <vector>

#include "cli/zcl_cli.h"
#include "common/fuzz_support.h"
#include "output/json_document.h"
#include "syntax/option_parser.h"

namespace {

// The command parser's targets point into the words: they must stay inside them.
bool PointsIntoWords(const char* text, const std::vector<char*>& words) {
  if (!text) return true;
  for (char* w : words)
    if (text >= w && text <= w + std::strlen(w)) return true;
  return false;
}

void ParseCommandOptions(std::vector<char*>& words) {
  uint8_t flag = 0, string = 0, hex = 0, number = 0, wide = 0, optString = 0, list = 0, optNumber = 0, numText = 0;
  char *stringText = nullptr, *optText = nullptr, *numberText = nullptr;
  uint32_t hexValue = 0, numberValue = 0, optValue = 0, wideValue[2] = {0, 0};
  OPTION_LIST items{};
  OPTION_DESCRIPTOR table[] = {
      zclOptionRow("--flag", "-f", OPTION_KIND_FLAG, &flag, nullptr, nullptr, nullptr),
      zclOptionRow("--string", "-s", OPTION_KIND_STRING, &string, &stringText, nullptr, nullptr),
      zclOptionRow("--hex", "-x", OPTION_KIND_HEX, &hex, nullptr, &hexValue, nullptr),
      zclOptionRowLong("--number", OPTION_KIND_UNSIGNED, &number, nullptr, &numberValue, nullptr),
      zclOptionRowLong("--wide", OPTION_KIND_HEX64, &wide, nullptr, nullptr, wideValue),
      zclOptionRowLong("--optional", OPTION_KIND_OPTIONAL_STRING, &optString, &optText, nullptr, nullptr),
      zclOptionListRow("--list", "-l", OPTION_KIND_STRING_LIST, &list, &items),
      zclOptionRowLong("--count", OPTION_KIND_OPTIONAL_UNSIGNED, &optNumber, nullptr, &optValue, nullptr),
      zclOptionRowLong("--offset", OPTION_KIND_NUMBER_TEXT, &numText, &numberText, nullptr, nullptr),
      zclOptionEnd(),
  };
  zclParseCommandOptions(static_cast<uint32_t>(words.size()), words.data(), table);
  fuzz::Check(PointsIntoWords(stringText, words) && PointsIntoWords(optText, words) &&
                  PointsIntoWords(numberText, words),
              "an option value points outside the words");
  fuzz::Check(items.Count <= OPTION_LIST_CAPACITY, "option list above its capacity");
  for (uint32_t i = 0; i < items.Count; ++i)
    fuzz::Check(PointsIntoWords(items.PtrItems[i], words), "a list item points outside the words");
  zclFreeOptionList(&items);
}

bool OpensFiles(const std::vector<char*>& words) {
  // Logging options open the named log file; keep the fuzzer from creating files at will.
  for (const char* w : words)
    if (!std::strcmp(w, "--log") || !std::strcmp(w, "--debug") || !std::strcmp(w, "--verbose")) return true;
  return false;
}

void ParseGlobalOptions(std::vector<char*>& words) {
  if (OpensFiles(words)) return;
  CLI_ARGUMENTS args{};
  zclParseArguments(static_cast<uint32_t>(words.size()), words.data(), &args);
  fuzz::Check(args.CommandWordCount <= words.size(), "more command words than arguments");
  zclReleaseArguments(&args);
  zclJsonReset();
  gJsonEnabled = false;
  gUsagePrinted = false;
}

void ParseValues(const std::vector<char*>& words) {
  for (const char* w : words) {
    uint32_t segment = 0;
    uint16_t bus = 0, device = 0, function = 0;
    zclParsePciLocation(w, &segment, &bus, &device, &function);
    uint8_t mac[6];
    zclParseMacAddress(w, mac);
    zclIsSafeRelativePath(w);
    std::vector<char> copy(w, w + std::strlen(w) + 1);
    char** items = nullptr;
    uint32_t count = 0;
    if (zclSplitString(copy.data(), ',', &items, &count) == ZCL_STATUS_SUCCESS) {
      fuzz::Check(items[count] == nullptr, "split list not closed by a null entry");
      zclFreeSplitList(items);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Words are separate allocations, as argv strings are, so a read past one is caught.
  std::vector<std::string> texts(1, "velmar");
  std::string current;
  for (size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\n') {
      texts.push_back(current);
      current.clear();
    } else if (c != '\0') {
      current.push_back(c);
    }
  }
  texts.push_back(current);
  std::vector<std::vector<char>> storage;
  for (const std::string& t : texts) storage.emplace_back(t.c_str(), t.c_str() + t.size() + 1);
  auto wordsOf = [&storage]() {
    std::vector<char*> words;
    for (auto& s : storage) words.push_back(s.data());
    return words;
  };

  std::vector<char*> words = wordsOf();
  ParseCommandOptions(words);
  words = wordsOf();
  ParseGlobalOptions(words);
  ParseValues(wordsOf());
  return 0;
}
