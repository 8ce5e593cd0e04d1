// POSIX-only: log files checked through POSIX modes, links and owners.
#ifndef _WIN32
#include "output/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "output/json_document.h"
#include "output/messages.h"
#include "unit/output/test_host.h"

namespace {

namespace fs = std::filesystem;

// Gives an empty string for a file that cannot be opened, so a search for expected text in a
// missing file fails instead of throwing.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zclLogResetForTest();
    LibLoggersReset();
    zclJsonReset();
    dir_ = fs::temp_directory_path() / ("velmar_log_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The folder is only named here, not created, so a test that logs to DEFAULT also shows that
    // the missing levels get made.
    zclLogSetDefaultFolder((dir_ / "machine" / "logs").c_str());
  }
  // The log is closed before its folder is removed. Rotation size and default folder are
  // process-wide settings, so they are put back here; otherwise a limit of 1024 bytes from one
  // test would carry over to the next.
  void TearDown() override {
    zclLogClose();
    zclLogResetForTest();
    zclLogSetRotateSize(0);
    zclLogSetDefaultFolder(nullptr);
    LibLoggersReset();
    fs::remove_all(dir_);
  }
  // Returns the path of the written file. A second call with the same name replaces the earlier
  // text, which lets one test load several configurations in turn.
  fs::path WriteIni(const std::string& text, const char* name = "velmarlog.ini") {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  ScriptedHost host_;
  fs::path dir_;
};

TEST_F(LogTest, ConfigurationKeysAndSyntax) {
  struct Case {
    const char* text;
    uint32_t levelAll;
    const char* file;  // null: not set
  };
  // In the second case the blanks around the equals sign, the comment and the carriage return are
  // all dropped, leaving "/tmp/x.log". In the last case the tab on line two also discards the
  // valid level on line one, so the result is 0 and not 3.
  static const Case cases[] = {
      {"DEBUG_LOG_LEVEL_ALL=3\nDEBUG_LOG_FILE=DEFAULT\n", 3, "DEFAULT"},
      {"DEBUG_LOG_FILE   =   /tmp/x.log # comment\r\n", 0, "/tmp/x.log"},
      {"[one]\nDEBUG_LOG_LEVEL_ALL=1\n[two]\nDEBUG_LOG_LEVEL_ALL=5\n", 5, nullptr},  // later line wins
      {"; c\n# c\n\n  DEBUG_LOG_LEVEL_ALL = 2  \nUNKNOWN=9\n", 2, nullptr},
      {"debug_log_level_all=3\n", 0, nullptr},          // keys are case-sensitive
      {"DEBUG_LOG_LEVEL_ALL=3x\n", 0, nullptr},         // any non-digit gives 0
      {"DEBUG_LOG_LEVEL_ALL=3\nBAD=\tvalue\n", 0, nullptr},  // a non-printable character aborts the parse
  };
  for (const Case& c : cases) {
    std::vector<INI_ENTRY> entries;
    // The status is not checked here because one of the cases makes the parse fail; what counts is
    // the configuration that results.
    zclIniParse(c.text, std::strlen(c.text), entries);
    LOG_CONFIG config;
    zclLogConfigFromEntries(entries, &config);
    EXPECT_EQ(c.levelAll, config.LevelAll) << c.text;
    EXPECT_EQ(c.file != nullptr, config.FileSet) << c.text;
    if (c.file) {
      EXPECT_EQ(c.file, config.File) << c.text;
    }
  }
  // The second line has 4102 characters and is refused. The entry list ends up empty although the
  // first line was valid, so a failed parse yields no partial configuration.
  std::string longLine = "DEBUG_LOG_LEVEL_ALL=1\nX=" + std::string(4100, 'a') + "\n";
  std::vector<INI_ENTRY> entries;
  EXPECT_EQ(ZCL_STATUS_INVALID_SYNTAX, zclIniParse(longLine.data(), longLine.size(), entries));
  EXPECT_TRUE(entries.empty());
}

TEST_F(LogTest, DefaultLogFromConfigurationReceivesTracesFromTheFirstLine) {
  fs::path ini = WriteIni("DEBUG_LOG_LEVEL_ALL=3\nDEBUG_LOG_FILE=DEFAULT\n");
  zclLogStartup("velmar", ini.c_str());
  // DEFAULT is replaced by the default folder plus the program name and "_logs.log".
  fs::path log = dir_ / "machine" / "logs" / "velmar_logs.log";
  ASSERT_TRUE(zclLogIsActive());
  EXPECT_EQ(log.string(), zclLogPath());
  ::testing::internal::CaptureStdout();
  PrintLine("visible %d", 1);
  PrintDebug("dbg %s", "a");
  PrintVerbose("vrb");
  PrintError("bad");
  std::string console = ::testing::internal::GetCapturedStdout();
  // Closing writes out the buffered lines and adds the footer that the comparison below expects.
  zclLogClose();
  EXPECT_EQ("visible 1\nERROR: bad\n", console);
  // Ordinary lines and errors are copied as they are, while debug and verbose lines carry a tag
  // and a time and appear only in the file.
  EXPECT_EQ(
      "=== Log started at 2026-12-13_07-30-00 (rotation after 20MB, max 3 files) ===\n"
      "visible 1\n"
      "[CLI-DEBUG  ]: [12/13/2026 07:30:00] dbg a\n"
      "[CLI-VERBOSE]: [12/13/2026 07:30:00] vrb\n"
      "ERROR: bad\n"
      "\n=== Log closed at 2026-12-13_07-30-00 (rotated 0 times) ===\n",
      ReadFile(log));
}

TEST_F(LogTest, ConfigurationIsReadFromTheCurrentFolder) {
  WriteIni("DEBUG_LOG_LEVEL_ALL=1\nDEBUG_LOG_FILE=" + (dir_ / "here.log").string() + "\n");
  // Startup is called without a path below, so it looks for velmarlog.ini in the folder the host
  // reports. Setting it here avoids changing the real working directory of the test process.
  host_.Cwd = dir_.string();
  zclLogStartup("velmar");
  EXPECT_TRUE(zclLogIsActive());
  EXPECT_EQ((dir_ / "here.log").string(), zclLogPath());
}

TEST_F(LogTest, LevelZeroLogsNothingWhateverTheFileSays) {
  fs::path ini = WriteIni("DEBUG_LOG_LEVEL_ALL=0\nDEBUG_LOG_FILE=" + (dir_ / "x.log").string() + "\n");
  zclLogStartup("velmar", ini.c_str());
  EXPECT_FALSE(zclLogIsActive());
  EXPECT_FALSE(fs::exists(dir_ / "x.log"));
}

TEST_F(LogTest, LoggingOptions) {
  fs::path out = dir_ / "out.txt";
  // --debug NULL: console debug lines, no file.
  ASSERT_EQ(0u, zclLogApplyOptions("null", false, false, true));
  ::testing::internal::CaptureStdout();
  PrintDebug("d1");
  PrintVerbose("v1");
  // Debug lines on the console have the tag but no time, unlike those in a file.
  EXPECT_EQ("[CLI-DEBUG  ]: d1\n", ::testing::internal::GetCapturedStdout());

  // --log out.txt: console text mirrored into the file, traces nowhere.
  zclLogResetForTest();
  // The reset above matters, since the console debug mode of the first step would otherwise still
  // be set.
  ASSERT_EQ(0u, zclLogApplyOptions(out.c_str(), false, true, false));
  ::testing::internal::CaptureStdout();
  PrintText("t");
  PrintLine("l");
  PrintWarning("w");
  PrintDebug("d2");
  // PrintText adds no line feed, so "t" and "l" share a line.
  EXPECT_EQ("tl\nWARN!! w\n", ::testing::internal::GetCapturedStdout());
  // Without the flush the lines could still be in the buffer and the file would look incomplete.
  zclLogFlush();
  std::string text = ReadFile(out);
  EXPECT_NE(std::string::npos, text.find("tl\nWARN!! w\n"));
  EXPECT_EQ(std::string::npos, text.find("d2"));

  // --verbose out.txt: debug and verbose lines into the file only.
  ASSERT_EQ(0u, zclLogApplyOptions(out.c_str(), true, true, false));
  ::testing::internal::CaptureStdout();
  PrintDebug("d3");
  PrintVerbose("v3");
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  zclLogFlush();
  text = ReadFile(out);
  EXPECT_NE(std::string::npos, text.find("[CLI-DEBUG  ]: [12/13/2026 07:30:00] d3\n"));
  EXPECT_NE(std::string::npos, text.find("[CLI-VERBOSE]: [12/13/2026 07:30:00] v3\n"));
  // Applying the options again reopens the same file and appends to it, so the header of the
  // previous step is still there beside the new one.
  EXPECT_EQ(2u, Count(text, "=== Log started"));

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ZCL_STATUS_INVALID_SYNTAX, zclLogApplyOptions("", true, false, false));
  EXPECT_EQ("Invalid log file path (NULL or empty)\n", ::testing::internal::GetCapturedStdout());
  // An overlong path is reported as a syntax error, whereas a well-formed path that cannot be
  // opened counts as success, as the next test shows.
  EXPECT_EQ(ZCL_STATUS_INVALID_SYNTAX, zclLogApplyOptions(std::string(1024, 'a').c_str(), true, false, false));
}

