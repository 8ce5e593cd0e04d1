// The congestion control CFG file of ccparams --set: whatever the text, every line found keeps
// to its form (a lower-cased name without blanks or comment marks, at most a line long), and a
// parameter line of a dump's form reads back as the same name and value.
#include <cctype>
#include <string>
#include <string_view>

#include "common/fuzz_support.h"
#include "tamsel_lib/hal/nic/cc/cc_cfg.h"

namespace {

bool DumpName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  niciCcCfgHasParameters(text);
  for (const CcCfgLine& line : niciCcParseCfg(text)) {
    fuzz::Check(line.Name.size() <= CC_CFG_MAX_LINE, "a line longer than a line counts");
    for (char c : line.Name) {
      fuzz::Check(!std::isspace(static_cast<unsigned char>(c)), "white space left in a name");
      fuzz::Check(c != '#' && c != ';', "a comment mark left in a name");
      if (line.Kind != CcCfgLineKind::BadSyntax)
        fuzz::Check(!std::isupper(static_cast<unsigned char>(c)), "a name not lower-cased");
    }
    if (line.Kind != CcCfgLineKind::Parameter) {
      fuzz::Check(line.Value == 0, "a value on a line that has none");
      continue;
    }
    if (!DumpName(line.Name)) continue;
    const auto back = niciCcParseCfg(niciCcCfgLine(line.Name.c_str(), line.Value) + "\n");
    fuzz::Check(back.size() == 1 && back[0].Kind == CcCfgLineKind::Parameter, "a dumped line does not read back");
    fuzz::Check(back[0].Name == line.Name && back[0].Value == line.Value, "a dumped line reads back changed");
  }
  return 0;
}
