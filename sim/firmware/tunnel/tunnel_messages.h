#pragma once
// The tunnel destination port and RSS messages as the simulated firmware reads and answers them.
#include <cstddef>
#include <cstdint>

#include "sim/firmware/channel/channel_messages.h"

namespace sim {

inline constexpr uint16_t QRIX_RSS_CFG = 0x0046;
inline constexpr uint16_t QRIX_RSS_QCFG = 0x0047;
inline constexpr uint16_t QRIX_TUNNEL_DST_PORT_QUERY = 0x00A0;
inline constexpr uint16_t QRIX_TUNNEL_DST_PORT_ALLOC = 0x00A1;
inline constexpr uint16_t QRIX_TUNNEL_DST_PORT_FREE = 0x00A2;

namespace FwTunnelDstPortQueryRequest {
inline constexpr FwField TUNNEL_TYPE{"tunnel_type", 16, 1};
inline constexpr FwField FIELDS[] = {TUNNEL_TYPE};
inline constexpr size_t MIN_LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwTunnelDstPortQueryRequest

namespace FwTunnelDstPortQueryResponse {
inline constexpr FwField DEST_PORT{"tunnel_dst_port", 10, 2};
inline constexpr FwField FLAGS{"flags", 13, 1};  // bit 0 on for the device, bit 1 for the function
inline constexpr FwField FIELDS[] = {DEST_PORT, FLAGS};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwTunnelDstPortQueryResponse

namespace FwTunnelDstPortRequest {
inline constexpr FwField TUNNEL_TYPE{"tunnel_type", 16, 1};
inline constexpr FwField DEST_PORT{"tunnel_dst_port", 18, 2};
inline constexpr FwField FIELDS[] = {TUNNEL_TYPE, DEST_PORT};
inline constexpr size_t MIN_LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwTunnelDstPortRequest

namespace FwTunnelDstPortAllocResponse {
inline constexpr FwField RESULT{"result", 10, 1};
inline constexpr FwField FIELDS[] = {RESULT};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwTunnelDstPortAllocResponse

namespace FwTunnelDstPortFreeResponse {
inline constexpr FwField RESULT{"result", 8, 1};
inline constexpr FwField FIELDS[] = {RESULT};
inline constexpr size_t LENGTH = 16;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwTunnelDstPortFreeResponse

namespace FwRssQcfgRequest {
inline constexpr FwField CONTEXT{"context_ref", 16, 2};
inline constexpr FwField FIELDS[] = {CONTEXT};
inline constexpr size_t MIN_LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwRssQcfgRequest

namespace FwRssQcfgResponse {
inline constexpr FwField HASH_MODE_FLAGS{"hash_mode_flags", 56, 1};
inline constexpr FwField FIELDS[] = {HASH_MODE_FLAGS};
inline constexpr size_t LENGTH = 64;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwRssQcfgResponse

namespace FwRssCfgRequest {
inline constexpr FwField FUNCTION_REF{"function_ref", 20, 2};
inline constexpr FwField HASH_MODE_FLAGS{"hash_mode_flags", 23, 1};
inline constexpr FwField CONTEXT{"context_ref", 40, 2};
inline constexpr FwField FIELDS[] = {FUNCTION_REF, HASH_MODE_FLAGS, CONTEXT};
inline constexpr size_t MIN_LENGTH = 48;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwRssCfgRequest

}  // namespace sim
