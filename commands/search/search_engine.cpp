/*
 * Turns the words of a search into ranked help entries and renders them. zclSearchParseWords fills
 * the request, zclSearchRank scores the database entries through zclSearchScore and sorts the
 * hits, and zclSearchFormat or zclSearchJson renders the list, so the calls follow that order.
 * Results hold pointers into the database, which must outlive them and stay unchanged. Scoring
 * honours the case option, while the choice of help lines to display compares without regard to
 * case. No state is kept between calls.
 */
#include "commands/search/search_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Folds the ASCII letters A to Z and leaves other bytes alone, so the result does not depend on
// the locale.
std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool Contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }
// substr stops at the end of the text, so a text shorter than the prefix simply compares unequal.
// An empty prefix matches.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// "--max_results=": 0, negative or not a number means the limit; above it is clamped.
void ReadMaxResults(std::string_view value, SEARCH_REQUEST* request) {
  // Set first, so that the early returns leave a valid value: "", "-5" and "abc" fail the digit
  // test, and "0" fails the last one.
  request->MaxResults = SEARCH_MAX_RESULTS;
  if (!AllDigits(value)) return;
  uint64_t number = 0;
  // Stopping at the first value above the limit also keeps a long run of digits from overflowing.
  // "250" passes 2 and 25, then 250 exceeds 100, which sets the flag and leaves MaxResults at 100.
  for (char c : value) {
    number = number * 10 + static_cast<uint64_t>(c - '0');
    if (number > SEARCH_MAX_RESULTS) {
      request->MaxResultsClamped = true;
      return;
    }
  }
  if (number > 0) request->MaxResults = static_cast<uint32_t>(number);
}

// Decides for the whole request: one option-like word sends all the keywords to the option branch
// of zclSearchScore. "-s" and "--" count, a lone "-" does not.
bool IsOptionSearch(const std::vector<std::string>& keywords) {
  for (const std::string& k : keywords)
    if (Contains(k, "option") || (StartsWith(k, "--") && k.size() > 2) || (StartsWith(k, "-") && k.size() >= 2))
      return true;
  return false;
}

// The texts whose presence in the syntax counts as the keyword being a subcommand or option.
bool InSyntax(std::string_view syntax, const std::string& k) {
  // The blanks belong to the patterns, so a keyword inside a longer word does not count. For "nvm"
  // the forms are " --nvm ", " -n|--nvm ", " -nvm ", "<nvm>" and " nvm ".
  const std::string forms[] = {" --" + k + " ", " -" + k.substr(0, 1) + "|--" + k + " ", " -" + k + " ",
                               "<" + k + ">", " " + k + " "};
  for (const std::string& form : forms)
    if (Contains(syntax, form)) return true;
  return false;
}

bool NamesAnOption(std::string_view help, const std::string& k) {
  const std::string forms[] = {"--" + k, "-" + k, "/" + k, "-" + k.substr(0, 1) + "|--" + k};
  for (const std::string& form : forms)
    if (Contains(help, form)) return true;
  // These words do not depend on k: a help text that mentions one of them passes for whichever
  // keyword is asked about.
  for (const char* word : {"setoption", "getoption", "listoptions", "optionhelp"})
    if (Contains(help, word)) return true;
  return false;
}

// Expects the keywords already lowered, since it folds the line alone.
bool LineHasKeyword(std::string_view line, const std::vector<std::string>& lowered) {
  const std::string text = Lower(line);
  for (const std::string& k : lowered)
    if (Contains(text, k)) return true;
  return false;
}

// An example starts at a line beginning with "To ", "#" or a digit, or at a line shorter than
// two characters (leading blanks of the help layout aside).
bool StartsExample(std::string_view line) {
  if (line.size() < 2) return true;
  size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return true;
  std::string_view text = line.substr(first);
  return StartsWith(text, "To ") || text.front() == '#' || (text.front() >= '0' && text.front() <= '9');
}