TEST_F(LogTest, UnopenableLogIsDisabledSilentlyAndTheOptionSucceeds) {
  fs::path bad = dir_ / "no" / "such" / "dir" / "x.log";
  ASSERT_EQ(0u, zclLogApplyOptions(bad.c_str(), true, false, false));
  EXPECT_FALSE(zclLogIsActive());
  // One failed open turns the log off until it is reset, even for a path that could be opened.
  ASSERT_EQ(0u, zclLogOpen((dir_ / "later.log").c_str()));  // disabled: later opens do nothing
  EXPECT_FALSE(fs::exists(dir_ / "later.log"));
  ::testing::internal::CaptureStdout();
  PrintLine("still echoed");
  EXPECT_EQ("still echoed\n", ::testing::internal::GetCapturedStdout());
}

TEST_F(LogTest, RotationCyclesThroughThreeCopiesWithHistory) {
  // The limit is 65536 bytes, and 1000 pieces of 100 bytes make 100000, so each check finds the
  // file too large: 4000 pieces give four checks and four rotations.
  zclLogSetRotateSize(64 * 1024);
  fs::path log = dir_ / "r.log";
  ASSERT_EQ(0u, zclLogOpen(log.c_str()));
  std::string piece(100, 'x');
  piece.back() = '\n';
  // The size is checked every 1000 pieces: 1000 pieces of 100 bytes pass 64 KiB each time.
  for (int i = 0; i < 4000; ++i) zclLogAppend(piece.data(), piece.size());
  EXPECT_EQ(4u, zclLogRotationCount());
  // The fourth rotation has overwritten the first copy, yet all three must still end with the
  // rotation note and the footer.
  for (int n = 1; n <= 3; ++n) {
    std::string copy = ReadFile(log.string() + "_" + std::to_string(n));
    EXPECT_NE(std::string::npos, copy.find("=== Rotating log at 2026-12-13_07-30-00 (size: ")) << n;
    EXPECT_NE(std::string::npos, copy.find("=== Log closed at")) << n;
  }
  std::string history = ReadFile(log.string() + ".rotation");
  EXPECT_EQ(0u, history.find("=== Log Rotation History ===\n"));
  EXPECT_EQ(4u, Count(history, "Rotation #"));
  const std::string l = log.string();
  // Sizes are given in whole megabytes, so about 100000 bytes show as 0MB. The copy number runs 1,
  // 2, 3 and then returns to 1, while the rotation number keeps counting.
  EXPECT_NE(std::string::npos, history.find("Rotation #1: 0MB from '" + l + "' to '" + l + "_1'"));
  EXPECT_NE(std::string::npos, history.find("Rotation #2: 0MB from '" + l + "' to '" + l + "_2'"));
  EXPECT_NE(std::string::npos, history.find("Rotation #3: 0MB from '" + l + "' to '" + l + "_3'"));
  EXPECT_NE(std::string::npos, history.find("Rotation #4: 0MB from '" + l + "' to '" + l + "_1'"));
  std::string live = ReadFile(log);
  // Position 0 means the live file begins with the new header and nothing of the old content comes
  // before it.
  EXPECT_EQ(0u, live.find("=== New log started at 2026-12-13_07-30-00 (rotation #4, previous 0MB -> " + l + "_1) ===\n\n"));
}

