// The simulated NIC driver's management classes. Each method row decodes its inputs, hands a
// request to the adapter firmware (sim/firmware) or touches the adapter's registers, and fills
// its outputs. The passthrough buffer of QrixPtVb is decoded and encoded here from the driver's
// own view of its layout (PtVbHeader and PtVbEntry in sim/firmware/channel/channel_messages.h).
//
// Statuses: 0 success, 255 method missing, SIM_WMI_* failures of the call itself. A per-request
// method whose request the firmware refused fails with the firmware's error_code, which is also
// kept for GetNvmLastError.
#include <algorithm>
#include <cstdio>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/recovery/boot_rom.h"
#include "sim/sim_bytes.h"
#include "sim/sim_coredump.h"
#include "sim/sim_host.h"
#include "sim/sim_internal.h"
#include "sim/firmware/port/port_messages.h"
#include "sim/firmware/nvm/nvm_messages.h"
#include "sim/firmware/debug/debug_messages.h"
#include "sim/firmware/info/info_messages.h"

namespace sim {
namespace {

constexpr uint32_t SIM_WMI_FAILED = 0x80041001;
constexpr uint32_t SIM_WMI_NOT_FOUND = 0x80041002;
constexpr uint32_t SIM_WMI_INVALID_PARAMETER = 0x80041008;
// The driver's wait for the firmware ran out (the firmware does not run).
constexpr uint32_t SIM_WMI_TIMED_OUT = 0x800705B4;
// The driver's wait for requests it builds itself.
constexpr uint32_t DRV_TIMEOUT_SECONDS = 12;

constexpr size_t PTVB_HEADER = PtVbHeader::SIZE;
constexpr size_t PTVB_ENTRY = PtVbEntry::SIZE;
constexpr uint32_t PTVB_MAX_ENTRIES = 16;
// Bounds the input, the output and the sum of all device-to-host data of one QrixPtVb call, so
// lengths taken from the caller cannot ask for unlimited memory.
constexpr uint64_t PTVB_MAX_LENGTH = 0x40000000;
// Host addresses the driver gives the DMA buffers of one exchange (one 4 GiB window each).
constexpr uint64_t DMA_WINDOW_BASE = 0x00007F0000000000ull;
// A QrixPtVb buffer is at most 1 GiB, so it cannot reach into the next window. Entry 0 sits at
// 0x00007F0000000000 and entry 1 at 0x00007F0100000000.
constexpr uint64_t DMA_WINDOW_SIZE = 0x100000000ull;
// Largest buffer a per-request method hands out.
constexpr uint64_t METHOD_MAX_BUFFER = 0x1000000;
// Lengths of the requests the driver builds itself (some padded past the firmware's minimum).
constexpr size_t DRV_NVM_READ_LENGTH = 40;
constexpr size_t DRV_NVM_OPTION_LENGTH = 40;
constexpr size_t DRV_NVM_WRITE_LENGTH = 56;
constexpr size_t DRV_NVM_MODIFY_LENGTH = 40;
constexpr size_t DRV_NVM_INSTALL_LENGTH = 24;
constexpr size_t DRV_COREDUMP_LIST_LENGTH = 32;
constexpr size_t DRV_COREDUMP_INITIATE_LENGTH = 32;
constexpr size_t DRV_COREDUMP_RETRIEVE_LENGTH = 56;
// Buffers the driver gives the coredump list and retrieve requests.
constexpr uint32_t DRV_COREDUMP_LIST_BUFFER = 4096;
// Large enough for the default retrieve chunk of 65535 bytes.
constexpr uint32_t DRV_COREDUMP_RETRIEVE_BUFFER = 65536;
// The driver sends its own requests without a completion ring, to itself.
constexpr uint16_t DRV_CMPL_RING = 0xFFFF;
constexpr uint16_t DRV_TARGET_ID = 0xFFFF;

// One driver call as the handlers see it. It holds references, so it must not outlive the
// InvokeMethod or ReadProperties call that built it. Function is an index into Adapter.Functions,
// and handlers append to Out, which the entry points clear first.
struct Call {
  SimHost& Host;
  SimAdapter& Adapter;
  size_t Function;
  const std::string& Method;
  const DriverValues& In;
  DriverValues& Out;
};

// False when the value is missing, is an array or exceeds `max`; `v` is then left unset, so a
// handler must not read it. The `max` a handler passes is also what keeps its later narrowing to a
// 16-bit or 32-bit field free of loss.
bool InNumber(const Call& c, const char* name, uint64_t max, uint64_t& v) {
  const DriverValue* d = FindDriverValue(c.In, name);
  if (!d || d->IsArray || d->Number > max) return false;
  v = d->Number;
  return true;
}

// The driver's answer for an input value it does not accept: which one, by its position; a value
// that is not there at all is a malformed call.
uint32_t RefuseInput(const Call& c, const char* name) {
  // The position is the one in the caller's input list, not the order in which a handler checks.
  // If the caller lists qrixptvb_in_length first and qrixptvb_out_length second, a refused out
  // length gives DRIVER_INPUT_REFUSED + 1. A value beyond the position mask cannot be expressed
  // and is answered like a missing one.
  for (size_t i = 0; i < c.In.size() && i <= DRIVER_INPUT_POSITION_MASK; ++i)
    if (c.In[i].Name == name) return DRIVER_INPUT_REFUSED + uint32_t(i);
  return SIM_WMI_INVALID_PARAMETER;
}

// Null when the value is missing or is a number. The pointer leads into the caller's inputs, so
// handlers copy the bytes they hand to the firmware.
const std::vector<uint8_t>* InBytes(const Call& c, const char* name) {
  const DriverValue* d = FindDriverValue(c.In, name);
  return d && d->IsArray ? &d->Bytes : nullptr;
}

// The request log keeps a request as the sender built it, with its host-to-device data.
void LogFirmwareRequest(Call& c, const std::vector<uint8_t>& request, const std::vector<FwDmaBuffer>* dma,
                        const char* via) {
  // The spans point into the DMA buffers instead of copying them, which is enough because they are
  // used only for this one LogRequest call.
  std::vector<std::span<const uint8_t>> hostData;
  if (dma)
    for (const auto& b : *dma)
      if (b.Direction == 0) hostData.push_back(b.Data);
  c.Host.LogRequest(c.Adapter, c.Function, via, request, hostData);
}

// The exchange takes the request over but keeps only a pointer to `dma`, so the caller's vector
// must stay alive until the results have been read from it.
FwExchange ExchangeWithFirmware(Call& c, std::vector<uint8_t> request, std::vector<FwDmaBuffer>* dma,
                                uint32_t timeoutSeconds = DRV_TIMEOUT_SECONDS) {
  FwExchange ex;
  if (!SimFirmwareRunning(c.Adapter)) {
    ex.NoAnswer = true;
    // Firmware that is not running costs the caller the full wait in simulated time: the default
    // of 12 seconds advances the clock by 12,000,000 microseconds, and FwRun is not called.
    c.Host.AdvanceMicros(uint64_t(timeoutSeconds) * 1000000);
    return ex;
  }
  ex.Host = &c.Host;
  ex.Adapter = &c.Adapter;
  ex.FunctionIndex = c.Function;
  ex.Request = std::move(request);
  ex.Dma = dma;
  FwRun(ex);
  return ex;
}

// Runs one firmware request for a method, logged as the driver built it.
FwExchange RunFirmware(Call& c, std::vector<uint8_t> request, std::vector<FwDmaBuffer>* dma, const char* via) {
  // Logging comes first because the next line moves the request away. It also means that a request
  // to stopped firmware still appears in the log.
  LogFirmwareRequest(c, request, dma, via);
  return ExchangeWithFirmware(c, std::move(request), dma);
}

// A request message with the header filled the way the driver sends it on its own.
std::vector<uint8_t> NewRequest(uint16_t type, size_t length) {
  // The zero fill gives every field a method does not set the value 0, such as the flags of
  // Modify. `length` must cover the request header, since Put16 silently drops a write past the
  // end.
  std::vector<uint8_t> r(length, 0);
  Put16(r, FwRequestHeader::REQ_TYPE, type);
  Put16(r, FwRequestHeader::CMPL_RING, DRV_CMPL_RING);
  Put16(r, FwRequestHeader::TARGET_ID, DRV_TARGET_ID);
  return r;
}

// Outcome of a per-request method: transport faults first, then the firmware's verdict.
uint32_t MethodStatus(Call& c, const FwExchange& ex) {
  // The returns for a missing answer and for the two transport faults leave NvmLastError as it
  // was, because no firmware verdict reached the driver. GetNvmLastError then still reports the
  // request before.
  if (ex.NoAnswer) return SIM_WMI_TIMED_OUT;
  if (const SimFault* f = ex.TransportFault) {
    if (f->Action == FaultAction::TransportStatus) return f->Status;
    if (f->Action == FaultAction::MissingMethod) return DRIVER_METHOD_MISSING;
  }
  // A success also counts and resets the kept error to 0. The adapter is marked only when the
  // value changes, so repeated requests with the same outcome do not mark it here.
  if (c.Adapter.NvmLastError != ex.ErrorCode) {
    c.Adapter.NvmLastError = ex.ErrorCode;
    c.Host.MarkAdapter(c.Adapter);
  }
  return ex.ErrorCode;
}

// With this fault the firmware has already run the request and only the outputs are lost. Handlers
// therefore test it after MethodStatus, so that a firmware error still wins over the empty
// success.
bool EmptyOutputFault(const FwExchange& ex) {
  return ex.TransportFault && ex.TransportFault->Action == FaultAction::EmptyOutput;
}

// ---- KRVN_HwDeviceAccess ------------------------------------------------------------------

uint32_t QrixPtVb(Call& c) {
  // All checks on the caller's buffer come before the request is logged or run, so a malformed
  // call has no effect on the adapter. The input may place its message and data anywhere inside
  // the buffer. The output has a fixed order: header, entries, device-to-host data in entry order,
  // then the response.
  uint64_t inLength, outCapacity;
  if (!InNumber(c, "qrixptvb_in_length", PTVB_MAX_LENGTH, inLength)) return RefuseInput(c, "qrixptvb_in_length");
  if (!InNumber(c, "qrixptvb_out_length", PTVB_MAX_LENGTH, outCapacity)) return RefuseInput(c, "qrixptvb_out_length");
  const std::vector<uint8_t>* inBuf = InBytes(c, "qrixptvb_in");
  // The array must be exactly as long as the stated length; a longer array is refused too.
  if (!inBuf || inBuf->size() != inLength) return RefuseInput(c, "qrixptvb_in");
  std::span<const uint8_t> in(*inBuf);
  // The size test comes first because the header fields can only be read once the header is known
  // to be there.
  if (in.size() < PTVB_HEADER || Get(in, PtVbHeader::FORMAT_VERSION) != PTVB_FORMAT_VERSION ||
      Get(in, PtVbHeader::TOTAL_LENGTH) != in.size())
    return SIM_WMI_INVALID_PARAMETER;
  uint32_t n = Get(in, PtVbHeader::ENTRY_COUNT);
  // The product is taken in 64 bits and the entry count is capped first, so the test cannot wrap,
  // and the subspan calls in the loop below stay inside the buffer.
  if (n > PTVB_MAX_ENTRIES || !Fits(in.size(), PTVB_HEADER, uint64_t(n) * PTVB_ENTRY)) return SIM_WMI_INVALID_PARAMETER;
  uint32_t reqOffset = Get(in, PtVbHeader::MSG_OFFSET), reqLength = Get(in, PtVbHeader::MSG_LENGTH);
  // A message shorter than the firmware header could not be dispatched or answered, so it is
  // refused here.
  if (reqLength < FW_HEADER_SIZE || !Fits(in.size(), reqOffset, reqLength)) return SIM_WMI_INVALID_PARAMETER;

  std::vector<FwDmaBuffer> dma(n);
  std::vector<uint16_t> dmaOffsets(n);
  // Running total of the device-to-host lengths, kept in 64 bits because each length alone can be
  // close to 4 GiB.
  uint64_t outData = 0;
  for (uint32_t i = 0; i < n; ++i) {
    std::span<const uint8_t> entry = in.subspan(PTVB_HEADER + PTVB_ENTRY * i, PTVB_ENTRY);
    uint32_t dataOffset = Get(entry, PtVbEntry::DATA_OFFSET), dataLength = Get(entry, PtVbEntry::DATA_LENGTH);
    dmaOffsets[i] = Get(entry, PtVbEntry::DMA_OFFSET);
    uint16_t dir = Get(entry, PtVbEntry::DIRECTION);
    dma[i].Address = DMA_WINDOW_BASE + DMA_WINDOW_SIZE * i;
    dma[i].Direction = dir;
    if (dir == 0) {
      // Only host-to-device entries have their offset checked. For the other direction the input
      // offset is ignored, and the output gets a new one.
      if (!Fits(in.size(), dataOffset, dataLength)) return SIM_WMI_INVALID_PARAMETER;
      dma[i].Data.assign(in.begin() + dataOffset, in.begin() + dataOffset + dataLength);
    } else if (dir == 1) {
      outData += dataLength;
      // The total is tested before the allocation. Two entries of 0x30000000 bytes each add up to
      // 0x60000000, so the second is refused without its buffer being created.
      if (outData > PTVB_MAX_LENGTH) return SIM_WMI_INVALID_PARAMETER;
      dma[i].Data.assign(dataLength, 0);
    } else {
      return SIM_WMI_INVALID_PARAMETER;
    }
  }
  // The response follows all device-to-host data. With two entries asking for 100 and 28 bytes it
  // starts at PTVB_HEADER + 2 * PTVB_ENTRY + 128.
  uint64_t respOffset = PTVB_HEADER + PTVB_ENTRY * uint64_t(n) + outData;
  // The output must have room for the data and at least a response header. A longer response is
  // cut further down instead of being refused.
  if (outCapacity < respOffset + FW_HEADER_SIZE) return SIM_WMI_INVALID_PARAMETER;

  std::vector<uint8_t> request(in.begin() + reqOffset, in.begin() + reqOffset + reqLength);
  // This must stay ahead of the loop below; otherwise the log would show the driver's addresses
  // where the sender left its own bytes.
  LogFirmwareRequest(c, request, &dma, "QrixPtVb");
  // The driver places each buffer's host address into the request where the sender asked.
  for (uint32_t i = 0; i < n; ++i)
    if (dmaOffsets[i] >= FW_HEADER_SIZE && Fits(request.size(), dmaOffsets[i], 8))
      Put64(request, dmaOffsets[i], dma[i].Address);
  // The wait comes from the caller's header here, while the per-request methods use the driver's
  // default.
  FwExchange ex = ExchangeWithFirmware(c, std::move(request), &dma, Get(in, PtVbHeader::TIMEOUT));
  if (ex.NoAnswer) return SIM_WMI_TIMED_OUT;

  // The capacity check above guarantees that this subtraction cannot wrap. If 200 bytes remain and
  // the response has 280, the first 200 are returned and MSG_LENGTH says 200.
  size_t respBytes = std::min<uint64_t>(ex.Response.size(), outCapacity - respOffset);
  std::vector<uint8_t> out(respOffset + respBytes, 0);
  Put(out, PtVbHeader::FORMAT_VERSION, PTVB_FORMAT_VERSION);
  Put(out, PtVbHeader::TIMEOUT, Get(in, PtVbHeader::TIMEOUT));
  Put(out, PtVbHeader::ENTRY_COUNT, n);
  Put(out, PtVbHeader::MSG_OFFSET, respOffset);
  Put(out, PtVbHeader::MSG_LENGTH, respBytes);
  Put(out, PtVbHeader::TOTAL_LENGTH, out.size());
  // Moves through the data area as each device-to-host buffer is copied, giving each entry its
  // offset.
  size_t dataPos = PTVB_HEADER + PTVB_ENTRY * size_t(n);
  size_t firstOutEntry = SIZE_MAX;
  for (uint32_t i = 0; i < n; ++i) {
    size_t e = PTVB_HEADER + PTVB_ENTRY * i;
    std::span<uint8_t> entry = std::span<uint8_t>(out).subspan(e, PTVB_ENTRY);
    // This relies on each buffer keeping the size it was given before the exchange. respOffset was
    // computed from those lengths, so a buffer that grew would run into the response.
    Put(entry, PtVbEntry::DATA_LENGTH, dma[i].Data.size());
    Put(entry, PtVbEntry::DMA_OFFSET, dmaOffsets[i]);
    Put(entry, PtVbEntry::DIRECTION, dma[i].Direction);
    // Host-to-device entries are echoed with their length and direction but without data, and
    // their DATA_OFFSET stays 0.
    if (dma[i].Direction == 1) {
      if (firstOutEntry == SIZE_MAX) firstOutEntry = e;
      Put(entry, PtVbEntry::DATA_OFFSET, dataPos);
      std::copy(dma[i].Data.begin(), dma[i].Data.end(), out.begin() + dataPos);
      dataPos += dma[i].Data.size();
    }
  }
  std::copy_n(ex.Response.begin(), respBytes, out.begin() + respOffset);

  // These faults spoil the finished answer, after the firmware has acted. A write can thus have
  // taken effect although the caller sees a failure, which is the case a caller's retry logic has
  // to cope with.
  if (const SimFault* f = ex.TransportFault) {
    switch (f->Action) {
      case FaultAction::TransportStatus: return f->Status;
      case FaultAction::MissingMethod: return DRIVER_METHOD_MISSING;
      // The call still succeeds, with a length of 0 and an empty array.
      case FaultAction::EmptyOutput: out.clear(); break;
      // The offset now points at the end of the buffer while MSG_LENGTH is unchanged, so a reader
      // that checks the range must reject it.
      case FaultAction::ResponseOffset: Put(out, PtVbHeader::MSG_OFFSET, out.size()); break;
      // Offset 0 is inside the buffer but lies in the header, so a range check alone does not
      // catch it.
      case FaultAction::ResponseOffsetLow: Put(out, PtVbHeader::MSG_OFFSET, 0); break;
      case FaultAction::DmaOutOfRange:
        // Moves the first device-to-host data range to the end of the buffer. Without such an
        // entry the fault changes nothing.
        if (firstOutEntry != SIZE_MAX) Put(std::span<uint8_t>(out).subspan(firstOutEntry), PtVbEntry::DATA_OFFSET, out.size());
        break;
      default: break;
    }
  }
  // The length is pushed first because the next line moves `out` away.
  c.Out.push_back(DriverNumber("qrixptvb_out_length", out.size()));
  c.Out.push_back(DriverBytes("qrixptvb_out", std::move(out)));
  return 0;
}

// Sends a bare message without DMA buffers. Like QrixPtVb it bypasses MethodStatus: a firmware
// error stays inside the returned response, the method itself returns 0, and NvmLastError is
// untouched.
uint32_t QrixPt(Call& c) {
  uint64_t length;
  const std::vector<uint8_t>* msg = InBytes(c, "hw_msg");
  // InNumber must be evaluated first, since it sets the length that the later conditions compare.
  // hw_msg may be longer than msg_length: with 128 of 256 bytes in use, 128 are sent and up to 256
  // can come back.
  if (!InNumber(c, "msg_length", 0xFFFF, length) || !msg || length > msg->size() || length < FW_HEADER_SIZE)
    return SIM_WMI_INVALID_PARAMETER;
  FwExchange ex = RunFirmware(c, std::vector<uint8_t>(msg->begin(), msg->begin() + length), nullptr, "QrixPt");
  if (ex.NoAnswer) return SIM_WMI_TIMED_OUT;
  if (const SimFault* f = ex.TransportFault) {
    if (f->Action == FaultAction::TransportStatus) return f->Status;
    if (f->Action == FaultAction::MissingMethod) return DRIVER_METHOD_MISSING;
    if (f->Action == FaultAction::EmptyOutput) ex.Response.clear();
  }
  // The answer comes back in the caller's message buffer: what does not fit it is cut.
  if (ex.Response.size() > msg->size()) ex.Response.resize(msg->size());
  c.Out.push_back(DriverNumber("msg_length", ex.Response.size()));
  c.Out.push_back(DriverBytes("hw_msg", std::move(ex.Response)));
  return 0;
}

// Register methods. A fault with action "opaque" makes a read return its opaque0. The register
// mailbox's registers are answered by its handshake (sim_mailbox.h) and never saved.
uint32_t RegisterRead(Call& c, std::map<uint32_t, uint32_t>* regs) {
  uint64_t offset;
  if (!InNumber(c, "offset", 0xFFFFFFFF, offset)) return SIM_WMI_INVALID_PARAMETER;
  uint32_t value = 0;
  if (regs && SimMailboxRead(c.Host, c.Adapter, c.Function, regs == &c.Adapter.Bar0, uint32_t(offset), &value)) {
    // answered by the mailbox
  } else if (regs) {
    auto it = regs->find(uint32_t(offset));
    value = it == regs->end() ? 0 : it->second;
  } else {
    value = SimPciConfigRead(c.Adapter, c.Adapter.Functions[c.Function], uint32_t(offset));
  }
  c.Out.push_back(DriverNumber("value", value));
  return 0;
}
uint32_t Bar0Read32(Call& c) { return RegisterRead(c, &c.Adapter.Bar0); }
uint32_t ReadReg32(Call& c) { return RegisterRead(c, &c.Adapter.Regs); }
uint32_t PciCfgRead32(Call& c) { return RegisterRead(c, nullptr); }

uint32_t RegisterWrite(Call& c, std::map<uint32_t, uint32_t>& regs) {
  uint64_t offset, value;
  if (!InNumber(c, "offset", 0xFFFFFFFF, offset) || !InNumber(c, "value", 0xFFFFFFFF, value))
    return SIM_WMI_INVALID_PARAMETER;
  if (SimMailboxWrite(c.Host, c.Adapter, c.Function, &regs == &c.Adapter.Bar0, uint32_t(offset), uint32_t(value)))
    return 0;
  regs[uint32_t(offset)] = uint32_t(value);
  c.Host.MarkAdapter(c.Adapter);
  return 0;
}
uint32_t Bar0Write32(Call& c) { return RegisterWrite(c, c.Adapter.Bar0); }
// Chip registers: the boot ROM acts on the writes it watches.
uint32_t WriteReg32(Call& c) {
  if (uint32_t st = RegisterWrite(c, c.Adapter.Regs)) return st;
  uint64_t offset = 0, value = 0;
  InNumber(c, "offset", 0xFFFFFFFF, offset);
  InNumber(c, "value", 0xFFFFFFFF, value);
  SimBootRomWrite(c.Adapter, uint32_t(offset), uint32_t(value));
  return 0;
}

uint32_t WriteReg32Block(Call& c) {
  uint64_t offset, count;
  const std::vector<uint8_t>* buf = InBytes(c, "buffer");
  // The sums are taken in 64 bits, and the block may end exactly at the top of the address space.
  // Four dwords at 0xFFFFFFF0 end at 0x100000000 and pass, five are refused. A refused block
  // writes nothing at all.
  if (!InNumber(c, "grc_offset", 0xFFFFFFFF, offset) || !InNumber(c, "dword_cnt", 0x100000, count) || !buf ||
      buf->size() < count * 4 || offset + count * 4 > 0x100000000ull)
    return SIM_WMI_INVALID_PARAMETER;
  // The buffer holds little-endian dwords, each stored under its own byte offset: dword 2 of a
  // block at 0x1000 goes to 0x1008.
  for (uint64_t i = 0; i < count; ++i) c.Adapter.Regs[uint32_t(offset + 4 * i)] = Get32(*buf, size_t(4 * i));
  c.Host.MarkAdapter(c.Adapter);
  return 0;
}

uint32_t DriverGetMode(Call& c) {
  c.Out.push_back(DriverNumber("mode", c.Adapter.DriverMode));
  return 0;
}
uint32_t DriverSetMode(Call& c) {
  uint64_t mode;
  if (!InNumber(c, "mode_to_set", 0xFFFFFFFF, mode)) return SIM_WMI_INVALID_PARAMETER;
  // The mode is kept as given, without a check of its meaning and without a firmware request, so
  // this also works while the firmware is down.
  c.Adapter.DriverMode = uint32_t(mode);
  c.Host.MarkAdapter(c.Adapter);
  return 0;
}

// ---- KRVN_NVRAMAccess and other per-request methods ---------------------------------------

uint32_t GetDirectoryInfo(Call& c) {
  // The pattern of the per-request methods: build the request, run it, return a nonzero status
  // with no outputs, then fill the outputs from the response.
  FwExchange ex = RunFirmware(c, NewRequest(QRIX_NVM_GET_DIR_INFO, FwRequestHeader::SIZE), nullptr, "GetDirectoryInfo");
  if (uint32_t st = MethodStatus(c, ex)) return st;
  // Success without any output values, so a caller has to check that they are present.
  if (EmptyOutputFault(ex)) return 0;
  c.Out.push_back(DriverNumber("num_dir_entries", Get(ex.Response, FwNvmDirInfoResponse::ENTRIES)));
  c.Out.push_back(DriverNumber("dir_entry_length", Get(ex.Response, FwNvmDirInfoResponse::ENTRY_LENGTH)));
  return 0;
}

// The one DMA buffer of a per-request method; its host address goes into the request's host
// address field.
std::vector<FwDmaBuffer> OneDmaBuffer(std::vector<uint8_t>& req, uint16_t direction, std::vector<uint8_t> data) {
  std::vector<FwDmaBuffer> dma(1);
  dma[0].Address = DMA_WINDOW_BASE;
  dma[0].Direction = direction;
  dma[0].Data = std::move(data);
  // The address is written into the caller's request, so this must run before the request is moved
  // into RunFirmware. Unlike QrixPtVb's, the logged request therefore already contains the
  // address.
  Put64(req, FwRequestHeader::HOST_ADDRESS, dma[0].Address);
  return dma;
}

// A method whose request carries one device-to-host buffer of `length` bytes, returned as the
// output named `output`.
uint32_t ReadIntoBuffer(Call& c, std::vector<uint8_t> req, uint64_t length, const char* via,
                        const char* output = "buffer") {
  // The buffer starts as zeros and is returned at its full length, so bytes the firmware did not
  // fill reach the caller as 0.
  std::vector<FwDmaBuffer> dma = OneDmaBuffer(req, 1, std::vector<uint8_t>(length, 0));
  FwExchange ex = RunFirmware(c, std::move(req), &dma, via);
  if (uint32_t st = MethodStatus(c, ex)) return st;
  // Here the fault gives an output that is present but empty, while GetDirectoryInfo leaves its
  // outputs out.
  if (EmptyOutputFault(ex)) dma[0].Data.clear();
  c.Out.push_back(DriverBytes(output, std::move(dma[0].Data)));
  return 0;
}

// QueryPcieStats: the PCIe statistics of the function through the driver (the request's length
// in, the firmware's filled size and the block out).
uint32_t QueryPcieStats(Call& c) {
  uint64_t length;
  // The caller may ask for part of the statistics block but not for more than it holds, and a
  // length of 0 is refused.
  if (!InNumber(c, "pcie_qstats_length", FwPcieStatsBlock::LENGTH, length) || length == 0)
    return SIM_WMI_INVALID_PARAMETER;
  std::vector<uint8_t> req = NewRequest(QRIX_PCIE_QSTATS, FwPcieQstatsRequest::MIN_LENGTH);
  // This request carries its buffer address after the length, not at the usual place.
  std::vector<FwDmaBuffer> dma(1);
  dma[0].Address = DMA_WINDOW_BASE;
  dma[0].Data.assign(length, 0);
  Put(req, FwPcieQstatsRequest::STATS_LEN, length);
  Put(req, FwPcieQstatsRequest::HOST_ADDR, dma[0].Address);
  FwExchange ex = RunFirmware(c, std::move(req), &dma, "QueryPcieStats");
  if (uint32_t st = MethodStatus(c, ex)) return st;
  if (EmptyOutputFault(ex)) return 0;
  // Tells how much the firmware filled; the buffer beside it keeps the length the caller asked
  // for.
  c.Out.push_back(DriverNumber("pcie_qstats_length", Get(ex.Response, FwPcieQstatsResponse::STATS_SIZE)));
  c.Out.push_back(DriverBytes("buffer", std::move(dma[0].Data)));
  return 0;
}

uint32_t GetDirectoryEntries(Call& c) {
  uint64_t length;
  if (!InNumber(c, "length", METHOD_MAX_BUFFER, length)) return SIM_WMI_INVALID_PARAMETER;
  // The request does not carry the caller's length, which only sizes the host buffer.
  std::vector<uint8_t> req = NewRequest(QRIX_NVM_GET_DIR_ENTRIES, FwNvmDirEntriesRequest::MIN_LENGTH);
  return ReadIntoBuffer(c, std::move(req), length, "GetDirectoryEntries");
}

uint32_t NvramRead(Call& c) {
  uint64_t index, length, offset;
  if (!InNumber(c, "dir_index", 0xFFFF, index) || !InNumber(c, "length", METHOD_MAX_BUFFER, length) ||
      !InNumber(c, "offset", 0xFFFFFFFF, offset))
    return SIM_WMI_INVALID_PARAMETER;
  std::vector<uint8_t> req = NewRequest(QRIX_NVM_READ, DRV_NVM_READ_LENGTH);
  Put(req, FwNvmReadRequest::DIR_IDX, index);
  Put(req, FwNvmReadRequest::OFFSET, offset);
  // The same length goes into the request and sizes the buffer, so the firmware is never told of
  // more room than there is. Whether the range lies inside the item is not checked here.
  Put(req, FwNvmReadRequest::LEN, length);
  return ReadIntoBuffer(c, std::move(req), length, "Read");
}

// GetNvmOpt / SetNvmOpt: `length` is the value width in bits (the request's data_len).
bool OptionRequest(Call& c, uint16_t type, std::vector<uint8_t>& req, uint64_t& bytes) {
  uint64_t bits, num, dims, idx[4];
  // All seven inputs are required, including indices that the given number of dimensions does not
  // use. On failure neither `req` nor `bytes` is set.
  if (!InNumber(c, "length", 4096, bits) || bits == 0 || !InNumber(c, "option_num", 0xFFFF, num) ||
      !InNumber(c, "dimensions", 0xFFFF, dims) || !InNumber(c, "index_0", 0xFFFF, idx[0]) ||
      !InNumber(c, "index_1", 0xFFFF, idx[1]) || !InNumber(c, "index_2", 0xFFFF, idx[2]) ||
      !InNumber(c, "index_3", 0xFFFF, idx[3]))
    return false;
  namespace Q = FwNvmOptionRequest;
  req = NewRequest(type, DRV_NVM_OPTION_LENGTH);
  Put(req, Q::DATA_LEN, bits);
  Put(req, Q::OPTION_NUM, num);
  Put(req, Q::DIMENSIONS, dims);
  // `idx` has four elements, so Q::INDEX must not grow beyond four without it.
  for (size_t i = 0; i < std::size(Q::INDEX); ++i) Put(req, Q::INDEX[i], idx[i]);
  // Rounds up to whole bytes: 1 bit needs 1 byte, 12 bits need 2, and the maximum of 4096 bits
  // needs 512.
  bytes = (bits + 7) / 8;
  return true;
}

uint32_t GetNvmOpt(Call& c) {
  std::vector<uint8_t> req;
  uint64_t bytes;
  if (!OptionRequest(c, QRIX_NVM_GET_VARIABLE, req, bytes)) return SIM_WMI_INVALID_PARAMETER;
  return ReadIntoBuffer(c, std::move(req), bytes, "GetNvmOpt", "out_buff");
}

uint32_t SetNvmOpt(Call& c) {
  std::vector<uint8_t> req;
  uint64_t bytes;
  const std::vector<uint8_t>* value = InBytes(c, "in_buff");
  // OptionRequest has to come first in this condition because it sets `bytes`, which the size test
  // reads. A longer in_buff is accepted and its extra bytes are not sent.
  if (!OptionRequest(c, QRIX_NVM_SET_VARIABLE, req, bytes) || !value || value->size() < bytes)
    return SIM_WMI_INVALID_PARAMETER;
  std::vector<FwDmaBuffer> dma = OneDmaBuffer(req, 0, std::vector<uint8_t>(value->begin(), value->begin() + bytes));
  return MethodStatus(c, RunFirmware(c, std::move(req), &dma, "SetNvmOpt"));
}

uint32_t FlushNvm(Call& c) {
  // The request is a bare header and the status is the only result.
  return MethodStatus(c, RunFirmware(c, NewRequest(QRIX_NVM_FLUSH, FwRequestHeader::SIZE), nullptr, "FlushNvm"));
}

uint32_t GetFwHealthStatus(Call& c) {
  FwExchange ex = RunFirmware(c, NewRequest(QRIX_FW_HEALTH_CHECK, FwRequestHeader::SIZE), nullptr, "GetFwHealthStatus");
  if (uint32_t st = MethodStatus(c, ex)) return st;
  // A response too short to hold the field reads as 0, because Get32 is bounded.
  if (!EmptyOutputFault(ex))
    c.Out.push_back(DriverNumber("FwHealthStatus", Get32(ex.Response, FwHealthCheckResponse::STATUS)));
  return 0;
}

// The firmware debug trace (DbgfsBufferInfo gives its size, DbgFsRetrieveBuffer the text): a
// few informational lines, then as many error lines as the fw_trace table says.
std::string DebugTraceText(const SimAdapter& a) {
  // Without a table the trace is on and has no error lines. A table whose enabled column is 0
  // makes the text empty, which both trace methods report as no trace.
  const auto t = a.Tables.find(FW_TRACE_TABLE);
  if (t != a.Tables.end() && t->second.Get(0, FW_TRACE_ENABLED, 1) == 0) return {};
  std::string text = "<info> fw: boot complete\n<info> fw: link manager started\n";
  // Capped at 64 so that a large table value cannot produce an unbounded text.
  const uint64_t errors = t == a.Tables.end() ? 0 : std::min<uint64_t>(t->second.Get(0, FW_TRACE_ERRORS), 64);
  // The ring number is just the loop counter: an error count of 2 gives rings 0 and 1, four lines
  // in all with the two informational ones.
  for (uint64_t i = 0; i < errors; ++i) text += "<err> fw: unexpected completion on ring " + std::to_string(i) + "\n";
  return text;
}

uint32_t DbgfsBufferInfo(Call& c) {
  uint64_t type;
  if (!InNumber(c, "type", 0xFFFFFFFF, type)) return RefuseInput(c, "type");
  // Only type 2 has a trace; any other type is accepted and reported as empty.
  const std::string text = type == 2 ? DebugTraceText(c.Adapter) : std::string();
  // The extra byte is for the terminating NUL that DbgFsRetrieveBuffer appends. Both methods build
  // the text anew, so the size holds only while the fw_trace table stays unchanged.
  c.Out.push_back(DriverNumber("max_buf_size", text.empty() ? 0 : text.size() + 1));
  return 0;
}

uint32_t DbgFsRetrieveBuffer(Call& c) {
  uint64_t type, length;
  if (!InNumber(c, "type", 0xFFFFFFFF, type)) return RefuseInput(c, "type");
  if (!InNumber(c, "BufferLength", METHOD_MAX_BUFFER, length)) return RefuseInput(c, "BufferLength");
  const std::string text = type == 2 ? DebugTraceText(c.Adapter) : std::string();
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  // An empty trace gives no bytes at all instead of a lone NUL, which agrees with the size of 0
  // from DbgfsBufferInfo.
  if (text.empty()) bytes.clear();
  // A short buffer cuts from the end, and the NUL goes first: a BufferLength equal to the text's
  // length returns the whole text unterminated.
  if (bytes.size() > length) bytes.resize(size_t(length));
  c.Out.push_back(DriverBytes("buffer", std::move(bytes)));
  return 0;
}

uint32_t GetNvmLastError(Call& c) {
  // Read from the adapter without a firmware request, so asking does not overwrite the error. The
  // value is shared by all functions of the adapter.
  c.Out.push_back(DriverNumber("ErrorCode", c.Adapter.NvmLastError));
  return 0;
}

uint32_t FuncQCfg(Call& c) {
  std::vector<uint8_t> req = NewRequest(QRIX_FUNC_QCFG, FwFuncRequest::MIN_LENGTH);
  Put16(req, FwFuncRequest::FUNCTION_ID, 0xFFFF);
  FwExchange ex = RunFirmware(c, std::move(req), nullptr, "FuncQCfg");
  if (uint32_t st = MethodStatus(c, ex)) return st;
  // The fault shows up as a length of 0 with an empty buffer, so both outputs are still present
  // and agree.
  if (EmptyOutputFault(ex)) ex.Response.clear();
  c.Out.push_back(DriverNumber("length", ex.Response.size()));
  c.Out.push_back(DriverBytes("buffer", std::move(ex.Response)));
  return 0;
}

// Create: an empty item of the given length (QRIX_NVM_WRITE without data).
uint32_t NvramCreate(Call& c) {
  uint64_t type, ordinal, ext, attr, itemLength;
  if (!InNumber(c, "dir_type", 0xFFFF, type) || !InNumber(c, "dir_ordinal", 0xFFFF, ordinal) ||
      !InNumber(c, "dir_ext", 0xFFFF, ext) || !InNumber(c, "dir_attr", 0xFFFF, attr) ||
      !InNumber(c, "dir_item_length", 0xFFFFFFFF, itemLength))
    return SIM_WMI_INVALID_PARAMETER;
  namespace Q = FwNvmWriteRequest;
  // With no DMA buffer, the host address and every field not set below stay 0.
  std::vector<uint8_t> req = NewRequest(QRIX_NVM_WRITE, DRV_NVM_WRITE_LENGTH);
  Put(req, Q::DIR_TYPE, type);
  Put(req, Q::DIR_ORDINAL, ordinal);
  Put(req, Q::DIR_EXT, ext);
  Put(req, Q::DIR_ATTR, attr);
  Put(req, Q::DIR_ITEM_LENGTH, itemLength);
  return MethodStatus(c, RunFirmware(c, std::move(req), nullptr, "Create"));
}

// Modify: one whole transfer (flags 0) of `length` bytes of `buffer` at `offset`.
uint32_t NvramModify(Call& c) {
  uint64_t index, offset, length;
  const std::vector<uint8_t>* data = InBytes(c, "buffer");
  // A buffer longer than `length` is accepted and only its first `length` bytes are sent; a
  // shorter one is refused, since the copy below would read past its end.
  if (!InNumber(c, "dir_index", 0xFFFF, index) || !InNumber(c, "offset", 0xFFFFFFFF, offset) ||
      !InNumber(c, "length", METHOD_MAX_BUFFER, length) || !data || data->size() < length)
    return SIM_WMI_INVALID_PARAMETER;
  std::vector<uint8_t> req = NewRequest(QRIX_NVM_MODIFY, DRV_NVM_MODIFY_LENGTH);
  // Host-to-device data, so the request log records it along with the request.
  std::vector<FwDmaBuffer> dma = OneDmaBuffer(req, 0, std::vector<uint8_t>(data->begin(), data->begin() + length));
  Put(req, FwNvmModifyRequest::DIR_IDX, index);
  Put(req, FwNvmModifyRequest::OFFSET, offset);
  Put(req, FwNvmModifyRequest::LEN, length);
  return MethodStatus(c, RunFirmware(c, std::move(req), &dma, "Modify"));
}

// InstallUpdate: QRIX_NVM_INSTALL_UPDATE with the install type and flags 0; the response fields
// become the outputs.
uint32_t InstallUpdate(Call& c) {
  uint64_t installType;
  if (!InNumber(c, "install_type", 0xFFFFFFFF, installType)) return SIM_WMI_INVALID_PARAMETER;
  std::vector<uint8_t> req = NewRequest(QRIX_NVM_INSTALL_UPDATE, DRV_NVM_INSTALL_LENGTH);
  Put(req, FwNvmInstallRequest::INSTALL_TYPE, installType);
  FwExchange ex = RunFirmware(c, std::move(req), nullptr, "InstallUpdate");
  // When the firmware returns an error code, the result and problem_item fields are not passed on;
  // the caller sees only the status.
  if (uint32_t st = MethodStatus(c, ex)) return st;
  if (EmptyOutputFault(ex)) return 0;
  namespace R = FwNvmInstallResponse;
  c.Out.push_back(DriverNumber("result", Get(ex.Response, R::RESULT)));
  c.Out.push_back(DriverNumber("problem_item", Get(ex.Response, R::PROBLEM_ITEM)));
  c.Out.push_back(DriverNumber("reset_required", Get(ex.Response, R::RESET_REQUIRED)));
  c.Out.push_back(DriverNumber("installed_items_0", Get(ex.Response, R::INSTALLED_ITEMS_0)));
  c.Out.push_back(DriverNumber("installed_items_1", Get(ex.Response, R::INSTALLED_ITEMS_1)));
  return 0;
}

// ---- KRVN_FwCoredump ------------------------------------------------------------------------

// The answer of a list or retrieve request: its flags and length fields and the whole buffer.
uint32_t CoredumpPage(Call& c, std::vector<uint8_t> req, uint32_t bufferLength, const char* via,
                      const FwField& flags, const FwField& length, const FwField* count) {
  // `bufferLength` must equal the BUFFER_LENGTH the caller put into the request, because that
  // field is what tells the firmware how much it may write.
  std::vector<FwDmaBuffer> dma = OneDmaBuffer(req, 1, std::vector<uint8_t>(bufferLength, 0));
  FwExchange ex = RunFirmware(c, std::move(req), &dma, via);
  if (uint32_t st = MethodStatus(c, ex)) return st;
  if (EmptyOutputFault(ex)) return 0;
  c.Out.push_back(DriverNumber("flags", Get(ex.Response, flags)));
  // `count` is null for a retrieve, whose answer has no segment count, and the output is then left
  // out.
  if (count) c.Out.push_back(DriverNumber("total_segments", Get(ex.Response, *count)));
  c.Out.push_back(DriverNumber("length", Get(ex.Response, length)));
  // The whole buffer is returned whatever was filled; the `length` output tells how many of its
  // bytes count.
  c.Out.push_back(DriverBytes("buffer", std::move(dma[0].Data)));
  return 0;
}

uint32_t CoredumpList(Call& c) {
  namespace Q = FwCoredumpListRequest;
  namespace R = FwCoredumpListResponse;
  uint64_t seq;
  if (!InNumber(c, "seq_num", 0xFFFF, seq)) return RefuseInput(c, "seq_num");
  std::vector<uint8_t> req = NewRequest(QRIX_DBG_COREDUMP_LIST, DRV_COREDUMP_LIST_LENGTH);
  Put(req, Q::BUFFER_LENGTH, DRV_COREDUMP_LIST_BUFFER);
  // Each call fetches the single page that seq_num names. No paging position is kept here, so the
  // caller has to step through the pages itself.
  Put(req, Q::SEQUENCE, seq);
  return CoredumpPage(c, std::move(req), DRV_COREDUMP_LIST_BUFFER, "CoredumpList", R::FLAGS, R::DATA_LENGTH,
                      &R::ENTRY_COUNT);
}

uint32_t CoredumpInitiate(Call& c) {
  namespace Q = FwCoredumpInitiateRequest;
  uint64_t component, segment, flags;
  if (!InNumber(c, "component_id", 0xFFFF, component)) return RefuseInput(c, "component_id");
  if (!InNumber(c, "segment_id", 0xFFFF, segment)) return RefuseInput(c, "segment_id");
  if (!InNumber(c, "flags", 0xFF, flags)) return RefuseInput(c, "flags");
  std::vector<uint8_t> req = NewRequest(QRIX_DBG_COREDUMP_INITIATE, DRV_COREDUMP_INITIATE_LENGTH);
  Put(req, Q::COMPONENT_ID, component);
  Put(req, Q::SEGMENT_ID, segment);
  Put(req, Q::SEG_FLAGS, flags);
  // Nothing but the status comes back; the segment's data is fetched with CoredumpRetrieve.
  return MethodStatus(c, RunFirmware(c, std::move(req), nullptr, "CoredumpInitiate"));
}

uint32_t CoredumpRetrieve(Call& c) {
  namespace Q = FwCoredumpRetrieveRequest;
  namespace R = FwCoredumpRetrieveResponse;
  uint64_t component, segment, seq;
  if (!InNumber(c, "component_id", 0xFFFF, component)) return RefuseInput(c, "component_id");
  if (!InNumber(c, "segment_id", 0xFFFF, segment)) return RefuseInput(c, "segment_id");
  // The sequence may use 32 bits here, against 16 for the list.
  if (!InNumber(c, "seq_num", 0xFFFFFFFF, seq)) return RefuseInput(c, "seq_num");
  std::vector<uint8_t> req = NewRequest(QRIX_DBG_COREDUMP_RETRIEVE, DRV_COREDUMP_RETRIEVE_LENGTH);
  Put(req, Q::BUFFER_LENGTH, DRV_COREDUMP_RETRIEVE_BUFFER);
  Put(req, Q::COMPONENT_ID, component);
  Put(req, Q::SEGMENT_ID, segment);
  Put(req, Q::SEQUENCE, seq);
  return CoredumpPage(c, std::move(req), DRV_COREDUMP_RETRIEVE_BUFFER, "CoredumpRetrieve", R::FLAGS, R::DATA_LENGTH,
                      nullptr);
}

// The crash dump the driver copied into host memory when the firmware last crashed.
const std::vector<uint8_t>* HostRamCrashdump(const Call& c) {
  // Looks the entry up with find, so that asking for a dump does not create an empty one in the
  // adapter's state.
  auto it = c.Adapter.Bytes.find(HOST_RAM_CRASHDUMP);
  return it == c.Adapter.Bytes.end() ? nullptr : &it->second;
}

// Needs no firmware request, so the dump can be read after the firmware has stopped. A missing and
// an empty dump both give 0.
uint32_t QueryCoredumpFromHostRamBufferSize(Call& c) {
  const std::vector<uint8_t>* ram = HostRamCrashdump(c);
  c.Out.push_back(DriverNumber("BufferLength", ram ? ram->size() : 0));
  return 0;
}

uint32_t GetCoredumpFromHostRam(Call& c) {
  uint64_t length;
  if (!InNumber(c, "BufferLength", 0xFFFFFFFF, length)) return RefuseInput(c, "BufferLength");
  const std::vector<uint8_t>* ram = HostRamCrashdump(c);
  // A missing or empty dump is an error here, whereas the size query answers it with success and
  // 0.
  if (!ram || ram->empty()) return SIM_WMI_NOT_FOUND;
  // A short buffer gets the start of the dump: with 100 bytes stored and a BufferLength of 40, the
  // first 40 come back and the output says 40. A BufferLength of 500 gives all 100.
  const size_t n = std::min<uint64_t>(length, ram->size());
  c.Out.push_back(DriverNumber("BufferLength", n));
  c.Out.push_back(DriverBytes("buffer", std::vector<uint8_t>(ram->begin(), ram->begin() + n)));
  return 0;
}

// Binds a class and method name to its handler. The names are matched exactly, including case.
struct MethodRow {
  const char* Class;
  const char* Method;
  uint32_t (*Handler)(Call&);
};

// The method names must stay unique across classes, because faults are matched and Faulted looks
// its handler up by method name alone.
const MethodRow kMethods[] = {
    {"KRVN_HwDeviceAccess", "QrixPtVb", QrixPtVb},
    {"KRVN_HwDeviceAccess", "QrixPt", QrixPt},
    {"KRVN_HwDeviceAccess", "Bar0Read32", Bar0Read32},
    {"KRVN_HwDeviceAccess", "ReadReg32", ReadReg32},
    {"KRVN_HwDeviceAccess", "PCICfgRead32", PciCfgRead32},
    {"KRVN_HwDeviceAccess", "Bar0Write32", Bar0Write32},
    {"KRVN_HwDeviceAccess", "WriteReg32", WriteReg32},
    {"KRVN_HwDeviceAccess", "WriteReg32Block", WriteReg32Block},
    {"KRVN_HwDeviceAccess", "DriverGetMode", DriverGetMode},
    {"KRVN_HwDeviceAccess", "DriverSetMode", DriverSetMode},
    {"KRVN_NVRAMAccess", "GetDirectoryInfo", GetDirectoryInfo},
    {"KRVN_NVRAMAccess", "GetDirectoryEntries", GetDirectoryEntries},
    {"KRVN_NVRAMAccess", "Read", NvramRead},
    {"KRVN_NVRAMAccess", "GetNvmOpt", GetNvmOpt},
    {"KRVN_NVRAMAccess", "SetNvmOpt", SetNvmOpt},
    {"KRVN_NVRAMAccess", "FlushNvm", FlushNvm},
    {"KRVN_NVRAMAccess", "Create", NvramCreate},
    {"KRVN_NVRAMAccess", "Modify", NvramModify},
    {"KRVN_NVRAMAccess", "InstallUpdate", InstallUpdate},
    {"KRVN_NVRAMAccess", "GetFwHealthStatus", GetFwHealthStatus},
    {"KRVN_NVRAMAccess", "GetNvmLastError", GetNvmLastError},
    {"KRVN_FuncInfo", "FuncQCfg", FuncQCfg},
    {"KRVN_ExtendedStats", "QueryPcieStats", QueryPcieStats},
    {"KRVN_FwCoredump", "CoredumpList", CoredumpList},
    {"KRVN_FwCoredump", "CoredumpInitiate", CoredumpInitiate},
    {"KRVN_FwCoredump", "CoredumpRetrieve", CoredumpRetrieve},
    {"KRVN_FwCoredump", "QueryCoredumpFromHostRamBufferSize", QueryCoredumpFromHostRamBufferSize},
    {"KRVN_FwCoredump", "GetCoredumpFromHostRam", GetCoredumpFromHostRam},
    {"KRVN_FwCoredump", "DbgfsBufferInfo", DbgfsBufferInfo},
    {"KRVN_FwCoredump", "DbgFsRetrieveBuffer", DbgFsRetrieveBuffer},
};

// Both entry points follow the same path: clear the outputs, charge the call, open a SimCall on
// the host's state, find the adapter and function, apply missing-method settings and faults, do
// the work, and end the SimCall. The host's state may be used only after Ok() has been checked.
class SimDriver : public DriverManagement {
 public:
  explicit SimDriver(SimHost& host) : host_(host) {}

  uint32_t InvokeMethod(const std::string& instanceName, const std::string& className, const std::string& methodName,
                        const DriverValues& in, DriverValues& out) override {
    out.clear();
    // Charged before anything can fail, so an unknown method or instance costs the same as a
    // successful call.
    host_.ChargeCall();
    SimCall call(host_);
    if (!call.Ok()) return StateFailure(call);
    const MethodRow* row = nullptr;
    for (const auto& r : kMethods)
      if (className == r.Class && methodName == r.Method) row = &r;
    // An unknown method is reported before the instance is looked up, so it gives "method missing"
    // even for an instance that does not exist.
    if (!row) return DRIVER_METHOD_MISSING;
    size_t ai, fi;
    if (!host_.FindInstance(instanceName, ai, fi)) return SIM_WMI_NOT_FOUND;
    SimAdapter& a = host_.State().Adapters[ai];
    // An adapter can lack a single method, listed as "Class.Method". ReadProperties looks for the
    // class name alone.
    if (a.MissingMethods.count(className + "." + methodName)) return DRIVER_METHOD_MISSING;
    uint32_t status;
    // A fault found here acts before the handler runs. Those that a firmware exchange reports in
    // TransportFault act after the request was carried out.
    if (const SimFault* f = host_.CheckFault(a, 0, methodName)) {
      status = Faulted(*f, a, fi, methodName, in, out);
    } else {
      Call c{host_, a, fi, methodName, in, out};
      status = row->Handler(c);
    }
    // End runs whatever the status is, because a failed request can have changed NvmLastError as
    // well. A failure to keep the state replaces the method's own status.
    if (call.End() != SIM_OK) return StateFailure(call);
    return status;
  }

  uint32_t ReadProperties(const std::string& instanceName, const std::string& className, DriverValues& out) override {
    out.clear();
    host_.ChargeCall();
    SimCall call(host_);
    if (!call.Ok()) return StateFailure(call);
    size_t ai, fi;
    if (!host_.FindInstance(instanceName, ai, fi)) return SIM_WMI_NOT_FOUND;
    SimAdapter& a = host_.State().Adapters[ai];
    if (a.MissingMethods.count(className)) return DRIVER_METHOD_MISSING;
    if (const SimFault* f = host_.CheckFault(a, 0, className)) {
      if (call.End() != SIM_OK) return StateFailure(call);
      if (f->Action == FaultAction::TransportStatus) return f->Status;
      if (f->Action == FaultAction::MissingMethod) return DRIVER_METHOD_MISSING;
      if (f->Action == FaultAction::EmptyOutput) return 0;
    }
    // The answer for any class other than the two below.
    uint32_t status = DRIVER_METHOD_MISSING;
    if (className == "KRVN_DeviceTemperature") {
      // The driver answers the property with the firmware's temperature response.
      DriverValues none;
      // A property read has no inputs, but the firmware helpers need a Call, so it gets an empty
      // list and the class name as its method.
      Call c{host_, a, fi, className, none, out};
      std::vector<uint8_t> req = NewRequest(QRIX_TEMP_MONITOR_QUERY, FwRequestHeader::SIZE);
      FwExchange ex = RunFirmware(c, std::move(req), nullptr, "KRVN_DeviceTemperature");
      status = MethodStatus(c, ex);
      // When the request fails, the outputs stay empty and the firmware's error code is returned,
      // as for a per-request method.
      if (status == 0) {
        out.push_back(DriverNumber("raw_output_length", ex.Response.size()));
        out.push_back(DriverBytes("raw_output", std::move(ex.Response)));
      }
    } else if (className == "KRVN_Debug") {
      // DebugText as the bytes of its UTF-8 text.
      const std::string& t = a.DriverDebugText;
      // The bytes carry no terminating NUL. An empty text still gives the property, with no bytes.
      out.push_back(DriverBytes("DebugText", std::vector<uint8_t>(t.begin(), t.end())));
      status = 0;
    }
    if (call.End() != SIM_OK) return StateFailure(call);
    return status;
  }

 private:
  // The host's state could not be loaded or saved: the call fails as a broken driver's would,
  // and says why, so no run reports success for a change that was not kept.
  uint32_t StateFailure(const SimCall& call) {
    fprintf(stderr, "velmar-sim: %s\n", call.Error().empty() ? "the simulated host's state cannot be saved"
                                                             : call.Error().c_str());
    return SIM_WMI_FAILED;
  }

  // A method-level fault: the call fails as the fault says instead of running.
  uint32_t Faulted(const SimFault& f, SimAdapter& a, size_t fi, const std::string& method, const DriverValues& in,
                   DriverValues& out) {
    // The actions that return from this switch do so without a handler, so no request is logged
    // and the firmware does nothing.
    switch (f.Action) {
      case FaultAction::MissingMethod: return DRIVER_METHOD_MISSING;
      case FaultAction::TransportStatus: return f.Status;
      case FaultAction::EmptyOutput:
        // Only the length of 0 is given here, without the qrixptvb_out array. The empty output of
        // a firmware exchange gives both.
        if (method == "QrixPtVb") out.push_back(DriverNumber("qrixptvb_out_length", 0));
        return 0;
      case FaultAction::Opaque:
        // The match is on the text "Read" anywhere in the name, as in Bar0Read32 or PCICfgRead32.
        // For other methods the fault has no effect and the handler runs.
        if (method.find("Read") != std::string::npos) {
          out.push_back(DriverNumber("value", f.Opaque0));
          return 0;
        }
        break;
      default: break;
    }
    // Any action not handled above lets the method run normally.
    Call c{host_, a, fi, method, in, out};
    for (const auto& r : kMethods)
      if (method == r.Method) return r.Handler(c);
    return SIM_WMI_FAILED;
  }

  SimHost& host_;
};

}  // namespace

// The driver keeps a reference to the host, so the host must outlive the returned object, which
// the caller owns.
std::unique_ptr<DriverManagement> MakeSimDriver(SimHost& host) { return std::make_unique<SimDriver>(host); }

}  // namespace sim
