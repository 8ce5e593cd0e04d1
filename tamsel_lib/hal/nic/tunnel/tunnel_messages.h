#pragma once
// Messages of the tunnel offloads: the custom tunnel destination port (query, allocate, free)
// and the RSS hashing mode (query, configure).
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Request types of this area (their rows: tunnel/tunnel_requests.cpp). ----
constexpr uint16_t QRIX_RSS_CFG = 0x0046;
constexpr uint16_t QRIX_RSS_QCFG = 0x0047;
constexpr uint16_t QRIX_TUNNEL_DST_PORT_QUERY = 0x00A0;
constexpr uint16_t QRIX_TUNNEL_DST_PORT_ALLOC = 0x00A1;
constexpr uint16_t QRIX_TUNNEL_DST_PORT_FREE = 0x00A2;

// Tunnel types of the destination port requests.
constexpr uint8_t QRIX_TUNNEL_TYPE_VXLAN_V4 = 9;
constexpr uint8_t QRIX_TUNNEL_TYPE_VXLAN_V6 = 12;
constexpr uint8_t QRIX_TUNNEL_TYPE_GRE = 17;  // GRE without a UDP port

namespace QrixTunnelDstPortQueryRequest {
inline constexpr QrixField TUNNEL_TYPE{"tunnel_type", 16, 1};
inline constexpr QrixField FIELDS[] = {TUNNEL_TYPE};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixTunnelDstPortQueryRequest

namespace QrixTunnelDstPortQueryResponse {
inline constexpr QrixField DEST_PORT{"tunnel_dst_port", 10, 2};  // as the host's little-endian value
inline constexpr QrixField FLAGS{"flags", 13, 1};
inline constexpr QrixField FIELDS[] = {DEST_PORT, FLAGS};
constexpr size_t SIZE = 16;
constexpr uint8_t FLAGS_DEVICE_ENABLED = 0x01;    // tunnel parsing on for the device
constexpr uint8_t FLAGS_FUNCTION_ENABLED = 0x02;  // and for this function
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixTunnelDstPortQueryResponse

// Allocate and free send the same request.
namespace QrixTunnelDstPortRequest {
inline constexpr QrixField TUNNEL_TYPE{"tunnel_type", 16, 1};
inline constexpr QrixField DEST_PORT{"tunnel_dst_port", 18, 2};
inline constexpr QrixField FIELDS[] = {TUNNEL_TYPE, DEST_PORT};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixTunnelDstPortRequest

namespace QrixTunnelDstPortAllocResponse {
inline constexpr QrixField RESULT{"result", 10, 1};
inline constexpr QrixField FIELDS[] = {RESULT};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixTunnelDstPortAllocResponse

namespace QrixTunnelDstPortFreeResponse {
inline constexpr QrixField RESULT{"result", 8, 1};
inline constexpr QrixField FIELDS[] = {RESULT};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixTunnelDstPortFreeResponse

// Result codes of allocate and free.
constexpr uint8_t QRIX_TUNNEL_RESULT_OK = 0;
constexpr uint8_t QRIX_TUNNEL_RESULT_ALLOCATED = 1;  // allocate: in use; free: no admin privileges
constexpr uint8_t QRIX_TUNNEL_RESULT_ENABLED = 3;    // the tunnel type is enabled already

// RSS hash mode flags.
constexpr uint8_t QRIX_RSS_HASH_INNER = 0x06;
constexpr uint8_t QRIX_RSS_HASH_OUTER = 0x18;

namespace QrixRssQcfgRequest {
inline constexpr QrixField CONTEXT{"context_ref", 16, 2};  // 0xFFFF: the function's default
inline constexpr QrixField FIELDS[] = {CONTEXT};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixRssQcfgRequest

namespace QrixRssQcfgResponse {
inline constexpr QrixField HASH_MODE_FLAGS{"hash_mode_flags", 56, 1};
inline constexpr QrixField FIELDS[] = {HASH_MODE_FLAGS};
constexpr size_t SIZE = 64;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixRssQcfgResponse

namespace QrixRssCfgRequest {
inline constexpr QrixField FUNCTION_REF{"function_ref", 20, 2};  // 0xFFFF: the caller's
inline constexpr QrixField HASH_MODE_FLAGS{"hash_mode_flags", 23, 1};
inline constexpr QrixField CONTEXT{"context_ref", 40, 2};  // 0xFFFF: the function's default
inline constexpr QrixField FIELDS[] = {FUNCTION_REF, HASH_MODE_FLAGS, CONTEXT};
constexpr size_t SIZE = 48;
constexpr uint8_t CMD_ERR_LINK_DOWN = 1;  // the interface link is down
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixRssCfgRequest
