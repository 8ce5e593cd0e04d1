#include "sim/sim_faults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace sim {

namespace {

struct ActionRow {
  FaultAction Action;
  const char* Name;
};
const ActionRow kActions[] = {
    {FaultAction::FirmwareError, "fw_error"},     {FaultAction::TransportStatus, "transport"},
    {FaultAction::MissingMethod, "missing"},      {FaultAction::EmptyOutput, "empty"},
    {FaultAction::ResponseOffset, "resp_offset"}, {FaultAction::ResponseOffsetLow, "resp_offset_low"},
    {FaultAction::DmaOutOfRange, "dma_range"},    {FaultAction::ShortResponse, "short"},
    {FaultAction::Opaque, "opaque"},              {FaultAction::Crash, "crash"},
    {FaultAction::MailboxStuck, "mbx_stuck"},     {FaultAction::MailboxWrongToken, "mbx_token"},
    {FaultAction::MailboxOversize, "mbx_oversize"}, {FaultAction::MailboxShortBlock, "mbx_short"},
    {FaultAction::MailboxTimeout, "mbx_timeout"},
};

struct WhenRow {
  FaultWhen When;
  const char* Name;
};
const WhenRow kWhens[] = {{FaultWhen::Nth, "nth"}, {FaultWhen::Every, "every"}, {FaultWhen::From, "from"}};

// Base 0 lets the prefix choose the notation: "12" gives 12, "0x12" gives 18 and "012" gives 10.
// The whole text has to be a number, and out is left alone on failure.
bool Number(const std::string& t, uint64_t max, uint64_t& out) {
  if (t.empty()) return false;
  char* end = nullptr;
  // strtoull reports overflow through errno but does not clear it on success, so an older error
  // would reject a good number.
  errno = 0;
  unsigned long long v = strtoull(t.c_str(), &end, 0);
  if (errno || *end || v > max) return false;
  out = v;
  return true;
}

std::string Hex(uint64_t v) {
  char b[24];
  snprintf(b, sizeof b, "0x%llx", (unsigned long long)v);
  return b;
}

}  // namespace

const char* FaultActionName(FaultAction a) {
  for (const auto& r : kActions)
    if (r.Action == a) return r.Name;
  // Reached by a value that has no row; ParseFault refuses this text as an action.
  return "?";
}
const char* FaultWhenName(FaultWhen w) {
  for (const auto& r : kWhens)
    if (r.When == w) return r.Name;
  return "?";
}

// Words may come in any order, and a repeated key overwrites the earlier one. After a failure f
// can hold part of the line, so use it only when the result is true.
bool ParseFault(const std::string& line, SimFault& f, std::string& error) {
  f = SimFault{};
  bool haveTarget = false;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t start = line.find_first_not_of(" \t", pos);
    if (start == std::string::npos) break;
    size_t end = line.find_first_of(" \t", start);
    if (end == std::string::npos) end = line.size();
    std::string word = line.substr(start, end - start);
    pos = end;
    size_t eq = word.find('=');
    if (eq == std::string::npos) {
      error = "expected key=value: " + word;
      return false;
    }
    // Only the first = splits the word, so a value may contain further ones.
    std::string k = word.substr(0, eq), v = word.substr(eq + 1);
    // n stays 0 when Number fails. The limits passed below fit the width of their fields, so the
    // casts cut nothing off.
    uint64_t n = 0;
    bool ok = true;
    if (k == "adapter") {
      f.Adapter = v;
    } else if (k == "request") {
      ok = Number(v, 0xFFFF, n);
      f.RequestType = uint32_t(n);
      haveTarget = true;
    } else if (k == "method") {
      f.Method = v;
      ok = !v.empty();
      haveTarget = true;
    } else if (k == "when") {
      ok = false;
      for (const auto& r : kWhens)
        if (v == r.Name) f.When = r.When, ok = true;
    } else if (k == "action") {
      ok = false;
      for (const auto& r : kActions)
        if (v == r.Name) f.Action = r.Action, ok = true;
    } else if (k == "n") {
      // MatchFault raises Seen before comparing, so the first event is number 1 and n=0 would
      // never be hit by nth.
      ok = Number(v, 0xFFFFFFFF, n) && n >= 1;
      f.N = uint32_t(n);
    } else if (k == "error_code") {
      ok = Number(v, 0xFFFF, n);
      f.ErrorCode = uint16_t(n);
    } else if (k == "cmd_err") {
      ok = Number(v, 0xFF, n);
      f.CmdErr = uint8_t(n);
    } else if (k == "opaque0") {
      ok = Number(v, 0xFFFFFFFF, n);
      f.Opaque0 = uint32_t(n);
    } else if (k == "opaque1") {
      ok = Number(v, 0xFFFF, n);
      f.Opaque1 = uint16_t(n);
    } else if (k == "status") {
      ok = Number(v, 0xFFFFFFFF, n);
      f.Status = uint32_t(n);
    } else if (k == "length") {
      ok = Number(v, 0xFFFF, n);
      f.Length = uint32_t(n);
    } else if (k == "seen") {
      ok = Number(v, 0xFFFFFFFF, n);
      f.Seen = uint32_t(n);
    } else {
      error = "unknown key: " + k;
      return false;
    }
    if (!ok) {
      error = "bad value: " + word;
      return false;
    }
  }
  if (!haveTarget) {
    error = "a fault needs request= or method=";
    return false;
  }
  // Tested after the loop because error_code may follow action. FirmwareError is also the default,
  // so a line without action= needs an error_code too.
  if (f.Action == FaultAction::FirmwareError && f.ErrorCode == 0) {
    error = "action fw_error needs a nonzero error_code";
    return false;
  }
  return true;
}

std::string FormatFault(const SimFault& f) {
  std::string s = "adapter=" + f.Adapter;
  s += f.Method.empty() ? " request=" + Hex(f.RequestType) : " method=" + f.Method;
  if (!f.Method.empty() && f.RequestType != FAULT_ANY_REQUEST) s += " request=" + Hex(f.RequestType);
  s += std::string(" when=") + FaultWhenName(f.When) + " n=" + std::to_string(f.N);
  s += std::string(" action=") + FaultActionName(f.Action);
  switch (f.Action) {
    case FaultAction::FirmwareError:
      s += " error_code=" + Hex(f.ErrorCode) + " cmd_err=" + Hex(f.CmdErr) + " opaque0=" + Hex(f.Opaque0) +
           " opaque1=" + Hex(f.Opaque1);
      break;
    case FaultAction::Opaque:
      s += " opaque0=" + Hex(f.Opaque0) + " opaque1=" + Hex(f.Opaque1);
      break;
    case FaultAction::Crash:
      s += " opaque0=" + Hex(f.Opaque0);
      break;
    case FaultAction::TransportStatus:
      s += " status=" + Hex(f.Status);
      break;
    case FaultAction::ShortResponse:
      s += " length=" + std::to_string(f.Length);
      break;
    default:
      break;
  }
  s += " seen=" + std::to_string(f.Seen);
  return s;
}

bool ParseFaults(const std::string& text, std::vector<SimFault>& out, std::string& error) {
  out.clear();
  size_t pos = 0;
  int lineNo = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Skipped lines are already counted, so the number in an error is the one an editor shows. A #
    // starts a comment only in the first column.
    if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#') continue;
    // ParseFault splits at blanks and tabs only, so the \r of a CRLF line would otherwise stick to
    // the last value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    SimFault f;
    if (!ParseFault(line, f, error)) {
      error = "faults.state line " + std::to_string(lineNo) + ": " + error;
      return false;
    }
    out.push_back(f);
  }
  return true;
}

std::string FormatFaults(const std::vector<SimFault>& faults) {
  std::string s;
  for (const auto& f : faults) s += FormatFault(f) + "\n";
  return s;
}

SimFault* MatchFault(std::vector<SimFault>& faults, const std::string& adapter, uint32_t requestType,
                     const std::string& method, bool& changed) {
  SimFault* fired = nullptr;
  for (auto& f : faults) {
    if (f.Adapter != "*" && f.Adapter != adapter) continue;
    // A method fault with a request number matches only events of that number (the helper
    // driver passes the configuration offset of a read).
    if (f.Method.empty() ? (method.size() || (f.RequestType != requestType))
                         : f.Method != method || (f.RequestType != FAULT_ANY_REQUEST && f.RequestType != requestType))
      continue;
    if (f.Seen < 0xFFFFFFFF) ++f.Seen;
    changed = true;
    bool fires = (f.When == FaultWhen::Every) || (f.When == FaultWhen::Nth && f.Seen == f.N) ||
                 (f.When == FaultWhen::From && f.Seen >= f.N);
    if (fires && !fired) fired = &f;
  }
  return fired;
}

}  // namespace sim
