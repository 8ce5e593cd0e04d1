#pragma once
// QRIX firmware messages every area shares: the request and response headers, the catalogue of
// request types, the function's own queries (interface version, capabilities, configuration,
// firmware health, NVM option values), the in-process passthrough descriptors and the byte layout
// of the driver passthrough buffer (QrixPtVb). The requests of one subsystem are declared in its
// own folder (<area>/<area>_messages.h), each layout once, as named offsets, read and written only
// through the bounded helpers of tamsel_bytes.h.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"

// ---- Message fields. Each message below declares its fields once, as named QrixField values
// (wire name, byte offset, width in bytes), lists them in FIELDS and states its length in SIZE;
// a static_assert checks that the fields neither overlap nor run past SIZE. Numbers are read
// and written through QrixGet/QrixPut, so the width always comes from the declaration.
struct QrixField {
  const char* Name;
  size_t Offset;
  size_t Width;
  constexpr size_t End() const { return Offset + Width; }
};

// True when every field lies inside size bytes and no two fields share a byte.
template <size_t N>
constexpr bool QrixFieldsFit(const QrixField (&fields)[N], size_t size) {
  for (size_t i = 0; i < N; ++i) {
    if (fields[i].Width == 0 || fields[i].End() > size) return false;
    for (size_t j = i + 1; j < N; ++j)
      if (fields[i].Offset < fields[j].End() && fields[j].Offset < fields[i].End()) return false;
  }
  return true;
}

// A numeric field (1, 2, 4 or 8 bytes); 0 when the message is too short to hold it.
inline uint64_t QrixGet(ConstByteSpan message, const QrixField& field) {
  uint64_t v = 0;
  return LeReadWidth(message, field.Offset, field.Width, v) ? v : 0;
}
// False (nothing written) when the field does not fit the message or the value not the field.
inline bool QrixPut(ByteSpan message, const QrixField& field, uint64_t value) {
  if (field.Width < 8 && (value >> (8 * field.Width)) != 0) return false;
  return LeWriteWidth(message, field.Offset, field.Width, value);
}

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

// ---- Request types. Each area declares the types of its own requests beside their layouts and
// their rows in its request table (channel/request_catalogue.h); these are the channel's own.
constexpr uint16_t QRIX_VER_GET = 0x0000;
constexpr uint16_t QRIX_FUNC_QCAPS = 0x0015;
constexpr uint16_t QRIX_FUNC_QCFG = 0x0016;
constexpr uint16_t QRIX_FW_HEALTH_CHECK = 0x00C2;
constexpr uint16_t QRIX_NVM_GET_VARIABLE = 0xFFF1;
constexpr uint16_t QRIX_NVM_SET_VARIABLE = 0xFFF2;
// The firmware command line (text at offset 32): a "crash" command gets no answer, which the
// register mailbox must know.
constexpr uint16_t QRIX_REQ_FW_CLI = 0xFF1A;

// Named requests of subsystems that have no folder yet; the area that takes one over moves its
// type and its row (channel/firmware_requests.cpp) into its own folder.
constexpr uint16_t QRIX_CFA_FLOW_FLUSH = 0x0105;
constexpr uint16_t QRIX_CFA_ADV_FLOW_MGNT_QCAPS = 0x0124;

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
constexpr size_t CHIP_NUMBER = 112;         // u16
constexpr size_t CHIP_REV = 114;            // u8, 'A' + value
constexpr size_t CHIP_METAL = 115;          // u8
constexpr size_t MAX_REQUEST_LENGTH = 118;  // u16
constexpr size_t MIN_VERSION = 176;         // 4 x u16
constexpr size_t ROCE_VERSION = 28;         // 4 x u8
constexpr size_t FW_NAME = 32;              // text, NUL padded, up to the package version
constexpr size_t FW_NAME_SIZE = ACTIVE_PKG_VERSION - FW_NAME;
constexpr size_t SIZE = 192;
}  // namespace QrixVerGetResponse

// dev_caps_cfg bits.
constexpr uint32_t QRIX_DEV_CAPS_SHORT_COMMAND = 0x4 | 0x8;  // both bits
constexpr uint32_t QRIX_DEV_CAPS_ZELL_MAILBOX = 0x10;
constexpr uint32_t QRIX_DEV_CAPS_TRUSTED_VFS = 0x100;
constexpr uint32_t QRIX_DEV_CAPS_FACTORY_DEFAULTS = 1u << 18;  // factory/link default operations
constexpr uint32_t QRIX_DEV_CAPS_SECURE_FW_UPDATE = 0x1 | 0x8000;  // either bit
constexpr uint32_t QRIX_DEV_CAPS_CERT_BANKS = 1u << 20;          // certificate state per bank

// ---- QRIX_NVM_GET_VARIABLE and QRIX_NVM_SET_VARIABLE: one NVM option value, carried by one DMA
// buffer (device-to-host for get, host-to-device for set). ----
namespace QrixNvmVariable {
inline constexpr QrixField HOST_ADDR{"host_addr", 16, 8};  // placed by the transport
inline constexpr QrixField DATA_LEN{"data_len", 24, 2};    // value width in bits
inline constexpr QrixField OPTION_NUM{"option_num", 26, 2};
inline constexpr QrixField DIMENSIONS{"dimensions", 28, 2};
inline constexpr QrixField INDEX_0{"index_0", 30, 2};
inline constexpr QrixField INDEX_1{"index_1", 32, 2};
inline constexpr QrixField INDEX_2{"index_2", 34, 2};
inline constexpr QrixField INDEX_3{"index_3", 36, 2};
inline constexpr QrixField FLAGS{"flags", 38, 1};
inline constexpr QrixField FIELDS[] = {HOST_ADDR, DATA_LEN, OPTION_NUM, DIMENSIONS, INDEX_0,
                                       INDEX_1,   INDEX_2,  INDEX_3,    FLAGS};
constexpr uint16_t REQUEST_LENGTH = 40;
constexpr uint16_t RESPONSE_LENGTH = 16;
constexpr uint8_t FLAGS_CURRENT = 0;
constexpr uint8_t FLAGS_DEFAULT = 1;
static_assert(QrixFieldsFit(FIELDS, REQUEST_LENGTH));
}  // namespace QrixNvmVariable

// Requests that move data name one host buffer, whose address the transport writes into
// HOST_ADDR; many of them answer with the plain 16-byte response.
constexpr size_t QRIX_PLAIN_RESPONSE_SIZE = QrixResponseHeader::SIZE;
inline constexpr QrixField QRIX_HOST_ADDR = QrixNvmVariable::HOST_ADDR;

// ---- QRIX_FUNC_QCFG: the function's configuration. ----
namespace QrixFuncQcfg {
constexpr uint16_t REQUEST_LENGTH = 24;
constexpr uint16_t RESPONSE_LENGTH = 176;
inline constexpr QrixField FID{"fid", 16, 2};  // in the request
constexpr uint16_t FID_SELF = 0xFFFF;
inline constexpr QrixField FID_FIELD = FID;  // the name code written before FID was a field uses
inline constexpr QrixField FLAGS{"flags", 14, 2};
inline constexpr QrixField MAC_ADDRESS{"mac_address", 16, 6};
constexpr uint16_t FLAGS_SECURE_MODE = 0x0080;
// The PCIe link of the function; speed codes 1-5 are 2.5 to 32 GT/s.
inline constexpr QrixField PCIE_MAX_WIDTH{"pcie_max_width", 160, 1};
inline constexpr QrixField PCIE_MAX_SPEED{"pcie_max_speed", 161, 1};
inline constexpr QrixField PCIE_WIDTH{"pcie_width", 162, 1};
inline constexpr QrixField PCIE_SPEED{"pcie_speed", 163, 1};
inline constexpr QrixField ACTIVE_VFS{"alloc_vfs", 28, 2};           // VFs the PF has enabled
inline constexpr QrixField PCIE_COMPLIANCE{"pcie_compliance", 166, 1};  // non-zero: enabled
inline constexpr QrixField RESPONSE_FIELDS[] = {FLAGS,          MAC_ADDRESS, ACTIVE_VFS, PCIE_MAX_WIDTH, PCIE_MAX_SPEED,
                                                PCIE_WIDTH,     PCIE_SPEED,  PCIE_COMPLIANCE};
static_assert(QrixFieldsFit(RESPONSE_FIELDS, RESPONSE_LENGTH));
}  // namespace QrixFuncQcfg

// QRIX_FUNC_QCAPS as the module requests use it: the port the function serves.
namespace QrixFuncQcapsRequest {
inline constexpr QrixField FID{"fid", 16, 2};  // 0xFFFF: the caller's own function
inline constexpr QrixField FIELDS[] = {FID};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFuncQcapsRequest

namespace QrixFuncQcapsResponse {
inline constexpr QrixField FID{"fid", 8, 2};
inline constexpr QrixField PORT_ID{"port_id", 10, 2};
inline constexpr QrixField FLAGS{"flags", 12, 4};            // bit 18 may administer (secure mode), bit 23 error recovery
inline constexpr QrixField MAC{"mac_address", 16, 6};        // of a virtual function asked by its id
inline constexpr QrixField FIRST_VF_ID{"first_vf_id", 24, 2};  // function id of the PF's VF 0
inline constexpr QrixField FLAGS_EXT{"flags_ext", 80, 4};    // bit 13 reboot capable, bit 16 NPAR 1.2
inline constexpr QrixField FLAGS_EXT2{"flags_ext2", 88, 4};  // bit 21 CRT2 and SRT2 images
inline constexpr QrixField FLAGS_EXT3{"flags_ext3", 132, 4};  // bit 11 adaptive QoS stats, bit 21 remove onboard cfg
inline constexpr QrixField FIELDS[] = {FID, PORT_ID, FLAGS, MAC, FIRST_VF_ID, FLAGS_EXT, FLAGS_EXT2, FLAGS_EXT3};
constexpr size_t SIZE = 144;
constexpr uint32_t FLAGS_MAY_ADMINISTER = 1u << 18;
constexpr uint32_t FLAGS_ERROR_RECOVERY = 1u << 23;  // the firmware recovers from errors
constexpr uint32_t FLAGS_EXT2_SECOND_RUNTIMES = 1u << 21;
constexpr uint32_t FLAGS_EXT_REBOOT_CAPABLE = 1u << 13;
constexpr uint32_t FLAGS_EXT_NPAR_1_2 = 1u << 16;
constexpr uint32_t FLAGS_EXT3_REMOVE_ONBOARD = 1u << 21;
constexpr uint32_t FLAGS_EXT3_ADAPTIVE_QOS_STATS = 1u << 11;
constexpr uint32_t FLAGS_EXT_LIVEPATCH = 0x400;  // live patches of the running firmware
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFuncQcapsResponse

// ---- QRIX_FW_HEALTH_CHECK: the firmware image state (generations 5 and 6). ----
namespace QrixFwHealthCheck {
constexpr uint16_t REQUEST_LENGTH = 16;
constexpr uint16_t RESPONSE_LENGTH = 16;
inline constexpr QrixField FW_STATUS{"fw_status", 8, 4};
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
inline constexpr QrixField VERSION{"format_version", 0, 4};  // always 1
inline constexpr QrixField RESERVED{"reserved", 4, 4};       // 0
inline constexpr QrixField TIMEOUT{"timeout", 8, 4};         // seconds, by request type
inline constexpr QrixField ENTRY_COUNT{"entry_count", 12, 4};
inline constexpr QrixField MESSAGE_OFFSET{"msg_offset", 16, 4};  // request (in) / response (out) from the start
inline constexpr QrixField REQUEST_LENGTH{"msg_length", 20, 4};  // request length (in)
inline constexpr QrixField TOTAL_LENGTH{"total_length", 24, 4};  // total in length
inline constexpr QrixField FIELDS[] = {VERSION,        RESERVED,       TIMEOUT,     ENTRY_COUNT,
                                       MESSAGE_OFFSET, REQUEST_LENGTH, TOTAL_LENGTH};
constexpr size_t ENTRIES = 28;  // n entries follow
constexpr uint32_t FORMAT_VERSION = 1;
constexpr uint64_t MAX_LENGTH = 0x40000000;  // neither buffer may be longer
static_assert(QrixFieldsFit(FIELDS, ENTRIES));
}  // namespace QrixPtVbBuffer

// One entry; offsets from the entry's start.
namespace QrixPtVbEntry {
inline constexpr QrixField DATA_OFFSET{"data_offset", 0, 4};  // from the buffer start, 0 when not carried here
inline constexpr QrixField DATA_LENGTH{"data_length", 4, 4};
inline constexpr QrixField DMA_OFFSET{"dma_offset", 8, 2};  // where the host address goes inside the request
inline constexpr QrixField DIRECTION{"direction", 10, 2};
inline constexpr QrixField FIELDS[] = {DATA_OFFSET, DATA_LENGTH, DMA_OFFSET, DIRECTION};
constexpr size_t SIZE = 12;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPtVbEntry

// Time-out in seconds the driver gives the firmware for one request type.
uint32_t QrixPtVbTimeoutSeconds(uint32_t requestType);

// ---- Debug tokens. ----
