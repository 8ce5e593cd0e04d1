// --search against the program's own help texts: the database comes from running the built
// program (or from its cache next to it, which other runs of these tests may have written).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "e2e/e2e_fixture.h"

namespace {

TEST(SearchE2e, ExactCommandComesFirst) {
  E2eSandbox box;
  E2eResult r = box.Run({"--search", "nvm"});
  ASSERT_EQ(r.ExitStatus, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("Loading Command help content...\n"), std::string::npos);
  EXPECT_NE(r.Out.find("Searching for Keyword(s): nvm\n"), std::string::npos);
  const size_t first = r.Out.find("COMMAND: ");
  ASSERT_NE(first, std::string::npos) << r.Out;
  // 27 is the length of the expected line with its newline, so the very first result must be this
  // line and nothing longer.
  EXPECT_EQ(r.Out.compare(first, 27, "COMMAND: nvm (EXACT MATCH)\n"), 0) << r.Out.substr(first, 80);
  // The blank after the name keeps longer names that begin with "nvm" out of the count.
  EXPECT_EQ(Count(r.Out, "COMMAND: nvm "), 1u);
  EXPECT_NE(r.Out.find("\nTIP: Use '--help <COMMAND>' for detailed syntax and examples.\n"), std::string::npos);

  // Finding nothing is still a success, but the closing tip is left out.
  E2eResult none = box.Run({"--search", "--case_sensitive", "NoSuchWordAnywhere"});
  ASSERT_EQ(none.ExitStatus, 0) << none.Out << none.Err;
  EXPECT_NE(none.Out.find("\nNo matching commands found.\n"), std::string::npos);
  EXPECT_EQ(none.Out.find("TIP:"), std::string::npos);
}

TEST(SearchE2e, JsonIsOneDocument) {
  E2eSandbox box;
  E2eResult r = box.Run({"--json", "--search", "--max_results=500", "nvm"});
  ASSERT_EQ(r.ExitStatus, 0) << r.Out << r.Err;
  // Parsing from the first character means that a progress line such as "Loading..." on standard
  // output would fail the test.
  nlohmann::json doc = nlohmann::json::parse(r.Out);  // the whole standard output
  const auto& search = doc["velmar"]["collections"]["search"];
  // The requested 500 is reported as 100, the upper limit.
  EXPECT_EQ(search["max_results"], 100);
  EXPECT_EQ(search["results"][0]["result"]["command"], "nvm");
  EXPECT_EQ(search["results"][0]["result"]["match"], "EXACT MATCH");
}

TEST(SearchE2e, DumpWithoutKeywordsAndMissingWords) {
  E2eSandbox box;
  E2eResult r = box.Run({"--search", "--dump-db=db.txt"});
  // The dump is written before the missing keywords are reported, so the file is complete despite
  // the error code.
  EXPECT_EQ(r.ExitStatus, 0xFA) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("Help database dumped to db.txt\nError: No search keywords provided.\n"), std::string::npos)
      << r.Out;
  const std::string dump = box.ReadFile("db.txt");
  // rfind with position 0 can match only at the start of the file.
  EXPECT_EQ(dump.rfind("---- VELMAR HELP DATABASE DUMP ----\n\nTotal Commands: ", 0), 0u);
  EXPECT_NE(dump.find(": nvm ====\n\nCategory: "), std::string::npos);

  r = box.Run({"--search", "--dump-db=" + box.Root, "nvm"});  // a folder is not a file to write
  EXPECT_EQ(r.ExitStatus, 0x18) << r.Out << r.Err;
  EXPECT_NE(r.Err.find("Error: Failed to open output file " + box.Root + "\n"), std::string::npos) << r.Err;
  EXPECT_NE(r.Out.find("Error: Failed to dump help database\n"), std::string::npos);

  r = box.Run({"--search"});
  // Without a dump request the code is 0xFB rather than 0xFA, and the run ends before the help
  // texts are loaded.
  EXPECT_EQ(r.ExitStatus, 0xFB) << r.Out << r.Err;
  EXPECT_EQ(r.Out.find("Loading"), std::string::npos);
}

}  // namespace
