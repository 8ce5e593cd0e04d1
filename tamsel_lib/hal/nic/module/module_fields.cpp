#include "tamsel_lib/hal/nic/module/module_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "output/field_printer.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

// ---- Page map and reader ----

bool ModulePageMap::ReadPage(const ModulePageId& id, ModuleHalfPage& out) {
  const ModuleHalfPage* found = Find(id);
  if (found == nullptr) return false;
  out = *found;
  return true;
}

// The 256 bytes are stored as two areas, so one half can later be found or replaced without the
// other.
void ModulePageMap::PutView(uint8_t address, uint8_t bank, uint8_t page,
                            std::span<const uint8_t, MODULE_PAGE_VIEW> bytes) {
  ModuleHalfPage half;
  std::copy(bytes.begin(), bytes.begin() + MODULE_HALF_PAGE, half.begin());
  // Lower memory does not depend on the bank or page, so it is filed under bank 0. Storing views
  // of several pages in turn leaves the lower half of the last one.
  Put({address, 0, MODULE_LOWER_PAGE}, half);
  std::copy(bytes.begin() + MODULE_HALF_PAGE, bytes.end(), half.begin());
  Put({address, bank, page}, half);
}

// The pointer refers to the map's own entry: it survives later inserts, and a Put to the same id
// changes the bytes behind it.
const ModuleHalfPage* ModulePageMap::Find(const ModulePageId& id) const {
  auto it = Pages.find(id);
  return it == Pages.end() ? nullptr : &it->second;
}

// A failed read is cached too, as an empty optional, so an area that cannot be read is asked for
// once and not retried. Map entries do not move on insert, which keeps earlier pointers valid
// while the reader lives.
const ModuleHalfPage* ModuleReader::Area(const ModulePageId& id) {
  auto it = Areas.find(id);
  if (it == Areas.end()) {
    ModuleHalfPage bytes{};
    std::optional<ModuleHalfPage> got;
    if (Source.ReadPage(id, bytes)) got = bytes;
    it = Areas.emplace(id, got).first;
  }
  return it->second ? &*it->second : nullptr;
}

// The joined view is built from two cached areas and cached itself, including the null result. The
// bank is left at 0 in both ids.
const ModulePageView* ModuleReader::Page(uint8_t page, uint8_t address) {
  auto key = std::make_pair(address, static_cast<uint16_t>(page));
  auto it = Views.find(key);
  if (it == Views.end()) {
    std::optional<ModulePageView> view;
    const ModuleHalfPage* lower = Area(ModuleLower(address));
    // The upper page is not requested when the lower memory failed, since the view needs both
    // halves.
    const ModuleHalfPage* upper = lower != nullptr ? Area(ModuleUpper(page, address)) : nullptr;
    if (upper != nullptr) {
      view.emplace();
      std::copy(lower->begin(), lower->end(), view->Bytes.begin());
      std::copy(upper->begin(), upper->end(), view->Bytes.begin() + MODULE_HALF_PAGE);
    }
    it = Views.emplace(key, view).first;
  }
  return it->second ? &*it->second : nullptr;
}

const ModulePageView* ModuleReader::Lower(uint8_t address) {
  // The key shares the Views map with Page(). MODULE_LOWER_PAGE is 0x100, above any 8-bit page
  // number, so the two kinds of view cannot collide.
  auto key = std::make_pair(address, MODULE_LOWER_PAGE);
  auto it = Views.find(key);
  if (it == Views.end()) {
    std::optional<ModulePageView> view;
    if (const ModuleHalfPage* lower = Area(ModuleLower(address))) {
      view.emplace();
      std::copy(lower->begin(), lower->end(), view->Bytes.begin());
    }
    it = Views.emplace(key, view).first;
  }
  return it->second ? &*it->second : nullptr;
}

// Only identifiers with a decoder are listed here. kModuleIdentifiers names more codes than this,
// so a module can have a known name and still be Unsupported.
ModuleKind ModuleKindOf(uint8_t identifier) {
  switch (identifier) {
    case 0x03:
    case 0x04:
      return ModuleKind::Sff8472;
    case 0x0C:
    case 0x0D:
    case 0x11:
      return ModuleKind::Sff8636;
    case 0x18:
    case 0x19:
    case 0x1B:
    case 0x1E:
    case 0x1F:
    case 0x20:
      return ModuleKind::Cmis;
    default:
      return ModuleKind::Unsupported;
  }
}

