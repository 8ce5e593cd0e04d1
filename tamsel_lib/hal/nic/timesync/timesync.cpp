#include "tamsel_lib/hal/nic/timesync/timesync.h"

#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"

namespace {

// Sends and checks that the answer held every field read after it.
template <class Read>
uint32_t Exchange(QrixExchange& ex, Read read) {
  uint32_t status = ex.Send();
  read();
  if (status == 0) status = ex.ReadStatus();
  return status;
}

}  // namespace

uint32_t niciGetTimesyncCaps(uint32_t handle, NicTimesyncCaps* caps) {
  namespace R = QrixFuncQcapsResponse;
  if (caps == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  *caps = {};
  QrixExchange ex(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, R::SIZE);
  ex.Put(QrixFuncQcapsRequest::FID, QrixFuncQcfg::FID_SELF);
  uint32_t flags = 0, ext2 = 0;
  const uint32_t status = Exchange(ex, [&] {
    flags = ex.Get32(R::FLAGS);
    ext2 = ex.Get32(R::FLAGS_EXT2);
  });
  if (status != 0) return status;
  caps->PtpExtended = (flags & QRIX_FUNC_QCAPS_FLAGS_PTP_EXT) != 0;
  caps->Synce = (ext2 & QRIX_FUNC_QCAPS_FLAGS_EXT2_SYNCE) != 0;
  return 0;
}

uint32_t niciSetPtpDutyCycle(uint32_t handle, uint32_t period, uint32_t upTime) {
  namespace Q = QrixFuncPtpCfgRequest;
  QrixExchange ex(handle, QRIX_FUNC_PTP_CFG, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::ENABLES, Q::ENABLES_DUTY_CYCLE);
  ex.Put(Q::PERIOD, period);
  ex.Put(Q::UP_TIME, upTime);
  return ex.Send();
}

uint32_t niciSetPtpDll(uint32_t handle, uint8_t source, uint8_t frequency) {
  namespace Q = QrixFuncPtpCfgRequest;
  QrixExchange ex(handle, QRIX_FUNC_PTP_CFG, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::ENABLES, Q::ENABLES_DLL);
  ex.Put(Q::DLL_SOURCE, source);
  ex.Put(Q::DLL_FREQUENCY, frequency);
  return ex.Send();
}

uint32_t niciQueryTsioPins(uint32_t handle, NicTsioPins* pins) {
  namespace R = QrixTsioPinQcfgResponse;
  if (pins == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  *pins = {};
  QrixExchange ex(handle, QRIX_TSIO_PIN_QCFG, QRIX_TSIO_PIN_QCFG_REQUEST_SIZE, R::SIZE);
  NicTsioPins read;
  const uint32_t status = Exchange(ex, [&] {
    read.Enabled = ex.Get8(R::ENABLED);
    for (uint32_t n = 0; n < QRIX_TSIO_PINS; ++n) read.Usage[n] = ex.Get8(R::USAGE[n]);
  });
  if (status == 0) *pins = read;
  return status;
}

uint32_t niciSetTsioPin(uint32_t handle, uint32_t pin, bool enable, uint8_t usage) {
  namespace Q = QrixTsioPinCfgRequest;
  if (pin >= QRIX_TSIO_PINS) return TAMSEL_STATUS_INVALID_PARAMETER;
  QrixExchange ex(handle, QRIX_TSIO_PIN_CFG, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::ENABLES, 0x03u << (2 * pin));
  ex.Put(Q::STATE[pin], enable ? 1 : 0);
  ex.Put(Q::USAGE[pin], usage);
  return ex.Send();
}

uint32_t niciQueryPtpExt(uint32_t handle, NicPtpExtConfig* config) {
  namespace R = QrixFuncPtpExtQcfgResponse;
  if (config == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  *config = {};
  QrixExchange ex(handle, QRIX_FUNC_PTP_EXT_QCFG, QRIX_FUNC_PTP_EXT_QCFG_REQUEST_SIZE, R::SIZE);
  static constexpr const QrixField* kRoles[NIC_PTP_ROLES] = {&R::PRIMARY_FID,     &R::SECONDARY_FID, &R::LAST_FID,
                                                             &R::SECOND_LAST_FID, &R::FROM_FID,      &R::TO_FID};
  NicPtpExtConfig read;
  const uint32_t status = Exchange(ex, [&] {
    for (uint32_t r = 0; r < NIC_PTP_ROLES; ++r) read.FunctionId[r] = ex.Get16(*kRoles[r]);
    read.FailoverTime = ex.Get32(R::FAILOVER_TIME);
  });
  if (status == 0) *config = read;
  return status;
}

uint32_t niciSetPtpExt(uint32_t handle, uint16_t enables, uint16_t primaryFid, uint16_t secondaryFid) {
  namespace Q = QrixFuncPtpExtCfgRequest;
  QrixExchange ex(handle, QRIX_FUNC_PTP_EXT_CFG, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::ENABLES, enables);
  ex.Put(Q::PRIMARY_FID, primaryFid);
  ex.Put(Q::SECONDARY_FID, secondaryFid);
  return ex.Send();
}

uint32_t niciQuerySynce(uint32_t handle, NicSynceConfig* config) {
  namespace R = QrixSynceQcfgResponse;
  if (config == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  *config = {};
  QrixExchange ex(handle, QRIX_SYNCE_QCFG, QRIX_SYNCE_QCFG_REQUEST_SIZE, R::SIZE);
  uint8_t profile = 0, clocks = 0;
  const uint32_t status = Exchange(ex, [&] {
    profile = ex.Get8(R::PROFILE);
    clocks = ex.Get8(R::CLOCKS);
  });
  if (status != 0) return status;
  *config = {profile, (clocks & 0x1) != 0, (clocks & 0x2) != 0};
  return 0;
}

uint32_t niciSetSynce(uint32_t handle, uint8_t enables, const NicSynceConfig& config) {
  namespace Q = QrixSynceCfgRequest;
  QrixExchange ex(handle, QRIX_SYNCE_CFG, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::ENABLES, enables);
  if (enables & Q::ENABLES_PROFILE) ex.Put(Q::PROFILE, config.Profile);
  if (enables & Q::ENABLES_PRIMARY) ex.Put(Q::PRIMARY_CLOCK, config.PrimaryEnabled ? 1 : 0);
  if (enables & Q::ENABLES_SECONDARY) ex.Put(Q::SECONDARY_CLOCK, config.SecondaryEnabled ? 1 : 0);
  return ex.Send();
}

uint32_t niciGetPfVfRange(uint32_t handle, NicPfVfRange* range) {
  if (range == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  *range = {};
  QrixExchange caps(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  caps.Put(QrixFuncQcapsRequest::FID, QrixFuncQcfg::FID_SELF);
  uint16_t first = 0;
  uint32_t status = Exchange(caps, [&] { first = caps.Get16(QrixFuncQcapsResponse::FIRST_VF_ID); });
  if (status != 0) return status;
  QrixExchange cfg(caps.Device(), QRIX_FUNC_QCFG, QrixFuncQcfg::REQUEST_LENGTH, QrixFuncQcfg::RESPONSE_LENGTH);
  cfg.Put(QrixFuncQcfg::FID_FIELD, QrixFuncQcfg::FID_SELF);
  uint16_t active = 0;
  status = Exchange(cfg, [&] { active = cfg.Get16(QrixFuncQcfg::ACTIVE_VFS); });
  if (status != 0) return status;
  *range = {first, active};
  return 0;
}
