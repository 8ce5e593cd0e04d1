// In-band requests to the on-chip debug agent (see nic_inband.h).
#include "tamsel_lib/hal/nic/inband/nic_inband.h"

#include <algorithm>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/inband/inband_messages.h"

namespace {

uint32_t CheckPeaCapability(TamselDevice* device) {
  QrixExchange ex(device, QRIX_DBG_QCAPS, QrixDbgQcapsRequest::SIZE, QrixDbgQcapsResponse::SIZE);
  uint32_t status = ex.Send();
  const uint32_t flags = ex.Get32(QrixDbgQcapsResponse::FLAGS);
  status = ex.Result(status);
  if (status == 0 && !(flags & QrixDbgQcapsResponse::FLAG_PEA)) status = TAMSEL_STATUS_PEA_NOT_SUPPORTED;
  if (status != 0) LibDebug("FW does not supports PEA capability. Status %x in arden2InBandPassthrough", status);
  return status;
}

bool BufferLengthOk(size_t length) { return length >= 1 && length <= QrixDbgPtraceRequest::BUFFER_MAX; }

}  // namespace

uint32_t niciPeaCapabilityCheck(TamselDevice* PtrDevice, InBandSerialRegisterRead serialRead,
                                uint32_t* PtrBridgeVersion) {
  if (!PtrDevice) return TAMSEL_STATUS_PEA_NOT_SUPPORTED;
  auto refuse = [&](const char* why) {
    LibDebug("%s", why);
    PtrDevice->DiscoveryFlags &= ~TAMSEL_DISCOVERY_FLAG_INBAND;
    return TAMSEL_STATUS_PEA_NOT_SUPPORTED;
  };
  if (!(PtrDevice->DiscoveryFlags & TAMSEL_DISCOVERY_FLAG_INBAND) || PtrDevice->ProductFamily != TAMSEL_PRODUCT_FAMILY_NIC)
    return refuse(PtrDevice->ProductFamily != TAMSEL_PRODUCT_FAMILY_NIC ? "Returning as PEA feature is not supported..."
                                                                        : "Returning as device does not have PEA capability");
  uint32_t version = 0;
  if (PtrDevice->InterfaceType == TAMSEL_INTERFACE_TYPE_SERIAL) {
    if (!serialRead) return refuse("Returning as device does not have PEA capability");
    uint32_t value = 0;
    version = serialRead(PtrDevice, PEA_BRIDGE_VERSION_REGISTER, &value) == 0 ? value >> 24 : 1;
    LibDebug("Fjorn version = 0x%x", version);
  } else if (PtrDevice->ChipGeneration == 6) {
    version = 1;
    LibDebug("TargetFamily = 0x%x (ARDEN2)", PtrDevice->ChipGeneration);
  } else {
    return refuse("Returning as device does not have PEA capability");
  }
  PtrDevice->DiscoveryFlags |= TAMSEL_DISCOVERY_FLAG_INBAND;
  if (PtrBridgeVersion) *PtrBridgeVersion = version;
  return 0;
}

uint32_t arden2InBandPassthrough(uint32_t handle, std::span<const uint8_t> pdiRequest,
                                 std::vector<uint8_t>* PtrResponse, uint16_t direction) {
  TamselDevice* device = QrixNicDevice(handle, nullptr);
  if (!device) return TAMSEL_STATUS_INVALID_HANDLE;
  return arden2InBandPassthrough(device, pdiRequest, PtrResponse, direction);
}

