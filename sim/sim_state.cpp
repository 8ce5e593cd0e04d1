#include "sim/sim_state.h"

#include "sim/sim_bytes.h"
#include <cerrno>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <set>
#include <tuple>

namespace sim {

// Compares all six parts in order, because Options is keyed by this: a part left out here would
// make two different options count as one. Dimensions is among them, so the same option number
// with other dimensions is a separate entry.
bool SimOptionKey::operator<(const SimOptionKey& o) const {
  return std::tie(OptionNum, Dimensions, Index[0], Index[1], Index[2], Index[3]) <
         std::tie(o.OptionNum, o.Dimensions, o.Index[0], o.Index[1], o.Index[2], o.Index[3]);
}

// Adds the entries to out, which is not cleared. The first '=' splits a line, so a=b=c gives a the
// value b=c; spaces are kept, and a later line with the same key wins. A line without '=' or with
// nothing before it stops the parse with false, with the earlier entries already in out.
bool ParseKeyValues(const std::string& text, KeyValues& out) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && line.back() == '\r') line.pop_back();  // a value never ends in a carriage return
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return true;
}

// Nothing is escaped, so a value must hold no line break, and a key no '=' and no leading '#', to
// come back unchanged from ParseKeyValues.
std::string FormatKeyValues(const KeyValues& kv) {
  std::string s;
  for (const auto& [k, v] : kv) s += k + "=" + v + "\n";
  return s;
}

// Base 0 takes decimal as well as the 0x form that Hex writes: 31 and 0x1f are the same. The whole
// text must be a number no larger than max; out is left alone on failure.
static bool ParseNumber(const std::string& text, uint64_t max, uint64_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtoull reports overflow through errno and does not clear an old error, so errno must be zero
  // beforehand.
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
  // The %c catches text after the address: it would raise the count to 7. m is written only after
  // all six parts were read.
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
    // True in two cases: a dot is missing before the last number, or one follows the last. With N
    // = 4, 1.2.3 fails at the third number and 1.2.3.4.5 at the fourth.
    if ((end == std::string::npos) != (i == N - 1)) return false;
    uint64_t n;
    // T(~T(0)) is the largest value of an unsigned T, 255 for uint8_t, so the cast below loses
    // nothing.
    if (!ParseNumber(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos), T(~T(0)), n))
      return false;
    v[i] = T(n);
    pos = end + 1;
  }
  return true;
}

// Field tables: each record's fields by key, walked by the generic reader and writer, so a field
// is named once for both directions.
template <typename R>
struct FieldTable {
  std::vector<std::pair<const char*, uint8_t R::*>> U8;
  std::vector<std::pair<const char*, uint16_t R::*>> U16;
  std::vector<std::pair<const char*, uint32_t R::*>> U32;
  std::vector<std::pair<const char*, bool R::*>> Bool;
  std::vector<std::pair<const char*, std::string R::*>> Text;
  std::vector<std::pair<const char*, uint8_t (R::*)[6]>> Mac;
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
       {"flush_count", &SimAdapter::FlushCount},
       {"serial_latency", &SimAdapter::SerialLatency},
       {"bridge_version", &SimAdapter::BridgeVersion}},
      {{"flush_pending", &SimAdapter::FlushPending}, {"options_any", &SimAdapter::OptionsAny}},
      {{"model", &SimAdapter::Model}, {"serial_number", &SimAdapter::SerialNumber},
       {"package_version", &SimAdapter::PackageVersion}, {"driver_debug_text", &SimAdapter::DriverDebugText},
       {"serial_port", &SimAdapter::SerialPort}},
      {{"base_mac", &SimAdapter::BaseMac}},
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
      {{"mac", &SimFunction::Mac}, {"permanent_mac", &SimFunction::PermanentMac}},
  };
  return t;
}

// Dotted lists of the adapter, e.g. fw_version=226.1.107.0.
struct DottedField {
  const char* Key;
  std::string (*Write)(const SimAdapter&);
  bool (*Read)(const std::string&, SimAdapter&);
};
#define VELMAR_SIM_DOTTED(key, member)                                                   \
  DottedField {                                                                          \
    key, [](const SimAdapter& a) { return DottedText(a.member); },                       \
        [](const std::string& t, SimAdapter& a) { return ParseDotted(t, a.member); }     \
  }
