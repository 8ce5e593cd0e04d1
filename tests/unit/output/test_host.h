#pragma once
// A host for tests: the Linux host with a fixed local time and scripted console input.
#include <deque>
#include <string>

#include "tamsel_lib/platform/host.h"

class ScriptedHost : public HostServices {
 public:
  struct Reply {
    HostReadResult Result;
    std::string Text;
  };

  ScriptedHost() { SetHost(this); }
  ~ScriptedHost() override { SetHost(nullptr); }

  void Say(const std::string& text) { Replies.push_back({HostReadResult::Line, text}); }
  void Fail() { Replies.push_back({HostReadResult::Error, ""}); }
  void End() { Replies.push_back({HostReadResult::EndOfInput, ""}); }

  HostLocalTime Time = DefaultTime();  // 12/13/2026 07:30:00 unless changed
  std::deque<Reply> Replies;
  int Reads = 0;
  std::string Cwd;  // reported current folder; empty: the real one

  uint64_t TickMs() override { return LinuxHost().TickMs(); }
  void SleepMs(uint32_t) override {}
  HostLocalTime LocalTime() override { return Time; }
  HostOsVersion OsVersion() override { return LinuxHost().OsVersion(); }
  std::string CurrentDirectory() override { return Cwd.empty() ? LinuxHost().CurrentDirectory() : Cwd; }
  std::string ExecutablePath() override { return LinuxHost().ExecutablePath(); }
  std::string TempDirectory() override { return LinuxHost().TempDirectory(); }
  bool GetEnvironment(const char* name, std::string& value) override { return LinuxHost().GetEnvironment(name, value); }
  bool CreateDirectories(const std::string& path) override { return LinuxHost().CreateDirectories(path); }
  HostReadResult ReadConsoleLine(std::string& line, size_t maxChars, bool& truncated) override {
    ++Reads;
    line.clear();
    truncated = false;
    if (Replies.empty()) return HostReadResult::EndOfInput;
    Reply r = Replies.front();
    Replies.pop_front();
    line = r.Text.substr(0, maxChars);
    truncated = r.Text.size() > maxChars;
    return r.Result;
  }
  HostChildResult RunChild(const std::vector<std::string>& argv, const std::string& outputFile,
                           uint32_t timeoutMs) override {
    return LinuxHost().RunChild(argv, outputFile, timeoutMs);
  }
  [[noreturn]] void ExitProcess(uint32_t status) override {
    LinuxHost().ExitProcess(status);
    __builtin_unreachable();
  }

  static HostLocalTime DefaultTime() {
    HostLocalTime t;
    t.Year = 2026;
    t.Month = 12;
    t.Day = 13;
    t.Hour = 7;
    t.Minute = 30;
    t.Second = 0;
    return t;
  }
};
