#include "tamsel_lib/platform/host.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// PRETTY_NAME of an os-release file, else NAME and VERSION_ID; quotes removed. Empty when the
// file is missing or names nothing.
std::string OsReleaseName(const char* path) {
  std::FILE* f = std::fopen(path, "re");
  if (!f) return std::string();
  std::string pretty, name, version;
  char line[512];
  // Bounds the work to 200 reads of at most 511 characters; a longer line arrives in pieces, and a
  // piece without '=' is skipped.
  for (int n = 0; n < 200 && std::fgets(line, sizeof line, f); ++n) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t eq = text.find('=');
    if (eq == std::string::npos) continue;
    std::string key = text.substr(0, eq), value = text.substr(eq + 1);
    // The length check keeps a lone quote from counting as both the opening and the closing one,
    // where size() - 2 would wrap.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (key == "PRETTY_NAME") pretty = value;
    else if (key == "NAME") name = value;
    else if (key == "VERSION_ID") version = value;
  }
  std::fclose(f);
  if (!pretty.empty()) return pretty;
  if (!name.empty() && !version.empty()) return name + " " + version;
  return name;
}

class LinuxHostServices final : public HostServices {
 public:
  uint64_t TickMs() override {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 12 s and 345678901 ns give 12345. The monotonic clock ignores changes to the system time,
    // which WaitChild's subtraction relies on.
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }

  void SleepMs(uint32_t ms) override {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep stores the unslept time back into ts, so a signal does not shorten or restart the
    // whole wait.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }

  HostLocalTime LocalTime() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    localtime_r(&ts.tv_sec, &t);
    HostLocalTime r;
    r.Year = t.tm_year + 1900;
    r.Month = t.tm_mon + 1;
    r.Day = t.tm_mday;
    r.Hour = t.tm_hour;
    r.Minute = t.tm_min;
    r.Second = t.tm_sec;
    r.Millisecond = static_cast<int>(ts.tv_nsec / 1000000L);
    r.WeekDay = t.tm_wday;
    // tm_gmtoff is in seconds east of UTC: 19800 becomes 330 minutes.
    r.UtcOffsetMinutes = static_cast<int32_t>(t.tm_gmtoff / 60);
    r.EpochSeconds = ts.tv_sec;
    return r;
  }

  HostOsVersion OsVersion() override {
    // The kernel release gives the numbers; the distribution's release file gives the name.
    HostOsVersion v;
    utsname u{};
    if (uname(&u) == 0) {
      unsigned major = 0, minor = 0, build = 0;
      // One number is enough: "6.1.0-13-amd64" gives 6, 1, 0, while "6.8-rc1" stops after 6 and 8
      // and leaves build at 0.
      if (std::sscanf(u.release, "%u.%u.%u", &major, &minor, &build) >= 1) {
        v.Major = major;
        v.Minor = minor;
        v.Build = build;
      }
    }
    v.Name = OsReleaseName("/etc/os-release");
    if (v.Name.empty()) v.Name = OsReleaseName("/usr/lib/os-release");
    return v;
  }

  std::string ComputerName() override {
    char name[256] = {};
    // The last byte is held back and stays zero, so the name is terminated even if it was cut.
    if (gethostname(name, sizeof name - 1) != 0) return std::string();
    return name;
  }

  uint32_t ProcessId() override { return static_cast<uint32_t>(getpid()); }

  std::string CurrentDirectory() override {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
  }

  std::string ExecutablePath() override {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    // readlink writes no terminator, so the string is built from the returned length.
    return std::string(buf, static_cast<size_t>(n));
  }

  // The user's own choice of scratch space (an absolute TMPDIR), else /tmp.
  std::string TempDirectory() override {
    const char* chosen = std::getenv("TMPDIR");
    return chosen != nullptr && chosen[0] == '/' ? std::string(chosen) : std::string("/tmp");
  }

  bool GetEnvironment(const char* name, std::string& value) override {
    const char* v = std::getenv(name);
    if (!v) return false;
    value = v;
    return true;
  }

  bool CreateDirectories(const std::string& path) override {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Success means the folder exists afterwards, since create_directories also returns false for
    // one that was already there.
    return std::filesystem::is_directory(path, ec);
  }

  bool StdoutIsTerminal() override { return isatty(STDOUT_FILENO) == 1; }

