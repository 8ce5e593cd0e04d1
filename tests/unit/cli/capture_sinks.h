/*
 * Points the global sink pointer at a table of static functions that append to one function-local
 * string, since the sink signatures carry no object pointer. All instances share that string and
 * each construction empties it, so a nested capture discards what the outer one held.
 */
#pragma once
// Replaces the message sinks for the life of the object and collects what is printed, with the
// console's prefixes and line ends.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "output/messages.h"

class CaptureSinks {
 public:
  CaptureSinks() : saved_(gPtrMessageSinks) {
    gCaptured().clear();
    gPtrMessageSinks = &sinks_;
  }
  ~CaptureSinks() { gPtrMessageSinks = saved_; }
  CaptureSinks(const CaptureSinks&) = delete;
  CaptureSinks& operator=(const CaptureSinks&) = delete;

  std::string Text() const { return gCaptured(); }
  void Clear() { gCaptured().clear(); }

 private:
  static std::string& gCaptured() {
    static std::string text;
    return text;
  }
  static void Append(const char* prefix, const char* format, va_list args, bool newline) {
    char buffer[4096];
    // Output is cut at 4095 characters plus the terminator, so expected texts must stay below
    // that.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    gCaptured() += prefix;
    gCaptured() += buffer;
    if (newline) gCaptured() += '\n';
  }
  static int Text(const char* f, va_list a) { Append("", f, a, false); return 0; }
  static int Line(const char* f, va_list a) { Append("", f, a, true); return 0; }
  static int Warning(const char* f, va_list a) { Append("WARN!! ", f, a, true); return 0; }
  static int Error(const char* f, va_list a) { Append("ERROR: ", f, a, true); return 0; }
  static int Silent(const char*, va_list) { return 0; }

  MessageSinks* saved_;
  // The function pointer type picks the static Text overload here, not the accessor.
  MessageSinks sinks_{Text, Line, Warning, Error, Silent, Silent};
};
