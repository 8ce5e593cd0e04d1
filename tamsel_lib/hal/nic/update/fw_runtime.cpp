// Reboot status, firmware reset and its counter, image sync and live patches.
#include "tamsel_lib/hal/nic/update/fw_runtime.h"

#include <cstring>
#include <vector>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/update/update_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/platform.h"

namespace {

// One request and its response, zeroed, with the request type in the header.
struct Exchange {
  Exchange(uint16_t type, size_t requestSize, size_t responseSize)
      : Type(type), Request(requestSize, 0), Response(responseSize, 0) {
    LeWrite<uint16_t>(ByteSpan(Request), QrixRequestHeader::REQ_TYPE, type);
  }
  uint32_t Send(TamselDevice* device) {
    return QrixSend(device, Type, Request.data(), static_cast<uint16_t>(Request.size()), Response.data(),
                    static_cast<uint16_t>(Response.size()), 0, nullptr, 0, nullptr);
  }
  uint32_t SendDma(TamselDevice* device, size_t dmaOffset, uint16_t direction, uint8_t* data, uint32_t length) {
    return QrixSendDma(device, Type, Request.data(), static_cast<uint16_t>(Request.size()), Response.data(),
                       static_cast<uint16_t>(Response.size()), static_cast<uint16_t>(dmaOffset), direction, data,
                       length);
  }
  ByteSpan Req() { return ByteSpan(Request); }
  ConstByteSpan Resp() const { return ConstByteSpan(Response); }
  uint16_t Type;
  std::vector<uint8_t> Request;
  std::vector<uint8_t> Response;
};

// A text field of a response: up to its first NUL, within its width.
std::string TextField(ConstByteSpan response, const QrixField& field) {
  if (field.End() > response.size()) return {};
  const char* start = reinterpret_cast<const char*>(response.data() + field.Offset);
  return std::string(start, strnlen(start, field.Width));
}

void TraceLivePatchFailure(const char* what, const Exchange& ex, uint32_t status) {
  const QrixResponseError e = QrixReadResponseError(ex.Resp());
  LibDebug("livepatch %s failed error_code=0x%x cmd_err=0x%x status=0x%x", what, e.error_code, e.cmd_err, status);
}

uint32_t ReadBar0(TamselDevice* device, uint32_t offset, uint32_t* value) {
  DriverManagement* driver = Platform().Driver;
  if (driver == nullptr) return TAMSEL_STATUS_FAILED;
  DriverValues in{DriverNumber("offset", offset)}, out;
  uint32_t status = driver->InvokeMethod(device->InterfaceName, "KRVN_HwDeviceAccess", "Bar0Read32", in, out);
  if (status != 0) return status;
  const DriverValue* v = FindDriverValue(out, "value");
  if (v == nullptr || v->IsArray) return TAMSEL_STATUS_FAILED;
  *value = static_cast<uint32_t>(v->Number);
  return 0;
}

}  // namespace

uint32_t niciGetFunctionHostFlags(uint32_t handle, uint16_t* flags) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  Exchange ex(QRIX_FUNC_QCFG, QrixFuncQcfg::REQUEST_LENGTH, QrixFuncQcfg::RESPONSE_LENGTH);
  LeWrite<uint16_t>(ex.Req(), QrixFuncQcfg::FID, QrixFuncQcfg::FID_SELF);
  uint32_t st = ex.Send(d);
  if (st != 0) return st;
  *flags = LeGet16(ex.Resp(), QrixFuncQcfg::FLAGS);
  return 0;
}

namespace {

// The firmware names each counter's register; chips from generation 5 map them into BAR0, older
// ones are read through the debug read of chip memory. A register the firmware does not name
// reads as 0.
uint32_t ReadCounterRegister(TamselDevice* d, const QrixField& field, uint32_t* counter) {
  Exchange ex(QRIX_ERROR_RECOVERY_QCFG, QrixErrorRecoveryQcfgResponse::REQUEST_SIZE,
              QrixErrorRecoveryQcfgResponse::SIZE);
  uint32_t st = ex.Send(d);
  if (st != 0) return st;
  const uint32_t word = static_cast<uint32_t>(QrixGet(ex.Resp(), field));
  *counter = 0;
  if (word == 0) return 0;
  const uint32_t address = word & ~QrixErrorRecoveryQcfgResponse::SPACE_MASK;
  if (d->ChipGeneration >= 5) return ReadBar0(d, address, counter);
  if (address < QrixDbgReadDirectRequest::ADDRESS_BASE) return TAMSEL_STATUS_NIC_REG_READ_FAILURE;
  Exchange read(QRIX_DBG_READ_DIRECT, QrixDbgReadDirectRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  QrixPut(read.Req(), QrixDbgReadDirectRequest::READ_ADDR, address - QrixDbgReadDirectRequest::ADDRESS_BASE);
  QrixPut(read.Req(), QrixDbgReadDirectRequest::READ_LEN32, 1);
  uint8_t value[4] = {};
  st = read.SendDma(d, QRIX_HOST_ADDR.Offset, QRIX_DMA_DEVICE_TO_HOST, value, sizeof value);
  if (st != 0) return st;
  *counter = LeGet32(ConstByteSpan(value), 0);
  return 0;
}

}  // namespace

uint32_t niciReadResetCounter(uint32_t handle, uint32_t* counter) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  return ReadCounterRegister(d, QrixErrorRecoveryQcfgResponse::RESET_COUNTER_REG, counter);
}

