#pragma once
// The platform: one interface per kind of operating-system service the library uses. On the
// target host these are the NIC driver, the device installation services, the registry, the
// network stack, the helper driver and serial ports; here they are provided by the simulated
// host (sim/), installed by the program's entry before anything else runs.
#include "tamsel_lib/platform/host.h"

class DriverManagement;
class DeviceInstallServices;
class RegistryAccess;
class NetworkStack;
class HelperDriver;
class SerialPorts;

struct PlatformServices {
  DriverManagement* Driver = nullptr;
  DeviceInstallServices* Devices = nullptr;
  RegistryAccess* Registry = nullptr;
  NetworkStack* Network = nullptr;
  HelperDriver* Helper = nullptr;
  SerialPorts* Serial = nullptr;
};

// The installed services; a null member means that kind of service is not available on this host.
PlatformServices& Platform();
void SetPlatform(const PlatformServices& services);