std::vector<std::vector<std::string_view>> Examples(const std::vector<std::string_view>& lines) {
  std::vector<std::vector<std::string_view>> examples;
  for (std::string_view line : lines) {
    // The first line opens an example whatever it looks like, so back() is not called on an empty
    // vector.
    if (examples.empty() || StartsExample(line)) examples.emplace_back();
    examples.back().push_back(line);
  }
  return examples;
}

struct SectionKind {
  const char* Name;
  const char* Heading;
  const char* NoMatch;
  const char* JsonKey;
};
constexpr SectionKind kFilteredSections[] = {
    {"PARAMS", "\nPARAMS:\n", "(No param lines matched the search keywords)\n", "params"},
    {"OPTIONS", "\nOPTIONS:\n", "(No option lines matched the search keywords)\n", "options"},
    {"EXAMPLES", "\nEXAMPLES:\n", "(No examples matched the search keywords)\n", "examples"},
};

// The lines of a section that contain a keyword (for EXAMPLES: whole examples, joined by line ends).
std::vector<std::string> MatchingLines(std::string_view help, const SectionKind& kind,
                                       const std::vector<std::string>& lowered) {
  std::vector<std::string> out;
  std::vector<std::string_view> lines = zclHelpSectionLines(help, kind.Name);
  if (std::strcmp(kind.Name, "EXAMPLES") != 0) {
    for (std::string_view line : lines)
      if (LineHasKeyword(line, lowered)) out.emplace_back(line);
    return out;
  }
  // One matching line keeps the whole example, so a command is shown together with its
  // explanation. The loop goes on after a hit because the remaining lines must still be joined.
  for (const auto& example : Examples(lines)) {
    bool hit = false;
    std::string joined;
    for (std::string_view line : example) {
      hit = hit || LineHasKeyword(line, lowered);
      if (!joined.empty()) joined += '\n';
      joined.append(line);
    }
    if (hit) out.push_back(std::move(joined));
  }
  return out;
}

std::vector<std::string> LoweredKeywords(const SEARCH_REQUEST& request) {
  std::vector<std::string> lowered;
  for (const std::string& k : request.Keywords) lowered.push_back(Lower(k));
  return lowered;
}

// The label follows the summed score. A full command name earns 100 for equality and 50 as its own
// prefix, and 150 gives EXACT MATCH; a prefix alone earns 50 and gives STRONG MATCH.
const char* MatchLabel(float score) {
  if (score >= SEARCH_EXACT_COMMAND) return "EXACT MATCH";
  if (score >= SEARCH_PREFIX_COMMAND) return "STRONG MATCH";
  return nullptr;
}

void AddLines(JSON_NODE* parent, const char* key, const std::vector<std::string>& lines) {
  JSON_NODE array = zclJsonNewArray(key, key);
  for (const std::string& line : lines) zclJsonAddString(&array, key, line.c_str());
  zclJsonAddNode(parent, &array);
}

}  // namespace

void zclSearchParseWords(uint32_t wordCount, char** words, SEARCH_REQUEST* request) {
  *request = SEARCH_REQUEST{};
  // Starts at 1 to skip the command word; a null entry ends the list early.
  for (uint32_t i = 1; i < wordCount && words && words[i]; ++i) {
    std::string_view word = words[i];
    if (word == "--case_sensitive") {
      request->CaseSensitive = true;
    } else if (word == "--match_all") {
      request->MatchAll = true;
    } else if (word == "--include_examples") {
      request->IncludeExamples = true;
    } else if (StartsWith(word, "--max_results=")) {
      ReadMaxResults(word.substr(std::strlen("--max_results=")), request);
    } else if (StartsWith(word, "--dump-db=")) {
      request->Dump = true;
      request->DumpFile = word.substr(std::strlen("--dump-db="));
    } else {
      // Words are joined here and split again below, so one quoted word such as "link speed"
      // becomes two keywords.
      if (!request->KeywordText.empty()) request->KeywordText += ' ';
      request->KeywordText.append(word);
    }
  }
  // The cut comes before the split, so it can shorten the last keyword.
  if (request->KeywordText.size() > SEARCH_KEYWORD_TEXT_MAX) request->KeywordText.resize(SEARCH_KEYWORD_TEXT_MAX);
  std::string_view rest = request->KeywordText;
  while (request->Keywords.size() < SEARCH_MAX_KEYWORDS) {
    size_t start = rest.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    size_t end = rest.find_first_of(" \t\r\n");
    request->Keywords.emplace_back(rest.substr(0, end));
    // Must come before remove_prefix, which may not be given npos.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
}

// Sums the weights of the criteria met. For the command "nvm" and the keyword "nvm", equality
// gives 100 and the prefix 50; if the syntax holds " nvm " and the help mentions it, 40 and 5
// follow, which makes 195 with four matches.
float zclSearchScore(const HELP_DB_ENTRY& entry, const SEARCH_REQUEST& request, uint32_t* matchesOut) {
  const bool fold = !request.CaseSensitive;
  auto prepare = [fold](std::string_view text) { return fold ? Lower(text) : std::string(text); };
  const std::string name = prepare(entry.Name);
  const std::string syntax = prepare(entry.Syntax);
  const std::string description = prepare(entry.Description);
  const std::string help = prepare(entry.HelpText);
  std::vector<std::string> keywords;
  for (const std::string& k : request.Keywords) keywords.push_back(prepare(k));

  float score = 0;
  uint32_t matches = 0;
  auto add = [&](float weight) {
    score += weight;
    ++matches;
  };
  for (const std::string& k : keywords)
    if (k == name) add(SEARCH_EXACT_COMMAND);
  for (const std::string& k : keywords)
    if (StartsWith(name, k)) add(SEARCH_PREFIX_COMMAND);

  if (!IsOptionSearch(keywords)) {
    for (const std::string& k : keywords) {
      if (InSyntax(syntax, k)) add(SEARCH_EXACT_SUBCOMMAND);
      // The else chain grants at most one description weight per keyword, and the whole word
      // between blanks is tried first.
      if (Contains(description, " " + k + " "))
        add(SEARCH_EXACT_WORD_DESC);
      else if (StartsWith(description, k))
        add(SEARCH_START_DESC);
      else if (Contains(description, k))
        add(SEARCH_IN_DESC);
      if (Contains(help, k)) add(SEARCH_IN_HELP);
    }
  } else {
    for (const std::string& k : keywords) {
      const std::string folded = Lower(k);
      // Both sides are folded here, so the test holds under --case_sensitive too. The continue
      // keeps the 60 and 40 of the general option criteria from being added to the 80.
      if ((folded == "setoption" || folded == "--setoption" || folded == "-s") && Lower(entry.Name) == "nvm") {
        add(SEARCH_SETOPTION_IN_NVM);
        continue;
      }
      if (NamesAnOption(help, k)) add(SEARCH_OPTION_IN_HELP);
      if (Contains(help, k)) add(SEARCH_KEYWORD_IN_HELP);
    }
  }
  // Compares the criteria met with the number of keywords. With three keywords and two criteria
  // met the score becomes 0, and zclSearchRank leaves the entry out.
  if (request.MatchAll && matches < request.Keywords.size()) score = 0;
  if (matchesOut) *matchesOut = matches;
  return score;
}

std::vector<SEARCH_RESULT> zclSearchRank(const HELP_DB& db, const SEARCH_REQUEST& request) {
  std::vector<SEARCH_RESULT> results;
  for (const HELP_DB_ENTRY& entry : db.Entries) {
    uint32_t matches = 0;
    float score = zclSearchScore(entry, request, &matches);
    if (score > 0) results.push_back({&entry, score, matches});
  }
  // The weights are whole numbers, so equal sums compare equal as floats. Entries alike in score
  // and name keep their database order.
  std::stable_sort(results.begin(), results.end(), [](const SEARCH_RESULT& a, const SEARCH_RESULT& b) {
    if (a.Score != b.Score) return a.Score > b.Score;
    return a.Entry->Name < b.Entry->Name;
  });
  const size_t limit = std::min<size_t>(request.MaxResults, SEARCH_MAX_RESULTS);
  if (results.size() > limit) results.resize(limit);
  return results;
}

std::string zclSearchFormat(const std::vector<SEARCH_RESULT>& results, const SEARCH_REQUEST& request) {
  if (results.empty())
    return "\nNo matching commands found.\n\nSuggestions:\n   - Check your spelling and try again\n"
           "   - Use more general keywords\n   - Try searching for partial command names\n"
           "   - Use --help to see all available commands\n\n";
  const std::vector<std::string> lowered = LoweredKeywords(request);
  std::string out = "\nFound " + std::to_string(results.size()) + " matching command" +
                    (results.size() == 1 ? "" : "s") + ":\n\n";
  for (size_t i = 0; i < results.size(); ++i) {
    const HELP_DB_ENTRY& e = *results[i].Entry;
    const char* label = MatchLabel(results[i].Score);
    out += "COMMAND: " + e.Name + (label ? std::string(" (") + label + ")" : std::string()) + "\n";
    if (!e.Category.empty()) out += "Category: " + e.Category + "\n";
    if (!e.Description.empty()) out += "Description: " + e.Description + "\n";
    out += "\nSYNTAX:\n";
    // The syntax is printed unfiltered; the Syntax field of the entry stands in when the help text
    // has no such section.
    if (zclHelpHasSection(e.HelpText, "SYNTAX")) {
      for (std::string_view line : zclHelpSectionLines(e.HelpText, "SYNTAX")) out.append(line).append("\n");
    } else {
      out += "    " + e.Syntax + "\n";
    }
    for (const SectionKind& kind : kFilteredSections) {
      if (!zclHelpHasSection(e.HelpText, kind.Name)) continue;
      out += kind.Heading;
      std::vector<std::string> lines = MatchingLines(e.HelpText, kind, lowered);
      if (lines.empty()) out += kind.NoMatch;
      for (const std::string& line : lines) out += line + "\n";
    }
    out += i + 1 < results.size() ? "\n--------------------------------\n\n" : "\n";
  }
  return out;
}

JSON_NODE zclSearchJson(const std::vector<SEARCH_RESULT>& results, const SEARCH_REQUEST& request) {
  const std::vector<std::string> lowered = LoweredKeywords(request);
  JSON_NODE search = zclJsonNewObject("search", "search");
  AddLines(&search, "keywords", request.Keywords);
  zclJsonAddNumber(&search, "max_results", "max_results", request.MaxResults);
  // Counts the results passed in, which zclSearchRank has already cut to the limit.
  zclJsonAddNumber(&search, "found", "found", static_cast<uint32_t>(results.size()));
  JSON_NODE list = zclJsonNewArray("results", "results");
  for (const SEARCH_RESULT& r : results) {
    const HELP_DB_ENTRY& e = *r.Entry;
    JSON_NODE item = zclJsonNewObject("result", "result");
    zclJsonAddPair(&item, "command", "command", e.Name.c_str());
    const char* label = MatchLabel(r.Score);
    zclJsonAddPair(&item, "match", "match", label ? label : "");
    zclJsonAddNumber(&item, "score", "score", static_cast<uint32_t>(r.Score));
    zclJsonAddPair(&item, "category", "category", e.Category.c_str());
    zclJsonAddPair(&item, "description", "description", e.Description.c_str());
    std::vector<std::string> syntax;
    for (std::string_view line : zclHelpSectionLines(e.HelpText, "SYNTAX")) syntax.emplace_back(line);
    if (syntax.empty() && !e.Syntax.empty()) syntax.push_back(e.Syntax);
    AddLines(&item, "syntax", syntax);
    // A section the help lacks leaves its key out, whereas a section without matching lines gives
    // an empty array.
    for (const SectionKind& kind : kFilteredSections)
      if (zclHelpHasSection(e.HelpText, kind.Name)) AddLines(&item, kind.JsonKey, MatchingLines(e.HelpText, kind, lowered));
    zclJsonAddNode(&list, &item);
  }
  zclJsonAddNode(&search, &list);
  return search;
}
