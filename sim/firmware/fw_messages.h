#pragma once
// The simulated firmware's own view of its message layouts (little-endian): one namespace per
// request and response. The handlers under sim/firmware/ and the simulated driver read and
// write messages only through these names and sim/sim_bytes.h.
//
// The NVM messages declare each field once as an FwField (wire name, offset, width), list them
// in FIELDS and check with a static_assert that they neither overlap nor run past the message;
// Get/Put below read and write a field with its declared width. The other messages still name
// bare offsets.
//
// MIN_LENGTH of a request is the shortest request the firmware accepts; LENGTH of a response is
// the full response length, header included.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/sim_bytes.h"

namespace sim {

struct FwField {
  const char* Name;
  size_t Offset;
  size_t Width;
  constexpr size_t End() const { return Offset + Width; }
};

// True when every field lies inside size bytes and no two fields share a byte.
template <size_t N>
constexpr bool FwFieldsFit(const FwField (&fields)[N], size_t size) {
  for (size_t i = 0; i < N; ++i) {
    if (fields[i].Width == 0 || fields[i].End() > size) return false;
    for (size_t j = i + 1; j < N; ++j)
      if (fields[i].Offset < fields[j].End() && fields[j].Offset < fields[i].End()) return false;
  }
  return true;
}

// A numeric field; 0 when the message is too short to hold it (writes outside are dropped).
inline uint64_t Get(std::span<const uint8_t> message, const FwField& f) { return GetLe(message, f.Offset, f.Width); }
inline void Put(std::span<uint8_t> message, const FwField& f, uint64_t v) { PutLe(message, f.Offset, f.Width, v); }

namespace FwRequestHeader {
inline constexpr size_t REQ_TYPE = 0;   // u16
inline constexpr size_t CMPL_RING = 2;  // u16
inline constexpr size_t SEQ_ID = 4;     // u16
inline constexpr size_t TARGET_ID = 6;  // u16
inline constexpr size_t RESP_ADDR = 8;  // u64
inline constexpr size_t SIZE = 16;
// Requests with one host data buffer carry its address here (u64).
inline constexpr size_t HOST_ADDRESS = 16;
}  // namespace FwRequestHeader

namespace FwResponseHeader {
inline constexpr size_t ERROR_CODE = 0;  // u16
inline constexpr size_t REQ_TYPE = 2;    // u16
inline constexpr size_t SEQ_ID = 4;      // u16
inline constexpr size_t RESP_LEN = 6;    // u16
// A failed (or plain 16-byte) response.
inline constexpr size_t OPAQUE_0 = 8;   // u32
inline constexpr size_t OPAQUE_1 = 12;  // u16
inline constexpr size_t CMD_ERR = 14;   // u8
inline constexpr size_t VALID = 15;     // u8
inline constexpr size_t SIZE = 16;
}  // namespace FwResponseHeader

inline constexpr size_t FW_HEADER_SIZE = FwResponseHeader::SIZE;
inline constexpr size_t FW_REQ_HOST_ADDRESS = FwRequestHeader::HOST_ADDRESS;

// ---- Identity, function, port and health ---------------------------------------------------

namespace FwVerGetRequest {
inline constexpr size_t INTERFACE_VERSION = 16;  // u8 major, minor, update
inline constexpr size_t MIN_LENGTH = 24;
}  // namespace FwVerGetRequest

namespace FwVerGetResponse {
inline constexpr size_t INTERFACE_VERSION = 8;    // u8 major, minor, update
inline constexpr size_t FW_VERSION = 12;          // u8 major, minor, build, patch
inline constexpr size_t DEV_CAPS_CFG = 24;        // u32
inline constexpr size_t PACKAGE_VERSION = 80;     // text, NUL padded
inline constexpr size_t PACKAGE_VERSION_LENGTH = 16;
inline constexpr size_t CHIP_NUMBER = 112;        // u16
inline constexpr size_t CHIP_REV = 114;           // u8
inline constexpr size_t CHIP_METAL = 115;         // u8
inline constexpr size_t MAX_REQUEST_LENGTH = 118;  // u16
inline constexpr size_t MIN_VERSION = 176;        // u16 major, minor, update, patch
inline constexpr size_t ROCE_VERSION = 28;        // u8 major, minor, build, patch
inline constexpr size_t FW_NAME = 32;             // text, NUL padded
inline constexpr size_t FW_NAME_LENGTH = 48;
inline constexpr size_t LENGTH = 192;
}  // namespace FwVerGetResponse

// QRIX_FUNC_QCAPS and QRIX_FUNC_QCFG share the request.
namespace FwFuncRequest {
inline constexpr size_t FUNCTION_ID = 16;  // u16, 0xFFFF = the caller's function
inline constexpr size_t MIN_LENGTH = 24;
}  // namespace FwFuncRequest

namespace FwFuncQcapsResponse {
inline constexpr size_t FUNCTION_ID = 8;  // u16
inline constexpr size_t PORT_ID = 10;     // u16
inline constexpr size_t FLAGS = 12;       // u32
inline constexpr size_t MAC = 16;         // 6 bytes
inline constexpr size_t FLAGS_EXT = 80;   // u32
inline constexpr size_t FLAGS_EXT2 = 88;  // u32
inline constexpr size_t FLAGS_EXT3 = 132;  // u32
inline constexpr size_t LENGTH = 144;
}  // namespace FwFuncQcapsResponse

namespace FwFuncQcfgResponse {
inline constexpr size_t FUNCTION_ID = 8;        // u16
inline constexpr size_t PORT_ID = 10;           // u16
inline constexpr size_t HOST_TYPE_FLAGS = 14;   // u16
inline constexpr size_t MAC = 16;               // 6 bytes
inline constexpr size_t PCI_BUS = 24;           // u8
inline constexpr size_t PCI_DEVICE = 25;        // u8
inline constexpr size_t PCI_FUNCTION = 26;      // u8
// PCIe link: maximum width and speed, then the negotiated ones (u8 each; speed codes 1 to 5 are
// 2.5 to 32 GT/s).
inline constexpr size_t PCIE_MAX_WIDTH = 160;
inline constexpr size_t PCIE_MAX_SPEED = 161;
inline constexpr size_t PCIE_WIDTH = 162;
inline constexpr size_t PCIE_SPEED = 163;
inline constexpr size_t LENGTH = 176;
}  // namespace FwFuncQcfgResponse

namespace FwPortPhyQcfgRequest {
inline constexpr FwField PORT_ID_FIELD{"port_id", 16, 2};  // 0xFFFF = the caller's port
inline constexpr FwField FIELDS[] = {PORT_ID_FIELD};
inline constexpr size_t PORT_ID = PORT_ID_FIELD.Offset;
inline constexpr size_t MIN_LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortPhyQcfgRequest

// The port's PHY configuration: link, signalling and active FEC, speed, pause, the supported
// speed masks (legacy, PAM4 and the speeds2 form that option flag bit 2 selects) and forced
// speeds, autonegotiation, loopback, module status, preemphasis, media (1 twisted pair) and
// transceiver, FEC configuration bits, option flags (bit 3 link training, bit 4 precoding, bit 5
// FEC disabled), link down reason, active lanes and per-lane FEC symbol errors (u32 x 8).
namespace FwPortPhyQcfgResponse {
inline constexpr FwField FIELDS[] = {
    {"link", 8, 1},               {"active_fec_signal_mode", 9, 1}, {"link_speed", 10, 2},
    {"pause", 13, 1},             {"support_speeds", 14, 2},        {"force_link_speed", 16, 2},
    {"auto_mode", 18, 1},         {"auto_pause", 19, 1},            {"phy_loopback", 25, 1},
    {"module_status", 27, 1},     {"preemphasis", 28, 4},           {"media_type", 36, 1},
    {"xcvr_pkg_type", 37, 1},     {"fec_cfg", 52, 2},               {"option_flags", 55, 1},
    {"support_pam4_speeds", 88, 1}, {"link_down_reason", 95, 1},    {"support_speeds2", 96, 2},
    {"force_link_speeds2", 98, 2}, {"active_lanes", 102, 1},        {"fec_symbol_errors", 104, 32},
    {"fec_lanes", 144, 1},
};
inline constexpr size_t LINK_STATE = FIELDS[0].Offset;
inline constexpr size_t SIGNAL_FEC = FIELDS[1].Offset;
inline constexpr size_t LINK_SPEED = FIELDS[2].Offset;
inline constexpr size_t PAUSE = FIELDS[3].Offset;
inline constexpr size_t SUPPORTED_SPEEDS = FIELDS[4].Offset;
inline constexpr size_t FORCE_LINK_SPEED = FIELDS[5].Offset;
inline constexpr size_t AUTO_MODE = FIELDS[6].Offset;
inline constexpr size_t AUTO_PAUSE = FIELDS[7].Offset;
inline constexpr size_t PHY_LOOPBACK = FIELDS[8].Offset;
inline constexpr size_t MODULE_STATUS = FIELDS[9].Offset;
inline constexpr size_t PREEMPHASIS = FIELDS[10].Offset;
inline constexpr size_t MEDIA_TYPE = FIELDS[11].Offset;
inline constexpr size_t XCVR_PKG_TYPE = FIELDS[12].Offset;
inline constexpr size_t FEC_CFG = FIELDS[13].Offset;
inline constexpr size_t OPTION_FLAGS = FIELDS[14].Offset;
inline constexpr size_t PAM4_SPEEDS = FIELDS[15].Offset;
inline constexpr size_t LINK_DOWN_REASON = FIELDS[16].Offset;
inline constexpr size_t SUPPORTED_SPEEDS_2 = FIELDS[17].Offset;
inline constexpr size_t FORCE_LINK_SPEEDS2 = FIELDS[18].Offset;
inline constexpr size_t ACTIVE_LANES = FIELDS[19].Offset;
inline constexpr size_t FEC_SYMBOL_ERRORS = FIELDS[20].Offset;
inline constexpr size_t FEC_LANES = FIELDS[21].Offset;
inline constexpr size_t LENGTH = 152;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortPhyQcfgResponse

namespace FwHealthCheckResponse {
inline constexpr size_t STATUS = 8;  // u32
inline constexpr size_t LENGTH = 16;
}  // namespace FwHealthCheckResponse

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

// ---- NVM directory, reads, writes, options and device information -------------------------

// Requests that move data carry the address of their one host buffer here.
inline constexpr FwField FW_HOST_ADDR{"host_addr", 16, 8};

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

// ---- Transceiver modules ------------------------------------------------------------------

namespace FwPortPhyQcapsRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortPhyQcapsRequest

namespace FwPortPhyQcapsResponse {
// flags2: bit 2 bank selection, bit 6 MAD states, bit 7 PM event log, bit 9 per-lane FEC
// symbol errors, bit 10 VDM, bit 11 module statistics.
inline constexpr FwField FLAGS2{"flags2", 28, 4};
inline constexpr FwField VDM_STATS_COUNT{"vdm_stats_count", 40, 2};
inline constexpr FwField MODULE_DIAG_DATA_SIZE{"module_diag_data_size", 42, 2};
inline constexpr FwField FIELDS[] = {FLAGS2, VDM_STATS_COUNT, MODULE_DIAG_DATA_SIZE};
inline constexpr size_t LENGTH = 48;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortPhyQcapsResponse

// Module I2C read and write share their first fields. The module answers an offset below 128
// from its lower memory and 128 to 255 from the selected upper page.
namespace FwModuleI2c {
inline constexpr FwField FLAGS{"flags", 16, 4};
inline constexpr FwField ENABLES{"enables", 20, 4};  // bit 0 page and offset, bit 1 bank
inline constexpr FwField PORT_ID{"port_id", 24, 2};
inline constexpr FwField I2C_ADDR{"i2c_slave_addr", 26, 1};
inline constexpr FwField BANK{"bank_number", 27, 1};
inline constexpr FwField PAGE{"page_number", 28, 2};
inline constexpr FwField OFFSET{"page_offset", 30, 2};
inline constexpr FwField LENGTH{"data_length", 32, 1};
inline constexpr size_t MAX_DATA = 64;
}  // namespace FwModuleI2c

namespace FwModuleI2cReadRequest {
using namespace FwModuleI2c;
inline constexpr FwField FIELDS[] = {FLAGS, ENABLES, PORT_ID, I2C_ADDR, BANK, PAGE, OFFSET, LENGTH};
inline constexpr size_t MIN_LENGTH = 33;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwModuleI2cReadRequest

namespace FwModuleI2cReadResponse {
inline constexpr FwField DATA{"data", 8, 64};
inline constexpr FwField FIELDS[] = {DATA};
inline constexpr size_t LENGTH = 80;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwModuleI2cReadResponse

namespace FwModuleI2cWriteRequest {
using namespace FwModuleI2c;
inline constexpr FwField DATA{"data", 40, 64};
inline constexpr FwField FIELDS[] = {FLAGS, ENABLES, PORT_ID, I2C_ADDR, BANK, PAGE, OFFSET, LENGTH, DATA};
inline constexpr size_t MIN_LENGTH = 104;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwModuleI2cWriteRequest

namespace FwSfpSidebandCfgRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField MASK{"mask", 24, 4};
inline constexpr FwField VALUE{"value", 28, 4};  // bit 6 low power, bit 2 transmitter disabled
inline constexpr FwField FIELDS[] = {PORT_ID, MASK, VALUE};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwSfpSidebandCfgRequest

namespace FwModuleDiagQstatsRequest {
inline constexpr FwField DATA_LEN{"data_len", 24, 2};  // host buffer length
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, DATA_LEN};
inline constexpr size_t MIN_LENGTH = 26;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwModuleDiagQstatsRequest

namespace FwModuleDiagQstatsResponse {
inline constexpr FwField DIAG_DATA_LEN{"diag_data_len", 8, 4};
inline constexpr FwField FIELDS[] = {DIAG_DATA_LEN};
inline constexpr size_t LENGTH = 24;
inline constexpr size_t LANE_FLAGS = 16;  // u8 x 7, copies of the record's lane masks
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwModuleDiagQstatsResponse
// ---- Port PHY configuration, link state and SerDes diagnostics ----------------------------

// Port PHY configuration (0x0020). flags: 0x1 apply / port up, 0x4 forced speed, 0x8 restart
// autonegotiation, 0x4000 force the link down, FEC on/off pairs 0x100..0x400000, 0x800000 /
// 0x1000000 link training on / off, 0x2000000 / 0x4000000 precoding on / off, 0x8000000 FEC off.
// enables: 0x1 autonegotiation mode, 0x10 speed mask, 0x800 PAM4 forced speed, 0x2000 forced
// speed in the speeds2 form, 0x4000 speeds2 mask.
namespace FwPortPhyCfgRequest {
inline constexpr FwField FLAGS{"flags", 16, 4};
inline constexpr FwField ENABLES{"enables", 20, 4};
inline constexpr FwField PORT_ID{"port_id", 24, 2};
inline constexpr FwField FORCE_LINK_SPEED{"force_link_speed", 26, 2};
inline constexpr FwField AUTO_MODE{"auto_mode", 28, 1};
inline constexpr FwField AUTO_LINK_SPEED_MASK{"auto_link_speed_mask", 34, 2};
inline constexpr FwField FORCE_PAM4_LINK_SPEED{"force_pam4_link_speed", 46, 2};
inline constexpr FwField FORCE_LINK_SPEEDS2{"force_link_speeds2", 54, 2};
inline constexpr FwField AUTO_LINK_SPEEDS2_MASK{"auto_link_speeds2_mask", 56, 2};
inline constexpr FwField FIELDS[] = {FLAGS,     ENABLES,               PORT_ID,               FORCE_LINK_SPEED,
                                     AUTO_MODE, AUTO_LINK_SPEED_MASK,  FORCE_PAM4_LINK_SPEED, FORCE_LINK_SPEEDS2,
                                     AUTO_LINK_SPEEDS2_MASK};
inline constexpr size_t MIN_LENGTH = 58;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortPhyCfgRequest

namespace FwPortMacQcfgRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortMacQcfgRequest
namespace FwPortMacQcfgResponse {
inline constexpr FwField LOOPBACK{"mac_loopback", 13, 1};
inline constexpr FwField FIELDS[] = {LOOPBACK};
inline constexpr size_t LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortMacQcfgResponse

// Media auto detect: the states tried as a 64-bit mask, the mode and the current state.
namespace FwPortMadQcfgRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortMadQcfgRequest
namespace FwPortMadQcfgResponse {
inline constexpr FwField ATTEMPTED{"attempted_states", 8, 8};
inline constexpr FwField MODE{"mad_mode", 16, 1};
inline constexpr FwField STATE{"mad_state", 17, 1};
inline constexpr FwField FIELDS[] = {ATTEMPTED, MODE, STATE};
inline constexpr size_t LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortMadQcfgResponse

// Port module event log of the caller's port: text into the host buffer.
namespace FwPortPmEventLogRequest {
inline constexpr FwField BUFFER_LENGTH{"buffer_length", 24, 4};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, BUFFER_LENGTH};
inline constexpr size_t MIN_LENGTH = 28;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortPmEventLogRequest
namespace FwPortPmEventLogResponse {
inline constexpr FwField TEXT_LENGTH{"text_length", 8, 2};
inline constexpr FwField FIELDS[] = {TEXT_LENGTH};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortPmEventLogResponse

// Sideband pins query: bit 9 module power (state: powered down), bit 4 transmitter (disabled).
namespace FwSfpSidebandQcfgRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwSfpSidebandQcfgRequest
namespace FwSfpSidebandQcfgResponse {
inline constexpr FwField SUPPORTED{"supported_mask", 8, 4};
inline constexpr FwField STATE{"state", 12, 4};
inline constexpr FwField FIELDS[] = {SUPPORTED, STATE};
inline constexpr size_t LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwSfpSidebandQcfgResponse

// VDM of the caller's module: configuration (period in seconds, enables bit 0 period valid,
// flags bit 0 reset statistics, bit 1 polling on, bit 2 polling off), its query (flags bit 0
// polling, bit 1 supported) and the statistics (type 0 samples, 1 descriptors; two bytes each).
namespace FwPortVdmCfgRequest {
inline constexpr FwField SAMPLE_PERIOD{"sample_period", 16, 4};
inline constexpr FwField ENABLES{"enables", 20, 1};
inline constexpr FwField FLAGS{"flags", 21, 1};
inline constexpr FwField FIELDS[] = {SAMPLE_PERIOD, ENABLES, FLAGS};
inline constexpr size_t MIN_LENGTH = 22;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortVdmCfgRequest
namespace FwPortVdmQcfgResponse {
inline constexpr FwField SAMPLE_PERIOD{"sample_period", 8, 4};
inline constexpr FwField FLAGS{"flags", 12, 1};
inline constexpr FwField FIELDS[] = {SAMPLE_PERIOD, FLAGS};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortVdmQcfgResponse
namespace FwPortVdmQstatsRequest {
inline constexpr FwField DATA_SIZE{"data_size", 24, 2};
inline constexpr FwField DATA_TYPE{"data_type", 26, 1};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, DATA_SIZE, DATA_TYPE};
inline constexpr size_t MIN_LENGTH = 27;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortVdmQstatsRequest
namespace FwPortVdmQstatsResponse {
inline constexpr FwField DATA_LENGTH{"data_length", 8, 2};
inline constexpr FwField FINE_INTERVAL{"fine_interval", 10, 2};
inline constexpr FwField INTERVAL{"interval", 12, 2};
inline constexpr FwField TIMESTAMP{"timestamp", 16, 4};
inline constexpr FwField SAMPLE_NUMBER{"sample_number", 20, 4};
inline constexpr FwField FIELDS[] = {DATA_LENGTH, FINE_INTERVAL, INTERVAL, TIMESTAMP, SAMPLE_NUMBER};
inline constexpr size_t LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortVdmQstatsResponse

// TX FIR: eight signed 16-bit coefficients per (modulation, lane); the set carries them two to
// a u32 word, lower-numbered coefficient in the low half.
namespace FwPortTxFirCfgRequest {
inline constexpr FwField MODULATION{"modulation", 16, 1};
inline constexpr FwField LANE_MASK{"lane_mask", 17, 1};
inline constexpr FwField COEFFICIENTS{"coefficients", 20, 16};
inline constexpr FwField FIELDS[] = {MODULATION, LANE_MASK, COEFFICIENTS};
inline constexpr size_t MIN_LENGTH = 36;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortTxFirCfgRequest
namespace FwPortTxFirQcfgRequest {
inline constexpr FwField MODULATION{"modulation", 16, 1};
inline constexpr FwField LANE{"lane", 17, 1};
inline constexpr FwField FIELDS[] = {MODULATION, LANE};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortTxFirQcfgRequest
namespace FwPortTxFirQcfgResponse {
inline constexpr FwField COEFFICIENTS{"coefficients", 8, 16};
inline constexpr FwField FIELDS[] = {COEFFICIENTS};
inline constexpr size_t LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortTxFirQcfgResponse

// FEC data recording: operation 0 start, 1 stop, 2 clear, 3 read. Times are 36-bit nanosecond
// values (low word, then bits 35-32); counters accumulated and of the last cycle, each with the
// histogram of codewords by symbol errors (17 x u64).
namespace FwPortFdrStatsRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField OPERATION{"operation", 22, 1};
inline constexpr FwField FIELDS[] = {PORT_ID, OPERATION};
inline constexpr size_t MIN_LENGTH = 23;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortFdrStatsRequest
namespace FwPortFdrStatsResponse {
inline constexpr FwField START_LOW{"start_time_low", 24, 4};
inline constexpr FwField START_HIGH{"start_time_high", 28, 4};
inline constexpr FwField END_LOW{"end_time_low", 32, 4};
inline constexpr FwField END_HIGH{"end_time_high", 36, 4};
inline constexpr FwField UNCORRECTED{"uncorrected_cw", 40, 8};
inline constexpr FwField CORRECTED{"corrected_cw", 48, 8};
inline constexpr FwField SYMBOL_ERRORS{"symbol_errors", 64, 8};
inline constexpr FwField HISTOGRAM{"cw_errors_histogram", 72, 136};
inline constexpr FwField LAST_UNCORRECTED{"last_uncorrected_cw", 208, 8};
inline constexpr FwField LAST_CORRECTED{"last_corrected_cw", 216, 8};
inline constexpr FwField LAST_SYMBOL_ERRORS{"last_symbol_errors", 232, 8};
inline constexpr FwField LAST_HISTOGRAM{"last_cw_errors_histogram", 240, 136};
inline constexpr FwField FIELDS[] = {START_LOW,        START_HIGH,     END_LOW,            END_HIGH,
                                     UNCORRECTED,      CORRECTED,      SYMBOL_ERRORS,      HISTOGRAM,
                                     LAST_UNCORRECTED, LAST_CORRECTED, LAST_SYMBOL_ERRORS, LAST_HISTOGRAM};
inline constexpr size_t LENGTH = 384;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortFdrStatsResponse

// DSC dump: start (flags 3, no buffer) answers bit 0 of FLAGS when data is there and the total
// length; a retrieve copies up to BUFFER_SIZE bytes from DATA_OFFSET and answers the chunk length.
namespace FwDscDumpRequest {
inline constexpr FwField BUFFER_SIZE{"buffer_size", 24, 2};
inline constexpr FwField DATA_OFFSET{"data_offset", 28, 4};
inline constexpr FwField PORT_ID{"port_id", 32, 2};
inline constexpr FwField LEVEL{"diag_level", 34, 2};
inline constexpr FwField LANE{"lane", 36, 2};
inline constexpr FwField FLAGS{"flags", 38, 2};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, BUFFER_SIZE, DATA_OFFSET, PORT_ID, LEVEL, LANE, FLAGS};
inline constexpr size_t MIN_LENGTH = 40;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwDscDumpRequest
namespace FwDscDumpResponse {
inline constexpr FwField LENGTH_LOW{"length_low", 8, 2};
inline constexpr FwField LENGTH_HIGH{"length_high", 10, 2};
inline constexpr FwField FLAGS{"flags", 14, 1};
inline constexpr FwField FIELDS[] = {LENGTH_LOW, LENGTH_HIGH, FLAGS};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwDscDumpResponse
// Manufacturing OTP query (0x0208): the chip's one-time-programmable revision ids.
namespace FwMfgOtpRequest {
inline constexpr FwField SELECTOR{"selector", 16, 2};
inline constexpr FwField FIELDS[] = {SELECTOR};
inline constexpr size_t MIN_LENGTH = 18;
inline constexpr uint16_t SELECTOR_REVISION_IDS = 15;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwMfgOtpRequest

namespace FwMfgOtpResponse {
inline constexpr FwField SBI_CRID{"sbi_crid", 8, 2};  // 0x8001: revision ids not enforced
inline constexpr FwField SRT_REVID{"srt_revid", 10, 2};
inline constexpr FwField CRT_REVID{"crt_revid", 12, 2};
inline constexpr FwField SBI_REVID{"sbi_revid", 14, 2};
inline constexpr FwField FIELDS[] = {SBI_CRID, SRT_REVID, CRT_REVID, SBI_REVID};
inline constexpr size_t LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwMfgOtpResponse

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
// ---- Firmware reset, reset counter and live patches -----------------------------------------

namespace FwResetRequest {
inline constexpr FwField RESET_KIND{"reset_kind", 16, 2};  // 0x0106: the whole chip
inline constexpr FwField FIELDS[] = {RESET_KIND};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwResetRequest

// Register words: low two bits the register space (1 BAR0, 2 chip memory), the rest the address.
namespace FwErrorRecoveryQcfgResponse {
inline constexpr FwField RESET_COUNTER_REG{"reset_counter_reg", 40, 4};
inline constexpr FwField RECOVERY_COUNTER_REG{"recovery_counter_reg", 200, 4};
inline constexpr FwField FIELDS[] = {RESET_COUNTER_REG, RECOVERY_COUNTER_REG};
inline constexpr size_t LENGTH = 208;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwErrorRecoveryQcfgResponse

namespace FwDbgReadDirectRequest {
inline constexpr FwField READ_ADDR{"read_addr", 24, 4};  // chip address above 0x4F000000
inline constexpr FwField READ_LEN32{"read_len32", 28, 4};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, READ_ADDR, READ_LEN32};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwDbgReadDirectRequest

namespace FwLivePatchQueryRequest {
inline constexpr FwField TARGET{"fw_target", 16, 1};
inline constexpr FwField FIELDS[] = {TARGET};
inline constexpr size_t MIN_LENGTH = 17;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwLivePatchQueryRequest

namespace FwLivePatchQueryResponse {
inline constexpr FwField INSTALL_VERSION{"install_ver", 8, 32};  // text
inline constexpr FwField ACTIVE_VERSION{"active_ver", 40, 32};   // text
inline constexpr FwField STATUS_FLAGS{"status_flags", 72, 2};    // 0x1 in the NVM, 0x2 active
inline constexpr FwField FIELDS[] = {INSTALL_VERSION, ACTIVE_VERSION, STATUS_FLAGS};
inline constexpr size_t LENGTH = 80;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwLivePatchQueryResponse

namespace FwLivePatchRequest {
inline constexpr FwField OPCODE{"opcode", 16, 1};        // 1 activate, 2 deactivate
inline constexpr FwField TARGET{"fw_target", 17, 1};
inline constexpr FwField LOAD_TYPE{"loadtype", 18, 1};   // 1 from the NVM, 2 from the host buffer
inline constexpr FwField PATCH_LENGTH{"patch_len", 20, 4};
inline constexpr FwField PATCH_ADDR{"host_addr", 24, 8};
inline constexpr FwField FIELDS[] = {OPCODE, TARGET, LOAD_TYPE, PATCH_LENGTH, PATCH_ADDR};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwLivePatchRequest

// ---- The driver's passthrough buffer (QrixPtVb) --------------------------------------------
// In and out buffers share the layout: a header, n entries, then data and the message.
namespace PtVbHeader {
inline constexpr FwField FORMAT_VERSION{"format_version", 0, 4};  // 1
inline constexpr FwField RESERVED{"reserved", 4, 4};
inline constexpr FwField TIMEOUT{"timeout", 8, 4};           // seconds
inline constexpr FwField ENTRY_COUNT{"entry_count", 12, 4};  // n
inline constexpr FwField MSG_OFFSET{"msg_offset", 16, 4};    // request (in) / response (out)
inline constexpr FwField MSG_LENGTH{"msg_length", 20, 4};
inline constexpr FwField TOTAL_LENGTH{"total_length", 24, 4};
inline constexpr FwField FIELDS[] = {FORMAT_VERSION, RESERVED, TIMEOUT, ENTRY_COUNT, MSG_OFFSET, MSG_LENGTH, TOTAL_LENGTH};
inline constexpr size_t SIZE = 28;  // the entries follow
static_assert(FwFieldsFit(FIELDS, SIZE));
}  // namespace PtVbHeader

// One entry; offsets from the entry's start.
namespace PtVbEntry {
inline constexpr FwField DATA_OFFSET{"data_offset", 0, 4};  // from the buffer start; 0 when not carried
inline constexpr FwField DATA_LENGTH{"data_length", 4, 4};
inline constexpr FwField DMA_OFFSET{"dma_offset", 8, 2};  // where the host address goes in the request
inline constexpr FwField DIRECTION{"direction", 10, 2};   // 0 host to device, 1 device to host
inline constexpr FwField FIELDS[] = {DATA_OFFSET, DATA_LENGTH, DMA_OFFSET, DIRECTION};
inline constexpr size_t SIZE = 12;
static_assert(FwFieldsFit(FIELDS, SIZE));
}  // namespace PtVbEntry

inline constexpr uint32_t PTVB_FORMAT_VERSION = 1;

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


// ---- Port, function and PCIe statistics -----------------------------------------------------

namespace FwPortClrStatsRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortClrStatsRequest

// 0x0023: both blocks, Tx 408 and Rx 528 bytes.
namespace FwPortQstatsRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField TX_ADDR{"tx_stat_host_addr", 24, 8};
inline constexpr FwField RX_ADDR{"rx_stat_host_addr", 32, 8};
inline constexpr FwField FIELDS[] = {PORT_ID, TX_ADDR, RX_ADDR};
inline constexpr size_t MIN_LENGTH = 40;
inline constexpr size_t TX_BLOCK = 408;
inline constexpr size_t RX_BLOCK = 528;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortQstatsRequest

// 0x00B4: the extended blocks, Tx 256 and Rx 488 bytes; a size of 0 leaves that block out.
namespace FwPortQstatsExtRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField TX_SIZE{"tx_stat_size", 18, 2};
inline constexpr FwField RX_SIZE{"rx_stat_size", 20, 2};
inline constexpr FwField TX_ADDR{"tx_stat_host_addr", 24, 8};
inline constexpr FwField RX_ADDR{"rx_stat_host_addr", 32, 8};
inline constexpr FwField FIELDS[] = {PORT_ID, TX_SIZE, RX_SIZE, TX_ADDR, RX_ADDR};
inline constexpr size_t MIN_LENGTH = 40;
inline constexpr size_t TX_BLOCK = 256;
inline constexpr size_t RX_BLOCK = 488;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortQstatsExtRequest

// 0x00BA: PFC timing per priority, 192 bytes per direction (minimum, maximum, weighted x 8 u64).
namespace FwPfcAdvQstatsRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField BLOCK_SIZE{"pfc_block_size", 18, 2};
inline constexpr FwField TX_ADDR{"tx_pfc_host_addr", 24, 8};
inline constexpr FwField RX_ADDR{"rx_pfc_host_addr", 32, 8};
inline constexpr FwField FIELDS[] = {PORT_ID, BLOCK_SIZE, TX_ADDR, RX_ADDR};
inline constexpr size_t MIN_LENGTH = 40;
inline constexpr size_t RESPONSE_LENGTH = 40;
inline constexpr size_t BLOCK = 192;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPfcAdvQstatsRequest

// 0x0264 (Rx, 120 bytes) and 0x0265 (Tx, 80 bytes).
namespace FwAdaptiveQosQstatsRequest {
inline constexpr FwField HOST_ADDR{"host_addr", 16, 8};
inline constexpr FwField DATA_LEN{"data_len", 24, 2};
inline constexpr FwField PORT_ID{"port_id", 26, 2};
inline constexpr FwField FIELDS[] = {HOST_ADDR, DATA_LEN, PORT_ID};
inline constexpr size_t MIN_LENGTH = 28;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwAdaptiveQosQstatsRequest

// Receive buffer memory in cells; the arrays hold one u16 per class of service.
namespace FwAdaptiveQosRxBlock {
inline constexpr FwField SHARED_POOL{"shared_pool", 0, 2};
inline constexpr FwField TOTAL_MEMORY{"total_memory", 2, 2};
inline constexpr FwField CELL_SIZE{"cell_size", 4, 1};
inline constexpr FwField COS_MASK{"cos_mask", 5, 1};
inline constexpr FwField PFC_COS_MASK{"pfc_cos_mask", 7, 1};
inline constexpr FwField RESERVED{"reserved", 8, 16};
inline constexpr FwField SHARED{"shared", 24, 16};
inline constexpr FwField SHARED_COMBINED{"shared_combined", 40, 16};
inline constexpr FwField HEADROOM{"headroom", 56, 16};
inline constexpr FwField HEADROOM_COMBINED{"headroom_combined", 72, 16};
inline constexpr FwField ROCE_COS_MASK{"roce_cos_mask", 96, 1};
inline constexpr FwField IN_USE{"in_use", 104, 16};
inline constexpr FwField FIELDS[] = {SHARED_POOL, TOTAL_MEMORY, CELL_SIZE, COS_MASK,          PFC_COS_MASK,  RESERVED,
                                     SHARED,      SHARED_COMBINED, HEADROOM, HEADROOM_COMBINED, ROCE_COS_MASK, IN_USE};
inline constexpr size_t LENGTH = 120;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwAdaptiveQosRxBlock

namespace FwAdaptiveQosTxBlock {
inline constexpr FwField SHARED_POOL{"shared_pool", 0, 2};
inline constexpr FwField TOTAL_MEMORY{"total_memory", 2, 2};
inline constexpr FwField CELL_SIZE{"cell_size", 4, 1};
inline constexpr FwField COS_MASK{"cos_mask", 5, 1};
inline constexpr FwField ROCE_COS_MASK{"roce_cos_mask", 6, 1};
inline constexpr FwField RESERVED{"reserved", 8, 16};
inline constexpr FwField SHARED{"shared", 24, 16};
inline constexpr FwField SHARED_COMBINED{"shared_combined", 40, 16};
inline constexpr FwField IN_USE{"in_use", 64, 16};
inline constexpr FwField FIELDS[] = {SHARED_POOL, TOTAL_MEMORY, CELL_SIZE,       COS_MASK, ROCE_COS_MASK,
                                     RESERVED,    SHARED,       SHARED_COMBINED, IN_USE};
inline constexpr size_t LENGTH = 80;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwAdaptiveQosTxBlock

// 0x00E6 (368 bytes) and 0x00E7 (304 bytes).
namespace FwRoceQstatsRequest {
inline constexpr FwField DATA_LEN{"roce_stat_size", 16, 2};
inline constexpr FwField HOST_ADDR{"roce_stat_host_addr", 24, 8};
inline constexpr FwField FIELDS[] = {DATA_LEN, HOST_ADDR};
inline constexpr size_t MIN_LENGTH = 32;
inline constexpr size_t BLOCK = 368;
inline constexpr size_t EXT_BLOCK = 304;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwRoceQstatsRequest

// 0x0018: the counters come in the response itself.
namespace FwFuncQstatsRequest {
inline constexpr FwField FID{"fid", 16, 2};
inline constexpr FwField FLAGS{"flags", 18, 1};  // bit 0: RoCE traffic only
inline constexpr FwField FIELDS[] = {FID, FLAGS};
inline constexpr size_t MIN_LENGTH = 19;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwFuncQstatsRequest

namespace FwFuncQstatsResponse {
inline constexpr FwField FIELDS[] = {
    {"tx_ucast_pkts", 8, 8},     {"tx_bcast_pkts", 24, 8},  {"tx_discard_pkts", 32, 8}, {"tx_drop_pkts", 40, 8},
    {"tx_ucast_bytes", 48, 8},   {"rx_ucast_pkts", 72, 8},  {"rx_discard_pkts", 96, 8}, {"rx_drop_pkts", 104, 8},
    {"rx_ucast_bytes", 112, 8},  {"clear_seq", 168, 1},
};
inline constexpr size_t RX_DISCARD_PKTS = 96;
inline constexpr size_t CLEAR_SEQ = 168;
inline constexpr size_t LENGTH = 176;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwFuncQstatsResponse

namespace FwFuncQstatsExtRequest {
inline constexpr FwField FID{"fid", 16, 2};
inline constexpr FwField FLAGS{"flags", 18, 1};
inline constexpr FwField PARAMETER{"parameter", 26, 2};
inline constexpr FwField FIELDS[] = {FID, FLAGS, PARAMETER};
inline constexpr size_t MIN_LENGTH = 28;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwFuncQstatsExtRequest

namespace FwFuncQstatsExtResponse {
inline constexpr FwField FIELDS[] = {
    {"rx_mcast_pkts", 16, 8},        {"rx_bcast_pkts", 24, 8},          {"rx_error_pkts", 40, 8},
    {"rx_mcast_bytes", 56, 8},       {"rx_bcast_bytes", 64, 8},         {"tx_mcast_pkts", 80, 8},
    {"tx_error_pkts", 96, 8},        {"tx_mcast_bytes", 120, 8},        {"tx_bcast_bytes", 128, 8},
    {"rx_tpa_eligible_pkt", 136, 8}, {"rx_tpa_eligible_bytes", 144, 8}, {"rx_tpa_pkt", 152, 8},
    {"rx_tpa_bytes", 160, 8},        {"rx_tpa_errors", 168, 8},         {"rx_tpa_events", 176, 8},
};
inline constexpr size_t LENGTH = 192;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwFuncQstatsExtResponse

// 0x0204: 96 bytes on the older families, 568 on the newest.
namespace FwPcieQstatsRequest {
inline constexpr FwField STATS_LEN{"pcie_stat_size", 16, 2};
inline constexpr FwField HOST_ADDR{"pcie_stat_host_addr", 24, 8};
inline constexpr FwField FIELDS[] = {STATS_LEN, HOST_ADDR};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPcieQstatsRequest

namespace FwPcieQstatsResponse {
inline constexpr FwField STATS_SIZE{"pcie_stat_size", 8, 2};
inline constexpr FwField FIELDS[] = {STATS_SIZE};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPcieQstatsResponse

// The PCIe block; arrays named by their first element, widths cover the whole array.
namespace FwPcieStatsBlock {
inline constexpr FwField COUNTERS{"counters", 0, 96};  // 12 x u64; 9 to 11 are byte histograms
inline constexpr FwField TL_CREDIT_HISTOGRAM{"tl_credit_histogram", 96, 96};  // 3 x 8 x u32
inline constexpr FwField LATEST_READ_TIME{"latest_read_time", 192, 16};
inline constexpr FwField LONGEST_READ_TIME{"longest_read_time", 208, 4};
inline constexpr FwField SHORTEST_READ_TIME{"shortest_read_time", 212, 4};
inline constexpr FwField LATEST_READ_HEADER{"latest_read_header", 224, 64};
inline constexpr FwField LONGEST_READ_HEADER{"longest_read_header", 288, 64};
inline constexpr FwField SHORTEST_READ_HEADER{"shortest_read_header", 352, 64};
inline constexpr FwField WRITE_LATENCY{"write_latency", 416, 52};  // 13 x u32
inline constexpr FwField PACKETS_SENT{"packets_sent", 472, 40};    // 5 x u64
inline constexpr FwField READ_LATENCY{"read_latency", 512, 52};    // 13 x u32
inline constexpr FwField FIELDS[] = {COUNTERS,           TL_CREDIT_HISTOGRAM, LATEST_READ_TIME,    LONGEST_READ_TIME,
                                     SHORTEST_READ_TIME, LATEST_READ_HEADER,  LONGEST_READ_HEADER, SHORTEST_READ_HEADER,
                                     WRITE_LATENCY,      PACKETS_SENT,        READ_LATENCY};
inline constexpr size_t SHORT_LENGTH = 96;
inline constexpr size_t LENGTH = 568;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPcieStatsBlock

// 0x0218: generic statistics, 184 bytes (flow control credits, context cache misses).
namespace FwGenericQstatsRequest {
inline constexpr FwField DATA_LEN{"generic_stat_size", 16, 2};
inline constexpr FwField HOST_ADDR{"generic_stat_host_addr", 24, 8};
inline constexpr FwField FIELDS[] = {DATA_LEN, HOST_ADDR};
inline constexpr size_t MIN_LENGTH = 32;
inline constexpr size_t BLOCK = 184;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwGenericQstatsRequest

namespace FwGenericStatsBlock {
inline constexpr FwField FIELDS[] = {
    {"pcie_credit_fc_hdr_posted", 16, 8},  {"pcie_credit_fc_hdr_nonposted", 24, 8},  {"pcie_credit_fc_hdr_cmpl", 32, 8},
    {"pcie_credit_fc_data_posted", 40, 8}, {"pcie_credit_fc_data_nonposted", 48, 8}, {"pcie_credit_fc_data_cmpl", 56, 8},
    {"cache_miss_count_cfcq", 120, 8},     {"cache_miss_count_cfcs", 128, 8},        {"cache_miss_count_cfcc", 136, 8},
    {"cache_miss_count_cfcm", 144, 8},
};
inline constexpr size_t CREDITS = 16;      // 3 header, then 3 data credits
inline constexpr size_t CACHE_MISSES = 120;  // 4 counters
inline constexpr size_t LENGTH = 184;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwGenericStatsBlock

}  // namespace sim
