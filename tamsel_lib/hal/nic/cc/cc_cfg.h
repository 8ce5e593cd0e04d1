#pragma once
// The congestion control CFG file as text: comment lines start with "#", parameter lines are
// "<name> = <value>". Reading knows nothing of the adapter; the command applies what it finds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t CC_CFG_MAX_LINE = 255;  // characters of a line that counts, without its line end

enum class CcCfgLineKind {
  Parameter,    // Name and Value
  BadSyntax,    // no "=": Name holds the stripped line
  NotNumeric,   // the value is not a decimal or 0x-hex number (or does not fit 32 bits)
};

struct CcCfgLine {
  CcCfgLineKind Kind = CcCfgLineKind::Parameter;
  std::string Name;        // lower-cased
  uint32_t Value = 0;
  bool NotConfigured = false;  // the value is the dump's own "Not configured"
};

// The lines that say something, in file order. Per line: everything from the first "#" or ";"
// is dropped, then all white space; empty and over-long results are skipped. The name is the text
// before the last "=".
std::vector<CcCfgLine> niciCcParseCfg(std::string_view text);

// Whether some line of at most CC_CFG_MAX_LINE characters does not begin with "#".
bool niciCcCfgHasParameters(std::string_view text);

// A parameter line as the dump writes it (without the line end).
std::string niciCcCfgLine(const char* name, uint32_t value);
constexpr const char* CC_CFG_NOT_CONFIGURED = "Not configured";
