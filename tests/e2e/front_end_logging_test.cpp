// End-to-end tests of the logging options and of velmarlog.ini in the working folder: what
// reaches the console, what reaches the log file, and that nothing else is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

// Log texts carry the local time in three forms; tests compare them with the time replaced.
std::string WithoutTimes(const std::string& text) {
  static const std::regex kTimes(
      R"(\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2}|\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}|\d{2}-\d{2}-\d{4}_\d{2}-\d{2}-\d{2})");
  return std::regex_replace(text, kTimes, "T");
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kRefused =
    "ERROR: Invalid argument '--frobnicate'\nUse ' --help or -h' to display the valid command options.\n";
const std::string kHeader = "=== Log started at T (rotation after 20MB, max 3 files) ===\n";
const std::string kFooter = "\n=== Log closed at T (rotated 0 times) ===\n";

TEST(FrontEndLogging, OptionsSendTextAndTracesWhereTheyBelong) {
  struct Case {
    std::vector<std::string> Args;
    std::string Console;
    std::string Log;  // content of out.txt with the times replaced; empty: no file at all
  };
  const std::string tail = "\nEXIT CODE : 0C000020\n\n";
  const std::string debugExit =
      "[CLI-DEBUG  ]: Interfacetype = 0, ErrorCode 0xC000020\n\n"
      "[CLI-DEBUG  ]: Converted error code from 0x0C000020 to 0x0C000020\nEXIT CODE : 0C000020\n\n";
  const std::vector<Case> cases = {
      // Console logging: debug traces on the console, no file.
      {{"--debug", "NULL", "--frobnicate"}, "\n" + kRefused + debugExit, ""},
      {{"--verbose", "nUlL", "--frobnicate"}, "\n" + kRefused + debugExit, ""},
      // --log null alone changes nothing.
      {{"--log", "null", "--frobnicate"}, "\n" + kRefused + tail, ""},
      // --log FILE: what the console shows is written to the file too; traces go nowhere.
      {{"--log", "out.txt", "--frobnicate"}, "\n" + kRefused + tail, kHeader + kRefused + tail + kFooter},
      // --verbose FILE: the traces with their time go to the file only.
      {{"--verbose", "out.txt", "--frobnicate"}, "\n" + kRefused + tail,
       kHeader + kRefused +
           "[CLI-DEBUG  ]: [T] Interfacetype = 0, ErrorCode 0xC000020\n\n"
           "[CLI-DEBUG  ]: [T] Converted error code from 0x0C000020 to 0x0C000020\nEXIT CODE : 0C000020\n\n" +
           kFooter},
  };
  for (const Case& c : cases) {
    E2eSandbox box;
    std::string label;
    for (const auto& a : c.Args) label += a + " ";
    E2eResult r = box.Run(c.Args);
    EXPECT_EQ(r.ExitStatus, 0x20) << label;
    EXPECT_EQ(r.Out, c.Console) << label;
    EXPECT_EQ(r.Err, "") << label;
    if (c.Log.empty()) {
      EXPECT_EQ(FilesIn(box.WorkDir), std::vector<std::string>{}) << label;
    } else {
      EXPECT_EQ(FilesIn(box.WorkDir), std::vector<std::string>{"out.txt"}) << label;
      EXPECT_EQ(WithoutTimes(box.ReadFile("out.txt")), c.Log) << label;
    }
  }
}

TEST(FrontEndLogging, VerboseOnTheConsoleShowsTheRunStage) {
  E2eSandbox box;
  E2eResult r = box.Run({"--verbose", "NULL", "--help"});
  EXPECT_EQ(r.ExitStatus, 0);
  EXPECT_EQ(r.Err, "");
  EXPECT_EQ(r.Out.rfind("\n[CLI-VERBOSE]: Entering zclProcessNicCommandArguments\n   NAME\n", 0), 0u) << r.Out;
  const std::string end =
      "[CLI-VERBOSE]: Exiting zclProcessNicCommandArguments\n"
      "[CLI-DEBUG  ]: Interfacetype = 2, ErrorCode 0x0\n\n\n";
  ASSERT_GE(r.Out.size(), end.size());
  EXPECT_EQ(r.Out.substr(r.Out.size() - end.size()), end);
}

// velmarlog.ini in the working folder opens the log before the first line, and the library's
// loggers, started with the library, write into the same log; the console shows no trace.
// Library loggers with a level but without a log print their lines on the console.
TEST(FrontEndLogging, ConfigurationFileInTheWorkingFolder) {
  struct Case {
    std::string Ini;  // "@" stands for the log's path
    bool Logs;
    bool LibraryOnConsole;
  };
  const std::vector<Case> cases = {
      {"[general]\nDEBUG_LOG_LEVEL_ALL = 3\nDEBUG_LOG_FILE   =   @ # the run's log\n", true, false},
      {"DEBUG_LOG_LEVEL_ALL=0\nDEBUG_LOG_FILE=@\n", false, false},
      {"DEBUG_LOG_LEVEL_ALL=3\nDEBUG_LOG_FILE=NONE\n", false, true},
      {"debug_log_level_all=3\nDEBUG_LOG_FILE=@\n", false, false},  // key names are case-sensitive
  };
  for (const Case& c : cases) {
    E2eSandbox box;  // the default simulated host, so that the library talks to adapters
    std::string ini = c.Ini;
    const size_t at = ini.find('@');
    if (at != std::string::npos) ini.replace(at, 1, box.Path("run.log"));
    box.WriteFile("velmarlog.ini", ini);
    E2eResult r = box.Run({"-i", "1", "--help"});
    EXPECT_EQ(r.ExitStatus, 0) << c.Ini;
    EXPECT_EQ(r.Err, "") << c.Ini;
    EXPECT_FALSE(Has(r.Out, "[CLI-")) << c.Ini;
    EXPECT_EQ(Has(r.Out, "[LIB-DEBUG  ]: ["), c.LibraryOnConsole) << c.Ini;
    EXPECT_TRUE(Has(r.Out, "   Command categories (require specifying device")) << c.Ini;
    if (!c.Logs) {
      EXPECT_EQ(FilesIn(box.WorkDir), std::vector<std::string>{"velmarlog.ini"}) << c.Ini;
      continue;
    }
    const std::string log = WithoutTimes(box.ReadFile("run.log"));
    EXPECT_EQ(log.rfind(kHeader +
                            "[CLI-VERBOSE]: [T] ======== Velmar v239.1.169.0 - Copyright (c) 2026 Korvane "
                            "(Bld-120.52.39.155.24.0) ========\n\n"
                            "[CLI-VERBOSE]: [T] Entering zclProcessNicCommandArguments\n",
                        0),
              0u)
        << log.substr(0, 600);
    EXPECT_TRUE(Has(log, "[LIB-DEBUG  ]: [T] ")) << log.substr(0, 2000);
    EXPECT_TRUE(Has(log, "\n   Command categories (require specifying device")) << log.substr(0, 2000);
    ASSERT_GE(log.size(), kFooter.size());
    EXPECT_EQ(log.substr(log.size() - kFooter.size()), kFooter);
  }
}

}  // namespace
