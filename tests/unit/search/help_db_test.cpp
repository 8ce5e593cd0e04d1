// POSIX-only: file times set with utimensat and children stopped with kill.
#ifndef _WIN32
#include "commands/search/help_db.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "output/zcl_status.h"
#include "tamsel_lib/platform/host.h"

namespace {

// Five names are to be taken from this text: devid, nvm, hang, bad and short. The other lines are
// near misses: an option in the name column, a wrapped line without a colon, a name with an
// upper-case letter and an underscore, a second nvm, and a line below EXAMPLES.
const char* const kGeneralHelp =
    "   NAME\n      velmar\n\n"
    "   Generic commands (Interface/device not required)\n"
    "   ------------------------------------------------\n"
    "      -v|--version       : Shows the version of the utility\n"
    "      devid              : Query device ids\n\n"
    "   Command categories (require specifying device - index or PCIE BDF or MAC)\n"
    "      nvm                       : Query or Configure device NVM\n"
    "                                  continuation line without a name\n"
    "      hang                      : A command whose help may never end\n"
    "      bad                       : A command whose help is an error\n"
    "      short                     : A command whose help is too short\n"
    "      Bad_Name                  : Not a command word\n"
    "      nvm                       : Listed twice\n\n"
    "   EXAMPLES :\n"
    "      later                     : after the examples heading\n";

// A stand-in for the program: prints the general help for "--help", a command's help for
// "--help <command>", and records every run. "hang" never ends while the file hang.on exists.
const char* const kScript =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "echo \"$*\" >> \"$dir/runs.log\"\n"
    "if [ \"$#\" -eq 1 ]; then cat \"$dir/general.txt\"; exit 0; fi\n"
    "case \"$2\" in\n"
    "  hang) if [ -f \"$dir/hang.on\" ]; then echo $$ > \"$dir/hang.pid\"; exec sleep 60; fi ;;\n"
    "  bad) echo 'Error: this command cannot show its help text right now, sorry'; exit 1 ;;\n"
    "  short) echo 'tiny'; exit 0 ;;\n"
    "esac\n"
    "printf '   DESCRIPTION :\\n      The %s command of the fixture\\n      on two lines\\n\\n"
    "   SYNTAX :\\n      %s --all\\n\\n   OPTIONS :\\n      -a  --all   : everything\\n' \"$2\" \"$2\"\n";

// Remembers the temporary folders the load makes.
class FolderRecordingHost : public LinuxForwardingHost {
 public:
  // Forwards to the real host and keeps the path it returned, so TearDown can check that the load
  // removed the folder.
  std::string MakeTempDirectory(const char* prefix) override {
    Folders.push_back(LinuxHost().MakeTempDirectory(prefix));
    return Folders.back();
  }
  std::vector<std::string> Folders;
};

// Gives a test its own folder with a runnable script and routes the host calls through Recorder.
// Exe names the script made last, and Cache and Runs derive their paths from it, so calling
// MakeProgram again moves all three.
class FakeProgram : public testing::Test {
 protected:
  void SetUp() override {
    SetHost(&Recorder);
    std::string pattern = Host().TempDirectory() + "/velmar-search-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, hence the writable buffer. It is called directly and
    // not through the host, so Root is not in Recorder.Folders, where TearDown would report it as
    // left behind.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    Root = pattern;
    MakeProgram(Root);
  }
  void TearDown() override {
    // Recorder is a member and dies with the fixture, so the host must stop pointing at it first.
    SetHost(nullptr);
    for (const std::string& folder : Recorder.Folders) EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    std::error_code ec;
    std::filesystem::remove_all(Root, ec);
  }

  void MakeProgram(const std::string& dir) {
    std::filesystem::create_directories(dir);
    Exe = dir + "/velmar";
    std::ofstream(dir + "/general.txt") << kGeneralHelp;
    // The temporary stream closes at the end of the statement, so the script is complete and no
    // longer open for writing when it is run; Linux refuses to execute a file that is open for
    // writing.
    std::ofstream(Exe) << kScript;
    ASSERT_EQ(chmod(Exe.c_str(), 0755), 0);
  }

  std::string Cache() const { return Exe + HELP_CACHE_SUFFIX; }

  // The script appends one line a run, so lines are runs. Without a log the stream does not open
  // and the count is 0.
  int Runs() const {
    std::ifstream in(std::filesystem::path(Exe).parent_path() / "runs.log");
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
  }

