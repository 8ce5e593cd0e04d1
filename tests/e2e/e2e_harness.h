#pragma once
// Runs the built program as a child process for end-to-end tests: arguments, standard input
// text, working folder and extra environment in; standard output, standard error and the exit
// status out. E2eSandbox gives each test a fresh temp folder with a working folder and a state
// folder for the simulated host (VELMAR_SIM_DIR).
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_paths.h"

#ifdef _WIN32
#include "tamsel_lib/platform/host_windows_text.h"
#else
extern char** environ;
#endif

struct E2eResult {
  std::string Out;
  std::string Err;
  int ExitStatus = -1;   // exit status byte, or -1 when the child did not exit normally
  int Signal = 0;        // the signal that ended it, if any
  bool TimedOut = false; // killed after the safety limit
};

struct E2eOptions {
  std::string Binary = VELMAR_BINARY;
  std::vector<std::string> Args;                           // without the program name
  std::string Stdin;                                       // written, then closed
  std::string WorkDir;                                     // empty: inherited
  std::vector<std::pair<std::string, std::string>> Env;    // added to or replacing inherited ones
  int SafetyLimitSeconds = 120;                            // guards against a hung child
};

#ifdef _WIN32
// A build-machine path ("/work/...") as wine sees it (drive Z: is the root folder).
inline std::wstring E2eWindowsPath(const std::string& path) {
  std::string p = path;
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  for (char& c : p)
    if (c == '/') c = '\\';
  return HostWide(p);
}