TEST_F(LogTest, RotationContinuesAfterTheCopyNamedLastInTheHistory) {
  zclLogSetRotateSize(1024);
  fs::path log = dir_ / "h.log";
  const std::string l = log.string();
  // The history names copy 2 as the last one, so the next rotation must go to copy 3. The rotation
  // number is not taken from it: it starts again at 1 although the old entry says 7.
  std::ofstream(l + ".rotation") << "=== Log Rotation History ===\n"
                                 << "[2026-12-01_00-00-00] Rotation #7: 20MB from '" << l << "' to '" << l << "_2'\n";
  ASSERT_EQ(0u, zclLogOpen(log.c_str()));
  std::string piece = "line\n";
  // 1000 pieces of 5 bytes make 5000, above the limit of 1024, and 1000 pieces are just enough for
  // one size check.
  for (int i = 0; i < 1000; ++i) zclLogAppend(piece.data(), piece.size());
  EXPECT_TRUE(fs::exists(l + "_3"));
  EXPECT_FALSE(fs::exists(l + "_1"));
  EXPECT_NE(std::string::npos, ReadFile(l + ".rotation").find("Rotation #1: 0MB from '" + l + "' to '" + l + "_3'"));
}

TEST_F(LogTest, RotationKeepsTheLiveLogWhenTheCopyFails) {
  zclLogSetRotateSize(1024);
  fs::path log = dir_ / "k.log";
  // All three copy names are blocked, so the result does not depend on which one the rotation
  // picks.
  fs::create_directories(log.string() + "_1");  // the copy cannot replace a folder
  fs::create_directories(log.string() + "_2");
  fs::create_directories(log.string() + "_3");
  ASSERT_EQ(0u, zclLogOpen(log.c_str()));
  std::string piece = "keep-me\n";
  for (int i = 0; i < 1000; ++i) zclLogAppend(piece.data(), piece.size());
  zclLogFlush();
  // The attempt is counted although the copy failed, and all 1000 lines must still be in the live
  // file.
  EXPECT_EQ(1u, zclLogRotationCount());
  EXPECT_EQ(1000u, Count(ReadFile(log), "keep-me"));
}

TEST_F(LogTest, LibraryLoggersFormatIndentAndDump) {
  fs::path ini = WriteIni("DEBUG_LOG_LEVEL_ALL=7\n");
  // The writer is a lambda without captures, so it can reach only variables with static storage.
  // The string then outlives the test, which is why it is cleared before use.
  static std::string captured;
  captured.clear();
  LibRegisterWriter([](const char* text, size_t length) { captured.append(text, length); });
  LibLoggersInitialize(ini.c_str());
  LibFunctionEnter("Outer");
  LibDebug("value %d", 7);
  LibFunctionExit("Outer");
  LibDebugContinue("more");
  // Entering a function indents the following lines by two spaces and leaving it takes the indent
  // back. The continued line has no tag and no line feed of its own.
  EXPECT_EQ(
      "[LIB-FENTER ]: [12-13-2026_07-30-00] Outer\n"
      "  [LIB-DEBUG  ]: [12-13-2026_07-30-00] value 7\n"
      "[LIB-FEXIT  ]: [12-13-2026_07-30-00] Outer\n"
      " [12-13-2026_07-30-00] more",
      captured);

  captured.clear();
  const uint8_t six[] = {0x41, 0x42, 0x00, 0xff, 0x10, 0x7e};
  LibHexDump(six, sizeof six);
  // These come out as 32-bit words, unlike the six single bytes above. Words are read in
  // little-endian order, so 41 42 43 44 prints as 44434241 and the last four bytes as deadbeef,
  // while the text column keeps memory order and shows ABCD.
  const uint8_t twenty[20] = {'A', 'B', 'C', 'D', 1, 2, 3, 4, 'x', 'y', 'z', 'w', 0, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE};
  LibHexDump(twenty, sizeof twenty);
  LibHexDump(nullptr, 0);
  const std::string p = "[LIB-VERBOSE]: [12-13-2026_07-30-00] ";
  EXPECT_EQ(p + "          0  1  2  3  4  5  6  7 \n" +
                p + "00000000 41 42 00 ff 10 7e \n" +
                p + "          0        4        8        C       \n" +
                p + "00000000: 44434241 04030201 777a7978 00000000   ABCD .... xyzw ....\n" +
                p + "00000010: deadbeef                              ....\n" +
                p + "Invalid memory for dump. PtrBuffer=0, SizeInBytes=0\n",
            captured);
  // Withdraws the writer so that later library lines do not end up in this test's string.
  LibRegisterWriter(nullptr);
}

TEST_F(LogTest, LibraryLoggersTakeTheirOwnLevelsAndStayQuietWithoutConfiguration) {
  static std::string captured;
  captured.clear();
  LibRegisterWriter([](const char* text, size_t length) { captured.append(text, length); });
  LibLoggersInitialize((dir_ / "missing.ini").c_str());
  LibDebug("quiet");
  LibVerbose("quiet");
  LibFunctionEnter("quiet");
  EXPECT_EQ("", captured);

  // Value 1 lets debug lines through and value 2 verbose lines. General lines follow the OTHERS
  // key and SCSI lines their own, so each logger passes just one of its two lines. The switch
  // logger stays quiet because neither key turns on debug for it.
  fs::path ini = WriteIni("DEBUG_LOG_LEVEL_OTHERS=2\nDEBUG_LOG_LEVEL_HAL_SCSI=1\n");
  LibLoggersInitialize(ini.c_str());
  LibDebug("general debug");
  LibVerbose("general verbose");
  LibLoggerDebug(LIB_LOGGER_HAL_SCSI, "scsi debug");
  LibLoggerVerbose(LIB_LOGGER_HAL_SCSI, "scsi verbose");
  LibLoggerDebug(LIB_LOGGER_HAL_SWITCH, "switch debug");
  EXPECT_EQ(
      "[LIB-VERBOSE]: [12-13-2026_07-30-00] general verbose\n"
      "[LIB-DEBUG  ]: [12-13-2026_07-30-00] scsi debug\n",
      captured);
  LibRegisterWriter(nullptr);
}

