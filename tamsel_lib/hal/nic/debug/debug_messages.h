#pragma once
// Debug messages: core dump collection, debug tokens and the structured data tables.
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Request types of this area (their rows: debug/debug_requests.cpp). ----
constexpr uint16_t QRIX_FW_SET_STRUCTURED_DATA = 0x00CA;
constexpr uint16_t QRIX_FW_GET_STRUCTURED_DATA = 0x00CB;
constexpr uint16_t QRIX_DBG_COREDUMP_LIST = 0xFF17;
constexpr uint16_t QRIX_DBG_COREDUMP_INITIATE = 0xFF18;
constexpr uint16_t QRIX_DBG_COREDUMP_RETRIEVE = 0xFF19;
// QRIX_DBG_QCAPS and QRIX_DBG_PTRACE belong to the in-band area (inband/inband_messages.h).
// Request types the program sends without a name of its own: the firmware command line
// (QRIX_REQ_FW_CLI) is declared with the channel, which must know it.

// ---- Core dump collection: the component list, initiate and retrieve. List and retrieve
// fill one device-to-host buffer whose address the transport writes into HOST_ADDR. ----
namespace QrixCoredumpListRequest {
inline constexpr QrixField BUFFER_LENGTH{"buffer_length", 24, 4};
inline constexpr QrixField SEQUENCE{"seq_num", 28, 2};
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR, BUFFER_LENGTH, SEQUENCE};
constexpr size_t SIZE = 32;
constexpr uint32_t BUFFER_SIZE = 4096;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixCoredumpListRequest

namespace QrixCoredumpListResponse {
inline constexpr QrixField FLAGS{"flags", 8, 1};  // bit 0: another page follows
inline constexpr QrixField ENTRY_COUNT{"entry_count", 10, 2};
inline constexpr QrixField DATA_LENGTH{"data_length", 12, 2};
inline constexpr QrixField FIELDS[] = {FLAGS, ENTRY_COUNT, DATA_LENGTH};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixCoredumpListResponse

// One entry of the component list, as the firmware writes it into the host buffer.
namespace QrixCoredumpListEntry {
inline constexpr QrixField COMPONENT_ID{"component_id", 0, 2};
inline constexpr QrixField SEGMENT_ID{"segment_id", 2, 2};
inline constexpr QrixField MAX_INSTANCES{"max_instances", 4, 2};
inline constexpr QrixField VERSION_HI{"version_hi", 6, 1};
inline constexpr QrixField VERSION_LOW{"version_low", 7, 1};
inline constexpr QrixField SEG_FLAGS{"seg_flags", 8, 1};
inline constexpr QrixField FW_FLAGS{"fw_flags", 9, 1};
inline constexpr QrixField SEGMENT_LEN{"segment_len", 12, 4};
inline constexpr QrixField FIELDS[] = {COMPONENT_ID, SEGMENT_ID, MAX_INSTANCES, VERSION_HI,
                                       VERSION_LOW,  SEG_FLAGS,  FW_FLAGS,      SEGMENT_LEN};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixCoredumpListEntry

namespace QrixCoredumpInitiateRequest {
inline constexpr QrixField COMPONENT_ID{"component_id", 16, 2};
inline constexpr QrixField SEGMENT_ID{"segment_id", 18, 2};
inline constexpr QrixField INSTANCE{"instance", 20, 2};
inline constexpr QrixField SEG_FLAGS{"seg_flags", 24, 1};
inline constexpr QrixField FIELDS[] = {COMPONENT_ID, SEGMENT_ID, INSTANCE, SEG_FLAGS};
constexpr size_t SIZE = 32;
constexpr uint8_t SEG_FLAGS_L1_CACHE = 4;  // include the L1 context cache
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixCoredumpInitiateRequest

namespace QrixCoredumpRetrieveRequest {
inline constexpr QrixField BUFFER_LENGTH{"buffer_length", 24, 4};
inline constexpr QrixField COMPONENT_ID{"component_id", 32, 2};
inline constexpr QrixField SEGMENT_ID{"segment_id", 34, 2};
inline constexpr QrixField SEQUENCE{"seq_num", 48, 4};
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR, BUFFER_LENGTH, COMPONENT_ID, SEGMENT_ID, SEQUENCE};
constexpr size_t SIZE = 56;
constexpr uint32_t BUFFER_SIZE = 65536;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixCoredumpRetrieveRequest

namespace QrixCoredumpRetrieveResponse {
inline constexpr QrixField FLAGS{"flags", 8, 1};  // bit 0: another chunk follows
inline constexpr QrixField DATA_LENGTH{"data_length", 10, 2};
inline constexpr QrixField FIELDS[] = {FLAGS, DATA_LENGTH};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixCoredumpRetrieveResponse

constexpr uint8_t QRIX_COREDUMP_MORE = 0x01;
constexpr uint16_t QRIX_REQ_DEBUG_TOKEN_AUTH_IDS = 0xFF2F;  // nonce and diagnostic auth id
constexpr uint16_t QRIX_REQ_DEBUG_TOKEN = 0xFF30;           // enable (token from host) or disable
constexpr uint32_t QRIX_DEV_CAPS_DEBUG_TOKEN = 1u << 17;    // dev_caps_cfg: tokens supported

namespace QrixDebugTokenAuthIdsResponse {
inline constexpr QrixField NONCE{"nonce", 16, 8};
inline constexpr QrixField AUTH_ID{"auth_id", 24, 64};
inline constexpr QrixField FIELDS[] = {NONCE, AUTH_ID};
constexpr size_t REQUEST_SIZE = 16;
constexpr size_t SIZE = 88;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixDebugTokenAuthIdsResponse

namespace QrixDebugTokenRequest {
inline constexpr QrixField OPERATION{"operation", 16, 1};  // 1 enable, 0 disable
inline constexpr QrixField TOKEN_LEN{"token_len", 20, 4};
inline constexpr QrixField HOST_ADDR{"host_addr", 24, 8};  // the token bytes, host to device
inline constexpr QrixField FIELDS[] = {OPERATION, TOKEN_LEN, HOST_ADDR};
constexpr size_t SIZE = 32;
constexpr uint8_t DISABLE = 0;
constexpr uint8_t ENABLE = 1;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixDebugTokenRequest

// QRIX_FW_GET_STRUCTURED_DATA: one structure into a host buffer (device to host).
namespace QrixGetStructuredDataRequest {
inline constexpr QrixField HOST_ADDR{"host_addr", 16, 8};
inline constexpr QrixField DATA_LEN{"data_len", 24, 2};
inline constexpr QrixField STRUCTURE_ID{"structure_id", 26, 2};
inline constexpr QrixField SUBTYPE{"subtype", 28, 2};
inline constexpr QrixField COUNT{"count", 30, 1};
inline constexpr QrixField FIELDS[] = {HOST_ADDR, DATA_LEN, STRUCTURE_ID, SUBTYPE, COUNT};
constexpr size_t SIZE = 32;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixGetStructuredDataRequest

// The claims table a structured-data request returns (structure id 400).
namespace QrixTokenClaimsTable {
inline constexpr QrixField STRUCTURE_ID{"structure_id", 0, 2};
inline constexpr QrixField COUNT{"count", 5, 1};
inline constexpr QrixField SUBTYPE{"subtype", 6, 2};
inline constexpr QrixField FIELDS[] = {STRUCTURE_ID, COUNT, SUBTYPE};
constexpr size_t HEADER_SIZE = 16;
constexpr size_t SIZE = 256;
constexpr uint16_t ID = 400;
constexpr uint16_t SUBTYPE_SUPPORTED = 0x320;
constexpr uint16_t SUBTYPE_ACTIVE = 0x321;
constexpr uint8_t MAX_CLAIMS = 15;
static_assert(QrixFieldsFit(FIELDS, HEADER_SIZE));
}  // namespace QrixTokenClaimsTable

// The backup power configuration a structured-data request returns (structure id 500).
namespace QrixBackupPowerTable {
inline constexpr QrixField STRUCTURE_ID{"structure_id", 0, 2};
inline constexpr QrixField INFO_VERSION{"info_ver", 16, 1};
inline constexpr QrixField LOAD{"backup_power_load_mw", 20, 4};
inline constexpr QrixField BACKUP_TIME{"backup_time_ms", 24, 4};
inline constexpr QrixField PLATFORM_COUNT{"platform_backup_power_count", 28, 1};
inline constexpr QrixField STATUS{"backup_power_status", 29, 1};
inline constexpr QrixField CHARGE_TIME{"backup_power_charge_time_ms", 32, 4};
inline constexpr QrixField FIELDS[] = {STRUCTURE_ID, INFO_VERSION, LOAD, BACKUP_TIME, PLATFORM_COUNT, STATUS,
                                       CHARGE_TIME};
constexpr size_t SIZE = 64;
constexpr uint16_t ID = 500;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixBackupPowerTable

namespace QrixTokenClaimEntry {
inline constexpr QrixField KEY{"key", 0, 4};  // i32
inline constexpr QrixField VALUE_TYPE{"value_type", 4, 1};
constexpr size_t VALUE = 8;  // 1, 2 (big-endian), or 4 bytes (big- or little-endian) by type
inline constexpr QrixField FIELDS[] = {KEY, VALUE_TYPE};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixTokenClaimEntry
