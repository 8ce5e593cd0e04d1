// Reads the option catalogue's data file (see commands/nvm/options) into the firmware's option
// table. Only what a firmware needs is kept: number, directory, widths, chips and the default
// (the first value of its list offered to the chip, else the bottom of its range, else 0).
#include "sim/firmware/nvm/option_table.h"

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace sim {

extern const unsigned char kSimOptionData[];
extern const size_t kSimOptionDataSize;

namespace {

struct ListedValue {
  int64_t Value;
  uint32_t Chips;
  bool Shown;
};

bool Number(const std::string& text, uint64_t& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = strtoull(text.c_str(), &end, 0);
  return end && *end == 0;
}

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

std::vector<std::string> SplitBar(const std::string& s) {
  std::vector<std::string> parts;
  std::stringstream in(s);
  for (std::string p; std::getline(in, p, '|');) parts.push_back(Trim(p));
  return parts;
}

struct Table {
  std::vector<SimOptionRow> Rows;
};

const std::map<std::string, uint16_t> kDirs = {
    {"sharedCfg", 40}, {"portCfg", 41}, {"funcCfg", 42}, {"HcapiRmCfg", 76}, {"SecurityCfg", 77}};

// One row line: "NUMBER NAME | key=value ... | description". false: not a row this reader takes.
bool ReadRow(const std::string& line, std::vector<std::pair<SimOptionRow, std::string>>& rows) {
  std::vector<std::string> parts = SplitBar(line);
  if (parts.size() < 2) return false;
  std::istringstream head(parts[0]);
  std::string numberText;
  head >> numberText;
  uint64_t number = 0;
  if (!Number(numberText, number) || number == 0 || number > 0xFFFF) return false;
  SimOptionRow row;
  row.Option = uint16_t(number);
  std::string values, kind = "plain";
  uint64_t min = 0;
  bool withdrawn = false;
  std::istringstream attrs(parts[1]);
  for (std::string a; attrs >> a;) {
    size_t eq = a.find('=');
    if (eq == std::string::npos) continue;
    std::string key = a.substr(0, eq), value = a.substr(eq + 1);
    uint64_t n = 0;
    if (key == "dir" && kDirs.count(value)) row.DirType = kDirs.at(value);
    else if (key == "bits" && Number(value, n) && n <= 4096) row.Bits = uint16_t(n);
    else if (key == "elem" && Number(value, n) && n <= 255) row.ElemBits = uint8_t(n);
    else if (key == "chips" && Number(value, n)) row.ChipMask = uint32_t(n);
    else if (key == "kind") kind = value;
    else if (key == "values") values = value;
    else if (key == "flags") withdrawn = value.find("withdrawn") != std::string::npos;
    else if (key == "range") {
      size_t dots = value.find("..");
      if (dots != std::string::npos) Number(value.substr(0, dots), min);
    }
  }
  if (withdrawn || row.Bits == 0 || row.ChipMask == 0) return false;
  row.Default = kind == "bits" ? 0 : min;
  rows.push_back({row, kind == "list" ? values : std::string()});
  return true;
}

// The rows, one per chip bit each serves: a list option's default is the first of its shown
// values offered to that chip.
Table Parse() {
  Table t;
  std::string text(reinterpret_cast<const char*>(kSimOptionData), kSimOptionDataSize);
  std::istringstream in(text);
  std::map<std::string, std::vector<ListedValue>> lists;
  std::vector<std::pair<SimOptionRow, std::string>> rows;
  std::string section, list;
  for (std::string line; std::getline(in, line);) {
    std::string s = Trim(line);
    if (s.empty() || s[0] == '#') continue;
    if (s.rfind("@values ", 0) == 0) {
      section = "values";
      list = Trim(s.substr(8));
    } else if (s == "@rows" || s == "@portmodes") {
      section = s.substr(1);
    } else if (section == "values") {
      std::vector<std::string> parts = SplitBar(s);
      uint64_t v = 0;
      if (parts.size() < 2) continue;
      char* end = nullptr;
      long long value = strtoll(parts[0].c_str(), &end, 0);
      if (!end || *end) continue;
      ListedValue lv{value, 0x1F, true};
      for (size_t i = 2; i < parts.size(); ++i) {
        if (parts[i] == "hidden") lv.Shown = false;
        if (parts[i].rfind("chips=", 0) == 0 && Number(parts[i].substr(6), v)) lv.Chips = uint32_t(v);
      }
      lists[list].push_back(lv);
    } else if (section == "rows") {
      ReadRow(s, rows);
    }
  }
  for (auto& [row, values] : rows) {
    // One row per chip bit it serves, so the default is the one that chip is offered.
    for (uint32_t bit = 1; bit <= 0x10; bit <<= 1) {
      if (!(row.ChipMask & bit)) continue;
      SimOptionRow r = row;
      r.ChipMask = bit;
      auto l = lists.find(values);
      if (l != lists.end())
        for (const ListedValue& v : l->second)
          if (v.Shown && (v.Chips & bit)) {
            r.Default = uint64_t(v.Value);
            break;
          }
      t.Rows.push_back(r);
    }
  }
  return t;
}

const Table& TheTable() {
  static const Table t = Parse();
  return t;
}

}  // namespace

uint32_t SimOptionChipBit(uint32_t generation) {
  switch (generation) {
    case 1: case 2: case 4: return 0x01;
    case 3: return 0x02;
    case 5: return 0x04;
    case 6: return 0x08;
    default: return 0;
  }
}

const SimOptionRow* SimFindOptionRow(uint16_t option, uint32_t chipBit) {
  if (chipBit == 0) return nullptr;
  for (const SimOptionRow& r : TheTable().Rows)
    if (r.Option == option && (r.ChipMask & chipBit)) return &r;
  return nullptr;
}

}  // namespace sim
