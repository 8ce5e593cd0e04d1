// Reading the congestion control CFG file.
#include "tamsel_lib/hal/nic/cc/cc_cfg.h"

#include <cctype>
#include <cstdio>

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Decimal digits, or 0x/0X and hexadecimal digits; at most 32 bits.
bool ParseNumber(std::string_view text, uint32_t* value) {
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  uint64_t v = 0;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    unsigned digit;
    if (std::isdigit(u)) digit = unsigned(c - '0');
    else if (base == 16 && std::isxdigit(u)) digit = unsigned(std::tolower(u) - 'a' + 10);
    else return false;
    v = v * base + digit;
    if (v > UINT32_MAX) return false;
  }
  *value = uint32_t(v);
  return true;
}

template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    visit(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

std::vector<CcCfgLine> niciCcParseCfg(std::string_view text) {
  std::vector<CcCfgLine> lines;
  ForEachLine(text, [&](std::string_view raw) {
    const size_t cut = raw.find_first_of("#;");
    if (cut != std::string_view::npos) raw = raw.substr(0, cut);
    std::string stripped;
    for (char c : raw)
      if (!IsSpace(c)) stripped += c;
    if (stripped.empty() || stripped.size() > CC_CFG_MAX_LINE) return;
    CcCfgLine line;
    const size_t eq = stripped.rfind('=');
    if (eq == std::string::npos) {
      line.Kind = CcCfgLineKind::BadSyntax;
      line.Name = stripped;
    } else {
      for (char c : stripped.substr(0, eq)) line.Name += char(std::tolower(static_cast<unsigned char>(c)));
      const std::string_view value = std::string_view(stripped).substr(eq + 1);
      if (!ParseNumber(value, &line.Value)) {
        line.Kind = CcCfgLineKind::NotNumeric;
        line.NotConfigured = value == "Notconfigured";
      }
    }
    lines.push_back(std::move(line));
  });
  return lines;
}

bool niciCcCfgHasParameters(std::string_view text) {
  bool found = false;
  ForEachLine(text, [&](std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.size() <= CC_CFG_MAX_LINE && line[0] != '#') found = true;
  });
  return found;
}

std::string niciCcCfgLine(const char* name, uint32_t value) {
  // Built whole: a long name must not cut the value off the line it reads back from.
  return std::string(name) + " = " + std::to_string(value);
}
