#pragma once
// The Windows backend of the platform interfaces: the NIC driver's management classes through
// WMI, the device installation services, the registry, the network stack, the helper driver's
// service and device, and COM ports. This header names no Windows type, so the program's entry
// can choose the backend without seeing <windows.h>.
#include <memory>
#include <string>

#include "tamsel_lib/platform/devices.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/helper_driver.h"
#include "tamsel_lib/platform/network.h"
#include "tamsel_lib/platform/registry.h"
#include "tamsel_lib/platform/serial.h"

struct IWbemServices;

// The driver's classes in root\wmi. With `services` (a connection made elsewhere, e.g. a test's
// stand-in; one reference is taken) calls go there; without, the namespace is connected on first
// use, and a connection that fails makes every call fail with its HRESULT.
std::unique_ptr<DriverManagement> MakeWmiDriverManagement(IWbemServices* services = nullptr);
// The object path a method runs on: Class.InstanceName="instance" with `"` and `\` escaped.
// False when it would not fit the driver's 1,024-byte path limit.
bool WmiMethodPath(const std::string& className, const std::string& instanceName, std::string& path);

std::unique_ptr<DeviceInstallServices> MakeSetupApiDevices();
std::unique_ptr<RegistryAccess> MakeWindowsRegistry();
std::unique_ptr<NetworkStack> MakeWindowsNetwork();
std::unique_ptr<HelperDriver> MakeWindowsHelperDriver();
std::unique_ptr<SerialPorts> MakeWindowsSerialPorts();

// Installs every service above as the platform; they live until the process ends.
void WindowsInstallPlatform();