  // Makes the executable newer than its cache (by dating the cache back, so the cache written
  // next is newer again).
  void TouchExecutable() {
    struct stat st{};
    ASSERT_EQ(stat(Exe.c_str(), &st), 0);
    // The first element is the access time, which UTIME_OMIT leaves alone. The second puts the
    // cache's modification time 100 seconds before the executable's, enough even for file systems
    // with coarse time stamps.
    timespec times[2] = {{0, UTIME_OMIT}, {st.st_mtim.tv_sec - 100, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Cache().c_str(), times, 0), 0);
  }

  FolderRecordingHost Recorder;
  std::string Root;
  std::string Exe;
};

std::vector<std::string> Names(const HELP_DB& db) {
  std::vector<std::string> names;
  for (const HELP_DB_ENTRY& e : db.Entries) names.push_back(e.Name);
  return names;
}

TEST(HelpDbParse, CommandNamesAndCategories) {
  std::vector<HELP_COMMAND_NAME> names = zclHelpParseCommands(kGeneralHelp);
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names[0].Name, "devid");
  EXPECT_EQ(names[0].Category, HELP_GENERIC_CATEGORY);
  // Names keep the order of the text: devid from the generic part is at 0, the device commands are
  // at 1 to 4.
  const char* device[] = {"nvm", "hang", "bad", "short"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(names[i + 1].Name, device[i]);
    EXPECT_EQ(names[i + 1].Category, HELP_DEVICE_CATEGORY);
  }

  // Lines beyond the limit are dropped without an error, so 250 of them give exactly
  // HELP_DB_MAX_COMMANDS names.
  std::string many;
  for (int i = 0; i < 250; ++i) many += "  cmd" + std::to_string(i) + " : text\n";
  names = zclHelpParseCommands(many);
  EXPECT_EQ(names.size(), HELP_DB_MAX_COMMANDS);
  EXPECT_EQ(names[0].Category, HELP_DEVICE_CATEGORY);  // before any heading
}

TEST(HelpDbParse, Sections) {
  HELP_DB_ENTRY e;
  e.HelpText =
      "   DESCRIPTION :\n      First line\n      second line\n\n"
      "   SYNTAX :\n      cmd --a\n      cmd --b\n"
      "   OPTIONS:\n      --a : a\n\n      --not-in-options\n";
  zclHelpExtractSections(&e);
  EXPECT_EQ(e.Description, "First line second line");
  EXPECT_EQ(e.Syntax, "cmd --a cmd --b");  // ends at the next section's line
  // The blank line ends the section, so one line comes back, with its indentation. The heading is
  // accepted without a space before its colon. The views own no text, so options must not be read
  // once HelpText is replaced below.
  std::vector<std::string_view> options = zclHelpSectionLines(e.HelpText, "OPTIONS");
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0], "      --a : a");
  EXPECT_TRUE(zclHelpHasSection(e.HelpText, "OPTIONS"));
  EXPECT_FALSE(zclHelpHasSection(e.HelpText, "PARAMS"));

  // The entry still holds the values of the first extraction, so the empty results also show that
  // an overlong section clears its field and is not cut to fit.
  e.HelpText = "   DESCRIPTION :\n      " + std::string(1024, 'x') + "\n\n   SYNTAX :\n      " + std::string(256, 'y');
  zclHelpExtractSections(&e);
  EXPECT_EQ(e.Description, "");  // too long to keep
  EXPECT_EQ(e.Syntax, "");
}

// Description and Syntax stay empty here, so a test that finds them filled knows that decoding or
// zclHelpExtractSections did it.
HELP_DB TwoEntries() {
  HELP_DB db;
  db.GeneralHelp = kGeneralHelp;
  for (const char* name : {"nvm", "show"}) {
    HELP_DB_ENTRY e;
    e.Name = name;
    e.Category = HELP_DEVICE_CATEGORY;
    e.HelpText = std::string("   DESCRIPTION :\n      about ") + name + "\n\n   SYNTAX :\n      " + name + " --all\n";
    db.Entries.push_back(e);
  }
  return db;
}

TEST(HelpCache, RoundTripExtractsSections) {
  std::vector<uint8_t> bytes = zclHelpCacheEncode(TwoEntries());
  HELP_DB db;
  ASSERT_EQ(zclHelpCacheDecode(bytes, &db), 2u);
  EXPECT_EQ(db.GeneralHelp, kGeneralHelp);
  EXPECT_EQ(db.Entries[1].Name, "show");
  EXPECT_EQ(db.Entries[1].Description, "about show");
  EXPECT_EQ(db.Entries[1].Syntax, "show --all");
  // TwoEntries had no Description or Syntax while db now has both, so equal bytes mean that these
  // fields are not stored but extracted again on decoding.
  EXPECT_EQ(zclHelpCacheEncode(db), bytes);
}

