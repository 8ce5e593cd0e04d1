#include "tamsel_lib/hal/nic/tunnel/tunnel.h"

#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/tunnel/tunnel_messages.h"

namespace {

constexpr uint16_t kSelf = 0xFFFF;

uint32_t PortRequest(uint32_t handle, uint16_t type, uint8_t tunnelType, uint16_t port, const QrixField& resultField,
                     size_t responseSize, uint8_t* result) {
  namespace Q = QrixTunnelDstPortRequest;
  if (result == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  QrixExchange ex(handle, type, Q::SIZE, responseSize);
  ex.Put(Q::TUNNEL_TYPE, tunnelType);
  ex.Put(Q::DEST_PORT, port);
  uint32_t status = ex.Send();
  *result = ex.Get8(resultField);
  if (status == 0) status = ex.ReadStatus();
  return status;
}

}  // namespace

uint32_t niciQueryTunnelPort(uint32_t handle, uint8_t tunnelType, NicTunnelPort* port) {
  namespace R = QrixTunnelDstPortQueryResponse;
  if (port == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  *port = {};
  QrixExchange ex(handle, QRIX_TUNNEL_DST_PORT_QUERY, QrixTunnelDstPortQueryRequest::SIZE, R::SIZE);
  ex.Put(QrixTunnelDstPortQueryRequest::TUNNEL_TYPE, tunnelType);
  uint32_t status = ex.Send();
  const uint16_t value = ex.Get16(R::DEST_PORT);
  const uint8_t flags = ex.Get8(R::FLAGS);
  if (status == 0) status = ex.ReadStatus();
  if (status != 0) return status;
  *port = {value, flags};
  return 0;
}

uint32_t niciAllocTunnelPort(uint32_t handle, uint8_t tunnelType, uint16_t port, uint8_t* result) {
  return PortRequest(handle, QRIX_TUNNEL_DST_PORT_ALLOC, tunnelType, port, QrixTunnelDstPortAllocResponse::RESULT,
                     QrixTunnelDstPortAllocResponse::SIZE, result);
}

uint32_t niciFreeTunnelPort(uint32_t handle, uint8_t tunnelType, uint16_t port, uint8_t* result) {
  return PortRequest(handle, QRIX_TUNNEL_DST_PORT_FREE, tunnelType, port, QrixTunnelDstPortFreeResponse::RESULT,
                     QrixTunnelDstPortFreeResponse::SIZE, result);
}

uint32_t niciGetTunnelCfg(uint32_t handle, uint8_t* flags) {
  if (flags == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  NicTunnelPort port;
  const uint32_t status = niciQueryTunnelPort(handle, QRIX_TUNNEL_TYPE_GRE, &port);
  *flags = port.Flags;
  return status;
}

uint32_t niciSetTunnelCfg(uint32_t handle, bool enable, uint8_t* result) {
  return enable ? niciAllocTunnelPort(handle, QRIX_TUNNEL_TYPE_GRE, 0, result)
                : niciFreeTunnelPort(handle, QRIX_TUNNEL_TYPE_GRE, 0, result);
}

uint32_t niciQueryRssMode(uint32_t handle, uint8_t* flags) {
  if (flags == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  *flags = 0;
  QrixExchange ex(handle, QRIX_RSS_QCFG, QrixRssQcfgRequest::SIZE, QrixRssQcfgResponse::SIZE);
  ex.Put(QrixRssQcfgRequest::CONTEXT, kSelf);
  uint32_t status = ex.Send();
  const uint8_t value = ex.Get8(QrixRssQcfgResponse::HASH_MODE_FLAGS);
  if (status == 0) status = ex.ReadStatus();
  if (status == 0) *flags = value;
  return status;
}

uint32_t niciConfigRssMode(uint32_t handle, uint8_t flags) {
  namespace Q = QrixRssCfgRequest;
  QrixExchange ex(handle, QRIX_RSS_CFG, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::FUNCTION_REF, kSelf);
  ex.Put(Q::HASH_MODE_FLAGS, flags);
  ex.Put(Q::CONTEXT, kSelf);
  return ex.Send();
}
