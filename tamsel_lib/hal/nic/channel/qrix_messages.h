#pragma once
// QRIX firmware messages as the program sees them: the request and response headers, the
// catalogue of request types, the in-process passthrough descriptors and the byte layout of the
// driver passthrough buffer (QrixPtVb). Each layout is declared here once, as named offsets,
// and read and written only through the bounded helpers of tamsel_bytes.h.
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

// ---- Request types: one row per named request; constants and the name table come from it. ----
#define QRIX_REQUEST_TYPES(X)                   \
  X(QRIX_VER_GET, 0x0000)                       \
  X(QRIX_ERROR_RECOVERY_QCFG, 0x000C)           \
  X(QRIX_FUNC_QCAPS, 0x0015)                    \
  X(QRIX_FUNC_QCFG, 0x0016)                     \
  X(QRIX_FUNC_CFG, 0x0017)                      \
  X(QRIX_FUNC_QSTATS, 0x0018)                   \
  X(QRIX_PORT_QSTATS, 0x0023)                   \
  X(QRIX_PORT_CLR_STATS, 0x0025)                \
  X(QRIX_PORT_QSTATS_EXT, 0x00B4)               \
  X(QRIX_PORT_PFC_ADV_QSTATS, 0x00BA)           \
  X(QRIX_ROCE_QSTATS, 0x00E6)                   \
  X(QRIX_ROCE_QSTATS_EXT, 0x00E7)               \
  X(QRIX_FUNC_QSTATS_EXT, 0x0198)               \
  X(QRIX_ADPTV_QOS_RX_QSTATS, 0x0264)           \
  X(QRIX_ADPTV_QOS_TX_QSTATS, 0x0265)           \
  X(QRIX_PORT_PHY_QCFG, 0x0027)                 \
  X(QRIX_PORT_PHY_QCAPS, 0x002A)                \
  X(QRIX_PORT_PHY_I2C_WRITE, 0x002B)            \
  X(QRIX_PORT_PHY_I2C_READ, 0x002C)             \
  X(QRIX_PORT_SFP_SIDEBAND_CFG, 0x00D6)         \
  X(QRIX_PORT_MODULE_DIAG_QSTATS, 0x0236)       \
  X(QRIX_PORT_PHY_CFG, 0x0020)                  \
  X(QRIX_PORT_MAC_QCFG, 0x0028)                 \
  X(QRIX_PORT_PHY_MDIO_MAD_QCFG, 0x0066)        \
  X(QRIX_PORT_PM_EVENT_LOG, 0x0067)             \
  X(QRIX_PORT_SFP_SIDEBAND_QCFG, 0x00D7)        \
  X(QRIX_PORT_TX_FIR_CFG, 0x00BB)               \
  X(QRIX_PORT_TX_FIR_QCFG, 0x00BC)              \
  X(QRIX_PORT_FDR_STATS, 0x0232)                \
  X(QRIX_PORT_VDM_CFG, 0x0233)                  \
  X(QRIX_PORT_VDM_QCFG, 0x0234)                 \
  X(QRIX_PORT_VDM_QSTATS, 0x0235)               \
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
constexpr uint16_t QRIX_REQ_DSC_DUMP = 0x00D9;           // DSC dump (QrixDscDumpRequest)
constexpr uint16_t QRIX_REQ_TEMPERATURE = 0x00E0;        // temperatures
constexpr uint16_t QRIX_REQ_FW_CLI = 0xFF1A;             // firmware command line (text at offset 32)
constexpr uint16_t QRIX_REQ_FF12 = 0xFF12;            // sent by the recovery path
constexpr uint16_t QRIX_REQ_ERASE = 0xFF15;
constexpr uint16_t QRIX_REQ_MFG_OTP = 0x0208;            // manufacturing OTP revision ids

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

// ---- NVM store requests. Requests that move data name one host buffer, whose address the
// transport writes into HOST_ADDR; their responses are the plain 16-byte response. ----
constexpr size_t QRIX_PLAIN_RESPONSE_SIZE = QrixResponseHeader::SIZE;
inline constexpr QrixField QRIX_HOST_ADDR = QrixNvmVariable::HOST_ADDR;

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

