// The Windows host services: time, folders, the console (UTF-8 both ways), child processes in a
// job object, and the whole 32-bit exit status.
#include <windows.h>
#include <io.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_paths.h"
#include "tamsel_lib/platform/host_windows_text.h"

std::wstring HostWide(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string HostUtf8(const wchar_t* utf16, size_t length) {
  if (!utf16 || length == 0) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, utf16, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16, static_cast<int>(length), s.data(), n, nullptr, nullptr);
  return s;
}

int HostErrnoOf(uint32_t e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    default:
      return EIO;
  }
}

namespace {

// Console text is UTF-8 both ways, and the standard streams never turn "\n" into "\r\n" or stop
// at Ctrl-Z: what the program prints is what the Linux build prints.
struct ConsoleSetup {
  ConsoleSetup() {
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Crash dialogs would hang an unattended run.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  }
};
ConsoleSetup gConsoleSetup;

// Quotes one argument the way the C runtime's command-line parser reads it back.
void AppendQuoted(std::wstring& line, const std::wstring& arg) {
  if (!line.empty()) line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += arg;
    return;
  }
  line += L'"';
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    if (c == L'"') line.append(slashes * 2 + 1, L'\\');
    else line.append(slashes, L'\\');
    slashes = 0;
    line += c;
  }
  line.append(slashes * 2, L'\\');
  line += L'"';
}

struct Child {
  HANDLE Process = nullptr;
  HANDLE Job = nullptr;
};

class WindowsHostServices final : public HostServices {
 public:
  uint64_t TickMs() override { return GetTickCount64(); }

  void SleepMs(uint32_t ms) override { Sleep(ms); }

  HostLocalTime LocalTime() override {
    FILETIME ft{};
    GetSystemTimePreciseAsFileTime(&ft);
    ULARGE_INTEGER u{};
    u.LowPart = ft.dwLowDateTime;
    u.HighPart = ft.dwHighDateTime;
    const uint64_t since1601 = u.QuadPart / 10000u;  // milliseconds
    const int64_t epochMs = static_cast<int64_t>(since1601) - 11644473600000LL;
    HostLocalTime r;
    r.EpochSeconds = epochMs / 1000;
    r.Millisecond = static_cast<int>(epochMs % 1000);
    std::tm t{};
    if (HostCalendarTime(r.EpochSeconds, true, &t)) {
      r.Year = t.tm_year + 1900;
      r.Month = t.tm_mon + 1;
      r.Day = t.tm_mday;
      r.Hour = t.tm_hour;
      r.Minute = t.tm_min;
      r.Second = t.tm_sec;
      r.WeekDay = t.tm_wday;
      std::tm g{};
      if (HostCalendarTime(r.EpochSeconds, false, &g)) {
        g.tm_isdst = 0;
        std::tm l = t;
        l.tm_isdst = 0;
        r.UtcOffsetMinutes = static_cast<int32_t>((_mkgmtime(&l) - _mkgmtime(&g)) / 60);
      }
    }
    return r;
  }