static const DottedField kDotted[] = {
    VELMAR_SIM_DOTTED("fw_version", FwVersion),
    VELMAR_SIM_DOTTED("interface_version", InterfaceVersion),
    VELMAR_SIM_DOTTED("min_version", MinVersion),
    VELMAR_SIM_DOTTED("otp_revision_ids", OtpRevisionIds),
    VELMAR_SIM_DOTTED("temperatures", Temperatures),
};
#undef VELMAR_SIM_DOTTED

// The prefix goes before each key: an empty one for the adapter, func.0. for its first function,
// giving func.0.bus. ReadFields must accept each form written here, such as 1 and 0 for flags.
template <typename R>
static void WriteFields(const FieldTable<R>& t, const R& r, const std::string& prefix, KeyValues& kv) {
  for (const auto& [k, m] : t.U8) kv[prefix + k] = Hex(r.*m);
  for (const auto& [k, m] : t.U16) kv[prefix + k] = Hex(r.*m);
  for (const auto& [k, m] : t.U32) kv[prefix + k] = Hex(r.*m);
  for (const auto& [k, m] : t.Bool) kv[prefix + k] = (r.*m) ? "1" : "0";
  for (const auto& [k, m] : t.Text) kv[prefix + k] = r.*m;
  for (const auto& [k, m] : t.Mac) kv[prefix + k] = MacText(r.*m);
}

// Keys a reader has used; whatever is left over is a key no reader knows.
using UsedKeys = std::set<std::string>;

// Missing keys keep the record's defaults; a malformed value is an error.
template <typename R>
static bool ReadFields(const FieldTable<R>& t, const KeyValues& kv, const std::string& prefix, R& r, UsedKeys& used,
                       std::string& error) {
  auto field = [&](const char* k, auto parse) {
    auto it = kv.find(prefix + k);
    if (it == kv.end()) return true;
    used.insert(it->first);
    if (parse(it->second)) return true;
    error = "bad value for " + prefix + k + ": " + it->second;
    return false;
  };
  auto number = [&](const char* k, uint64_t max, auto assign) {
    return field(k, [&](const std::string& text) {
      uint64_t v;
      if (!ParseNumber(text, max, v)) return false;
      assign(v);
      return true;
    });
  };
  // m is captured as a copy by m = m, since C++17 lambdas cannot capture a structured binding
  // directly. The limit is the member's largest value, so the narrowing cast keeps the number.
  for (const auto& [k, m] : t.U8)
    if (!number(k, 0xFF, [&, m = m](uint64_t v) { r.*m = uint8_t(v); })) return false;
  for (const auto& [k, m] : t.U16)
    if (!number(k, 0xFFFF, [&, m = m](uint64_t v) { r.*m = uint16_t(v); })) return false;
  for (const auto& [k, m] : t.U32)
    if (!number(k, 0xFFFFFFFF, [&, m = m](uint64_t v) { r.*m = uint32_t(v); })) return false;
  for (const auto& [k, m] : t.Bool)
    if (!number(k, 1, [&, m = m](uint64_t v) { r.*m = v != 0; })) return false;
  for (const auto& [k, m] : t.Text)
    if (!field(k, [&, m = m](const std::string& text) { return (r.*m = text, true); })) return false;
  for (const auto& [k, m] : t.Mac)
    if (!field(k, [&, m = m](const std::string& text) { return ParseMac(text, r.*m); })) return false;
  return true;
}

// A row past the end and a column that was never set both give fallback, so readers need no check
// of their own.
uint64_t SimTable::Get(size_t row, const std::string& column, uint64_t fallback) const {
  if (row >= Rows.size()) return fallback;
  auto it = Rows[row].find(column);
  return it == Rows[row].end() ? fallback : it->second;
}

// Grows the table as needed: setting row 3 of an empty table makes four rows, the first three
// without columns.
void SimTable::Set(size_t row, const std::string& column, uint64_t value) {
  if (row >= Rows.size()) Rows.resize(row + 1);
  Rows[row][column] = value;
}

size_t SimAdapter::PortCount() const {
  auto it = Tables.find(PORT_TABLE);
  return it == Tables.end() ? 0 : it->second.Rows.size();
}

// Gives two little-endian 32-bit words, the first two address bytes in the first word and the
// other four in the second. AA:BB:CC:DD:EE:FF becomes BB AA 00 00 FF EE DD CC, that is 0x0000AABB
// and 0xCCDDEEFF.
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

// Reads what OptionKeyText writes. The %c refuses trailing text, and parts above 0xFFFF are
// refused before the casts to 16 bits would cut them.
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

// Written into every adapter file; files without it come from an older simulator.
static constexpr const char* kFormat = "2";
// Largest row index of a table (per port or per function).
static constexpr uint64_t kMaxTableRows = 256;