namespace {

// Each area read from the source once per decode: the kind check and the decoder share the lower
// memory, and a failed read is not retried behind the caller's back.
class OnceSource : public ModulePageSource {
 public:
  explicit OnceSource(ModulePageSource& inner) : Inner(inner) {}
  bool ReadPage(const ModulePageId& id, ModuleHalfPage& out) override {
    auto it = Seen.find(id);
    if (it == Seen.end()) {
      ModuleHalfPage bytes{};
      std::optional<ModuleHalfPage> got;
      if (Inner.ReadPage(id, bytes)) got = bytes;
      it = Seen.emplace(id, got).first;
    }
    if (!it->second) return false;
    out = *it->second;
    return true;
  }

 private:
  ModulePageSource& Inner;
  std::map<ModulePageId, std::optional<ModuleHalfPage>> Seen;
};

}  // namespace

uint32_t ModuleDecode(ModulePageSource& memory, ModuleRows& rows) {
  OnceSource source(memory);
  ModuleHalfPage lower{};
  if (!source.ReadPage(ModuleLower(), lower)) return TAMSEL_STATUS_NIC_RESOURCE_NOT_FOUND;
  switch (ModuleKindOf(lower[0])) {
    case ModuleKind::Sff8472:
      ModuleDecodeSff8472(source, rows);
      return 0;
    case ModuleKind::Sff8636:
      ModuleDecodeSff8636(source, rows);
      return 0;
    case ModuleKind::Cmis:
      ModuleDecodeCmis(source, rows);
      return 0;
    case ModuleKind::Unsupported:
      break;
  }
  return TAMSEL_STATUS_NIC_UNSUPPORTED_DEVICE_ID;
}

// ---- Renderings ----

const char* ModuleCodeLookup(std::span<const ModuleCodeText> table, uint8_t code) {
  // A linear search by code, so tables may have gaps and need no sorting. If a code were listed
  // twice, the first row would win.
  for (const ModuleCodeText& row : table) {
    if (row.Code == code) return row.Text;
  }
  return nullptr;
}

std::string ModuleCodeValue(std::span<const ModuleCodeText> table, uint8_t code) {
  const char* text = ModuleCodeLookup(table, code);
  return niciFormat("0x%02x (%s)", code, text != nullptr ? text : "reserved or unknown");
}

std::string ModuleHex8(uint8_t value) { return niciFormat("0x%02x", value); }

std::string ModuleHexBytes(const ModulePageView& page, size_t first, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) niciAppendf(&out, "%s0x%02x", i == 0 ? "" : " ", page.U8(first + i));
  return out;
}

std::string ModuleTextField(const ModulePageView& page, size_t first, size_t last) {
  std::string out;
  for (size_t i = first; i <= last && i < page.Bytes.size(); ++i) {
    uint8_t c = page.Bytes[i];
    // A NUL ends the field, while spaces used as padding stay in the result.
    if (c == 0) break;
    // Module memory is outside input: a control byte must not reach the terminal as one.
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
  }
  return out;
}

std::string ModuleOui(const ModulePageView& page, size_t first) {
  return niciFormat("%02x:%02x:%02x", page.U8(first), page.U8(first + 1), page.U8(first + 2));
}

namespace {

// Hundredths with a sign: "%s%d.%02d".
std::string Hundredths(int64_t value) {
  // The sign is printed apart from the digits because whole part and remainder come from the
  // magnitude: -50 gives "-0.50", where -50 / 100 alone would give 0 and lose the sign.
  uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
  return niciFormat("%s%llu.%02llu", value < 0 ? "-" : "", static_cast<unsigned long long>(magnitude / 100),
                    static_cast<unsigned long long>(magnitude % 100));
}

}  // namespace

// Works in hundredths of a degree. Raw 0x1980 is 6528: 6528 * 100 / 256 = 2550, then 2550 * 18 /
// 10 + 3200 = 7790, shown as 25.50 degrees C / 77.90 degrees F.
std::string ModuleTemperature(int16_t raw) {
  // Truncating integer steps, so a reading shows the same on every host.
  int64_t celsius = static_cast<int64_t>(raw) * 100 / 256;
  int64_t fahrenheit = celsius * 18 / 10 + 3200;
  return Hundredths(celsius) + " degrees C / " + Hundredths(fahrenheit) + " degrees F";
}

// Raw 33000 gives "3.3000 V"; the zero padding keeps 30050 as 3.0050 and not 3.50.
std::string ModuleVoltage(uint16_t raw) { return niciFormat("%u.%04u V", raw / 10000u, raw % 10000u); }

std::string ModuleBiasMicroamps(uint32_t microamps) {
  return niciFormat("%u.%03u mA", microamps / 1000u, microamps % 1000u);
}

