#pragma once
// QRIX_FUNC_CFG as the simulated firmware reads it: the function id, the enables word and the
// PCIe compliance field (the only field this firmware takes from the message).
#include <cstddef>
#include <cstdint>

#include "sim/firmware/channel/channel_messages.h"

namespace sim {

inline constexpr uint16_t QRIX_FUNC_CFG = 0x0017;

namespace FwFuncCfgRequest {
inline constexpr FwField FID{"fid", 16, 2};
inline constexpr FwField ENABLES{"enables", 108, 4};
inline constexpr FwField PCIE_COMPLIANCE{"pcie_compliance", 158, 1};
inline constexpr FwField FIELDS[] = {FID, ENABLES, PCIE_COMPLIANCE};
inline constexpr size_t MIN_LENGTH = 160;
inline constexpr uint32_t ENABLES_PCIE_COMPLIANCE = 0x1000;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwFuncCfgRequest

}  // namespace sim
