#pragma once
// Port messages of the simulated firmware: PHY configuration, link state, SerDes diagnostics and
// the port, function and PCIe statistics.
#include <cstddef>
#include <cstdint>

#include "sim/firmware/channel/channel_messages.h"

namespace sim {

// Request types of this area (their handlers: the request table of port/).
inline constexpr uint16_t QRIX_PORT_PHY_CFG = 0x0020;
inline constexpr uint16_t QRIX_PORT_MAC_QCFG = 0x0028;
inline constexpr uint16_t QRIX_PORT_PHY_MDIO_MAD_QCFG = 0x0066;
inline constexpr uint16_t QRIX_PORT_PM_EVENT_LOG = 0x0067;
inline constexpr uint16_t QRIX_PORT_SFP_SIDEBAND_QCFG = 0x00D7;
inline constexpr uint16_t QRIX_PORT_TX_FIR_CFG = 0x00BB;
inline constexpr uint16_t QRIX_PORT_TX_FIR_QCFG = 0x00BC;
inline constexpr uint16_t QRIX_PORT_FDR_STATS = 0x0232;
inline constexpr uint16_t QRIX_PORT_VDM_CFG = 0x0233;
inline constexpr uint16_t QRIX_PORT_VDM_QCFG = 0x0234;
inline constexpr uint16_t QRIX_PORT_VDM_QSTATS = 0x0235;
inline constexpr uint16_t QRIX_DSC_DUMP = 0x00D9;
inline constexpr uint16_t QRIX_FUNC_QSTATS = 0x0018;
inline constexpr uint16_t QRIX_PORT_QSTATS = 0x0023;
inline constexpr uint16_t QRIX_PORT_CLR_STATS = 0x0025;
inline constexpr uint16_t QRIX_PORT_QSTATS_EXT = 0x00B4;
inline constexpr uint16_t QRIX_PORT_PFC_ADV_QSTATS = 0x00BA;
inline constexpr uint16_t QRIX_ROCE_QSTATS = 0x00E6;
inline constexpr uint16_t QRIX_ROCE_QSTATS_EXT = 0x00E7;
inline constexpr uint16_t QRIX_FUNC_QSTATS_EXT = 0x0198;
inline constexpr uint16_t QRIX_PCIE_QSTATS = 0x0204;
inline constexpr uint16_t QRIX_STAT_GENERIC_QSTATS = 0x0218;
inline constexpr uint16_t QRIX_ADPTV_QOS_RX_QSTATS = 0x0264;
inline constexpr uint16_t QRIX_ADPTV_QOS_TX_QSTATS = 0x0265;

// ---- Port PHY configuration, link state and SerDes diagnostics ----------------------------

// Port PHY configuration (0x0020). flags: 0x1 apply / port up, 0x4 forced speed, 0x8 restart
// autonegotiation, 0x4000 force the link down, FEC on/off pairs 0x100..0x400000, 0x800000 /
// 0x1000000 link training on / off, 0x2000000 / 0x4000000 precoding on / off, 0x8000000 FEC off.
// enables: 0x1 autonegotiation mode, 0x10 speed mask, 0x800 PAM4 forced speed, 0x2000 forced
// speed in the speeds2 form, 0x4000 speeds2 mask.
namespace FwPortPhyCfgRequest {
inline constexpr FwField FLAGS{"flags", 16, 4};
inline constexpr FwField ENABLES{"enables", 20, 4};
inline constexpr FwField PORT_ID{"port_id", 24, 2};
inline constexpr FwField FORCE_LINK_SPEED{"force_link_speed", 26, 2};
inline constexpr FwField AUTO_MODE{"auto_mode", 28, 1};
inline constexpr FwField AUTO_LINK_SPEED_MASK{"auto_link_speed_mask", 34, 2};
inline constexpr FwField FORCE_PAM4_LINK_SPEED{"force_pam4_link_speed", 46, 2};
inline constexpr FwField FORCE_LINK_SPEEDS2{"force_link_speeds2", 54, 2};
inline constexpr FwField AUTO_LINK_SPEEDS2_MASK{"auto_link_speeds2_mask", 56, 2};
inline constexpr FwField FIELDS[] = {FLAGS,     ENABLES,               PORT_ID,               FORCE_LINK_SPEED,
                                     AUTO_MODE, AUTO_LINK_SPEED_MASK,  FORCE_PAM4_LINK_SPEED, FORCE_LINK_SPEEDS2,
                                     AUTO_LINK_SPEEDS2_MASK};
inline constexpr size_t MIN_LENGTH = 58;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortPhyCfgRequest

namespace FwPortMacQcfgRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortMacQcfgRequest
namespace FwPortMacQcfgResponse {
inline constexpr FwField LOOPBACK{"mac_loopback", 13, 1};
inline constexpr FwField FIELDS[] = {LOOPBACK};
inline constexpr size_t LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortMacQcfgResponse

// Media auto detect: the states tried as a 64-bit mask, the mode and the current state.
namespace FwPortMadQcfgRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortMadQcfgRequest
namespace FwPortMadQcfgResponse {
inline constexpr FwField ATTEMPTED{"attempted_states", 8, 8};
inline constexpr FwField MODE{"mad_mode", 16, 1};
inline constexpr FwField STATE{"mad_state", 17, 1};
inline constexpr FwField FIELDS[] = {ATTEMPTED, MODE, STATE};
inline constexpr size_t LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortMadQcfgResponse

// Port module event log of the caller's port: text into the host buffer.
namespace FwPortPmEventLogRequest {
inline constexpr FwField BUFFER_LENGTH{"buffer_length", 24, 4};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, BUFFER_LENGTH};
inline constexpr size_t MIN_LENGTH = 28;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortPmEventLogRequest
namespace FwPortPmEventLogResponse {
inline constexpr FwField TEXT_LENGTH{"text_length", 8, 2};
inline constexpr FwField FIELDS[] = {TEXT_LENGTH};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortPmEventLogResponse

// Sideband pins query: bit 9 module power (state: powered down), bit 4 transmitter (disabled).
namespace FwSfpSidebandQcfgRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwSfpSidebandQcfgRequest
namespace FwSfpSidebandQcfgResponse {
inline constexpr FwField SUPPORTED{"supported_mask", 8, 4};
inline constexpr FwField STATE{"state", 12, 4};
inline constexpr FwField FIELDS[] = {SUPPORTED, STATE};
inline constexpr size_t LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwSfpSidebandQcfgResponse

// VDM of the caller's module: configuration (period in seconds, enables bit 0 period valid,
// flags bit 0 reset statistics, bit 1 polling on, bit 2 polling off), its query (flags bit 0
// polling, bit 1 supported) and the statistics (type 0 samples, 1 descriptors; two bytes each).
namespace FwPortVdmCfgRequest {
inline constexpr FwField SAMPLE_PERIOD{"sample_period", 16, 4};
inline constexpr FwField ENABLES{"enables", 20, 1};
inline constexpr FwField FLAGS{"flags", 21, 1};
inline constexpr FwField FIELDS[] = {SAMPLE_PERIOD, ENABLES, FLAGS};
inline constexpr size_t MIN_LENGTH = 22;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortVdmCfgRequest
namespace FwPortVdmQcfgResponse {
inline constexpr FwField SAMPLE_PERIOD{"sample_period", 8, 4};
inline constexpr FwField FLAGS{"flags", 12, 1};
inline constexpr FwField FIELDS[] = {SAMPLE_PERIOD, FLAGS};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortVdmQcfgResponse
namespace FwPortVdmQstatsRequest {
inline constexpr FwField DATA_SIZE{"data_size", 24, 2};
inline constexpr FwField DATA_TYPE{"data_type", 26, 1};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, DATA_SIZE, DATA_TYPE};
inline constexpr size_t MIN_LENGTH = 27;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortVdmQstatsRequest
namespace FwPortVdmQstatsResponse {
inline constexpr FwField DATA_LENGTH{"data_length", 8, 2};
inline constexpr FwField FINE_INTERVAL{"fine_interval", 10, 2};
inline constexpr FwField INTERVAL{"interval", 12, 2};
inline constexpr FwField TIMESTAMP{"timestamp", 16, 4};
inline constexpr FwField SAMPLE_NUMBER{"sample_number", 20, 4};
inline constexpr FwField FIELDS[] = {DATA_LENGTH, FINE_INTERVAL, INTERVAL, TIMESTAMP, SAMPLE_NUMBER};
inline constexpr size_t LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortVdmQstatsResponse

// TX FIR: eight signed 16-bit coefficients per (modulation, lane); the set carries them two to
// a u32 word, lower-numbered coefficient in the low half.
namespace FwPortTxFirCfgRequest {
inline constexpr FwField MODULATION{"modulation", 16, 1};
inline constexpr FwField LANE_MASK{"lane_mask", 17, 1};
inline constexpr FwField COEFFICIENTS{"coefficients", 20, 16};
inline constexpr FwField FIELDS[] = {MODULATION, LANE_MASK, COEFFICIENTS};
inline constexpr size_t MIN_LENGTH = 36;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortTxFirCfgRequest
namespace FwPortTxFirQcfgRequest {
inline constexpr FwField MODULATION{"modulation", 16, 1};
inline constexpr FwField LANE{"lane", 17, 1};
inline constexpr FwField FIELDS[] = {MODULATION, LANE};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortTxFirQcfgRequest
namespace FwPortTxFirQcfgResponse {
inline constexpr FwField COEFFICIENTS{"coefficients", 8, 16};
inline constexpr FwField FIELDS[] = {COEFFICIENTS};
inline constexpr size_t LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortTxFirQcfgResponse

// FEC data recording: operation 0 start, 1 stop, 2 clear, 3 read. Times are 36-bit nanosecond
// values (low word, then bits 35-32); counters accumulated and of the last cycle, each with the
// histogram of codewords by symbol errors (17 x u64).
namespace FwPortFdrStatsRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField OPERATION{"operation", 22, 1};
inline constexpr FwField FIELDS[] = {PORT_ID, OPERATION};
inline constexpr size_t MIN_LENGTH = 23;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortFdrStatsRequest
namespace FwPortFdrStatsResponse {
inline constexpr FwField START_LOW{"start_time_low", 24, 4};
inline constexpr FwField START_HIGH{"start_time_high", 28, 4};
inline constexpr FwField END_LOW{"end_time_low", 32, 4};
inline constexpr FwField END_HIGH{"end_time_high", 36, 4};
inline constexpr FwField UNCORRECTED{"uncorrected_cw", 40, 8};
inline constexpr FwField CORRECTED{"corrected_cw", 48, 8};
inline constexpr FwField SYMBOL_ERRORS{"symbol_errors", 64, 8};
inline constexpr FwField HISTOGRAM{"cw_errors_histogram", 72, 136};
inline constexpr FwField LAST_UNCORRECTED{"last_uncorrected_cw", 208, 8};
inline constexpr FwField LAST_CORRECTED{"last_corrected_cw", 216, 8};
inline constexpr FwField LAST_SYMBOL_ERRORS{"last_symbol_errors", 232, 8};
inline constexpr FwField LAST_HISTOGRAM{"last_cw_errors_histogram", 240, 136};
inline constexpr FwField FIELDS[] = {START_LOW,        START_HIGH,     END_LOW,            END_HIGH,
                                     UNCORRECTED,      CORRECTED,      SYMBOL_ERRORS,      HISTOGRAM,
                                     LAST_UNCORRECTED, LAST_CORRECTED, LAST_SYMBOL_ERRORS, LAST_HISTOGRAM};
inline constexpr size_t LENGTH = 384;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPortFdrStatsResponse

// DSC dump: start (flags 3, no buffer) answers bit 0 of FLAGS when data is there and the total
// length; a retrieve copies up to BUFFER_SIZE bytes from DATA_OFFSET and answers the chunk length.
namespace FwDscDumpRequest {
inline constexpr FwField BUFFER_SIZE{"buffer_size", 24, 2};
inline constexpr FwField DATA_OFFSET{"data_offset", 28, 4};
inline constexpr FwField PORT_ID{"port_id", 32, 2};
inline constexpr FwField LEVEL{"diag_level", 34, 2};
inline constexpr FwField LANE{"lane", 36, 2};
inline constexpr FwField FLAGS{"flags", 38, 2};
inline constexpr FwField FIELDS[] = {FW_HOST_ADDR, BUFFER_SIZE, DATA_OFFSET, PORT_ID, LEVEL, LANE, FLAGS};
inline constexpr size_t MIN_LENGTH = 40;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwDscDumpRequest
namespace FwDscDumpResponse {
inline constexpr FwField LENGTH_LOW{"length_low", 8, 2};
inline constexpr FwField LENGTH_HIGH{"length_high", 10, 2};
inline constexpr FwField FLAGS{"flags", 14, 1};
inline constexpr FwField FIELDS[] = {LENGTH_LOW, LENGTH_HIGH, FLAGS};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwDscDumpResponse
// ---- Port, function and PCIe statistics -----------------------------------------------------

namespace FwPortClrStatsRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 18;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortClrStatsRequest

// 0x0023: both blocks, Tx 408 and Rx 528 bytes.
namespace FwPortQstatsRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField TX_ADDR{"tx_stat_host_addr", 24, 8};
inline constexpr FwField RX_ADDR{"rx_stat_host_addr", 32, 8};
inline constexpr FwField FIELDS[] = {PORT_ID, TX_ADDR, RX_ADDR};
inline constexpr size_t MIN_LENGTH = 40;
inline constexpr size_t TX_BLOCK = 408;
inline constexpr size_t RX_BLOCK = 528;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortQstatsRequest

// 0x00B4: the extended blocks, Tx 256 and Rx 488 bytes; a size of 0 leaves that block out.
namespace FwPortQstatsExtRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField TX_SIZE{"tx_stat_size", 18, 2};
inline constexpr FwField RX_SIZE{"rx_stat_size", 20, 2};
inline constexpr FwField TX_ADDR{"tx_stat_host_addr", 24, 8};
inline constexpr FwField RX_ADDR{"rx_stat_host_addr", 32, 8};
inline constexpr FwField FIELDS[] = {PORT_ID, TX_SIZE, RX_SIZE, TX_ADDR, RX_ADDR};
inline constexpr size_t MIN_LENGTH = 40;
inline constexpr size_t TX_BLOCK = 256;
inline constexpr size_t RX_BLOCK = 488;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPortQstatsExtRequest

// 0x00BA: PFC timing per priority, 192 bytes per direction (minimum, maximum, weighted x 8 u64).
namespace FwPfcAdvQstatsRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField BLOCK_SIZE{"pfc_block_size", 18, 2};
inline constexpr FwField TX_ADDR{"tx_pfc_host_addr", 24, 8};
inline constexpr FwField RX_ADDR{"rx_pfc_host_addr", 32, 8};
inline constexpr FwField FIELDS[] = {PORT_ID, BLOCK_SIZE, TX_ADDR, RX_ADDR};
inline constexpr size_t MIN_LENGTH = 40;
inline constexpr size_t RESPONSE_LENGTH = 40;
inline constexpr size_t BLOCK = 192;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPfcAdvQstatsRequest

// 0x0264 (Rx, 120 bytes) and 0x0265 (Tx, 80 bytes).
namespace FwAdaptiveQosQstatsRequest {
inline constexpr FwField HOST_ADDR{"host_addr", 16, 8};
inline constexpr FwField DATA_LEN{"data_len", 24, 2};
inline constexpr FwField PORT_ID{"port_id", 26, 2};
inline constexpr FwField FIELDS[] = {HOST_ADDR, DATA_LEN, PORT_ID};
inline constexpr size_t MIN_LENGTH = 28;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwAdaptiveQosQstatsRequest

// Receive buffer memory in cells; the arrays hold one u16 per class of service.
namespace FwAdaptiveQosRxBlock {
inline constexpr FwField SHARED_POOL{"shared_pool", 0, 2};
inline constexpr FwField TOTAL_MEMORY{"total_memory", 2, 2};
inline constexpr FwField CELL_SIZE{"cell_size", 4, 1};
inline constexpr FwField COS_MASK{"cos_mask", 5, 1};
inline constexpr FwField PFC_COS_MASK{"pfc_cos_mask", 7, 1};
inline constexpr FwField RESERVED{"reserved", 8, 16};
inline constexpr FwField SHARED{"shared", 24, 16};
inline constexpr FwField SHARED_COMBINED{"shared_combined", 40, 16};
inline constexpr FwField HEADROOM{"headroom", 56, 16};
inline constexpr FwField HEADROOM_COMBINED{"headroom_combined", 72, 16};
inline constexpr FwField ROCE_COS_MASK{"roce_cos_mask", 96, 1};
inline constexpr FwField IN_USE{"in_use", 104, 16};
inline constexpr FwField FIELDS[] = {SHARED_POOL, TOTAL_MEMORY, CELL_SIZE, COS_MASK,          PFC_COS_MASK,  RESERVED,
                                     SHARED,      SHARED_COMBINED, HEADROOM, HEADROOM_COMBINED, ROCE_COS_MASK, IN_USE};
inline constexpr size_t LENGTH = 120;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwAdaptiveQosRxBlock

namespace FwAdaptiveQosTxBlock {
inline constexpr FwField SHARED_POOL{"shared_pool", 0, 2};
inline constexpr FwField TOTAL_MEMORY{"total_memory", 2, 2};
inline constexpr FwField CELL_SIZE{"cell_size", 4, 1};
inline constexpr FwField COS_MASK{"cos_mask", 5, 1};
inline constexpr FwField ROCE_COS_MASK{"roce_cos_mask", 6, 1};
inline constexpr FwField RESERVED{"reserved", 8, 16};
inline constexpr FwField SHARED{"shared", 24, 16};
inline constexpr FwField SHARED_COMBINED{"shared_combined", 40, 16};
inline constexpr FwField IN_USE{"in_use", 64, 16};
inline constexpr FwField FIELDS[] = {SHARED_POOL, TOTAL_MEMORY, CELL_SIZE,       COS_MASK, ROCE_COS_MASK,
                                     RESERVED,    SHARED,       SHARED_COMBINED, IN_USE};
inline constexpr size_t LENGTH = 80;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwAdaptiveQosTxBlock

// 0x00E6 (368 bytes) and 0x00E7 (304 bytes).
namespace FwRoceQstatsRequest {
inline constexpr FwField DATA_LEN{"roce_stat_size", 16, 2};
inline constexpr FwField HOST_ADDR{"roce_stat_host_addr", 24, 8};
inline constexpr FwField FIELDS[] = {DATA_LEN, HOST_ADDR};
inline constexpr size_t MIN_LENGTH = 32;
inline constexpr size_t BLOCK = 368;
inline constexpr size_t EXT_BLOCK = 304;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwRoceQstatsRequest

// 0x0018: the counters come in the response itself.
namespace FwFuncQstatsRequest {
inline constexpr FwField FID{"fid", 16, 2};
inline constexpr FwField FLAGS{"flags", 18, 1};  // bit 0: RoCE traffic only
inline constexpr FwField FIELDS[] = {FID, FLAGS};
inline constexpr size_t MIN_LENGTH = 19;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwFuncQstatsRequest

namespace FwFuncQstatsResponse {
inline constexpr FwField FIELDS[] = {
    {"tx_ucast_pkts", 8, 8},     {"tx_bcast_pkts", 24, 8},  {"tx_discard_pkts", 32, 8}, {"tx_drop_pkts", 40, 8},
    {"tx_ucast_bytes", 48, 8},   {"rx_ucast_pkts", 72, 8},  {"rx_discard_pkts", 96, 8}, {"rx_drop_pkts", 104, 8},
    {"rx_ucast_bytes", 112, 8},  {"clear_seq", 168, 1},
};
inline constexpr size_t RX_DISCARD_PKTS = 96;
inline constexpr size_t CLEAR_SEQ = 168;
inline constexpr size_t LENGTH = 176;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwFuncQstatsResponse

namespace FwFuncQstatsExtRequest {
inline constexpr FwField FID{"fid", 16, 2};
inline constexpr FwField FLAGS{"flags", 18, 1};
inline constexpr FwField PARAMETER{"parameter", 26, 2};
inline constexpr FwField FIELDS[] = {FID, FLAGS, PARAMETER};
inline constexpr size_t MIN_LENGTH = 28;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwFuncQstatsExtRequest

namespace FwFuncQstatsExtResponse {
inline constexpr FwField FIELDS[] = {
    {"rx_mcast_pkts", 16, 8},        {"rx_bcast_pkts", 24, 8},          {"rx_error_pkts", 40, 8},
    {"rx_mcast_bytes", 56, 8},       {"rx_bcast_bytes", 64, 8},         {"tx_mcast_pkts", 80, 8},
    {"tx_error_pkts", 96, 8},        {"tx_mcast_bytes", 120, 8},        {"tx_bcast_bytes", 128, 8},
    {"rx_tpa_eligible_pkt", 136, 8}, {"rx_tpa_eligible_bytes", 144, 8}, {"rx_tpa_pkt", 152, 8},
    {"rx_tpa_bytes", 160, 8},        {"rx_tpa_errors", 168, 8},         {"rx_tpa_events", 176, 8},
};
inline constexpr size_t LENGTH = 192;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwFuncQstatsExtResponse

// 0x0204: 96 bytes on the older families, 568 on the newest.
namespace FwPcieQstatsRequest {
inline constexpr FwField STATS_LEN{"pcie_stat_size", 16, 2};
inline constexpr FwField HOST_ADDR{"pcie_stat_host_addr", 24, 8};
inline constexpr FwField FIELDS[] = {STATS_LEN, HOST_ADDR};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwPcieQstatsRequest

namespace FwPcieQstatsResponse {
inline constexpr FwField STATS_SIZE{"pcie_stat_size", 8, 2};
inline constexpr FwField FIELDS[] = {STATS_SIZE};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPcieQstatsResponse

// The PCIe block; arrays named by their first element, widths cover the whole array.
namespace FwPcieStatsBlock {
inline constexpr FwField COUNTERS{"counters", 0, 96};  // 12 x u64; 9 to 11 are byte histograms
inline constexpr FwField TL_CREDIT_HISTOGRAM{"tl_credit_histogram", 96, 96};  // 3 x 8 x u32
inline constexpr FwField LATEST_READ_TIME{"latest_read_time", 192, 16};
inline constexpr FwField LONGEST_READ_TIME{"longest_read_time", 208, 4};
inline constexpr FwField SHORTEST_READ_TIME{"shortest_read_time", 212, 4};
inline constexpr FwField LATEST_READ_HEADER{"latest_read_header", 224, 64};
inline constexpr FwField LONGEST_READ_HEADER{"longest_read_header", 288, 64};
inline constexpr FwField SHORTEST_READ_HEADER{"shortest_read_header", 352, 64};
inline constexpr FwField WRITE_LATENCY{"write_latency", 416, 52};  // 13 x u32
inline constexpr FwField PACKETS_SENT{"packets_sent", 472, 40};    // 5 x u64
inline constexpr FwField READ_LATENCY{"read_latency", 512, 52};    // 13 x u32
inline constexpr FwField FIELDS[] = {COUNTERS,           TL_CREDIT_HISTOGRAM, LATEST_READ_TIME,    LONGEST_READ_TIME,
                                     SHORTEST_READ_TIME, LATEST_READ_HEADER,  LONGEST_READ_HEADER, SHORTEST_READ_HEADER,
                                     WRITE_LATENCY,      PACKETS_SENT,        READ_LATENCY};
inline constexpr size_t SHORT_LENGTH = 96;
inline constexpr size_t LENGTH = 568;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwPcieStatsBlock

// 0x0218: generic statistics, 184 bytes (flow control credits, context cache misses).
namespace FwGenericQstatsRequest {
inline constexpr FwField DATA_LEN{"generic_stat_size", 16, 2};
inline constexpr FwField HOST_ADDR{"generic_stat_host_addr", 24, 8};
inline constexpr FwField FIELDS[] = {DATA_LEN, HOST_ADDR};
inline constexpr size_t MIN_LENGTH = 32;
inline constexpr size_t BLOCK = 184;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwGenericQstatsRequest

namespace FwGenericStatsBlock {
inline constexpr FwField FIELDS[] = {
    {"pcie_credit_fc_hdr_posted", 16, 8},  {"pcie_credit_fc_hdr_nonposted", 24, 8},  {"pcie_credit_fc_hdr_cmpl", 32, 8},
    {"pcie_credit_fc_data_posted", 40, 8}, {"pcie_credit_fc_data_nonposted", 48, 8}, {"pcie_credit_fc_data_cmpl", 56, 8},
    {"cache_miss_count_cfcq", 120, 8},     {"cache_miss_count_cfcs", 128, 8},        {"cache_miss_count_cfcc", 136, 8},
    {"cache_miss_count_cfcm", 144, 8},
};
inline constexpr size_t CREDITS = 16;      // 3 header, then 3 data credits
inline constexpr size_t CACHE_MISSES = 120;  // 4 counters
inline constexpr size_t LENGTH = 184;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwGenericStatsBlock

}  // namespace sim
