// The keyword search's help cache (a file next to the executable) and the help texts it holds:
// the decoder keeps what it read up to any damage, what it kept encodes back to the same
// entries, and the section and command-list readers take any text.
#include <string>
#include <string_view>
#include <vector>

#include "commands/search/help_db.h"
#include "commands/search/search_engine.h"
#include "common/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);  // exact size: nothing past it to lean on
  HELP_DB db;
  const size_t count = zclHelpCacheDecode(bytes, &db);
  fuzz::Check(count == db.Entries.size() && count <= HELP_DB_MAX_COMMANDS, "entry count out of step");
  for (const HELP_DB_ENTRY& e : db.Entries)
    fuzz::Check(!e.Name.empty() && e.Name.size() <= HELP_NAME_MAX && e.Category.size() <= HELP_CATEGORY_MAX &&
                    e.HelpText.size() <= HELP_TEXT_MAX && e.Syntax.size() <= HELP_SYNTAX_MAX &&
                    e.Description.size() <= HELP_DESCRIPTION_MAX,
                "cached entry above its limits");
  if (count > 0) {
    HELP_DB again;
    fuzz::Check(zclHelpCacheDecode(zclHelpCacheEncode(db), &again) == count, "round trip lost entries");
    for (size_t i = 0; i < count; ++i)
      fuzz::Check(again.Entries[i].HelpText == db.Entries[i].HelpText && again.Entries[i].Syntax == db.Entries[i].Syntax,
                  "round trip changed an entry");
  }

  // The same bytes as the output of a help run.
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::Check(zclHelpParseCommands(text).size() <= HELP_DB_MAX_COMMANDS, "too many command names");
  HELP_DB_ENTRY entry;
  entry.Name = "fuzz";
  entry.HelpText = text;
  zclHelpExtractSections(&entry);
  HELP_DB one;
  one.Entries.push_back(entry);
  char word0[] = "--search", word1[] = "option", word2[] = "a";
  char* words[] = {word0, word1, word2};
  SEARCH_REQUEST request;
  zclSearchParseWords(3, words, &request);
  std::vector<SEARCH_RESULT> results = zclSearchRank(one, request);
  zclSearchFormat(results, request);
  return 0;
}
