#pragma once
// Transceiver module messages of the simulated firmware, and the port PHY state and capabilities
// the module requests read first (the module status byte, the module access flags).
#include <cstddef>
#include <cstdint>

#include "sim/firmware/channel/channel_messages.h"

namespace sim {

// Request types of this area (their handlers: the request table of module/).
inline constexpr uint16_t QRIX_PORT_PHY_QCFG = 0x0027;
inline constexpr uint16_t QRIX_PORT_PHY_QCAPS = 0x002A;
inline constexpr uint16_t QRIX_PORT_PHY_I2C_WRITE = 0x002B;
inline constexpr uint16_t QRIX_PORT_PHY_I2C_READ = 0x002C;
inline constexpr uint16_t QRIX_PORT_SFP_SIDEBAND_CFG = 0x00D6;
inline constexpr uint16_t QRIX_PORT_MODULE_DIAG_QSTATS = 0x0236;

namespace FwPortPhyQcfgRequest {
inline constexpr FwField PORT_ID_FIELD{"port_id", 16, 2};  // 0xFFFF = the caller's port
inline constexpr FwField FIELDS[] = {PORT_ID_FIELD};
inline constexpr size_t PORT_ID = PORT_ID_FIELD.Offset;
inline constexpr size_t MIN_LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortPhyQcfgRequest

// The port's PHY configuration: link, signalling and active FEC, speed, pause, the supported
// speed masks (legacy, PAM4 and the speeds2 form that option flag bit 2 selects) and forced
// speeds, autonegotiation, loopback, module status, preemphasis, media (1 twisted pair) and
// transceiver, FEC configuration bits, option flags (bit 3 link training, bit 4 precoding, bit 5
// FEC disabled), link down reason, active lanes and per-lane FEC symbol errors (u32 x 8).
namespace FwPortPhyQcfgResponse {
inline constexpr FwField FIELDS[] = {
    {"link", 8, 1},               {"active_fec_signal_mode", 9, 1}, {"link_speed", 10, 2},
    {"pause", 13, 1},             {"support_speeds", 14, 2},        {"force_link_speed", 16, 2},
    {"auto_mode", 18, 1},         {"auto_pause", 19, 1},            {"phy_loopback", 25, 1},
    {"module_status", 27, 1},     {"preemphasis", 28, 4},           {"media_type", 36, 1},
    {"xcvr_pkg_type", 37, 1},     {"fec_cfg", 52, 2},               {"option_flags", 55, 1},
    {"support_pam4_speeds", 88, 1}, {"link_down_reason", 95, 1},    {"support_speeds2", 96, 2},
    {"force_link_speeds2", 98, 2}, {"active_lanes", 102, 1},        {"fec_symbol_errors", 104, 32},
    {"fec_lanes", 144, 1},
};
inline constexpr size_t LINK_STATE = FIELDS[0].Offset;
inline constexpr size_t SIGNAL_FEC = FIELDS[1].Offset;
inline constexpr size_t LINK_SPEED = FIELDS[2].Offset;
inline constexpr size_t PAUSE = FIELDS[3].Offset;
inline constexpr size_t SUPPORTED_SPEEDS = FIELDS[4].Offset;
inline constexpr size_t FORCE_LINK_SPEED = FIELDS[5].Offset;
inline constexpr size_t AUTO_MODE = FIELDS[6].Offset;
inline constexpr size_t AUTO_PAUSE = FIELDS[7].Offset;
inline constexpr size_t PHY_LOOPBACK = FIELDS[8].Offset;
inline constexpr size_t MODULE_STATUS = FIELDS[9].Offset;
inline constexpr size_t PREEMPHASIS = FIELDS[10].Offset;
inline constexpr size_t MEDIA_TYPE = FIELDS[11].Offset;
inline constexpr size_t XCVR_PKG_TYPE = FIELDS[12].Offset;
inline constexpr size_t FEC_CFG = FIELDS[13].Offset;
inline constexpr size_t OPTION_FLAGS = FIELDS[14].Offset;
inline constexpr size_t PAM4_SPEEDS = FIELDS[15].Offset;
inline constexpr size_t LINK_DOWN_REASON = FIELDS[16].Offset;
inline constexpr size_t SUPPORTED_SPEEDS_2 = FIELDS[17].Offset;
inline constexpr size_t FORCE_LINK_SPEEDS2 = FIELDS[18].Offset;
inline constexpr size_t ACTIVE_LANES = FIELDS[19].Offset;
inline constexpr size_t FEC_SYMBOL_ERRORS = FIELDS[20].Offset;
inline constexpr size_t FEC_LANES = FIELDS[21].Offset;
inline constexpr size_t LENGTH = 152;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortPhyQcfgResponse

// ---- Transceiver modules ------------------------------------------------------------------

namespace FwPortPhyQcapsRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortPhyQcapsRequest

namespace FwPortPhyQcapsResponse {
// flags2: bit 2 bank selection, bit 6 MAD states, bit 7 PM event log, bit 9 per-lane FEC
// symbol errors, bit 10 VDM, bit 11 module statistics.
inline constexpr FwField FLAGS2{"flags2", 28, 4};
inline constexpr FwField VDM_STATS_COUNT{"vdm_stats_count", 40, 2};
inline constexpr FwField MODULE_DIAG_DATA_SIZE{"module_diag_data_size", 42, 2};
inline constexpr FwField FIELDS[] = {FLAGS2, VDM_STATS_COUNT, MODULE_DIAG_DATA_SIZE};
inline constexpr size_t LENGTH = 48;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortPhyQcapsResponse

// Module I2C read and write share their first fields. The module answers an offset below 128
// from its lower memory and 128 to 255 from the selected upper page.
namespace FwModuleI2c {
inline constexpr FwField FLAGS{"flags", 16, 4};
inline constexpr FwField ENABLES{"enables", 20, 4};  // bit 0 page and offset, bit 1 bank
inline constexpr FwField PORT_ID{"port_id", 24, 2};
inline constexpr FwField I2C_ADDR{"i2c_slave_addr", 26, 1};
inline constexpr FwField BANK{"bank_number", 27, 1};
inline constexpr FwField PAGE{"page_number", 28, 2};
inline constexpr FwField OFFSET{"page_offset", 30, 2};
inline constexpr FwField LENGTH{"data_length", 32, 1};
inline constexpr size_t MAX_DATA = 64;
}  // namespace FwModuleI2c

namespace FwModuleI2cReadRequest {
using namespace FwModuleI2c;
inline constexpr FwField FIELDS[] = {FLAGS, ENABLES, PORT_ID, I2C_ADDR, BANK, PAGE, OFFSET, LENGTH};
inline constexpr size_t MIN_LENGTH = 33;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwModuleI2cReadRequest

namespace FwModuleI2cReadResponse {
inline constexpr FwField DATA{"data", 8, 64};
inline constexpr FwField FIELDS[] = {DATA};
inline constexpr size_t LENGTH = 80;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwModuleI2cReadResponse

namespace FwModuleI2cWriteRequest {
using namespace FwModuleI2c;
inline constexpr FwField DATA{"data", 40, 64};
inline constexpr FwField FIELDS[] = {FLAGS, ENABLES, PORT_ID, I2C_ADDR, BANK, PAGE, OFFSET, LENGTH, DATA};
inline constexpr size_t MIN_LENGTH = 104;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwModuleI2cWriteRequest

namespace FwSfpSidebandCfgRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField MASK{"mask", 24, 4};
inline constexpr FwField VALUE{"value", 28, 4};  // bit 6 low power, bit 2 transmitter disabled
inline constexpr FwField FIELDS[] = {PORT_ID, MASK, VALUE};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwSfpSidebandCfgRequest

namespace FwModuleDiagQstatsRequest {
inline constexpr FwField DATA_LEN{"data_len", 24, 2};  // host buffer length
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, DATA_LEN};
inline constexpr size_t MIN_LENGTH = 26;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwModuleDiagQstatsRequest

namespace FwModuleDiagQstatsResponse {
inline constexpr FwField DIAG_DATA_LEN{"diag_data_len", 8, 4};
inline constexpr FwField FIELDS[] = {DIAG_DATA_LEN};
inline constexpr size_t LENGTH = 24;
inline constexpr size_t LANE_FLAGS = 16;  // u8 x 7, copies of the record's lane masks
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwModuleDiagQstatsResponse

}  // namespace sim
