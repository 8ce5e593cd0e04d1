// The register mailbox's receive and send steps over register answers from the input: every
// read of CTRL and DATA (value, or a failed read) and every write's outcome is the fuzzer's. The
// properties: the status is one the mailbox may return, the additional status names a state, and
// nothing is written past the response or DMA buffer (a guard after each stays untouched).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/fuzz_support.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_mailbox.h"

namespace {

constexpr size_t kGuard = 32;
constexpr uint8_t kGuardByte = 0xA5;
const uint16_t kTypes[] = {0x0016, 0x00D9, 0x00C3, 0xFFFC, 0xFF1A, 0x0204};

uint32_t Answer(FuzzedDataProvider& in, const std::string& method, DriverValues& out) {
  if (in.remaining_bytes() == 0) return 1;  // a register that stops answering
  const uint8_t mode = in.ConsumeIntegral<uint8_t>();
  if (mode >= 0xF0) return mode;  // the call failed
  if (method.find("Read") != std::string::npos) {
    if (mode >= 0xE8) return 0;  // no value at all
    out.push_back(DriverNumber("value", in.ConsumeIntegral<uint32_t>()));
  }
  return 0;
}

bool GuardIntact(const std::vector<uint8_t>& b, size_t used) {
  for (size_t i = used; i < b.size(); ++i)
    if (b[i] != kGuardByte) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const uint32_t generation = in.ConsumeIntegralInRange<uint32_t>(3, 6);
  const bool tokenMode = in.ConsumeBool();
  const uint32_t token = in.ConsumeIntegral<uint32_t>();
  const uint16_t type = kTypes[in.ConsumeIntegralInRange<size_t>(0, std::size(kTypes) - 1)];
  const size_t responseLength = in.ConsumeIntegralInRange<size_t>(0, 256);
  const size_t dmaLength = in.ConsumeIntegralInRange<size_t>(0, 4096);
  const uint16_t direction = in.ConsumeIntegralInRange<uint16_t>(0, 1);
  const int step = in.ConsumeIntegralInRange<int>(0, 2);
  std::vector<uint8_t> request(in.ConsumeIntegralInRange<size_t>(16, 130), 0);
  for (size_t i = 16; i < request.size() && in.remaining_bytes(); ++i) request[i] = in.ConsumeIntegral<uint8_t>();
  std::vector<uint8_t> answers = in.ConsumeRemainingBytes<uint8_t>();
  FuzzedDataProvider driverInput(answers.data(), answers.size());
  fuzz::Driver driver([&driverInput](const std::string& method, const DriverValues&, DriverValues& out) {
    return Answer(driverInput, method, out);
  });

  TamselDevice* device = TamselFindDevice(fuzz::AddOneDevice());
  device->ChipGeneration = generation;
  device->Channel.Mailbox.TokenMode = tokenMode;
  device->Channel.Mailbox.LastToken = token;

  std::vector<uint8_t> response(responseLength + kGuard, kGuardByte), dma(dmaLength + kGuard, kGuardByte);
  LeWrite<uint16_t>(ByteSpan(request), 0, type);
  NicQrixPassthrough p{};
  p.QrixRequestType = type;
  p.RequestBuffer = request.data();
  p.RequestLength = static_cast<uint16_t>(request.size());
  p.ResponseBuffer = responseLength ? response.data() : nullptr;
  p.ResponseLength = static_cast<uint16_t>(responseLength);
  p.DmaDirection = direction;
  if (dmaLength) {
    p.DmaIndicationCount = 1;
    p.DmaBuffer = dma.data();
    p.DmaLength = static_cast<uint32_t>(dmaLength);
    p.DmaOffset = 16;
  }

  uint32_t add = 0, status = 0;
  switch (step) {
    case 0: status = niciUSHIReceiveQRIXResponse(device, &p, &add); break;
    case 1: status = niciUSHISendQRIXRequest(device, &p, &add); break;
    default: status = QrixMailboxExchange(device, &p); break;
  }
  fuzz::Check(status == 0 || status == TAMSEL_STATUS_MBX_BUSY || status == TAMSEL_STATUS_MBX_NOT_RESPONDING ||
                  status == TAMSEL_STATUS_MBX_NO_SIGNATURE || status == TAMSEL_STATUS_MBX_DMA_TOO_LONG ||
                  status == TAMSEL_STATUS_MBX_CTRL_UNREADABLE || status == TAMSEL_STATUS_MBX_RETRY ||
                  status == TAMSEL_STATUS_BAD_DESCRIPTOR,
              "a status the mailbox does not return");
  fuzz::Check(add <= 5, "an additional status that names no state");
  fuzz::Check(status != 0 || add == 0, "success with an additional status");
  fuzz::Check(GuardIntact(response, responseLength), "written past the response buffer");
  fuzz::Check(GuardIntact(dma, dmaLength), "written past the DMA buffer");
  fuzz::Check(step == 0 || request.size() <= 128 || status == TAMSEL_STATUS_BAD_DESCRIPTOR,
              "a request above 128 bytes went");
  TamselDeviceListRelease();
  return 0;
}
