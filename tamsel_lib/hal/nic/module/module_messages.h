#pragma once
// Transceiver module messages, and the port PHY state and capabilities they read first: the module
// status byte lives in QRIX_PORT_PHY_QCFG and the module access rights in QRIX_PORT_PHY_QCAPS, so
// those two layouts sit here, below the port's own requests.
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Request types of this area (their rows: module/module_requests.cpp). ----
constexpr uint16_t QRIX_PORT_PHY_QCFG = 0x0027;
constexpr uint16_t QRIX_PORT_PHY_QCAPS = 0x002A;
constexpr uint16_t QRIX_PORT_PHY_I2C_WRITE = 0x002B;
constexpr uint16_t QRIX_PORT_PHY_I2C_READ = 0x002C;
constexpr uint16_t QRIX_PORT_SFP_SIDEBAND_CFG = 0x00D6;
constexpr uint16_t QRIX_PORT_MODULE_DIAG_QSTATS = 0x0236;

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
