#include "sim/sim_state.h"

#include "sim/sim_bytes.h"
#include <cerrno>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace sim {

bool SimOptionKey::operator<(const SimOptionKey& o) const {
  return std::tie(OptionNum, Dimensions, Index[0], Index[1], Index[2], Index[3]) <
         std::tie(o.OptionNum, o.Dimensions, o.Index[0], o.Index[1], o.Index[2], o.Index[3]);
}

bool ParseKeyValues(const std::string& text, KeyValues& out) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return true;
}

std::string FormatKeyValues(const KeyValues& kv) {
  std::string s;
  for (const auto& [k, v] : kv) s += k + "=" + v + "\n";
  return s;
}

static bool ParseNumber(const std::string& text, uint64_t max, uint64_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = strtoull(text.c_str(), &end, 0);
  if (errno != 0 || end == text.c_str() || *end != 0 || v > max) return false;
  out = v;
  return true;
}

static std::string Hex(uint64_t v) {
  char buf[32];
  snprintf(buf, sizeof buf, "0x%" PRIx64, v);
  return buf;
}

static std::string MacText(const uint8_t* m) {
  char buf[32];
  snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
  return buf;
}

static bool ParseMac(const std::string& text, uint8_t* m) {
  unsigned v[6];
  char tail;
  if (sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
    return false;
  for (int i = 0; i < 6; ++i) m[i] = uint8_t(v[i]);
  return true;
}

// Dotted lists of small numbers, e.g. a firmware version "226.1.107.0".
template <typename T, size_t N>
static std::string DottedText(const T (&v)[N]) {
  std::string s;
  for (size_t i = 0; i < N; ++i) s += (i ? "." : "") + std::to_string(v[i]);
  return s;
}
template <typename T, size_t N>
static bool ParseDotted(const std::string& text, T (&v)[N]) {
  size_t pos = 0;
  for (size_t i = 0; i < N; ++i) {
    size_t end = text.find('.', pos);
    if ((end == std::string::npos) != (i == N - 1)) return false;
    uint64_t n;
    if (!ParseNumber(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos), T(~T(0)), n))
      return false;
    v[i] = T(n);
    pos = end + 1;
  }
  return true;
}

// Field tables: each record's plain fields by key, walked by the generic reader and writer.
template <typename R>
struct FieldTable {
  std::vector<std::pair<const char*, uint8_t R::*>> U8;
  std::vector<std::pair<const char*, uint16_t R::*>> U16;
  std::vector<std::pair<const char*, uint32_t R::*>> U32;
  std::vector<std::pair<const char*, bool R::*>> Bool;
  std::vector<std::pair<const char*, std::string R::*>> Text;
};

static const FieldTable<SimAdapter>& AdapterFields() {
  static const FieldTable<SimAdapter> t = {
      {{"revision", &SimAdapter::Revision},
       {"chip_rev", &SimAdapter::ChipRev},
       {"chip_metal", &SimAdapter::ChipMetal},
       {"temperature_flags", &SimAdapter::TemperatureFlags}},
      {{"vendor_id", &SimAdapter::VendorId},
       {"device_id", &SimAdapter::DeviceId},
       {"subsys_vendor_id", &SimAdapter::SubsysVendorId},
       {"subsys_id", &SimAdapter::SubsysId},
       {"chip_number", &SimAdapter::ChipNumber},
       {"max_request_length", &SimAdapter::MaxRequestLength}},
      {{"generation", &SimAdapter::Generation},
       {"family_code", &SimAdapter::FamilyCode},
       {"dev_caps_cfg", &SimAdapter::DevCapsCfg},
       {"health_word", &SimAdapter::HealthWord},
       {"driver_mode", &SimAdapter::DriverMode},
       {"nvram_size", &SimAdapter::NvramSize},
       {"nvm_last_error", &SimAdapter::NvmLastError},
       {"flush_count", &SimAdapter::FlushCount}},
      {{"flush_pending", &SimAdapter::FlushPending}, {"options_any", &SimAdapter::OptionsAny}},
      {{"model", &SimAdapter::Model}, {"serial_number", &SimAdapter::SerialNumber},
       {"package_version", &SimAdapter::PackageVersion}, {"driver_debug_text", &SimAdapter::DriverDebugText}},
  };
  return t;
}

static const FieldTable<SimFunction>& FunctionFields() {
  static const FieldTable<SimFunction> t = {
      {{"bus", &SimFunction::Bus}, {"device", &SimFunction::Device}, {"function", &SimFunction::Function}},
      {{"segment", &SimFunction::Segment},
       {"port", &SimFunction::Port},
       {"function_id", &SimFunction::FunctionId},
       {"host_type_flags", &SimFunction::HostTypeFlags}},
      {{"characteristics", &SimFunction::Characteristics}},
      {{"driver_loaded", &SimFunction::DriverLoaded}, {"enabled", &SimFunction::Enabled}},
      {{"instance_name", &SimFunction::InstanceName},
       {"description", &SimFunction::Description},
       {"instance_suffix", &SimFunction::InstanceSuffix},
       {"netcfg_instance_id", &SimFunction::NetCfgInstanceId},
       {"driver_key", &SimFunction::DriverKey},
       {"service", &SimFunction::Service},
       {"interface_name", &SimFunction::InterfaceName}},
  };
  return t;
}

static const FieldTable<SimPort>& PortFields() {
  static const FieldTable<SimPort> t = {
      {{"link_state", &SimPort::LinkState},
       {"module_status", &SimPort::ModuleStatus},
       {"media", &SimPort::Media},
       {"option_flags", &SimPort::OptionFlags}},
      {{"link_speed", &SimPort::LinkSpeed},
       {"supported_speeds", &SimPort::SupportedSpeeds},
       {"pam4_speeds", &SimPort::Pam4Speeds},
       {"supported_speeds2", &SimPort::SupportedSpeeds2}},
      {},
      {},
      {},
  };
  return t;
}

template <typename R>
static void WriteFields(const FieldTable<R>& t, const R& r, const std::string& prefix, KeyValues& kv) {
  for (const auto& [k, m] : t.U8) kv[prefix + k] = Hex(r.*m);
  for (const auto& [k, m] : t.U16) kv[prefix + k] = Hex(r.*m);
  for (const auto& [k, m] : t.U32) kv[prefix + k] = Hex(r.*m);
  for (const auto& [k, m] : t.Bool) kv[prefix + k] = (r.*m) ? "1" : "0";
  for (const auto& [k, m] : t.Text) kv[prefix + k] = r.*m;
}

// Missing keys keep the record's defaults; a malformed number is an error.
template <typename R>
static bool ReadFields(const FieldTable<R>& t, const KeyValues& kv, const std::string& prefix, R& r,
                       std::string& error) {
  auto number = [&](const char* k, uint64_t max, auto assign) {
    auto it = kv.find(prefix + k);
    if (it == kv.end()) return true;
    uint64_t v;
    if (!ParseNumber(it->second, max, v)) {
      error = "bad value for " + prefix + k + ": " + it->second;
      return false;
    }
    assign(v);
    return true;
  };
  for (const auto& [k, m] : t.U8)
    if (!number(k, 0xFF, [&, m = m](uint64_t v) { r.*m = uint8_t(v); })) return false;
  for (const auto& [k, m] : t.U16)
    if (!number(k, 0xFFFF, [&, m = m](uint64_t v) { r.*m = uint16_t(v); })) return false;
  for (const auto& [k, m] : t.U32)
    if (!number(k, 0xFFFFFFFF, [&, m = m](uint64_t v) { r.*m = uint32_t(v); })) return false;
  for (const auto& [k, m] : t.Bool)
    if (!number(k, 1, [&, m = m](uint64_t v) { r.*m = v != 0; })) return false;
  for (const auto& [k, m] : t.Text) {
    auto it = kv.find(prefix + k);
    if (it != kv.end()) r.*m = it->second;
  }
  return true;
}

std::vector<uint8_t> MacToOptionValue(const uint8_t mac[6]) {
  std::vector<uint8_t> v(8, 0);
  v[1] = mac[0];
  v[0] = mac[1];
  v[7] = mac[2];
  v[6] = mac[3];
  v[5] = mac[4];
  v[4] = mac[5];
  return v;
}

static std::string OptionKeyText(const SimOptionKey& k) {
  char buf[96];
  snprintf(buf, sizeof buf, "opt.%u.%u.%u.%u.%u.%u", k.OptionNum, k.Dimensions, k.Index[0], k.Index[1], k.Index[2],
           k.Index[3]);
  return buf;
}

