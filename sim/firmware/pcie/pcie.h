#pragma once
// The PCIe compliance mode of each function (pcie.cpp): table "pcie_compliance", one row per
// function, columns "capable" (the function has the mode), "state" (the configured mode the
// configuration query reports) and "active" (the mode in effect since the last reset).
#include <cstddef>
#include <cstdint>

#include "sim/sim_state.h"

namespace sim {

inline constexpr const char* PCIE_COMPLIANCE_TABLE = "pcie_compliance";
inline constexpr const char* PCIE_COMPLIANCE_CAPABLE = "capable";
inline constexpr const char* PCIE_COMPLIANCE_STATE = "state";
inline constexpr const char* PCIE_COMPLIANCE_ACTIVE = "active";

// FLAGS_EXT3 bit of QRIX_FUNC_QCAPS.
inline constexpr uint32_t FW_QCAPS_EXT3_PCIE_COMPLIANCE = 1u << 8;

bool SimPcieComplianceCapable(const SimAdapter& a, size_t function);
uint8_t SimPcieComplianceState(const SimAdapter& a, size_t function);
// A firmware reset: the configured mode becomes the one in effect.
void SimPcieComplianceReset(SimAdapter& a);
// The preset's starting state: generation 5 and later have the mode, off.
void SimSeedPcieCompliance(SimAdapter& a);

}  // namespace sim
