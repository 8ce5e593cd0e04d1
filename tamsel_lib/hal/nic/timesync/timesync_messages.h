#pragma once
// Messages of the time-synchronization hardware: the PTP hardware clock configuration (TSIO
// output duty cycle, DLL source and frequency), the PTP extended parameters (primary and
// secondary functions, fail-over history), SyncE and the four TSIO pins. The capability bits
// are in QRIX_FUNC_QCAPS (channel/channel_messages.h).
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Request types of this area (their rows: timesync/timesync_requests.cpp). ----
constexpr uint16_t QRIX_TSIO_PIN_QCFG = 0x019C;
constexpr uint16_t QRIX_TSIO_PIN_CFG = 0x019D;
constexpr uint16_t QRIX_FUNC_PTP_CFG = 0x019E;
constexpr uint16_t QRIX_FUNC_PTP_EXT_CFG = 0x01A0;
constexpr uint16_t QRIX_FUNC_PTP_EXT_QCFG = 0x01A1;
constexpr uint16_t QRIX_SYNCE_CFG = 0x01AB;
constexpr uint16_t QRIX_SYNCE_QCFG = 0x01AC;

// QRIX_FUNC_QCAPS bits: FLAGS bit 2 PTP extended parameters, FLAGS_EXT2 bit 7 SyncE.
constexpr uint32_t QRIX_FUNC_QCAPS_FLAGS_PTP_EXT = 1u << 2;
constexpr uint32_t QRIX_FUNC_QCAPS_FLAGS_EXT2_SYNCE = 1u << 7;

