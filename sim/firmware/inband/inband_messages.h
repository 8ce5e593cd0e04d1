#pragma once
// The firmware's view of its debug capabilities (0xFF20) and of the debug agent's trace request
// (0xFF2D), which carries a PDI request to the agent and brings its PDI response back.
#include "sim/firmware/channel/channel_messages.h"

namespace sim {

inline constexpr uint16_t FW_DBG_QCAPS = 0xFF20;
inline constexpr uint16_t FW_DBG_PTRACE = 0xFF2D;

namespace FwDbgQcapsResponse {
inline constexpr FwField FLAGS{"flags", 8, 4};
inline constexpr FwField FIELDS[] = {FLAGS};
inline constexpr uint32_t FLAG_PEA = 0x40;
inline constexpr size_t LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwDbgQcapsResponse

namespace FwDbgPtraceRequest {
inline constexpr FwField PDI_REQUEST_ADDR{"pdi_req_addr", 16, 8};
inline constexpr FwField PDI_RESPONSE_ADDR{"pdi_resp_addr", 24, 8};
inline constexpr FwField PDI_REQUEST_LENGTH{"pdi_req_len", 32, 4};
inline constexpr FwField DIRECTION{"direction", 38, 2};
inline constexpr FwField FIELDS[] = {PDI_REQUEST_ADDR, PDI_RESPONSE_ADDR, PDI_REQUEST_LENGTH, DIRECTION};
inline constexpr size_t MIN_LENGTH = 40;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwDbgPtraceRequest

// PDI messages: a 16-byte header, the payload after it.
namespace FwPdiRequest {
inline constexpr FwField TYPE{"pdi_type", 0, 1};
inline constexpr FwField PAYLOAD_LENGTH{"payload_len", 4, 4};
inline constexpr FwField REG_COUNT{"reg_count", 20, 4};  // read registers
inline constexpr FwField FIRST_ADDR{"first_addr", 24, 8};
inline constexpr FwField FIELDS[] = {TYPE, PAYLOAD_LENGTH, REG_COUNT, FIRST_ADDR};
inline constexpr uint8_t READ_REGISTERS = 9;
inline constexpr size_t HEADER = 16;
inline constexpr size_t READ_REGISTERS_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, READ_REGISTERS_LENGTH));
}  // namespace FwPdiRequest

namespace FwPdiResponse {
inline constexpr FwField TYPE{"pdi_type", 0, 1};
inline constexpr FwField PAYLOAD_LENGTH{"payload_len", 8, 4};
inline constexpr FwField FIELDS[] = {TYPE, PAYLOAD_LENGTH};
inline constexpr size_t VALUES = 16;
inline constexpr uint32_t MAX_VALUES = 508;  // what a 2,048-byte response buffer holds
static_assert(FwFieldsFit(FIELDS, VALUES));
}  // namespace FwPdiResponse

}  // namespace sim
