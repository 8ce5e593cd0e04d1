#pragma once
// Device installation services: the operating system's list of device nodes (network adapters
// and PCI devices), their registry properties and location, and changing a device's state.
#include <cstdint>
#include <string>
#include <vector>

// Class of network adapters; enumerating with it gives the NIC functions.
inline constexpr const char* NETWORK_ADAPTER_CLASS_GUID = "{4D36E972-E325-11CE-BFC1-08002BE10318}";
// Bus type of a device on the PCI bus (when the legacy bus type is not given).
inline constexpr const char* PCI_BUS_TYPE_GUID = "{C8EBDFB0-B510-11D0-80E5-00A0C92542E3}";
inline constexpr uint32_t LEGACY_BUS_TYPE_PCI = 5;

// Statuses of the device installation services.
inline constexpr uint32_t DEVICES_OK = 0;
inline constexpr uint32_t DEVICES_NOT_AVAILABLE = 1;   // the services cannot be loaded on this host
inline constexpr uint32_t DEVICES_NOT_FOUND = 2;       // no present device has that instance id
inline constexpr uint32_t DEVICES_CHANGE_FAILED = 3;   // the state change was refused

// One present device node with the properties the library reads. An empty text means the
// property is absent (FriendlyName is optional; the others are required by discovery).
struct DeviceNode {
  std::string ClassGuid;        // e.g. NETWORK_ADAPTER_CLASS_GUID
  std::string InstanceId;       // "PCI\VEN_vvvv&DEV_dddd&SUBSYS_ssssuuuu&REV_rr\<instance>"
  std::string Description;      // DeviceDesc
  std::string FriendlyName;     // optional
  std::string DriverKey;        // driver key name, relative to SYSTEM\CurrentControlSet\Control\Class
  std::string Service;          // service name, key under SYSTEM\CurrentControlSet\Services
  uint32_t LegacyBusType = 0;   // LEGACY_BUS_TYPE_PCI for PCI devices, 0 when absent
  std::string BusTypeGuid;      // e.g. PCI_BUS_TYPE_GUID
  uint32_t BusNumber = 0;       // bits 0-7 bus, bits 8-15 segment
  uint32_t Address = 0;         // device << 16 | function
  std::string LocationText;     // e.g. "PCI bus 3, device 0, function 1"
  bool Enabled = true;
};

enum class DeviceStateChange : uint32_t { Enable = 1, Disable = 2 };
enum class DeviceChangeScope : uint32_t { Global = 1, ConfigSpecific = 2 };

class DeviceInstallServices {
 public:
  virtual ~DeviceInstallServices() = default;
  // Makes the services usable (loading the system library on the target host).
  virtual uint32_t Load() = 0;
  // Present devices of the class `classGuid` (all classes when empty), in the system's order.
  virtual uint32_t EnumeratePresent(const std::string& classGuid, std::vector<DeviceNode>& out) = 0;
  // Enables or disables the device with that instance id. `restartNeeded` is set when the
  // system asks for a restart before the change takes effect.
  virtual uint32_t ChangeState(const std::string& instanceId, DeviceStateChange change, DeviceChangeScope scope,
                               bool& restartNeeded) = 0;
};
