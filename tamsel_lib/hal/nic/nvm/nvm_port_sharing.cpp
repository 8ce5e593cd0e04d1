#include "tamsel_lib/hal/nic/nvm/nvm_port_sharing.h"

#include "generated/nvm_option_ids.h"
#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"

namespace {

constexpr uint16_t HOST_TYPE_MULTI_HOST = 0x0020;
constexpr uint16_t HOST_TYPE_MULTI_ROOT = 0x2000;

bool NparMode(uint64_t mode) { return mode == 2 || mode == 3 || mode == 4 || mode == 9; }

uint32_t ReadOption(uint32_t handle, uint16_t option, uint16_t bits, bool scoped, uint16_t index, uint64_t* value) {
  NvmOption o;
  o.Option = option;
  o.Length = bits;
  o.NumberOfBytes = static_cast<uint16_t>((bits + 7) / 8);
  o.Dimensions = scoped ? 1 : 0;
  o.Index[0] = index;
  uint32_t status = TamselNicNvmOptionGetSetVariable(handle, &o);
  *value = status == 0 ? LeGet64(ConstByteSpan(o.Value, 8), 0) & ((uint64_t{1} << bits) - 1) : 0;
  return status;
}

// A failed exchange is traced by its request name.
uint32_t Traced(const QrixExchange& ex, uint32_t status) {
  if (status != 0) LibDebug("%s (0x%04x) failed with status 0x%x", QrixRequestTypeName(ex.Type()), ex.Type(), status);
  return status;
}

QrixExchange Qcaps(TamselDevice* device, uint32_t* status) {
  QrixExchange ex(device, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  ex.Put(QrixFuncQcapsRequest::FID, 0xFFFF);
  *status = Traced(ex, ex.Send());
  return ex;
}

}  // namespace

uint32_t niciPortCountersShared(uint32_t handle, bool* shared, bool* known) {
  *shared = false;
  *known = false;
  uint32_t status;
  TamselDevice* device = QrixNicDevice(handle, &status);
  if (!device) return status;
  const QrixExchange caps = Qcaps(device, &status);
  const uint16_t port = caps.Get16(QrixFuncQcapsResponse::PORT_ID);
  const uint16_t fid = caps.Get16(QrixFuncQcapsResponse::FID);
  if ((status = caps.Result(status)) != 0) return status;

  QrixExchange cfg(device, QRIX_FUNC_QCFG, QrixFuncQcfg::REQUEST_LENGTH, QrixFuncQcfg::RESPONSE_LENGTH);
  cfg.Put(QrixFuncQcfg::FID, QrixFuncQcfg::FID_SELF);
  status = Traced(cfg, cfg.Send());
  const uint16_t hostType = cfg.Get16(QrixFuncQcfg::FLAGS);
  if ((status = cfg.Result(status)) != 0) return status;
  uint64_t mode = 0, sriov = 0, vfs = 0;
  if ((status = ReadOption(handle, NVM_OPT_MF_MODE, NVM_OPT_MF_MODE_BITS, true, port, &mode)) != 0) return status;
  if ((status = ReadOption(handle, NVM_OPT_ENABLE_SRIOV, NVM_OPT_ENABLE_SRIOV_BITS, false, 0, &sriov)) != 0)
    return status;
  if (sriov != 0 && fid != 0 &&
      (status = ReadOption(handle, NVM_OPT_NUMBER_OF_VFS_PER_PF, NVM_OPT_NUMBER_OF_VFS_PER_PF_BITS, true,
                           static_cast<uint16_t>(fid - 1), &vfs)) != 0)
    return status;
  *known = true;
  *shared = (hostType & (HOST_TYPE_MULTI_HOST | HOST_TYPE_MULTI_ROOT)) != 0 || NparMode(mode) || vfs != 0;
  LibDebug("Port %u sharing: host type 0x%x, mf_mode %llu, sriov %llu, vfs %llu", port, hostType,
           static_cast<unsigned long long>(mode), static_cast<unsigned long long>(sriov),
           static_cast<unsigned long long>(vfs));
  return 0;
}