uint32_t arden2InBandPassthrough(TamselDevice* PtrDevice, std::span<const uint8_t> pdiRequest,
                                 std::vector<uint8_t>* PtrResponse, uint16_t direction) {
  if (!PtrDevice) return TAMSEL_STATUS_INVALID_HANDLE;
  // The request goes as its header and the payload its header announces.
  const uint64_t length = PdiMessage::HEADER + QrixGet(pdiRequest, PdiMessage::PAYLOAD_LENGTH);
  if (!PtrResponse || pdiRequest.size() < PdiMessage::HEADER || length > pdiRequest.size() || !BufferLengthOk(length)) {
    LibDebug("Invalid PDI request/response buffer or length.");
    return TAMSEL_STATUS_NIC_INVALID_POINTER;
  }
  if (uint32_t st = CheckPeaCapability(PtrDevice)) return st;

  std::vector<uint8_t> request(pdiRequest.begin(), pdiRequest.begin() + static_cast<ptrdiff_t>(length));
  std::vector<uint8_t> response(PdiResponse::BUFFER, 0);
  static int dumpCount = 0;
  const int dump = ++dumpCount;
  LibDebug("------ DumpHex request %d start ----", dump);
  LibHexDump(request.data(), request.size());
  LibDebug("------ DumpHex request %d end ----", dump);

  QrixExchange ex(PtrDevice, QRIX_DBG_PTRACE, QrixDbgPtraceRequest::SIZE, QrixDbgPtraceRequest::RESPONSE_SIZE);
  ex.Put(QrixDbgPtraceRequest::PDI_REQUEST_LENGTH, request.size());
  ex.Put(QrixDbgPtraceRequest::DIRECTION, direction);
  NicQrixMultiDmaEntry entries[2] = {
      {request.data(), static_cast<uint32_t>(request.size()),
       static_cast<uint16_t>(QrixDbgPtraceRequest::PDI_REQUEST_ADDR.Offset), uint8_t{QRIX_DMA_HOST_TO_DEVICE}},
      {response.data(), static_cast<uint32_t>(response.size()),
       static_cast<uint16_t>(QrixDbgPtraceRequest::PDI_RESPONSE_ADDR.Offset), uint8_t{QRIX_DMA_DEVICE_TO_HOST}},
  };
  if (uint32_t st = ex.SendMultiDma(entries)) {
    LibDebug("QRIX_DBG_PTRACE failed with status 0x%x", st);
    return TAMSEL_STATUS_FAILED;
  }
  const uint64_t payload = LeGet32(ConstByteSpan(response), PdiResponse::PAYLOAD_LENGTH.Offset);
  const size_t shown = static_cast<size_t>(std::min<uint64_t>(payload + PdiMessage::HEADER, response.size()));
  LibDebug("------ DumpHex response %d start ----", dump);
  LibHexDump(response.data(), shown);
  LibDebug("------ DumpHex response %d end ----", dump);
  *PtrResponse = std::move(response);
  return 0;
}

uint32_t arden2InBandPdiRegisterRead(TamselDevice* PtrDevice, uint64_t first, uint32_t count, uint32_t* PtrValues) {
  if (!PtrValues || count == 0 || count > PdiResponse::MAX_VALUES) return TAMSEL_STATUS_INVALID_PARAMETER;
  namespace R = PdiReadRegistersRequest;
  std::vector<uint8_t> request(R::SIZE, 0);
  QrixPut(ByteSpan(request), R::TYPE, R::PDI_READ_REGISTERS);
  QrixPut(ByteSpan(request), R::PAYLOAD_LENGTH, R::PAYLOAD);
  QrixPut(ByteSpan(request), R::COUNT, count);
  QrixPut(ByteSpan(request), R::FIRST, first);
  std::vector<uint8_t> response;
  const uint32_t status = arden2InBandPassthrough(PtrDevice, request, &response);
  if (status != 0) {
    LibDebug("arden2InBandPdiRegisterRead unsuccessful (status %x)", status);
    return status == TAMSEL_STATUS_PEA_NOT_SUPPORTED ? status : TAMSEL_STATUS_FAILED;
  }
  if (response.size() < PdiResponse::VALUES) {
    LibDebug("arden2InBandPdiRegisterRead Response buffer is null. (status %x)", status);
    return TAMSEL_STATUS_FAILED;
  }
  // Only values the agent says it answered are taken.
  const uint64_t payload = QrixGet(ConstByteSpan(response), PdiResponse::PAYLOAD_LENGTH);
  const uint64_t held = std::min<uint64_t>(payload, response.size() - PdiResponse::VALUES) / 4;
  if (held < count) {
    LibDebug("arden2InBandPdiRegisterRead: %u values asked, %u answered", count, unsigned(held));
    return TAMSEL_STATUS_SHORT_RESPONSE;
  }
  for (uint32_t i = 0; i < count; ++i) {
    PtrValues[i] = LeGet32(ConstByteSpan(response), PdiResponse::VALUES + 4 * size_t(i));
    LibDebug("Read Register [%X] = [%x]", unsigned(first + 4 * uint64_t(i)), PtrValues[i]);
  }
  return 0;
}
