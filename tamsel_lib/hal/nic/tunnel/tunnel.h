#pragma once
// Tunnel offloads of the selected function: the custom tunnel destination port per tunnel type
// (QRIX_TUNNEL_TYPE_...), the GRE offload (the port-less tunnel type) and the RSS hashing mode.
// Nothing here prints.
#include <cstdint>

struct NicTunnelPort {
  uint16_t Port = 0;
  uint8_t Flags = 0;  // QrixTunnelDstPortQueryResponse::FLAGS_...
};
uint32_t niciQueryTunnelPort(uint32_t handle, uint8_t tunnelType, NicTunnelPort* port);
// *result is the firmware's result code (QRIX_TUNNEL_RESULT_...), read when the exchange worked.
uint32_t niciAllocTunnelPort(uint32_t handle, uint8_t tunnelType, uint16_t port, uint8_t* result);
uint32_t niciFreeTunnelPort(uint32_t handle, uint8_t tunnelType, uint16_t port, uint8_t* result);

// GRE offload: the flags of its query; enabling allocates, disabling frees (*result as above).
uint32_t niciGetTunnelCfg(uint32_t handle, uint8_t* flags);
uint32_t niciSetTunnelCfg(uint32_t handle, bool enable, uint8_t* result);

// RSS hash mode flags (QRIX_RSS_HASH_...). A refusal because the link is down is the firmware
// status of command error QrixRssCfgRequest::CMD_ERR_LINK_DOWN.
uint32_t niciQueryRssMode(uint32_t handle, uint8_t* flags);
uint32_t niciConfigRssMode(uint32_t handle, uint8_t flags);
