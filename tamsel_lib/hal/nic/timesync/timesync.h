#pragma once
// The adapter's time-synchronization hardware as the selected function sees it. Decoded records
// in and out; nothing here prints.
#include <cstdint>

#include "tamsel_lib/hal/nic/timesync/timesync_messages.h"

struct NicTimesyncCaps {
  bool PtpExtended = false;
  bool Synce = false;
};
uint32_t niciGetTimesyncCaps(uint32_t handle, NicTimesyncCaps* caps);

// QRIX_FUNC_PTP_CFG: the TSIO output duty cycle (ns), or the PHC DLL source and frequency.
uint32_t niciSetPtpDutyCycle(uint32_t handle, uint32_t period, uint32_t upTime);
uint32_t niciSetPtpDll(uint32_t handle, uint8_t source, uint8_t frequency);

struct NicTsioPins {
  uint8_t Enabled = 0;                    // bit n: pin n
  uint8_t Usage[QRIX_TSIO_PINS] = {};     // usage codes
};
uint32_t niciQueryTsioPins(uint32_t handle, NicTsioPins* pins);
uint32_t niciSetTsioPin(uint32_t handle, uint32_t pin, bool enable, uint8_t usage);

// The firmware's function ids of the PTP roles (QrixFuncPtpExtQcfgResponse::FID_NONE: none).
enum NicPtpRole : uint32_t {
  NIC_PTP_PRIMARY,
  NIC_PTP_SECONDARY,
  NIC_PTP_LAST,
  NIC_PTP_SECOND_LAST,
  NIC_PTP_FAILED_FROM,
  NIC_PTP_FAILED_TO,
  NIC_PTP_ROLES
};
struct NicPtpExtConfig {
  uint16_t FunctionId[NIC_PTP_ROLES] = {};
  uint32_t FailoverTime = 0;  // 0: none
};
uint32_t niciQueryPtpExt(uint32_t handle, NicPtpExtConfig* config);
// enables: QrixFuncPtpExtCfgRequest::ENABLES_...
uint32_t niciSetPtpExt(uint32_t handle, uint16_t enables, uint16_t primaryFid, uint16_t secondaryFid);

struct NicSynceConfig {
  uint8_t Profile = 0;  // QrixSynceCfgRequest::PROFILE_25MHZ or 0
  bool PrimaryEnabled = false;
  bool SecondaryEnabled = false;
};
uint32_t niciQuerySynce(uint32_t handle, NicSynceConfig* config);
// enables: QrixSynceCfgRequest::ENABLES_...; the fields not enabled are ignored.
uint32_t niciSetSynce(uint32_t handle, uint8_t enables, const NicSynceConfig& config);

// The function id of a PF's first VF and the number of VFs it has enabled.
struct NicPfVfRange {
  uint16_t FirstVfId = 0;
  uint16_t ActiveVfs = 0;
};
uint32_t niciGetPfVfRange(uint32_t handle, NicPfVfRange* range);
