#pragma once
// Layouts of the firmware requests discovery sends (offsets from the start of the message, header
// included; lengths are full message lengths). The QRIX_VER_GET handshake is the channel's, in
// qrix_messages.h.
#include <cstddef>
#include <cstdint>

// QRIX_NVM_GET_VARIABLE: one NVM option value, returned through one device-to-host DMA buffer.
namespace QrixNvmGetVariable {
constexpr uint16_t REQUEST_LENGTH = 40;
constexpr uint16_t RESPONSE_LENGTH = 16;
constexpr size_t HOST_ADDR = 16;    // u64, placed by the transport
constexpr size_t DATA_LEN = 24;     // u16, value width in bits
constexpr size_t OPTION_NUM = 26;   // u16
constexpr size_t DIMENSIONS = 28;   // u16
constexpr size_t INDEX_0 = 30;      // u16; index_1..3 follow at 32, 34, 36
constexpr size_t FLAGS = 38;        // u8
constexpr uint8_t FLAGS_CURRENT = 0;
constexpr uint8_t FLAGS_DEFAULT = 1;
}  // namespace QrixNvmGetVariable

// QRIX_FUNC_QCFG: the function's configuration.
namespace QrixFuncQcfg {
constexpr uint16_t REQUEST_LENGTH = 24;
constexpr uint16_t RESPONSE_LENGTH = 176;
constexpr size_t FID = 16;            // u16 function id in the request
constexpr uint16_t FID_SELF = 0xFFFF;
constexpr size_t FLAGS = 14;          // u16 in the response
constexpr size_t MAC_ADDRESS = 16;    // 6 bytes in the response
}  // namespace QrixFuncQcfg

// QRIX_PORT_PHY_QCFG: link state and configuration of a port.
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

// QRIX_FW_HEALTH_CHECK: the firmware image state (generations 5 and 6).
namespace QrixFwHealthCheck {
constexpr uint16_t REQUEST_LENGTH = 16;
constexpr uint16_t RESPONSE_LENGTH = 16;
constexpr size_t FW_STATUS = 8;             // u32
constexpr uint32_t DEGRADED_MASK = 0x1E2A;  // any of these bits: the image needs a sync
}  // namespace QrixFwHealthCheck