  HostOsVersion OsVersion() override {
    // GetVersionEx lies to programs without a compatibility manifest; the kernel's own call does not.
    HostOsVersion v;
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof info;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto fn = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                    : nullptr;
    if (fn && fn(&info) == 0) {
      v.Major = info.dwMajorVersion;
      v.Minor = info.dwMinorVersion;
      v.Build = info.dwBuildNumber;
      v.Server = info.wProductType != VER_NT_WORKSTATION;
    }
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, KEY_READ, &key) ==
        ERROR_SUCCESS) {
      wchar_t name[256] = {};
      DWORD size = sizeof name - sizeof(wchar_t), type = 0;
      if (RegQueryValueExW(key, L"ProductName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) == ERROR_SUCCESS &&
          type == REG_SZ)
        v.Name = HostUtf8(name, wcsnlen(name, 255));
      RegCloseKey(key);
    }
    return v;
  }

  std::string ComputerName() override {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &n)) return std::string();
    return HostUtf8(name, n);
  }

  uint32_t ProcessId() override { return GetCurrentProcessId(); }

  std::string CurrentDirectory() override {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return ".";
    std::wstring w(n, L'\0');
    n = GetCurrentDirectoryW(n, w.data());
    w.resize(n);
    return HostUtf8(w);
  }

  std::string ExecutablePath() override {
    std::wstring w(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, w.data(), static_cast<DWORD>(w.size()));
    if (n == 0 || n >= w.size()) return std::string();
    w.resize(n);
    return HostUtf8(w);
  }

  // The system's temporary folder for this user, without its trailing separator.
  std::string TempDirectory() override {
    wchar_t buf[MAX_PATH + 2] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH + 1) return "C:\\Windows\\Temp";
    std::string t = HostUtf8(buf, n);
    while (t.size() > 3 && (t.back() == '\\' || t.back() == '/')) t.pop_back();
    return t;
  }

  bool GetEnvironment(const char* name, std::string& value) override {
    std::wstring w = HostWide(name);
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetEnvironmentVariableW(w.c_str(), nullptr, 0);
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return false;
      value.clear();
      return true;
    }
    std::wstring v(n, L'\0');
    n = GetEnvironmentVariableW(w.c_str(), v.data(), n);
    v.resize(n);
    value = HostUtf8(v);
    return true;
  }

  bool CreateDirectories(const std::string& path) override {
    if (path.empty()) return false;
    for (size_t at = 1; at <= path.size(); ++at) {
      if (at < path.size() && !HostIsPathSeparator(path[at])) continue;
      std::string part = path.substr(0, at);
      if (part.size() == 2 && part[1] == ':') continue;  // a drive
      if (HostIsFolder(part.c_str())) continue;
      CreateDirectoryW(HostWide(part).c_str(), nullptr);
    }
    return HostIsFolder(path.c_str());
  }

  bool StdoutIsTerminal() override { return IsConsole(STD_OUTPUT_HANDLE); }

  HostReadResult ReadConsoleLine(std::string& line, size_t maxChars, bool& truncated) override {
    line.clear();
    truncated = false;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (in != INVALID_HANDLE_VALUE && GetConsoleMode(in, &mode)) return ReadFromConsole(in, line, maxChars, truncated);
    for (;;) {
      int c = std::fgetc(stdin);
      if (c == EOF) {
        if (std::ferror(stdin)) {
          std::clearerr(stdin);
          return HostReadResult::Error;
        }
        return (line.empty() && !truncated) ? HostReadResult::EndOfInput : HostReadResult::Line;
      }
      if (c == '\n') break;
      if (line.size() < maxChars)
        line.push_back(static_cast<char>(c));
      else
        truncated = true;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return HostReadResult::Line;
  }

  bool ConsoleIsTerminal() override { return IsConsole(STD_INPUT_HANDLE) && IsConsole(STD_OUTPUT_HANDLE); }

  HostChildResult RunChild(const std::vector<std::string>& argv, const std::string& outputFile,
                           uint32_t timeoutMs) override {
    HostChildResult r;
    int64_t child = StartChild(argv, outputFile, true);
    if (child < 0) return r;
    return WaitChild(child, timeoutMs);
  }

  // The child runs in a job object that ends it (and anything it started) with this process or
  // on a time-out; its output file is created new and never through a link.
  int64_t StartChild(const std::vector<std::string>& argv, const std::string& outputFile, bool errorsToo) override {
    if (argv.empty()) return -1;
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out = INVALID_HANDLE_VALUE;
    if (!outputFile.empty()) {
      out = CreateFileW(HostWide(outputFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &inherit,
                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (out == INVALID_HANDLE_VALUE) return -1;
    }
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
    std::wstring line;
    for (const auto& a : argv) AppendQuoted(line, HostWide(a));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nul;
    si.hStdOutput = out != INVALID_HANDLE_VALUE ? out : GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = (out != INVALID_HANDLE_VALUE && errorsToo) ? out : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    std::fflush(nullptr);
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (job) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    const std::wstring app = HostWide(argv[0]);
    BOOL ok = CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED | CREATE_NO_WINDOW,
                             nullptr, nullptr, &si, &pi);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!ok) {
      if (job) CloseHandle(job);
      return -1;
    }
    if (job) AssignProcessToJobObject(job, pi.hProcess);
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    for (int i = 0; i < kChildren; ++i) {
      if (children_[i].Process) continue;
      children_[i].Process = pi.hProcess;
      children_[i].Job = job;
      return i + 1;
    }
    // No room to keep it: it runs detached (the job still ends it with this process).
    CloseHandle(pi.hProcess);
    return -1;
  }

  HostChildResult WaitChild(int64_t child, uint32_t timeoutMs) override {
    HostChildResult r;
    if (child <= 0 || child > kChildren || !children_[child - 1].Process) return r;
    Child& c = children_[child - 1];
    r.Started = true;
    DWORD w = WaitForSingleObject(c.Process, timeoutMs);
    if (w == WAIT_OBJECT_0) {
      DWORD code = 0;
      if (GetExitCodeProcess(c.Process, &code)) r.ExitCode = static_cast<int>(code);
    } else {
      if (c.Job) TerminateJobObject(c.Job, 1);
      TerminateProcess(c.Process, 1);
      WaitForSingleObject(c.Process, INFINITE);
      r.TimedOut = true;
    }
    CloseHandle(c.Process);
    if (c.Job) CloseHandle(c.Job);
    c = Child{};
    return r;
  }

  std::string MakeTempDirectory(const char* prefix) override {
    const std::string base = TempDirectory() + "\\" + (prefix ? prefix : "");
    for (int attempt = 0; attempt < 100; ++attempt) {
      uint32_t r[2] = {};
      if (BCryptRandom(r, sizeof r)) continue;
      char tail[24];
      std::snprintf(tail, sizeof tail, "%08x%04x", r[0], r[1] & 0xFFFFu);
      std::string path = base + tail;
      if (HostMakeFolder(path.c_str(), true)) return path;
      if (errno != EEXIST) return std::string();
    }
    return std::string();
  }

  // Windows keeps all 32 bits of the status: scripts see the program's own status code.
  [[noreturn]] void ExitProcess(uint32_t status) override {
    std::fflush(nullptr);
    std::exit(HostExitCode(status));
  }

 private:
  static constexpr int kChildren = 16;
  Child children_[kChildren];

  static bool IsConsole(DWORD which) {
    HANDLE h = GetStdHandle(which);
    DWORD mode = 0;
    return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode);
  }

  static bool BCryptRandom(void* bytes, size_t length);

  static HostReadResult ReadFromConsole(HANDLE in, std::string& line, size_t maxChars, bool& truncated) {
    std::wstring text;
    for (;;) {
      wchar_t buf[256];
      DWORD got = 0;
      if (!ReadConsoleW(in, buf, 256, &got, nullptr)) return HostReadResult::Error;
      if (got == 0) return text.empty() ? HostReadResult::EndOfInput : HostReadResult::Line;
      text.append(buf, got);
      size_t nl = text.find(L'\n');
      if (nl != std::wstring::npos) {
        text.resize(nl);
        break;
      }
      // Ctrl-Z at the start of a line ends the input, as it does for the C runtime.
      if (text.size() >= 1 && text[0] == 0x1A) return HostReadResult::EndOfInput;
    }
    if (!text.empty() && text.back() == L'\r') text.pop_back();
    line = HostUtf8(text);
    if (line.size() > maxChars) {
      line.resize(maxChars);
      truncated = true;
    }
    return HostReadResult::Line;
  }
};

WindowsHostServices gWindowsHost;
HostServices* gHost = nullptr;

}  // namespace

#include <bcrypt.h>
bool WindowsHostServices::BCryptRandom(void* bytes, size_t length) {
  return BCryptGenRandom(nullptr, static_cast<PUCHAR>(bytes), static_cast<ULONG>(length),
                         BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0;
}

HostServices& SystemHost() { return gWindowsHost; }
HostServices& Host() { return gHost ? *gHost : gWindowsHost; }
void SetHost(HostServices* host) { gHost = host; }

int HostExitByte(uint32_t status) {
  if (status == 0) return 0;
  uint32_t low = status & 0xFFu;
  return low ? static_cast<int>(low) : 255;
}

int HostExitCode(uint32_t status) { return static_cast<int>(status); }
