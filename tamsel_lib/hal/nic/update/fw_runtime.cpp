// Reboot status, firmware reset and its counter, image sync and live patches.
#include "tamsel_lib/hal/nic/update/fw_runtime.h"

#include <cstring>
#include <vector>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/update/update_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/platform.h"

namespace {

void TraceLivePatchFailure(const char* what, const QrixExchange& ex, uint32_t status) {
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
  QrixExchange ex(handle, QRIX_FUNC_QCFG, QrixFuncQcfg::REQUEST_LENGTH, QrixFuncQcfg::RESPONSE_LENGTH);
  if (ex.Status() != 0) return TAMSEL_STATUS_INVALID_HANDLE;
  ex.Put(QrixFuncQcfg::FID, QrixFuncQcfg::FID_SELF);
  if (uint32_t st = ex.Send()) return st;
  const uint16_t got = ex.Get16(QrixFuncQcfg::FLAGS);
  if (uint32_t st = ex.ReadStatus()) return st;
  *flags = got;
  return 0;
}

namespace {

// The firmware names each counter's register; chips from generation 5 map them into BAR0, older
// ones are read through the debug read of chip memory. A register the firmware does not name
// reads as 0.
uint32_t ReadCounterRegister(TamselDevice* d, const QrixField& field, uint32_t* counter) {
  QrixExchange ex(d, QRIX_ERROR_RECOVERY_QCFG, QrixErrorRecoveryQcfgResponse::REQUEST_SIZE,
                  QrixErrorRecoveryQcfgResponse::SIZE);
  uint32_t st = ex.Send();
  if (st != 0) return st;
  const uint32_t word = ex.Get32(field);
  if ((st = ex.ReadStatus()) != 0) return st;
  *counter = 0;
  if (word == 0) return 0;
  const uint32_t address = word & ~QrixErrorRecoveryQcfgResponse::SPACE_MASK;
  if (d->ChipGeneration >= 5) return ReadBar0(d, address, counter);
  if (address < QrixDbgReadDirectRequest::ADDRESS_BASE) return TAMSEL_STATUS_NIC_REG_READ_FAILURE;
  QrixExchange read(d, QRIX_DBG_READ_DIRECT, QrixDbgReadDirectRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  read.Put(QrixDbgReadDirectRequest::READ_ADDR, address - QrixDbgReadDirectRequest::ADDRESS_BASE);
  read.Put(QrixDbgReadDirectRequest::READ_LEN32, 1);
  uint8_t value[4] = {};
  st = read.SendDma(QRIX_HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, value);
  if (st != 0) return st;
  *counter = LeGet32(ConstByteSpan(value), 0);
  return 0;
}

}  // namespace

uint32_t niciReadResetCounter(uint32_t handle, uint32_t* counter) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  return ReadCounterRegister(d, QrixErrorRecoveryQcfgResponse::RESET_COUNTER_REG, counter);
}

uint32_t niciReadErrorRecoveryCounter(uint32_t handle, uint32_t* counter) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  *counter = 0;
  if (d->ChipGeneration == 3) {
    // Third-generation firmware counts recoveries only where it says it can recover.
    QrixExchange caps(d, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
    caps.Put(QrixFuncQcapsRequest::FID, QrixFuncQcfg::FID_SELF);
    const uint32_t st = caps.Send();
    const uint64_t capsFlags = caps.Get(QrixFuncQcapsResponse::FLAGS);
    if (uint32_t result = caps.Result(st)) return result;
    if (!(capsFlags & QrixFuncQcapsResponse::FLAGS_ERROR_RECOVERY)) return 0;
  }
  return ReadCounterRegister(d, QrixErrorRecoveryQcfgResponse::RECOVERY_COUNTER_REG, counter);
}

uint32_t niciFirmwareReset(uint32_t handle) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  QrixExchange ex(d, QRIX_FW_RESET, QrixFwResetRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(QrixFwResetRequest::RESET_KIND, QrixFwResetRequest::RESET_KIND_CHIP);
  uint32_t st = ex.Send();
  if (st != 0) LibDebug("QRIX_FW_RESET failed with status 0x%x", st);
  return st;
}

uint32_t niciLivePatchCapable(uint32_t handle, bool* capable) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  QrixExchange ex(d, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  ex.Put(QrixFuncQcapsRequest::FID, QrixFuncQcfg::FID_SELF);
  if (uint32_t st = ex.Send()) return st;
  const uint64_t flags = ex.Get(QrixFuncQcapsResponse::FLAGS_EXT);
  if (uint32_t st = ex.ReadStatus()) return st;
  *capable = (flags & QrixFuncQcapsResponse::FLAGS_EXT_LIVEPATCH) != 0;
  return 0;
}

uint32_t niciLivePatchQuery(uint32_t handle, uint8_t target, LivePatchState* state) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  namespace R = QrixLivePatchQueryResponse;
  QrixExchange ex(d, QRIX_REQ_LIVEPATCH_QUERY, QrixLivePatchQueryRequest::SIZE, R::SIZE);
  ex.Put(QrixLivePatchQueryRequest::TARGET, target);
  uint32_t st = ex.Send();
  if (st != 0) {
    TraceLivePatchFailure("query", ex, st);
    return st;
  }
  const uint64_t flags = ex.Get(R::STATUS_FLAGS);
  LivePatchState got;
  got.Installed = (flags & R::FLAG_INSTALLED) != 0;
  got.Active = (flags & R::FLAG_ACTIVE) != 0;
  got.InstalledVersion = ex.GetText(R::INSTALL_VERSION);
  got.ActiveVersion = ex.GetText(R::ACTIVE_VERSION);
  if ((st = ex.ReadStatus()) != 0) return st;
  *state = got;
  return 0;
}

uint32_t niciLivePatchCommand(uint32_t handle, LivePatchAction action, uint8_t target,
                              std::span<const uint8_t> patch) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  namespace Q = QrixLivePatchRequest;
  QrixExchange ex(d, QRIX_REQ_LIVEPATCH, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::OPCODE, action == LivePatchAction::Deactivate ? Q::OPCODE_DEACTIVATE : Q::OPCODE_ACTIVATE);
  ex.Put(Q::TARGET, target);
  uint32_t st;
  if (action == LivePatchAction::Update) {
    if (patch.empty() || patch.size() > UINT32_MAX) return TAMSEL_STATUS_INVALID_PARAMETER;
    ex.Put(Q::LOAD_TYPE, Q::LOAD_FROM_HOST);
    ex.Put(Q::PATCH_LENGTH, patch.size());
    // The channel only reads a host-to-device buffer; it takes a mutable pointer for both ways.
    std::vector<uint8_t> data(patch.begin(), patch.end());
    st = ex.SendDma(Q::PATCH_ADDR, QRIX_DMA_HOST_TO_DEVICE, data);
  } else {
    ex.Put(Q::LOAD_TYPE, Q::LOAD_FROM_NVM);
    st = ex.Send();
  }
  if (st != 0) TraceLivePatchFailure("command", ex, st);
  return st;
}
