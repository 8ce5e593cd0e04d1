// The --search command: loads the help database (cache or fresh runs of this program), reads the
// search words and prints the ranked commands with the parts of their help that match.
#include <cstdio>
#include <string>

#include "commands/common/zcl_program.h"
#include "commands/handlers.h"
#include "commands/search/help_db.h"
#include "commands/search/search_console.h"
#include "commands/search/search_engine.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"

namespace {

const char* const kDescription[] = {"Search for a keyword(s)."};
// These lines serve twice: kSearchHelp hands them to the command index and zclSearchHelp prints
// them, so an edit here changes both.
const char* const kExamples[] = {"--search nvm", "--search --case_sensitive NVM"};
const COMMAND_HELP kSearchHelp = {"--search", kDescription, kExamples};

// The words the search reads besides keywords, for the man page and completions.
const COMMAND_OPTION_TEXT kSearchOptions[] = {
    {"--case_sensitive", nullptr, "Compare the keywords case-sensitively", nullptr, FAMILY_MASK_ALL, false},
    {"--match_all", nullptr, "Keep only commands that meet a criterion per keyword", nullptr, FAMILY_MASK_ALL, false},
    {"--max_results=", nullptr, "Show at most N results (1 to 100; default 100)", nullptr, FAMILY_MASK_ALL, false},
    {"--include_examples", nullptr, "Accepted; examples that match are always shown", nullptr, FAMILY_MASK_ALL, false},
    {"--dump-db=", nullptr, "Write the help database to the file named", nullptr, FAMILY_MASK_ALL, false},
};

// Falls back to the program's name in the current directory when the host reports no path, so
// zclHelpDbLoad is never handed an empty one.
std::string ExecutablePath() {
  std::string path = Host().ExecutablePath();
  return path.empty() ? std::string("./") + ZCL_PROGRAM_NAME : path;
}

// On failure the two lines with the cause go to the standard error stream, while the closing line
// follows the stream that zclSearchConsole picks. The returned status makes the caller end the
// command.
uint32_t WriteDump(const HELP_DB& db, const std::string& file) {
  const std::string text = zclHelpDbDumpText(db);
  HostOutputFile result;
  if (!HostWriteOutputFile(file.c_str(), text.data(), text.size(), &result)) {
    zclSearchConsoleError("Error: Failed to open output file %s\n", file.c_str());
    zclSearchConsoleError("%s\n", HostFileErrorText(result).c_str());
    zclSearchConsole("Error: Failed to dump help database\n");
    return ZCL_STATUS_FILE_READ_FAILED;
  }
  zclSearchConsole("Help database dumped to %s\n", file.c_str());
  return ZCL_STATUS_SUCCESS;
}

}  // namespace

uint32_t zclSearchCommand(uint32_t wordCount, char** words) {
  // words[0] is the command word itself, so a count below 2 leaves nothing to read.
  if (wordCount < 2 || words == nullptr) return ZCL_STATUS_VALIDATION_FAILED;
  HELP_DB db;
  PrintLine("Loading Command help content...");
  // The database is loaded first because both the dump and the ranking read from it. It must also
  // live to the end of the function, since the results point at its entries.
  uint32_t status = zclHelpDbLoad(ExecutablePath(), &db);
  if (status != ZCL_STATUS_SUCCESS) {
    zclSearchConsole("Error: Failed to load Command help content\n");
    return status;
  }
  SEARCH_REQUEST request;
  zclSearchParseWords(wordCount, words, &request);
  if (request.MaxResultsClamped)
    PrintLine("Note: --max_results is above the limit; at most %u results are shown.", SEARCH_MAX_RESULTS);
  // A successful dump does not end the command: keywords given beside it are still searched.
  if (request.Dump && (status = WriteDump(db, request.DumpFile)) != ZCL_STATUS_SUCCESS) return status;
  if (request.Keywords.empty()) {
    zclSearchConsole("Error: No search keywords provided.\n");
    return ZCL_STATUS_NO_SEARCH_KEYWORDS;
  }
  PrintLine("Searching for Keyword(s): %s", request.KeywordText.c_str());
  std::vector<SEARCH_RESULT> results = zclSearchRank(db, request);
  PrintLine("Found %d matching results\n", static_cast<int>(results.size()));
  // Returning here keeps the text results and the tip off the standard output. The node is freed
  // whether or not the document accepted it, and the status is saved before that.
  if (gJsonEnabled) {
    JSON_NODE json = zclSearchJson(results, request);
    status = zclJsonAddCollection(&json);
    zclJsonFree(&json);
    return status;
  }
  std::string text = zclSearchFormat(results, request);
  // fputs prints the text as it stands, so a percent sign in a help text is not taken for a
  // format.
  std::fputs(text.c_str(), stdout);
  if (!results.empty()) std::fputs("\nTIP: Use '--help <COMMAND>' for detailed syntax and examples.\n\n", stdout);
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclSearchHelp() {
  PrintLine("%2s %s", " ", "DESCRIPTION :");
  PrintLine("%4s %s", " ", "Search for a keyword(s).");
  PrintLine("%s", "");
  PrintLine("%2s %s", " ", "SYNTAX :");
  PrintLine("%4s %s", " ", "--search [--case_sensitive] <keyword1> <keyword2> ...");
  PrintLine("%s", "");
  PrintLine("%2s %s", " ", "EXAMPLE :");
  for (const char* line : kExamples) PrintLine("%4s %s", " ", line);
  return ZCL_STATUS_SUCCESS;
}

// The option table is copied into the vector, while kSearchHelp is passed by address, which stays
// valid because the object is static.
COMMAND_INDEX zclSearchIndex() {
  return {&kSearchHelp, std::vector<COMMAND_OPTION_TEXT>(std::begin(kSearchOptions), std::end(kSearchOptions))};
}
