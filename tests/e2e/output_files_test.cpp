// POSIX-only: links, FIFOs, devices, mounts and POSIX owners.
#ifndef _WIN32
// End-to-end tests of the files a user names: outputs written whole or not at all, devices,
// FIFOs and links to them written in place, links to files refused, folders refused; configuration and batch inputs that are not
// plain files; temporary files removed when a run is interrupted.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace fs = std::filesystem;

namespace {

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class OutputFiles : public E2eDefaultHostTest {
 protected:
  // A FIFO with its reading end open, so a writer neither blocks nor fails.
  int OpenFifo(const std::string& name) const {
    EXPECT_EQ(0, mkfifo(box.Path(name).c_str(), 0600));
    return open(box.Path(name).c_str(), O_RDONLY | O_NONBLOCK);
  }
  // A run that would block on its input is cut short (and then fails the test) instead of
  // holding the suite up for the harness's full limit.
  E2eResult RunBriefly(const std::vector<std::string>& args) const {
    E2eOptions options;
    options.Args = args;
    options.WorkDir = box.WorkDir;
    options.Env = {{"VELMAR_SIM_DIR", box.SimDir}, {"HOME", box.Root}};
    options.SafetyLimitSeconds = 20;
    return E2eRunProgram(options);
  }
  static std::string Drain(int fd) {
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
    close(fd);
    return text;
  }
};

// Both commands that save adapter content to a file the user names.
const std::vector<std::vector<std::string>> kSavingCommands = {
    {"-i", "1", "nvm", "--dump", "-o", "0", "--length", "0x80", "-f"},
    {"-i", "1", "nvm", "--dir_read", "-t", "FRU", "-f"},
};

TEST_F(OutputFiles, SpecialTargetsAreWrittenInPlaceAndFoldersRefused) {
  for (auto args : kSavingCommands) {
    const std::string label = args[3];
    fs::remove_all(box.WorkDir);
    fs::create_directories(box.WorkDir);

    // A link to a device that is always full: followed, written in place, the error reported,
    // and the link (and the device behind it) left as they were.
    fs::create_symlink("/dev/full", box.Path("full.lnk"));
    args.push_back("full.lnk");
    E2eResult r = box.Run(args);
    EXPECT_NE(0, r.ExitStatus) << label;
    EXPECT_TRUE(Has(All(r), "Unable to write 'full.lnk': No space left on device.")) << label << All(r);
    EXPECT_TRUE(fs::is_symlink(box.Path("full.lnk"))) << label;
    EXPECT_TRUE(fs::is_character_file("/dev/full")) << label;

    // A folder is refused in words and left empty.
    fs::create_directory(box.Path("folder"));
    args.back() = "folder";
    r = box.Run(args);
    EXPECT_NE(0, r.ExitStatus) << label;
    EXPECT_TRUE(Has(All(r), "'folder' is a folder; name a file instead.")) << label << All(r);
    EXPECT_TRUE(fs::is_empty(box.Path("folder"))) << label;

    // A FIFO receives the bytes and stays a FIFO.
    int reader = OpenFifo("pipe");
    args.back() = "pipe";
    r = box.Run(args);
    EXPECT_EQ(0, r.ExitStatus) << label << All(r);
    std::string piped = Drain(reader);
    EXPECT_EQ(0x80u, piped.size()) << label;
    EXPECT_TRUE(fs::is_fifo(box.Path("pipe"))) << label;

    // A link to a regular file is not followed: refused in words, the file behind it unchanged.
    box.WriteFile("real.bin", "old");
    fs::create_symlink("real.bin", box.Path("real.lnk"));
    args.back() = "real.lnk";
    r = box.Run(args);
    EXPECT_NE(0, r.ExitStatus) << label << All(r);
    EXPECT_TRUE(Has(All(r), "'real.lnk' is a symbolic link; it is not followed")) << label << All(r);
    EXPECT_TRUE(fs::is_symlink(box.Path("real.lnk"))) << label;
    EXPECT_EQ("old", box.ReadFile("real.bin")) << label;

    // Nothing else was left in the folder (no temporary files).
    EXPECT_EQ((std::set<std::string>{"folder", "full.lnk", "pipe", "real.bin", "real.lnk"}), Names(box.WorkDir))
        << label;
  }
}

// Runs the program with a file size limit (for the child only: it inherits it across fork).
E2eResult RunWithFileSizeLimit(const E2eSandbox& box, const std::vector<std::string>& args, rlim_t limit) {
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  limited.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &limited);
  E2eResult r = box.Run(args);
  setrlimit(RLIMIT_FSIZE, &saved);
  return r;
}

