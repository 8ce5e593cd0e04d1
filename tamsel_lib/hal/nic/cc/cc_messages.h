#pragma once
// The dynamic congestion control request: the argument block travels in the request, the
// configuration tables in a host buffer (host to device).
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Request types of this area (their rows: cc/cc_requests.cpp). ----
constexpr uint16_t QRIX_DYNAMIC_CC_CFG = 0x025E;

namespace QrixDynamicCcCfgRequest {
inline constexpr QrixField ARGS{"args", 16, 40};
inline constexpr QrixField ARG_LEN{"arg_len", 56, 4};
inline constexpr QrixField CFG_LEN{"cfg_len", 60, 4};
inline constexpr QrixField CFG_HOST_ADDR{"cfg_host_addr", 64, 8};
inline constexpr QrixField FIELDS[] = {ARGS, ARG_LEN, CFG_LEN, CFG_HOST_ADDR};
constexpr size_t SIZE = 72;
constexpr size_t ARGS_MAX = 40;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixDynamicCcCfgRequest

// Command-specific errors of the request.
constexpr uint8_t QRIX_DYNAMIC_CC_ERR_ARG_LENGTH = 1;
constexpr uint8_t QRIX_DYNAMIC_CC_ERR_CFG_LENGTH = 2;
constexpr uint8_t QRIX_DYNAMIC_CC_ERR_ARG_DATA = 3;
constexpr uint8_t QRIX_DYNAMIC_CC_ERR_CFG_DATA = 4;