uint32_t niciReadErrorRecoveryCounter(uint32_t handle, uint32_t* counter) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  *counter = 0;
  if (d->ChipGeneration == 3) {
    // Third-generation firmware counts recoveries only where it says it can recover.
    Exchange caps(QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
    QrixPut(caps.Req(), QrixFuncQcapsRequest::FID, QrixFuncQcfg::FID_SELF);
    const uint32_t st = caps.Send(d);
    if (st != 0) return st;
    if (!(QrixGet(caps.Resp(), QrixFuncQcapsResponse::FLAGS) & QrixFuncQcapsResponse::FLAGS_ERROR_RECOVERY)) return 0;
  }
  return ReadCounterRegister(d, QrixErrorRecoveryQcfgResponse::RECOVERY_COUNTER_REG, counter);
}

uint32_t niciFirmwareReset(uint32_t handle) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  Exchange ex(QRIX_FW_RESET, QrixFwResetRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  QrixPut(ex.Req(), QrixFwResetRequest::RESET_KIND, QrixFwResetRequest::RESET_KIND_CHIP);
  uint32_t st = ex.Send(d);
  if (st != 0) LibDebug("QRIX_FW_RESET failed with status 0x%x", st);
  return st;
}

uint32_t niciLivePatchCapable(uint32_t handle, bool* capable) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  Exchange ex(QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  QrixPut(ex.Req(), QrixFuncQcapsRequest::FID, QrixFuncQcfg::FID_SELF);
  uint32_t st = ex.Send(d);
  if (st != 0) return st;
  *capable = (QrixGet(ex.Resp(), QrixFuncQcapsResponse::FLAGS_EXT) & QrixFuncQcapsResponse::FLAGS_EXT_LIVEPATCH) != 0;
  return 0;
}

uint32_t niciLivePatchQuery(uint32_t handle, uint8_t target, LivePatchState* state) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  namespace R = QrixLivePatchQueryResponse;
  Exchange ex(QRIX_REQ_LIVEPATCH_QUERY, QrixLivePatchQueryRequest::SIZE, R::SIZE);
  QrixPut(ex.Req(), QrixLivePatchQueryRequest::TARGET, target);
  uint32_t st = ex.Send(d);
  if (st != 0) {
    TraceLivePatchFailure("query", ex, st);
    return st;
  }
  const uint64_t flags = QrixGet(ex.Resp(), R::STATUS_FLAGS);
  *state = LivePatchState{};
  state->Installed = (flags & R::FLAG_INSTALLED) != 0;
  state->Active = (flags & R::FLAG_ACTIVE) != 0;
  state->InstalledVersion = TextField(ex.Resp(), R::INSTALL_VERSION);
  state->ActiveVersion = TextField(ex.Resp(), R::ACTIVE_VERSION);
  return 0;
}

uint32_t niciLivePatchCommand(uint32_t handle, LivePatchAction action, uint8_t target,
                              std::span<const uint8_t> patch) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  namespace Q = QrixLivePatchRequest;
  Exchange ex(QRIX_REQ_LIVEPATCH, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  QrixPut(ex.Req(), Q::OPCODE, action == LivePatchAction::Deactivate ? Q::OPCODE_DEACTIVATE : Q::OPCODE_ACTIVATE);
  QrixPut(ex.Req(), Q::TARGET, target);
  uint32_t st;
  if (action == LivePatchAction::Update) {
    if (patch.empty() || patch.size() > UINT32_MAX) return TAMSEL_STATUS_INVALID_PARAMETER;
    QrixPut(ex.Req(), Q::LOAD_TYPE, Q::LOAD_FROM_HOST);
    QrixPut(ex.Req(), Q::PATCH_LENGTH, patch.size());
    // The channel only reads a host-to-device buffer; it takes a mutable pointer for both ways.
    std::vector<uint8_t> data(patch.begin(), patch.end());
    st = ex.SendDma(d, Q::PATCH_ADDR.Offset, QRIX_DMA_HOST_TO_DEVICE, data.data(), static_cast<uint32_t>(data.size()));
  } else {
    QrixPut(ex.Req(), Q::LOAD_TYPE, Q::LOAD_FROM_NVM);
    st = ex.Send(d);
  }
  if (st != 0) TraceLivePatchFailure("command", ex, st);
  return st;
}
