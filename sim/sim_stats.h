#pragma once
// The statistics the simulated firmware keeps for its ports and functions. Every counter is
// derived from a read count: each statistics read of a port or function advances it by one, so
// two runs of a command see movement and the same history gives the same numbers. A port clear
// sets the port's count back to 0, so the next read shows zeros. Counters of a trouble the
// health checks look for stay 0 unless their column says how much they grow per read; a trouble
// goes on between reads, so even the first read after a clear shows it once.
//
//   velmar-sim set adapter0 table.port_stats.0.discards=5     receive discards on port 0
//   velmar-sim set adapter0 table.pcie.0.errors=2             PCIe errors on function 0
#include <cstddef>
#include <cstdint>

#include "sim/sim_state.h"

namespace sim {

// One row per port.
inline constexpr const char* PORT_STATS_TABLE = "port_stats";
inline constexpr const char* STATS_READS = "reads";                   // reads since the last clear
inline constexpr const char* PORT_STATS_CLEARS = "clears";            // clears so far (clear sequence)
inline constexpr const char* PORT_STATS_DISCARDS = "discards";        // receive discards per read
inline constexpr const char* PORT_STATS_CRC_ERRORS = "crc_errors";    // FCS/CRC error frames per read
inline constexpr const char* PORT_STATS_FEC_CORRECTED = "fec_corrected";        // corrected blocks per read
inline constexpr const char* PORT_STATS_FEC_UNCORRECTABLE = "fec_uncorrectable";  // per read
inline constexpr const char* PORT_STATS_LINK_DOWN = "link_down_events";          // a count, not a rate

// One row per PCI function.
inline constexpr const char* FUNC_STATS_TABLE = "func_stats";
inline constexpr const char* FUNC_STATS_RING_DISCARDS = "ring_discards";  // per read
inline constexpr const char* FUNC_STATS_ADAPTIVE_QOS = "adaptive_qos";    // 0: no adaptive QoS statistics

// One row per PCI function: the PCIe block and the generic statistics.
inline constexpr const char* PCIE_TABLE = "pcie";
inline constexpr const char* PCIE_ERRORS = "errors";              // receiver, DLLP and TLP errors per read
inline constexpr const char* PCIE_LOW_CREDITS = "low_credits";    // 1: flow control credits run low
inline constexpr const char* PCIE_CACHE_MISSES = "cache_misses";  // context cache misses per read
inline constexpr const char* PCIE_LTSSM_LOW = "ltssm_low";        // histogram bytes, least significant first
inline constexpr const char* PCIE_LTSSM_HIGH = "ltssm_high";
inline constexpr const char* PCIE_RECOVERY = "recovery";
inline constexpr const char* PCIE_FILLED = "filled";              // size the firmware reports (0: what it wrote)
inline constexpr const char* PCIE_WIDTH = "width";                // negotiated lanes (default: the maximum, 16)
inline constexpr const char* PCIE_SPEED = "speed";                // negotiated speed code 1-5 (default: the maximum)

// Bit of the port PHY capabilities: the PFC advanced statistics are answered.
inline constexpr uint32_t PORT_CAPS_PFC_ADV_STATS = 1u << 5;

// Fills the statistics state of a new adapter.
void SimSeedStats(SimAdapter& a);

}  // namespace sim
