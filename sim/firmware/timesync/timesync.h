#pragma once
// The adapter's time-synchronization state (timesync.cpp), table "timesync", row 0: the
// capabilities ("ptp_ext", "synce"), the PHC configuration ("period", "up_time", "dll_source",
// "dll_frequency"), the PTP roles as function ids ("primary", "secondary", "last", "second_last",
// "failed_from", "failed_to"; 0xFFFF none) with "failover_time", SyncE ("synce_profile",
// "synce_primary", "synce_secondary") and the TSIO pins ("pin<n>_on", "pin<n>_usage").
// Table "sriov", one row per PF: "first_vf_id" and "active_vfs".
#include <cstddef>
#include <cstdint>

#include "sim/sim_state.h"

namespace sim {

inline constexpr const char* TIMESYNC_TABLE = "timesync";
inline constexpr const char* SRIOV_TABLE = "sriov";
inline constexpr const char* SRIOV_FIRST_VF_ID = "first_vf_id";
inline constexpr const char* SRIOV_ACTIVE_VFS = "active_vfs";

// QRIX_FUNC_QCAPS bits and fields of the function.
uint32_t SimTimesyncQcapsFlags(const SimAdapter& a);      // FLAGS bit 2
uint32_t SimTimesyncQcapsFlagsExt2(const SimAdapter& a);  // FLAGS_EXT2 bit 7
uint16_t SimFirstVfId(const SimAdapter& a, size_t function);
uint16_t SimActiveVfs(const SimAdapter& a, size_t function);

// The preset's starting state: PTP roles with a fail-over on record, SyncE on generation 6,
// three of the four pins in use, and VFs on the first two PFs.
void SimSeedTimesync(SimAdapter& a);

}  // namespace sim
