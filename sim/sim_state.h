#pragma once
// The simulated host's state: its adapters (identity, functions, ports, firmware, registers, NVM
// options and flash image), the faults to inject and the host settings. It lives in a state
// folder and is kept there between runs:
//
//   host.state       host settings and the adapter list ("key=value" lines)
//   <adapter>.state  one adapter ("key=value" lines; see the field tables in sim_state.cpp)
//   <adapter>.nvm    the adapter's flash image, raw bytes
//   faults.state     one fault per line (sim_faults.h)
//   requests.log     the request log, one request per line, when enabled
//   lock             taken with flock() around every write
//
// Every file is written whole to a temporary name and renamed into place.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {

struct SimFunction {
  uint16_t Segment = 0;
  uint8_t Bus = 0;
  uint8_t Device = 0;
  uint8_t Function = 0;
  uint16_t Port = 0;               // port the function serves
  uint16_t FunctionId = 0;         // firmware function id
  std::string InstanceName;        // management instance name = friendly name
  std::string Description;         // DeviceDesc
  std::string InstanceSuffix;      // part of the instance id after the last backslash
  std::string NetCfgInstanceId;    // "{xxxxxxxx-...}"
  std::string DriverKey;           // "{4D36E972-...}\0007"
  std::string Service;             // driver service name (its ImagePath names the driver file)
  std::string InterfaceName;       // host interface name, e.g. "Ethernet 3"
  uint8_t Mac[6] = {};             // current MAC
  uint8_t PermanentMac[6] = {};
  uint16_t HostTypeFlags = 0;      // QRIX_FUNC_QCFG flags at 14
  uint32_t Characteristics = 0x84; // driver key "Characteristics" (0x4 physical)
  bool DriverLoaded = true;        // the adapter's device object can be opened
  bool Enabled = true;
};

struct SimPort {
  uint8_t LinkState = 2;           // 0 down, 1 down with cable, 2 up
  uint16_t LinkSpeed = 0;          // units of 100 Mbit/s
  uint16_t SupportedSpeeds = 0;    // legacy mask
  uint8_t ModuleStatus = 0;        // 0..2 usable module
  uint8_t Media = 3;
  uint8_t OptionFlags = 0;
  uint16_t Pam4Speeds = 0;
  uint16_t SupportedSpeeds2 = 0;
};

// One NVM option value, addressed by the raw request fields.
struct SimOptionKey {
  uint16_t OptionNum = 0;
  uint16_t Dimensions = 0;
  uint16_t Index[4] = {};
  bool operator<(const SimOptionKey& o) const;
};
struct SimOptionValue {
  uint16_t Bits = 0;
  std::vector<uint8_t> Current;   // little-endian, (Bits + 7) / 8 bytes
  std::vector<uint8_t> Default;
};

struct SimAdapter {
  std::string Name;                // file name stem, e.g. "adapter0"
  // Identity.
  uint16_t VendorId = 0, DeviceId = 0, SubsysVendorId = 0, SubsysId = 0;
  uint8_t Revision = 0;
  uint32_t Generation = 0;         // chip generation code
  uint32_t FamilyCode = 0;         // board family code
  uint16_t ChipNumber = 0;
  uint8_t ChipRev = 0, ChipMetal = 0;
  std::string Model;
  uint8_t BaseMac[6] = {};
  std::string SerialNumber;        // board serial (VPD/FRU)
  // Firmware.
  uint8_t FwVersion[4] = {};       // major, minor, build, patch
  uint8_t InterfaceVersion[3] = {1, 10, 3};
  uint32_t DevCapsCfg = 0;
  uint16_t MaxRequestLength = 1024;
  std::string PackageVersion;      // active package version text
  uint16_t MinVersion[4] = {};     // mandated minimum (anti-rollback)
  uint32_t HealthWord = 0;         // QRIX_FW_HEALTH_CHECK status word; bits of 0x1E2A = degraded
  uint32_t DriverMode = 0;
  uint8_t Temperatures[3] = {52, 47, 38};  // device, PHY, optical module (Celsius)
  uint8_t TemperatureFlags = 0;            // 0x1 device, 0x2 PHY, 0x4/0x8 module not available
  std::string DriverDebugText;             // KRVN_Debug DebugText
  // NVM.
  uint32_t NvramSize = 0;
  uint32_t NvmLastError = 0;       // reported by GetNvmLastError
  uint32_t FlushCount = 0;
  bool FlushPending = false;
  bool OptionsAny = true;          // unknown options read as zero and are created on set
  // Structure.
  std::vector<SimFunction> Functions;
  std::vector<SimPort> Ports;
  std::map<uint32_t, uint32_t> Bar0;   // BAR0 registers by offset
  std::map<uint32_t, uint32_t> Regs;   // chip (GRC) registers by address
  std::map<SimOptionKey, SimOptionValue> Options;
  // Not provided by the driver: "Class.Method" for methods, "Class" for property classes.
  std::set<std::string> MissingMethods;
  // The flash image; loaded from <Name>.nvm on first use.
  std::vector<uint8_t> Nvm;
  bool NvmLoaded = false;
};

struct SimHostSettings {
  bool VirtualClock = false;
  bool RequestLog = false;
  bool DeviceServicesAvailable = true;  // the device installation services can be loaded
  std::string Preset;
};

struct SimHostState {
  SimHostSettings Settings;
  std::vector<SimAdapter> Adapters;
};

// Flat "key=value" text: reading keeps insertion order of unknown keys out; writing is sorted.
using KeyValues = std::map<std::string, std::string>;
bool ParseKeyValues(const std::string& text, KeyValues& out);
std::string FormatKeyValues(const KeyValues& kv);

void AdapterToKeyValues(const SimAdapter& a, KeyValues& kv);
bool AdapterFromKeyValues(const KeyValues& kv, SimAdapter& a, std::string& error);
void SettingsToKeyValues(const SimHostSettings& s, const std::vector<std::string>& adapterNames, KeyValues& kv);
bool SettingsFromKeyValues(const KeyValues& kv, SimHostSettings& s, std::vector<std::string>& adapterNames,
                           std::string& error);

// Option 1 (base MAC) value layout: MAC bytes 0..5 in value bytes 1, 0, 7, 6, 5, 4.
std::vector<uint8_t> MacToOptionValue(const uint8_t mac[6]);

}  // namespace sim
