#pragma once
// The simulated firmware's runtime state beside the NVM: the reset counter and the live patches
// of each firmware target (fw_reset_patch.cpp).
#include <cstdint>

#include "sim/sim_state.h"

namespace sim {

// Table "livepatch": row 0 holds "capable"; rows 1 and 2 are the firmware targets.
inline constexpr const char* LIVEPATCH_TABLE = "livepatch";
inline constexpr const char* LIVEPATCH_CAPABLE = "capable";
inline constexpr const char* LIVEPATCH_INSTALLED = "installed";
inline constexpr const char* LIVEPATCH_ACTIVE = "active";
inline constexpr const char* LIVEPATCH_NVM_VERSION = "nvm_version";        // packed a.b.c.d
inline constexpr const char* LIVEPATCH_ACTIVE_VERSION = "active_version";  // packed a.b.c.d
inline constexpr uint32_t SIM_LIVEPATCH_MAX_SIZE = 1u << 20;

// Where the firmware keeps its reset counter: a BAR0 register from generation 5, a word of chip
// memory before.
inline constexpr uint32_t SIM_RESET_COUNTER_BAR0 = 0x1C8;
inline constexpr uint32_t SIM_RESET_COUNTER_CHIP_ADDRESS = 0x2A0140;
// The error recovery counter beside it. Third-generation firmware counts recoveries only when
// row 0 of the "error_recovery" table has "capable" (1 unless set).
inline constexpr uint32_t SIM_RECOVERY_COUNTER_BAR0 = 0x1CC;
inline constexpr uint32_t SIM_RECOVERY_COUNTER_CHIP_ADDRESS = 0x2A0144;
inline constexpr const char* ERROR_RECOVERY_TABLE = "error_recovery";
inline constexpr const char* ERROR_RECOVERY_CAPABLE = "capable";

// The preset's starting state of a new adapter.
void SeedFirmwareRuntime(SimAdapter& a);

}  // namespace sim