// ---- Manufacturing OTP query (generations 5 and 6): the chip's revision ids. ----
namespace QrixMfgOtpRequest {
inline constexpr QrixField SELECTOR{"selector", 16, 2};
inline constexpr QrixField FIELDS[] = {SELECTOR};
constexpr size_t SIZE = 24;
constexpr uint16_t SELECTOR_REVISION_IDS = 15;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixMfgOtpRequest

namespace QrixMfgOtpResponse {
inline constexpr QrixField SBI_CRID{"sbi_crid", 8, 2};
inline constexpr QrixField SRT_REVID{"srt_revid", 10, 2};
inline constexpr QrixField CRT_REVID{"crt_revid", 12, 2};
inline constexpr QrixField SBI_REVID{"sbi_revid", 14, 2};
inline constexpr QrixField FIELDS[] = {SBI_CRID, SRT_REVID, CRT_REVID, SBI_REVID};
constexpr size_t SIZE = 32;
constexpr uint16_t CRID_NOT_ENFORCED = 0x8001;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixMfgOtpResponse

// ---- QRIX_FUNC_QCFG: the function's configuration. ----
namespace QrixFuncQcfg {
constexpr uint16_t REQUEST_LENGTH = 24;
constexpr uint16_t RESPONSE_LENGTH = 176;
constexpr size_t FID = 16;            // u16 function id in the request
constexpr uint16_t FID_SELF = 0xFFFF;
constexpr size_t FLAGS = 14;          // u16 in the response
constexpr size_t MAC_ADDRESS = 16;    // 6 bytes in the response
constexpr uint16_t FLAGS_SECURE_MODE = 0x0080;
// The PCIe link of the function (u8 each); speed codes 1-5 are 2.5 to 32 GT/s.
constexpr size_t PCIE_MAX_WIDTH = 160;
constexpr size_t PCIE_MAX_SPEED = 161;
constexpr size_t PCIE_WIDTH = 162;
constexpr size_t PCIE_SPEED = 163;
}  // namespace QrixFuncQcfg

// ---- QRIX_PORT_PHY_QCFG: link state and PHY configuration of a port. ----
namespace QrixPortPhyQcfgRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};  // 0xFFFF: the port of the function asked
inline constexpr QrixField FIELDS[] = {PORT_ID};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortPhyQcfgRequest

namespace QrixPortPhyQcfgResponse {
inline constexpr QrixField LINK{"link", 8, 1};                  // 0 down, 1 down with cable, 2 up
inline constexpr QrixField SIGNAL_FEC{"active_fec_signal_mode", 9, 1};  // bits 3-0 signalling, 7-4 FEC
inline constexpr QrixField LINK_SPEED{"link_speed", 10, 2};     // units of 100 Mbit/s
inline constexpr QrixField PAUSE{"pause", 13, 1};               // 1 Tx, 2 Rx
inline constexpr QrixField SUPPORT_SPEEDS{"support_speeds", 14, 2};  // legacy speed mask
inline constexpr QrixField FORCE_LINK_SPEED{"force_link_speed", 16, 2};
inline constexpr QrixField AUTO_MODE{"auto_mode", 18, 1};       // 1 to 4: autonegotiation on
inline constexpr QrixField AUTO_PAUSE{"auto_pause", 19, 1};
inline constexpr QrixField PHY_LOOPBACK{"phy_loopback", 25, 1};  // 1 local, 2 remote, 3 external
inline constexpr QrixField MODULE_STATUS{"module_status", 27, 1};
inline constexpr QrixField PREEMPHASIS{"preemphasis", 28, 4};
inline constexpr QrixField MEDIA_TYPE{"media_type", 36, 1};     // 1 twisted pair
inline constexpr QrixField XCVR_PKG_TYPE{"xcvr_pkg_type", 37, 1};  // 1 internal
inline constexpr QrixField FEC_CFG{"fec_cfg", 52, 2};
inline constexpr QrixField OPTION_FLAGS{"option_flags", 55, 1};  // bit 2: speeds2 form in use
inline constexpr QrixField SUPPORT_PAM4_SPEEDS{"support_pam4_speeds", 88, 1};
inline constexpr QrixField LINK_DOWN_REASON{"link_down_reason", 95, 1};
inline constexpr QrixField SUPPORT_SPEEDS2{"support_speeds2", 96, 2};
inline constexpr QrixField FORCE_LINK_SPEEDS2{"force_link_speeds2", 98, 2};
inline constexpr QrixField ACTIVE_LANES{"active_lanes", 102, 1};
// Symbol error counts of lanes 0 to 7 (u32 each); FEC_LANES says how many are meaningful.
inline constexpr QrixField FEC_SYMBOL_ERRORS{"fec_symbol_errors", 104, 32};
inline constexpr QrixField FEC_LANES{"fec_lanes", 144, 1};
inline constexpr QrixField FIELDS[] = {LINK,          SIGNAL_FEC,       LINK_SPEED,     PAUSE,
                                       SUPPORT_SPEEDS, FORCE_LINK_SPEED, AUTO_MODE,      AUTO_PAUSE,
                                       PHY_LOOPBACK,  MODULE_STATUS,    PREEMPHASIS,    MEDIA_TYPE,
                                       XCVR_PKG_TYPE, FEC_CFG,          OPTION_FLAGS,   SUPPORT_PAM4_SPEEDS,
                                       LINK_DOWN_REASON, SUPPORT_SPEEDS2, FORCE_LINK_SPEEDS2, ACTIVE_LANES,
                                       FEC_SYMBOL_ERRORS, FEC_LANES};
constexpr size_t SIZE = 152;
constexpr size_t FEC_SYMBOL_ERROR_LANES = 8;
constexpr uint8_t MEDIA_TWISTED_PAIR = 1;
constexpr uint8_t OPTION_FLAGS_SPEEDS2 = 0x04;
constexpr uint8_t OPTION_FLAGS_LINK_TRAINING = 0x08;
constexpr uint8_t OPTION_FLAGS_PRECODING = 0x10;
constexpr uint8_t OPTION_FLAGS_FEC_DISABLED = 0x20;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortPhyQcfgResponse

// The same message by plain offsets, for the readers that take them.
namespace QrixPortPhyQcfg {
constexpr uint16_t REQUEST_LENGTH = QrixPortPhyQcfgRequest::SIZE;
constexpr uint16_t RESPONSE_LENGTH = QrixPortPhyQcfgResponse::SIZE;
constexpr size_t PORT_ID = QrixPortPhyQcfgRequest::PORT_ID.Offset;
constexpr uint16_t PORT_ID_OWN = 0xFFFF;
constexpr size_t LINK = QrixPortPhyQcfgResponse::LINK.Offset;
constexpr size_t LINK_SPEED = QrixPortPhyQcfgResponse::LINK_SPEED.Offset;
constexpr size_t SUPPORT_SPEEDS = QrixPortPhyQcfgResponse::SUPPORT_SPEEDS.Offset;
constexpr size_t MODULE_STATUS = QrixPortPhyQcfgResponse::MODULE_STATUS.Offset;
constexpr size_t MEDIA_TYPE = QrixPortPhyQcfgResponse::MEDIA_TYPE.Offset;
constexpr size_t OPTION_FLAGS = QrixPortPhyQcfgResponse::OPTION_FLAGS.Offset;
constexpr size_t SUPPORT_PAM4_SPEEDS = QrixPortPhyQcfgResponse::SUPPORT_PAM4_SPEEDS.Offset;
constexpr size_t SUPPORT_SPEEDS2 = QrixPortPhyQcfgResponse::SUPPORT_SPEEDS2.Offset;
}  // namespace QrixPortPhyQcfg

// ---- Transceiver module requests. ----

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
inline constexpr QrixField FLAGS_EXT{"flags_ext", 80, 4};    // bit 13 reboot capable, bit 16 NPAR 1.2
inline constexpr QrixField FLAGS_EXT2{"flags_ext2", 88, 4};  // bit 21 CRT2 and SRT2 images
inline constexpr QrixField FLAGS_EXT3{"flags_ext3", 132, 4};  // bit 11 adaptive QoS stats, bit 21 remove onboard cfg
inline constexpr QrixField FIELDS[] = {FID, PORT_ID, FLAGS, MAC, FLAGS_EXT, FLAGS_EXT2, FLAGS_EXT3};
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

// QRIX_PORT_PHY_QCAPS: what the port's PHY and module access can do.
namespace QrixPortPhyQcapsRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField FIELDS[] = {PORT_ID};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortPhyQcapsRequest

namespace QrixPortPhyQcapsResponse {
inline constexpr QrixField FLAGS2{"flags2", 28, 4};
inline constexpr QrixField VDM_STATS_COUNT{"vdm_stats_count", 40, 2};
inline constexpr QrixField MODULE_DIAG_DATA_SIZE{"module_diag_data_size", 42, 2};
inline constexpr QrixField FIELDS[] = {FLAGS2, VDM_STATS_COUNT, MODULE_DIAG_DATA_SIZE};
constexpr size_t SIZE = 48;
constexpr uint32_t FLAGS2_BANK_SELECT = 1u << 2;        // module reads may name a bank
constexpr uint32_t FLAGS2_PFC_ADV_STATS = 1u << 5;      // QRIX_PORT_PFC_ADV_QSTATS answered
constexpr uint32_t FLAGS2_MAD_STATE = 1u << 6;          // QRIX_PORT_PHY_MDIO_MAD_QCFG answered
constexpr uint32_t FLAGS2_PM_EVENT_LOG = 1u << 7;       // QRIX_PORT_PM_EVENT_LOG answered
constexpr uint32_t FLAGS2_LANE_FEC_ERRORS = 1u << 9;    // per-lane FEC symbol errors in the PHY state
constexpr uint32_t FLAGS2_VDM = 1u << 10;               // the VDM requests answered
constexpr uint32_t FLAGS2_MODULE_DIAG_STATS = 1u << 11;  // QRIX_PORT_MODULE_DIAG_QSTATS answered
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortPhyQcapsResponse

// QRIX_PORT_PHY_I2C_READ and QRIX_PORT_PHY_I2C_WRITE: at most 64 bytes of module memory. Offsets
// below 128 address the lower memory, 128 to 255 the upper page named by PAGE.
namespace QrixModuleI2c {
inline constexpr QrixField FLAGS{"flags", 16, 4};
inline constexpr QrixField ENABLES{"enables", 20, 4};
inline constexpr QrixField PORT_ID{"port_id", 24, 2};
inline constexpr QrixField I2C_ADDR{"i2c_slave_addr", 26, 1};  // 8-bit form: 0xA0, 0xA2
inline constexpr QrixField BANK{"bank_number", 27, 1};
inline constexpr QrixField PAGE{"page_number", 28, 2};
inline constexpr QrixField OFFSET{"page_offset", 30, 2};
inline constexpr QrixField LENGTH{"data_length", 32, 1};
constexpr uint32_t ENABLES_PAGE_OFFSET = 1u << 0;
constexpr uint32_t ENABLES_BANK = 1u << 1;  // BANK is meaningful (only sent for a bank other than 0)
constexpr size_t MAX_DATA = 64;
constexpr size_t PAGE_SIZE = 256;  // lower memory and one upper page
}  // namespace QrixModuleI2c

namespace QrixModuleI2cReadRequest {
using namespace QrixModuleI2c;
inline constexpr QrixField FIELDS[] = {FLAGS, ENABLES, PORT_ID, I2C_ADDR, BANK, PAGE, OFFSET, LENGTH};
constexpr size_t SIZE = 40;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixModuleI2cReadRequest

namespace QrixModuleI2cReadResponse {
inline constexpr QrixField DATA{"data", 8, QrixModuleI2c::MAX_DATA};
inline constexpr QrixField FIELDS[] = {DATA};
constexpr size_t SIZE = 80;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixModuleI2cReadResponse

namespace QrixModuleI2cWriteRequest {
using namespace QrixModuleI2c;
inline constexpr QrixField DATA{"data", 40, MAX_DATA};
inline constexpr QrixField FIELDS[] = {FLAGS, ENABLES, PORT_ID, I2C_ADDR, BANK, PAGE, OFFSET, LENGTH, DATA};
constexpr size_t SIZE = 104;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixModuleI2cWriteRequest

// QRIX_PORT_SFP_SIDEBAND_CFG: module power and transmitter pins (bits of MASK are changed to VALUE).
namespace QrixSfpSidebandCfgRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField MASK{"mask", 24, 4};
inline constexpr QrixField VALUE{"value", 28, 4};
inline constexpr QrixField FIELDS[] = {PORT_ID, MASK, VALUE};
constexpr size_t SIZE = 32;
constexpr uint32_t LOW_POWER = 1u << 6;
constexpr uint32_t TX_DISABLE = 1u << 2;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixSfpSidebandCfgRequest

// QRIX_PORT_MODULE_DIAG_QSTATS: the firmware's statistics record of the caller's module, into
// one host buffer.
namespace QrixModuleDiagQstatsRequest {
inline constexpr QrixField DATA_LEN{"data_len", 24, 2};
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR, DATA_LEN};
constexpr size_t SIZE = 32;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixModuleDiagQstatsRequest

namespace QrixModuleDiagQstatsResponse {
inline constexpr QrixField DIAG_DATA_LEN{"diag_data_len", 8, 4};
inline constexpr QrixField FIELDS[] = {DIAG_DATA_LEN};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixModuleDiagQstatsResponse

// ---- Port PHY configuration, link state and SerDes diagnostics. ----

// QRIX_PORT_PHY_CFG: the port's state (up, down), speeds, autonegotiation, FEC, link training
// and precoding. FLAGS says what to do; ENABLES which speed fields are meaningful.
namespace QrixPortPhyCfgRequest {
inline constexpr QrixField FLAGS{"flags", 16, 4};
inline constexpr QrixField ENABLES{"enables", 20, 4};
inline constexpr QrixField PORT_ID{"port_id", 24, 2};
inline constexpr QrixField FORCE_LINK_SPEED{"force_link_speed", 26, 2};
inline constexpr QrixField AUTO_MODE{"auto_mode", 28, 1};
inline constexpr QrixField AUTO_LINK_SPEED_MASK{"auto_link_speed_mask", 34, 2};
inline constexpr QrixField FORCE_PAM4_LINK_SPEED{"force_pam4_link_speed", 46, 2};
inline constexpr QrixField FORCE_LINK_SPEEDS2{"force_link_speeds2", 54, 2};
inline constexpr QrixField AUTO_LINK_SPEEDS2_MASK{"auto_link_speeds2_mask", 56, 2};
inline constexpr QrixField FIELDS[] = {FLAGS,     ENABLES,               PORT_ID,           FORCE_LINK_SPEED,
                                       AUTO_MODE, AUTO_LINK_SPEED_MASK, FORCE_PAM4_LINK_SPEED, FORCE_LINK_SPEEDS2,
                                       AUTO_LINK_SPEEDS2_MASK};
constexpr size_t SIZE = 64;
constexpr uint32_t FLAGS_RESET_PHY = 0x1;          // apply (port up)
constexpr uint32_t FLAGS_FORCE = 0x4;              // forced speed
constexpr uint32_t FLAGS_RESTART_AUTONEG = 0x8;
constexpr uint32_t FLAGS_FORCE_LINK_DOWN = 0x4000;
constexpr uint32_t FLAGS_LINK_TRAINING_ON = 0x800000;
constexpr uint32_t FLAGS_LINK_TRAINING_OFF = 0x1000000;
constexpr uint32_t FLAGS_PRECODING_ON = 0x2000000;
constexpr uint32_t FLAGS_PRECODING_OFF = 0x4000000;
constexpr uint32_t FLAGS_FEC_DISABLE = 0x8000000;
constexpr uint32_t ENABLES_AUTO_MODE = 0x1;
constexpr uint32_t ENABLES_AUTO_LINK_SPEED_MASK = 0x10;
constexpr uint32_t ENABLES_FORCE_PAM4_LINK_SPEED = 0x800;
constexpr uint32_t ENABLES_FORCE_LINK_SPEEDS2 = 0x2000;
constexpr uint32_t ENABLES_AUTO_LINK_SPEEDS2_MASK = 0x4000;
constexpr uint8_t AUTO_MODE_SPEED_MASK = 4;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortPhyCfgRequest

// QRIX_PORT_MAC_QCFG: the MAC side of the port (its loopback).
namespace QrixPortMacQcfgRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField FIELDS[] = {PORT_ID};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortMacQcfgRequest
namespace QrixPortMacQcfgResponse {
inline constexpr QrixField LOOPBACK{"mac_loopback", 13, 1};
inline constexpr QrixField FIELDS[] = {LOOPBACK};
constexpr size_t SIZE = 32;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortMacQcfgResponse

// QRIX_PORT_PHY_MDIO_MAD_QCFG: media auto detect, the states tried (bit n = state n).
namespace QrixPortMadQcfgRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField FIELDS[] = {PORT_ID};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortMadQcfgRequest
namespace QrixPortMadQcfgResponse {
inline constexpr QrixField ATTEMPTED{"attempted_states", 8, 8};
inline constexpr QrixField MODE{"mad_mode", 16, 1};
inline constexpr QrixField STATE{"mad_state", 17, 1};
inline constexpr QrixField FIELDS[] = {ATTEMPTED, MODE, STATE};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortMadQcfgResponse

// QRIX_PORT_PM_EVENT_LOG: the port module event log of the caller's port as text, into one host
// buffer.
namespace QrixPortPmEventLogRequest {
inline constexpr QrixField BUFFER_LENGTH{"buffer_length", 24, 4};
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR, BUFFER_LENGTH};
constexpr size_t SIZE = 32;
constexpr uint32_t BUFFER_SIZE = 8192;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortPmEventLogRequest
namespace QrixPortPmEventLogResponse {
inline constexpr QrixField TEXT_LENGTH{"text_length", 8, 2};
inline constexpr QrixField FIELDS[] = {TEXT_LENGTH};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortPmEventLogResponse

// QRIX_PORT_SFP_SIDEBAND_QCFG: which module pins the port has and their state.
namespace QrixSfpSidebandQcfgRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField FIELDS[] = {PORT_ID};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixSfpSidebandQcfgRequest
namespace QrixSfpSidebandQcfgResponse {
inline constexpr QrixField SUPPORTED{"supported_mask", 8, 4};
inline constexpr QrixField STATE{"state", 12, 4};
inline constexpr QrixField FIELDS[] = {SUPPORTED, STATE};
constexpr size_t SIZE = 24;
constexpr uint32_t MODULE_POWER = 1u << 9;  // state: powered down
constexpr uint32_t TX_DISABLE = 1u << 4;    // state: transmitter disabled
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixSfpSidebandQcfgResponse

// The VDM (versatile diagnostics monitoring) requests, for the module in the caller's port.
namespace QrixPortVdmCfgRequest {
inline constexpr QrixField SAMPLE_PERIOD{"sample_period", 16, 4};  // seconds
inline constexpr QrixField ENABLES{"enables", 20, 1};
inline constexpr QrixField FLAGS{"flags", 21, 1};
inline constexpr QrixField FIELDS[] = {SAMPLE_PERIOD, ENABLES, FLAGS};
constexpr size_t SIZE = 24;
constexpr uint8_t ENABLES_SAMPLE_PERIOD = 0x1;
constexpr uint8_t FLAGS_RESET_STATS = 0x1;
constexpr uint8_t FLAGS_ENABLE_POLLING = 0x2;
constexpr uint8_t FLAGS_DISABLE_POLLING = 0x4;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortVdmCfgRequest

constexpr size_t QRIX_PORT_VDM_QCFG_REQUEST_SIZE = 16;  // the header alone
namespace QrixPortVdmQcfgResponse {
inline constexpr QrixField SAMPLE_PERIOD{"sample_period", 8, 4};
inline constexpr QrixField FLAGS{"flags", 12, 1};
inline constexpr QrixField FIELDS[] = {SAMPLE_PERIOD, FLAGS};
constexpr size_t SIZE = 16;
constexpr uint8_t FLAGS_POLLING = 0x1;
constexpr uint8_t FLAGS_SUPPORTED = 0x2;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortVdmQcfgResponse

// Samples (type 0: a big-endian u16 per observable) or descriptors (type 1: per observable a
// byte whose bits 3-0 name the resource, then the observable type byte), into one host buffer.
namespace QrixPortVdmQstatsRequest {
inline constexpr QrixField DATA_SIZE{"data_size", 24, 2};
inline constexpr QrixField DATA_TYPE{"data_type", 26, 1};
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR, DATA_SIZE, DATA_TYPE};
constexpr size_t SIZE = 32;
constexpr uint8_t TYPE_SAMPLES = 0;
constexpr uint8_t TYPE_DESCRIPTORS = 1;
constexpr uint32_t MAX_DATA = 512;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortVdmQstatsRequest
namespace QrixPortVdmQstatsResponse {
inline constexpr QrixField DATA_LENGTH{"data_length", 8, 2};
inline constexpr QrixField FINE_INTERVAL{"fine_interval", 10, 2};  // 0.1 ms
inline constexpr QrixField INTERVAL{"interval", 12, 2};
inline constexpr QrixField TIMESTAMP{"timestamp", 16, 4};  // ms
inline constexpr QrixField SAMPLE_NUMBER{"sample_number", 20, 4};
inline constexpr QrixField FIELDS[] = {DATA_LENGTH, FINE_INTERVAL, INTERVAL, TIMESTAMP, SAMPLE_NUMBER};
constexpr size_t SIZE = 32;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortVdmQstatsResponse

// TX FIR coefficients of SerDes lanes: eight signed 16-bit values c0..c7, whose meaning depends
// on the modulation. The set packs them two to a u32 word (c2n low, c2n+1 high).
namespace QrixPortTxFirCfgRequest {
inline constexpr QrixField MODULATION{"modulation", 16, 1};
inline constexpr QrixField LANE_MASK{"lane_mask", 17, 1};
inline constexpr QrixField COEFFICIENTS{"coefficients", 20, 16};
inline constexpr QrixField FIELDS[] = {MODULATION, LANE_MASK, COEFFICIENTS};
constexpr size_t SIZE = 40;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortTxFirCfgRequest
namespace QrixPortTxFirQcfgRequest {
inline constexpr QrixField MODULATION{"modulation", 16, 1};
inline constexpr QrixField LANE{"lane", 17, 1};
inline constexpr QrixField FIELDS[] = {MODULATION, LANE};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortTxFirQcfgRequest
namespace QrixPortTxFirQcfgResponse {
inline constexpr QrixField COEFFICIENTS{"coefficients", 8, 16};
inline constexpr QrixField FIELDS[] = {COEFFICIENTS};
constexpr size_t SIZE = 32;
constexpr size_t COUNT = 8;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortTxFirQcfgResponse

// QRIX_PORT_FDR_STATS: the FEC data recording of the port (start, stop, clear, read counters).
// Reading before a recording was started fails with cmd_err 1.
namespace QrixPortFdrStatsRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField OPERATION{"operation", 22, 1};
inline constexpr QrixField FIELDS[] = {PORT_ID, OPERATION};
constexpr size_t SIZE = 24;
constexpr uint8_t OP_START = 0, OP_STOP = 1, OP_CLEAR = 2, OP_COUNTERS = 3;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortFdrStatsRequest
namespace QrixPortFdrStatsResponse {
inline constexpr QrixField START_LOW{"start_time_low", 24, 4};  // ns, bits 31-0
inline constexpr QrixField START_HIGH{"start_time_high", 28, 4};  // bits 3-0: ns bits 35-32
inline constexpr QrixField END_LOW{"end_time_low", 32, 4};
inline constexpr QrixField END_HIGH{"end_time_high", 36, 4};
inline constexpr QrixField UNCORRECTED{"uncorrected_cw", 40, 8};
inline constexpr QrixField CORRECTED{"corrected_cw", 48, 8};
inline constexpr QrixField SYMBOL_ERRORS{"symbol_errors", 64, 8};
inline constexpr QrixField HISTOGRAM{"cw_errors_histogram", 72, 136};  // 17 x u64, k = 0..16 symbol errors
inline constexpr QrixField LAST_UNCORRECTED{"last_uncorrected_cw", 208, 8};
inline constexpr QrixField LAST_CORRECTED{"last_corrected_cw", 216, 8};
inline constexpr QrixField LAST_SYMBOL_ERRORS{"last_symbol_errors", 232, 8};
inline constexpr QrixField LAST_HISTOGRAM{"last_cw_errors_histogram", 240, 136};
inline constexpr QrixField FIELDS[] = {START_LOW,  START_HIGH,       END_LOW,         END_HIGH,
                                       UNCORRECTED, CORRECTED,       SYMBOL_ERRORS,   HISTOGRAM,
                                       LAST_UNCORRECTED, LAST_CORRECTED, LAST_SYMBOL_ERRORS, LAST_HISTOGRAM};
constexpr size_t SIZE = 384;
constexpr size_t HISTOGRAM_BINS = 17;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortFdrStatsResponse

// DSC dump (QRIX_REQ_DSC_DUMP): a start (no buffer, flags 3) says whether data is there and how
// much; retrieves then copy it in chunks into the host buffer from DATA_OFFSET.
namespace QrixDscDumpRequest {
inline constexpr QrixField BUFFER_SIZE{"buffer_size", 24, 2};
inline constexpr QrixField DATA_OFFSET{"data_offset", 28, 4};
inline constexpr QrixField PORT_ID{"port_id", 32, 2};
inline constexpr QrixField LEVEL{"diag_level", 34, 2};
inline constexpr QrixField LANE{"lane", 36, 2};
inline constexpr QrixField FLAGS{"flags", 38, 2};
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR, BUFFER_SIZE, DATA_OFFSET, PORT_ID, LEVEL, LANE, FLAGS};
constexpr size_t SIZE = 40;
constexpr uint16_t FLAGS_START = 3;
constexpr uint32_t CHUNK = 32768;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixDscDumpRequest
namespace QrixDscDumpResponse {
inline constexpr QrixField LENGTH_LOW{"length_low", 8, 2};  // start: total length bits 15-0; retrieve: chunk
inline constexpr QrixField LENGTH_HIGH{"length_high", 10, 2};
inline constexpr QrixField FLAGS{"flags", 14, 1};  // start: bit 0 data available
inline constexpr QrixField FIELDS[] = {LENGTH_LOW, LENGTH_HIGH, FLAGS};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixDscDumpResponse

// ---- QRIX_FW_HEALTH_CHECK: the firmware image state (generations 5 and 6). ----
namespace QrixFwHealthCheck {
constexpr uint16_t REQUEST_LENGTH = 16;
constexpr uint16_t RESPONSE_LENGTH = 16;
constexpr size_t FW_STATUS = 8;             // u32
constexpr uint32_t DEGRADED_MASK = 0x1E2A;  // any of these bits: the image needs a sync
}  // namespace QrixFwHealthCheck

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
// ---- Firmware reset, reset counter and live patches. ----
constexpr uint16_t QRIX_REQ_LIVEPATCH_QUERY = 0x00BE;  // live-patch state of one firmware target
constexpr uint16_t QRIX_REQ_LIVEPATCH = 0x00BF;        // activate, deactivate or load a live patch


// QRIX_FW_RESET (the plain 16-byte response).
namespace QrixFwResetRequest {
inline constexpr QrixField RESET_KIND{"reset_kind", 16, 2};
inline constexpr QrixField FIELDS[] = {RESET_KIND};
constexpr size_t SIZE = 24;
constexpr uint16_t RESET_KIND_CHIP = 0x0106;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFwResetRequest

// QRIX_ERROR_RECOVERY_QCFG (the request is the header and 8 zero bytes): register words whose
// low two bits name the register space and the rest its address.
namespace QrixErrorRecoveryQcfgResponse {
inline constexpr QrixField RESET_COUNTER_REG{"reset_counter_reg", 40, 4};
inline constexpr QrixField RECOVERY_COUNTER_REG{"recovery_counter_reg", 200, 4};
inline constexpr QrixField FIELDS[] = {RESET_COUNTER_REG, RECOVERY_COUNTER_REG};
constexpr size_t REQUEST_SIZE = 24;
constexpr size_t SIZE = 208;
constexpr uint32_t SPACE_MASK = 0x3;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixErrorRecoveryQcfgResponse

// QRIX_DBG_READ_DIRECT: 32-bit words of chip memory into the host buffer.
namespace QrixDbgReadDirectRequest {
inline constexpr QrixField READ_ADDR{"read_addr", 24, 4};
inline constexpr QrixField READ_LEN32{"read_len32", 28, 4};
inline constexpr QrixField FIELDS[] = {QRIX_HOST_ADDR, READ_ADDR, READ_LEN32};
constexpr size_t SIZE = 32;
constexpr uint32_t ADDRESS_BASE = 0x4F000000;  // register words name chip addresses above it
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixDbgReadDirectRequest

// Live-patch query (0x00BE).
namespace QrixLivePatchQueryRequest {
inline constexpr QrixField TARGET{"fw_target", 16, 1};
inline constexpr QrixField FIELDS[] = {TARGET};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixLivePatchQueryRequest
namespace QrixLivePatchQueryResponse {
inline constexpr QrixField INSTALL_VERSION{"install_ver", 8, 32};  // text, NUL padded
inline constexpr QrixField ACTIVE_VERSION{"active_ver", 40, 32};   // text, NUL padded
inline constexpr QrixField STATUS_FLAGS{"status_flags", 72, 2};
inline constexpr QrixField FIELDS[] = {INSTALL_VERSION, ACTIVE_VERSION, STATUS_FLAGS};
constexpr size_t SIZE = 80;
constexpr uint16_t FLAG_INSTALLED = 0x1;  // a patch is in the NVM
constexpr uint16_t FLAG_ACTIVE = 0x2;     // the running firmware is patched
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixLivePatchQueryResponse

// Live-patch command (0x00BF, the plain 16-byte response). With the host load type the patch
// travels in the host buffer (host to device).
namespace QrixLivePatchRequest {
inline constexpr QrixField OPCODE{"opcode", 16, 1};
inline constexpr QrixField TARGET{"fw_target", 17, 1};
inline constexpr QrixField LOAD_TYPE{"loadtype", 18, 1};
inline constexpr QrixField PATCH_LENGTH{"patch_len", 20, 4};
inline constexpr QrixField PATCH_ADDR{"host_addr", 24, 8};
inline constexpr QrixField FIELDS[] = {OPCODE, TARGET, LOAD_TYPE, PATCH_LENGTH, PATCH_ADDR};
constexpr size_t SIZE = 32;
constexpr uint8_t OPCODE_ACTIVATE = 1;
constexpr uint8_t OPCODE_DEACTIVATE = 2;
constexpr uint8_t LOAD_FROM_NVM = 1;
constexpr uint8_t LOAD_FROM_HOST = 2;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixLivePatchRequest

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

// ---- Port, function and PCIe statistics. The blocks travel in device-to-host buffers; the
// requests with two buffers (Tx and Rx) go through the multi-DMA passthrough. ----
namespace QrixPortClrStatsRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField FIELDS[] = {PORT_ID};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortClrStatsRequest

// QRIX_PORT_QSTATS: the Tx and the Rx block at once.
namespace QrixPortQstatsRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField TX_ADDR{"tx_stat_host_addr", 24, 8};
inline constexpr QrixField RX_ADDR{"rx_stat_host_addr", 32, 8};
inline constexpr QrixField FIELDS[] = {PORT_ID, TX_ADDR, RX_ADDR};
constexpr size_t SIZE = 40;
constexpr uint32_t TX_BLOCK_SIZE = 408;
constexpr uint32_t RX_BLOCK_SIZE = 528;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortQstatsRequest

// QRIX_PORT_QSTATS_EXT: one of the two blocks, the other's size is 0.
namespace QrixPortQstatsExtRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField TX_SIZE{"tx_stat_size", 18, 2};
inline constexpr QrixField RX_SIZE{"rx_stat_size", 20, 2};
inline constexpr QrixField TX_ADDR{"tx_stat_host_addr", 24, 8};
inline constexpr QrixField RX_ADDR{"rx_stat_host_addr", 32, 8};
inline constexpr QrixField FIELDS[] = {PORT_ID, TX_SIZE, RX_SIZE, TX_ADDR, RX_ADDR};
constexpr size_t SIZE = 40;
constexpr uint32_t TX_BLOCK_SIZE = 256;
constexpr uint32_t RX_BLOCK_SIZE = 488;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPortQstatsExtRequest

namespace QrixPfcAdvQstatsRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField BLOCK_SIZE{"pfc_block_size", 18, 2};
inline constexpr QrixField TX_ADDR{"tx_pfc_host_addr", 24, 8};
inline constexpr QrixField RX_ADDR{"rx_pfc_host_addr", 32, 8};
inline constexpr QrixField FIELDS[] = {PORT_ID, BLOCK_SIZE, TX_ADDR, RX_ADDR};
constexpr size_t SIZE = 40;
constexpr size_t RESPONSE_SIZE = 40;
constexpr uint32_t BLOCK = 192;  // per direction: u64 minimum[8], maximum[8], weighted[8] (ns)
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPfcAdvQstatsRequest

// QRIX_ADPTV_QOS_RX_QSTATS and QRIX_ADPTV_QOS_TX_QSTATS share the request.
namespace QrixAdaptiveQosQstatsRequest {
inline constexpr QrixField HOST_ADDR{"host_addr", 16, 8};
inline constexpr QrixField DATA_LEN{"data_len", 24, 2};
inline constexpr QrixField PORT_ID{"port_id", 26, 2};
inline constexpr QrixField FIELDS[] = {HOST_ADDR, DATA_LEN, PORT_ID};
constexpr size_t SIZE = 32;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixAdaptiveQosQstatsRequest

// Buffer memory of the receive side, in cells of CELL_SIZE bytes; arrays are 8 x u16, one per
// class of service.
namespace QrixAdaptiveQosRxBlock {
inline constexpr QrixField SHARED_POOL{"shared_pool", 0, 2};
inline constexpr QrixField TOTAL_MEMORY{"total_memory", 2, 2};
inline constexpr QrixField CELL_SIZE{"cell_size", 4, 1};
inline constexpr QrixField COS_MASK{"cos_mask", 5, 1};
inline constexpr QrixField PFC_COS_MASK{"pfc_cos_mask", 7, 1};
inline constexpr QrixField RESERVED{"reserved", 8, 16};
inline constexpr QrixField SHARED{"shared", 24, 16};
inline constexpr QrixField SHARED_COMBINED{"shared_combined", 40, 16};
inline constexpr QrixField HEADROOM{"headroom", 56, 16};
inline constexpr QrixField HEADROOM_COMBINED{"headroom_combined", 72, 16};
inline constexpr QrixField ROCE_COS_MASK{"roce_cos_mask", 96, 1};
inline constexpr QrixField IN_USE{"in_use", 104, 16};
inline constexpr QrixField FIELDS[] = {SHARED_POOL, TOTAL_MEMORY,    CELL_SIZE, COS_MASK,      PFC_COS_MASK, RESERVED,
                                       SHARED,      SHARED_COMBINED, HEADROOM,  HEADROOM_COMBINED, ROCE_COS_MASK, IN_USE};
constexpr size_t SIZE = 120;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixAdaptiveQosRxBlock

namespace QrixAdaptiveQosTxBlock {
inline constexpr QrixField SHARED_POOL{"shared_pool", 0, 2};
inline constexpr QrixField TOTAL_MEMORY{"total_memory", 2, 2};
inline constexpr QrixField CELL_SIZE{"cell_size", 4, 1};
inline constexpr QrixField COS_MASK{"cos_mask", 5, 1};
inline constexpr QrixField ROCE_COS_MASK{"roce_cos_mask", 6, 1};
inline constexpr QrixField RESERVED{"reserved", 8, 16};
inline constexpr QrixField SHARED{"shared", 24, 16};
inline constexpr QrixField SHARED_COMBINED{"shared_combined", 40, 16};
inline constexpr QrixField IN_USE{"in_use", 64, 16};
inline constexpr QrixField FIELDS[] = {SHARED_POOL, TOTAL_MEMORY, CELL_SIZE,       COS_MASK, ROCE_COS_MASK,
                                       RESERVED,    SHARED,       SHARED_COMBINED, IN_USE};
constexpr size_t SIZE = 80;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixAdaptiveQosTxBlock

// QRIX_ROCE_QSTATS and QRIX_ROCE_QSTATS_EXT share the request.
namespace QrixRoceQstatsRequest {
inline constexpr QrixField DATA_LEN{"roce_stat_size", 16, 2};
inline constexpr QrixField HOST_ADDR{"roce_stat_host_addr", 24, 8};
inline constexpr QrixField FIELDS[] = {DATA_LEN, HOST_ADDR};
constexpr size_t SIZE = 32;
constexpr uint32_t BLOCK_SIZE = 368;      // 46 x u64
constexpr uint32_t EXT_BLOCK_SIZE = 304;  // 38 x u64
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixRoceQstatsRequest

namespace QrixFuncQstatsRequest {
inline constexpr QrixField FID{"fid", 16, 2};
inline constexpr QrixField FLAGS{"flags", 18, 1};  // bit 0: RoCE traffic only
inline constexpr QrixField FIELDS[] = {FID, FLAGS};
constexpr size_t SIZE = 24;
constexpr uint8_t FLAGS_ROCE_ONLY = 0x01;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFuncQstatsRequest

namespace QrixFuncQstatsResponse {
inline constexpr QrixField TX_UCAST_PKTS{"tx_ucast_pkts", 8, 8};
inline constexpr QrixField TX_BCAST_PKTS{"tx_bcast_pkts", 24, 8};
inline constexpr QrixField TX_DISCARD_PKTS{"tx_discard_pkts", 32, 8};
inline constexpr QrixField TX_DROP_PKTS{"tx_drop_pkts", 40, 8};
inline constexpr QrixField TX_UCAST_BYTES{"tx_ucast_bytes", 48, 8};
inline constexpr QrixField RX_UCAST_PKTS{"rx_ucast_pkts", 72, 8};
inline constexpr QrixField RX_DISCARD_PKTS{"rx_discard_pkts", 96, 8};
inline constexpr QrixField RX_DROP_PKTS{"rx_drop_pkts", 104, 8};
inline constexpr QrixField RX_UCAST_BYTES{"rx_ucast_bytes", 112, 8};
inline constexpr QrixField CLEAR_SEQ{"clear_seq", 168, 1};
inline constexpr QrixField FIELDS[] = {TX_UCAST_PKTS, TX_BCAST_PKTS,   TX_DISCARD_PKTS, TX_DROP_PKTS,   TX_UCAST_BYTES,
                                       RX_UCAST_PKTS, RX_DISCARD_PKTS, RX_DROP_PKTS,    RX_UCAST_BYTES, CLEAR_SEQ};
constexpr size_t SIZE = 176;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFuncQstatsResponse

namespace QrixFuncQstatsExtRequest {
inline constexpr QrixField FID{"fid", 16, 2};
inline constexpr QrixField FLAGS{"flags", 18, 1};
inline constexpr QrixField PARAMETER{"parameter", 26, 2};  // always 0 here
inline constexpr QrixField FIELDS[] = {FID, FLAGS, PARAMETER};
constexpr size_t SIZE = 32;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFuncQstatsExtRequest

namespace QrixFuncQstatsExtResponse {
inline constexpr QrixField RX_MCAST_PKTS{"rx_mcast_pkts", 16, 8};
inline constexpr QrixField RX_BCAST_PKTS{"rx_bcast_pkts", 24, 8};
inline constexpr QrixField RX_ERROR_PKTS{"rx_error_pkts", 40, 8};
inline constexpr QrixField RX_MCAST_BYTES{"rx_mcast_bytes", 56, 8};
inline constexpr QrixField RX_BCAST_BYTES{"rx_bcast_bytes", 64, 8};
inline constexpr QrixField TX_MCAST_PKTS{"tx_mcast_pkts", 80, 8};
inline constexpr QrixField TX_ERROR_PKTS{"tx_error_pkts", 96, 8};
inline constexpr QrixField TX_MCAST_BYTES{"tx_mcast_bytes", 120, 8};
inline constexpr QrixField TX_BCAST_BYTES{"tx_bcast_bytes", 128, 8};
inline constexpr QrixField RX_TPA_ELIGIBLE_PKT{"rx_tpa_eligible_pkt", 136, 8};
inline constexpr QrixField RX_TPA_ELIGIBLE_BYTES{"rx_tpa_eligible_bytes", 144, 8};
inline constexpr QrixField RX_TPA_PKT{"rx_tpa_pkt", 152, 8};
inline constexpr QrixField RX_TPA_BYTES{"rx_tpa_bytes", 160, 8};
inline constexpr QrixField RX_TPA_ERRORS{"rx_tpa_errors", 168, 8};
inline constexpr QrixField RX_TPA_EVENTS{"rx_tpa_events", 176, 8};
inline constexpr QrixField FIELDS[] = {RX_MCAST_PKTS,       RX_BCAST_PKTS,         RX_ERROR_PKTS,  RX_MCAST_BYTES,
                                       RX_BCAST_BYTES,      TX_MCAST_PKTS,         TX_ERROR_PKTS,  TX_MCAST_BYTES,
                                       TX_BCAST_BYTES,      RX_TPA_ELIGIBLE_PKT,   RX_TPA_ELIGIBLE_BYTES,
                                       RX_TPA_PKT,          RX_TPA_BYTES,          RX_TPA_ERRORS,  RX_TPA_EVENTS};
constexpr size_t SIZE = 192;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFuncQstatsExtResponse

namespace QrixPcieQstatsRequest {
inline constexpr QrixField STATS_LEN{"pcie_stat_size", 16, 2};
inline constexpr QrixField HOST_ADDR{"pcie_stat_host_addr", 24, 8};
inline constexpr QrixField FIELDS[] = {STATS_LEN, HOST_ADDR};
constexpr size_t SIZE = 32;
constexpr uint16_t SHORT_BLOCK = 96;  // families before the newest one
constexpr uint16_t LONG_BLOCK = 568;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPcieQstatsRequest

namespace QrixPcieQstatsResponse {
inline constexpr QrixField STATS_SIZE{"pcie_stat_size", 8, 2};  // what the firmware filled
inline constexpr QrixField FIELDS[] = {STATS_SIZE};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPcieQstatsResponse

// The PCIe statistics block. The first 96 bytes are the short block; the rest follows in the
// long one. Arrays are named by their first element; the widths cover the whole array.
namespace QrixPcieStatsBlock {
inline constexpr QrixField COUNTERS{"counters", 0, 96};                   // 12 x u64
inline constexpr QrixField TL_CREDIT_HISTOGRAM{"tl_credit_histogram", 96, 96};  // 24 x u32: nph, ph, pd
inline constexpr QrixField LATEST_READ_TIME{"latest_read_time", 192, 16};       // 4 x u32 by tag
inline constexpr QrixField LONGEST_READ_TIME{"longest_read_time", 208, 4};
inline constexpr QrixField SHORTEST_READ_TIME{"shortest_read_time", 212, 4};
inline constexpr QrixField LATEST_READ_HEADER{"latest_read_header", 224, 64};   // 8 x u64
inline constexpr QrixField LONGEST_READ_HEADER{"longest_read_header", 288, 64};
inline constexpr QrixField SHORTEST_READ_HEADER{"shortest_read_header", 352, 64};
inline constexpr QrixField WRITE_LATENCY{"write_latency", 416, 52};             // 13 x u32
inline constexpr QrixField PACKETS_SENT{"packets_sent", 472, 40};               // 5 x u64
inline constexpr QrixField READ_LATENCY{"read_latency", 512, 52};               // 13 x u32
inline constexpr QrixField FIELDS[] = {COUNTERS,           TL_CREDIT_HISTOGRAM, LATEST_READ_TIME,    LONGEST_READ_TIME,
                                       SHORTEST_READ_TIME, LATEST_READ_HEADER,  LONGEST_READ_HEADER, SHORTEST_READ_HEADER,
                                       WRITE_LATENCY,      PACKETS_SENT,        READ_LATENCY};
constexpr size_t SIZE = 568;
// Counters 9 to 11 are byte histograms: LTSSM states (low and high 8 bytes) and recovery reasons.
constexpr size_t LTSSM_HISTOGRAM_LOW = 9;
constexpr size_t LTSSM_HISTOGRAM_HIGH = 10;
constexpr size_t RECOVERY_HISTOGRAM = 11;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixPcieStatsBlock

// QRIX_STAT_GENERIC_QSTATS: one block of generic statistics into a host buffer.
namespace QrixGenericQstatsRequest {
inline constexpr QrixField DATA_LEN{"generic_stat_size", 16, 2};
inline constexpr QrixField HOST_ADDR{"generic_stat_host_addr", 24, 8};
inline constexpr QrixField FIELDS[] = {DATA_LEN, HOST_ADDR};
constexpr size_t SIZE = 32;
constexpr uint16_t BLOCK = 184;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixGenericQstatsRequest

namespace QrixGenericStatsBlock {
inline constexpr QrixField HDR_POSTED{"pcie_credit_fc_hdr_posted", 16, 8};
inline constexpr QrixField HDR_NONPOSTED{"pcie_credit_fc_hdr_nonposted", 24, 8};
inline constexpr QrixField HDR_CMPL{"pcie_credit_fc_hdr_cmpl", 32, 8};
inline constexpr QrixField DATA_POSTED{"pcie_credit_fc_data_posted", 40, 8};
inline constexpr QrixField DATA_NONPOSTED{"pcie_credit_fc_data_nonposted", 48, 8};
inline constexpr QrixField DATA_CMPL{"pcie_credit_fc_data_cmpl", 56, 8};
inline constexpr QrixField CACHE_MISS_CFCQ{"cache_miss_count_cfcq", 120, 8};
inline constexpr QrixField CACHE_MISS_CFCS{"cache_miss_count_cfcs", 128, 8};
inline constexpr QrixField CACHE_MISS_CFCC{"cache_miss_count_cfcc", 136, 8};
inline constexpr QrixField CACHE_MISS_CFCM{"cache_miss_count_cfcm", 144, 8};
inline constexpr QrixField FIELDS[] = {HDR_POSTED,      HDR_NONPOSTED,   HDR_CMPL,
                                       DATA_POSTED,     DATA_NONPOSTED,  DATA_CMPL,
                                       CACHE_MISS_CFCQ, CACHE_MISS_CFCS, CACHE_MISS_CFCC,
                                       CACHE_MISS_CFCM};
constexpr size_t SIZE = 184;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixGenericStatsBlock
