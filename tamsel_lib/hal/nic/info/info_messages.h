#pragma once
// Messages of the identity and health views: temperatures, the last crash, the certificate
// provisioning state and the NVM configuration measurement.
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Request types of this area (their rows: info/info_requests.cpp). ----
// Request types the program sends without a name of its own.
constexpr uint16_t QRIX_REQ_TEMPERATURE = 0x00E0;  // temperatures

// ---- Temperature query (QRIX_REQ_TEMPERATURE): a bare header asks for it. ----
namespace QrixTempMonitorResponse {
inline constexpr QrixField DEVICE{"device_temp", 8, 1};
inline constexpr QrixField PHY{"phy_temp", 9, 1};
inline constexpr QrixField MODULE{"om_temp", 10, 1};
inline constexpr QrixField FLAGS{"flags", 11, 1};
inline constexpr QrixField DEVICE_EXT{"device_temp_ext", 12, 1};  // with FLAGS_EXTENDED: value + 64
inline constexpr QrixField PHY_EXT{"phy_temp_ext", 13, 1};
inline constexpr QrixField MODULE_EXT{"om_temp_ext", 14, 1};
inline constexpr QrixField FIELDS[] = {DEVICE, PHY, MODULE, FLAGS, DEVICE_EXT, PHY_EXT, MODULE_EXT};
constexpr size_t REQUEST_SIZE = 16;
constexpr size_t SIZE = 24;
constexpr uint8_t FLAGS_NO_DEVICE = 0x1;
constexpr uint8_t FLAGS_NO_PHY = 0x2;
constexpr uint8_t FLAGS_NO_MODULE = 0x4 | 0x8;
constexpr uint8_t FLAGS_EXTENDED = 0x10;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixTempMonitorResponse

// ---- Queries of the show command: the last crash, the certificate provisioning state and the
// NVM configuration measurement. A bare header (padded to REQUEST_SIZE) asks for each. ----
constexpr uint16_t QRIX_REQ_CRASH_TIMESTAMP = 0xFF1D;
constexpr uint16_t QRIX_REQ_CERT_STATE = 0x0213;
constexpr uint16_t QRIX_REQ_NVM_MEASUREMENT = 0x0214;

namespace QrixCrashTimestampResponse {
inline constexpr QrixField CRASH_TIME{"crash_time", 8, 8};  // seconds since 1970 UTC, 0: no crash
inline constexpr QrixField FIELDS[] = {CRASH_TIME};
constexpr size_t REQUEST_SIZE = 24;
constexpr size_t SIZE = 64;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixCrashTimestampResponse

namespace QrixCertStateResponse {
inline constexpr QrixField STATE{"state", 8, 1};  // 1 SPDM, 2 Cerberus, 3 SPDM 1.4, 255 none
inline constexpr QrixField SLOT_MAP{"slot_map", 9, 1};
inline constexpr QrixField BANK_COUNT{"bank_count", 10, 1};
inline constexpr QrixField SLOT_MAP2{"slot_map2", 11, 1};
inline constexpr QrixField BANK0_ALGORITHM{"bank0_alg", 12, 1};
inline constexpr QrixField BANK1_SLOT_MAP{"bank1_slot_map", 13, 1};
inline constexpr QrixField BANK1_ALGORITHM{"bank1_alg", 14, 1};
inline constexpr QrixField FIELDS[] = {STATE, SLOT_MAP, BANK_COUNT, SLOT_MAP2, BANK0_ALGORITHM, BANK1_SLOT_MAP,
                                       BANK1_ALGORITHM};
constexpr size_t REQUEST_SIZE = 16;
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixCertStateResponse

namespace QrixNvmMeasurementResponse {
inline constexpr QrixField VALID{"valid", 8, 1};          // 0: the hash could not be calculated
inline constexpr QrixField CALC_TIME{"calc_time", 9, 1};  // 0 at boot, else while running
inline constexpr QrixField HASH_KIND{"hash_kind", 10, 1};  // 0 SHA256, 1 SHA384, 2 SHA512
inline constexpr QrixField HASH{"hash", 16, 64};
inline constexpr QrixField FIELDS[] = {VALID, CALC_TIME, HASH_KIND, HASH};
constexpr size_t REQUEST_SIZE = 16;
constexpr size_t SIZE = 88;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmMeasurementResponse
