#pragma once
// The PCIe compliance mode of the selected function: whether it has one and its state, and the
// setting that takes effect after the next system reboot. Nothing here prints.
#include <cstdint>

struct NicPcieCompliance {
  bool Supported = false;  // the function has a compliance mode
  bool Enabled = false;    // its configured state (meaningful when supported)
};

// QRIX_FUNC_QCAPS, then (when supported) QRIX_FUNC_QCFG. *step says which request failed:
// 1 the capabilities, 2 the configuration.
uint32_t niciGetPcieCompliance(uint32_t handle, NicPcieCompliance* state, uint32_t* step);

// QRIX_FUNC_CFG with the compliance field: 1 enables, 0 disables.
uint32_t niciSetPcieCompliance(uint32_t handle, uint8_t enable);
