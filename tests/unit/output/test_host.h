#pragma once
// A host for tests: the Linux host with a fixed local time and scripted console input.
#include <deque>
#include <string>

#include "tamsel_lib/platform/host.h"

class ScriptedHost : public LinuxForwardingHost {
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

  void SleepMs(uint32_t) override {}
  HostLocalTime LocalTime() override { return Time; }
  std::string CurrentDirectory() override { return Cwd.empty() ? LinuxHost().CurrentDirectory() : Cwd; }
  bool ConsoleIsTerminal() override { return false; }  // the console is the script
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
