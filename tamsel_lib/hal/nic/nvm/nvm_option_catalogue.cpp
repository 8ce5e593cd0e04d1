#include "tamsel_lib/hal/nic/nvm/nvm_option_catalogue.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "generated/nvm_option_ids.h"
#include "output/field_printer.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

// Width of the label column of the detailed help; continuation lines (and the dependency name
// lists) are indented to the value column.
constexpr int kLabelWidth = 22;
const std::string kContinuation(kLabelWidth + 2, ' ');

// The whole text is a decimal number (no sign, no blanks, no trailing characters) that fits an
// option number.
bool WholeDecimal(const char* text, uint32_t* number) {
  if (text == nullptr || *text == '\0') return false;
  uint32_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + static_cast<uint32_t>(*p - '0');
    if (value > 0xFFFF) return false;
  }
  *number = value;
  return true;
}

const NvmOptionRow* FirstRowAnyChip(uint16_t option) {
  for (const NvmOptionRow& row : niciNvmOptionRows())
    if (row.Option == option) return &row;
  return nullptr;
}

bool ValueOffered(const NvmOptionValue& v, uint32_t chipBit) { return chipBit != 0 && (v.ChipMask & chipBit) != 0; }

const char* ActivationText(uint32_t activation) {
  switch (activation) {
    case NVM_OPTION_ACTIVATION_NONE: return "Immediately";
    case NVM_OPTION_ACTIVATION_HOT_RESET: return "Device reset";
    case NVM_OPTION_ACTIVATION_REBOOT: return "System reboot";
    case NVM_OPTION_ACTIVATION_COLD_REBOOT: return "System cold boot";
    default: return "Unknown";
  }
}

// One labelled field of the detailed help: text "label : first line" with the further lines
// under the value column; JSON a plain pair for one line, else an array of the lines.
void Field(FieldPrinter& out, const char* label, const std::vector<std::string>& lines, bool list) {
  if (out.Json()) {
    if (!list) {
      out.Row(label, lines.empty() ? std::string() : lines[0]);
      return;
    }
    out.BeginArray(label);
    for (const std::string& line : lines) out.Element(line);
    out.EndArray();
    return;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string text = i == 0 ? niciFormat("%-*s: %s", kLabelWidth, label, lines[0].c_str()) : kContinuation + lines[i];
    out.Row(label, lines[i], &text);
  }
  if (lines.empty()) {
    std::string text = niciFormat("%-*s:", kLabelWidth, label);
    out.Row(label, "", &text);
  }
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::vector<std::string> DependencyLines(const uint16_t (&numbers)[NVM_OPTION_DEPENDENCY_SLOTS], uint32_t chipBit) {
  std::vector<std::string> names;
  for (uint16_t n : numbers) {
    if (n == 0) continue;
    const NvmOptionRow* row = niciNvmFindOptionRow(n, chipBit);
    if (row == nullptr) row = FirstRowAnyChip(n);
    names.push_back(row != nullptr ? row->Name : niciFormat("%u", n));
  }
  return names;
}

}  // namespace

uint32_t niciNvmChipBit(uint32_t chipGeneration) {
  switch (chipGeneration) {
    case 1:
    case 2:
    case 4: return 0x01;
    case 3: return 0x02;
    case 5: return 0x04;
    case 6: return 0x08;
    default: return 0;
  }
}

bool niciNvmRowSupports(const NvmOptionRow& row, uint32_t chipBit) {
  return chipBit != 0 && (row.ChipMask & chipBit) != 0 && (row.Flags & NVM_OPTION_FLAG_WITHDRAWN) == 0;
}

const NvmOptionRow* niciNvmFindOptionRow(uint16_t option, uint32_t chipBit) {
  for (const NvmOptionRow& row : niciNvmOptionRows())
    if (row.Option == option && niciNvmRowSupports(row, chipBit)) return &row;
  return nullptr;
}

uint32_t niciNvmResolveOption(const char* text, uint32_t chipBit, NvmOptionCaller caller, const NvmOptionRow** row) {
  const char* shown = text != nullptr ? text : "";
  LibDebug("Incoming parameters PtrOptionString: %s", shown);
  LibDebug("The nvm option (%s) and chip type is  %u", shown, chipBit);
  *row = nullptr;
  uint32_t number = 0;
  const bool isNumber = WholeDecimal(text, &number);
  for (const NvmOptionRow& r : niciNvmOptionRows()) {
    const bool byNumber = isNumber && r.Option == number;
    const bool byName = text != nullptr && strcasecmp(r.Name, text) == 0;
    if (!byNumber && !byName) continue;
    if (!niciNvmRowSupports(r, chipBit)) continue;
    const bool reachable = (r.Flags & NVM_OPTION_FLAG_PUBLIC) != 0 ||
                           (caller == NVM_OPTION_CALLER_INTERNAL && byNumber && (r.Flags & NVM_OPTION_FLAG_INTERNAL) != 0);
    if (!reachable) continue;
    LibDebug("The nvm option (%s) is supported for chip type %u", r.Name, chipBit);
    *row = &r;
    return 0;
  }
  LibDebug("Unknown or Unsupported nvm option name '%s'", shown);
  LibDebug("To get valid NVM option name list run 'nvm --getoption'");
  return NVM_CMD_STATUS_UNKNOWN_OPTION;
}

uint32_t niciNvmSupportedValueBits(const NvmOptionRow& row, uint32_t chipBit) {
  uint32_t bits = 0;
  if (row.Values == nullptr) return 0;
  for (uint32_t i = 0; i < row.Values->Count; ++i)
    if (ValueOffered(row.Values->Values[i], chipBit)) bits |= static_cast<uint32_t>(row.Values->Values[i].Value);
  return bits;
}

const char* niciNvmValueName(const NvmOptionRow& row, int32_t value) {
  if (row.Values == nullptr) return nullptr;
  for (uint32_t i = 0; i < row.Values->Count; ++i)
    if (row.Values->Values[i].Value == value) return row.Values->Values[i].Name;
  return nullptr;
}

const NvmOptionValue* niciNvmValueByName(const NvmOptionRow& row, const char* name, uint32_t chipBit) {
  if (row.Values == nullptr || name == nullptr) return nullptr;
  for (uint32_t i = 0; i < row.Values->Count; ++i) {
    const NvmOptionValue& v = row.Values->Values[i];
    if (v.Visibility == NVM_OPTION_VALUE_SHOWN && ValueOffered(v, chipBit) && strcasecmp(v.Name, name) == 0) return &v;
  }
  return nullptr;
}

std::string niciNvmDependencyNames(const uint16_t (&numbers)[NVM_OPTION_DEPENDENCY_SLOTS], uint32_t chipBit) {
  std::vector<std::string> names = DependencyLines(numbers, chipBit);
  if (names.empty()) return "None";
  std::string joined = names[0];
  for (size_t i = 1; i < names.size(); ++i) joined += "\n" + kContinuation + names[i];
  return joined;
}

const char* niciNvmScopeWord(uint16_t dirType) {
  if (dirType == NVM_OPTION_DIR_PORT_CFG) return "PORT";
  if (dirType == NVM_OPTION_DIR_FUNC_CFG) return "FUNCTION";
  return "DEVICE";
}

uint32_t niciNvmPortModePortCount(int32_t portMode) {
  for (size_t i = 0; i < gNvmNetPortModeCount; ++i) {
    if (gNvmNetPortModes[i].Value != portMode) continue;
    return static_cast<uint32_t>(strtoul(gNvmNetPortModes[i].Name, nullptr, 10));
  }
  return 0;
}

void niciNvmGetSetOptionsDetailedHelp(const NvmOptionRow& row, uint32_t chipBit, FieldPrinter& out) {
  Field(out, "Option Name", {row.Name}, false);
  Field(out, "Option Number", {niciFormat("%u", row.Option)}, false);
  Field(out, "Scope", {niciNvmScopeWord(row.DirType)}, false);
  Field(out, "Access", {(row.Flags & NVM_OPTION_FLAG_READ_ONLY) != 0 ? "Read-Only" : "Read-Write"}, false);
  if (row.ElemNumBits != 0 && row.Option != NVM_OPT_FACTORY_CFG_NAME) {
    const uint32_t count = row.NumBits / row.ElemNumBits;
    std::string pattern = "x";
    for (uint32_t i = 1; i < count; ++i) pattern += ":x";
    Field(out, "Width", {niciFormat("%u elements of %u bits", count, row.ElemNumBits)}, false);
    Field(out, "Value Format", {pattern}, false);
  } else {
    Field(out, "Width", {niciFormat("%u bits", row.NumBits)}, false);
  }
  // Only the names a user may type are offered; hidden values and the layout marker of
  // multi-part options stay out of the help.
  std::vector<std::string> values;
  if (row.Kind != NVM_OPTION_KIND_PLAIN && row.Values != nullptr) {
    for (uint32_t i = 0; i < row.Values->Count; ++i) {
      const NvmOptionValue& v = row.Values->Values[i];
      if (v.Visibility != NVM_OPTION_VALUE_SHOWN || !ValueOffered(v, chipBit)) continue;
      values.push_back(row.Kind == NVM_OPTION_KIND_BITS ? niciFormat("0x%x = %s", static_cast<uint32_t>(v.Value), v.Name)
                                                        : niciFormat("%d = %s", v.Value, v.Name));
    }
  }
  if (!values.empty()) Field(out, row.Kind == NVM_OPTION_KIND_BITS ? "Value Bits" : "Values", values, true);
  if (row.Min != 0 || row.Max != 0) Field(out, "Range", {niciFormat("%u to %u", row.Min, row.Max)}, false);
  Field(out, "Takes Effect After", {ActivationText(row.Activation)}, false);
  const struct {
    const char* Label;
    const uint16_t (&Numbers)[NVM_OPTION_DEPENDENCY_SLOTS];
  } lists[] = {{"Depended By", row.DependedBy}, {"Depended On", row.DependedOn}, {"Related", row.Related}};
  for (const auto& list : lists) {
    std::vector<std::string> names = DependencyLines(list.Numbers, chipBit);
    if (names.empty() && !out.Json()) names.push_back("None");
    Field(out, list.Label, names, true);
  }
  if (out.Json())
    out.Row("Description", row.Description);
  else
    Field(out, "Description", Split(row.Description, '\n'), false);
}
