#pragma once
// NVM messages: the store's requests (directory, read, modify, write, raw access, defragment,
// device information, install) and the option administration requests (factory defaults,
// firmware sync, reboot status, function configuration write).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Request types of this area (their rows: nvm/nvm_requests.cpp). ----
constexpr uint16_t QRIX_NVM_DEFRAG = 0xFFEC;
constexpr uint16_t QRIX_NVM_FACTORY_DEFAULTS = 0xFFEE;
constexpr uint16_t QRIX_NVM_FLUSH = 0xFFF0;
constexpr uint16_t QRIX_NVM_INSTALL_UPDATE = 0xFFF3;
constexpr uint16_t QRIX_NVM_MODIFY = 0xFFF4;
constexpr uint16_t QRIX_NVM_GET_DEV_INFO = 0xFFF6;
constexpr uint16_t QRIX_NVM_GET_DIR_ENTRIES = 0xFFFA;
constexpr uint16_t QRIX_NVM_GET_DIR_INFO = 0xFFFB;
constexpr uint16_t QRIX_NVM_RAW_DUMP = 0xFFFC;
constexpr uint16_t QRIX_NVM_READ = 0xFFFD;
constexpr uint16_t QRIX_NVM_WRITE = 0xFFFE;
constexpr uint16_t QRIX_NVM_RAW_WRITE_BLK = 0xFFFF;
// Request types the program sends without a name of its own.
constexpr uint16_t QRIX_REQ_FUNC_CFG_WRITE = 0x000F;  // function configuration write
constexpr uint16_t QRIX_REQ_REBOOT_STATUS = 0x00C1;  // boot processor reboot status query
constexpr uint16_t QRIX_REQ_FW_SYNC = 0x00C3;  // firmware sync

// ---- NVM store requests. Requests that move data name one host buffer, whose address the
// transport writes into HOST_ADDR; their responses are the plain 16-byte response. ----

// QRIX_NVM_GET_DIR_INFO (the request is the bare header).
namespace QrixNvmDirInfoResponse {
inline constexpr QrixField ENTRIES{"entries", 8, 4};
inline constexpr QrixField ENTRY_LENGTH{"entry_length", 12, 4};
inline constexpr QrixField FIELDS[] = {ENTRIES, ENTRY_LENGTH};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmDirInfoResponse

// QRIX_NVM_GET_DIR_ENTRIES: the host buffer receives the directory.
namespace QrixNvmDirEntriesRequest {
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmDirEntriesRequest

// QRIX_NVM_READ: the host buffer receives the bytes.
namespace QrixNvmReadRequest {
inline constexpr QrixField DIR_IDX{"dir_idx", 24, 2};  // 0xFFFF: offset is a position
inline constexpr QrixField OFFSET{"offset", 28, 4};
inline constexpr QrixField LEN{"len", 32, 4};
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR, DIR_IDX, OFFSET, LEN};
constexpr size_t SIZE = 40;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmReadRequest

// QRIX_NVM_MODIFY: the host buffer supplies the bytes.
namespace QrixNvmModifyRequest {
inline constexpr QrixField DIR_IDX{"dir_idx", 24, 2};
inline constexpr QrixField FLAGS{"flags", 26, 2};
inline constexpr QrixField OFFSET{"offset", 28, 4};
inline constexpr QrixField LEN{"len", 32, 4};
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR, DIR_IDX, FLAGS, OFFSET, LEN};
constexpr size_t SIZE = 40;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmModifyRequest

// QRIX_NVM_WRITE: creates a directory entry (the program sends no data with it).
namespace QrixNvmWriteRequest {
inline constexpr QrixField DIR_TYPE{"dir_type", 24, 2};
inline constexpr QrixField DIR_ORDINAL{"dir_ordinal", 26, 2};
inline constexpr QrixField DIR_EXT{"dir_ext", 28, 2};
inline constexpr QrixField DIR_ATTR{"dir_attr", 30, 2};
inline constexpr QrixField DIR_DATA_LENGTH{"dir_data_length", 32, 4};
inline constexpr QrixField DIR_ITEM_LENGTH{"dir_item_length", 40, 4};
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR, DIR_TYPE,        DIR_ORDINAL,    DIR_EXT,
                                       DIR_ATTR,       DIR_DATA_LENGTH, DIR_ITEM_LENGTH};
constexpr size_t SIZE = 56;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmWriteRequest

// QRIX_NVM_RAW_DUMP (host buffer receives) and QRIX_NVM_RAW_WRITE_BLK (host buffer supplies).
namespace QrixNvmRawRequest {
inline constexpr QrixField NVM_ADDR{"nvm_addr", 24, 4};
inline constexpr QrixField LEN{"len", 28, 4};
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR, NVM_ADDR, LEN};
constexpr size_t SIZE = 40;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmRawRequest

// QRIX_NVM_DEFRAG.
namespace QrixNvmDefragRequest {
inline constexpr QrixField FLAGS{"flags", 16, 4};
inline constexpr QrixField FIELDS[] = {FLAGS};
constexpr size_t SIZE = 24;
constexpr uint32_t FLAGS_DEFRAG = 1;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmDefragRequest

// QRIX_NVM_GET_DEV_INFO.
namespace QrixNvmDevInfoRequest {
inline constexpr QrixField FLAGS{"flags", 16, 1};
inline constexpr QrixField FIELDS[] = {FLAGS};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmDevInfoRequest

namespace QrixNvmDevInfoResponse {
inline constexpr QrixField MANUFACTURER_ID{"manufacturer_id", 8, 2};
inline constexpr QrixField DEVICE_ID{"device_id", 10, 2};
inline constexpr QrixField SECTOR_SIZE{"sector_size", 12, 4};
inline constexpr QrixField NVRAM_SIZE{"nvram_size", 16, 4};
inline constexpr QrixField RESERVED_SIZE{"reserved_size", 20, 4};
inline constexpr QrixField AVAILABLE_SIZE{"available_size", 24, 4};
// The NVM configuration version the firmware runs with.
inline constexpr QrixField CFG_VERSION_MAJOR{"nvm_cfg_ver_maj", 28, 1};
inline constexpr QrixField CFG_VERSION_MINOR{"nvm_cfg_ver_min", 29, 1};
inline constexpr QrixField CFG_VERSION_UPDATE{"nvm_cfg_ver_upd", 30, 1};
inline constexpr QrixField FIELDS[] = {MANUFACTURER_ID,   DEVICE_ID,         SECTOR_SIZE,       NVRAM_SIZE,
                                       RESERVED_SIZE,     AVAILABLE_SIZE,    CFG_VERSION_MAJOR, CFG_VERSION_MINOR,
                                       CFG_VERSION_UPDATE};
constexpr size_t SIZE = 96;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmDevInfoResponse

// QRIX_NVM_INSTALL_UPDATE: the firmware installs the package staged in item (2, 0, 0).
namespace QrixNvmInstallRequest {
inline constexpr QrixField INSTALL_TYPE{"install_type", 16, 4};
inline constexpr QrixField FLAGS{"flags", 20, 2};
inline constexpr QrixField FIELDS[] = {INSTALL_TYPE, FLAGS};
constexpr size_t SIZE = 24;
constexpr uint16_t FLAGS_FIRST_ATTEMPT = 0;
constexpr uint16_t FLAGS_MAY_DEFRAGMENT = 4;  // the retry after a fragmentation error
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmInstallRequest

namespace QrixNvmInstallResponse {
inline constexpr QrixField INSTALLED_ITEMS_0{"installed_items_0", 8, 4};
inline constexpr QrixField INSTALLED_ITEMS_1{"installed_items_1", 12, 4};
inline constexpr QrixField RESULT{"install_result", 16, 1};  // 0 = success
inline constexpr QrixField PROBLEM_ITEM{"problem_item", 17, 1};
inline constexpr QrixField RESET_REQUIRED{"reset_required", 18, 1};
inline constexpr QrixField FIELDS[] = {INSTALLED_ITEMS_0, INSTALLED_ITEMS_1, RESULT, PROBLEM_ITEM, RESET_REQUIRED};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmInstallResponse

// The longest request and response of the NVM store requests: the store's message buffers are
// sized from these, so a longer message declared above grows them with it.
constexpr size_t QRIX_NVM_REQUEST_MAX =
    std::max({QrixRequestHeader::SIZE, QrixNvmDirEntriesRequest::SIZE, QrixNvmReadRequest::SIZE,
              QrixNvmModifyRequest::SIZE, QrixNvmWriteRequest::SIZE, QrixNvmRawRequest::SIZE,
              QrixNvmDefragRequest::SIZE, QrixNvmDevInfoRequest::SIZE, QrixNvmInstallRequest::SIZE});
constexpr size_t QRIX_NVM_RESPONSE_MAX =
    std::max({QRIX_PLAIN_RESPONSE_SIZE, QrixNvmDirInfoResponse::SIZE, QrixNvmDevInfoResponse::SIZE,
              QrixNvmInstallResponse::SIZE});

// ---- NVM option administration: factory defaults, firmware sync, reboot status, function
// capabilities and the function configuration write. ----
namespace QrixNvmFactoryDefaultsRequest {
inline constexpr QrixField MODE{"mode", 16, 1};
inline constexpr QrixField SELECTION{"selection", 18, 2};  // 0 all, 4 link, 8 onboard configuration
inline constexpr QrixField FIELDS[] = {MODE, SELECTION};
constexpr uint16_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmFactoryDefaultsRequest
namespace QrixNvmFactoryDefaultsResponse {
inline constexpr QrixField RESULT{"result", 8, 1};  // 1: done (selections 0 and 4)
inline constexpr QrixField FLAG{"flag", 9, 1};      // 1: done (selection 8)
inline constexpr QrixField FIELDS[] = {RESULT, FLAG};
constexpr uint16_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixNvmFactoryDefaultsResponse

namespace QrixFwSyncRequest {
inline constexpr QrixField ACTION{"sync_action", 16, 4};
inline constexpr QrixField FIELDS[] = {ACTION};
constexpr uint16_t SIZE = 24;
constexpr uint32_t ACTION_SYNC_ALL = 0x800002FF;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFwSyncRequest
namespace QrixFwSyncResponse {
inline constexpr QrixField STATUS{"sync_status", 8, 4};
inline constexpr QrixField FIELDS[] = {STATUS};
constexpr uint16_t SIZE = 16;
constexpr uint32_t SYNC_TRANSITION = 0xC0000003;
constexpr uint32_t SYNC_DONE = 0x80000000;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFwSyncResponse

// The reboot status query answers both queries at once; the request names the one wanted.
namespace QrixRebootStatusRequest {
inline constexpr QrixField QUERY{"query", 16, 1};
inline constexpr QrixField FIELDS[] = {QUERY};
constexpr uint16_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixRebootStatusRequest
namespace QrixRebootStatusResponse {
inline constexpr QrixField QUERY_0{"query_0", 8, 1};
inline constexpr QrixField QUERY_1{"query_1", 9, 1};
inline constexpr QrixField FIELDS[] = {QUERY_0, QUERY_1};
constexpr uint16_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixRebootStatusResponse


// The function configuration write (0x000F). The header's target id belongs to the channel
// (and the register mailbox rewrites it), so the function the write is for travels in the body.
namespace QrixFuncCfgWriteRequest {
inline constexpr QrixField ENABLES{"enables", 16, 4};
inline constexpr QrixField TARGET_FID{"target_fid", 20, 2};
inline constexpr QrixField MAC{"mac_address", 26, 6};
inline constexpr QrixField FIELDS[] = {ENABLES, TARGET_FID, MAC};
constexpr uint16_t SIZE = 72;
constexpr uint32_t ENABLES_DEFAULT_MAC = 8;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFuncCfgWriteRequest
