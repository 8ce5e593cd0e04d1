#pragma once
// The passthrough buffer as the program side lays it out, built through the program's own
// declaration of the layout (channel_messages.h), so the simulated driver's decoder is checked
// against the other side.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_bytes.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/platform.h"

namespace simtest {

struct Dma {
  uint16_t Offset;     // where the host address goes in the request
  uint16_t Direction;  // 0 host to device, 1 device to host
  std::vector<uint8_t> Data;  // direction 0: the data; direction 1: sized receive buffer
};

// A request message: header with req_type, cmpl_ring 0xFFFF, seq_id, target_id 0xFFFF.
inline std::vector<uint8_t> Request(uint16_t type, size_t length, uint16_t seq = 0) {
  std::vector<uint8_t> r(length, 0);
  sim::Put16(r, 0, type);
  sim::Put16(r, 2, 0xFFFF);
  sim::Put16(r, 4, seq);
  sim::Put16(r, 6, 0xFFFF);
  return r;
}

inline std::vector<uint8_t> InBuffer(const std::vector<uint8_t>& request, const std::vector<Dma>& dma,
                                     uint32_t timeout = 12) {
  namespace H = QrixPtVbBuffer;
  namespace E = QrixPtVbEntry;
  size_t n = dma.size(), pos = H::ENTRIES + E::SIZE * n;
  size_t total = pos + request.size();
  for (const auto& d : dma)
    if (d.Direction == 0) total += d.Data.size();
  std::vector<uint8_t> b(total, 0);
  QrixPut(b, H::VERSION, H::FORMAT_VERSION);
  QrixPut(b, H::TIMEOUT, timeout);
  QrixPut(b, H::ENTRY_COUNT, n);
  QrixPut(b, H::REQUEST_LENGTH, request.size());
  QrixPut(b, H::TOTAL_LENGTH, total);
  for (size_t i = 0; i < n; ++i) {
    ByteSpan e = ByteSpan(b).subspan(H::ENTRIES + E::SIZE * i, E::SIZE);
    QrixPut(e, E::DATA_LENGTH, dma[i].Data.size());
    QrixPut(e, E::DMA_OFFSET, dma[i].Offset);
    QrixPut(e, E::DIRECTION, dma[i].Direction);
    if (dma[i].Direction == 0) {
      QrixPut(e, E::DATA_OFFSET, pos);
      std::copy(dma[i].Data.begin(), dma[i].Data.end(), b.begin() + pos);
      pos += dma[i].Data.size();
    }
  }
  QrixPut(b, H::MESSAGE_OFFSET, pos);
  std::copy(request.begin(), request.end(), b.begin() + pos);
  return b;
}

inline size_t OutCapacity(const std::vector<Dma>& dma, size_t responseCapacity) {
  size_t c = QrixPtVbBuffer::ENTRIES + QrixPtVbEntry::SIZE * dma.size() + responseCapacity;
  for (const auto& d : dma)
    if (d.Direction == 1) c += d.Data.size();
  return c;
}

struct PtvbResult {
  uint32_t Status = 0;
  std::vector<uint8_t> Out;
};

inline PtvbResult CallPtvb(const std::string& instance, const std::vector<uint8_t>& in, size_t outCapacity) {
  DriverValues args = {DriverNumber("qrixptvb_in_length", in.size()), DriverNumber("qrixptvb_out_length", outCapacity),
                       DriverBytes("qrixptvb_in", in)};
  DriverValues out;
  PtvbResult r;
  r.Status = Platform().Driver->InvokeMethod(instance, "KRVN_HwDeviceAccess", "QrixPtVb", args, out);
  if (const DriverValue* v = FindDriverValue(out, "qrixptvb_out")) r.Out = v->Bytes;
  return r;
}

// One exchange the way the channel makes it; fills direction-1 buffers and returns the response.
inline uint32_t Exchange(const std::string& instance, const std::vector<uint8_t>& request, std::vector<Dma>& dma,
                         std::vector<uint8_t>& response, size_t responseCapacity = 512) {
  PtvbResult r = CallPtvb(instance, InBuffer(request, dma), OutCapacity(dma, responseCapacity));
  if (r.Status != 0) return r.Status;
  if (r.Out.size() < 28) return 9;
  size_t off = sim::Get32(r.Out, 16);
  if (off > r.Out.size() || r.Out.size() - off < 8) return 13;
  size_t len = std::min<size_t>({sim::Get16(r.Out, off + 6), responseCapacity, r.Out.size() - off});
  response.assign(r.Out.begin() + off, r.Out.begin() + off + len);
  for (size_t i = 0; i < dma.size(); ++i) {
    size_t e = 28 + 12 * i;
    if (dma[i].Direction != 1) continue;
    size_t dOff = sim::Get32(r.Out, e), dLen = sim::Get32(r.Out, e + 4);
    if (dOff > r.Out.size() || dLen > r.Out.size() - dOff) return 15;
    std::copy_n(r.Out.begin() + dOff, std::min(dLen, dma[i].Data.size()), dma[i].Data.begin());
  }
  return sim::Get16(response, 0) ? 14 : 0;
}

}  // namespace simtest
