#include "tamsel_lib/platform/windows/windows_platform.h"

#include "tamsel_lib/platform/platform.h"

void WindowsInstallPlatform() {
  // Live until the process ends: the installed services point at them.
  static DriverManagement* driver = MakeWmiDriverManagement().release();
  static DeviceInstallServices* devices = MakeSetupApiDevices().release();
  static RegistryAccess* registry = MakeWindowsRegistry().release();
  static NetworkStack* network = MakeWindowsNetwork().release();
  static HelperDriver* helper = MakeWindowsHelperDriver().release();
  static SerialPorts* serial = MakeWindowsSerialPorts().release();
  PlatformServices services;
  services.Driver = driver;
  services.Devices = devices;
  services.Registry = registry;
  services.Network = network;
  services.Helper = helper;
  services.Serial = serial;
  SetPlatform(services);
}
