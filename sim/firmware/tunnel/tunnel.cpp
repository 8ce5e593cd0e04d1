// Tunnel destination ports (custom VXLAN per IP version, port-less GRE) and the RSS hash mode.
//
// Result codes of allocate and free: 0 done; 1 allocate: the function holds another port of the
// type already (GRE: another function holds the adapter's GRE offload), free: the function may
// not change adapter-wide settings; 2 free: the function does not hold that port; 3 GRE is on for
// the function already.
#include "sim/firmware/tunnel/tunnel.h"

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/tunnel/tunnel_messages.h"
#include "sim/sim_host.h"

namespace sim {

void SimSeedTunnel(SimAdapter& a) {
  SimTable& t = a.Tables[TUNNEL_TABLE];
  for (size_t f = 0; f < a.Functions.size(); ++f) {
    t.Set(f, TUNNEL_VXLAN4_PORT, f == 0 ? 4789 : 0);
    t.Set(f, TUNNEL_VXLAN4_ON, f == 0 ? 1 : 0);
    t.Set(f, TUNNEL_VXLAN6_PORT, 0);
    t.Set(f, TUNNEL_VXLAN6_ON, 0);
    t.Set(f, TUNNEL_GRE_ON, 0);
    t.Set(f, TUNNEL_RSS_HASH, 0x06);
    t.Set(f, TUNNEL_ADMIN, 1);
    t.Set(f, TUNNEL_UNSUPPORTED, 0);
  }
}

namespace {

constexpr uint8_t TYPE_VXLAN_V4 = 9, TYPE_VXLAN_V6 = 12, TYPE_GRE = 17;
constexpr uint8_t RESULT_OK = 0, RESULT_IN_USE = 1, RESULT_NOT_HELD = 2, RESULT_ENABLED = 3;
constexpr uint8_t RSS_CMD_ERR_LINK_DOWN = 1;

// Column names of a tunnel type, or false for a type this firmware does not know.
bool Columns(uint64_t type, const char** port, const char** on) {
  switch (type) {
    case TYPE_VXLAN_V4: *port = TUNNEL_VXLAN4_PORT, *on = TUNNEL_VXLAN4_ON; return true;
    case TYPE_VXLAN_V6: *port = TUNNEL_VXLAN6_PORT, *on = TUNNEL_VXLAN6_ON; return true;
    case TYPE_GRE: *port = nullptr, *on = TUNNEL_GRE_ON; return true;
    default: return false;
  }
}

SimTable& Tunnel(FwExchange& ex) { return ex.Adapter->Tables[TUNNEL_TABLE]; }

// False (and the exchange failed) when the function's firmware lacks the tunnel requests.
bool Offered(FwExchange& ex) {
  if (Tunnel(ex).Get(ex.FunctionIndex, TUNNEL_UNSUPPORTED) == 0) return true;
  ex.Fail(FW_ERR_UNSUPPORTED);
  return false;
}

void PortQuery(FwExchange& ex) {
  const char *port, *on;
  if (!Offered(ex)) return;
  if (!Columns(Get(ex.Request, FwTunnelDstPortQueryRequest::TUNNEL_TYPE), &port, &on))
    return ex.Fail(FW_ERR_INVALID_PARAMS);
  const SimTable& t = Tunnel(ex);
  bool device = false;
  for (size_t f = 0; f < ex.Adapter->Functions.size(); ++f) device = device || t.Get(f, on) != 0;
  const bool self = t.Get(ex.FunctionIndex, on) != 0;
  namespace R = FwTunnelDstPortQueryResponse;
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::DEST_PORT, port != nullptr && self ? t.Get(ex.FunctionIndex, port) : 0);
  Put(ex.Response, R::FLAGS, (device ? 1 : 0) | (self ? 2 : 0));
}

uint8_t Allocate(FwExchange& ex, const char* port, const char* on, uint64_t value) {
  SimTable& t = Tunnel(ex);
  if (port == nullptr) {
    if (t.Get(ex.FunctionIndex, on) != 0) return RESULT_ENABLED;
    for (size_t f = 0; f < ex.Adapter->Functions.size(); ++f)
      if (t.Get(f, on) != 0) return RESULT_IN_USE;
  } else {
    if (t.Get(ex.FunctionIndex, on) != 0)
      return t.Get(ex.FunctionIndex, port) == value ? RESULT_OK : RESULT_IN_USE;
    t.Set(ex.FunctionIndex, port, value);
  }
  t.Set(ex.FunctionIndex, on, 1);
  return RESULT_OK;
}

uint8_t Free(FwExchange& ex, const char* port, const char* on, uint64_t value) {
  SimTable& t = Tunnel(ex);
  if (t.Get(ex.FunctionIndex, TUNNEL_ADMIN, 1) == 0) return RESULT_IN_USE;
  if (t.Get(ex.FunctionIndex, on) == 0 || (port != nullptr && t.Get(ex.FunctionIndex, port) != value))
    return RESULT_NOT_HELD;
  t.Set(ex.FunctionIndex, on, 0);
  if (port != nullptr) t.Set(ex.FunctionIndex, port, 0);
  return RESULT_OK;
}

template <bool kAllocate>
void PortChange(FwExchange& ex) {
  const char *port, *on;
  if (!Offered(ex)) return;
  if (!Columns(Get(ex.Request, FwTunnelDstPortRequest::TUNNEL_TYPE), &port, &on)) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const uint64_t value = Get(ex.Request, FwTunnelDstPortRequest::DEST_PORT);
  const uint8_t result = kAllocate ? Allocate(ex, port, on, value) : Free(ex, port, on, value);
  if (result == RESULT_OK) ex.Host->MarkAdapter(*ex.Adapter);
  if (kAllocate) {
    ex.Respond(FwTunnelDstPortAllocResponse::LENGTH);
    Put(ex.Response, FwTunnelDstPortAllocResponse::RESULT, result);
  } else {
    ex.Respond(FwTunnelDstPortFreeResponse::LENGTH);
    Put(ex.Response, FwTunnelDstPortFreeResponse::RESULT, result);
  }
}

void RssQcfg(FwExchange& ex) {
  if (!Offered(ex)) return;
  if (Get(ex.Request, FwRssQcfgRequest::CONTEXT) != 0xFFFF) return ex.Fail(FW_ERR_INVALID_PARAMS);
  ex.Respond(FwRssQcfgResponse::LENGTH);
  Put(ex.Response, FwRssQcfgResponse::HASH_MODE_FLAGS, Tunnel(ex).Get(ex.FunctionIndex, TUNNEL_RSS_HASH));
}

void RssCfg(FwExchange& ex) {
  namespace Q = FwRssCfgRequest;
  if (!Offered(ex)) return;
  const uint64_t flags = Get(ex.Request, Q::HASH_MODE_FLAGS);
  if (Get(ex.Request, Q::FUNCTION_REF) != 0xFFFF || Get(ex.Request, Q::CONTEXT) != 0xFFFF ||
      (flags != 0x06 && flags != 0x18))
    return ex.Fail(FW_ERR_INVALID_PARAMS);
  if (ex.Adapter->Ports().Get(ex.Function().Port, PORT_LINK_STATE) != 2)
    return ex.Fail(FW_ERR_FAIL, RSS_CMD_ERR_LINK_DOWN);
  Tunnel(ex).Set(ex.FunctionIndex, TUNNEL_RSS_HASH, flags);
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

const FwRequestRow kRows[] = {
    {QRIX_TUNNEL_DST_PORT_QUERY, "tunnel destination port query", FwTunnelDstPortQueryRequest::MIN_LENGTH, PortQuery},
    {QRIX_TUNNEL_DST_PORT_ALLOC, "tunnel destination port allocate", FwTunnelDstPortRequest::MIN_LENGTH,
     PortChange<true>},
    {QRIX_TUNNEL_DST_PORT_FREE, "tunnel destination port free", FwTunnelDstPortRequest::MIN_LENGTH, PortChange<false>},
    {QRIX_RSS_QCFG, "RSS configuration query", FwRssQcfgRequest::MIN_LENGTH, RssQcfg},
    {QRIX_RSS_CFG, "RSS configuration", FwRssCfgRequest::MIN_LENGTH, RssCfg},
};

}  // namespace

std::span<const FwRequestRow> FwTunnelRequests() { return kRows; }

}  // namespace sim
