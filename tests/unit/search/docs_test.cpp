// The manual page and the bash completion as the build wrote them: every command word of the
// tables, every option of every command, every global option (and for completion the NVM
// option names) is in both.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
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

// POSIX-only: the completion script runs in bash.
#ifndef _WIN32
// Runs the completion function on a command line whose last word is being typed (from the
// folder `folder`): "nospace" first when no blank is to follow, then the candidates, one a line.
std::string Complete(const std::vector<std::string>& words, const std::string& folder) {
  std::string array;
  for (const std::string& w : words) array += " '" + w + "'";
  const std::string script = "cd '" + folder + "' && source '" VELMAR_DOCS_DIR "/velmar.bash-completion' && "
                             "compopt() { echo nospace; } && COMP_WORDS=(" + array + ") && COMP_CWORD=" +
                             std::to_string(words.size() - 1) + " && _velmar && printf '%s\\n' \"${COMPREPLY[@]}\"";
  const std::string command = "bash -c \"" + [&] {
    std::string quoted;
    for (char c : script) {
      if (c == '"' || c == '\\' || c == '$' || c == '`') quoted += '\\';
      quoted += c;
    }
    return quoted;
  }() + "\"";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

TEST(Docs, CompletionOfValuesFilesAndFirstWords) {
  const std::string folder = ::testing::TempDir() + "/velmar-completion";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/module.txt") << "x";
  // An option that takes its value after "=" gets no blank after it.
  EXPECT_EQ("nospace\n--max_results=\n", Complete({"velmar", "--search", "--max"}, folder));
  EXPECT_EQ("nospace\n--dump-db=\n", Complete({"velmar", "--search", "--dump"}, folder));
  EXPECT_EQ("--match_all\n", Complete({"velmar", "--search", "--match"}, folder));
  // A file name after every option that takes one.
  for (const char* option : {"--from-file", "-f", "--file"})
    EXPECT_EQ("module.txt\n", Complete({"velmar", "-i", "1", "cable", option, "mod"}, folder)) << option;
  // Each first word once.
  std::istringstream first(Complete({"velmar", ""}, folder));
  std::set<std::string> seen;
  for (std::string line; std::getline(first, line);) EXPECT_TRUE(seen.insert(line).second) << line << " twice";
  EXPECT_TRUE(seen.count("--help") && seen.count("nvm") && seen.count("-i")) << seen.size();
}
#endif  // _WIN32

}  // namespace
