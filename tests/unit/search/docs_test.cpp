// The manual page and the bash completion as the build wrote them: every command word of the
// tables, every option of every command, every global option (and for completion the NVM
// option names) is in both.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cli/docs/zcl_docs.h"
#include "cli/zcl_cli.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> Tokens(const std::string& text, const char* separators) {
  std::set<std::string> tokens;
  std::string current;
  for (char c : text) {
    if (std::strchr(separators, c) != nullptr) {
      if (!current.empty()) tokens.insert(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.insert(current);
  return tokens;
}

// The words of the manual page with the roff escapes for minus signs and fonts undone.
std::set<std::string> ManWords() {
  std::string text = Read(VELMAR_DOCS_DIR "/velmar.1");
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\-") == 0) {
      plain += '-';
      ++i;
    } else if (text.compare(i, 3, "\\fB") == 0 || text.compare(i, 3, "\\fR") == 0 || text.compare(i, 3, "\\fI") == 0) {
      i += 2;
    } else {
      plain += text[i];
    }
  }
  return Tokens(plain, " \n,");
}

std::set<std::string> CompletionWords() {
  return Tokens(Read(VELMAR_DOCS_DIR "/velmar.bash-completion"), " \n'\"|();");
}

TEST(Docs, EveryCommandWordAndOptionIsInBoth) {
  const std::set<std::string> man = ManWords();
  const std::set<std::string> completion = CompletionWords();
  ASSERT_FALSE(man.empty());
  ASSERT_FALSE(completion.empty());
  auto expectInBoth = [&](const std::string& word, const std::string& where) {
    EXPECT_TRUE(man.count(word)) << word << " (" << where << ") missing from the manual page";
    EXPECT_TRUE(completion.count(word)) << word << " (" << where << ") missing from the completion";
  };

  // The tables walked here, not through the generator's own walk.
  const ZCL_COMMAND* tables[] = {gGenericCommands,   gDeviceCommandCatalogue, gCommandsFamily1001,
                                 gCommandsFamily1002, gCommandsFamily1003,     gCommandsFamily1004,
                                 gCommandsNotOperational};
  size_t words = 0;
  for (const ZCL_COMMAND* table : tables)
    for (const ZCL_COMMAND* row = table; row->Name; ++row)
      if (row->Handler) {
        expectInBoth(row->Name, "command");
        ++words;
      }
  ASSERT_GT(words, 0u);

  std::vector<ZCL_DOC_COMMAND> commands;
  std::string error;
  ASSERT_TRUE(zclDocCommands(&commands, &error)) << error;
  for (const ZCL_DOC_COMMAND& c : commands)
    for (const COMMAND_OPTION_TEXT& option : c.Index.Options) {
      if (option.Long) expectInBoth(option.Long, c.Name);
      if (option.Short) expectInBoth(option.Short, c.Name);
    }
  for (size_t i = 0; zclGlobalOptionName(i) != nullptr; ++i) expectInBoth(zclGlobalOptionName(i), "global option");

  const std::vector<std::string> names = zclDocNvmOptionNames();
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) EXPECT_TRUE(completion.count(name)) << name;
  EXPECT_TRUE(completion.count("mac_address"));
}

}  // namespace
