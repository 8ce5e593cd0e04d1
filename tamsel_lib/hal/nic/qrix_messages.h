#pragma once
// QRIX firmware messages as the program sees them: the request and response headers, the
// catalogue of request types, the in-process passthrough descriptors and the byte layout of the
// driver passthrough buffer (QrixPtVb). Each layout is declared here once, as named offsets,
// and read and written only through the bounded helpers of tamsel_bytes.h.
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/tamsel_bytes.h"

// ---- Request header: the first 16 bytes of every request (little-endian). ----
namespace QrixRequestHeader {
constexpr size_t REQ_TYPE = 0;    // u16 request type, overwritten by the channel
constexpr size_t CMPL_RING = 2;   // u16, 0xFFFF
constexpr size_t SEQ_ID = 4;      // u16, passed through unchanged
constexpr size_t TARGET_ID = 6;   // u16, 0xFFFF (0xFFFD over the register mailbox)
constexpr size_t RESP_ADDR = 8;   // u64, left as the sender set it
constexpr size_t SIZE = 16;       // request fields follow from here
}  // namespace QrixRequestHeader

constexpr uint16_t QRIX_CMPL_RING_NONE = 0xFFFF;
constexpr uint16_t QRIX_TARGET_ID_DRIVER = 0xFFFF;
constexpr uint16_t QRIX_TARGET_ID_MAILBOX = 0xFFFD;

// ---- Response header: the first 16 bytes of every response. ----
namespace QrixResponseHeader {
constexpr size_t ERROR_CODE = 0;  // u16, 0 = success
constexpr size_t REQ_TYPE = 2;    // u16 echo
constexpr size_t SEQ_ID = 4;      // u16 echo
constexpr size_t RESP_LEN = 6;    // u16 response length in bytes
constexpr size_t FIELDS = 8;      // a successful response carries its fields from here
// Error detail of a failed response.
constexpr size_t OPAQUE_0 = 8;    // u32
constexpr size_t OPAQUE_1 = 12;   // u16
constexpr size_t CMD_ERR = 14;    // u8 command-specific error
constexpr size_t VALID = 15;      // u8
constexpr size_t SIZE = 16;       // the error detail is only meaningful with resp_len >= 16
}  // namespace QrixResponseHeader

// The decoded error detail of a response (fields absent from a short buffer read as 0).
struct QrixResponseError {
  uint16_t error_code;
  uint16_t req_type;
  uint16_t seq_id;
  uint16_t resp_len;
  uint32_t opaque_0;
  uint16_t opaque_1;
  uint8_t cmd_err;
  uint8_t valid;
};
inline QrixResponseError QrixReadResponseError(ConstByteSpan response) {
  QrixResponseError e{};
  e.error_code = LeGet16(response, QrixResponseHeader::ERROR_CODE);
  e.req_type = LeGet16(response, QrixResponseHeader::REQ_TYPE);
  e.seq_id = LeGet16(response, QrixResponseHeader::SEQ_ID);
  e.resp_len = LeGet16(response, QrixResponseHeader::RESP_LEN);
  e.opaque_0 = LeGet32(response, QrixResponseHeader::OPAQUE_0);
  e.opaque_1 = LeGet16(response, QrixResponseHeader::OPAQUE_1);
  e.cmd_err = LeGet8(response, QrixResponseHeader::CMD_ERR);
  e.valid = LeGet8(response, QrixResponseHeader::VALID);
  return e;
}