  HostReadResult ReadConsoleLine(std::string& line, size_t maxChars, bool& truncated) override {
    line.clear();
    truncated = false;
    for (;;) {
      int c = std::fgetc(stdin);
      if (c == EOF) {
        if (std::ferror(stdin)) {
          std::clearerr(stdin);
          return HostReadResult::Error;
        }
        // Input that ends without a newline still counts as a line; only an end with nothing read
        // is EndOfInput.
        return (line.empty() && !truncated) ? HostReadResult::EndOfInput : HostReadResult::Line;
      }
      if (c == '\n') break;
      // Excess characters are read and dropped up to the newline, so the next call starts on a
      // fresh line: with maxChars 3, "hello" gives "hel" and truncated.
      if (line.size() < maxChars)
        line.push_back(static_cast<char>(c));
      else
        truncated = true;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return HostReadResult::Line;
  }

  bool ConsoleIsTerminal() override { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

  HostChildResult RunChild(const std::vector<std::string>& argv, const std::string& outputFile,
                           uint32_t timeoutMs) override {
    HostChildResult r;
    int64_t child = StartChild(argv, outputFile, true);
    if (child < 0) return r;
    return WaitChild(child, timeoutMs);
  }

  int64_t StartChild(const std::vector<std::string>& argv, const std::string& outputFile, bool errorsToo) override {
    if (argv.empty()) return -1;
    int outFd = -1;
    if (!outputFile.empty()) {
      // O_EXCL makes the start fail if the output file already exists.
      outFd = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (outFd < 0) return -1;
    }
    int inFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Writes out the parent's pending text first, so it comes before the child's on a shared
    // stream.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // Descriptors made by dup2 lack the close-on-exec flag, so they survive execv while the
      // originals close.
      if (inFd >= 0) dup2(inFd, STDIN_FILENO);
      if (outFd >= 0) {
        dup2(outFd, STDOUT_FILENO);
        if (errorsToo) dup2(outFd, STDERR_FILENO);
      }
      execv(args[0], args.data());
      // _exit skips the exit handlers and stdio buffers copied from the parent. A failed execv
      // therefore shows up as exit code 127 from WaitChild, not as -1 from StartChild.
      _exit(127);
    }
    if (outFd >= 0) close(outFd);
    if (inFd >= 0) close(inFd);
    return pid > 0 ? static_cast<int64_t>(pid) : -1;
  }

  HostChildResult WaitChild(int64_t child, uint32_t timeoutMs) override {
    HostChildResult r;
    if (child <= 0) return r;
    const pid_t pid = static_cast<pid_t>(child);
    r.Started = true;
    const uint64_t start = TickMs();
    for (;;) {
      int st = 0;
      pid_t w = waitpid(pid, &st, WNOHANG);
      if (w == pid) {
        // A child ended by a signal has no exit status and is reported as -1.
        r.ExitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return r;
      }
      if (w < 0 && errno != EINTR) return r;
      // Checked after the poll, so a timeout of 0 still accepts a child that has already ended.
      if (TickMs() - start >= timeoutMs) {
        kill(pid, SIGKILL);
        // Blocks until the killed child is reaped, so no zombie remains.
        while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
        }
        r.TimedOut = true;
        return r;
      }
      SleepMs(2);
    }
  }

  std::string MakeTempDirectory(const char* prefix) override {
    std::string pattern = TempDirectory() + "/" + (prefix ? prefix : "") + "XXXXXX";
    // mkdtemp replaces the X characters inside pattern itself, which is then the finished path.
    if (mkdtemp(pattern.data()) == nullptr) return std::string();  // mode 0700
    return pattern;
  }

  [[noreturn]] void ExitProcess(uint32_t status) override {
    std::fflush(nullptr);
    std::exit(HostExitCode(status));
  }
};

LinuxHostServices gLinuxHost;
HostServices* gHost = nullptr;

}  // namespace

HostServices& SystemHost() { return gLinuxHost; }
HostServices& Host() { return gHost ? *gHost : gLinuxHost; }
void SetHost(HostServices* host) { gHost = host; }

int HostExitCode(uint32_t status) { return HostExitByte(status); }

// An exit status keeps only its low 8 bits, so a nonzero status such as 256 would look like
// success; it becomes 255 instead, while 259 gives 3.
int HostExitByte(uint32_t status) {
  if (status == 0) return 0;
  uint32_t low = status & 0xFFu;
  return low ? static_cast<int>(low) : 255;
}
