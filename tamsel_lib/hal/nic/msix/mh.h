#pragma once
// Multi-host PF allocation: how many PFs each of the four PCIe endpoints of a multi-host adapter
// gets. Elements 1 to 4 of option 163 hold the counts of endpoints 0 to 3 (element 0 is kept 0);
// option 666 says whether the host can use the allocation at all (0: it cannot).
#include <cstdint>

#include "tamsel_lib/hal/nic/nvm/nvm_options.h"

constexpr uint16_t MH_OPT_PF_ALLOCATION = 163;
constexpr uint16_t MH_OPT_BIFURCATION_METHOD = 666;
constexpr uint32_t MH_ENDPOINTS = 4;
constexpr uint32_t MH_MAX_PFS_PER_ENDPOINT = 2;

// The PF counts of endpoints 0 to 3.
uint32_t niciMhReadAllocation(const NvmOptionDevice& device, uint32_t (&counts)[MH_ENDPOINTS]);
// The bifurcation method (0: no multi-host allocation on this host).
uint32_t niciMhBifurcationMethod(const NvmOptionDevice& device, uint64_t* method);
// Writes element 0 = 0 and the four counts, then flushes once. A write or the flush that fails
// puts the elements back as they were (messages say whether that worked).
uint32_t niciMhWriteAllocation(const NvmOptionDevice& device, const uint32_t (&counts)[MH_ENDPOINTS],
                               NvmOptionMessages* messages);