TEST_F(OutputFiles, JsonFileIsReplacedOnlyByACompleteDocument) {
  const std::vector<std::string> list = {"-i", "1", "nvm", "--list"};
  auto withJson = [&](const std::string& target) {
    std::vector<std::string> args = {"--json", target};
    args.insert(args.end(), list.begin(), list.end());
    return args;
  };
  box.WriteFile("out.json", "{\"previous\": true}\n");

  // The document (several KiB) does not fit under the limit: the run fails, the old file stays.
  E2eResult r = RunWithFileSizeLimit(box, withJson("out.json"), 4096);
  EXPECT_NE(0, r.ExitStatus) << All(r);
  EXPECT_EQ(0, r.Signal);
  EXPECT_TRUE(Has(All(r), "Unable to write 'out.json': File too large. The existing file was left unchanged.")) << All(r);
  EXPECT_EQ("{\"previous\": true}\n", box.ReadFile("out.json"));
  EXPECT_EQ(std::set<std::string>{"out.json"}, Names(box.WorkDir));

  // A folder is refused in words before anything runs (a name without "." or "/" would be
  // taken for a command).
  fs::create_directory(box.Path("folder"));
  r = box.Run(withJson("./folder"));
  EXPECT_NE(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(All(r), "'./folder' is a folder; name a file instead.")) << All(r);

  // A full device behind a link: the run fails and the link stays.
  fs::create_symlink("/dev/full", box.Path("full.json"));
  r = box.Run(withJson("full.json"));
  EXPECT_NE(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(All(r), "No space left on device")) << All(r);
  EXPECT_TRUE(fs::is_symlink(box.Path("full.json")));

  // Success replaces the old file with a whole document; the standard output still works.
  r = box.Run(withJson("out.json"));
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("pkgLog", nlohmann::json::parse(box.ReadFile("out.json"))["velmar"]["collections"]["nvmlist"]["Adapter 1"]
                                                                         ["item 0"]["type"]);
  r = box.Run(withJson("/dev/stdout"));
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "\"nvmlist\"")) << r.Out;
}

TEST_F(OutputFiles, InterruptedDumpLeavesNoTemporaryFile) {
  // A full flash dump takes long enough to be interrupted while its temporary file exists; a
  // run that finished first is simply tried again.
  for (int sig : {SIGINT, SIGTERM}) {
    bool interrupted = false;
    for (int attempt = 0; attempt < 20 && !interrupted; ++attempt) {
      fs::remove_all(box.WorkDir);
      fs::create_directories(box.WorkDir);
      pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (chdir(box.WorkDir.c_str()) != 0) _exit(126);
        setenv("VELMAR_SIM_DIR", box.SimDir.c_str(), 1);
        setenv("HOME", box.Root.c_str(), 1);
        execl(VELMAR_BINARY, VELMAR_BINARY, "-i", "1", "nvm", "--dump", "-f", "dump.bin", static_cast<char*>(nullptr));
        _exit(127);
      }
      bool seen = false;
      auto start = std::chrono::steady_clock::now();
      while (!seen && std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
        seen = !Names(box.WorkDir).empty();
        if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      if (seen) kill(pid, sig);
      int status = 0;
      waitpid(pid, &status, 0);
      if (!WIFSIGNALED(status)) continue;  // finished before the signal came
      interrupted = true;
      EXPECT_EQ(sig, WTERMSIG(status));
      // The finished dump may stay if the signal came just after it; nothing else may.
      for (const std::string& name : Names(box.WorkDir)) EXPECT_EQ("dump.bin", name) << "signal " << sig;
    }
    EXPECT_TRUE(interrupted) << "signal " << sig;
  }
}

