#pragma once
// Messages of the simulated firmware's identity and health queries: temperatures, the last
// crash, the certificate provisioning state and the NVM configuration measurement.
#include <cstddef>
#include <cstdint>

#include "sim/firmware/channel/channel_messages.h"

namespace sim {

// Request types of this area (their handlers: the request table of info/).
inline constexpr uint16_t QRIX_TEMP_MONITOR_QUERY = 0x00E0;
inline constexpr uint16_t QRIX_CRASH_TIMESTAMP = 0xFF1D;
inline constexpr uint16_t QRIX_CERT_STATE = 0x0213;
inline constexpr uint16_t QRIX_NVM_MEASUREMENT = 0x0214;

// Bytes 12 to 14 repeat the three temperatures plus 64, for firmware that flags them (0x10).
namespace FwTempMonitorResponse {
inline constexpr FwField DEVICE{"device_temp", 8, 1};
inline constexpr FwField PHY{"phy_temp", 9, 1};
inline constexpr FwField MODULE{"om_temp", 10, 1};
inline constexpr FwField FLAGS{"flags", 11, 1};
inline constexpr FwField DEVICE_EXT{"device_temp_ext", 12, 1};
inline constexpr FwField PHY_EXT{"phy_temp_ext", 13, 1};
inline constexpr FwField MODULE_EXT{"om_temp_ext", 14, 1};
inline constexpr FwField FIELDS[] = {DEVICE, PHY, MODULE, FLAGS, DEVICE_EXT, PHY_EXT, MODULE_EXT};
inline constexpr size_t LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwTempMonitorResponse

// Device state queries: the time of the last crash (a bare 24-byte request), the certificate
// provisioning state and the NVM configuration measurement (bare headers).
namespace FwCrashTimestampResponse {
inline constexpr FwField CRASH_TIME{"crash_time", 8, 8};  // seconds since 1970 UTC; 0 none
inline constexpr FwField FIELDS[] = {CRASH_TIME};
inline constexpr size_t LENGTH = 64;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwCrashTimestampResponse

namespace FwCertStateResponse {
inline constexpr FwField STATE{"state", 8, 1};
inline constexpr FwField SLOT_MAP{"slot_map", 9, 1};
inline constexpr FwField BANK_COUNT{"bank_count", 10, 1};
inline constexpr FwField SLOT_MAP2{"slot_map2", 11, 1};
inline constexpr FwField BANK0_ALGORITHM{"bank0_alg", 12, 1};
inline constexpr FwField BANK1_SLOT_MAP{"bank1_slot_map", 13, 1};
inline constexpr FwField BANK1_ALGORITHM{"bank1_alg", 14, 1};
inline constexpr FwField FIELDS[] = {STATE,           SLOT_MAP,       BANK_COUNT,     SLOT_MAP2,
                                     BANK0_ALGORITHM, BANK1_SLOT_MAP, BANK1_ALGORITHM};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwCertStateResponse

namespace FwNvmMeasurementResponse {
inline constexpr FwField VALID{"valid", 8, 1};
inline constexpr FwField CALC_TIME{"calc_time", 9, 1};   // 0 at boot, 1 while running
inline constexpr FwField HASH_KIND{"hash_kind", 10, 1};  // 0 SHA256, 1 SHA384, 2 SHA512
inline constexpr FwField HASH{"hash", 16, 64};
inline constexpr FwField FIELDS[] = {VALID, CALC_TIME, HASH_KIND, HASH};
inline constexpr size_t LENGTH = 88;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwNvmMeasurementResponse

}  // namespace sim
