// Discovery presets: hosts whose adapters differ in the ways discovery has to tell apart.
#include "sim/presets_discovery.h"

#include "sim/sim_host.h"
#include "sim/sim_ids.h"
#include "sim/sim_presets.h"
#include "sim/sim_store.h"

namespace sim {

namespace {

constexpr uint16_t kUnsupportedDeviceId = 0x7F01;
constexpr const char* kForeignService = "othnic";
constexpr uint32_t kNvram = 0x40000;

// The current adapter count is passed to BuildAdapter, so the order of calls decides that number.
// On failure nothing is appended, but adapters added earlier stay in the state.
bool Add(SimHostState& state, uint16_t deviceId, uint8_t bus, uint32_t functions, std::string& error) {
  SimAdapter a;
  if (!BuildAdapter(deviceId, uint32_t(state.Adapters.size()), bus, functions, kNvram, a, error)) return false;
  state.Adapters.push_back(std::move(a));
  return true;
}

// Each variation is applied to Adapters.back() right after its Add, so a new adapter must not be
// inserted between an Add and the lines that adjust it.
bool BuildDiscovery(SimHostState& out, std::vector<SimFault>& faults, std::string& error) {
  if (!Add(out, 0x6A10, 3, 3, error)) return false;
  if (!Add(out, 0x5A08, 5, 2, error)) return false;
  // Splits one adapter over two buses: its first function is built for bus 5, the second is moved
  // to 6.
  out.Adapters.back().Functions[1].Bus = 6;
  if (!Add(out, 0x4B07, 8, 2, error)) return false;
  for (auto& f : out.Adapters.back().Functions) f.Service = kForeignService;
  if (!Add(out, 0x3C05, 9, 1, error)) return false;
  // Replaced only after the build, so BuildAdapter works from 0x3C05 and the finished adapter
  // reports the other ID.
  out.Adapters.back().DeviceId = kUnsupportedDeviceId;
  if (!Add(out, 0x6A11, 10, 2, error)) return false;
  SimFault fault;
  // The fault is tied to its adapter by name, so it has to be filled in while that adapter is
  // still the last one.
  fault.Adapter = out.Adapters.back().Name;
  fault.RequestType = 0xFFF1;
  fault.When = FaultWhen::Every;
  fault.Action = FaultAction::FirmwareError;
  fault.ErrorCode = 2;
  faults.push_back(fault);
  if (!Add(out, 0x5A09, 11, 1, error)) return false;
  out.Adapters.back().HealthWord = 0x2;
  if (!Add(out, 0x3C04, 12, 1, error)) return false;
  out.Adapters.back().Regs[0x3100008] = 0x0020;
  return true;
}

}  // namespace

std::vector<std::string> DiscoveryPresetNames() { return {"discovery", "pair", "crowded"}; }

// Both outputs are reset first, so nothing from an earlier preset remains. When it returns false,
// `out` may hold part of a host and should not be used.
bool BuildDiscoveryPreset(const std::string& name, SimHostState& out, std::vector<SimFault>& faults,
                          std::string& error) {
  out = SimHostState{};
  faults.clear();
  out.Settings.Preset = name;
  bool ok = false;
  if (name == "discovery") {
    ok = BuildDiscovery(out, faults, error);
  } else if (name == "pair") {
    ok = Add(out, 0x5A08, 3, 1, error) && Add(out, 0x5A08, 4, 1, error);
  } else if (name == "crowded") {
    ok = true;
    // Makes 65 adapters with 4 functions each, 260 in total, on buses 3 to 67, which still fit the
    // 8-bit bus number. The loop ends at the first failure.
    for (uint32_t i = 0; ok && i < 65; ++i) ok = Add(out, 0x5A08, uint8_t(3 + i), 4, error);
  } else {
    error = "unknown discovery preset '" + name + "'";
  }
  // Runs once all adapters are in place, so naming sees the complete host and the changes made to
  // it.
  if (ok) NameFunctions(out);
  return ok;
}

uint32_t CreateDiscoveryHost(const std::string& dir, const std::string& name, std::string& error) {
  SimHostState state;
  std::vector<SimFault> faults;
  // An unknown name and a failed adapter build give the same status; the error text tells them
  // apart.
  if (!BuildDiscoveryPreset(name, state, faults, error)) return SIM_ERR_BAD_PRESET;
  if (uint32_t st = SimHost::Write(dir, state, faults, error)) return st;
  FolderLock lock(dir);
  // Gives the new host an empty request log, replacing one left in the same folder.
  WriteTextAtomic(dir, "requests.log", "");
  return SIM_OK;
}

}  // namespace sim
