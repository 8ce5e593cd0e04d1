#pragma once
// The PCI configuration-space scan through the maker's kernel helper driver: loading and
// unloading the driver, configuration reads and writes, BAR sizing and mapping, and the scan that
// adds the maker's NIC functions to the library's device list. Records found this way have no
// management instance of the NIC driver: the firmware channel refuses them
// (TAMSEL_STATUS_NO_MANAGEMENT_INSTANCE).
#include <cstdint>

#include "tamsel_lib/hal/nic/base/tamsel_device.h"

struct TamselPciLocation {
  uint16_t Bus;
  uint16_t Device;
  uint16_t Function;
  uint32_t Segment;
};

// Loads the helper driver when it is not loaded yet: 0, or TAMSEL_STATUS_FAILED with the
// failing step traced (TAMSEL_STATUS_HELPER_DRIVER_REFUSED when its file is not safe to load). A
// driver that already runs is used as it is; a service this process installs is removed again
// by niciHelperDriverUnload.
uint32_t niciHelperDriverLoad();
// At library shutdown: closes the handle and stops and deletes the service only when this
// process installed it. Does nothing when the driver was never asked for.
void niciHelperDriverUnload();
bool niciHelperDriverLoaded();

// The driver file: the program's folder followed by sdrv/win/pexd.sys.
std::string niciHelperDriverFilePath();

// 0 on success, 1 on failure (also when the driver is not loaded: nothing is sent then).
uint32_t niciHelperConfigRead(const TamselPciLocation& location, uint32_t offset, uint32_t* value);
uint32_t niciHelperConfigWrite(const TamselPciLocation& location, uint32_t offset, uint32_t value);
uint32_t niciHelperMap(const TamselPciLocation& location, uint64_t physical, uint32_t length, uint64_t* mapped);
void niciHelperUnmap(uint64_t mapped, uint32_t length);

// The 256-byte configuration space (64 dword reads): 0, or 1 when a read fails or the first
// dword reads 0xFFFFFFFF.
uint32_t pcisiGetConfigurationSpace(const TamselPciLocation& location, uint8_t* PtrConfig256);

// Sizes the BARs from offset 0x10 while the offset is below 0x18 (BAR0, and BAR1 after a 32-bit
// BAR0) and maps entries 0 to 3 that have a base. 0, or 1 when a BAR cannot be read or written.
uint32_t niciSizeAndMapBars(const TamselPciLocation& location, TamselBarEntry (&bars)[TAMSEL_BAR_COUNT]);

// The scan over 16 segments x 256 buses x 32 devices x 8 functions: loads the driver (1 without
// scanning when that fails), then qualifies and adds every enabled function of the maker's NIC.
uint32_t pcisScanForDevices();

// Unmaps the BARs of every scan record of the list (before the list is dropped).
void niciReleaseScanMappings();
