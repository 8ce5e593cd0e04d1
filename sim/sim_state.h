#pragma once
// The simulated host's state: its adapters (identity, functions, ports, firmware, registers, NVM
// options and flash image), the faults to inject and the host settings. It lives in a state
// folder and is kept there between runs:
//
//   host.state       host settings and the adapter list ("key=value" lines)
//   <adapter>.state  one adapter ("key=value" lines, format=2): its fields by the field tables in
//                    sim_state.cpp, func.<i>.<field>, table.<name>.<row>.<column>,
//                    bytes.<key>, bar0.<offset>, reg.<address>, opt.<option key>
//   <adapter>.nvm    the adapter's flash image, raw bytes
//   faults.state     one fault per line (sim_faults.h)
//   requests.log     the request log, one request per line, when enabled
//   lock             flock() around every load-change-save; holds the folder's stamp (sim_store.h)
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
  bool operator==(const SimFunction&) const = default;
};

// A generic per-port or per-function table: rows by index, each a set of named numbers. State
// of later features (PHY settings, modules, counters, QoS, option instances) is kept here and in
// the bytes store without new fields or parsing code; "port" holds one row per port (see
// PORT_COLUMNS below).
struct SimTable {
  std::vector<std::map<std::string, uint64_t>> Rows;
  // A missing row or column reads as `fallback`.
  uint64_t Get(size_t row, const std::string& column, uint64_t fallback = 0) const;
  void Set(size_t row, const std::string& column, uint64_t value);
  bool operator==(const SimTable&) const = default;
};

// Columns of the "port" table.
inline constexpr const char* PORT_LINK_STATE = "link_state";          // 0 down, 1 down with cable, 2 up
inline constexpr const char* PORT_LINK_SPEED = "link_speed";          // units of 100 Mbit/s
inline constexpr const char* PORT_SUPPORTED_SPEEDS = "supported_speeds";
inline constexpr const char* PORT_MODULE_STATUS = "module_status";    // 0..2 usable module
inline constexpr const char* PORT_MEDIA = "media";
inline constexpr const char* PORT_OPTION_FLAGS = "option_flags";
inline constexpr const char* PORT_PAM4_SPEEDS = "pam4_speeds";
inline constexpr const char* PORT_SUPPORTED_SPEEDS_2 = "supported_speeds2";
inline constexpr const char* PORT_TABLE = "port";

// The firmware's option administration state, one row: pending restarts (answers of the reboot
// status query), the firmware sync status, and whether factory defaults and onboard removal
// report done (1, the default).
inline constexpr const char* NVM_ADMIN_TABLE = "nvm_admin";
inline constexpr const char* NVM_ADMIN_REBOOT_0 = "reboot_0";
inline constexpr const char* NVM_ADMIN_REBOOT_1 = "reboot_1";
inline constexpr const char* NVM_ADMIN_SYNC_STATUS = "sync_status";
inline constexpr const char* NVM_ADMIN_FACTORY_RESULT = "factory_result";
inline constexpr const char* NVM_ADMIN_ONBOARD_FLAG = "onboard_flag";
// The configuration version the firmware booted with (major << 16 | minor << 8 | update); the
// preset writes the same version into option 602, so a changed option shows until a reboot.
inline constexpr const char* NVM_ADMIN_ACTIVE_CFG_VERSION = "active_cfg_version";
inline constexpr uint32_t SIM_NVM_CFG_VERSION = 0x010402;
// Options that read as "not configured" (cmd_err 1) until written: rows by the option's first
// index (the port of a port option), column = the option number in decimal, 1 = not configured.
inline constexpr const char* NVM_UNSET_TABLE = "nvm_unset";
// MAC addresses written to virtual functions (row = function id - 128).
inline constexpr const char* VF_MAC_TABLE = "vf_mac";
inline constexpr const char* VF_MAC_ADDRESS = "mac";   // 48 bits, first byte highest
inline constexpr const char* VF_MAC_SET = "set";
// The firmware debug trace the driver keeps (one row): error lines in it, and whether the
// driver keeps a trace at all (debug logging on in the NVM; 1, the default).
inline constexpr const char* FW_TRACE_TABLE = "fw_trace";
inline constexpr const char* FW_TRACE_ERRORS = "errors";
inline constexpr const char* FW_TRACE_ENABLED = "enabled";

// One NVM option value, addressed by the raw request fields.
struct SimOptionKey {
  uint16_t OptionNum = 0;
  uint16_t Dimensions = 0;
  uint16_t Index[4] = {};
  bool operator<(const SimOptionKey& o) const;
  bool operator==(const SimOptionKey&) const = default;
};
struct SimOptionValue {
  uint16_t Bits = 0;
  std::vector<uint8_t> Current;   // little-endian, (Bits + 7) / 8 bytes
  std::vector<uint8_t> Default;
  bool operator==(const SimOptionValue&) const = default;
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
  // Manufacturing OTP revision ids: SBI chip revision id (0x8001: not enforced), SRT, CRT and
  // SBI revision ids.
  uint16_t OtpRevisionIds[4] = {0x8001, 0, 0, 0};
  uint32_t HealthWord = 0;         // QRIX_FW_HEALTH_CHECK status word; bits of 0x1E2A = degraded
  uint32_t DriverMode = 0;
  uint8_t Temperatures[3] = {52, 47, 38};  // device, PHY, optical module (Celsius)
  uint8_t TemperatureFlags = 0;            // 0x1 device, 0x2 PHY, 0x4/0x8 module not available
  std::string DriverDebugText;             // KRVN_Debug DebugText
  // Serial attachment: the port name the adapter answers the register protocol on ("" none),
  // the LatencyTimer of its USB serial bridge (0: not behind such a bridge, no FTDIBUS key;
  // 0xFFFFFFFF: a key without the value) and the bridge version it reports.
  std::string SerialPort;
  uint32_t SerialLatency = 0;
  uint32_t BridgeVersion = 2;
  // NVM.
  uint32_t NvramSize = 0;
  uint32_t NvmLastError = 0;       // reported by GetNvmLastError
  uint32_t FlushCount = 0;
  bool FlushPending = false;
  bool OptionsAny = true;          // unknown options read as zero and are created on set
  // Structure.
  std::vector<SimFunction> Functions;
  std::map<std::string, SimTable> Tables;              // by name; PORT_TABLE has a row per port
  // Bytes by key, e.g. "fw.0x00c1" (the firmware's answer to that request type, see FwRun),
  // "fw.0x00c1.fn1" (the same for function 1 only) or module memory pages.
  std::map<std::string, std::vector<uint8_t>> Bytes;
  std::map<uint32_t, uint32_t> Bar0;   // BAR0 registers by offset
  std::map<uint32_t, uint32_t> Regs;   // chip (GRC) registers by address
  std::map<SimOptionKey, SimOptionValue> Options;
  // Not provided by the driver: "Class.Method" for methods, "Class" for property classes.
  std::set<std::string> MissingMethods;
  // The flash image; loaded from <Name>.nvm on first use.
  std::vector<uint8_t> Nvm;
  bool NvmLoaded = false;

  SimTable& Ports() { return Tables[PORT_TABLE]; }
  size_t PortCount() const;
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

// Refuses what no real host can have: PCI functions above 7 or devices above 31, two functions
// at one PCI address or with one instance name, an adapter listed twice.
bool CheckHostState(const SimHostState& s, std::string& error);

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