static bool ParseOptionKey(const std::string& key, SimOptionKey& k) {
  unsigned v[6];
  char tail;
  if (sscanf(key.c_str(), "opt.%u.%u.%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6) return false;
  for (unsigned x : v)
    if (x > 0xFFFF) return false;
  k.OptionNum = uint16_t(v[0]);
  k.Dimensions = uint16_t(v[1]);
  for (int i = 0; i < 4; ++i) k.Index[i] = uint16_t(v[2 + i]);
  return true;
}

void AdapterToKeyValues(const SimAdapter& a, KeyValues& kv) {
  kv["name"] = a.Name;
  WriteFields(AdapterFields(), a, "", kv);
  kv["base_mac"] = MacText(a.BaseMac);
  kv["fw_version"] = DottedText(a.FwVersion);
  kv["interface_version"] = DottedText(a.InterfaceVersion);
  kv["min_version"] = DottedText(a.MinVersion);
  kv["temperatures"] = DottedText(a.Temperatures);
  kv["function_count"] = std::to_string(a.Functions.size());
  kv["port_count"] = std::to_string(a.Ports.size());
  for (size_t i = 0; i < a.Functions.size(); ++i) {
    std::string p = "func." + std::to_string(i) + ".";
    WriteFields(FunctionFields(), a.Functions[i], p, kv);
    kv[p + "mac"] = MacText(a.Functions[i].Mac);
    kv[p + "permanent_mac"] = MacText(a.Functions[i].PermanentMac);
  }
  for (size_t i = 0; i < a.Ports.size(); ++i) WriteFields(PortFields(), a.Ports[i], "port." + std::to_string(i) + ".", kv);
  char buf[64];
  for (const auto& [off, v] : a.Bar0) {
    snprintf(buf, sizeof buf, "bar0.0x%08x", off);
    kv[buf] = Hex(v);
  }
  for (const auto& [off, v] : a.Regs) {
    snprintf(buf, sizeof buf, "reg.0x%08x", off);
    kv[buf] = Hex(v);
  }
  for (const auto& [k, v] : a.Options)
    kv[OptionKeyText(k)] = std::to_string(v.Bits) + ":" + HexBytes(v.Current) + ":" + HexBytes(v.Default);
  std::string missing;
  for (const auto& m : a.MissingMethods) missing += (missing.empty() ? "" : ",") + m;
  kv["missing_methods"] = missing;
}

bool AdapterFromKeyValues(const KeyValues& kv, SimAdapter& a, std::string& error) {
  auto it = kv.find("name");
  if (it == kv.end() || it->second.empty()) {
    error = "adapter without a name";
    return false;
  }
  a.Name = it->second;
  if (!ReadFields(AdapterFields(), kv, "", a, error)) return false;
  struct Special {
    const char* Key;
    bool (*Parse)(const std::string&, SimAdapter&);
  };
  static const Special specials[] = {
      {"base_mac", [](const std::string& t, SimAdapter& x) { return ParseMac(t, x.BaseMac); }},
      {"fw_version", [](const std::string& t, SimAdapter& x) { return ParseDotted(t, x.FwVersion); }},
      {"interface_version", [](const std::string& t, SimAdapter& x) { return ParseDotted(t, x.InterfaceVersion); }},
      {"min_version", [](const std::string& t, SimAdapter& x) { return ParseDotted(t, x.MinVersion); }},
      {"temperatures", [](const std::string& t, SimAdapter& x) { return ParseDotted(t, x.Temperatures); }},
  };
  for (const auto& s : specials) {
    auto f = kv.find(s.Key);
    if (f != kv.end() && !s.Parse(f->second, a)) {
      error = std::string("bad value for ") + s.Key;
      return false;
    }
  }
  uint64_t functions = 0, ports = 0;
  auto fc = kv.find("function_count");
  auto pc = kv.find("port_count");
  if (fc == kv.end() || !ParseNumber(fc->second, 256, functions) || pc == kv.end() ||
      !ParseNumber(pc->second, 64, ports)) {
    error = "bad function or port count";
    return false;
  }
  a.Functions.assign(functions, SimFunction{});
  for (size_t i = 0; i < functions; ++i) {
    std::string p = "func." + std::to_string(i) + ".";
    if (!ReadFields(FunctionFields(), kv, p, a.Functions[i], error)) return false;
    auto m = kv.find(p + "mac");
    auto pm = kv.find(p + "permanent_mac");
    if ((m != kv.end() && !ParseMac(m->second, a.Functions[i].Mac)) ||
        (pm != kv.end() && !ParseMac(pm->second, a.Functions[i].PermanentMac))) {
      error = "bad MAC of " + p;
      return false;
    }
  }
  a.Ports.assign(ports, SimPort{});
  for (size_t i = 0; i < ports; ++i)
    if (!ReadFields(PortFields(), kv, "port." + std::to_string(i) + ".", a.Ports[i], error)) return false;
  a.Bar0.clear();
  a.Regs.clear();
  a.Options.clear();
  for (const auto& [k, v] : kv) {
    bool bar0 = k.rfind("bar0.", 0) == 0, reg = k.rfind("reg.", 0) == 0;
    if (bar0 || reg) {
      uint64_t off, val;
      if (!ParseNumber(k.substr(bar0 ? 5 : 4), 0xFFFFFFFF, off) || !ParseNumber(v, 0xFFFFFFFF, val)) {
        error = "bad register " + k;
        return false;
      }
      (bar0 ? a.Bar0 : a.Regs)[uint32_t(off)] = uint32_t(val);
    } else if (k.rfind("opt.", 0) == 0) {
      SimOptionKey key;
      SimOptionValue val;
      size_t c1 = v.find(':'), c2 = c1 == std::string::npos ? c1 : v.find(':', c1 + 1);
      uint64_t bits;
      if (!ParseOptionKey(k, key) || c2 == std::string::npos || !ParseNumber(v.substr(0, c1), 4096, bits) ||
          !ParseHexBytes(v.substr(c1 + 1, c2 - c1 - 1), val.Current) || !ParseHexBytes(v.substr(c2 + 1), val.Default)) {
        error = "bad option " + k;
        return false;
      }
      val.Bits = uint16_t(bits);
      a.Options[key] = val;
    }
  }
  a.MissingMethods.clear();
  auto mm = kv.find("missing_methods");
  if (mm != kv.end()) {
    size_t pos = 0;
    const std::string& s = mm->second;
    while (pos < s.size()) {
      size_t end = s.find(',', pos);
      if (end == std::string::npos) end = s.size();
      if (end > pos) a.MissingMethods.insert(s.substr(pos, end - pos));
      pos = end + 1;
    }
  }
  return true;
}

void SettingsToKeyValues(const SimHostSettings& s, const std::vector<std::string>& adapterNames, KeyValues& kv) {
  kv["virtual_clock"] = s.VirtualClock ? "1" : "0";
  kv["request_log"] = s.RequestLog ? "1" : "0";
  kv["device_services"] = s.DeviceServicesAvailable ? "1" : "0";
  kv["preset"] = s.Preset;
  std::string names;
  for (const auto& n : adapterNames) names += (names.empty() ? "" : ",") + n;
  kv["adapters"] = names;
}

bool SettingsFromKeyValues(const KeyValues& kv, SimHostSettings& s, std::vector<std::string>& adapterNames,
                           std::string& error) {
  auto flag = [&](const char* k, bool& out) {
    auto it = kv.find(k);
    if (it != kv.end()) out = it->second == "1";
  };
  flag("virtual_clock", s.VirtualClock);
  flag("request_log", s.RequestLog);
  flag("device_services", s.DeviceServicesAvailable);
  auto p = kv.find("preset");
  if (p != kv.end()) s.Preset = p->second;
  adapterNames.clear();
  auto it = kv.find("adapters");
  if (it == kv.end()) {
    error = "host.state lists no adapters";
    return false;
  }
  size_t pos = 0;
  const std::string& list = it->second;
  while (pos < list.size()) {
    size_t end = list.find(',', pos);
    if (end == std::string::npos) end = list.size();
    std::string n = list.substr(pos, end - pos);
    // Adapter names become file names: keep them plain.
    if (n.empty() || n.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") !=
                         std::string::npos) {
      error = "bad adapter name '" + n + "'";
      return false;
    }
    adapterNames.push_back(n);
    pos = end + 1;
  }
  return true;
}

}  // namespace sim
