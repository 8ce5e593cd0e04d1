#pragma once
// Runs an operation on the adapters a command targets: the selected device, or with none
// selected the first function of every adapter. The device is handed to the operation; the
// selection (gPtrCurrentDevice) is never changed on the way.
#include <cstdint>
#include <functional>

struct NicDevice;

// eachAdapter: the run goes over every adapter (no device was selected).
using COMMAND_TARGET_OPERATION = std::function<uint32_t(NicDevice* device, bool eachAdapter)>;

// With a selected device: operation(selected, false). Otherwise, for each adapter in discovery
// order, "\nAdapter #%d :\n" and operation(first function, true), stopping at the first failure.
uint32_t zclRunOnTargets(NicDevice* selected, const COMMAND_TARGET_OPERATION& operation);
