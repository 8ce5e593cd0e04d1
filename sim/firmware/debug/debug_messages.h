#pragma once
// Debug messages of the simulated firmware: core dumps, debug tokens and structured data.
#include <cstddef>
#include <cstdint>

#include "sim/firmware/channel/channel_messages.h"

namespace sim {

// Request types of this area (their handlers: the request table of debug/).
inline constexpr uint16_t QRIX_DBG_COREDUMP_LIST = 0xFF17;
inline constexpr uint16_t QRIX_DBG_COREDUMP_INITIATE = 0xFF18;
inline constexpr uint16_t QRIX_DBG_COREDUMP_RETRIEVE = 0xFF19;

// ---- Core dump: component list, initiate, retrieve ------------------------------------------

namespace FwCoredumpListRequest {
inline constexpr FwField BUFFER_LENGTH{"buffer_length", 24, 4};  // bytes of the host buffer
inline constexpr FwField SEQUENCE{"seq_num", 28, 2};             // page number
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, BUFFER_LENGTH, SEQUENCE};
inline constexpr size_t MIN_LENGTH = 30;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwCoredumpListRequest

namespace FwCoredumpListResponse {
inline constexpr FwField FLAGS{"flags", 8, 1};  // bit 0: more pages
inline constexpr FwField ENTRY_COUNT{"entry_count", 10, 2};
inline constexpr FwField DATA_LENGTH{"data_length", 12, 2};
inline constexpr FwField FIELDS[] = {FLAGS, ENTRY_COUNT, DATA_LENGTH};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwCoredumpListResponse

// A list entry in the host buffer.
namespace FwCoredumpEntry {
inline constexpr FwField COMPONENT_ID{"component_id", 0, 2};
inline constexpr FwField SEGMENT_ID{"segment_id", 2, 2};
inline constexpr FwField MAX_INSTANCES{"max_instances", 4, 2};
inline constexpr FwField VERSION_HI{"version_hi", 6, 1};
inline constexpr FwField VERSION_LOW{"version_low", 7, 1};
inline constexpr FwField SEG_FLAGS{"seg_flags", 8, 1};
inline constexpr FwField FW_FLAGS{"fw_flags", 9, 1};
inline constexpr FwField SEGMENT_LEN{"segment_len", 12, 4};
inline constexpr FwField FIELDS[] = {COMPONENT_ID, SEGMENT_ID, MAX_INSTANCES, VERSION_HI,
                                     VERSION_LOW,  SEG_FLAGS,  FW_FLAGS,      SEGMENT_LEN};
inline constexpr size_t SIZE = 16;
static_assert(FwFieldsFit(FIELDS, SIZE));
}  // namespace FwCoredumpEntry

namespace FwCoredumpInitiateRequest {
inline constexpr FwField COMPONENT_ID{"component_id", 16, 2};
inline constexpr FwField SEGMENT_ID{"segment_id", 18, 2};
inline constexpr FwField INSTANCE{"instance", 20, 2};
inline constexpr FwField SEG_FLAGS{"seg_flags", 24, 1};
inline constexpr FwField FIELDS[] = {COMPONENT_ID, SEGMENT_ID, INSTANCE, SEG_FLAGS};
inline constexpr size_t MIN_LENGTH = 25;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwCoredumpInitiateRequest

namespace FwCoredumpRetrieveRequest {
inline constexpr FwField BUFFER_LENGTH{"buffer_length", 24, 4};
inline constexpr FwField COMPONENT_ID{"component_id", 32, 2};
inline constexpr FwField SEGMENT_ID{"segment_id", 34, 2};
inline constexpr FwField SEQUENCE{"seq_num", 48, 4};  // chunk number
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, BUFFER_LENGTH, COMPONENT_ID, SEGMENT_ID, SEQUENCE};
inline constexpr size_t MIN_LENGTH = 52;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwCoredumpRetrieveRequest

namespace FwCoredumpRetrieveResponse {
inline constexpr FwField FLAGS{"flags", 8, 1};  // bit 0: more chunks
inline constexpr FwField DATA_LENGTH{"data_length", 10, 2};
inline constexpr FwField FIELDS[] = {FLAGS, DATA_LENGTH};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwCoredumpRetrieveResponse
// ---- Debug tokens ---------------------------------------------------------------------------

// 0xFF2F: the board's current nonce and diagnostic auth id.
namespace FwTokenAuthIdsResponse {
inline constexpr FwField NONCE{"nonce", 16, 8};
inline constexpr FwField AUTH_ID{"auth_id", 24, 64};
inline constexpr FwField FIELDS[] = {NONCE, AUTH_ID};
inline constexpr size_t LENGTH = 88;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwTokenAuthIdsResponse

// 0xFF30: enable a token carried in a host buffer, or disable the active one.
namespace FwTokenRequest {
inline constexpr FwField OPERATION{"operation", 16, 1};  // 1 enable, 0 disable
inline constexpr FwField TOKEN_LEN{"token_len", 20, 4};
inline constexpr FwField HOST_ADDR{"host_addr", 24, 8};
inline constexpr FwField FIELDS[] = {OPERATION, TOKEN_LEN, HOST_ADDR};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwTokenRequest

// 0x00CB: one structure into a host buffer.
namespace FwStructuredDataRequest {
inline constexpr FwField HOST_ADDR{"host_addr", 16, 8};
inline constexpr FwField DATA_LEN{"data_len", 24, 2};
inline constexpr FwField STRUCTURE_ID{"structure_id", 26, 2};
inline constexpr FwField SUBTYPE{"subtype", 28, 2};
inline constexpr FwField COUNT{"count", 30, 1};
inline constexpr FwField FIELDS[] = {HOST_ADDR, DATA_LEN, STRUCTURE_ID, SUBTYPE, COUNT};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwStructuredDataRequest

// Structure 400: a claims table (header, then 16-byte entries).
namespace FwClaimsTable {
inline constexpr FwField STRUCTURE_ID{"structure_id", 0, 2};
inline constexpr FwField COUNT{"count", 5, 1};
inline constexpr FwField SUBTYPE{"subtype", 6, 2};
inline constexpr FwField FIELDS[] = {STRUCTURE_ID, COUNT, SUBTYPE};
inline constexpr size_t HEADER = 16;
inline constexpr size_t LENGTH = 256;
inline constexpr uint16_t ID = 400;
inline constexpr uint16_t SUPPORTED = 0x320;
inline constexpr uint16_t ACTIVE = 0x321;
static_assert(FwFieldsFit(FIELDS, HEADER));
}  // namespace FwClaimsTable

// Structure 500: the backup power configuration.
namespace FwBackupPowerTable {
inline constexpr FwField STRUCTURE_ID{"structure_id", 0, 2};
inline constexpr FwField INFO_VERSION{"info_ver", 16, 1};
inline constexpr FwField LOAD{"backup_power_load_mw", 20, 4};
inline constexpr FwField BACKUP_TIME{"backup_time_ms", 24, 4};
inline constexpr FwField PLATFORM_COUNT{"platform_backup_power_count", 28, 1};
inline constexpr FwField STATUS{"backup_power_status", 29, 1};
inline constexpr FwField CHARGE_TIME{"backup_power_charge_time_ms", 32, 4};
inline constexpr FwField FIELDS[] = {STRUCTURE_ID, INFO_VERSION, LOAD, BACKUP_TIME, PLATFORM_COUNT, STATUS, CHARGE_TIME};
inline constexpr size_t LENGTH = 64;
inline constexpr uint16_t ID = 500;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwBackupPowerTable

namespace FwClaimEntry {
inline constexpr FwField KEY{"key", 0, 4};
inline constexpr FwField VALUE_TYPE{"value_type", 4, 1};
inline constexpr size_t VALUE = 8;
inline constexpr FwField FIELDS[] = {KEY, VALUE_TYPE};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwClaimEntry

}  // namespace sim
