// The firmware channel's checks of what the driver hands back: the QrixPtVb out buffer (entry
// table, response offset, DMA data ranges, resp_len), the older QrixPt buffer, the per-request
// driver methods and the interface handshake. The driver's every answer (status, values, buffer
// contents and stated lengths) comes from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "common/fuzz_support.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"

namespace {

// Every output value name a driver method of the channel reads.
const char* const kNumberNames[] = {"qrixptvb_out_length", "msg_length", "num_dir_entries", "dir_entry_length",
                                    "result", "problem_item", "reset_required", "installed_items_0",
                                    "installed_items_1", "FwHealthStatus", "flags", "total_segments", "length",
                                    "pcie_qstats_length", "ErrorCode"};
const char* const kBufferNames[] = {"qrixptvb_out", "hw_msg", "buffer", "out_buff"};

// An input picks a request type by its index here, so adding or reordering entries changes which
// type a stored input selects.
const uint16_t kTypes[] = {QRIX_VER_GET, QRIX_FUNC_QCFG, QRIX_FW_HEALTH_CHECK, QRIX_DBG_COREDUMP_LIST,
                           QRIX_DBG_COREDUMP_RETRIEVE, QRIX_PCIE_QSTATS, QRIX_NVM_GET_VARIABLE,
                           QRIX_NVM_SET_VARIABLE, QRIX_NVM_INSTALL_UPDATE, QRIX_NVM_MODIFY, QRIX_NVM_GET_DIR_ENTRIES,
                           QRIX_NVM_GET_DIR_INFO, QRIX_NVM_READ, QRIX_NVM_WRITE, QRIX_NVM_FLUSH, QRIX_REQ_FW_CLI,
                           QRIX_NVM_RAW_DUMP};

// Plays one driver call. Each call uses up a further piece of the answer input, and once that is
// empty every later call fails with 1 and hands back no values.
uint32_t Answer(FuzzedDataProvider& in, DriverValues& out) {
  if (in.remaining_bytes() == 0) return 1;
  // Of the 256 mode values, 0xF8 to 0xFF report the method as missing, 0xF0 to 0xF7 are returned
  // as a nonzero status, and the 240 below them lead to an answer with status 0.
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  if (mode >= 0xF8) return DRIVER_METHOD_MISSING;
  if (mode >= 0xF0) return mode;  // the call itself failed
  // The names are drawn independently, so an answer may lack the buffer the channel looks for or
  // carry the same name twice.
  const size_t buffers = in.ConsumeIntegralInRange<size_t>(0, 2);
  for (size_t i = 0; i < buffers; ++i) {
    const char* name = kBufferNames[in.ConsumeIntegralInRange<size_t>(0, std::size(kBufferNames) - 1)];
    // ConsumeBytes returns fewer bytes than asked for when the input runs short, so the honest
    // length below comes from bytes.size() and not from the drawn count.
    std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 2048));
    const std::string lengthName = std::string(name) == "qrixptvb_out" ? "qrixptvb_out_length" : "msg_length";
    // Mostly the stated length is the buffer's; sometimes the driver lies about it.
    out.push_back(DriverNumber(lengthName, in.ConsumeBool() ? in.ConsumeIntegral<uint32_t>() : bytes.size()));
    // Has to come after the length entry, because the move takes the contents out of bytes.
    out.push_back(DriverBytes(name, std::move(bytes)));
  }
  // The number names include both length names, so this step can add a second, conflicting length
  // for a buffer pushed above, or a length with no buffer at all.
  const size_t numbers = in.ConsumeIntegralInRange<size_t>(0, 3);
  for (size_t i = 0; i < numbers; ++i)
    out.push_back(DriverNumber(kNumberNames[in.ConsumeIntegralInRange<size_t>(0, std::size(kNumberNames) - 1)],
                               in.ConsumeIntegral<uint32_t>()));
  return 0;
}

