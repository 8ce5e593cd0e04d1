#include "sim/sim_testing.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "sim/sim_bytes.h"
#include "sim/presets_discovery.h"
#include "sim/sim_presets.h"
#include "sim/sim_store.h"
#include "tamsel_lib/platform/host.h"

namespace sim {

// Fills out step by step, so after false it may hold part of the line.
bool ParseRequestLogLine(const std::string& line, SimLoggedRequest& out) {
  char adapter[128], via[64];
  unsigned long fn = 0, len = 0;
  unsigned type = 0;
  int used = 0;
  // %n does not count in sscanf's result and is stored only once "req=" has matched, so used == 0
  // reveals a line without it.
  if (sscanf(line.c_str(), "%127s fn=%lu via=%63s type=0x%x len=%lu req=%n", adapter, &fn, via, &type, &len, &used) < 5 ||
      used == 0)
    return false;
  out.Adapter = adapter;
  out.Function = fn;
  out.Via = via;
  out.Type = uint16_t(type);
  // req=<hex> then any " dma=<hex>" words.
  std::string rest = line.substr(size_t(used));
  size_t sp = rest.find(' ');
  // Without a space sp is npos and the whole rest is the request. The len check refuses a request
  // that was cut short.
  if (!ParseHexBytes(rest.substr(0, sp), out.Bytes) || out.Bytes.size() != len) return false;
  out.HostData.clear();
  while (sp != std::string::npos) {
    size_t start = sp + 1;
    sp = rest.find(' ', start);
    std::string word = rest.substr(start, sp == std::string::npos ? std::string::npos : sp - start);
    if (word.rfind("dma=", 0) != 0) return false;
    out.HostData.emplace_back();
    if (!ParseHexBytes(word.substr(4), out.HostData.back())) return false;
  }
  return true;
}

SimTestHost::SimTestHost(const std::string& preset, const std::string& dir) : host_(std::make_unique<SimHost>()) {
  previous_ = Platform();
  dir_ = dir;
  if (dir_.empty()) {
    dir_ = SystemHost().MakeTempDirectory("velmar-sim-test-");
    if (dir_.empty()) {
      error_ = "cannot create a temp folder";
      return;
    }
    ownDir_ = true;
  }
  auto discovery = DiscoveryPresetNames();
  bool isDiscovery = std::find(discovery.begin(), discovery.end(), preset) != discovery.end();
  if ((isDiscovery ? CreateDiscoveryHost(dir_, preset, error_) : CreateHostFromPreset(dir_, preset, error_)) != SIM_OK)
    return;
  if (host_->Open(dir_, error_) != SIM_OK) return;
  SetPlatform(host_->Services());
  if (host_->State().Settings.VirtualClock) UseVirtualClock(true);
  ok_ = true;
}

SimTestHost::~SimTestHost() {
  if (clockInstalled_) SetHost(nullptr);
  SetPlatform(previous_);
  // The host's lock file is closed first: an open file keeps its folder on Windows.
  host_.reset();
  if (ownDir_) {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::vector<std::string> SimTestHost::AdapterNames() {
  std::vector<std::string> names;
  for (const auto& a : host_->State().Adapters) names.push_back(a.Name);
  return names;
}

SimAdapter* SimTestHost::Adapter(const std::string& name) { return host_->FindAdapter(name); }

std::vector<std::string> SimTestHost::InstanceNames(const std::string& adapter) {
  std::vector<std::string> names;
  for (const auto& a : host_->State().Adapters)
    if (adapter.empty() || a.Name == adapter)
      for (const auto& f : a.Functions) names.push_back(f.InstanceName);
  return names;
}

bool SimTestHost::AddFault(const std::string& line) {
  SimFault f;
  // A line that does not parse leaves the fault list untouched.
  if (!ParseFault(line, f, error_)) return false;
  SimCall call(*host_);
  host_->Faults().push_back(f);
  host_->MarkFaults();
  return call.End() == SIM_OK;
}

void SimTestHost::ClearFaults() {
  SimCall call(*host_);
  host_->Faults().clear();
  host_->MarkFaults();
}

void SimTestHost::EnableRequestLog(bool on) {
  host_->State().Settings.RequestLog = on;
  host_->MarkSettings();
  host_->SaveDirty();
}

std::vector<SimLoggedRequest> SimTestHost::RequestLog() {
  std::vector<SimLoggedRequest> out;
  std::string text;
  if (!ReadTextFile(dir_ + "/requests.log", text)) return out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    SimLoggedRequest r;
    // Lines that do not parse are skipped.
    if (ParseRequestLogLine(text.substr(pos, end - pos), r)) out.push_back(std::move(r));
    pos = end + 1;
  }
  return out;
}

void SimTestHost::ClearRequestLog() {
  FolderLock lock(dir_);
  WriteTextAtomic(dir_, "requests.log", "");
}

void SimTestHost::UseVirtualClock(bool on) {
  if (host_->State().Settings.VirtualClock != on) {
    host_->State().Settings.VirtualClock = on;
    host_->MarkSettings();
    host_->SaveDirty();
  }
  // clockInstalled_ is kept apart from the saved setting, so repeated calls do not install twice.
  if (on && !clockInstalled_) SetHost(&host_->ClockHost());
  if (!on && clockInstalled_) SetHost(nullptr);
  clockInstalled_ = on;
}

bool SimTestHost::Save() {
  for (auto& a : host_->State().Adapters) host_->Nvm(a);  // keep images whole when rewriting
  host_->MarkAll();
  return host_->SaveDirty() == SIM_OK;
}

bool SimTestHost::Reload() {
  auto fresh = std::make_unique<SimHost>();
  // Opened beside the old host, so a failure keeps the old one installed and usable.
  if (fresh->Open(dir_, error_) != SIM_OK) return false;
  host_ = std::move(fresh);
  SetPlatform(host_->Services());
  if (clockInstalled_) SetHost(&host_->ClockHost());
  return true;
}

}  // namespace sim
