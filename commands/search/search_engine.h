#pragma once
// Keyword search over the help database: the words after "--search", the score of each command,
// the ranking and the two outputs (text and a JSON result object).
#include <cstdint>
#include <string>
#include <vector>

#include "commands/search/help_db.h"
#include "output/json_document.h"

constexpr uint32_t SEARCH_MAX_RESULTS = 100;
constexpr size_t SEARCH_MAX_KEYWORDS = 20;
constexpr size_t SEARCH_KEYWORD_TEXT_MAX = 2047;

// Score weights.
constexpr float SEARCH_EXACT_COMMAND = 100;
constexpr float SEARCH_PREFIX_COMMAND = 50;
constexpr float SEARCH_EXACT_SUBCOMMAND = 40;
constexpr float SEARCH_EXACT_WORD_DESC = 20;
constexpr float SEARCH_START_DESC = 25;
constexpr float SEARCH_IN_DESC = 15;
constexpr float SEARCH_IN_HELP = 5;
constexpr float SEARCH_SETOPTION_IN_NVM = 80;
constexpr float SEARCH_OPTION_IN_HELP = 60;
constexpr float SEARCH_KEYWORD_IN_HELP = 40;

struct SEARCH_REQUEST {
  bool CaseSensitive = false;
  bool MatchAll = false;
  bool IncludeExamples = false;             // accepted; the output is the same
  uint32_t MaxResults = SEARCH_MAX_RESULTS;
  bool MaxResultsClamped = false;           // a value above the limit was given
  bool Dump = false;
  std::string DumpFile;
  std::string KeywordText;                  // the keywords joined with blanks
  std::vector<std::string> Keywords;        // at most SEARCH_MAX_KEYWORDS
};

// Reads words[1] .. words[wordCount - 1].
void zclSearchParseWords(uint32_t wordCount, char** words, SEARCH_REQUEST* request);

struct SEARCH_RESULT {
  const HELP_DB_ENTRY* Entry;
  float Score;
  uint32_t Matches;   // criteria met
};

// The entry's score (0 when it does not match, or meets too few criteria under --match_all).
float zclSearchScore(const HELP_DB_ENTRY& entry, const SEARCH_REQUEST& request, uint32_t* matches = nullptr);

// Every entry that scores above 0, best first (equal scores by name), at most MaxResults.
// The limit applies after ranking, so it never drops a better match for a worse one.
std::vector<SEARCH_RESULT> zclSearchRank(const HELP_DB& db, const SEARCH_REQUEST& request);

// The result text (the no-match text when there is no result).
std::string zclSearchFormat(const std::vector<SEARCH_RESULT>& results, const SEARCH_REQUEST& request);

// The "search" result object of the JSON document.
JSON_NODE zclSearchJson(const std::vector<SEARCH_RESULT>& results, const SEARCH_REQUEST& request);
