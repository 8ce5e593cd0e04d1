#pragma once
// The simulated firmware's own view of its message layouts (little-endian): one namespace of
// named byte offsets per request and response. The handlers under sim/firmware/ and the
// simulated driver read and write messages only through these names and sim/sim_bytes.h.
//
// MIN_LENGTH of a request is the shortest request the firmware accepts; LENGTH of a response is
// the full response length, header included.
#include <cstddef>

namespace sim {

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
inline constexpr size_t LENGTH = 176;
}  // namespace FwFuncQcfgResponse

namespace FwPortPhyQcfgRequest {
inline constexpr size_t PORT_ID = 16;  // u16, 0xFFFF = the caller's port
inline constexpr size_t MIN_LENGTH = 24;
}  // namespace FwPortPhyQcfgRequest

namespace FwPortPhyQcfgResponse {
inline constexpr size_t LINK_STATE = 8;           // u8
inline constexpr size_t LINK_SPEED = 10;          // u16, 100 Mbit/s units
inline constexpr size_t SUPPORTED_SPEEDS = 14;    // u16
inline constexpr size_t MODULE_STATUS = 27;       // u8
inline constexpr size_t MEDIA_TYPE = 36;          // u8
inline constexpr size_t OPTION_FLAGS = 55;        // u8
inline constexpr size_t PAM4_SPEEDS = 88;         // u16
inline constexpr size_t SUPPORTED_SPEEDS_2 = 96;  // u16
inline constexpr size_t LENGTH = 152;
}  // namespace FwPortPhyQcfgResponse

namespace FwHealthCheckResponse {
inline constexpr size_t STATUS = 8;  // u32
inline constexpr size_t LENGTH = 16;
}  // namespace FwHealthCheckResponse

namespace FwTempMonitorResponse {
inline constexpr size_t TEMPERATURES = 8;  // u8 device, PHY, module (Celsius)
inline constexpr size_t FLAGS = 11;        // u8
inline constexpr size_t LENGTH = 24;
}  // namespace FwTempMonitorResponse

// ---- NVM directory, reads and device information -------------------------------------------

namespace FwNvmDirInfoResponse {
inline constexpr size_t ENTRIES = 8;        // u32
inline constexpr size_t ENTRY_LENGTH = 12;  // u32
inline constexpr size_t LENGTH = 24;
}  // namespace FwNvmDirInfoResponse

namespace FwNvmDirEntriesRequest {
inline constexpr size_t MIN_LENGTH = 24;  // the host address only
}  // namespace FwNvmDirEntriesRequest

namespace FwNvmReadRequest {
inline constexpr size_t DIR_INDEX = 24;  // u16, 0xFFFF = read by position
inline constexpr size_t OFFSET = 28;     // u32 (the position when read by position)
inline constexpr size_t LENGTH = 32;     // u32
inline constexpr size_t MIN_LENGTH = 36;
}  // namespace FwNvmReadRequest

// QRIX_NVM_RAW_DUMP and QRIX_NVM_RAW_WRITE_BLK share the request.
namespace FwNvmRawRequest {
inline constexpr size_t NVM_ADDRESS = 24;  // u32
inline constexpr size_t LENGTH = 28;       // u32
inline constexpr size_t MIN_LENGTH = 32;
}  // namespace FwNvmRawRequest

namespace FwNvmDevInfoRequest {
inline constexpr size_t FLAGS = 16;  // u8
inline constexpr size_t MIN_LENGTH = 17;
}  // namespace FwNvmDevInfoRequest

namespace FwNvmDevInfoResponse {
inline constexpr size_t MANUFACTURER_ID = 8;  // u16
inline constexpr size_t DEVICE_ID = 10;       // u16
inline constexpr size_t SECTOR_SIZE = 12;     // u32
inline constexpr size_t NVRAM_SIZE = 16;      // u32
inline constexpr size_t RESERVED_SIZE = 20;   // u32
inline constexpr size_t AVAILABLE_SIZE = 24;  // u32
inline constexpr size_t LENGTH = 96;
}  // namespace FwNvmDevInfoResponse

// ---- NVM options ---------------------------------------------------------------------------

// QRIX_NVM_GET_VARIABLE and QRIX_NVM_SET_VARIABLE share the request.
namespace FwNvmOptionRequest {
inline constexpr size_t DATA_LEN = 24;    // u16, value width in bits
inline constexpr size_t OPTION_NUM = 26;  // u16
inline constexpr size_t DIMENSIONS = 28;  // u16
inline constexpr size_t INDEX = 30;       // u16 index_0..index_3
inline constexpr size_t INDEX_COUNT = 4;
inline constexpr size_t FLAGS = 38;  // u8
inline constexpr size_t MIN_LENGTH = 39;
}  // namespace FwNvmOptionRequest

// ---- NVM writes ----------------------------------------------------------------------------

namespace FwNvmWriteRequest {
inline constexpr size_t TYPE = 24;         // u16
inline constexpr size_t ORDINAL = 26;      // u16
inline constexpr size_t EXT = 28;          // u16
inline constexpr size_t ATTR = 30;         // u16
inline constexpr size_t DATA_LENGTH = 32;  // u32
inline constexpr size_t ITEM_LENGTH = 40;  // u32
inline constexpr size_t MIN_LENGTH = 44;
}  // namespace FwNvmWriteRequest

namespace FwNvmModifyRequest {
inline constexpr size_t DIR_INDEX = 24;  // u16
inline constexpr size_t FLAGS = 26;      // u16
inline constexpr size_t OFFSET = 28;     // u32
inline constexpr size_t LENGTH = 32;     // u32
inline constexpr size_t MIN_LENGTH = 36;
}  // namespace FwNvmModifyRequest

namespace FwNvmDefragRequest {
inline constexpr size_t FLAGS = 16;  // u32
inline constexpr size_t MIN_LENGTH = 20;
}  // namespace FwNvmDefragRequest

namespace FwNvmInstallRequest {
inline constexpr size_t INSTALL_TYPE = 16;  // u32
inline constexpr size_t FLAGS = 20;         // u16
inline constexpr size_t MIN_LENGTH = 22;
}  // namespace FwNvmInstallRequest

namespace FwNvmInstallResponse {
inline constexpr size_t INSTALLED_ITEMS_0 = 8;   // u32, bit i: packaged item i
inline constexpr size_t INSTALLED_ITEMS_1 = 12;  // u32, packaged items 32..63
inline constexpr size_t RESULT = 16;             // u8
inline constexpr size_t PROBLEM_ITEM = 17;       // u8
inline constexpr size_t RESET_REQUIRED = 18;     // u8
inline constexpr size_t LENGTH = 24;
}  // namespace FwNvmInstallResponse

}  // namespace sim