// The presence marks are kept in the device and carry over from one exchange to the next; putting
// them back to Unknown at random lets an exchange start with or without what earlier calls found
// out.
void OneExchange(FuzzedDataProvider& in, TamselDevice* device) {
  if (in.ConsumeBool()) device->Channel.QrixPtVb = DriverMethodPresence::Unknown;
  if (in.ConsumeBool()) device->Channel.QrixPt = DriverMethodPresence::Unknown;
  const uint16_t type = kTypes[in.ConsumeIntegralInRange<size_t>(0, std::size(kTypes) - 1)];
  std::vector<uint8_t> request(in.ConsumeIntegralInRange<size_t>(16, 128), 0);
  std::vector<uint8_t> response(in.ConsumeIntegralInRange<size_t>(0, 256), 0);
  std::vector<uint8_t> toHost(in.ConsumeIntegralInRange<size_t>(0, 512), 0);
  std::vector<uint8_t> toDevice = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 64));
  // The first 16 bytes stay zero; only what follows them is fuzzed, and it stays zero too once the
  // input runs out.
  for (size_t i = 16; i < request.size() && in.remaining_bytes(); ++i) request[i] = in.ConsumeIntegral<uint8_t>();
  uint8_t* resp = response.empty() ? nullptr : response.data();
  // Neither cast can cut a length short: a response has at most 256 bytes and a request at most
  // 128.
  const uint16_t respLength = static_cast<uint16_t>(response.size());
  const uint16_t reqLength = static_cast<uint16_t>(request.size());
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      QrixSend(device, type, request.data(), reqLength, resp, respLength, 0, nullptr, 0, nullptr);
      break;
    case 1:
      QrixSendDma(device, type, request.data(), reqLength, resp, respLength, 16, 1, toHost.data(),
                  static_cast<uint32_t>(toHost.size()));
      break;
    case 2:
      QrixSendDma(device, type, request.data(), reqLength, resp, respLength, 16, 0, toDevice.data(),
                  static_cast<uint32_t>(toDevice.size()));
      break;
    default: {
      NicQrixMultiDmaEntry entries[2] = {
          {toDevice.data(), static_cast<uint32_t>(toDevice.size()), 16, 0},
          {toHost.data(), static_cast<uint32_t>(toHost.size()), 24, 1},
      };
      // The value initialization zeroes the fields not set below. The count must match the size of
      // entries, which, like the buffers, lives until the call returns.
      NicQrixMultiDmaPassthrough p{};
      p.QrixRequestType = type;
      p.RequestBuffer = request.data();
      p.RequestLength = reqLength;
      p.ResponseBuffer = resp;
      p.ResponseLength = respLength;
      p.DmaIndicationCount = 2;
      p.PtrDmaIndications = entries;
      QrixMultiDmaPassthrough(device, &p);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  // Answers are drawn from the end of the input, the calls' shapes from its start.
  std::vector<uint8_t> answers = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, size));
  // The provider keeps a pointer and does not copy, so answers must outlive it, and driverInput in
  // turn must outlive the driver whose callback refers to it. The order of these declarations
  // ensures both.
  FuzzedDataProvider driverInput(answers.data(), answers.size());
  fuzz::Driver driver(
      [&driverInput](const std::string&, const DriverValues&, DriverValues& out) { return Answer(driverInput, out); });
  TamselDevice* device = TamselFindDevice(fuzz::AddOneDevice());
  uint8_t copy[QRIX_VER_GET_RESPONSE_LENGTH];
  // The handshake draws on the same answers as the exchanges after it. Its result is ignored, so
  // the exchanges also run on a device whose handshake failed.
  QrixInterfaceHandshake(device, copy);
  for (int i = 0; i < 4 && in.remaining_bytes(); ++i) OneExchange(in, device);
  // The fuzzer calls this function many times in one process, so the device added above must not
  // stay in the list for the next input.
  TamselDeviceListRelease();
  return 0;
}
