#pragma once
// Host services: everything the program needs from the operating system that is not the adapter
// (time, sleeping, folders, console input, child processes, ending the process). The program
// reaches these only through Host(), so tests and the simulated host can replace them.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

struct HostLocalTime {
  int Year = 0;         // e.g. 2026
  int Month = 0;        // 1..12
  int Day = 0;          // 1..31
  int Hour = 0;         // 0..23
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
  int WeekDay = 0;      // 0 = Sunday
  int32_t UtcOffsetMinutes = 0;  // local time minus UTC
  int64_t EpochSeconds = 0;      // the same instant as seconds since 1970-01-01 UTC
};

struct HostOsVersion {
  uint32_t Major = 0;
  uint32_t Minor = 0;
  uint32_t Build = 0;
  bool Server = false;
  std::string Name;  // the release as the host names it, e.g. "Debian GNU/Linux 12"; may be empty
};

enum class HostReadResult { Line, EndOfInput, Error };

struct HostChildResult {
  bool Started = false;
  bool TimedOut = false;  // the child was killed after the time-out
  int ExitCode = -1;
};

class HostServices {
 public:
  virtual ~HostServices() = default;

  // Time.
  virtual uint64_t TickMs() = 0;              // monotonic milliseconds
  virtual void SleepMs(uint32_t ms) = 0;
  virtual HostLocalTime LocalTime() = 0;
  virtual HostOsVersion OsVersion() = 0;
  virtual std::string ComputerName() = 0;
  virtual uint32_t ProcessId() = 0;

  // Folders and environment.
  virtual std::string CurrentDirectory() = 0;
  virtual std::string ExecutablePath() = 0;
  virtual std::string TempDirectory() = 0;
  virtual bool GetEnvironment(const char* name, std::string& value) = 0;
  virtual bool CreateDirectories(const std::string& path) = 0;

  // Console input: one line without its line end. At most maxChars characters are kept; when
  // the line was longer the rest is drained and `truncated` is set.
  virtual HostReadResult ReadConsoleLine(std::string& line, size_t maxChars, bool& truncated) = 0;
  // Whether standard output is a terminal (progress characters are only for a person watching).
  virtual bool StdoutIsTerminal() { return false; }
  // Whether the console's input and output are both a terminal (a prompt may then offer line
  // editing instead of ReadConsoleLine).
  virtual bool ConsoleIsTerminal() = 0;

  // Runs a program (argv[0] is its path, no shell) with standard output and error written to
  // outputFile (empty: inherited), waits at most timeoutMs and kills it after that.
  virtual HostChildResult RunChild(const std::vector<std::string>& argv, const std::string& outputFile,
                                   uint32_t timeoutMs) = 0;

  // Starts a program (argv[0] is its path, no shell) without waiting: standard input from
  // /dev/null, standard output (and with errorsToo standard error) into outputFile, which is
  // created new, never through a link. Returns the child's id, or -1 when it could not start.
  virtual int64_t StartChild(const std::vector<std::string>& argv, const std::string& outputFile,
                             bool errorsToo) = 0;
  // Waits at most timeoutMs for a started child; one still running then is killed. Either way
  // the child is reaped before this returns, so its output file is complete and closed.
  virtual HostChildResult WaitChild(int64_t child, uint32_t timeoutMs) = 0;
  // A new folder only this user can enter, named prefix plus a unique part, in the temporary
  // folder; empty when it cannot be made.
  virtual std::string MakeTempDirectory(const char* prefix) = 0;

  // Ends the process with the given status (after flushing and the registered exit handlers).
  [[noreturn]] virtual void ExitProcess(uint32_t status) = 0;
};

// The process-wide host. By default the Linux host; SetHost replaces it (nullptr restores).
HostServices& Host();
void SetHost(HostServices* host);

// The system's own implementation (Linux or Windows), for wrappers that change only some
// services. LinuxHost is its older name.
HostServices& SystemHost();
inline HostServices& LinuxHost() { return SystemHost(); }

// Every service forwarded to the Linux host; a wrapper overrides only the services it changes.
class LinuxForwardingHost : public HostServices {
 public:
  uint64_t TickMs() override { return LinuxHost().TickMs(); }
  void SleepMs(uint32_t ms) override { LinuxHost().SleepMs(ms); }
  HostLocalTime LocalTime() override { return LinuxHost().LocalTime(); }
  HostOsVersion OsVersion() override { return LinuxHost().OsVersion(); }
  std::string ComputerName() override { return LinuxHost().ComputerName(); }
  uint32_t ProcessId() override { return LinuxHost().ProcessId(); }
  std::string CurrentDirectory() override { return LinuxHost().CurrentDirectory(); }
  std::string ExecutablePath() override { return LinuxHost().ExecutablePath(); }
  std::string TempDirectory() override { return LinuxHost().TempDirectory(); }
  bool GetEnvironment(const char* name, std::string& value) override { return LinuxHost().GetEnvironment(name, value); }
  bool CreateDirectories(const std::string& path) override { return LinuxHost().CreateDirectories(path); }
  HostReadResult ReadConsoleLine(std::string& line, size_t maxChars, bool& truncated) override {
    return LinuxHost().ReadConsoleLine(line, maxChars, truncated);
  }
  bool StdoutIsTerminal() override { return LinuxHost().StdoutIsTerminal(); }
  bool ConsoleIsTerminal() override { return LinuxHost().ConsoleIsTerminal(); }
  HostChildResult RunChild(const std::vector<std::string>& argv, const std::string& outputFile,
                           uint32_t timeoutMs) override {
    return LinuxHost().RunChild(argv, outputFile, timeoutMs);
  }
  int64_t StartChild(const std::vector<std::string>& argv, const std::string& outputFile, bool errorsToo) override {
    return LinuxHost().StartChild(argv, outputFile, errorsToo);
  }
  HostChildResult WaitChild(int64_t child, uint32_t timeoutMs) override {
    return LinuxHost().WaitChild(child, timeoutMs);
  }
  std::string MakeTempDirectory(const char* prefix) override { return LinuxHost().MakeTempDirectory(prefix); }
  [[noreturn]] void ExitProcess(uint32_t status) override {
    LinuxHost().ExitProcess(status);
    std::abort();  // not reached: the call through the base is not known to end the process
  }
};

// The 8-bit process exit status for a 32-bit program status: the low byte, or 255 when the low
// byte is 0 but the status is not, so no failure ever exits 0.
int HostExitByte(uint32_t status);
// The process exit code for a program status: HostExitByte where exit statuses have 8 bits, the
// whole status on Windows, which keeps 32.
int HostExitCode(uint32_t status);