// ---- Request types: one row per named request; constants and the name table come from it. ----
#define QRIX_REQUEST_TYPES(X)                   \
  X(QRIX_VER_GET, 0x0000)                       \
  X(QRIX_ERROR_RECOVERY_QCFG, 0x000C)           \
  X(QRIX_FUNC_QCAPS, 0x0015)                    \
  X(QRIX_FUNC_QCFG, 0x0016)                     \
  X(QRIX_FUNC_CFG, 0x0017)                      \
  X(QRIX_PORT_PHY_QCFG, 0x0027)                 \
  X(QRIX_QUEUE_COS2BW_CFG, 0x003A)              \
  X(QRIX_QUEUE_DSCP2PRI_QCFG, 0x003C)           \
  X(QRIX_FW_RESET, 0x00C0)                      \
  X(QRIX_FW_HEALTH_CHECK, 0x00C2)               \
  X(QRIX_FW_SET_STRUCTURED_DATA, 0x00CA)        \
  X(QRIX_FW_GET_STRUCTURED_DATA, 0x00CB)        \
  X(QRIX_CFA_FLOW_FLUSH, 0x0105)                \
  X(QRIX_CFA_ADV_FLOW_MGNT_QCAPS, 0x0124)       \
  X(QRIX_FUNC_PTP_CFG, 0x019E)                  \
  X(QRIX_FUNC_PTP_EXT_CFG, 0x01A0)              \
  X(QRIX_FUNC_PTP_EXT_QCFG, 0x01A1)             \
  X(QRIX_PCIE_QSTATS, 0x0204)                   \
  X(QRIX_STAT_GENERIC_QSTATS, 0x0218)           \
  X(QRIX_DBG_READ_DIRECT, 0xFF10)               \
  X(QRIX_DBG_COREDUMP_LIST, 0xFF17)             \
  X(QRIX_DBG_COREDUMP_INITIATE, 0xFF18)         \
  X(QRIX_DBG_COREDUMP_RETRIEVE, 0xFF19)         \
  X(QRIX_DBG_QCAPS, 0xFF20)                     \
  X(QRIX_DBG_PTRACE, 0xFF2D)                    \
  X(QRIX_NVM_DEFRAG, 0xFFEC)                    \
  X(QRIX_NVM_FACTORY_DEFAULTS, 0xFFEE)          \
  X(QRIX_NVM_FLUSH, 0xFFF0)                     \
  X(QRIX_NVM_GET_VARIABLE, 0xFFF1)              \
  X(QRIX_NVM_SET_VARIABLE, 0xFFF2)              \
  X(QRIX_NVM_INSTALL_UPDATE, 0xFFF3)            \
  X(QRIX_NVM_MODIFY, 0xFFF4)                    \
  X(QRIX_NVM_GET_DEV_INFO, 0xFFF6)              \
  X(QRIX_NVM_GET_DIR_ENTRIES, 0xFFFA)           \
  X(QRIX_NVM_GET_DIR_INFO, 0xFFFB)              \
  X(QRIX_NVM_RAW_DUMP, 0xFFFC)                  \
  X(QRIX_NVM_READ, 0xFFFD)                      \
  X(QRIX_NVM_WRITE, 0xFFFE)                     \
  X(QRIX_NVM_RAW_WRITE_BLK, 0xFFFF)

#define QRIX_DECLARE_REQUEST_TYPE(name, code) constexpr uint16_t name = code;
QRIX_REQUEST_TYPES(QRIX_DECLARE_REQUEST_TYPE)
#undef QRIX_DECLARE_REQUEST_TYPE

// Request types the program sends without a name of its own.
constexpr uint16_t QRIX_REQ_FUNC_CFG_WRITE = 0x000F;     // function configuration write
constexpr uint16_t QRIX_REQ_REBOOT_STATUS = 0x00C1;      // boot processor reboot status query
constexpr uint16_t QRIX_REQ_FW_SYNC = 0x00C3;            // firmware sync
constexpr uint16_t QRIX_REQ_SET_FW_TIME = 0x00C8;        // set firmware time
constexpr uint16_t QRIX_REQ_DSC_DUMP = 0x00D9;           // DSC dump
constexpr uint16_t QRIX_REQ_TEMPERATURE = 0x00E0;        // temperatures
constexpr uint16_t QRIX_REQ_FW_CLI = 0xFF1A;             // firmware command line (text at offset 32)
constexpr uint16_t QRIX_REQ_FF12 = 0xFF12;            // sent by the recovery path
constexpr uint16_t QRIX_REQ_ERASE = 0xFF15;

// "QRIX_..." name of a request type, or nullptr for a type without a name.
const char* QrixRequestTypeName(uint32_t requestType);

// ---- QRIX_VER_GET: the interface handshake (24-byte request, 192-byte response). ----
namespace QrixVerGetRequest {
constexpr size_t HOST_MAJOR = 16;   // u8 the program's interface version
constexpr size_t HOST_MINOR = 17;   // u8
constexpr size_t HOST_UPDATE = 18;  // u8
constexpr size_t SIZE = 24;
}  // namespace QrixVerGetRequest

