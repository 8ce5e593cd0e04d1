/*
 * Tests the search over a help database built in memory: turning command line words into a
 * request, scoring and ordering the commands, and giving the results as text or JSON. The request
 * goes with the database to zclSearchRank, and the ranked results go with the same request to the
 * formatter, since its keywords decide which option and example lines are shown. The helpers build
 * help texts whose words are placed so that a score can be added up by hand. No program is run and
 * no cache is read.
 */
#include "commands/search/search_engine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// Help texts laid out the way the program prints them.
HELP_DB_ENTRY Entry(const std::string& name, const std::string& description, const std::string& syntax,
                    const std::string& options = "", const std::string& examples = "") {
  HELP_DB_ENTRY e;
  e.Name = name;
  e.Category = HELP_DEVICE_CATEGORY;
  e.HelpText = "   DESCRIPTION :\n      " + description + "\n\n   SYNTAX :\n      " + syntax + "\n";
  // A section without text gets no heading at all. Options and examples bring their own
  // indentation and line ends, as the output tests compare whole lines.
  if (!options.empty()) e.HelpText += "\n   OPTIONS :\n" + options;
  if (!examples.empty()) e.HelpText += "\n   EXAMPLES :\n" + examples;
  zclHelpExtractSections(&e);
  return e;
}

// The entries overlap: show has nvm in its description, the name linkdiag begins with link, and fw
// has link just in an option line. Changing a word here can change the scores expected below.
HELP_DB SmallDb() {
  HELP_DB db;
  db.Entries.push_back(Entry("nvm", "NVM configuration option of a device", "nvm --getoption <name> --scope <n>",
                             "      -g  --getoption   : Read an option\n      -s  --setoption   : Write an option\n"
                             "          --scope       : Scope of the option\n",
                             "      nvm --getoption mac_address --scope 0\n      nvm --list\n"));
  db.Entries.push_back(Entry("show", "Shows NIC device information and nvm versions", "show --all"));
  db.Entries.push_back(Entry("link", "Query the link status", "link --status"));
  db.Entries.push_back(Entry("linkdiag", "Performs the link diagnostic tests", "linkdiag --diag <test>"));
  db.Entries.push_back(Entry("fw", "Performs Firmware operations", "fw --update -f <file>",
                             "      -l  --linkreset   : Reset the port after the update\n"));
  return db;
}

SEARCH_REQUEST Request(std::vector<std::string> words) {
  // Inserted before the pointers are taken, because insertion can move the strings and with them
  // the characters that argv points to.
  words.insert(words.begin(), "--search");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  SEARCH_REQUEST r;
  zclSearchParseWords(static_cast<uint32_t>(argv.size()), argv.data(), &r);
  return r;
}

// Keeps names and scores in result order, so one comparison checks both the ranking and the
// points.
std::vector<std::pair<std::string, float>> Ranked(const HELP_DB& db, const std::vector<std::string>& words) {
  std::vector<std::pair<std::string, float>> out;
  for (const SEARCH_RESULT& r : zclSearchRank(db, Request(words))) out.emplace_back(r.Entry->Name, r.Score);
  return out;
}

using Ranking = std::vector<std::pair<std::string, float>>;

// The scores are small whole numbers, which a float holds exactly, so plain equality works. Points
// of several keywords add up: linkdiag gets 75 for link and 40 + 15 + 5 = 60 for diag, 135 in all,
// still below link with 175. For "performs", fw and linkdiag have 30 each and fw comes first,
// although linkdiag stands earlier in the database.
TEST(SearchRank, ScoresAndOrder) {
  const HELP_DB db = SmallDb();
  struct Case {
    std::vector<std::string> Words;
    Ranking Expected;
  } cases[] = {
      // exact name (100 + 50), description start (25), help (5); a word in another description (20)
      {{"nvm"}, {{"nvm", 180}, {"show", 20 + 5}}},
      // with case, "NVM" is not the name: only the description and help hold it
      {{"--case_sensitive", "NVM"}, {{"nvm", 25 + 5}}},
      // exact and prefix, prefix only, help only
      {{"link"}, {{"link", 100 + 50 + 20 + 5}, {"linkdiag", 50 + 20 + 5}, {"fw", 5}}},
      // option search: nvm names options (60) and holds "--scope" (40)
      {{"--scope"}, {{"nvm", 100}}},
      {{"setoption"}, {{"nvm", 80}}},
      // linkdiag: "--diag" in the syntax (40), "diag" inside its description (15); --match_all drops fw,
      // which meets one criterion for two keywords
      {{"link", "diag"}, {{"link", 175}, {"linkdiag", 75 + 40 + 15 + 5}, {"fw", 5}}},
      {{"link", "diag", "--match_all"}, {{"link", 175}, {"linkdiag", 75 + 40 + 15 + 5}}},
      // description start (25) beats a word inside (20)
      {{"performs"}, {{"fw", 25 + 5}, {"linkdiag", 25 + 5}}},
      {{"zzz"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Words));
    EXPECT_EQ(Ranked(db, c.Words), c.Expected);
  }
}

TEST(SearchRank, LimitKeepsTheBestAndIsClamped) {
  HELP_DB db;
  // With the one added below, 121 entries hold the word port, more than the 100 results allowed. A
  // search that stopped at the first matches would miss the last and best one.
  for (int i = 0; i < 120; ++i) db.Entries.push_back(Entry("cmd" + std::to_string(i), "mentions port", "cmd"));
  db.Entries.push_back(Entry("port", "the port command", "port --show"));  // last in the database, best score
  // 0, -3 and x are no usable limits and give 100 without the clamped mark. 101 is a number above
  // the maximum, so it becomes 100 and is marked; so are the twenty nines, which do not fit in 64
  // bits.
  struct Case {
    const char* Word;
    size_t Count;
    bool Clamped;
  } cases[] = {{"--max_results=5", 5, false}, {"--max_results=0", 100, false}, {"--max_results=-3", 100, false},
               {"--max_results=x", 100, false}, {"--max_results=101", 100, true},
               {"--max_results=99999999999999999999", 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Word);
    SEARCH_REQUEST r = Request({c.Word, "port"});
    EXPECT_EQ(r.MaxResultsClamped, c.Clamped);
    std::vector<SEARCH_RESULT> results = zclSearchRank(db, r);
    ASSERT_EQ(results.size(), c.Count);
    EXPECT_EQ(results[0].Entry->Name, "port");
  }
}

TEST(SearchWords, OptionsKeywordsAndLimits) {
  // Options may stand between the keywords and are left out of the keyword text. The other words
  // are joined with a space, and keywords are split at the tab as well as at that space.
  SEARCH_REQUEST r = Request({"--include_examples", "a\tb", "--dump-db=db.txt", "--match_all", "c"});
  EXPECT_TRUE(r.IncludeExamples);
  EXPECT_TRUE(r.MatchAll);
  EXPECT_FALSE(r.CaseSensitive);
  EXPECT_TRUE(r.Dump);
  EXPECT_EQ(r.DumpFile, "db.txt");
  EXPECT_EQ(r.KeywordText, "a\tb c");
  EXPECT_EQ(r.Keywords, (std::vector<std::string>{"a", "b", "c"}));

  // Too much input is cut, not refused, both in the number of keywords and in the length of their
  // text.
  std::vector<std::string> many;
  for (int i = 0; i < 25; ++i) many.push_back("k" + std::to_string(i));
  EXPECT_EQ(Request(many).Keywords.size(), SEARCH_MAX_KEYWORDS);
  EXPECT_EQ(Request({std::string(3000, 'x')}).KeywordText.size(), SEARCH_KEYWORD_TEXT_MAX);
  EXPECT_TRUE(Request({"--dump-db=x"}).Keywords.empty());
}

TEST(SearchFormat, ResultText) {
  const HELP_DB db = SmallDb();
  SEARCH_REQUEST r = Request({"nvm"});
  std::string text = zclSearchFormat(zclSearchRank(db, r), r);
  // The option lines of nvm do not contain the keyword, so a note stands in their place, while
  // both example lines do. The second result, show, carries no match label because its name is not
  // the keyword.
  const std::string nvm =
      "\nFound 2 matching commands:\n\n"
      "COMMAND: nvm (EXACT MATCH)\n"
      "Category: " + std::string(HELP_DEVICE_CATEGORY) + "\n"
      "Description: NVM configuration option of a device\n"
      "\nSYNTAX:\n      nvm --getoption <name> --scope <n>\n"
      "\nOPTIONS:\n(No option lines matched the search keywords)\n"
      "\nEXAMPLES:\n      nvm --getoption mac_address --scope 0\n      nvm --list\n"
      "\n--------------------------------\n\n"
      "COMMAND: show\n";
  EXPECT_EQ(text.substr(0, nvm.size()), nvm);
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

  // Of the three option lines just the one with the keyword is printed, with its indentation kept,
  // and a single result changes the heading to "command".
  r = Request({"scope"});
  text = zclSearchFormat(zclSearchRank(db, r), r);
  EXPECT_NE(text.find("\nOPTIONS:\n          --scope       : Scope of the option\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Found 1 matching command:"), std::string::npos);

  EXPECT_EQ(zclSearchFormat({}, r).substr(0, 30), "\nNo matching commands found.\n\n");
}

TEST(SearchFormat, ExamplesArePrintedWhole) {
  HELP_DB db;
  // "package" stands in the heading line of the first example and not in the command under it. The
  // deeper indented command must be printed with its heading, and the second example must be left
  // out.
  db.Entries.push_back(Entry("fw", "Firmware", "fw --update",
                             "", "      To install a package:\n         fw --update -f a.pkg\n"
                                 "      To reset:\n         fw --reset\n"));
  SEARCH_REQUEST r = Request({"package"});
  std::string text = zclSearchFormat(zclSearchRank(db, r), r);
  EXPECT_NE(text.find("\nEXAMPLES:\n      To install a package:\n         fw --update -f a.pkg\n\n"), std::string::npos)
      << text;
  EXPECT_EQ(text.find("fw --reset"), std::string::npos);
}

TEST(SearchJson, OneValidDocumentWithTheResults) {
  HELP_DB db = SmallDb();
  // Quotes, a backslash and a tab must be escaped in JSON; the parsed value below equals this line
  // again only if they were. The section is added after Entry has run, so it is found in HelpText
  // itself.
  db.Entries[0].HelpText += "\n   PARAMS :\n      \"quoted\\path\" nvm\ttab\n";
  SEARCH_REQUEST r = Request({"nvm"});
  JSON_NODE root = zclJsonNewObject("root", "");
  JSON_NODE search = zclSearchJson(zclSearchRank(db, r), r);
  zclJsonAddNode(&root, &search);
  std::string out;
  ASSERT_EQ(zclJsonRender(&root, out), 0u);
  nlohmann::json doc = nlohmann::json::parse(out);  // throws on an invalid document
  const auto& s = doc["search"];
  EXPECT_EQ(s["found"], 2);
  EXPECT_EQ(s["keywords"][0], "nvm");
  const auto& first = s["results"][0]["result"];
  EXPECT_EQ(first["command"], "nvm");
  EXPECT_EQ(first["match"], "EXACT MATCH");
  EXPECT_EQ(first["score"], 180);
  EXPECT_EQ(first["params"][0], "      \"quoted\\path\" nvm\ttab");
  // The two example lines of nvm come as one element, not as one for each line.
  EXPECT_EQ(first["examples"].size(), 1u);
}

}  // namespace