TEST_F(LogTest, LibTextPrintsOrAppendsWithinCapacity) {
  char storage[8] = {};
  LibTextBuffer buffer{0, sizeof storage, storage};
  LibText(&buffer, 0, "%s", "abc");
  // Eight characters would be needed for "abc" and "12345", but one of the 8 bytes is kept for the
  // terminator. The text is cut to "abc1234" and Fill counts 7, without the terminator.
  LibText(&buffer, 0, "%d", 12345);
  EXPECT_EQ(7u, buffer.Fill);
  EXPECT_STREQ("abc1234", storage);
  ::testing::internal::CaptureStdout();
  // Without a buffer the text goes to stdout.
  LibText(nullptr, 1, "shown %d", 1);
  EXPECT_EQ("shown 1", ::testing::internal::GetCapturedStdout());
}

TEST_F(LogTest, OverwriteZeroRestartsOnlyTheLogInUse) {
  // Not this run's log (none is open): the file and an empty folder named by the key stay.
  fs::path other = dir_ / "other.log";
  fs::path folder = dir_ / "folder";
  std::ofstream(other) << "stale";
  // The C library's remove deletes empty folders as well as files, so an empty folder is a real
  // test of what a restart may touch.
  fs::create_directory(folder);
  for (const fs::path& named : {other, folder}) {
    LibLoggersInitialize(WriteIni("DEBUG_LOG_FILE=" + named.string() + "\nDEBUG_LOG_OVERWRITE=0\n").c_str());
    EXPECT_TRUE(fs::exists(named)) << named;
  }

  // The open log is started afresh: the old lines go, the new header comes.
  fs::path log = dir_ / "run.log";
  std::ofstream(log) << "stale line\n";
  // Opening alone appends, so the stale line is still present until the library configuration
  // names this same file with overwrite 0.
  ASSERT_EQ(0u, zclLogApplyOptions(log.c_str(), false, true, false));
  LibLoggersInitialize(WriteIni("DEBUG_LOG_FILE=" + log.string() + "\nDEBUG_LOG_OVERWRITE=0\n").c_str());
  zclLogFlush();
  std::ifstream in(log);
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(std::string::npos, content.find("stale line"));
  EXPECT_NE(std::string::npos, content.find("=== Log started at ")) << content;
}

TEST_F(LogTest, ReadBackFollowsLibraryConfigurationAndIncludesBufferedLines) {
  char* buffer = nullptr;
  size_t length = 0;
  EXPECT_EQ(25u, LibReadDebugLog(&buffer, &length, (dir_ / "none.ini").c_str()));

  fs::path log = dir_ / "front.log";
  ASSERT_EQ(0u, zclLogApplyOptions(log.c_str(), false, true, false));
  ::testing::internal::CaptureStdout();
  PrintLine("newest line");
  ::testing::internal::GetCapturedStdout();
  // Two file keys are given and the first names a missing file; the read must return the one that
  // exists. No flush comes before it, so the call has to deal with the buffered line itself.
  fs::path ini = WriteIni("DEBUG_LOG_FILE=" + (dir_ / "gone.log").string() + "\nDEBUG_LOG_FILE=" + log.string() + "\n",
                          "tamsel.ini");
  ASSERT_EQ(0u, LibReadDebugLog(&buffer, &length, ini.c_str()));
  std::string content(buffer, length);
  // The caller owns the returned buffer and hands it back through this function, here after the
  // bytes have been copied.
  LibFreeDebugLog(buffer);
  EXPECT_NE(std::string::npos, content.find("newest line\n"));

  fs::path onlyMissing = WriteIni("DEBUG_LOG_FILE=" + (dir_ / "gone.log").string() + "\n", "t2.ini");
  EXPECT_EQ(25u, LibReadDebugLog(&buffer, &length, onlyMissing.c_str()));
  // The variable still held the freed pointer from the read above, so null here proves that a
  // failing call clears it.
  EXPECT_EQ(nullptr, buffer);
}

}  // namespace
#endif  // _WIN32
