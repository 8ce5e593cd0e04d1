#pragma once
// Whether the function's port is shared with other hosts or functions, as its NVM options and
// function configuration say.
#include <cstdint>

// Clearing refused with error code 0xFFFF: whether the port is shared (multi-host or
// multi-root host, NIC partitioning, or virtual functions configured), which is why a firmware
// refuses the clear. *known is false when the answer could not be read.
uint32_t niciPortCountersShared(uint32_t handle, bool* shared, bool* known);
