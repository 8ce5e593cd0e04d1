#include "sim/sim_host.h"

#include <cstdio>
#include <cstdlib>

#include "sim/firmware/channel/channel_messages.h"
#include "sim/nvm_image.h"
#include "sim/sim_bytes.h"
#include "sim/sim_internal.h"
#include "sim/sim_store.h"
#include "tamsel_lib/platform/host_paths.h"
#include "tamsel_lib/platform/driver.h"

namespace sim {

namespace {
constexpr uint64_t CALL_COST_US = 50;  // virtual time of one driver or register call

// Faults can only name adapters of the host (or "*").
bool CheckFaultAdapters(const SimHostState& s, const std::vector<SimFault>& faults, std::string& error) {
  // An empty fault list passes. Otherwise the first fault with an unknown adapter rejects the
  // whole list, since such a fault could never match.
  for (const auto& f : faults) {
    bool known = f.Adapter == "*";
    for (const auto& a : s.Adapters) known = known || a.Name == f.Adapter;
    if (!known) {
      error = "faults.state names an adapter the host does not have: " + f.Adapter;
      return false;
    }
  }
  return true;
}
}  // namespace

// Owns the service objects for the life of the host; Services and ClockHost hand out only borrowed
// access to them.
struct SimHost::ServiceSet {
  std::unique_ptr<DriverManagement> Driver;
  std::unique_ptr<DeviceInstallServices> Devices;
  std::unique_ptr<RegistryAccess> Registry;
  std::unique_ptr<NetworkStack> Network;
  std::unique_ptr<HelperDriver> Helper;
  std::unique_ptr<SerialPorts> Serial;
  std::unique_ptr<HostServices> Clock;
};

// The services are built on this object before a folder is open, when the adapter list is still
// empty.
SimHost::SimHost() : services_(std::make_unique<ServiceSet>()) {
  services_->Driver = MakeSimDriver(*this);
  services_->Devices = MakeSimDevices(*this);
  services_->Registry = MakeSimRegistry(*this);
  services_->Network = MakeSimNetwork(*this);
  services_->Helper = MakeSimHelper(*this);
  services_->Serial = MakeSimSerial(*this);
  services_->Clock = MakeSimClockHost(*this);
}

SimHost::~SimHost() = default;

uint32_t SimHost::Open(const std::string& dir, std::string& error) {
  dir_ = dir;
  // With the old adapters gone, Load takes over a fresh list instead of moving new values into the
  // places of another folder's adapters.
  state_ = SimHostState{};
  faults_.clear();
  // Tested ahead of the lock so that a folder without a host is reported as such and not as a lock
  // failure.
  if (!FileExists(dir + "/host.state")) {
    error = "no simulated host in " + dir;
    return SIM_ERR_NO_HOST;
  }
  lock_ = std::make_unique<StateLock>();
  if (!lock_->Open(dir) || !lock_->Acquire()) {
    error = "cannot take the lock of " + dir;
    return SIM_ERR_LOCK;
  }
  uint32_t st = Load(error);
  lock_->Release();
  return st;
}

// Reads the whole folder (the lock held). Adapters keep their place in memory when the folder
// still lists the same ones, so references the services hold stay valid across a reload.
uint32_t SimHost::Load(std::string& error) {
  SimHostState fresh;
  std::vector<SimFault> faults;
  std::string text;
  if (!ReadTextFile(dir_ + "/host.state", text)) {
    error = "no simulated host in " + dir_;
    return SIM_ERR_NO_HOST;
  }
  KeyValues kv;
  std::vector<std::string> names;
  if (!ParseKeyValues(text, kv) || !SettingsFromKeyValues(kv, fresh.Settings, names, error)) {
    if (error.empty()) error = "host.state is malformed";
    return SIM_ERR_BAD_STATE;
  }
  for (const auto& n : names) {
    KeyValues akv;
    SimAdapter a;
    // A save a killed process left half-done is completed (or its temporaries dropped) before
    // the state is read.
    if (ReplayPendingSave(dir_, n + ".nvm")) {
      RemoveStaleTemporaries(dir_, n + ".nvm");
      RemoveStaleTemporaries(dir_, n + ".state");
    }
    if (!ReadTextFile(dir_ + "/" + n + ".state", text) || !ParseKeyValues(text, akv)) {
      error = n + ".state cannot be read";
      return SIM_ERR_BAD_STATE;
    }
    if (!AdapterFromKeyValues(akv, a, error)) {
      error = n + ".state: " + error;
      return SIM_ERR_BAD_STATE;
    }
    if (a.Name != n) {
      error = n + ".state names another adapter";
      return SIM_ERR_BAD_STATE;
    }
    fresh.Adapters.push_back(std::move(a));
  }
  if (ReadTextFile(dir_ + "/faults.state", text) && !ParseFaults(text, faults, error)) return SIM_ERR_BAD_STATE;
  if (!CheckHostState(fresh, error) || !CheckFaultAdapters(fresh, faults, error)) return SIM_ERR_BAD_STATE;

  bool sameAdapters = fresh.Adapters.size() == state_.Adapters.size();
  for (size_t i = 0; sameAdapters && i < fresh.Adapters.size(); ++i)
    sameAdapters = fresh.Adapters[i].Name == state_.Adapters[i].Name;
  if (sameAdapters) {
    state_.Settings = std::move(fresh.Settings);
    for (size_t i = 0; i < fresh.Adapters.size(); ++i) state_.Adapters[i] = std::move(fresh.Adapters[i]);
  } else {
    state_ = std::move(fresh);
  }
  faults_ = std::move(faults);
  loadedStamp_ = lock_->Stamp();
  ++changes_;
  adapterDirty_.assign(state_.Adapters.size(), false);
  nvmDirty_.assign(state_.Adapters.size(), false);
  nvmRanges_.assign(state_.Adapters.size(), {});
  faultsDirty_ = settingsDirty_ = false;
  return SIM_OK;
}

// Pairs with EndCall. When the lock fails, nothing is held and the depth is unchanged. When Load
// fails, the lock is held and the depth is already raised, so EndCall is still due.
uint32_t SimHost::BeginCall(std::string& error) {
  if (!lock_ || !lock_->Acquire()) {
    error = "cannot take the lock of " + dir_;
    return SIM_ERR_LOCK;
  }
  // Only the outermost call may reload; a nested one would pull the state from under the call
  // around it. The increment comes first in the condition, so it happens whether or not a reload
  // follows.
  if (callDepth_++ > 0 || lock_->Stamp() == loadedStamp_) return SIM_OK;
  return Load(error);
}

// Saves at each nesting level, and before the release, so another process cannot take the lock
// between the change and its save. The lock is given back even when saving fails.
uint32_t SimHost::EndCall(std::string& error) {
  uint32_t st = SaveDirty();
  if (st != SIM_OK) error = "cannot write the state of " + dir_;
  if (callDepth_ > 0) --callDepth_;
  lock_->Release();
  return st;
}

uint32_t SimHost::Write(const std::string& dir, SimHostState& state, const std::vector<SimFault>& faults,
                        std::string& error) {
  if (!MakeDirectories(dir)) {
    error = "cannot create " + dir;
    return SIM_ERR_WRITE;
  }
  FolderLock lock(dir);
  if (!lock.Held()) {
    error = "cannot lock " + dir;
    return SIM_ERR_WRITE;
  }
  std::vector<std::string> names;
  bool ok = true;
  for (auto& a : state.Adapters) {
    names.push_back(a.Name);
    KeyValues kv;
    AdapterToKeyValues(a, kv);
    ok = ok && WriteTextAtomic(dir, a.Name + ".state", FormatKeyValues(kv));
    RemoveJournal(dir, a.Name + ".nvm");  // it belongs to the image being replaced
    ok = ok && WriteFileAtomic(dir, a.Name + ".nvm", std::span<const uint8_t>(a.Nvm).first(NvmUsedLength(a.Nvm)));
  }
  KeyValues kv;
  SettingsToKeyValues(state.Settings, names, kv);
  ok = ok && WriteTextAtomic(dir, "faults.state", FormatFaults(faults));
  ok = ok && WriteTextAtomic(dir, "host.state", FormatKeyValues(kv));
  lock.Bump();  // processes working on the folder reload it
  if (!ok) {
    error = "cannot write the state of " + dir;
    return SIM_ERR_WRITE;
  }
  return SIM_OK;
}

// Returns a pointer into the adapter list, or nullptr for an unknown name. It goes stale when a
// reload brings a different list.
SimAdapter* SimHost::FindAdapter(const std::string& name) {
  for (auto& a : state_.Adapters)
    if (a.Name == name) return &a;
  return nullptr;
}

// Gives positions in the adapter list and in that adapter's function list; the first match wins.
// Both outputs are untouched when the result is false.
bool SimHost::FindInstance(const std::string& instanceName, size_t& adapter, size_t& function) {
  for (size_t ai = 0; ai < state_.Adapters.size(); ++ai) {
    const auto& fns = state_.Adapters[ai].Functions;
    for (size_t fi = 0; fi < fns.size(); ++fi)
      if (fns[fi].InstanceName == instanceName) {
        adapter = ai;
        function = fi;
        return true;
      }
  }
  return false;
}

std::vector<uint8_t>& SimHost::Nvm(SimAdapter& a) {
  if (!a.NvmLoaded) {
    // A missing or unreadable image reads as blank flash (no directory).
    // A save another process left half-done is completed first.
    // The file holds the flash up to its last data (NvmUsedLength); the rest is erased.
    if (!ReadWholeFile(dir_ + "/" + a.Name + ".nvm", a.Nvm)) a.Nvm.clear();
    else ReplayJournal(dir_, a.Name + ".nvm", a.Nvm);
    if (a.Nvm.size() < a.NvramSize) a.Nvm.resize(a.NvramSize, 0xFF);
    a.NvmLoaded = true;
  }
  return a.Nvm;
}

// The index is the distance from the first element, so a must be the element itself; a copy of an
// adapter gives a meaningless result.
static size_t IndexOf(const std::vector<SimAdapter>& v, const SimAdapter& a) { return size_t(&a - v.data()); }

// Also moves the change counter, as Load and MarkAll do; the MarkNvm functions leave it alone.
void SimHost::MarkAdapter(const SimAdapter& a) {
  ++changes_;
  size_t i = IndexOf(state_.Adapters, a);
  if (i < adapterDirty_.size()) adapterDirty_[i] = true;
}

void SimHost::MarkNvm(const SimAdapter& a) {
  size_t i = IndexOf(state_.Adapters, a);
  if (i < nvmDirty_.size()) nvmDirty_[i] = true;
}

void SimHost::MarkNvm(const SimAdapter& a, size_t offset, size_t length) { MarkNvmRange(a, {offset, length, false}); }

void SimHost::MarkNvmFresh(const SimAdapter& a, size_t offset, size_t length) {
  MarkNvmRange(a, {offset, length, true});
}

void SimHost::MarkNvmRange(const SimAdapter& a, const ByteRange& range) {
  constexpr size_t kMaxRanges = 256;  // beyond that, one whole write is as cheap
  size_t i = IndexOf(state_.Adapters, a);
  if (i >= nvmDirty_.size() || nvmDirty_[i]) return;
  if (nvmRanges_[i].size() >= kMaxRanges) {
    nvmDirty_[i] = true;
    nvmRanges_[i].clear();
    return;
  }
  nvmRanges_[i].push_back(range);
}

void SimHost::MarkAll() {
  ++changes_;
  adapterDirty_.assign(state_.Adapters.size(), true);
  nvmDirty_.assign(state_.Adapters.size(), true);
  nvmRanges_.assign(state_.Adapters.size(), {});
  faultsDirty_ = settingsDirty_ = true;
}

uint32_t SimHost::SaveDirty() {
  bool any = faultsDirty_ || settingsDirty_;
  for (size_t i = 0; i < adapterDirty_.size(); ++i) any = any || adapterDirty_[i] || nvmDirty_[i] || !nvmRanges_[i].empty();
  if (!any || dir_.empty()) return SIM_OK;
  SimKillPoint("save");
  bool ok = lock_ && lock_->Acquire();
  bool locked = ok;
  for (size_t i = 0; ok && i < state_.Adapters.size(); ++i) {
    SimAdapter& a = state_.Adapters[i];
    const bool nvmChanged = a.NvmLoaded && (nvmDirty_[i] || !nvmRanges_[i].empty());
    const std::string name = a.Name + ".nvm";
    if (adapterDirty_[i]) {
      KeyValues kv;
      AdapterToKeyValues(a, kv);
      const Companion state{a.Name + ".state", FormatKeyValues(kv)};
      if (nvmChanged) {
        // The state and the flash in one step (an install changes the active versions with the
        // flash): a kill in between must not leave the state ahead of the flash.
        ok = !nvmDirty_[i] && WriteRangesInPlace(dir_, name, a.Nvm, std::move(nvmRanges_[i]), &state);
        if (!ok) ok = WriteWholeWith(dir_, name, a.Nvm, state);
        nvmDirty_[i] = false;
        nvmRanges_[i].clear();
      } else {
        ok = WriteTextAtomic(dir_, state.Name, state.Text);
      }
      adapterDirty_[i] = false;
      SimKillPoint("state");
    }
    if (ok && a.NvmLoaded && (nvmDirty_[i] || !nvmRanges_[i].empty())) {
      // In place when only some ranges changed; whole when more changed or the file is not there yet.
      ok = !nvmDirty_[i] && WriteRangesInPlace(dir_, name, a.Nvm, std::move(nvmRanges_[i]));
      if (!ok) {
        RemoveJournal(dir_, name);  // the loaded image already holds what a journal would replay
        ok = WriteFileAtomic(dir_, name, std::span<const uint8_t>(a.Nvm).first(NvmUsedLength(a.Nvm)));
      }
      nvmDirty_[i] = false;
      nvmRanges_[i].clear();
    }
  }
  if (ok && faultsDirty_) {
    ok = WriteTextAtomic(dir_, "faults.state", FormatFaults(faults_));
    faultsDirty_ = false;
  }
  if (ok && settingsDirty_) {
    std::vector<std::string> names;
    for (const auto& a : state_.Adapters) names.push_back(a.Name);
    KeyValues kv;
    SettingsToKeyValues(state_.Settings, names, kv);
    ok = WriteTextAtomic(dir_, "host.state", FormatKeyValues(kv));
    settingsDirty_ = false;
  }
  if (locked) {
    // Even a partial save changed the folder: every process, this one too, reads it again.
    uint64_t stamp = lock_->Bump();
    loadedStamp_ = ok ? stamp : stamp - 1;
    lock_->Release();
  }
  return ok ? SIM_OK : SIM_ERR_WRITE;
}

// Counts the event as well as testing it, so call it once per event; a second call would advance
// the counters twice. The moved counters are saved by the next SaveDirty. The result points into
// faults_ and does not survive a reload.
const SimFault* SimHost::CheckFault(const SimAdapter& a, uint32_t requestType, const std::string& method) {
  if (faults_.empty()) return nullptr;
  bool changed = false;
  const SimFault* f = MatchFault(faults_, a.Name, requestType, method, changed);
  if (changed) faultsDirty_ = true;
  return f;
}

void SimHost::LogRequest(const SimAdapter& a, size_t function, const char* via, std::span<const uint8_t> request,
                         const std::vector<std::span<const uint8_t>>& hostData) {
  if (!state_.Settings.RequestLog || dir_.empty()) return;
  char head[160];
  snprintf(head, sizeof head, "%s fn=%zu via=%s type=0x%04x len=%zu req=", a.Name.c_str(), function, via,
           unsigned(Get16(request, FwRequestHeader::REQ_TYPE)), request.size());
  // The bytes are appended outside the fixed buffer because their length has no bound here.
  std::string line = head + HexBytes(request);
  for (const auto& d : hostData) line += " dma=" + HexBytes(d);
  // The lock keeps lines of different processes apart. Without it the line is dropped and the
  // request goes on. The log is not part of the state, so no Bump follows.
  if (!lock_ || !lock_->Acquire()) return;
  AppendText(dir_, "requests.log", line + "\n");
  lock_->Release();
}

// With the virtual clock on, 20 calls advance time by 1000 microseconds; with it off nothing is
// added.
void SimHost::ChargeCall() {
  if (state_.Settings.VirtualClock) virtualUs_ += CALL_COST_US;
}

// The pointers are borrowed from services_ and end with the host. The clock is not among them;
// ClockHost returns it.
PlatformServices SimHost::Services() {
  PlatformServices p;
  p.Driver = services_->Driver.get();
  p.Devices = services_->Devices.get();
  p.Registry = services_->Registry.get();
  p.Network = services_->Network.get();
  p.Helper = services_->Helper.get();
  p.Serial = services_->Serial.get();
  return p;
}

HostServices& SimHost::ClockHost() { return *services_->Clock; }

bool SimFirmwareRunning(const SimAdapter& a) {
  const auto& regs = a.Generation >= 5 ? a.Bar0 : a.Regs;
  // Looks the register up without creating it; an adapter that lacks it counts as not running.
  auto it = regs.find(a.Generation >= 5 ? 0x520u : 0x3100008u);
  return it != regs.end() && it->second == 0x8000;
}

// Creates the register with 0 when it is absent, which SimFirmwareRunning still reads as stopped.
// Both functions must use the same map and address for a generation.
uint32_t& SimFirmwareStatusRegister(SimAdapter& a) {
  return a.Generation >= 5 ? a.Bar0[0x520u] : a.Regs[0x3100008u];
}

uint32_t SimPciConfigRead(const SimAdapter& a, const SimFunction& f, uint32_t offset) {
  // Rounds down to the 32-bit word, so offset 0x2E returns the whole word at 0x2C, unshifted.
  // Offsets without a case read as 0.
  switch (offset & ~3u) {
    case 0x00: return uint32_t(a.DeviceId) << 16 | a.VendorId;
    case 0x04: return 0x00100006;  // status: capability list; command: memory space, bus master
    case 0x08: return 0x02000000u | a.Revision;  // Ethernet controller
    case 0x0C: return 0x00800000;  // multi-function header
    // Gives each bus 1 MiB and each function 64 KiB within it: bus 1, function 2 reads 0xE012000C.
    // Buses up to 255 stay below 4 GiB, so the upper half at 0x14 is 0.
    case 0x10: return 0xE000000Cu + (uint32_t(f.Bus) << 20) + (uint32_t(f.Function) << 16);  // 64-bit prefetchable
    case 0x14: return 0;
    case 0x2C: return uint32_t(a.SubsysId) << 16 | a.SubsysVendorId;
    // PCI Express link capabilities and status: x16 at the chip's best speed.
    case 0xB8: return (16u << 4) | (a.Generation >= 6 ? 5u : a.Generation == 5 ? 4u : 3u);
    // Link status is the upper half of this word, hence the shift: generation 5 gives 0x104 for
    // width and speed, read as 0x01040000.
    case 0xBC: return ((16u << 4) | (a.Generation >= 6 ? 5u : a.Generation == 5 ? 4u : 3u)) << 16;
    default: return 0;
  }
}

std::string SimInstanceId(const SimAdapter& a, const SimFunction& f) {
  char buf[96];
  snprintf(buf, sizeof buf, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%04X%04X&REV_%02X\\", a.VendorId, a.DeviceId, a.SubsysId,
           a.SubsysVendorId, a.Revision);
  return buf + f.InstanceSuffix;
}

std::string SimDefaultDir() {
  std::string v;
  if (Host().GetEnvironment("VELMAR_SIM_DIR", v) && !v.empty()) return v;
  return HostDefaultSimFolder();
}

}  // namespace sim
