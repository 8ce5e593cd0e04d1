#pragma once
// Port messages: PHY configuration, MAC loopback, media auto detect, the event log, sideband
// state, VDM, TX FIR, FEC data recording, DSC dumps, and the port, function and PCIe statistics.
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Request types of this area (their rows: port/port_requests.cpp). ----
constexpr uint16_t QRIX_PORT_PHY_CFG = 0x0020;
constexpr uint16_t QRIX_PORT_MAC_QCFG = 0x0028;
constexpr uint16_t QRIX_PORT_PHY_MDIO_MAD_QCFG = 0x0066;
constexpr uint16_t QRIX_PORT_PM_EVENT_LOG = 0x0067;
constexpr uint16_t QRIX_PORT_SFP_SIDEBAND_QCFG = 0x00D7;
constexpr uint16_t QRIX_PORT_TX_FIR_CFG = 0x00BB;
constexpr uint16_t QRIX_PORT_TX_FIR_QCFG = 0x00BC;
constexpr uint16_t QRIX_PORT_FDR_STATS = 0x0232;
constexpr uint16_t QRIX_PORT_VDM_CFG = 0x0233;
constexpr uint16_t QRIX_PORT_VDM_QCFG = 0x0234;
constexpr uint16_t QRIX_PORT_VDM_QSTATS = 0x0235;
constexpr uint16_t QRIX_FUNC_QSTATS = 0x0018;
constexpr uint16_t QRIX_PORT_QSTATS = 0x0023;
constexpr uint16_t QRIX_PORT_CLR_STATS = 0x0025;
constexpr uint16_t QRIX_PORT_QSTATS_EXT = 0x00B4;
constexpr uint16_t QRIX_PORT_PFC_ADV_QSTATS = 0x00BA;
constexpr uint16_t QRIX_ROCE_QSTATS = 0x00E6;
constexpr uint16_t QRIX_ROCE_QSTATS_EXT = 0x00E7;
constexpr uint16_t QRIX_FUNC_QSTATS_EXT = 0x0198;
constexpr uint16_t QRIX_ADPTV_QOS_RX_QSTATS = 0x0264;
constexpr uint16_t QRIX_ADPTV_QOS_TX_QSTATS = 0x0265;
constexpr uint16_t QRIX_PCIE_QSTATS = 0x0204;
constexpr uint16_t QRIX_STAT_GENERIC_QSTATS = 0x0218;
// Request types the program sends without a name of its own.
constexpr uint16_t QRIX_REQ_DSC_DUMP = 0x00D9;  // DSC dump (QrixDscDumpRequest)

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
