#pragma once
// Messages of the function's PCIe compliance mode: the capability bit of QRIX_FUNC_QCAPS, the
// state in QRIX_FUNC_QCFG (channel/channel_messages.h) and the function configuration that sets it.
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Request types of this area (their rows: pcie/pcie_requests.cpp). ----
constexpr uint16_t QRIX_FUNC_CFG = 0x0017;

// FLAGS_EXT3 bit of QRIX_FUNC_QCAPS: the function has a PCIe compliance mode.
constexpr uint32_t QRIX_FUNC_QCAPS_FLAGS_EXT3_PCIE_COMPLIANCE = 1u << 8;

// ---- QRIX_FUNC_CFG: the function's configuration; only the compliance field is sent. ----
namespace QrixFuncCfgRequest {
inline constexpr QrixField FID{"fid", 16, 2};  // 0xFFFF: the caller's own function
inline constexpr QrixField ENABLES{"enables", 108, 4};
inline constexpr QrixField PCIE_COMPLIANCE{"pcie_compliance", 158, 1};  // 1 enable, 0 disable
inline constexpr QrixField FIELDS[] = {FID, ENABLES, PCIE_COMPLIANCE};
constexpr size_t SIZE = 160;
constexpr uint16_t FID_SELF = 0xFFFF;
constexpr uint32_t ENABLES_PCIE_COMPLIANCE = 0x1000;  // the compliance field is valid
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixFuncCfgRequest
