#pragma once
// The simulated adapter's QoS and congestion control state, kept in its tables:
//
//   qos            one row per port: the queue configuration (max_queues, qid<i>, prof<i>), the
//                  priority-to-queue map (pri<p>), the PFC bitmap (pfc), the queue bandwidth
//                  entries (bw<k>_qid, bw<k>_min, bw<k>_max, bw<k>_tsa, bw<k>_lvl, bw<k>_weight),
//                  the queues a CoSQ state may use (cosq_queues, default max_queues), the
//                  run-time CoSQ state (rx_state, rx_mode, tx_state), the rules' inputs
//                  (interfaces_up, roce), the DCBX table's announced count (dcbx_count, when it
//                  differs from the rows) and the pacing profile (pacing_capable, pacing_profile)
//   qos_dscp_p<p> port p's DSCP table, one row per entry (dscp, mask, pri)
//   qos_app_p<p>  port p's DCBX application table, one row per entry (protocol, selector, priority)
//   nvm_unset      (sim_state.h) the congestion control options that read as not configured
//   dyncc          one row: cfg_limit (the firmware's table buffer, bytes), and what the last
//                  accepted request carried (calls, arg_len, cfg_len); the bytes themselves are
//                  kept as bytes.dyncc.args and bytes.dyncc.cfg
#include <cstddef>
#include <string>

#include "sim/sim_state.h"

namespace sim {

inline constexpr const char* QOS_TABLE = "qos";
inline constexpr const char* DYNCC_TABLE = "dyncc";
std::string QosDscpTable(size_t port);
std::string QosAppTable(size_t port);

// The DCB setup of a fresh adapter: 8 priorities over 4 TCs with PFC on priority 3 (TC 1, the
// lossless one), ETS weights, a rate limit on TC 3, a DSCP map and two application entries;
// the persistent CoSQ options and the congestion control options of each port.
void SimSeedQos(SimAdapter& a);

}  // namespace sim