TEST(HelpCache, DamageKeepsTheEntriesBeforeIt) {
  const std::vector<uint8_t> bytes = zclHelpCacheEncode(TwoEntries());
  const size_t crcAt = bytes.size() - 4;
  const size_t firstEntryEnd =
      crcAt - (8 + 4 + 8 + std::strlen(HELP_DEVICE_CATEGORY) + 8 + TwoEntries().Entries[1].HelpText.size());
  HELP_DB db;
  bool whole = true;
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
    EXPECT_EQ(zclHelpCacheDecode(part, &db, &whole), cut >= crcAt ? 2u : cut >= firstEntryEnd ? 1u : 0u) << cut;
    EXPECT_FALSE(whole) << cut;
  }
  EXPECT_EQ(zclHelpCacheDecode(bytes, &db, &whole), 2u);
  EXPECT_TRUE(whole);
  // A changed byte that leaves every field in range is found by the CRC.
  std::vector<uint8_t> changed = bytes;
  changed[firstEntryEnd - 3] ^= 0x20;
  EXPECT_EQ(zclHelpCacheDecode(changed, &db, &whole), 2u);
  EXPECT_FALSE(whole);
  struct Patch {
    size_t Offset;
    uint8_t Value;
    size_t Entries;
  } patches[] = {
      {0, 0, 0},                       // count 0
      {4 + 2, 1, 0},                   // general help longer than the limit
      {firstEntryEnd, 64, 1},          // second name of 64 characters
      {firstEntryEnd, 0, 1},           // empty name
      {firstEntryEnd + 8, 0, 1},       // a NUL in the name
  };
  for (const Patch& p : patches) {
    std::vector<uint8_t> damaged = bytes;
    damaged[p.Offset] = p.Value;
    EXPECT_EQ(zclHelpCacheDecode(damaged, &db), p.Entries) << p.Offset;
  }
}

TEST_F(FakeProgram, BuildsCachesAndRebuildsWhenTheExecutableIsNewer) {
  HELP_DB built;
  ASSERT_EQ(zclHelpDbLoad(Exe, &built), 0u);
  // hang is kept here because hang.on does not exist, so the script goes on to print its normal
  // help.
  EXPECT_EQ(Names(built), (std::vector<std::string>{"devid", "nvm", "hang"}));  // bad and short refused
  EXPECT_EQ(built.Entries[0].Category, HELP_GENERIC_CATEGORY);
  EXPECT_EQ(built.Entries[1].Description, "The nvm command of the fixture on two lines");
  EXPECT_EQ(built.Entries[1].Syntax, "nvm --all");
  // One run for the general help and one for each of the five listed commands; bad and short are
  // run before they can be refused.
  EXPECT_EQ(Runs(), 6);
  ASSERT_TRUE(std::filesystem::is_regular_file(Cache()));

  HELP_DB cached;
  ASSERT_EQ(zclHelpDbLoad(Exe, &cached), 0u);
  EXPECT_EQ(Runs(), 6);  // no process started
  ASSERT_EQ(Names(cached), Names(built));
  for (size_t i = 0; i < built.Entries.size(); ++i) {
    EXPECT_EQ(cached.Entries[i].Syntax, built.Entries[i].Syntax);
    EXPECT_EQ(cached.Entries[i].Description, built.Entries[i].Description);
    EXPECT_EQ(cached.Entries[i].HelpText, built.Entries[i].HelpText);
  }
  EXPECT_EQ(cached.GeneralHelp, built.GeneralHelp);

  TouchExecutable();
  ASSERT_EQ(zclHelpDbLoad(Exe, &cached), 0u);
  EXPECT_EQ(Runs(), 12);
  ASSERT_EQ(zclHelpDbLoad(Exe, &cached), 0u);
  EXPECT_EQ(Runs(), 12);  // the new cache is not older than the executable
  // Two of the four loads built the database and made one folder each; the two answered from the
  // cache made none.
  EXPECT_EQ(Recorder.Folders.size(), 2u);  // each removed again (checked at the end)
}

