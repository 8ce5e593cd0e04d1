#pragma once
// NVM messages of the simulated firmware: directory, reads, writes, options, device
// information, install, and the option administration requests.
#include <cstddef>
#include <cstdint>

#include "sim/firmware/channel/channel_messages.h"

namespace sim {

// Request types of this area (their handlers: the request table of nvm/).
inline constexpr uint16_t QRIX_REBOOT_STATUS = 0x00C1;
inline constexpr uint16_t QRIX_FUNC_CFG_WRITE = 0x000F;
inline constexpr uint16_t QRIX_FW_SYNC = 0x00C3;
inline constexpr uint16_t QRIX_NVM_FACTORY_DEFAULTS = 0xFFEE;
inline constexpr uint16_t QRIX_NVM_DEFRAG = 0xFFEC;
inline constexpr uint16_t QRIX_NVM_FLUSH = 0xFFF0;
inline constexpr uint16_t QRIX_NVM_GET_VARIABLE = 0xFFF1;
inline constexpr uint16_t QRIX_NVM_SET_VARIABLE = 0xFFF2;
inline constexpr uint16_t QRIX_NVM_INSTALL_UPDATE = 0xFFF3;
inline constexpr uint16_t QRIX_NVM_MODIFY = 0xFFF4;
inline constexpr uint16_t QRIX_NVM_GET_DEV_INFO = 0xFFF6;
inline constexpr uint16_t QRIX_NVM_GET_DIR_ENTRIES = 0xFFFA;
inline constexpr uint16_t QRIX_NVM_GET_DIR_INFO = 0xFFFB;
inline constexpr uint16_t QRIX_NVM_RAW_DUMP = 0xFFFC;
inline constexpr uint16_t QRIX_NVM_READ = 0xFFFD;
inline constexpr uint16_t QRIX_NVM_WRITE = 0xFFFE;
inline constexpr uint16_t QRIX_NVM_RAW_WRITE_BLK = 0xFFFF;

// ---- NVM directory, reads, writes, options and device information -------------------------

namespace FwNvmDirInfoResponse {
inline constexpr FwField ENTRIES{"entries", 8, 4};
inline constexpr FwField ENTRY_LENGTH{"entry_length", 12, 4};
inline constexpr FwField FIELDS[] = {ENTRIES, ENTRY_LENGTH};
inline constexpr size_t LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwNvmDirInfoResponse

namespace FwNvmDirEntriesRequest {
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR};
inline constexpr size_t MIN_LENGTH = 24;  // the host address only
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwNvmDirEntriesRequest

namespace FwNvmReadRequest {
inline constexpr FwField DIR_IDX{"dir_idx", 24, 2};  // 0xFFFF = read by position
inline constexpr FwField OFFSET{"offset", 28, 4};    // the position when read by position
inline constexpr FwField LEN{"len", 32, 4};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, DIR_IDX, OFFSET, LEN};
inline constexpr size_t MIN_LENGTH = 36;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwNvmReadRequest

// QRIX_NVM_RAW_DUMP and QRIX_NVM_RAW_WRITE_BLK share the request.
namespace FwNvmRawRequest {
inline constexpr FwField NVM_ADDR{"nvm_addr", 24, 4};
inline constexpr FwField LEN{"len", 28, 4};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, NVM_ADDR, LEN};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwNvmRawRequest

namespace FwNvmDevInfoRequest {
inline constexpr FwField FLAGS{"flags", 16, 1};
inline constexpr FwField FIELDS[] = {FLAGS};
inline constexpr size_t MIN_LENGTH = 17;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwNvmDevInfoRequest

namespace FwNvmDevInfoResponse {
inline constexpr FwField MANUFACTURER_ID{"manufacturer_id", 8, 2};
inline constexpr FwField DEVICE_ID{"device_id", 10, 2};
inline constexpr FwField SECTOR_SIZE{"sector_size", 12, 4};
inline constexpr FwField NVRAM_SIZE{"nvram_size", 16, 4};
inline constexpr FwField RESERVED_SIZE{"reserved_size", 20, 4};
inline constexpr FwField AVAILABLE_SIZE{"available_size", 24, 4};
// The configuration version the firmware runs with: major, minor, update.
inline constexpr FwField CFG_VERSION_MAJOR{"nvm_cfg_ver_maj", 28, 1};
inline constexpr FwField CFG_VERSION_MINOR{"nvm_cfg_ver_min", 29, 1};
inline constexpr FwField CFG_VERSION_UPDATE{"nvm_cfg_ver_upd", 30, 1};
inline constexpr FwField FIELDS[] = {MANUFACTURER_ID,   DEVICE_ID,         SECTOR_SIZE,
                                     NVRAM_SIZE,        RESERVED_SIZE,     AVAILABLE_SIZE,
                                     CFG_VERSION_MAJOR, CFG_VERSION_MINOR, CFG_VERSION_UPDATE};
inline constexpr size_t LENGTH = 96;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwNvmDevInfoResponse

// QRIX_NVM_GET_VARIABLE and QRIX_NVM_SET_VARIABLE share the request.
namespace FwNvmOptionRequest {
inline constexpr FwField DATA_LEN{"data_len", 24, 2};  // value width in bits
inline constexpr FwField OPTION_NUM{"option_num", 26, 2};
inline constexpr FwField DIMENSIONS{"dimensions", 28, 2};
inline constexpr FwField INDEX_0{"index_0", 30, 2};
inline constexpr FwField INDEX_1{"index_1", 32, 2};
inline constexpr FwField INDEX_2{"index_2", 34, 2};
inline constexpr FwField INDEX_3{"index_3", 36, 2};
inline constexpr FwField FLAGS{"flags", 38, 1};
inline constexpr FwField INDEX[] = {INDEX_0, INDEX_1, INDEX_2, INDEX_3};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, DATA_LEN, OPTION_NUM, DIMENSIONS, INDEX_0,
                                     INDEX_1,      INDEX_2,  INDEX_3,    FLAGS};
inline constexpr size_t MIN_LENGTH = 39;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwNvmOptionRequest

// QRIX_NVM_FACTORY_DEFAULTS.
namespace FwNvmFactoryDefaultsRequest {
inline constexpr FwField MODE{"mode", 16, 1};
inline constexpr FwField SELECTION{"selection", 18, 2};
inline constexpr FwField FIELDS[] = {MODE, SELECTION};
inline constexpr size_t MIN_LENGTH = 20;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwNvmFactoryDefaultsRequest
namespace FwNvmFactoryDefaultsResponse {
inline constexpr FwField RESULT{"result", 8, 1};
inline constexpr FwField FLAG{"flag", 9, 1};
inline constexpr FwField FIELDS[] = {RESULT, FLAG};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwNvmFactoryDefaultsResponse

// Firmware image sync (0x00C3).
namespace FwSyncRequest {
inline constexpr FwField ACTION{"sync_action", 16, 4};
inline constexpr FwField FIELDS[] = {ACTION};
inline constexpr size_t MIN_LENGTH = 20;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwSyncRequest
namespace FwSyncResponse {
inline constexpr FwField STATUS{"sync_status", 8, 4};
inline constexpr FwField FIELDS[] = {STATUS};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwSyncResponse

// Reboot status (0x00C1): both answers in every response.
namespace FwRebootStatusRequest {
inline constexpr FwField QUERY{"query", 16, 1};
inline constexpr FwField FIELDS[] = {QUERY};
inline constexpr size_t MIN_LENGTH = 17;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwRebootStatusRequest
namespace FwRebootStatusResponse {
inline constexpr FwField QUERY_0{"query_0", 8, 1};
inline constexpr FwField QUERY_1{"query_1", 9, 1};
inline constexpr FwField FIELDS[] = {QUERY_0, QUERY_1};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwRebootStatusResponse

// Function configuration write (0x000F): the function it configures is named in the body.
namespace FwFuncCfgWriteRequest {
inline constexpr FwField ENABLES{"enables", 16, 4};
inline constexpr FwField TARGET_FID{"target_fid", 20, 2};
inline constexpr FwField MAC{"mac_address", 26, 6};
inline constexpr FwField FIELDS[] = {ENABLES, TARGET_FID, MAC};
inline constexpr size_t MIN_LENGTH = 32;
inline constexpr uint32_t ENABLES_DEFAULT_MAC = 8;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwFuncCfgWriteRequest

namespace FwNvmWriteRequest {
inline constexpr FwField DIR_TYPE{"dir_type", 24, 2};
inline constexpr FwField DIR_ORDINAL{"dir_ordinal", 26, 2};
inline constexpr FwField DIR_EXT{"dir_ext", 28, 2};
inline constexpr FwField DIR_ATTR{"dir_attr", 30, 2};
inline constexpr FwField DIR_DATA_LENGTH{"dir_data_length", 32, 4};
inline constexpr FwField DIR_ITEM_LENGTH{"dir_item_length", 40, 4};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, DIR_TYPE,        DIR_ORDINAL,    DIR_EXT,
                                     DIR_ATTR,     DIR_DATA_LENGTH, DIR_ITEM_LENGTH};
inline constexpr size_t MIN_LENGTH = 44;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwNvmWriteRequest

namespace FwNvmModifyRequest {
inline constexpr FwField DIR_IDX{"dir_idx", 24, 2};
inline constexpr FwField FLAGS{"flags", 26, 2};
inline constexpr FwField OFFSET{"offset", 28, 4};
inline constexpr FwField LEN{"len", 32, 4};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, DIR_IDX, FLAGS, OFFSET, LEN};
inline constexpr size_t MIN_LENGTH = 36;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwNvmModifyRequest

namespace FwNvmDefragRequest {
inline constexpr FwField FLAGS{"flags", 16, 4};
inline constexpr FwField FIELDS[] = {FLAGS};
inline constexpr size_t MIN_LENGTH = 20;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwNvmDefragRequest

namespace FwNvmInstallRequest {
inline constexpr FwField INSTALL_TYPE{"install_type", 16, 4};
inline constexpr FwField FLAGS{"flags", 20, 2};  // 4: the firmware may defragment
inline constexpr FwField FIELDS[] = {INSTALL_TYPE, FLAGS};
inline constexpr size_t MIN_LENGTH = 22;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwNvmInstallRequest

namespace FwNvmInstallResponse {
inline constexpr FwField INSTALLED_ITEMS_0{"installed_items_0", 8, 4};   // bit i: packaged item i
inline constexpr FwField INSTALLED_ITEMS_1{"installed_items_1", 12, 4};  // packaged items 32..63
inline constexpr FwField RESULT{"install_result", 16, 1};
inline constexpr FwField PROBLEM_ITEM{"problem_item", 17, 1};
inline constexpr FwField RESET_REQUIRED{"reset_required", 18, 1};
inline constexpr FwField FIELDS[] = {INSTALLED_ITEMS_0, INSTALLED_ITEMS_1, RESULT, PROBLEM_ITEM, RESET_REQUIRED};
inline constexpr size_t LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwNvmInstallResponse

}  // namespace sim
