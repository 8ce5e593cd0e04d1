#pragma once
// Firmware update and runtime messages of the simulated firmware: manufacturing OTP, reset,
// reset counters, direct register reads and live patches.
#include <cstddef>
#include <cstdint>

#include "sim/firmware/channel/channel_messages.h"

namespace sim {

// Request types of this area (their handlers: the request table of update/).
inline constexpr uint16_t QRIX_ERROR_RECOVERY_QCFG = 0x000C;
inline constexpr uint16_t QRIX_LIVEPATCH_QUERY = 0x00BE;
inline constexpr uint16_t QRIX_LIVEPATCH = 0x00BF;
inline constexpr uint16_t QRIX_FW_RESET = 0x00C0;
inline constexpr uint16_t QRIX_MFG_OTP_QUERY = 0x0208;
inline constexpr uint16_t QRIX_DBG_READ_DIRECT = 0xFF10;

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

}  // namespace sim
