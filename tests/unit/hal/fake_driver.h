#pragma once
// A small stand-in for the NIC driver's management interface, for channel tests that need to
// shape the driver's answers byte by byte (malformed out buffers, missing methods). It reads and
// writes the QrixPtVb buffer from its own literal offsets, never from the library's headers, so
// a layout slip on the library side shows up as a failing test.
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/platform.h"

namespace fake {

inline uint32_t Get(const std::vector<uint8_t>& b, size_t off, size_t width) {
  uint32_t v = 0;
  for (size_t i = 0; i < width && off + i < b.size(); ++i) v |= uint32_t{b[off + i]} << (8 * i);
  return v;
}
inline void Put(std::vector<uint8_t>& b, size_t off, size_t width, uint64_t v) {
  if (b.size() < off + width) b.resize(off + width);
  for (size_t i = 0; i < width; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct DmaEntry {
  uint32_t DataOffset, Length;
  uint16_t DmaOffset, Direction;
  std::vector<uint8_t> Data;  // host-to-device data as sent; device-to-host data to return
};

// One firmware request as the driver received it in a QrixPtVb in buffer.
struct PtVbRequest {
  uint32_t Version = 0, Reserved = 0, Timeout = 0, Count = 0, RequestOffset = 0, RequestLength = 0, Total = 0;
  std::vector<DmaEntry> Entries;
  std::vector<uint8_t> Request;
  uint16_t Type() const { return static_cast<uint16_t>(Get(Request, 0, 2)); }
};

inline PtVbRequest DecodeIn(const std::vector<uint8_t>& in) {
  PtVbRequest r;
  r.Version = Get(in, 0, 4);
  r.Reserved = Get(in, 4, 4);
  r.Timeout = Get(in, 8, 4);
  r.Count = Get(in, 12, 4);
  r.RequestOffset = Get(in, 16, 4);
  r.RequestLength = Get(in, 20, 4);
  r.Total = Get(in, 24, 4);
  for (uint32_t i = 0; i < r.Count && 28 + 12 * (i + 1) <= in.size(); ++i) {
    size_t e = 28 + 12 * i;
    DmaEntry d{Get(in, e, 4), Get(in, e + 4, 4), static_cast<uint16_t>(Get(in, e + 8, 2)),
               static_cast<uint16_t>(Get(in, e + 10, 2)), {}};
    if (d.Direction == 0 && d.DataOffset + d.Length <= in.size())
      d.Data.assign(in.begin() + d.DataOffset, in.begin() + d.DataOffset + d.Length);
    r.Entries.push_back(d);
  }
  if (r.RequestOffset + r.RequestLength <= in.size())
    r.Request.assign(in.begin() + r.RequestOffset, in.begin() + r.RequestOffset + r.RequestLength);
  return r;
}

// A well-formed out buffer: header, entries, direction-1 data after them, then the response.
inline std::vector<uint8_t> EncodeOut(const PtVbRequest& req, const std::vector<uint8_t>& response,
                                      const std::vector<std::vector<uint8_t>>& toHost) {
  std::vector<uint8_t> out(28 + 12 * req.Entries.size(), 0);
  Put(out, 0, 4, 1);
  Put(out, 12, 4, req.Entries.size());
  size_t data = out.size();
  for (size_t i = 0; i < req.Entries.size(); ++i) {
    size_t e = 28 + 12 * i;
    const DmaEntry& d = req.Entries[i];
    Put(out, e + 4, 4, d.Length);
    Put(out, e + 8, 2, d.DmaOffset);
    Put(out, e + 10, 2, d.Direction);
    if (d.Direction == 1) {
      std::vector<uint8_t> bytes = i < toHost.size() ? toHost[i] : std::vector<uint8_t>();
      bytes.resize(d.Length, 0);
      Put(out, e, 4, data);
      out.insert(out.end(), bytes.begin(), bytes.end());
      data += bytes.size();
    }
  }
  Put(out, 16, 4, out.size());
  out.insert(out.end(), response.begin(), response.end());
  return out;
}

// A response message: error_code, echo of type and seq_id, resp_len = its size.
inline std::vector<uint8_t> Response(uint16_t type, size_t size, uint16_t errorCode = 0, uint8_t cmdErr = 0) {
  std::vector<uint8_t> r(size, 0);
  Put(r, 0, 2, errorCode);
  Put(r, 2, 2, type);
  Put(r, 6, 2, size);
  if (size >= 16) Put(r, 14, 1, cmdErr);
  return r;
}

struct Call {
  std::string Class, Method;
  DriverValues In;
};

class Driver : public DriverManagement {
 public:
  // Answers a method call; by default every method is missing.
  std::function<uint32_t(const Call&, DriverValues&)> Handler;
  std::set<std::string> Missing;  // "Class.Method" names the driver lacks
  std::vector<Call> Calls;

  uint32_t InvokeMethod(const std::string&, const std::string& className, const std::string& methodName,
                        const DriverValues& in, DriverValues& out) override {
    Calls.push_back({className, methodName, in});
    if (Missing.count(className + "." + methodName) || !Handler) return DRIVER_METHOD_MISSING;
    return Handler(Calls.back(), out);
  }
  uint32_t ReadProperties(const std::string&, const std::string& className, DriverValues& out) override {
    Calls.push_back({className, "", {}});
    if (Missing.count(className) || !Handler) return DRIVER_METHOD_MISSING;
    return Handler(Calls.back(), out);
  }
  size_t CountOf(const std::string& method) const {
    size_t n = 0;
    for (const auto& c : Calls) n += c.Method == method;
    return n;
  }
};

inline const std::vector<uint8_t>& InBytes(const Call& c, const char* name) {
  static const std::vector<uint8_t> none;
  const DriverValue* v = FindDriverValue(c.In, name);
  return v ? v->Bytes : none;
}
inline uint64_t InNumber(const Call& c, const char* name) {
  const DriverValue* v = FindDriverValue(c.In, name);
  return v ? v->Number : ~0ull;
}

// Installs the fake as the platform's driver for the lifetime of the object.
struct Installed {
  PlatformServices Saved = Platform();
  explicit Installed(DriverManagement* driver) {
    PlatformServices p = Saved;
    p.Driver = driver;
    SetPlatform(p);
  }
  ~Installed() { SetPlatform(Saved); }
};

}  // namespace fake
