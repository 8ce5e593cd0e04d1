#pragma once
// Hosts that exercise device discovery: adapters grouped across buses, a function served by
// another vendor's driver, an unsupported device id, an unreadable base MAC option, a degraded
// and a firmware-down adapter.
//
//   discovery  adapter0  ARDEN2 (6A10), 3 functions on bus 3, healthy
//              adapter1  ARDEN (5A08), function 0 on bus 5 and function 1 on bus 6, one serial
//              adapter2  BELMOT (4B07), 2 functions served by another vendor's driver
//              adapter3  device id 7F01 (not a supported id), 1 function
//              adapter4  ARDEN2 (6A11), 2 functions, option 1 (base MAC) fails
//              adapter5  ARDEN (5A09), 1 function, firmware image needs a sync (degraded)
//              adapter6  CALDER+ (3C04), 1 function, firmware not running
//   pair       two healthy ARDEN (5A08) adapters of one function each (selection tests)
//   crowded    65 ARDEN (5A08) adapters of four functions: 260 functions, beyond the 256 that
//              discovery keeps serial numbers for
#include <string>
#include <vector>

#include "sim/sim_faults.h"
#include "sim/sim_state.h"

namespace sim {

std::vector<std::string> DiscoveryPresetNames();
bool BuildDiscoveryPreset(const std::string& name, SimHostState& out, std::vector<SimFault>& faults,
                          std::string& error);
// Writes a new host made from a discovery preset into `dir`.
uint32_t CreateDiscoveryHost(const std::string& dir, const std::string& name, std::string& error);

}  // namespace sim
