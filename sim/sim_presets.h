#pragma once
// Presets: whole simulated hosts to start from.
//   default  four adapters (ARDEN2, ARDEN, BELMOT, CALDER+), two to four functions each
//   single   one ARDEN2 adapter with two functions
//   large    64 adapters of four functions (256 functions), for benchmarks
//   twins    two ARDEN2 adapters of the same board, two functions each
#include <string>
#include <vector>

#include "sim/sim_state.h"

namespace sim {

std::vector<std::string> PresetNames();
bool BuildPreset(const std::string& name, SimHostState& out, std::string& error);

// One adapter of a board with `functions` functions on `bus`, with its flash image built.
// `ordinal` makes its MAC addresses, serial number and ids unique on the host.
bool BuildAdapter(uint16_t deviceId, uint32_t ordinal, uint8_t bus, uint32_t functions, uint32_t nvramSize,
                  SimAdapter& out, std::string& error);
// A flash image holding the adapter's firmware items, package log, VPD, FRU and configuration.
bool BuildNvmImage(SimAdapter& a, std::string& error);
// Gives every function of the host its unique names (instance names, driver keys, interface names).
void NameFunctions(SimHostState& state);

}  // namespace sim

namespace sim {
// Writes a new host made from the preset into `dir` (no faults, empty request log).
uint32_t CreateHostFromPreset(const std::string& dir, const std::string& preset, std::string& error);
}  // namespace sim
