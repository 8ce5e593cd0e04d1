#pragma once
// NVM configuration options on the device: the NvmOption record and its two requests, the
// instance (scope) rules, reading and rendering a value, parsing and checking a new value, and
// writing it. The catalogue supplies every name, width, range and value table; this file adds
// the option-specific formats (MAC addresses, precedence orders, element lists, text). Nothing
// here prints: messages come back as lines for the caller's sinks.
#include <cstdint>
#include <string>
#include <vector>

#include "generated/nvm_option_ids.h"
#include "tamsel_lib/hal/nic/nvm/nvm_option_catalogue.h"

constexpr size_t NVM_OPTION_VALUE_BYTES = 512;
constexpr uint16_t NVM_OPTION_OP_GET = 1;
constexpr uint16_t NVM_OPTION_OP_SET = 2;
constexpr uint8_t NVM_OPTION_FLAG_FACTORY = 0x01;        // get: read the factory default
constexpr uint8_t NVM_OPTION_FLAG_WRITE_FACTORY = 0x10;  // set: put the factory default back

// One option transfer (one element of an array option).
struct NvmOption {
  uint16_t Option = 0;
  uint16_t MaxInstance = 15;
  uint16_t Operation = NVM_OPTION_OP_GET;
  uint16_t Length = 0;         // bits
  uint16_t NumberOfBytes = 0;  // (Length + 7) / 8
  uint16_t Dimensions = 0;
  uint16_t Index[4] = {};
  uint8_t Flags = 0;
  uint8_t Value[NVM_OPTION_VALUE_BYTES] = {};
};

// Sends QRIX_NVM_GET_VARIABLE (operation 1) or QRIX_NVM_SET_VARIABLE (2). A Length or
// NumberOfBytes beyond the value buffer is refused before anything is sent.
uint32_t TamselNicNvmOptionGetSetVariable(uint32_t handle, NvmOption* option);
// Exchanges sent by TamselNicNvmOptionGetSetVariable in this process (for the benchmark).
uint64_t niciNvmOptionRequestCount();

// What the option rules need to know of the selected function.
struct NvmOptionDevice {
  uint32_t Handle = 0;
  uint32_t ChipGeneration = 0;
  uint32_t ChipBit = 0;
  uint32_t DeviceType = 0;     // board family code: 4/5, 6, 8, 10
  uint32_t DeviceFamily = 0;   // 0x1001..0x1004
  uint32_t PfCount = 0;
  uint16_t PciFunction = 0;
};

// The instance of an option an operation addresses: none for device-wide options, else the
// port or function index.
struct NvmOptionInstance {
  bool Scoped = false;
  uint16_t Index = 0;
};

// Messages of an operation, in order: error lines for the error sink, plain lines for output.
struct NvmOptionMessages {
  std::vector<std::string> Errors;
  std::vector<std::string> Lines;
};

// ---- Instances. ----
// The own function's port id and function index (firmware function id - 1), with the
// fallbacks for firmware that does not know the query.
uint32_t niciNvmOwnPort(const NvmOptionDevice& device, uint16_t* port);
uint32_t niciNvmOwnFunctionIndex(const NvmOptionDevice& device, uint16_t* index);
// Ports of the adapter from network_port_mode.
uint32_t niciNvmCheckPortMode(const NvmOptionDevice& device, uint32_t* ports);
// The instance a user's scope names (scopeText null: no --scope): device-wide options refuse a
// scope, port and function options need one inside the adapter's ports or PFs.
uint32_t niciNvmResolveScope(const NvmOptionDevice& device, const NvmOptionRow& row, const char* scopeText,
                             NvmOptionInstance* instance, NvmOptionMessages* messages);
// The instance the own function uses (for listings).
uint32_t niciNvmOwnInstance(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance* instance);

// ---- Reading. ----
struct NvmOptionReading {
  uint64_t Number = 0;              // scalar value (first 8 bytes)
  std::vector<int64_t> Elements;    // array options, element 0 first
  std::string Text;                 // factory_cfg_name
  std::vector<uint8_t> Bytes;       // the scalar's raw value bytes
};
// Whether the row is read and written element by element.
bool niciNvmIsArray(const NvmOptionRow& row);
// Reads the current (factory false) or default value of one instance.
uint32_t niciNvmReadOption(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance instance,
                           bool factory, NvmOptionReading* reading);

