#pragma once
// The tunnel offloads of each function (tunnel.cpp): table "tunnel", one row per function, with
// the custom VXLAN ports ("vxlan4_port"/"vxlan4_on", "vxlan6_port"/"vxlan6_on"), the GRE offload
// ("gre_on"), the RSS hash mode flags ("rss_hash"), whether the function may change adapter-wide
// settings ("admin", 1 unless set) and whether its firmware lacks the requests ("unsupported").
// The RSS configuration is refused while the function's port link is not up.
#include "sim/sim_state.h"

namespace sim {

inline constexpr const char* TUNNEL_TABLE = "tunnel";
inline constexpr const char* TUNNEL_VXLAN4_PORT = "vxlan4_port";
inline constexpr const char* TUNNEL_VXLAN4_ON = "vxlan4_on";
inline constexpr const char* TUNNEL_VXLAN6_PORT = "vxlan6_port";
inline constexpr const char* TUNNEL_VXLAN6_ON = "vxlan6_on";
inline constexpr const char* TUNNEL_GRE_ON = "gre_on";
inline constexpr const char* TUNNEL_RSS_HASH = "rss_hash";
inline constexpr const char* TUNNEL_ADMIN = "admin";
inline constexpr const char* TUNNEL_UNSUPPORTED = "unsupported";

// The preset's starting state: the standard VXLAN port on the first function's IPv4 type, inner
// hashing everywhere.
void SimSeedTunnel(SimAdapter& a);

}  // namespace sim
