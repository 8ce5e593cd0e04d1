// POSIX-only: links, FIFOs, owners and mode bits; the Windows counterparts are host_portable_test and host_windows_test.
#ifndef _WIN32
#include "tamsel_lib/platform/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class HostFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string,
    // and the folder name is known only after the call.
    std::string pattern = fs::temp_directory_path().string() + "/velmar-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::string Read(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Lists the complete folder, so comparing the set exposes a leftover temporary whatever its name
  // is.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename());
    return names;
  }
  fs::path dir_;
};

TEST_F(HostFiles, ReplacementIsWholeKeepsTheModeAndLeavesNothingBehind) {
  std::ofstream(Path("out.bin")) << "old content";
  ASSERT_EQ(0, chmod(Path("out.bin").c_str(), 0640));

  // Abandoned part way: the old file is untouched and the temporary is gone.
  HostOutputFile out;
  ASSERT_TRUE(HostOutputOpen(Path("out.bin").c_str(), &out));
  // Written beside the target, unnamed where the file system allows, so even a SIGKILL now
  // would leave nothing in the folder.
  if (out.Unnamed) {
    EXPECT_EQ(dir_, fs::path(out.Folder));
    EXPECT_EQ(std::set<std::string>{"out.bin"}, Names());
  } else {
    EXPECT_EQ(dir_, fs::path(out.TempPath).parent_path());
  }
  ASSERT_TRUE(HostOutputWrite(&out, "new", 3));
  HostOutputAbandon(&out);
  EXPECT_EQ("old content", Read("out.bin"));
  EXPECT_EQ(std::set<std::string>{"out.bin"}, Names());

  // The same when the record goes out of scope unfinished.
  {
    HostOutputFile scoped;
    ASSERT_TRUE(HostOutputOpen(Path("out.bin").c_str(), &scoped));
  }
  EXPECT_EQ(std::set<std::string>{"out.bin"}, Names());

  ASSERT_TRUE(HostWriteOutputFile(Path("out.bin").c_str(), "new", 3));
  EXPECT_EQ("new", Read("out.bin"));
  struct stat info {};
  ASSERT_EQ(0, stat(Path("out.bin").c_str(), &info));
  EXPECT_EQ(0640u, info.st_mode & 07777);
  EXPECT_EQ(std::set<std::string>{"out.bin"}, Names());

  // A name longer than the temporary's suffix allows for still gets a temporary that fits.
  std::string longName(250, 'n');
  ASSERT_TRUE(HostWriteOutputFile((dir_ / longName).c_str(), "x", 1));
  EXPECT_EQ((std::set<std::string>{"out.bin", longName}), Names());
}

// Where the file system has no unnamed files, the output goes to a hidden name beside the target
// that is removed on every way out: commit, abandon and the clean-up signals.
TEST_F(HostFiles, WithoutUnnamedFilesTheHiddenTemporaryNeverStays) {
  struct Restore {
    ~Restore() { HostOutputAllowUnnamed(true); }
  } restore;
  HostOutputAllowUnnamed(false);
  std::ofstream(Path("out.bin")) << "old content";
  ASSERT_EQ(0, chmod(Path("out.bin").c_str(), 0640));

  HostOutputFile out;
  ASSERT_TRUE(HostOutputOpen(Path("out.bin").c_str(), &out));
  ASSERT_FALSE(out.Unnamed);
  const std::string temp = fs::path(out.TempPath).filename();
  EXPECT_EQ(dir_, fs::path(out.TempPath).parent_path());
  EXPECT_EQ(0u, temp.rfind(".out.bin.", 0)) << temp;
  EXPECT_EQ((std::set<std::string>{"out.bin", temp}), Names());
  ASSERT_TRUE(HostOutputWrite(&out, "new", 3));
  EXPECT_EQ("old content", Read("out.bin"));
  ASSERT_TRUE(HostOutputCommit(&out));
  EXPECT_EQ("new", Read("out.bin"));
  struct stat info {};
  ASSERT_EQ(0, stat(Path("out.bin").c_str(), &info));
  EXPECT_EQ(0640u, info.st_mode & 07777);
  EXPECT_EQ(std::set<std::string>{"out.bin"}, Names());

  HostOutputFile abandoned;
  ASSERT_TRUE(HostOutputOpen(Path("out.bin").c_str(), &abandoned));
  ASSERT_TRUE(HostOutputWrite(&abandoned, "other", 5));
  HostOutputAbandon(&abandoned);
  EXPECT_EQ("new", Read("out.bin"));
  EXPECT_EQ(std::set<std::string>{"out.bin"}, Names());

  // Ended by a clean-up signal in the middle of the write.
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HostOutputFile f;
      if (!HostOutputOpen(Path("out.bin").c_str(), &f) || !HostOutputWrite(&f, "half", 4)) _exit(1);
      raise(sig);
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ("new", Read("out.bin"));
    EXPECT_EQ(std::set<std::string>{"out.bin"}, Names());
  }
}

TEST_F(HostFiles, InputsMustBePlainFilesWithinTheBound) {
  std::ofstream(Path("ok.txt")) << "12345";
  std::ofstream(Path("empty.txt"));
  // Opening a fifo for reading normally blocks until a writer appears, so a plain open would hang
  // the test here.
  ASSERT_EQ(0, mkfifo(Path("fifo").c_str(), 0600));
  fs::create_directory(Path("folder"));
  struct Case {
    std::string File;
    size_t Max;
    HostFileError Error;
    size_t Size;
  } cases[] = {
      {Path("ok.txt"), 5, HostFileError::None, 5},
      {Path("empty.txt"), 5, HostFileError::None, 0},
      {Path("ok.txt"), 4, HostFileError::TooLarge, 0},
      {Path("fifo"), 100, HostFileError::NotRegular, 0},  // returns at once, no writer needed
      {"/dev/zero", 100, HostFileError::NotRegular, 0},
      {Path("folder"), 100, HostFileError::IsFolder, 0},
      {Path("missing"), 100, HostFileError::Open, 0},
  };
  // The uncleared buffer of large inputs follows the same rules; a buffer in use is emptied.
  HostFileBuffer buffer;
  ASSERT_EQ(HostFileError::None, HostReadInputFile(Path("ok.txt").c_str(), 5, &buffer));
  for (const Case& c : cases) {
    // Starts with three bytes in it, so a failed read that left the vector alone would show size 3
    // instead of 0.
    std::vector<uint8_t> bytes(3, 'x');
    EXPECT_EQ(c.Error, HostReadInputFile(c.File.c_str(), c.Max, &bytes)) << c.File;
    EXPECT_EQ(c.Size, bytes.size()) << c.File;
    EXPECT_EQ(c.Error, HostReadInputFile(c.File.c_str(), c.Max, &buffer)) << c.File;
    // The second buffer is reused from case to case and still holds the previous content, so
    // equality also shows that it was replaced or emptied.
    EXPECT_EQ(bytes, std::vector<uint8_t>(buffer.begin(), buffer.end())) << c.File;
  }
}

TEST_F(HostFiles, FailuresSayWhatWentWrong) {
  HostOutputFile out;
  // The record is passed in so that the path and the cause are available for the message
  // afterwards.
  EXPECT_FALSE(HostWriteOutputFile(dir_.c_str(), "x", 1, &out));
  EXPECT_EQ(HostFileError::IsFolder, out.Error);
  EXPECT_EQ("'" + dir_.string() + "' is a folder; name a file instead.", HostFileErrorText(out));

  EXPECT_FALSE(HostWriteOutputFile(Path("no/such/out.bin").c_str(), "x", 1, &out));
  EXPECT_EQ("Unable to open '" + Path("no/such/out.bin") + "': No such file or directory.", HostFileErrorText(out));

  // A device is written in place, and the failure shows as a write error.
  EXPECT_FALSE(HostWriteOutputFile("/dev/full", "x", 1, &out));
  EXPECT_EQ("Unable to write '/dev/full': No space left on device.", HostFileErrorText(out));
  // Replacing the target by a temporary would have left a regular file under this name, which a
  // process with root rights is able to do.
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
#endif  // _WIN32