// Renderings of a reading: the --getoption form, the --listoptions form and the form
// --setoption parses back (the saved script). ReplayText is empty when the value cannot be
// given back on a command line safely.
std::string niciNvmDisplayText(const NvmOptionDevice& device, const NvmOptionRow& row, const NvmOptionReading& r);
std::string niciNvmListText(const NvmOptionDevice& device, const NvmOptionRow& row, const NvmOptionReading& r);
std::string niciNvmReplayText(const NvmOptionDevice& device, const NvmOptionRow& row, const NvmOptionReading& r);

// ---- Writing. ----
// The transfers of one set, in the order they are sent.
struct NvmOptionWritePlan {
  std::vector<NvmOption> Writes;
  // What a failed write says and returns instead of the generic failure (firmware statuses that
  // name their own cause, such as missing privileges, still win). Failures[i] belongs to
  // Writes[i]; Failure serves writes without an entry of their own.
  struct Failure {
    const char* Message = nullptr;
    uint32_t Status = 0;
  };
  Failure OnFailure;
  std::vector<Failure> Failures;
};
// A write of one whole value of the row at the instance (a scalar, little-endian).
NvmOption niciNvmScalarWrite(const NvmOptionRow& row, NvmOptionInstance instance, uint64_t value);
// The value a one-write plan carries.
uint64_t niciNvmPlannedValue(const NvmOptionWritePlan& plan);
// Parses and checks the value text; nothing is sent unless a check needs a value of the device.
uint32_t niciNvmPlanSet(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance instance,
                        const char* valueText, NvmOptionWritePlan* plan, NvmOptionMessages* messages);
// The plan that puts the factory default back (--default).
uint32_t niciNvmPlanSetDefault(const NvmOptionDevice& device, const NvmOptionRow& row, NvmOptionInstance instance,
                               NvmOptionWritePlan* plan);
// Sends the writes. When a later write fails, the elements already written get their old
// values back (read before the first write).
uint32_t niciNvmApplySet(const NvmOptionDevice& device, const NvmOptionRow& row, const NvmOptionWritePlan& plan,
                         NvmOptionMessages* messages);

// ---- Adapter-wide requests. ----
// The firmware supports factory-default and link-default operations (QRIX_VER_GET bit 18).
bool niciNvmFactoryDefaultsSupported(uint32_t handle);
// Reboot capability (QRIX_FUNC_QCAPS flags_ext bit 13; firmware without the query counts as capable).
bool niciNvmRebootCapable(const NvmOptionDevice& device);
// The reboot status query: query 0 or 1, answer 0 none, 1 device reset, 2 reboot, 3 cold boot pending.
uint32_t niciNvmRebootStatus(uint32_t handle, uint32_t query, uint8_t* status);
// QRIX_NVM_FACTORY_DEFAULTS with mode 0: the result byte for selections 0 and 4, the flag byte
// for selection 8.
constexpr uint16_t NVM_FACTORY_SELECT_ALL = 0;
constexpr uint16_t NVM_FACTORY_SELECT_LINK = 4;
constexpr uint16_t NVM_FACTORY_SELECT_ONBOARD = 8;
uint32_t nicRestoreNvmFactoryDefaults(uint32_t handle, uint16_t selection, uint8_t* answer);
// Remove-onboard-configuration support (QRIX_FUNC_QCAPS u32 at 132, bit 21).
uint32_t niciNvmRemoveOnboardSupported(uint32_t handle, bool* supported);
// The firmware sync request: its sync status word.
uint32_t niciNvmFirmwareSync(uint32_t handle, uint32_t* syncStatus);
// The health status word (QRIX_FW_HEALTH_CHECK).
uint32_t niciNvmHealthWord(uint32_t handle, uint32_t* word);
// Host type flags of the own function (QRIX_FUNC_QCFG flags).
uint32_t niciNvmHostTypeFlags(uint32_t handle, uint16_t* flags);