std::string ModulePower(uint16_t raw) {
  std::string milliwatts = niciFormat("%u.%04u", raw / 10000u, raw % 10000u);
  // The ratio to 1 mW gives dBm: raw 5000 is 0.5 mW, 10 * log10(0.5) is about -3.0103, shown as
  // -3.01. Raw 0 makes the logarithm minus infinity, which has to be caught below before llround
  // sees it.
  double dbm = 10.0 * std::log10(static_cast<double>(raw) / 10000.0);
  std::string dbmText;
  if (std::isnan(dbm) || dbm < -9999.0) {
    dbmText = "-inf";
  } else if (dbm > 9999.0) {
    dbmText = "+inf";
  } else {
    dbmText = Hundredths(std::llround(dbm * 100.0));
  }
  return milliwatts + " mW / " + dbmText + " dBm";
}

const char* ModuleOnOff(bool on) { return on ? "On" : "Off"; }
const char* ModuleYesNo(bool yes) { return yes ? "Yes" : "No"; }

std::string ModuleLaneFlags(uint8_t bits, uint32_t lanes) {
  // Bits above the lane count are dropped first, so a stray bit for an absent lane cannot turn
  // "None" into a list. With 4 lanes, 0xF0 gives "None" and 0x05 gives "[ Yes, No, Yes, No ]".
  if (lanes < 8) bits = static_cast<uint8_t>(bits & ((1u << lanes) - 1));
  if (bits == 0) return "None";
  std::string out = "[";
  for (uint32_t lane = 0; lane < lanes && lane < 8; ++lane) {
    out += ' ';
    out += ModuleYesNo((bits >> lane) & 1);
    if (lane + 1 < lanes) out += ',';
  }
  return out + " ]";
}

const char* ModuleQuantityName(ModuleQuantity q) {
  switch (q) {
    case ModuleQuantity::Bias:
      return "Laser bias current";
    case ModuleQuantity::TxPower:
      return "Laser output power";
    case ModuleQuantity::Temperature:
      return "Module temperature";
    case ModuleQuantity::Voltage:
      return "Module voltage";
    case ModuleQuantity::RxPower:
      return "Laser rx power";
  }
  return "";
}

// Raw is passed unsigned for every quantity. For bias, 3251 with multiplier 1 becomes 6502
// microamperes, "6.502 mA"; the multiplier has no effect on the other quantities.
std::string ModuleQuantityValue(ModuleQuantity q, uint16_t raw, uint32_t biasMultiplier) {
  switch (q) {
    case ModuleQuantity::Bias:
      return ModuleBiasMicroamps(static_cast<uint32_t>(raw) * 2u * biasMultiplier);
    case ModuleQuantity::TxPower:
    case ModuleQuantity::RxPower:
      return ModulePower(raw);
    case ModuleQuantity::Temperature:
      // The same 16 bits are read as signed here: 0xFB00 becomes -1280, which is -5.00 degrees C.
      return ModuleTemperature(static_cast<int16_t>(raw));
    case ModuleQuantity::Voltage:
      return ModuleVoltage(raw);
  }
  return "";
}

const char* ModuleLimitName(ModuleLimit l) {
  switch (l) {
    case ModuleLimit::HighAlarm:
      return "high alarm";
    case ModuleLimit::LowAlarm:
      return "low alarm";
    case ModuleLimit::HighWarning:
      return "high warning";
    case ModuleLimit::LowWarning:
      return "low warning";
  }
  return "";
}

// The stem for transmit power differs from ModuleQuantityName ("Laser tx power", not "Laser output
// power"). Any quantity other than Bias and TxPower gets the rx power stem. The limit name is
// padded to 12 characters, the length of "high warning", so the lane parts line up.
std::string ModuleLaneFlagLabel(ModuleQuantity q, ModuleLimit l, uint32_t lane) {
  const char* name = q == ModuleQuantity::Bias      ? "Laser bias current"
                     : q == ModuleQuantity::TxPower ? "Laser tx power"
                                                    : "Laser rx power";
  return niciFormat("%s %-12s (%s %u)", name, ModuleLimitName(l), q == ModuleQuantity::Bias ? "Chan" : "Channel", lane);
}

// ---- Rows ----

std::string ModuleRow::TextLine() const {
  // A label longer than 42 characters is not cut; it pushes the colon to the right.
  return niciFormat(Style == ModuleRowStyle::Flag ? "%-42s  : %s" : "%-42s : %s", Label.c_str(), Value.c_str());
}

// The returned reference lets the caller adjust the row, but only until the next row is added: the
// vector may then move its elements.
ModuleRow& ModuleRowWriter::Add(std::string label, std::string value) {
  ModuleRow row;
  row.Label = std::move(label);
  row.Value = std::move(value);
  Rows.push_back(std::move(row));
  return Rows.back();
}

ModuleRow& ModuleRowWriter::AddJson(std::string label, std::string value, std::string key, std::string jsonValue) {
  ModuleRow& row = Add(std::move(label), std::move(value));
  row.Key = std::move(key);
  row.JsonValue = std::move(jsonValue);
  // JsonSet marks the JSON value as given, so even an empty one replaces the displayed text. An
  // empty key still falls back to the label.
  row.JsonSet = true;
  return row;
}

ModuleRow& ModuleRowWriter::Flag(std::string label, bool on) {
  ModuleRow& row = Add(std::move(label), ModuleOnOff(on));
  row.Style = ModuleRowStyle::Flag;
  return row;
}

ModuleRow& ModuleRowWriter::Code(std::string label, std::span<const ModuleCodeText> table, uint8_t code) {
  return Add(std::move(label), ModuleCodeValue(table, code));
}

void ModuleRowWriter::Thresholds(ModuleQuantity q, const ModulePageView& page, size_t offset,
                                 uint32_t biasMultiplier) {
  // The index gives both the name and the byte offset, so the order of kModuleLimits has to match
  // the order in memory. At offset 128 the low warning comes from bytes 134 and 135.
  for (size_t i = 0; i < kModuleLimits.size(); ++i) {
    Add(std::string(ModuleQuantityName(q)) + " " + ModuleLimitName(kModuleLimits[i]) + " threshold",
        ModuleQuantityValue(q, page.U16(offset + 2 * i), biasMultiplier));
  }
}

void ModuleRowWriter::LaneMonitorRows(const ModulePageView& page, const LaneMonitors& at) {
  for (uint32_t lane = 1; (at.Shown & LANE_BIAS) && lane <= at.Lanes; ++lane) {
    Add(niciFormat("Laser tx bias current (Channel %u)", lane),
        ModuleQuantityValue(ModuleQuantity::Bias, page.U16(at.Bias + 2 * (lane - 1)), at.BiasMultiplier));
  }
  for (uint32_t lane = 1; (at.Shown & LANE_TX_POWER) && lane <= at.Lanes; ++lane) {
    Add(niciFormat("Transmit avg optical power (Channel %u)", lane), ModulePower(page.U16(at.TxPower + 2 * (lane - 1))));
  }
  const char* rx = at.RxAverage ? "Rcvr signal avg optical power" : "Receiver signal OMA";
  for (uint32_t lane = 1; (at.Shown & LANE_RX_POWER) && lane <= at.Lanes; ++lane) {
    Add(niciFormat("%s (Channel %u)", rx, lane), ModulePower(page.U16(at.RxPower + 2 * (lane - 1))));
  }
}

// Rows from one call share the label, so several set bits become one JSON array. With no bit set,
// no row is added.
void ModuleRowWriter::Bits(const char* label, const ModulePageView& page, std::span<const ModuleBitText> table) {
  for (const ModuleBitText& bit : table) {
    if (page.Bit(bit.Offset, bit.Mask)) Add(label, bit.Text);
  }
}

void ModuleIdentifierRow(ModuleRowWriter& w, uint8_t identifier) { w.Code("Identifier", kModuleIdentifiers, identifier); }

void ModuleConnectorRow(ModuleRowWriter& w, uint8_t connector) { w.Code("Connector", kModuleConnectors, connector); }

void ModuleExtendedComplianceRow(ModuleRowWriter& w, uint8_t code) {
  // Zero means no code to report, whereas a nonzero code missing from the table still gets a row.
  if (code == 0) return;
  const char* text = ModuleCodeLookup(kModuleExtendedCompliance, code);
  w.Add("Transceiver type", std::string("Extended: ") + (text != nullptr ? text : "reserved or unknown"));
}

void ModulePrintRows(const ModuleRows& rows, FieldPrinter& printer) {
  if (!printer.Json()) {
    for (const ModuleRow& row : rows) {
      std::string line = row.TextLine();
      printer.Row(row.Label.c_str(), row.Value, &line);
    }
    return;
  }
  // A repeated key would make the object ambiguous: its rows become one array, placed where the
  // key first appears.
  std::map<std::string, size_t> uses;
  // Text-only rows are not counted, so a key they share with a single JSON row still prints as a
  // plain member.
  for (const ModuleRow& row : rows) {
    if (!row.TextOnly) ++uses[row.JsonKey()];
  }
  std::map<std::string, bool> done;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ModuleRow& row = rows[i];
    if (row.TextOnly) continue;
    const std::string& key = row.JsonKey();
    if (uses[key] == 1) {
      printer.Row(key.c_str(), row.JsonText());
      continue;
    }
    if (done[key]) continue;
    done[key] = true;
    printer.BeginArray(key.c_str());
    // Starting at i is enough because i is the first row with this key. Keys A, B, A thus print as
    // an array A with both values, then B.
    for (size_t j = i; j < rows.size(); ++j) {
      if (!rows[j].TextOnly && rows[j].JsonKey() == key) printer.Element(rows[j].JsonText());
    }
    printer.EndArray();
  }
}