// "<prefix><index>.<rest>": the index and the rest, or false.
static bool SplitIndexed(const std::string& key, const std::string& prefix, uint64_t maxIndex, uint64_t& index,
                         std::string& rest) {
  // With prefix table.x. the key table.x.3.speed gives index 3 and rest speed. table.x.rows has no
  // dot after the prefix and gives false.
  if (key.rfind(prefix, 0) != 0) return false;
  size_t dot = key.find('.', prefix.size());
  if (dot == std::string::npos || dot + 1 == key.size()) return false;
  rest = key.substr(dot + 1);
  return ParseNumber(key.substr(prefix.size(), dot - prefix.size()), maxIndex, index);
}

void AdapterToKeyValues(const SimAdapter& a, KeyValues& kv) {
  kv["format"] = kFormat;
  kv["name"] = a.Name;
  WriteFields(AdapterFields(), a, "", kv);
  for (const auto& d : kDotted) kv[d.Key] = d.Write(a);
  kv["function_count"] = std::to_string(a.Functions.size());
  for (size_t i = 0; i < a.Functions.size(); ++i)
    WriteFields(FunctionFields(), a.Functions[i], "func." + std::to_string(i) + ".", kv);
  for (const auto& [name, table] : a.Tables) {
    // The row count is stored by itself, because a row without columns leaves no other key:
    // without the count, empty rows at the end would be lost on reading.
    kv["table." + name + ".rows"] = std::to_string(table.Rows.size());
    for (size_t r = 0; r < table.Rows.size(); ++r)
      for (const auto& [column, v] : table.Rows[r])
        kv["table." + name + "." + std::to_string(r) + "." + column] = Hex(v);
  }
  for (const auto& [key, bytes] : a.Bytes) kv["bytes." + key] = HexBytes(bytes);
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

// Names are made of letters, digits, '_' and '-' (adapter names become file names; table and
// byte keys are words of the state's keys).
static bool PlainName(const std::string& n, const char* more = "") {
  static const std::string plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
  return !n.empty() && n.find_first_not_of(plain + more) == std::string::npos;
}

// Starts from a default adapter and reads in three steps: the plain fields and functions by known
// key, then the remaining keys by their prefix, then the missing methods. The first problem ends
// it with false and a text in error, and a is then only partly filled.
bool AdapterFromKeyValues(const KeyValues& kv, SimAdapter& a, std::string& error) {
  a = SimAdapter{};
  // These four are read by hand below; without them here the loop over all keys would call them
  // unknown.
  UsedKeys used = {"format", "name", "function_count", "missing_methods"};
  auto format = kv.find("format");
  if (format == kv.end() || format->second != kFormat) {
    error = "written in an older state format; make the host again with 'velmar-sim create'";
    return false;
  }
  auto it = kv.find("name");
  if (it == kv.end() || !PlainName(it->second)) {
    error = "adapter without a name";
    return false;
  }
  a.Name = it->second;
  if (!ReadFields(AdapterFields(), kv, "", a, used, error)) return false;
  for (const auto& d : kDotted) {
    auto f = kv.find(d.Key);
    if (f == kv.end()) continue;
    used.insert(f->first);
    if (!d.Read(f->second, a)) {
      error = std::string("bad value for ") + d.Key;
      return false;
    }
  }
  uint64_t functions = 0;
  auto fc = kv.find("function_count");
  if (fc == kv.end() || !ParseNumber(fc->second, 256, functions)) {
    error = "bad function count";
    return false;
  }
  a.Functions.assign(functions, SimFunction{});
  // Runs before the loop over all keys, which relies on used. With function_count=2, a key
  // func.5.bus is not read here and ends as unknown.
  for (size_t i = 0; i < functions; ++i)
    if (!ReadFields(FunctionFields(), kv, "func." + std::to_string(i) + ".", a.Functions[i], used, error)) return false;
  for (const auto& [k, v] : kv) {
    bool bar0 = k.rfind("bar0.", 0) == 0, reg = k.rfind("reg.", 0) == 0;
    uint64_t row;
    std::string rest;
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
      // c2 stays npos unless there are two colons, and is tested before the text is cut. For 8:X:Y
      // c1 is 1 and c2 is 3, so X is the current value and Y the default.
      size_t c1 = v.find(':'), c2 = c1 == std::string::npos ? c1 : v.find(':', c1 + 1);
      uint64_t bits;
      if (!ParseOptionKey(k, key) || c2 == std::string::npos || !ParseNumber(v.substr(0, c1), 4096, bits) ||
          !ParseHexBytes(v.substr(c1 + 1, c2 - c1 - 1), val.Current) || !ParseHexBytes(v.substr(c2 + 1), val.Default)) {
        error = "bad option " + k;
        return false;
      }
      val.Bits = uint16_t(bits);
      a.Options[key] = val;
    } else if (k.rfind("bytes.", 0) == 0) {
      std::string key = k.substr(6);
      // The name is checked first, because a.Bytes[key] creates the entry.
      if (!PlainName(key, ".") || !ParseHexBytes(v, a.Bytes[key])) {
        error = "bad bytes " + k;
        return false;
      }
    } else if (k.rfind("table.", 0) == 0) {
      // table.<name>.rows=N, then table.<name>.<row>.<column>=<number>
      size_t dot = k.find('.', 6);
      std::string name = k.substr(6, dot == std::string::npos ? std::string::npos : dot - 6);
      std::string prefix = "table." + name + ".";
      // The count is looked up directly, so the order of a table's keys does not matter. Every key
      // of the table resizes to the same count, which leaves rows already filled as they are.
      auto rows = kv.find(prefix + "rows");
      uint64_t count, value;
      if (!PlainName(name) || rows == kv.end() || !ParseNumber(rows->second, kMaxTableRows, count)) {
        error = "bad table " + k;
        return false;
      }
      a.Tables[name].Rows.resize(count);
      if (k == prefix + "rows") continue;
      // With count 0 the largest index is taken as 0 to avoid wrapping below zero; row >= count
      // then refuses row 0, which SplitIndexed lets through.
      if (!SplitIndexed(k, prefix, count ? count - 1 : 0, row, rest) || row >= count || !PlainName(rest) ||
          !ParseNumber(v, UINT64_MAX, value)) {
        error = "bad table entry " + k;
        return false;
      }
      a.Tables[name].Rows[row][rest] = value;
    } else {
      // A key without one of the prefixes above must have been read earlier, so a misspelt field
      // is reported rather than dropped.
      if (!used.count(k)) {
        error = "unknown key " + k;
        return false;
      }
    }
  }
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

// Looks across the whole host, so all adapters must be in s first. Adapter names, PCI addresses
// and instance names must each be unique; the helper driver's configuration read, for one, takes
// the first function at an address, and a second one there could not be reached. The first clash
// ends the check.
bool CheckHostState(const SimHostState& s, std::string& error) {
  std::set<std::string> adapters, instances;
  std::set<std::tuple<uint16_t, uint8_t, uint8_t, uint8_t>> addresses;
  for (const auto& a : s.Adapters) {
    if (!adapters.insert(a.Name).second) {
      error = "adapter " + a.Name + " is listed twice";
      return false;
    }
    for (size_t i = 0; i < a.Functions.size(); ++i) {
      const SimFunction& f = a.Functions[i];
      std::string where = a.Name + " function " + std::to_string(i);
      // The fields can hold more than PCI allows, which is five bits for the device and three for
      // the function.
      if (f.Function > 7 || f.Device > 31) {
        error = where + ": PCI device " + std::to_string(f.Device) + " function " + std::to_string(f.Function) +
                " does not exist (device 0-31, function 0-7)";
        return false;
      }
      if (!addresses.insert({f.Segment, f.Bus, f.Device, f.Function}).second) {
        char pci[32];
        snprintf(pci, sizeof pci, "%04x:%02x:%02x.%x", f.Segment, f.Bus, f.Device, f.Function);
        error = where + ": PCI address " + pci + " is taken by another function";
        return false;
      }
      if (!instances.insert(f.InstanceName).second) {
        error = where + ": instance name '" + f.InstanceName + "' is taken by another function";
        return false;
      }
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

// Missing flags and a missing preset leave s as it came in, but the adapters key is required. It
// may be empty, which gives a host without adapters.
bool SettingsFromKeyValues(const KeyValues& kv, SimHostSettings& s, std::vector<std::string>& adapterNames,
                           std::string& error) {
  auto flag = [&](const char* k, bool& out) {
    auto it = kv.find(k);
    // Only the text 1 switches a flag on; any other value switches it off without an error.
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
    if (!PlainName(n)) {
      error = "bad adapter name '" + n + "'";
      return false;
    }
    if (std::find(adapterNames.begin(), adapterNames.end(), n) != adapterNames.end()) {
      error = "adapter " + n + " is listed twice";
      return false;
    }
    adapterNames.push_back(n);
    pos = end + 1;
  }
  return true;
}

}  // namespace sim
