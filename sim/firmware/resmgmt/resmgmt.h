#pragma once
// The firmware's side of resource management: the per-PF resource options (bandwidth shares in
// hundredths of a percent, RoCE share, completion rings, VF reservation strategy, RDMA support)
// are plain NVM options, one instance per PF (index 0 = PF 0..N-1). This adds their factory
// values and two modes of the option store, set in the adapter's "resmgmt" table (row 0):
//   deny_get=1, deny_set=1  reads or writes of these options (801-813, 161, 506) answer error
//                           code 3 (no administrative access)
//   flush_fails=1           every NVM flush fails (error code 1)
#include <cstdint>

#include "sim/sim_state.h"

namespace sim {

struct FwExchange;

inline constexpr const char* RESMGMT_TABLE = "resmgmt";
inline constexpr const char* RESMGMT_DENY_GET = "deny_get";
inline constexpr const char* RESMGMT_DENY_SET = "deny_set";
inline constexpr const char* RESMGMT_FLUSH_FAILS = "flush_fails";

// Every PF gets the symmetric share (100 / PFs) as its minimum and maximum, the maximal
// strategy, RDMA support, and no completion-ring limit of its own; the RoCE share on the chips
// that keep one (before generation 5).
void SimSeedResources(SimAdapter& a);

// True (and the exchange failed) when a mode refuses this option transfer or flush.
bool FwOptionAccessRefused(FwExchange& ex, bool set);
bool FwFlushRefused(FwExchange& ex);

}  // namespace sim
