#pragma once
// Statistics the firmware keeps for a port and a PCI function: the port blocks (Tx and Rx, the
// extended blocks, adaptive QoS buffer memory, PFC timing), the RoCE blocks, the function
// statistics and the PCIe block, their clear, and their decoding into display rows. The
// queries fetch the port id themselves (QRIX_FUNC_QCAPS) where a port is addressed. Nothing
// here prints; failures reach the debug log.
//
// The FDR statistics of a port are another request and live elsewhere (niciGetPortStats).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

// Status of a block the firmware does not offer (adaptive QoS, PFC advanced): the rows are left out.
constexpr uint32_t NIC_STATS_NOT_SUPPORTED = TAMSEL_STATUS_NIC_STATS_NOT_SUPPORTED;

// Directions of the port statistics query.
constexpr uint32_t NIC_STATS_DIR_TX = 1;
constexpr uint32_t NIC_STATS_DIR_RX = 2;

// Kinds of niciGetPortStatsExt.
enum : uint32_t {
  NIC_PORT_STATS_EXT_TX = 1,    // 256 bytes
  NIC_PORT_STATS_EXT_RX = 2,    // 488 bytes
  NIC_PORT_STATS_ADPTV_QOS_TX = 3,  // 80 bytes
  NIC_PORT_STATS_ADPTV_QOS_RX = 4,  // 120 bytes
  NIC_PORT_STATS_PFC_ADV_TX = 5,    // 192 bytes
  NIC_PORT_STATS_PFC_ADV_RX = 6,    // 192 bytes
};

// u64 counters other commands read from the blocks by position.
namespace NicPortRxStats {  // the 528-byte Rx block
constexpr size_t FCS_ERROR_FRAMES = 120;
constexpr size_t CRC_ERROR_FRAMES = 408;
constexpr size_t STAT_DISCARD = 512;
}  // namespace NicPortRxStats
namespace NicPortExtRxStats {  // the 488-byte extended Rx block
constexpr size_t LINK_DOWN_EVENTS = 0;
constexpr size_t FEC_CORRECTED_BLOCKS = 456;
constexpr size_t FEC_UNCORRECTABLE_BLOCKS = 464;
constexpr size_t FEC_SYMBOL_ERRORS = 480;
}  // namespace NicPortExtRxStats

// ---- Queries. Each block comes back zero-filled to its full size; a failed exchange is its
// status (never success with zeros). A handle that names no device gives
// TAMSEL_STATUS_INVALID_HANDLE, a device outside the NIC family TAMSEL_STATUS_NOT_NIC_FAMILY. ----

// The port the function serves.
uint32_t niciStatsPortId(uint32_t handle, uint16_t* port);
// Adaptive QoS statistics offered (QRIX_FUNC_QCAPS flags_ext3 bit 11).
uint32_t niciAdaptiveQosStatsSupported(uint32_t handle, bool* supported);

uint32_t niciClearPortCounters(uint32_t handle);
// The 408-byte Tx block (direction NIC_STATS_DIR_TX) or the 528-byte Rx block (any other).
uint32_t niciQueryPortStats(uint32_t handle, std::vector<uint8_t>* block, uint32_t direction);
// Kinds 1 to 6 above; kinds 3 and 4 give NIC_STATS_NOT_SUPPORTED without asking when the
// function does not offer them, 5 and 6 go through niciGetPFCAdvStats.
uint32_t niciGetPortStatsExt(uint32_t handle, std::vector<uint8_t>* block, uint32_t kind);
// Kind 5 (Tx) or 6 (Rx) of the port; NIC_STATS_NOT_SUPPORTED when the port's PHY does not offer it.
uint32_t niciGetPFCAdvStats(uint32_t handle, std::vector<uint8_t>* block, uint16_t port, uint32_t kind);
// The 368-byte and 304-byte RoCE blocks; a null output gives TAMSEL_STATUS_FAILED.
uint32_t niciGetRoCEStats(uint32_t handle, std::vector<uint8_t>* block);
uint32_t niciGetRoCEStatsExt(uint32_t handle, std::vector<uint8_t>* block);
// The 176-byte (192-byte) response of the function statistics query; a smaller output gives
// TAMSEL_STATUS_FAILED. flags bit 0: RoCE traffic only.
uint32_t niciGetFuncQStats(uint32_t handle, uint8_t* out, size_t outSize, uint8_t flags);
uint32_t niciGetFuncQStatsExt(uint32_t handle, uint8_t* out, size_t outSize, uint8_t flags, uint16_t parameter);
// The PCIe block of `length` bytes (QrixPcieQstatsRequest::SHORT_BLOCK or LONG_BLOCK) through the
// passthrough entry (a driver without QrixPtVb answers through its QueryPcieStats method);
// *filled is the size the firmware says it filled.
uint32_t niciGetPcieStats(uint32_t handle, uint16_t length, std::vector<uint8_t>* block, uint16_t* filled);

// The error counters the link counters view and the health checkers read, decoded from the Rx
// port statistics and from the extended Rx port statistics. A failed read is its status and
// leaves the record 0.
struct NicPortRxErrors {
  uint64_t FcsErrors = 0;       // rx_fcs_err_frames
  uint64_t CrcErrorFrames = 0;
  uint64_t Discards = 0;        // rx_stat_discard
};
uint32_t niciGetPortRxErrors(uint32_t handle, NicPortRxErrors* errors);

struct NicPortExtRxErrors {
  uint64_t LinkDownEvents = 0;
  uint64_t FecCorrected = 0;      // RS corrected
  uint64_t FecUncorrectable = 0;  // RS uncorrectable
};
uint32_t niciGetPortExtRxErrors(uint32_t handle, NicPortExtRxErrors* errors);

// ---- Display rows. ----
struct NicCounterRow {
  std::string Label;  // screen label
  std::string Key;    // JSON key (the label unless the two differ)
  std::string Value;  // formatted value
};
using NicCounterRows = std::vector<NicCounterRow>;

// Rows of a niciGetPortStatsExt block of that kind, in screen order.
void niciPortStatsExtRows(uint32_t kind, ConstByteSpan block, NicCounterRows* rows);
void niciRoceStatsRows(ConstByteSpan block, NicCounterRows* rows);
void niciRoceStatsExtRows(ConstByteSpan block, NicCounterRows* rows);
void niciFuncQStatsRows(ConstByteSpan response, NicCounterRows* rows);
void niciFuncQStatsExtRows(ConstByteSpan response, NicCounterRows* rows);

// The PCIe rows: 12 (short form) or 97 values taken from the block.
constexpr size_t NIC_PCIE_SHORT_ROWS = 12;
constexpr size_t NIC_PCIE_ROWS = 97;
std::vector<uint64_t> niciPcieStatsValues(ConstByteSpan block, bool longForm);
const std::string& niciPcieRowLabel(size_t row);
std::string niciPcieRowValue(size_t row, uint64_t value);
// One histogram value decoded byte by byte (least significant first): (name, state or reason).
std::vector<std::pair<std::string, std::string>> niciPcieHistogramDecode(uint64_t value, bool recovery);