// The same on Windows: standard input from a file, output and errors into files, which are
// read once the child has ended; the whole exit status becomes the byte a POSIX parent sees.
inline E2eResult E2eRunProgram(const E2eOptions& options) {
  E2eResult result;
  const std::string scratch = SystemHost().MakeTempDirectory("velmar-e2e-run-");
  if (scratch.empty()) return result;
  const std::string inPath = scratch + "\\in", outPath = scratch + "\\out", errPath = scratch + "\\err";
  std::ofstream(std::filesystem::u8path(inPath), std::ios::binary) << options.Stdin;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE in = CreateFileW(HostWide(inPath).c_str(), GENERIC_READ, share, &inherit, OPEN_EXISTING, 0, nullptr);
  HANDLE out = CreateFileW(HostWide(outPath).c_str(), GENERIC_WRITE, share, &inherit, CREATE_ALWAYS, 0, nullptr);
  HANDLE err = CreateFileW(HostWide(errPath).c_str(), GENERIC_WRITE, share, &inherit, CREATE_ALWAYS, 0, nullptr);
  // The environment block: this process's, with the options' variables added or replaced.
  std::vector<std::wstring> entries;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* e = block; *e; e += wcslen(e) + 1) {
      std::wstring entry = e;
      bool replaced = false;
      for (const auto& kv : options.Env) {
        const std::wstring key = HostWide(kv.first) + L"=";
        if (_wcsnicmp(entry.c_str(), key.c_str(), key.size()) == 0) replaced = true;
      }
      if (!replaced) entries.push_back(entry);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& kv : options.Env) {
    std::string value = kv.second;
    if (!value.empty() && value[0] == '/') value = HostUtf8(E2eWindowsPath(value));
    entries.push_back(HostWide(kv.first) + L"=" + HostWide(value));
  }
  std::wstring env;
  for (const auto& e : entries) env += e + L'\0';
  env += L'\0';
  std::string binary = options.Binary;
  if (binary.size() < 4 || binary.compare(binary.size() - 4, 4, ".exe") != 0) binary += ".exe";
  std::wstring line = L"\"" + E2eWindowsPath(binary) + L"\"";
  for (const auto& a : options.Args) {
    std::wstring w = HostWide(a);
    line += L" \"";
    size_t slashes = 0;
    for (wchar_t c : w) {
      if (c == L'\\') {
        ++slashes;
        continue;
      }
      line.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
      slashes = 0;
      line += c;
    }
    line.append(slashes * 2, L'\\');
    line += L"\"";
  }
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  const std::wstring app = E2eWindowsPath(binary);
  const std::wstring dir = options.WorkDir.empty() ? std::wstring() : E2eWindowsPath(options.WorkDir);
  BOOL started = CreateProcessW(app.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, env.data(),
                                dir.empty() ? nullptr : dir.c_str(), &si, &pi);
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (started) {
    CloseHandle(pi.hThread);
    if (WaitForSingleObject(pi.hProcess, DWORD(options.SafetyLimitSeconds) * 1000) != WAIT_OBJECT_0) {
      TerminateProcess(pi.hProcess, 1);
      WaitForSingleObject(pi.hProcess, INFINITE);
      result.TimedOut = true;
    } else {
      DWORD code = 0;
      GetExitCodeProcess(pi.hProcess, &code);
      result.ExitStatus = HostExitByte(code);
    }
    CloseHandle(pi.hProcess);
    auto slurp = [](const std::string& path) {
      std::ifstream f(std::filesystem::u8path(path), std::ios::binary);
      std::stringstream text;
      text << f.rdbuf();
      return text.str();
    };
    result.Out = slurp(outPath);
    result.Err = slurp(errPath);
  }
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::u8path(scratch), ec);
  return result;
}
#else
inline E2eResult E2eRunProgram(const E2eOptions& options) {
  E2eResult result;
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) != 0) return result;
  if (pipe(outPipe) != 0) return result;
  if (pipe(errPipe) != 0) return result;

  std::vector<std::string> envText;
  for (char** e = environ; e && *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& kv : options.Env)
      if (entry.compare(0, kv.first.size() + 1, kv.first + "=") == 0) replaced = true;
    if (!replaced) envText.push_back(entry);
  }
  for (const auto& kv : options.Env) envText.push_back(kv.first + "=" + kv.second);
  std::vector<char*> envp;
  for (auto& s : envText) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> argText;
  argText.push_back(options.Binary);
  for (const auto& a : options.Args) argText.push_back(a);
  std::vector<char*> argv;
  for (auto& s : argText) argv.push_back(s.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    dup2(inPipe[0], STDIN_FILENO);
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(inPipe[0]); close(inPipe[1]);
    close(outPipe[0]); close(outPipe[1]);
    close(errPipe[0]); close(errPipe[1]);
    if (!options.WorkDir.empty() && chdir(options.WorkDir.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  signal(SIGPIPE, SIG_IGN);

  size_t inDone = 0;
  int inFd = inPipe[1];
  if (options.Stdin.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    fcntl(inFd, F_SETFL, fcntl(inFd, F_GETFL) | O_NONBLOCK);
  }
  int outFd = outPipe[0], errFd = errPipe[0];
  const int limitMs = options.SafetyLimitSeconds * 1000;
  int waitedMs = 0;
  char buffer[65536];
  while (outFd >= 0 || errFd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    int ready = poll(fds, static_cast<nfds_t>(n), 100);
    if (ready < 0 && errno != EINTR) break;
    if (ready == 0) {
      waitedMs += 100;
      if (waitedMs >= limitMs) {
        kill(pid, SIGKILL);
        result.TimedOut = true;
        break;
      }
      continue;
    }
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == inFd) {
        ssize_t w = write(inFd, options.Stdin.data() + inDone, options.Stdin.size() - inDone);
        if (w > 0) inDone += static_cast<size_t>(w);
        if (w < 0 && errno != EAGAIN) inDone = options.Stdin.size();
        if (inDone >= options.Stdin.size()) {
          close(inFd);
          inFd = -1;
        }
        continue;
      }
      ssize_t r = read(fds[i].fd, buffer, sizeof buffer);
      if (r > 0) {
        (fds[i].fd == outFd ? result.Out : result.Err).append(buffer, static_cast<size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        close(fds[i].fd);
        (fds[i].fd == outFd ? outFd : errFd) = -1;
      }
    }
  }
  if (inFd >= 0) close(inFd);
  if (outFd >= 0) close(outFd);
  if (errFd >= 0) close(errFd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  return result;
}
#endif

// n bytes of a fixed pseudo-random sequence: file contents a test can make again from the seed.
inline std::string E2eRandomBytes(unsigned seed, size_t n) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

// A fresh folder per test: WorkDir is the program's working folder, SimDir its simulated host.
class E2eSandbox {
 public:
  E2eSandbox() {
    Root = SystemHost().MakeTempDirectory("velmar-e2e-");
    WorkDir = Root + "/work";
    SimDir = Root + "/sim";
    std::filesystem::create_directories(WorkDir);
    std::filesystem::create_directories(SimDir);
  }
  ~E2eSandbox() {
    std::error_code ec;
    if (!Root.empty()) std::filesystem::remove_all(Root, ec);
  }
  E2eSandbox(const E2eSandbox&) = delete;
  E2eSandbox& operator=(const E2eSandbox&) = delete;

  E2eResult Run(const std::vector<std::string>& args, const std::string& stdinText = std::string(),
                const std::vector<std::pair<std::string, std::string>>& env = {}) const {
    E2eOptions options;
    options.Args = args;
    options.Stdin = stdinText;
    options.WorkDir = WorkDir;
    options.Env = env;
    options.Env.emplace_back("VELMAR_SIM_DIR", SimDir);
    // The adapters' write locks go with the simulated host (the sandboxes' adapters share PCI
    // locations).
    options.Env.emplace_back("VELMAR_RUN_DIR", Root + "/run");
    options.Env.emplace_back("HOME", Root);
    return E2eRunProgram(options);
  }

  // Runs the simulator's tool on this sandbox's host (faults, request log).
  E2eResult RunSim(const std::vector<std::string>& args) const {
    E2eOptions options;
    options.Binary = VELMAR_SIM_BINARY;
    options.Args = args;
    options.Env = {{"VELMAR_SIM_DIR", SimDir}};
    return E2eRunProgram(options);
  }

  // Makes the simulated host one without any adapter (its host record with an empty adapter
  // list), for runs that must find nothing whatever the default host holds.
  void UseHostWithoutAdapters() const {
    std::ofstream(SimDir + "/host.state", std::ios::binary)
        << "adapters=\ndevice_services=1\npreset=empty\nrequest_log=0\nvirtual_clock=0\n";
  }

  // A path inside the working folder.
  std::string Path(const std::string& name) const { return WorkDir + "/" + name; }

  void WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string Root;
  std::string WorkDir;
  std::string SimDir;
};
