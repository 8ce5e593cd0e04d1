// The tunnel requests: custom destination ports and the RSS hashing mode.
#include <span>

#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/tunnel/tunnel_messages.h"

namespace {

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_RSS_CFG), .CmdErrs = {{1, 14}}},
    {QRIX_ROW(QRIX_RSS_QCFG), .CmdErrs = {{1, 3}}},
    {QRIX_ROW(QRIX_TUNNEL_DST_PORT_QUERY)},
    {QRIX_ROW(QRIX_TUNNEL_DST_PORT_ALLOC)},
    {QRIX_ROW(QRIX_TUNNEL_DST_PORT_FREE)},
};

}  // namespace

std::span<const QrixRequestRow> QrixTunnelRequests() { return kRequests; }
