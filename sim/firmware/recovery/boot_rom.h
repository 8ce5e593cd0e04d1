#pragma once
// The simulated boot ROM and boot processor, driven by the host's register writes: bus
// arbitration, the soft resets, the fastboot mode and pointer, the boot headers, the images the
// host writes into on-chip memory, and the firmware status word moving from "ROM waits" (0x20)
// to "first stage ready" (0x280) to "firmware runs" (0x8000); before generation 5 the VORN
// boot processor's bpe_mode/bpe_stat. An adapter whose firmware status word reads 0xDEADDEAD
// (or 0x20) when the ROM first acts has firmware in its NVM that does not start, until a
// package is installed.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_state.h"

namespace sim {

// After the host wrote `value` to the chip register `address` (already stored).
void SimBootRomWrite(SimAdapter& a, uint32_t address, uint32_t value);
// The firmware restarts (a firmware reset): it boots from the NVM again.
void SimBootRomFirmwareReset(SimAdapter& a);
// A package was installed: the NVM holds firmware that starts.
void SimBootRomNvmRepaired(SimAdapter& a);
// The chip revision id and board code the ROM reports.
uint16_t SimBootRomCrid(const SimAdapter& a);
uint16_t SimBootRomBoard(const SimAdapter& a);

// A fastboot image the ROM accepts for the adapter, and the file name the program looks for.
// corrupt: "" (none), "header" (no signature), "count" (5 images), "entry" (an entry past the
// end of the file), "short" (99 bytes), "crid" (a first stage built for another chip revision:
// sound for the program, refused by the ROM).
bool SimBuildFastbootImage(const SimAdapter& a, const std::string& corrupt, std::vector<uint8_t>& out,
                           std::string& fileName, std::string& error);

}  // namespace sim