// ---- inputs ----

TEST_F(OutputFiles, LogOverwriteTouchesOnlyTheLogInUse) {
  fs::create_directory(box.Path("folder"));
  box.WriteFile("other.txt", "keep me");
  struct Case {
    std::string Ini;
    std::string Keeps;  // a name that must still exist afterwards
  } cases[] = {
      // Logging off: nothing is in use, nothing is deleted.
      {"DEBUG_LOG_FILE=other.txt\nDEBUG_LOG_OVERWRITE=0\n", "other.txt"},
      {"DEBUG_LOG_FILE=folder\nDEBUG_LOG_OVERWRITE=0\n", "folder"},
      // Logging on: a folder is not a log and stays.
      {"DEBUG_LOG_LEVEL_ALL=1\nDEBUG_LOG_FILE=folder\nDEBUG_LOG_OVERWRITE=0\n", "folder"},
  };
  for (const Case& c : cases) {
    box.WriteFile("velmarlog.ini", c.Ini);
    E2eResult r = box.Run({"-i", "1", "nvm", "--verify"});
    EXPECT_EQ(0, r.ExitStatus) << c.Ini << All(r);
    EXPECT_TRUE(fs::exists(box.Path(c.Keeps))) << c.Ini;
  }
  EXPECT_EQ("keep me", box.ReadFile("other.txt"));

  // The log this run writes is started afresh.
  box.WriteFile("run.log", "stale line\n");
  box.WriteFile("velmarlog.ini", "DEBUG_LOG_LEVEL_ALL=1\nDEBUG_LOG_FILE=run.log\nDEBUG_LOG_OVERWRITE=0\n");
  E2eResult r = box.Run({"-i", "1", "nvm", "--verify"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  std::string log = box.ReadFile("run.log");
  EXPECT_FALSE(Has(log, "stale line"));
  EXPECT_TRUE(Has(log, "=== Log started at ")) << log;
}

TEST_F(OutputFiles, ConfigurationAndBatchInputsMustBePlainFilesOfBoundedSize) {
  // Each would have blocked (FIFO without writer), read forever (/dev/zero) or been read whole.
  ASSERT_EQ(0, mkfifo(box.Path("fifo").c_str(), 0600));
  fs::create_symlink("/dev/zero", box.Path("zero"));
  box.WriteFile("huge.ini", std::string((1u << 20) + 1, '#'));
  box.WriteFile("huge.txt", std::string(0x200001, '#'));
  const std::vector<std::string> verify = {"-i", "1", "nvm", "--verify"};
  const std::string ignored = " The logging configuration in it is ignored.";
  struct Case {
    std::string Ini;  // what velmarlog.ini links to; empty: no velmarlog.ini
    std::vector<std::string> Args;
    int Exit;
    std::string Message;
  } cases[] = {
      {"fifo", verify, 0, "velmarlog.ini' is not a regular file." + ignored},
      {"zero", verify, 0, "velmarlog.ini' is not a regular file." + ignored},
      {"huge.ini", verify, 0, "velmarlog.ini' is larger than 1048576 bytes." + ignored},
      {"", {"-i", "1", "--batch", "fifo"}, 1, "Invalid file 'fifo' specified. It is not a regular file."},
      {"", {"-i", "1", "--batch", "/dev/zero"}, 1, "Invalid file '/dev/zero' specified. It is not a regular file."},
      {"", {"-i", "1", "--batch", "huge.txt"}, 1,
       "Invalid file 'huge.txt' specified. Invalid file length or Max size supported is '2097152' bytes."},
  };
  for (const Case& c : cases) {
    const std::string label = c.Ini + " " + c.Args.back();
    fs::remove(box.Path("velmarlog.ini"));
    if (!c.Ini.empty()) fs::create_symlink(c.Ini, box.Path("velmarlog.ini"));
    E2eResult r = RunBriefly(c.Args);
    EXPECT_FALSE(r.TimedOut) << label;
    EXPECT_EQ(c.Exit, r.ExitStatus) << label << All(r);
    EXPECT_TRUE(Has(All(r), c.Message)) << label << All(r);
  }
}

TEST_F(OutputFiles, EveryFileInputRefusesAFifoInsteadOfWaitingForAWriter) {
  ASSERT_EQ(0, mkfifo(box.Path("fifo").c_str(), 0600));
  box.WriteFile("claims.json", "{\"supported-claims\": {\"fwcli\": \"2\"}}\n");
  const std::vector<std::vector<std::string>> inputs = {
      {"-i", "1", "nvm", "--dir_write", "-t", "MBA", "-f", "fifo"},
      {"-i", "1", "nvm", "--dir_write", "-t", "VPD", "-f", "fifo"},
      {"-i", "1", "fw", "--update", "-y", "-f", "fifo"},
      {"nvm", "--verify", "-f", "fifo"},
      {"nvm", "--view", "-f", "fifo"},
      {"-i", "1", "debug", "-K", "-G", "-f", "fifo", "-o", "u.cbor"},
      {"-i", "1", "debug", "-K", "-I", "-N", "fifo", "-f", "claims.json", "-o", "s.cbor"},
      {"-i", "1", "debug", "-K", "-E", "-f", "fifo"},
  };
  for (const auto& args : inputs) {
    std::string label;
    for (const std::string& word : args) label += word + " ";
    E2eResult r = RunBriefly(args);
    EXPECT_FALSE(r.TimedOut) << label;
    EXPECT_NE(0, r.ExitStatus) << label << All(r);
    EXPECT_TRUE(fs::is_fifo(box.Path("fifo"))) << label;
  }
  EXPECT_EQ((std::set<std::string>{"claims.json", "fifo"}), Names(box.WorkDir));
}

TEST_F(OutputFiles, FullDiskNamesTheFailedWriteAndItsReason) {
  fs::create_symlink("/dev/full", box.Path("full.lnk"));
  const struct {
    std::vector<std::string> Args;
    std::string Wrong;  // a cause that is not the one
  } cases[] = {
      {{"-i", "1", "nvm", "--saveoptions", "-f", "full.lnk"}, "Can't open profile file"},
      {{"--json", "full.lnk", "-i", "1", "nvm", "--list"}, "does not have to write access"},
  };
  for (const auto& c : cases) {
    E2eResult r = box.Run(c.Args);
    EXPECT_NE(0, r.ExitStatus) << c.Wrong;
    EXPECT_TRUE(Has(All(r), "Unable to write 'full.lnk': No space left on device.")) << All(r);
    EXPECT_FALSE(Has(All(r), c.Wrong)) << All(r);
  }
}

// Processor time of the program runs waited for so far (immune to how busy the machine is).
double ChildCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(OutputFiles, ConfigurationWithManySectionsIsReadQuickly) {
  // 40,000 sections of one key each (about 0.9 MB); the keys that matter come last, so the log
  // only appears when the whole file was read.
  std::string ini;
  for (int i = 0; i < 40000; ++i) ini += "[section" + std::to_string(i) + "]\nKEY=value\n";
  ini += "[last]\nDEBUG_LOG_LEVEL_ALL=1\nDEBUG_LOG_FILE=many.log\n";
  ASSERT_LT(ini.size(), 1u << 20);

  double before = ChildCpuSeconds();
  E2eResult r = box.Run({"-i", "1", "nvm", "--verify"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  double plain = ChildCpuSeconds() - before;

  box.WriteFile("velmarlog.ini", ini);
  before = ChildCpuSeconds();
  r = box.Run({"-i", "1", "nvm", "--verify"});
  double configured = ChildCpuSeconds() - before;
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(fs::exists(box.Path("many.log")));
  // The file is read twice per run (front end and library); a reader that rescans earlier
  // entries for every section spends many seconds here.
  EXPECT_LT(configured - plain, 3.0) << "plain run " << plain << " s, configured run " << configured << " s";
}

}  // namespace
#endif  // _WIN32
