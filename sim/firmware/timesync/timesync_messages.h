#pragma once
// The time-synchronization messages as the simulated firmware reads and answers them: PHC
// configuration, TSIO pins, PTP extended parameters and SyncE.
#include <cstddef>
#include <cstdint>

#include "sim/firmware/channel/channel_messages.h"

namespace sim {

inline constexpr uint16_t QRIX_TSIO_PIN_QCFG = 0x019C;
inline constexpr uint16_t QRIX_TSIO_PIN_CFG = 0x019D;
inline constexpr uint16_t QRIX_FUNC_PTP_CFG = 0x019E;
inline constexpr uint16_t QRIX_FUNC_PTP_EXT_CFG = 0x01A0;
inline constexpr uint16_t QRIX_FUNC_PTP_EXT_QCFG = 0x01A1;
inline constexpr uint16_t QRIX_SYNCE_CFG = 0x01AB;
inline constexpr uint16_t QRIX_SYNCE_QCFG = 0x01AC;

// A bare 24-byte request (the queries).
inline constexpr size_t FW_TIMESYNC_QUERY_MIN_LENGTH = 24;

namespace FwFuncPtpCfgRequest {
inline constexpr FwField ENABLES{"enables", 16, 2};  // 0x06 DLL source and frequency, 0x18 period and up time
inline constexpr FwField FIELD_18{"ptp_cfg_18", 18, 1};
inline constexpr FwField DLL_SOURCE{"dll_source", 19, 1};
inline constexpr FwField DLL_FREQUENCY{"dll_frequency", 20, 1};
inline constexpr FwField PERIOD{"period", 24, 4};
inline constexpr FwField UP_TIME{"up_time", 28, 4};
inline constexpr FwField FIELD_32{"ptp_cfg_32", 32, 4};
inline constexpr FwField FIELD_36{"ptp_cfg_36", 36, 4};
inline constexpr FwField FIELDS[] = {ENABLES, FIELD_18, DLL_SOURCE, DLL_FREQUENCY, PERIOD, UP_TIME, FIELD_32, FIELD_36};
inline constexpr size_t MIN_LENGTH = 48;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwFuncPtpCfgRequest

namespace FwTsioPinQcfgResponse {
inline constexpr FwField ENABLED{"pin_enables", 8, 1};
inline constexpr FwField USAGE_0{"pin0_usage", 10, 1};
inline constexpr FwField USAGE_1{"pin1_usage", 11, 1};
inline constexpr FwField USAGE_2{"pin2_usage", 12, 1};
inline constexpr FwField USAGE_3{"pin3_usage", 13, 1};
inline constexpr FwField FIELDS[] = {ENABLED, USAGE_0, USAGE_1, USAGE_2, USAGE_3};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwTsioPinQcfgResponse

// Pin n: enables bits 0x03 << 2n, state at 20 + 2n, usage at 21 + 2n.
namespace FwTsioPinCfgRequest {
inline constexpr FwField ENABLES{"enables", 16, 4};
inline constexpr FwField STATE_0{"pin0_state", 20, 1};
inline constexpr FwField USAGE_0{"pin0_usage", 21, 1};
inline constexpr FwField STATE_1{"pin1_state", 22, 1};
inline constexpr FwField USAGE_1{"pin1_usage", 23, 1};
inline constexpr FwField STATE_2{"pin2_state", 24, 1};
inline constexpr FwField USAGE_2{"pin2_usage", 25, 1};
inline constexpr FwField STATE_3{"pin3_state", 26, 1};
inline constexpr FwField USAGE_3{"pin3_usage", 27, 1};
inline constexpr FwField FIELDS[] = {ENABLES, STATE_0, USAGE_0, STATE_1, USAGE_1, STATE_2, USAGE_2, STATE_3, USAGE_3};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwTsioPinCfgRequest

namespace FwFuncPtpExtCfgRequest {
inline constexpr FwField ENABLES{"enables", 16, 2};  // bit 0 primary, bit 1 secondary
inline constexpr FwField PRIMARY_FID{"phc_master_fid", 18, 2};
inline constexpr FwField SECONDARY_FID{"phc_sec_fid", 20, 2};
inline constexpr FwField FIELDS[] = {ENABLES, PRIMARY_FID, SECONDARY_FID};
inline constexpr size_t MIN_LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwFuncPtpExtCfgRequest

namespace FwFuncPtpExtQcfgResponse {
inline constexpr FwField PRIMARY_FID{"phc_master_fid", 8, 2};
inline constexpr FwField SECONDARY_FID{"phc_sec_fid", 10, 2};
inline constexpr FwField LAST_FID{"last_fid", 12, 2};
inline constexpr FwField SECOND_LAST_FID{"second_last_fid", 14, 2};
inline constexpr FwField FAILOVER_TIME{"failover_timestamp", 16, 4};
inline constexpr FwField FROM_FID{"from_fid", 20, 2};
inline constexpr FwField TO_FID{"to_fid", 22, 2};
inline constexpr FwField FIELDS[] = {PRIMARY_FID, SECONDARY_FID, LAST_FID, SECOND_LAST_FID, FAILOVER_TIME, FROM_FID, TO_FID};
inline constexpr size_t LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwFuncPtpExtQcfgResponse

namespace FwSynceCfgRequest {
inline constexpr FwField ENABLES{"enables", 16, 1};  // bit 0 profile, bit 1 primary, bit 2 secondary
inline constexpr FwField PROFILE{"freq_profile", 17, 1};
inline constexpr FwField PRIMARY_CLOCK{"primary_clock_state", 18, 1};
inline constexpr FwField SECONDARY_CLOCK{"secondary_clock_state", 19, 1};
inline constexpr FwField FIELDS[] = {ENABLES, PROFILE, PRIMARY_CLOCK, SECONDARY_CLOCK};
inline constexpr size_t MIN_LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwSynceCfgRequest

namespace FwSynceQcfgResponse {
inline constexpr FwField PROFILE{"freq_profile", 8, 1};
inline constexpr FwField CLOCKS{"state", 9, 1};
inline constexpr FwField FIELDS[] = {PROFILE, CLOCKS};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwSynceQcfgResponse

}  // namespace sim
