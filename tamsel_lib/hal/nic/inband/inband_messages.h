#pragma once
// In-band debug agent messages: the firmware's debug capabilities (QRIX_DBG_QCAPS) and the
// PDI requests of the on-chip debug agent, carried inside QRIX_DBG_PTRACE with two DMA buffers
// (the PDI request to the device, the PDI response back).
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

constexpr uint16_t QRIX_DBG_QCAPS = 0xFF20;
constexpr uint16_t QRIX_DBG_PTRACE = 0xFF2D;

namespace QrixDbgQcapsRequest {
constexpr size_t SIZE = 24;
}  // namespace QrixDbgQcapsRequest

namespace QrixDbgQcapsResponse {
inline constexpr QrixField FLAGS{"flags", 8, 4};
inline constexpr QrixField FIELDS[] = {FLAGS};
constexpr uint32_t FLAG_PEA = 0x40;  // the in-band debug agent answers PDI requests
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixDbgQcapsResponse

// The transport writes both host addresses from the two DMA indications.
namespace QrixDbgPtraceRequest {
inline constexpr QrixField PDI_REQUEST_ADDR{"pdi_req_addr", 16, 8};
inline constexpr QrixField PDI_RESPONSE_ADDR{"pdi_resp_addr", 24, 8};
inline constexpr QrixField PDI_REQUEST_LENGTH{"pdi_req_len", 32, 4};
inline constexpr QrixField DIRECTION{"direction", 38, 2};
inline constexpr QrixField FIELDS[] = {PDI_REQUEST_ADDR, PDI_RESPONSE_ADDR, PDI_REQUEST_LENGTH, DIRECTION};
constexpr uint16_t DIRECTION_IN = 1;
constexpr uint16_t DIRECTION_OUT = 2;
constexpr size_t SIZE = 40;
constexpr size_t RESPONSE_SIZE = 16;
constexpr uint32_t BUFFER_MAX = 3145728;  // each PDI buffer: 1 to this many bytes
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixDbgPtraceRequest

// A PDI message: a 16-byte header (type, payload length) and its payload.
namespace PdiMessage {
inline constexpr QrixField TYPE{"pdi_type", 0, 1};
inline constexpr QrixField PAYLOAD_LENGTH{"payload_len", 4, 4};
constexpr size_t HEADER = 16;
}  // namespace PdiMessage

// Read registers: `count` consecutive 32-bit registers from `first`.
namespace PdiReadRegistersRequest {
inline constexpr QrixField TYPE = PdiMessage::TYPE;
inline constexpr QrixField PAYLOAD_LENGTH = PdiMessage::PAYLOAD_LENGTH;
inline constexpr QrixField COUNT{"reg_count", 20, 4};
inline constexpr QrixField FIRST{"first_addr", 24, 8};
inline constexpr QrixField FIELDS[] = {TYPE, PAYLOAD_LENGTH, COUNT, FIRST};
constexpr uint8_t PDI_READ_REGISTERS = 9;
constexpr uint32_t PAYLOAD = 16;
constexpr size_t SIZE = 32;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace PdiReadRegistersRequest

// The answer: its payload length, then the register values from offset 16.
namespace PdiResponse {
inline constexpr QrixField PAYLOAD_LENGTH{"payload_len", 8, 4};
inline constexpr QrixField FIELDS[] = {PAYLOAD_LENGTH};
constexpr size_t VALUES = 16;
constexpr size_t BUFFER = 2048;                      // the response buffer the program offers
constexpr uint32_t MAX_VALUES = (BUFFER - VALUES) / 4;  // 508
static_assert(QrixFieldsFit(FIELDS, VALUES));
}  // namespace PdiResponse