TEST_F(FakeProgram, DamagedCacheIsRebuilt) {
  HELP_DB db;
  ASSERT_EQ(zclHelpDbLoad(Exe, &db), 0u);
  std::vector<uint8_t> bytes = zclHelpCacheEncode(db);
  const size_t secondEntry = bytes.size() - 4 - (8 + 4 + 8 + std::strlen(HELP_DEVICE_CATEGORY) + 8 +
                                                 db.Entries[2].HelpText.size()) - 10;
  // A cache cut inside an entry is built again whole, not used for the part before the cut.
  std::ofstream(Cache(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(secondEntry));
  ASSERT_EQ(zclHelpDbLoad(Exe, &db), 0u);
  EXPECT_EQ(Names(db), (std::vector<std::string>{"devid", "nvm", "hang"}));
  EXPECT_EQ(Runs(), 12);
  ASSERT_EQ(zclHelpDbLoad(Exe, &db), 0u);
  EXPECT_EQ(Runs(), 12);  // the rebuilt cache serves the next search

  std::ofstream(Cache(), std::ios::binary | std::ios::trunc) << "abc";
  ASSERT_EQ(zclHelpDbLoad(Exe, &db), 0u);
  EXPECT_EQ(db.Entries.size(), 3u);
  EXPECT_EQ(Runs(), 18);
}

TEST_F(FakeProgram, HungCommandIsStoppedAndTheOthersAreKept) {
  // The script writes its process id and then becomes sleep through exec, so hang.pid names the
  // very process that must be stopped. The 3000 ms below are far less than its 60 seconds, yet
  // leave room for the quick commands.
  std::ofstream(Root + "/hang.on") << "1";
  HELP_LOAD_SETTINGS settings;
  settings.ChildTimeoutMs = 3000;
  HELP_DB db;
  ASSERT_EQ(zclHelpDbLoad(Exe, &db, settings), 0u);
  EXPECT_EQ(Names(db), (std::vector<std::string>{"devid", "nvm"}));
  std::ifstream pidFile(Root + "/hang.pid");
  pid_t pid = 0;
  ASSERT_TRUE(pidFile >> pid);
  // Signal 0 delivers nothing and just tests whether the process exists. A killed child that
  // nobody waited for would still be found, so ESRCH shows both the kill and the reaping.
  errno = 0;
  EXPECT_EQ(kill(pid, 0), -1);  // killed and reaped, not left running
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(FakeProgram, UnsafeExecutablePathIsRefused) {
  // A complete, runnable program whose folder has an apostrophe in its name, so the path alone is
  // the reason for the refusal. Runs now reads the log of this folder.
  MakeProgram(Root + "/it's");
  HELP_DB db;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(zclHelpDbLoad(Exe, &db), ZCL_STATUS_INVALID_SYNTAX);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Refusing to execute Command with unsafe characters: " + Exe + " --help\n");
  EXPECT_EQ(out, "Failed to execute command: " + Exe + " --help\n");
  EXPECT_EQ(Runs(), 0);
}

TEST_F(FakeProgram, CacheThatCannotBeWrittenIsSkipped) {
  // A directory in this place can be neither read as a cache nor opened for writing, even by root,
  // whom file permissions would not stop.
  std::filesystem::create_directory(Cache());  // stands in for a folder the program may not write
  HELP_DB db;
  ASSERT_EQ(zclHelpDbLoad(Exe, &db), 0u);
  EXPECT_EQ(db.Entries.size(), 3u);
  EXPECT_TRUE(std::filesystem::is_directory(Cache()));
}

TEST_F(FakeProgram, NothingAcceptedIsNoResult) {
  // The script prints general.txt afresh, so rewriting it changes the list. Both names parse, but
  // bad exits with 1 and short prints too little. That is another status than for a text without
  // command names, tried below.
  std::ofstream(Root + "/general.txt", std::ios::trunc) << "   Command categories\n      bad : x\n      short : y\n";
  HELP_DB db;
  testing::internal::CaptureStdout();
  EXPECT_EQ(zclHelpDbLoad(Exe, &db), ZCL_STATUS_SEARCH_NO_RESULT);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Could not load any command help."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(Cache()));

  std::ofstream(Root + "/general.txt", std::ios::trunc) << "no command list here\n";
  testing::internal::CaptureStdout();
  EXPECT_EQ(zclHelpDbLoad(Exe, &db), ZCL_STATUS_INVALID_SYNTAX);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed to parse commands from help output\n");
}

TEST(HelpDbDump, Layout) {
  HELP_DB db = TwoEntries();
  db.GeneralHelp = "general";
  // Sections are extracted for the first entry alone. The expected text stops after the heading of
  // the second, so its empty fields stay outside the comparison.
  zclHelpExtractSections(&db.Entries[0]);
  std::string text = zclHelpDbDumpText(db);
  const std::string head =
      "---- VELMAR HELP DATABASE DUMP ----\n\nTotal Commands: 2\n\n==== GENERAL HELP ====\n\ngeneral\n\n"
      "==== COMMAND 1: nvm ====\n\nCategory: " + std::string(HELP_DEVICE_CATEGORY) +
      "\n\nSyntax:\nnvm --all\n\nDescription:\nabout nvm\n\nFull Help Content:\n" + db.Entries[0].HelpText +
      "\n\n" + std::string(40, '-') + "\n\n==== COMMAND 2: show ====\n\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
}

}  // namespace
#endif  // _WIN32