namespace QrixFuncPtpCfgRequest {
inline constexpr QrixField ENABLES{"enables", 16, 2};
inline constexpr QrixField FIELD_18{"ptp_cfg_18", 18, 1};  // sent as 0
inline constexpr QrixField DLL_SOURCE{"dll_source", 19, 1};
inline constexpr QrixField DLL_FREQUENCY{"dll_frequency", 20, 1};
inline constexpr QrixField PERIOD{"period", 24, 4};    // ns
inline constexpr QrixField UP_TIME{"up_time", 28, 4};  // ns
inline constexpr QrixField FIELD_32{"ptp_cfg_32", 32, 4};  // sent as 0
inline constexpr QrixField FIELD_36{"ptp_cfg_36", 36, 4};  // sent as 0
inline constexpr QrixField FIELDS[] = {ENABLES, FIELD_18, DLL_SOURCE, DLL_FREQUENCY, PERIOD, UP_TIME, FIELD_32, FIELD_36};
constexpr size_t SIZE = 48;
constexpr uint16_t ENABLES_DLL = 0x06;         // source and frequency
constexpr uint16_t ENABLES_DUTY_CYCLE = 0x18;  // period and up time
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFuncPtpCfgRequest

constexpr uint32_t QRIX_TSIO_PINS = 4;

namespace QrixTsioPinQcfgResponse {
inline constexpr QrixField ENABLED{"pin_enables", 8, 1};  // bit n: pin n
inline constexpr QrixField USAGE_0{"pin0_usage", 10, 1};
inline constexpr QrixField USAGE_1{"pin1_usage", 11, 1};
inline constexpr QrixField USAGE_2{"pin2_usage", 12, 1};
inline constexpr QrixField USAGE_3{"pin3_usage", 13, 1};
inline constexpr QrixField USAGE[QRIX_TSIO_PINS] = {USAGE_0, USAGE_1, USAGE_2, USAGE_3};
inline constexpr QrixField FIELDS[] = {ENABLED, USAGE_0, USAGE_1, USAGE_2, USAGE_3};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixTsioPinQcfgResponse

constexpr size_t QRIX_TSIO_PIN_QCFG_REQUEST_SIZE = 24;

namespace QrixTsioPinCfgRequest {
inline constexpr QrixField ENABLES{"enables", 16, 4};  // 0x03 << 2n: pin n
inline constexpr QrixField STATE_0{"pin0_state", 20, 1};
inline constexpr QrixField USAGE_0{"pin0_usage", 21, 1};
inline constexpr QrixField STATE_1{"pin1_state", 22, 1};
inline constexpr QrixField USAGE_1{"pin1_usage", 23, 1};
inline constexpr QrixField STATE_2{"pin2_state", 24, 1};
inline constexpr QrixField USAGE_2{"pin2_usage", 25, 1};
inline constexpr QrixField STATE_3{"pin3_state", 26, 1};
inline constexpr QrixField USAGE_3{"pin3_usage", 27, 1};
inline constexpr QrixField STATE[QRIX_TSIO_PINS] = {STATE_0, STATE_1, STATE_2, STATE_3};
inline constexpr QrixField USAGE[QRIX_TSIO_PINS] = {USAGE_0, USAGE_1, USAGE_2, USAGE_3};
inline constexpr QrixField FIELDS[] = {ENABLES, STATE_0, USAGE_0, STATE_1, USAGE_1,
                                       STATE_2, USAGE_2, STATE_3, USAGE_3};
constexpr size_t SIZE = 32;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixTsioPinCfgRequest

namespace QrixFuncPtpExtCfgRequest {
inline constexpr QrixField ENABLES{"enables", 16, 2};
inline constexpr QrixField PRIMARY_FID{"phc_master_fid", 18, 2};
inline constexpr QrixField SECONDARY_FID{"phc_sec_fid", 20, 2};
inline constexpr QrixField FIELDS[] = {ENABLES, PRIMARY_FID, SECONDARY_FID};
constexpr size_t SIZE = 24;
constexpr uint16_t ENABLES_PRIMARY = 0x1;
constexpr uint16_t ENABLES_SECONDARY = 0x2;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFuncPtpExtCfgRequest

constexpr size_t QRIX_FUNC_PTP_EXT_QCFG_REQUEST_SIZE = 24;

namespace QrixFuncPtpExtQcfgResponse {
inline constexpr QrixField PRIMARY_FID{"phc_master_fid", 8, 2};
inline constexpr QrixField SECONDARY_FID{"phc_sec_fid", 10, 2};
inline constexpr QrixField LAST_FID{"last_fid", 12, 2};
inline constexpr QrixField SECOND_LAST_FID{"second_last_fid", 14, 2};
inline constexpr QrixField FAILOVER_TIME{"failover_timestamp", 16, 4};
inline constexpr QrixField FROM_FID{"from_fid", 20, 2};
inline constexpr QrixField TO_FID{"to_fid", 22, 2};
inline constexpr QrixField FIELDS[] = {PRIMARY_FID, SECONDARY_FID, LAST_FID, SECOND_LAST_FID,
                                       FAILOVER_TIME, FROM_FID, TO_FID};
constexpr size_t SIZE = 32;
constexpr uint16_t FID_NONE = 0xFFFF;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFuncPtpExtQcfgResponse

namespace QrixSynceCfgRequest {
inline constexpr QrixField ENABLES{"enables", 16, 1};
inline constexpr QrixField PROFILE{"freq_profile", 17, 1};
inline constexpr QrixField PRIMARY_CLOCK{"primary_clock_state", 18, 1};
inline constexpr QrixField SECONDARY_CLOCK{"secondary_clock_state", 19, 1};
inline constexpr QrixField FIELDS[] = {ENABLES, PROFILE, PRIMARY_CLOCK, SECONDARY_CLOCK};
constexpr size_t SIZE = 24;
constexpr uint8_t ENABLES_PROFILE = 0x1;
constexpr uint8_t ENABLES_PRIMARY = 0x2;
constexpr uint8_t ENABLES_SECONDARY = 0x4;
constexpr uint8_t PROFILE_25MHZ = 1;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixSynceCfgRequest

constexpr size_t QRIX_SYNCE_QCFG_REQUEST_SIZE = 24;

namespace QrixSynceQcfgResponse {
inline constexpr QrixField PROFILE{"freq_profile", 8, 1};
inline constexpr QrixField CLOCKS{"state", 9, 1};  // bit 0 primary enabled, bit 1 secondary
inline constexpr QrixField FIELDS[] = {PROFILE, CLOCKS};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixSynceQcfgResponse
