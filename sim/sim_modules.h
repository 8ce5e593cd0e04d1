#pragma once
// Pluggable transceiver modules in the simulated ports. A module is a set of 128-byte areas in
// the adapter's bytes store, keyed by port, I2C address (8-bit form), bank and page:
//
//   module.<port>.a0.lower        lower memory of 0xA0 (bytes 0-127)
//   module.<port>.a0.p11          upper page 11h of 0xA0 (bytes 128-255 with page 11h selected)
//   module.<port>.a0.b1.p11       the same page in bank 1
//   module.<port>.a2.lower/.p00   SFP diagnostics memory
//   module.<port>.diag            the firmware's statistics record of the module
//
// An area that is not stored does not exist: a read of it fails as a real module's would. The
// port table holds the module status byte (4: the cage is empty) and the sideband pins.
#include <cstddef>
#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/sim_state.h"

namespace sim {

// Port table columns of the module.
inline constexpr const char* PORT_SIDEBAND = "sideband";            // bit 6 low power, bit 2 tx disabled
inline constexpr const char* PORT_SIDEBAND_CAPS = "sideband_caps";  // the bits the pins can change
inline constexpr const char* PORT_PHY_CAPS = "phy_caps";            // flags2 of the port PHY capabilities
inline constexpr const char* PORT_CDB_PENDING = "cdb_pending";      // CDB command written, not yet run

inline constexpr uint8_t MODULE_STATUS_EMPTY = 4;
inline constexpr size_t MODULE_AREA = 128;
inline constexpr int MODULE_LOWER = -1;  // the page argument naming the lower memory
inline constexpr size_t MODULE_DIAG_RECORD = 688;

enum class SimModuleType { Sfp10gSr, Qsfp28Sr4, QsfpDd400gSr8 };

std::string ModuleAreaKey(size_t port, uint8_t address, uint8_t bank, int page);
// The stored area, or nullptr when the module has none.
std::vector<uint8_t>* ModuleArea(SimAdapter& a, size_t port, uint8_t address, uint8_t bank, int page);
// Stores an area (128 bytes; shorter data is padded with zeros).
void PutModuleArea(SimAdapter& a, size_t port, uint8_t address, uint8_t bank, int page, std::vector<uint8_t> bytes);

// Empties the cage: every area and the statistics record go, the status byte reads 4.
void RemoveModule(SimAdapter& a, size_t port);
// Plugs a module of the type, its identity varied by serial (vendor serial number, monitors).
void InstallModule(SimAdapter& a, size_t port, SimModuleType type, uint32_t serial);

// One area: I2C address, bank and page (MODULE_LOWER for the lower memory).
struct ModuleAreaId {
  uint8_t Address = 0xA0;
  uint8_t Bank = 0;
  int Page = MODULE_LOWER;
  auto operator<=>(const ModuleAreaId&) const = default;
};
using ModuleAreas = std::map<ModuleAreaId, std::vector<uint8_t>>;

// A module dump into its areas (128 bytes each). The dump is a binary image (lower memory, then
// upper pages 00h, 01h, ... in page order; for the SFP family 0xA0 bytes 0-255 and then 0xA2
// bytes 0-255), or the hex text of a Linux module dump: rows "0x0000:" of up to 16 bytes, laid
// out like the binary image, or after page headers ("I2C address: 0x50", "Bank: 0",
// "Page: 0x11") bytes 0x00-0xff of that page. False with a message for anything else.
bool ParseModuleDump(const std::vector<uint8_t>& file, ModuleAreas& areas, std::string& error);
// The areas as hex text with page headers (ParseModuleDump reads it back to the same areas).
std::string ModuleDumpText(const ModuleAreas& areas);
// Replaces the port's module with the dump.
bool LoadModuleDump(SimAdapter& a, size_t port, const std::vector<uint8_t>& file, std::string& error);

}  // namespace sim
