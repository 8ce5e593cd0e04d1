#pragma once
// Firmware update and runtime messages: the manufacturing OTP revision ids, the firmware reset,
// the reset and recovery counters, direct register reads and live patches.
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Request types of this area (their rows: update/update_requests.cpp). ----
constexpr uint16_t QRIX_ERROR_RECOVERY_QCFG = 0x000C;
constexpr uint16_t QRIX_FW_RESET = 0x00C0;
constexpr uint16_t QRIX_DBG_READ_DIRECT = 0xFF10;
// Request types the program sends without a name of its own.
constexpr uint16_t QRIX_REQ_SET_FW_TIME = 0x00C8;  // set firmware time
constexpr uint16_t QRIX_REQ_MFG_OTP = 0x0208;  // manufacturing OTP revision ids
constexpr uint16_t QRIX_REQ_FF12 = 0xFF12;  // sent by the recovery path
constexpr uint16_t QRIX_REQ_ERASE = 0xFF15;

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