namespace QrixVerGetResponse {
constexpr size_t INTERFACE_MAJOR = 8;       // u8, must be 1
constexpr size_t INTERFACE_MINOR = 9;       // u8
constexpr size_t INTERFACE_UPDATE = 10;     // u8
constexpr size_t FW_MAJOR = 12;             // u8
constexpr size_t FW_MINOR = 13;             // u8
constexpr size_t FW_BUILD = 14;             // u8
constexpr size_t FW_PATCH = 15;             // u8
constexpr size_t DEV_CAPS_CFG = 24;         // u32
constexpr size_t ACTIVE_PKG_VERSION = 80;   // 16 bytes of text
constexpr size_t ACTIVE_PKG_VERSION_SIZE = 16;
constexpr size_t CHIP_REV = 114;            // u8, 'A' + value
constexpr size_t CHIP_METAL = 115;          // u8
constexpr size_t MAX_REQUEST_LENGTH = 118;  // u16
constexpr size_t MIN_VERSION = 176;         // 4 x u16
constexpr size_t SIZE = 192;
}  // namespace QrixVerGetResponse

// dev_caps_cfg bits.
constexpr uint32_t QRIX_DEV_CAPS_SHORT_COMMAND = 0x4 | 0x8;  // both bits
constexpr uint32_t QRIX_DEV_CAPS_ZELL_MAILBOX = 0x10;
constexpr uint32_t QRIX_DEV_CAPS_TRUSTED_VFS = 0x100;
constexpr uint32_t QRIX_DEV_CAPS_FACTORY_DEFAULTS = 1u << 18;  // factory/link default operations

// ---- QRIX_NVM_GET_VARIABLE and QRIX_NVM_SET_VARIABLE: one NVM option value, carried by one DMA
// buffer (device-to-host for get, host-to-device for set). ----
namespace QrixNvmVariable {
constexpr uint16_t REQUEST_LENGTH = 40;
constexpr uint16_t RESPONSE_LENGTH = 16;
constexpr size_t HOST_ADDR = 16;    // u64, placed by the transport
constexpr size_t DATA_LEN = 24;     // u16, value width in bits
constexpr size_t OPTION_NUM = 26;   // u16
constexpr size_t DIMENSIONS = 28;   // u16
constexpr size_t INDEX_0 = 30;      // u16
constexpr size_t INDEX_1 = 32;      // u16
constexpr size_t INDEX_2 = 34;      // u16
constexpr size_t INDEX_3 = 36;      // u16
constexpr size_t FLAGS = 38;        // u8
constexpr uint8_t FLAGS_CURRENT = 0;
constexpr uint8_t FLAGS_DEFAULT = 1;
}  // namespace QrixNvmVariable

// ---- QRIX_FUNC_QCFG: the function's configuration. ----
namespace QrixFuncQcfg {
constexpr uint16_t REQUEST_LENGTH = 24;
constexpr uint16_t RESPONSE_LENGTH = 176;
constexpr size_t FID = 16;            // u16 function id in the request
constexpr uint16_t FID_SELF = 0xFFFF;
constexpr size_t FLAGS = 14;          // u16 in the response
constexpr size_t MAC_ADDRESS = 16;    // 6 bytes in the response
}  // namespace QrixFuncQcfg

// ---- QRIX_PORT_PHY_QCFG: link state and configuration of a port. ----
namespace QrixPortPhyQcfg {
constexpr uint16_t REQUEST_LENGTH = 24;
constexpr uint16_t RESPONSE_LENGTH = 152;
constexpr size_t PORT_ID = 16;              // u16 in the request
constexpr uint16_t PORT_ID_OWN = 0xFFFF;    // the port of the function the request goes to
constexpr size_t LINK = 8;                  // u8: 0 down, 1 down with cable, 2 up
constexpr size_t LINK_SPEED = 10;           // u16, units of 100 Mbit/s
constexpr size_t SUPPORT_SPEEDS = 14;       // u16 legacy mask
constexpr size_t MODULE_STATUS = 27;        // u8
constexpr size_t MEDIA_TYPE = 36;           // u8
constexpr size_t OPTION_FLAGS = 55;         // u8
constexpr size_t SUPPORT_PAM4_SPEEDS = 88;  // u8
constexpr size_t SUPPORT_SPEEDS2 = 96;      // u16
}  // namespace QrixPortPhyQcfg

// ---- QRIX_FW_HEALTH_CHECK: the firmware image state (generations 5 and 6). ----
namespace QrixFwHealthCheck {
constexpr uint16_t REQUEST_LENGTH = 16;
constexpr uint16_t RESPONSE_LENGTH = 16;
constexpr size_t FW_STATUS = 8;             // u32
constexpr uint32_t DEGRADED_MASK = 0x1E2A;  // any of these bits: the image needs a sync
}  // namespace QrixFwHealthCheck

// ---- Passthrough descriptors (in-memory records owned by the sender). ----
constexpr uint32_t QRIX_DMA_HOST_TO_DEVICE = 0;  // data travels with the request
constexpr uint32_t QRIX_DMA_DEVICE_TO_HOST = 1;  // data comes back with the response

struct NicQrixPassthrough {
  uint32_t TargetId;
  uint32_t QrixRequestType;      // copied into req_type
  uint8_t* RequestBuffer;        // the request message; must not be null
  uint16_t RequestLength;        // full request length, header included
  uint8_t* ResponseBuffer;       // may be null (then no error check)
  uint16_t ResponseLength;       // capacity of ResponseBuffer
  uint32_t DmaOffset;            // low 16 bits: where the transport puts the DMA host address
  uint8_t* DmaBuffer;
  uint32_t DmaLength;
  uint64_t DmaIndicationAddress; // traced only
  uint32_t DmaIndicationCount;   // 0 or 1
  uint32_t DmaDirection;         // low 16 bits; senders without DMA set 1
  uint16_t ResponseErrorCode;    // written by the channel: the response's nonzero error_code
};

struct DmaIndication {
  uint8_t* DmaBuffer;
  uint32_t DmaLength;
  uint16_t DmaOffset;
  uint16_t DmaDirection;
};

struct NicQrixMultiDmaEntry {
  uint8_t* DmaBuffer;
  uint32_t DmaLength;
  uint16_t DmaOffset;
  uint8_t DmaDirection;
};

struct NicQrixMultiDmaPassthrough {
  uint32_t TargetId;
  uint32_t QrixRequestType;
  uint16_t RequestLength;
  uint16_t ResponseLength;
  uint32_t DmaIndicationCount;             // entries in PtrDmaIndications
  uint8_t* RequestBuffer;
  uint8_t* ResponseBuffer;
  uint16_t ResponseErrorCode;              // written by the channel
  uint32_t DmaDirection;                   // traced
  NicQrixMultiDmaEntry* PtrDmaIndications; // DmaIndicationCount entries
};

// ---- Driver passthrough buffer of QrixPtVb (in and out buffers share this layout). ----
namespace QrixPtVbBuffer {
constexpr size_t VERSION = 0;          // u32, always 1
constexpr size_t RESERVED = 4;         // u32, 0
constexpr size_t TIMEOUT = 8;          // u32 seconds, by request type
constexpr size_t ENTRY_COUNT = 12;     // u32 n
constexpr size_t MESSAGE_OFFSET = 16;  // u32 request (in) / response (out) offset from the start
constexpr size_t REQUEST_LENGTH = 20;  // u32 (in)
constexpr size_t TOTAL_LENGTH = 24;    // u32 total in length
constexpr size_t ENTRIES = 28;         // n entries follow
constexpr uint32_t FORMAT_VERSION = 1;
constexpr uint64_t MAX_LENGTH = 0x40000000;  // neither buffer may be longer
}  // namespace QrixPtVbBuffer

namespace QrixPtVbEntry {
constexpr size_t DATA_OFFSET = 0;   // u32 from the buffer start, 0 when not carried here
constexpr size_t DATA_LENGTH = 4;   // u32
constexpr size_t DMA_OFFSET = 8;    // u16 where the host address goes inside the request
constexpr size_t DIRECTION = 10;    // u16
constexpr size_t SIZE = 12;
}  // namespace QrixPtVbEntry

// Time-out in seconds the driver gives the firmware for one request type.
uint32_t QrixPtVbTimeoutSeconds(uint32_t requestType);
