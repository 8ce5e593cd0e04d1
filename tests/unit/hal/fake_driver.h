#pragma once
// A small stand-in for the NIC driver's management interface, for channel tests that need to
// shape the driver's answers byte by byte (malformed out buffers, missing methods). Being a
// driver, it reads and writes the QrixPtVb buffer through the simulated driver's declaration of
// the layout (sim/firmware/<area>/<area>_messages.h), never through the library's, so a layout slip on the
// library side shows up as a failing test.
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "sim/firmware/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/platform.h"

namespace fake {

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
  uint16_t Type() const { return static_cast<uint16_t>(LeGet16(Request, 0)); }
};

inline PtVbRequest DecodeIn(const std::vector<uint8_t>& in) {
  PtVbRequest r;
  namespace H = sim::PtVbHeader;
  namespace E = sim::PtVbEntry;
  r.Version = sim::Get(in, H::FORMAT_VERSION);
  r.Reserved = sim::Get(in, H::RESERVED);
  r.Timeout = sim::Get(in, H::TIMEOUT);
  r.Count = sim::Get(in, H::ENTRY_COUNT);
  r.RequestOffset = sim::Get(in, H::MSG_OFFSET);
  r.RequestLength = sim::Get(in, H::MSG_LENGTH);
  r.Total = sim::Get(in, H::TOTAL_LENGTH);
  for (uint32_t i = 0; i < r.Count && H::SIZE + E::SIZE * (i + 1) <= in.size(); ++i) {
    std::span<const uint8_t> e = std::span<const uint8_t>(in).subspan(H::SIZE + E::SIZE * i, E::SIZE);
    DmaEntry d{uint32_t(sim::Get(e, E::DATA_OFFSET)), uint32_t(sim::Get(e, E::DATA_LENGTH)),
               uint16_t(sim::Get(e, E::DMA_OFFSET)), uint16_t(sim::Get(e, E::DIRECTION)), {}};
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
  namespace H = sim::PtVbHeader;
  namespace E = sim::PtVbEntry;
  std::vector<uint8_t> out(H::SIZE + E::SIZE * req.Entries.size(), 0);
  sim::Put(out, H::FORMAT_VERSION, sim::PTVB_FORMAT_VERSION);
  sim::Put(out, H::ENTRY_COUNT, req.Entries.size());
  size_t data = out.size();
  for (size_t i = 0; i < req.Entries.size(); ++i) {
    std::span<uint8_t> e = std::span<uint8_t>(out).subspan(H::SIZE + E::SIZE * i, E::SIZE);
    const DmaEntry& d = req.Entries[i];
    sim::Put(e, E::DATA_LENGTH, d.Length);
    sim::Put(e, E::DMA_OFFSET, d.DmaOffset);
    sim::Put(e, E::DIRECTION, d.Direction);
    if (d.Direction == 1) {
      std::vector<uint8_t> bytes = i < toHost.size() ? toHost[i] : std::vector<uint8_t>();
      bytes.resize(d.Length, 0);
      sim::Put(e, E::DATA_OFFSET, data);
      out.insert(out.end(), bytes.begin(), bytes.end());
      data += bytes.size();
    }
  }
  sim::Put(out, H::MSG_OFFSET, out.size());
  out.insert(out.end(), response.begin(), response.end());
  return out;
}

// A response message: error_code, echo of type and seq_id, resp_len = its size.
inline std::vector<uint8_t> Response(uint16_t type, size_t size, uint16_t errorCode = 0, uint8_t cmdErr = 0) {
  std::vector<uint8_t> r(size, 0);
  LePut16(r, 0, errorCode);
  LePut16(r, 2, type);
  LePut16(r, 6, size);
  if (size >= 16) LePut8(r, 14, cmdErr);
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
