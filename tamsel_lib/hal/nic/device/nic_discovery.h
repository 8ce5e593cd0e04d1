#pragma once
// Device discovery of the library: enumerates the network adapters the maker's NIC driver serves,
// builds one TamselDevice per PCI function, groups functions into adapters by serial number,
// checks each adapter's health and fills the library's device list. The command-line layer reads
// the list through TamselGetDeviceCount and TamselGetDeviceInfo.
#include <cstdint>

#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/device/nic_discovery_rules.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

// Discovery kinds of TamselDiscoverDevices.
constexpr uint32_t TAMSEL_DISCOVERY_KIND_DEFAULT = 1;    // no selector, index or in-band selection
constexpr uint32_t TAMSEL_DISCOVERY_KIND_SERIAL = 6;     // hardware serial port
constexpr uint32_t TAMSEL_DISCOVERY_KIND_PCI = 7;
constexpr uint32_t TAMSEL_DISCOVERY_KIND_INTERFACE = 8;
constexpr uint32_t TAMSEL_DISCOVERY_KIND_MAC = 9;

// The parameter block of a discovery: the selector value of its kind.
struct TamselDiscoveryParams {
  uint32_t Segment;
  uint16_t Bus;
  uint16_t Device;
  uint16_t Function;
  char InterfaceName[1024];
  uint8_t Mac[6];
  char SerialPort[TAMSEL_PORT_NAME_CHARS];
};

// Library start and shutdown. Discovery and the device queries need a started library.
uint32_t TamselInitializeLibrary();
void TamselShutdownLibrary();
bool TamselLibraryInitialized();

// 0 when at least one device is in the list, TAMSEL_STATUS_NO_DEVICE_FOUND when none.
uint32_t TamselDiscoverDevices(uint32_t kind, const TamselDiscoveryParams* PtrParams);
// 1 (TAMSEL_STATUS_LIST_EMPTY) when the list is empty; 0x31 without an output place.
uint32_t TamselGetDeviceCount(uint32_t* PtrCount);
// Copies the record at the 0-based index. The size must be sizeof(TamselDeviceInfo).
uint32_t TamselGetDeviceInfo(uint32_t index, uint32_t size, TamselDeviceInfo* PtrInfo);

// ---- Per-device operations. ----
// Base MAC address from NVM option 1; the serial number is made from it.
uint32_t niciKrvnNicGetBaseMacAddress(TamselDevice* PtrDevice, uint8_t mac[6]);
// Current MAC address from the firmware, as "%02X:%02X:%02X:%02X:%02X:%02X" in the record.
uint32_t niciKrvnNicGetMacAddress(TamselDevice* PtrDevice);
// Overall health of the adapter of this function (also stored in the record). The detailed
// check asks the firmware about its image (generations 5 and 6) instead of trusting the
// status register alone.
uint32_t niciCheckAdapterHealth(TamselDevice* PtrDevice, bool detailed, NicHealthResult* PtrResult);
// Detailed check alone: operational (true) or degraded/not operational (false).
uint32_t niciDetailedHealthCheck(TamselDevice* PtrDevice, bool* PtrOperational);
// The raw firmware status register of the device (the register its chip generation has).
uint32_t niciReadFirmwareStatus(uint32_t handle, uint32_t* value);
// One dword of the function's PCI configuration space, through the driver.
uint32_t TamselPciBarReadDword(uint32_t handle, uint32_t offset, uint32_t* value);

// Handle forms for the command-line layer (handle = &info.ProductHandle).
uint32_t TamselNicInterfaceHandshake(const uint32_t* PtrProductHandle, uint8_t* PtrResponse192);
// Runs the detailed check on a healthy device of generation 5 or 6; a degraded answer makes the
// device degraded from now on. *PtrHealth receives the device's health afterwards.
uint32_t TamselNicRefreshHealth(const uint32_t* PtrProductHandle, uint32_t* PtrHealth);

// Enables (or disables) `count` PCI functions of the adapter of this function, found among all
// present PCI devices by location. 0 when at least one changed; 1 when none did.
uint32_t TamselNicSetAdapterFunctionsState(const uint32_t* PtrProductHandle, uint32_t count, bool enable);

// Per-device completion of a record just added to the list (chip generation, serial number,
// adapter grouping, health, current MAC and link, adapter number); other ways of discovery call it.
void niciCompleteAddedDevice(TamselDevice* PtrDevice);

// Rediscovery: appends to the list instead of emptying it. Kind 6 connects the serial port of the
// parameter block; any other kind scans the PCI configuration space through the helper driver.
// 0 when the list holds a device afterwards, TAMSEL_STATUS_NO_DEVICE_FOUND when it is empty.
uint32_t TamselReDiscoverDevices(uint32_t kind, const TamselDiscoveryParams* PtrParams);

// The serial-number slot of a 0-based device position ("" beyond the slots).
const char* niciSerialSlot(uint32_t position);
