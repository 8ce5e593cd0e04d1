// The simulated adapter firmware's request handler: up to three requests with their host data
// buffers, run in turn over one fuzzed flash image (so a write can meet a later read).
//
// Input: u8 request count, then per request: u8 length and the request bytes, u16 length and the
// host-to-device data, u16 size of the device-to-host buffer, u8 address choice (bit 0: put the
// data buffer's address in the request, bit 1: the result buffer's); the rest is the flash image
// (padded with erased bytes to 12 KiB).
//
// Seeds: VELMAR_FUZZ_RECORD=<folder> writes one per request type the firmware answers.
#include <cstdlib>
#include <string>
#include <vector>

#include "common/fuzz_support.h"
#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/nvm_image.h"
#include "sim/sim_host.h"
#include "sim/firmware/nvm/nvm_messages.h"
#include "unit/hal/nvm_fixtures.h"

namespace {

// The two ranges cannot overlap: a host-to-device buffer has a 16-bit length, so it ends at
// 0x1FFFE at the latest.
constexpr uint64_t kDataAddress = 0x10000;    // host-to-device buffer
constexpr uint64_t kResultAddress = 0x20000;  // device-to-host buffer
constexpr size_t kMinFlash = 0x3000;

// Cursor over the input that never reads past its end. Pos stays at or below Size, which keeps the
// subtraction in Bytes from wrapping.
struct Reader {
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;
  // Reads a little-endian number: the bytes 34 12 give 0x1234. Bytes missing at the end of the
  // input count as zero, so a cut-off input still parses. The width may be 4 at most, as the
  // result has 32 bits.
  uint32_t Take(size_t width) {
    uint32_t v = 0;
    for (size_t i = 0; i < width && Pos < Size; ++i, ++Pos) v |= uint32_t{Data[Pos]} << (8 * i);
    return v;
  }
  std::vector<uint8_t> Bytes(size_t n) {
    n = n < Size - Pos ? n : Size - Pos;
    std::vector<uint8_t> out(Data + Pos, Data + Pos + n);
    Pos += n;
    return out;
  }
};

// One request as the input describes it. The device-to-host buffer is given by size alone, since
// it starts out zeroed.
struct Request {
  std::vector<uint8_t> Message;
  std::vector<uint8_t> ToDevice;
  uint16_t ToHostSize = 0;
  uint8_t Addresses = 0;
};

// Writes the low bytes of v in little-endian order and drops those that would fall behind the end
// of b. The buffer never grows, so a short message gets only part of an address, or none.
void PutLe(std::vector<uint8_t>& b, size_t at, uint64_t v, size_t width) {
  for (size_t i = 0; i < width && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Builds a new host for each input, so nothing carries over between inputs, while the flash image
// stays in the adapter from one request to the next.
void RunRequests(const std::vector<Request>& requests, std::vector<uint8_t> flash) {
  sim::SimHost host;
  sim::SimAdapter adapter;
  adapter.Name = "adapter0";
  adapter.Functions.resize(1);
  adapter.Ports().Set(0, sim::PORT_LINK_STATE, 2);
  // Must be read before the next line moves the image away.
  adapter.NvramSize = static_cast<uint32_t>(flash.size());
  adapter.Nvm = std::move(flash);
  adapter.NvmLoaded = true;
  host.State().Adapters.push_back(std::move(adapter));
  for (const Request& r : requests) {
    // Both buffers are made anew for each request; only the adapter's state links one request to
    // another.
    std::vector<sim::FwDmaBuffer> dma(2);
    dma[0].Address = kDataAddress;
    dma[0].Direction = 0;
    dma[0].Data = r.ToDevice;
    dma[1].Address = kResultAddress;
    dma[1].Direction = 1;
    dma[1].Data.assign(r.ToHostSize, 0);
    sim::FwExchange ex;
    ex.Host = &host;
    ex.Adapter = &host.State().Adapters[0];
    ex.Request = r.Message;
    if (r.Addresses & 1) PutLe(ex.Request, sim::FW_REQ_HOST_ADDRESS, kDataAddress, 8);
    // Both addresses go into the same field, so with both bits set the result buffer's address
    // replaces the other.
    if (r.Addresses & 2) PutLe(ex.Request, sim::FW_REQ_HOST_ADDRESS, kResultAddress, 8);
    ex.Dma = &dma;
    sim::FwRun(ex);
    fuzz::Check(ex.Response.size() >= sim::FW_HEADER_SIZE, "a response shorter than its header");
    // The firmware works on dma itself through the pointer in ex, so a resize would show here.
    fuzz::Check(dma[1].Data.size() == r.ToHostSize, "the firmware resized a host buffer");
  }
}

// The inverse of the parsing in LLVMFuzzerTestOneInput; the two must change together. A message
// may have at most 255 bytes and host data at most 65535, because a longer one would have its
// length cut and shift everything after it.
std::vector<uint8_t> Encode(const std::vector<Request>& requests, const std::vector<uint8_t>& flash) {
  std::vector<uint8_t> out{static_cast<uint8_t>(requests.size())};
  for (const Request& r : requests) {
    out.push_back(static_cast<uint8_t>(r.Message.size()));
    out.insert(out.end(), r.Message.begin(), r.Message.end());
    out.push_back(static_cast<uint8_t>(r.ToDevice.size()));
    out.push_back(static_cast<uint8_t>(r.ToDevice.size() >> 8));
    out.insert(out.end(), r.ToDevice.begin(), r.ToDevice.end());
    out.push_back(static_cast<uint8_t>(r.ToHostSize));
    out.push_back(static_cast<uint8_t>(r.ToHostSize >> 8));
    out.push_back(r.Addresses);
  }
  out.insert(out.end(), flash.begin(), flash.end());
  return out;
}

// A request of the type with its fields (offset, value, width) set.
Request Make(uint16_t type, size_t length, std::initializer_list<std::tuple<size_t, uint64_t, size_t>> fields,
             uint16_t toHost = 0, std::vector<uint8_t> toDevice = {}) {
  Request r;
  r.Message.assign(length, 0);
  PutLe(r.Message, 0, type, 2);
  for (auto [at, value, width] : fields) PutLe(r.Message, at, value, width);
  r.ToDevice = std::move(toDevice);
  r.ToHostSize = toHost;
  // A request that has a result buffer gets that buffer's address even if it also carries data;
  // the data buffer's address is used only without one.
  r.Addresses = toHost ? 2 : (r.ToDevice.empty() ? 0 : 1);
  return r;
}

void WriteSeeds(const char* folder) {
  std::vector<uint8_t> flash;
  sim::NvmFormat(flash, kMinFlash, sim::NVM_ENTRY_SIZE);
  uint32_t index = 0;
  sim::NvmAddItem(flash, NVM_TYPE_VPD, 0, 0, 0, nvmtest::VpdItem(), 0, index);
  const std::vector<uint8_t> data(40, 0x5A);
  // Each triple is offset, value and width: {16, 0x030A01, 3} puts 01 0A 03 into bytes 16 to 18.
  // All seeds share the one flash image formatted above, which holds a single VPD item.
  const std::vector<std::pair<const char*, Request>> seeds = {
      {"dir-info", Make(sim::QRIX_NVM_GET_DIR_INFO, 16, {})},
      {"dir-entries", Make(sim::QRIX_NVM_GET_DIR_ENTRIES, 24, {}, 4096)},
      {"read", Make(sim::QRIX_NVM_READ, 36, {{24, 0, 2}, {28, 0, 4}, {32, 64, 4}}, 64)},
      {"read-position", Make(sim::QRIX_NVM_READ, 36, {{24, 0xFFFF, 2}, {28, 0x1000, 4}, {32, 64, 4}}, 64)},
      {"modify", Make(sim::QRIX_NVM_MODIFY, 36, {{24, 0, 2}, {32, 40, 4}}, 0, data)},
      {"write", Make(sim::QRIX_NVM_WRITE, 44, {{24, 6, 2}, {32, 40, 4}, {40, 4096, 4}}, 0, data)},
      {"raw-dump", Make(sim::QRIX_NVM_RAW_DUMP, 32, {{24, 0x1000, 4}, {28, 256, 4}}, 256)},
      {"raw-write", Make(sim::QRIX_NVM_RAW_WRITE_BLK, 32, {{24, 0x2800, 4}, {28, 40, 4}}, 0, data)},
      {"defrag", Make(sim::QRIX_NVM_DEFRAG, 20, {})},
      {"dev-info", Make(sim::QRIX_NVM_GET_DEV_INFO, 17, {})},
      {"get-option", Make(sim::QRIX_NVM_GET_VARIABLE, 39, {{24, 48, 2}, {26, 1, 2}}, 8)},
      {"set-option", Make(sim::QRIX_NVM_SET_VARIABLE, 39, {{24, 8, 2}, {26, 2, 2}}, 0, {1})},
      {"install", Make(sim::QRIX_NVM_INSTALL_UPDATE, 22, {})},
      {"flush", Make(sim::QRIX_NVM_FLUSH, 16, {})},
      {"version", Make(sim::QRIX_VER_GET, 24, {{16, 0x030A01, 3}})},
  };
  for (const auto& [name, request] : seeds) {
    const std::vector<uint8_t> bytes = Encode({request}, flash);
    fuzz::WriteFile((std::string(folder) + "/" + name).c_str(), bytes.data(), bytes.size());
  }
}

}  // namespace

// With the variable set, the process ends as soon as the seeds are written, so such a run does no
// fuzzing.
void fuzz::Prepare() {
  if (const char* folder = std::getenv("VELMAR_FUZZ_RECORD")) {
    WriteSeeds(folder);
    std::exit(0);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  // Gives 0 to 3 requests for any byte, for example 3 for 7. With 0 the host is set up but no
  // request runs.
  const uint32_t count = in.Take(1) % 4;
  std::vector<Request> requests(count);
  for (Request& r : requests) {
    r.Message = in.Bytes(in.Take(1));
    r.ToDevice = in.Bytes(in.Take(2));
    r.ToHostSize = static_cast<uint16_t>(in.Take(2));
    r.Addresses = static_cast<uint8_t>(in.Take(1));
  }
  // Asking for size bytes yields whatever is left, as Bytes limits the count. An image above the
  // minimum keeps its length, and NvramSize follows it.
  std::vector<uint8_t> flash = in.Bytes(size);
  if (flash.size() < kMinFlash) flash.resize(kMinFlash, 0xFF);
  RunRequests(requests, std::move(flash));
  return 0;
}
