// The option operations of the nvm command (see nvm_option_ops.h). The library reads, parses,
// checks and writes; this file walks the entries and the catalogue and prints.
#include "commands/nvm/nvm_option_ops.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "commands/common/device_options.h"
#include "commands/common/zcl_device_list.h"
#include "commands/common/zcl_files.h"
#include "commands/nvm/nvm_status.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/nvm/nvm_option_rules.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tamsel_lib/platform/host.h"

namespace {

// The limit applies to the names, the scopes and the values separately: 16 entries in one list
// pass, 17 end the command before any option is touched.
constexpr size_t kMaxEntries = 16;
constexpr const char* kScriptProgram = "velmar_x64.exe";

// Errors come out before plain lines, whatever order the library added them in. The text goes
// through "%s", so a percent sign in a message is not taken as a format.
void Print(const NvmOptionMessages& m) {
  for (const auto& line : m.Errors) PrintError("%s", line.c_str());
  for (const auto& line : m.Lines) PrintLine("%s", line.c_str());
}

// Splits at each comma and keeps empty parts: "a,,b" gives "a", "" and "b", and "a," gives "a" and
// "". Null or empty text gives one empty entry, so the result is never an empty list. There is no
// escape, so an option value cannot itself contain a comma.
std::vector<std::string> SplitList(const char* text) {
  std::vector<std::string> parts;
  std::string s = text ? text : "";
  size_t start = 0;
  for (;;) {
    size_t at = s.find(',', start);
    parts.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// An empty string counts as not numeric, which makes an empty scope entry such as the middle one
// of "0,,1" invalid in OptionLoop.
bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// ---- One entry of the option loop. ----

uint32_t UnknownOption() {
  PrintError("Unknown or Unsupported nvm option. Use 'nvm --getoption' to list all valid nvm option.");
  return NVM_CMD_STATUS_OPTION_UNSUPPORTED;
}

// Looks the name up with the rights of a user caller and folds any lookup failure into null, which
// GetOne and SetOne both report as an unknown option. nicNvmOptionCurrentText does the same lookup
// as an internal caller.
const NvmOptionRow* Resolve(const NvmOptionDevice& d, const std::string& name) {
  const NvmOptionRow* row = nullptr;
  return niciNvmResolveOption(name.c_str(), d.ChipBit, NVM_OPTION_CALLER_USER, &row) == 0 ? row : nullptr;
}

uint32_t GetOne(const NvmOptionDevice& d, const std::string& name, const char* scope, bool factory, JSON_NODE* json) {
  const NvmOptionRow* row = Resolve(d, name);
  if (!row) return UnknownOption();
  NvmOptionMessages msg;
  NvmOptionInstance instance;
  uint32_t status = niciNvmResolveScope(d, *row, scope, &instance, &msg);
  Print(msg);
  if (status != 0) return status;
  if (row->Option == NVM_OPT_MH_PORT_BREAKOUT_MODE) {
    // Only a multi-host function has a breakout mode, for reads as for writes.
    uint16_t hostFlags = 0;
    if (uint32_t failed = niciNvmHostTypeFlags(d.Handle, &hostFlags)) return failed;
    if (!(hostFlags & 0x0020)) {
      LibDebug("Getting option '%s' value does not support on this hardware", row->Name);
      return UnknownOption();
    }
  }
  NvmOptionReading reading;
  status = niciNvmReadOption(d, *row, instance, factory, &reading);
  if (status == (TAMSEL_FW_CMD_STATUS_BASE | 1) || status == ZCL_STATUS_INVALID_SYNTAX) {
    LibDebug("Getting option '%s' value does not support on this hardware.", row->Name);
    return UnknownOption();
  }
  if (status == (TAMSEL_FW_STATUS_BASE | 3)) {
    PrintError("This operation do not have administrative privileges");
    PrintError("%6s %s", "", "for given interface.");
    return NVM_CMD_STATUS_NO_PRIVILEGE;
  }
  if (status != 0) {
    if (status == (TAMSEL_FW_STATUS_BASE | 0x10)) PrintError("Adapter is busy. Please try again after some time.");
    LibDebug("Getting option (%s) value unsuccessful: 0x%x", row->Name, status);
    PrintError("Nvm command --getoption failed");
    return NVM_CMD_STATUS_GET_FAILED;
  }
  std::string text = niciNvmDisplayText(d, *row, reading);
  PrintLine("%s = %s", row->Name, text.c_str());
  zclJsonAddPair(json, "getoption", row->Name, text.c_str());
  return 0;
}

// The restart a written value needs, or "" for none.
uint32_t Advice(const NvmOptionDevice& d, const NvmOptionRow& row, std::string* advice) {
  static const char* const kReset = "Please do the device reset to apply the configuration";
  static const char* const kReboot = "Please reboot the system to apply the configuration";
  static const char* const kColdBoot = "Please cold boot the system to apply the configuration";
  if (!niciNvmRebootCapable(d)) {
    if (row.Option == NVM_OPT_LINK_TRAINING || row.Option == NVM_OPT_ENABLE_POWER_REDUCTION)
      *advice = kColdBoot;
    else if (row.Option == NVM_OPT_COS_PRECEDENCE_ORDER || row.Option == NVM_OPT_LLDP_CFG)
      *advice = "";
    else *advice = kReboot;
    return 0;
  }
  uint8_t pending = 0;
  uint32_t status = niciNvmRebootStatus(d.Handle, 1, &pending);
  if (status != 0) return status;
  *advice = pending == 1 ? kReset : pending == 2 ? kReboot : pending == 3 ? kColdBoot : "";
  return 0;
}

uint32_t SetOne(const NvmOptionDevice& d, const std::string& name, const char* scope, const char* value,
                bool factory, JSON_NODE* json) {
  const NvmOptionRow* row = Resolve(d, name);
  if (!row) return UnknownOption();
  NvmOptionMessages msg;
  NvmOptionInstance instance;
  uint32_t status = niciNvmResolveScope(d, *row, scope, &instance, &msg);
  NvmOptionWritePlan plan;
  bool valueRefused = false;
  if (status == 0 && factory) {
    if (!niciNvmFactoryDefaultsSupported(d.Handle)) {
      msg.Errors.push_back("Restoring factory default value is not supported by the active firmware.");
      status = NVM_CMD_STATUS_DEFAULT_UNSUPPORTED;
    } else {
      status = niciNvmPlanSetDefault(d, *row, instance, &plan);
    }
  } else if (status == 0) {
    status = niciNvmPlanSet(d, *row, instance, value, &plan, &msg);
    valueRefused = status != 0;
    if (status == 0) status = niciNvmCheckSetRules(d, *row, instance, &plan, &msg);
  }
  if (status == 0) status = niciNvmApplySet(d, *row, plan, &msg);
  Print(msg);
  // A value the option does not take: show what it does take.
  if (valueRefused && !gJsonEnabled) {
    PrintLine("%s", "");
    TextFieldPrinter help;
    niciNvmGetSetOptionsDetailedHelp(*row, d.ChipBit, help);
  }
  if (status == NVM_CMD_STATUS_INVALID_VALUE || status == NVM_CMD_STATUS_READ_ONLY ||
      status == NVM_CMD_STATUS_LIST_UNSUPPORTED)
    status = NVM_CMD_STATUS_SET_FAILED;
  if (status == NVM_CMD_STATUS_SET_FAILED) PrintError("Nvm command --setoption failed");
  if (status != 0) {
    LibDebug("Set option value unsuccessful");
    return status;
  }
  PrintLine("%s is set successfully", row->Name);
  status = niciNvmFlush(d.Handle);
  if (status != 0) {
    PrintError("NVM Flush failed. Need to cold boot for option to set!");
    return status;
  }
  std::string advice;
  status = Advice(d, *row, &advice);
  if (status != 0) {
    // The value is written and flushed: say so, and that the restart it needs is unknown.
    PrintWarning("The value was written, but the restart it needs could not be read (status 0x%08X).", status);
    advice = "The value was written; the restart it needs could not be read.";
  } else if (!advice.empty()) {
    PrintLine("%s", advice.c_str());
  }
  JSON_NODE entry = zclJsonNewObject("setoption", "Option");
  zclJsonAddPair(&entry, "setoption", row->Name, advice.empty() ? "Command is successful" : advice.c_str());
  zclJsonAddNode(json, &entry);
  return 0;
}

// The loop over the comma-separated entries. The command's status is the first failure's.
uint32_t OptionLoop(const NvmArgs& a, NicDevice* device, bool set) {
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  std::vector<std::string> names = SplitList(set ? a.SetOptionText : a.GetOptionText);
  std::vector<std::string> scopes = a.Scope ? SplitList(a.ScopeText) : std::vector<std::string>();
  std::vector<std::string> values;
  if (set && !a.Default) {
    if (!a.Value || a.ValueText == nullptr) {
      PrintError("Invalid syntax. '--value|-v' is a mandatory feild.");
      return NVM_CMD_STATUS_VALUE_REQUIRED;
    }
    values = SplitList(a.ValueText);
  }
  if (names.size() > kMaxEntries || scopes.size() > kMaxEntries || values.size() > kMaxEntries) {
    PrintError("Invalid syntax. Too many entries provided (maximum allowed: %zu).", kMaxEntries);
    return NVM_CMD_STATUS_TOO_MANY_ENTRIES;
  }
  if (set && !a.Default && values.size() != names.size()) {
    PrintError("Invalid syntax. The number of options (%zu) doesn't match the number of values (%zu).", names.size(),
               values.size());
    return NVM_CMD_STATUS_VALUE_COUNT;
  }
  if (set && !scopes.empty() && scopes.size() != names.size()) {
    PrintError("Invalid syntax. The number of options (%zu) doesn't match the number of scopes (%zu).", names.size(),
               scopes.size());
    return NVM_CMD_STATUS_SCOPE_COUNT;
  }
  // Every scope is checked before the first entry runs, so a bad one changes nothing.
  for (const std::string& s : scopes)
    if (strcasecmp(s.c_str(), "n") != 0 && !AllDigits(s)) {
      PrintError("Invalid syntax. '--scope' should have a valid value.");
      return NVM_CMD_STATUS_BAD_SCOPE;
    }
  JSON_NODE json = set ? zclJsonNewArray("setoption", "setoption") : zclJsonNewObject("getoption", "getoption");
  uint32_t first = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    if (names[k].size() >= 255) continue;
    const std::string* scope = scopes.empty() ? nullptr : &scopes[k < scopes.size() ? k : 0];
    const char* scopeText = scope && strcasecmp(scope->c_str(), "n") != 0 ? scope->c_str() : nullptr;
    uint32_t status = set ? SetOne(d, names[k], scopeText, values.empty() ? nullptr : values[k].c_str(), a.Default,
                                   &json)
                          : GetOne(d, names[k], scopeText, a.Default, &json);
    if (status != 0 && first == 0) first = status;
  }
  if (gJsonEnabled) zclJsonAddCollection(&json);
  return first;
}

// --getoption without a name: every option the adapter offers by name.
uint32_t OptionTable(const NvmOptionDevice& d) {
  PrintLine("%s %s %s %s", " ", "              NAME               ", "       ", "   SCOPE");
  PrintLine("%s %s %s %s", " ", std::string(38, '-').c_str(), "     ", std::string(10, '-').c_str());
  JSON_NODE table = zclJsonNewArray("nvm-option", "nvm-option");
  for (const NvmOptionRow& row : niciNvmOptionRows()) {
    if (!(row.Flags & NVM_OPTION_FLAG_PUBLIC) || (row.Flags & NVM_OPTION_FLAG_WITHDRAWN) || !(row.ChipMask & d.ChipBit)) continue;
    PrintLine("%s %-38s %5s %-10s", " ", row.Name, " ", niciNvmScopeWord(row.DirType));
    JSON_NODE entry = zclJsonNewObject("nvm-option", "Option");
    zclJsonAddPair(&entry, "nvm-option", "Scope", niciNvmScopeWord(row.DirType));
    zclJsonAddPair(&entry, "nvm-option", "Name", row.Name);
    zclJsonAddNode(&table, &entry);
  }
  PrintLine("\nFor additional information about each parameter, please");
  PrintLine("run nvm --optionhelp <option name>");
  if (gJsonEnabled) zclJsonAddCollection(&table);
  return 0;
}

}  // namespace

uint32_t nicNvmRunGetOption(const NvmArgs& a, NicDevice* device) {
  if (a.GetOptionText == nullptr) return OptionTable(nicNvmOptionDeviceOf(device));
  return OptionLoop(a, device, false);
}

uint32_t nicNvmRunSetOption(const NvmArgs& a, NicDevice* device) { return OptionLoop(a, device, true); }

// ---- --listoptions ----

uint32_t nicNvmRunListOptions(const NvmArgs& a, NicDevice* device) {
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  if (d.ChipGeneration < 5) {
    PrintError("Nvm option unsupported.");
    return NVM_CMD_STATUS_LIST_UNSUPPORTED;
  }
  auto header = [] {
    PrintLine("%-55s%-40s%s", "NVM Option Name", "Current Configuration", "Default Configuration");
    PrintLine("%-55s%-40s%s", "---------------", "---------------------", "----------------------");
  };
  if (!a.Diff) header();
  JSON_NODE list = zclJsonNewArray("nvm-listoption", "nvm-listoption");
  JSON_NODE result = zclJsonNewObject("listoption", "listoption");
  uint32_t first = 0;
  size_t shown = 0;
  bool noPrivilege = false;
  nicNvmForEachListedOption(d, [&](const NvmOptionRow& row, uint32_t status, std::string now, std::string dflt) {
    if (status != 0) {
      // A row that cannot be read is shown as such and fails the listing at the end.
      if (status == (TAMSEL_FW_STATUS_BASE | 3)) {
        noPrivilege = true;
        return false;
      }
      now = dflt = niciFormat("unreadable (0x%08X)", status);
      if (first == 0) first = status;
    }
    if (a.Diff && now == dflt) return true;
    if (a.Diff && shown == 0) header();
    ++shown;
    PrintLine("%-55s%-40s%s", row.Name, now.c_str(), dflt.c_str());
    JSON_NODE entry = zclJsonNewObject("nvm-listoption", "Option");
    zclJsonAddPair(&entry, "nvm-listoption", "NVM Option Name", row.Name);
    zclJsonAddPair(&entry, "nvm-listoption", "Current Configuration", now.c_str());
    zclJsonAddPair(&entry, "nvm-listoption", "Default Configuration", dflt.c_str());
    zclJsonAddNode(&list, &entry);
    return true;
  });
  if (noPrivilege) {
    PrintError("The controller must be in fastboot mode, as administrative privileges are required for this "
               "operation.");
    return NVM_CMD_STATUS_NO_PRIVILEGE;
  }
  if (a.Diff && shown == 0) {
    PrintLine("No difference in the default and current NVM configuration.");
    zclJsonAddPair(&result, "listoption", "status", "No difference in the default and current NVM configuration.");
  }
  zclJsonAddNode(&result, &list);
  if (gJsonEnabled) zclJsonAddCollection(&result);
  if (first != 0) {
    PrintError("Nvm --list command failed.");
    return NVM_CMD_STATUS_LIST_FAILED;
  }
  return 0;
}

// ---- --saveoptions ----

namespace {

// Options the script must not hold on this adapter: they are not settable here.
bool SkipInScript(const NvmOptionDevice& d, const NvmOptionRow& row, uint16_t hostFlags) {
  auto read = [&](uint16_t number, uint64_t* value) {
    const NvmOptionRow* r = niciNvmFindOptionRow(number, d.ChipBit);
    NvmOptionReading reading;
    if (!r || niciNvmReadOption(d, *r, {}, false, &reading) != 0) return false;
    *value = reading.Number;
    return true;
  };
  uint64_t v = 0;
  if (row.Option == NVM_OPT_MH_PORT_BREAKOUT_MODE) return !(hostFlags & 0x0020);
  if (row.Option == NVM_OPT_PORT_HIDE) return !read(NVM_OPT_PORT_HIDE_CAPABLE, &v) || v == 0;
  if (row.Option == NVM_OPT_ENABLE_POWER_REDUCTION)
    return read(NVM_OPT_NETWORK_PORT_MODE, &v) && (v == 2 || (v & 0xFC) != 0);
  return false;
}

// Whether the adapter's rules take the value back: 0 yes, 1 a rule refuses it (no setting anyone
// could replay, so the script leaves it out), 2 the check itself failed.
int ReplayAccepted(const NvmOptionDevice& d, const NvmOptionRow& row, NvmOptionInstance instance,
                   const std::string& value) {
  NvmOptionWritePlan plan;
  NvmOptionMessages ignored;
  if (niciNvmPlanSet(d, row, instance, value.c_str(), &plan, &ignored) != 0) return 0;  // named by the replay
  uint32_t status = niciNvmCheckSetRules(d, row, instance, &plan, &ignored);
  if (status == 0) return 0;
  // Codes whose upper half is 0x0C00 are this command's own refusals, so they count as a rule
  // saying no. The four listed codes share that upper half but report that something could not be
  // read or determined, so they join the codes from outside the range as a failed check.
  bool checkFailed = (status >> 16) != 0x0C00 || status == NVM_CMD_STATUS_PHY_CONFIG_FAILED ||
                     status == NVM_CMD_STATUS_PORT_MODE_UNREADABLE || status == NVM_CMD_STATUS_PF_COUNT_FAILED ||
                     status == NVM_CMD_STATUS_STAG_TPID_READ;
  return checkFailed ? 2 : 1;
}

// Keeps rows that a user could set on this chip and that live in one of four configuration
// directories. Flags equal to 0 needs its own test, since the mask of excluded flags would let it
// through.
bool Settable(const NvmOptionRow& row, uint32_t chipBit) {
  const uint8_t excluded = NVM_OPTION_FLAG_INTERNAL | 0x04 | NVM_OPTION_FLAG_READ_ONLY | NVM_OPTION_FLAG_WITHDRAWN;
  bool dir = row.DirType == NVM_OPTION_DIR_SHARED_CFG || row.DirType == NVM_OPTION_DIR_PORT_CFG ||
             row.DirType == NVM_OPTION_DIR_FUNC_CFG || row.DirType == NVM_OPTION_DIR_HCAPI_RM_CFG;
  return (row.ChipMask & chipBit) && row.Flags != 0 && !(row.Flags & excluded) && dir;
}

// The options a script sets on this adapter in catalogue order, each after the options it
// depends on (the catalogue's "Depended On" rows), so a replay sets a capability or "valid" flag
// before the option it lets through.
std::vector<const NvmOptionRow*> ScriptOrder(uint32_t chipBit) {
  std::vector<const NvmOptionRow*> candidates;
  for (const NvmOptionRow& row : niciNvmOptionRows())
    if (Settable(row, chipBit) && niciNvmFindOptionRow(row.Option, chipBit) == &row) candidates.push_back(&row);
  std::vector<const NvmOptionRow*> order;
  std::set<uint16_t> placed, open;
  std::function<void(const NvmOptionRow*)> place = [&](const NvmOptionRow* row) {
    if (placed.count(row->Option) || !open.insert(row->Option).second) return;  // done, or a cycle
    for (uint16_t needed : row->DependedOn) {
      if (needed == 0) continue;
      auto it = std::find_if(candidates.begin(), candidates.end(),
                             [&](const NvmOptionRow* r) { return r->Option == needed; });
      if (it != candidates.end()) place(*it);
    }
    placed.insert(row->Option);
    order.push_back(row);
  };
  for (const NvmOptionRow* row : candidates) place(row);
  return order;
}

// Whether the instance holds its factory default (an unreadable default counts as not).
bool HoldsDefault(const NvmOptionDevice& d, const NvmOptionRow& row, NvmOptionInstance instance,
                  const NvmOptionReading& current) {
  NvmOptionReading factory;
  if (niciNvmReadOption(d, row, instance, true, &factory) != 0) return false;
  return factory.Number == current.Number && factory.Elements == current.Elements && factory.Text == current.Text;
}

}  // namespace

uint32_t nicNvmRunSaveOptions(const NvmArgs& a, NicDevice* device) {
  // An adapter known only in part would be saved under a wrong name or without the options of
  // the functions that did not answer.
  if (zclAdapterIdentityUnread(device)) {
    zclReportUnreadIdentity("Nothing was saved");
    return NVM_CMD_STATUS_PF_COUNT_FAILED;
  }
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  const char* file = a.Files.PtrItems[0];
  uint32_t ports = 0;
  uint32_t status = niciNvmCheckPortMode(d, &ports);
  if (status != 0 || ports == 0 || d.PfCount == 0) {
    PrintError("Check port mode not successful.");
    return status ? status : NVM_CMD_STATUS_PF_COUNT_FAILED;
  }
  uint16_t hostFlags = 0;
  if (niciNvmHostTypeFlags(d.Handle, &hostFlags) != 0) LibDebug("Host type query failed");
  std::string script = niciFormat(
      "@echo off\nif \"%%~1\" == \"\" (\n echo \"Usage: filename <index_value>\"\nexit /B )\n\n"
      "IF NOT EXIST \"%%cd%%\\%s\" (\n echo \"FILE DOES NOT EXIST: \"%%cd%%\\%s\"\nexit /B )\n\nset \"INDEX=%%~1\"\n\n",
      kScriptProgram, kScriptProgram);
  std::vector<std::string> leftOut;
  for (const NvmOptionRow* inOrder : ScriptOrder(d.ChipBit)) {
    const NvmOptionRow& row = *inOrder;
    if (SkipInScript(d, row, hostFlags)) continue;
    uint32_t count = row.DirType == NVM_OPTION_DIR_PORT_CFG ? ports : row.DirType == NVM_OPTION_DIR_FUNC_CFG ? std::min(d.PfCount, 16u) : 1;
    for (uint32_t i = 0; i < count; ++i) {
      NvmOptionInstance instance;
      if (row.DirType == NVM_OPTION_DIR_PORT_CFG || row.DirType == NVM_OPTION_DIR_FUNC_CFG) instance = {true, uint16_t(i)};
      NvmOptionReading reading;
      std::string what = instance.Scoped ? niciFormat("%s (scope %u)", row.Name, i) : std::string(row.Name);
      status = niciNvmReadOption(d, row, instance, false, &reading);
      if (status != 0) {
        LibDebug("Saveoption %d failed with status 0x%x for index = %u", row.Option, status, i);
        leftOut.push_back(what);
        continue;
      }
      // An address that was never set (all zero) is no setting to replay; one cleared to zero
      // cannot be set back and is named.
      bool mac = row.Option == NVM_OPT_MAC_ADDRESS || row.Option == NVM_OPT_BMC_MAC_ADDRESS;
      if (mac && reading.Number == 0) {
        if (!HoldsDefault(d, row, instance, reading)) leftOut.push_back(what);
        continue;
      }
      std::string value = niciNvmReplayText(d, row, reading);
      if (value.empty() && !(row.Option == NVM_OPT_FACTORY_CFG_NAME && reading.Text.empty())) {
        leftOut.push_back(what);
        continue;
      }
      // A value a rule refuses cannot be replayed: lost nothing when it is the default.
      int accepted = ReplayAccepted(d, row, instance, value);
      if (accepted == 1 && HoldsDefault(d, row, instance, reading)) continue;
      if (accepted != 0) {
        leftOut.push_back(what);
        continue;
      }
      if (row.Option == NVM_OPT_FACTORY_CFG_NAME) value = "\"" + value + "\"";
      script += niciFormat("%s -i %%INDEX%% nvm --setoption %s", kScriptProgram, row.Name);
      if (instance.Scoped) script += niciFormat(" --scope %u", i);
      script += " --value " + value + "\n";
    }
  }
  bool writeFailed = false;
  status = zclWriteWholeFile(file, script.data(), script.size(), true, &writeFailed);
  if (status != 0) {
    // The reason is already shown; a file that could be made but not filled was no open failure.
    if (!writeFailed) PrintError("Can't open profile file %s", file);
    return status;
  }
  if (!leftOut.empty()) {
    PrintError("Not all NVM options are saved to %s. Left out (could not be read or given back):", file);
    for (const auto& what : leftOut) PrintError("    %s", what.c_str());
    return NVM_CMD_STATUS_GET_FAILED;
  }
  PrintLine("All NVM options are saved to %s", file);
  JSON_NODE result = zclJsonNewObject("saveoption", "saveoption");
  zclJsonAddPair(&result, "saveoption", "File name", file);
  if (gJsonEnabled) zclJsonAddCollection(&result);
  return 0;
}

// ---- Factory defaults and onboard configuration ----

namespace {

// Every change of the NVM configuration ends with one flush.
uint32_t FlushAfter(const NvmOptionDevice& d) {
  uint32_t status = niciNvmFlush(d.Handle);
  if (status != 0) PrintError("NVM Flush failed. Need to cold boot for the change to take effect!");
  return status;
}

void AddInfo(const char* key, const char* text) {
  JSON_NODE result = zclJsonNewObject(key, key);
  zclJsonAddPair(&result, key, "Info", text);
  if (gJsonEnabled) zclJsonAddCollection(&result);
}

}  // namespace

uint32_t nicNvmRunRestoreDefaults(const NvmArgs& a, NicDevice* device) {
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  const bool link = a.Link;
  if (d.DeviceFamily < DEVICE_FAMILY_ARDEN) {
    PrintError("Restore Factory Defaults does not support on this hardware.");
    return NVM_CMD_STATUS_RFD_UNSUPPORTED;
  }
  if (link && !niciNvmFactoryDefaultsSupported(d.Handle)) {
    PrintError("Restoring link factory defaults is not supported by the active firmware.");
    return NVM_CMD_STATUS_LINK_RFD_UNSUPPORTED;
  }
  JSON_NODE rfd = zclJsonNewObject("rfd", "rfd");
  if (a.Silent) {
    PrintLine("    - WARNING : User has enabled silent flag. Continuing");
    PrintLine("                the NVM restore factory defaults operation");
    PrintLine("                without confirmation.");
    zclJsonAddPair(&rfd, "rfd", "WARNING",
                   "User has enabled silent flag. Continuing the NVM restore factory defaults operation without "
                   "confirmation.");
  } else {
    PrintPrompt("%s\n", link ? "This command will reset the link NVM data to factory defaults."
                              : "This command will reset the NVM data to factory defaults.");
    PrintPrompt("Do you want to continue (y/n)?:");
    std::string answer;
    bool truncated = false;
    HostReadResult read = Host().ReadConsoleLine(answer, 19, truncated);
    if (read == HostReadResult::Line && (strcasecmp(answer.c_str(), "y") == 0 || strcasecmp(answer.c_str(), "yes") == 0)) {
      // go on
    } else if (read == HostReadResult::Line &&
               (strcasecmp(answer.c_str(), "n") == 0 || strcasecmp(answer.c_str(), "no") == 0)) {
      const char* text = link ? "User aborted NVM restore link factory defaults operation"
                              : "User aborted NVM restore factory defaults operation";
      PrintLine("%s.", text);
      zclJsonAddPair(&rfd, "rfd", "status", text);
      if (gJsonEnabled) zclJsonAddCollection(&rfd);
      return link ? NVM_CMD_STATUS_LINK_RFD_ABORTED : NVM_CMD_STATUS_RFD_ABORTED;
    } else {
      PrintError(link ? "NVM restore link factory defaults invalid user input."
                      : "NVM restore factory defaults invalid user input.");
      return link ? NVM_CMD_STATUS_LINK_RFD_BAD_INPUT : NVM_CMD_STATUS_RFD_BAD_INPUT;
    }
  }
  uint8_t result = 0;
  uint32_t status =
      nicRestoreNvmFactoryDefaults(d.Handle, link ? NVM_FACTORY_SELECT_LINK : NVM_FACTORY_SELECT_ALL, &result);
  if (status != 0 || result != 1) {
    PrintError(link ? "NVM restore link factory defaults operation failed."
                    : "NVM restore factory defaults operation failed.");
    return link ? NVM_CMD_STATUS_LINK_RFD_FAILED : NVM_CMD_STATUS_RFD_FAILED;
  }
  status = FlushAfter(d);
  if (status != 0) return status;
  const char* done = link ? "Restored NVM link Factory Defaults. A system reboot is needed to take effect."
                          : "Restored NVM Factory Defaults. A system reboot is needed to take effect.";
  PrintLine("%s", done);
  zclJsonAddPair(&rfd, "rfd", "Info", done);
  if (gJsonEnabled) zclJsonAddCollection(&rfd);
  return 0;
}

uint32_t nicNvmRunRemoveOnboard(const NvmArgs&, NicDevice* device) {
  if (device == nullptr) {
    PrintError("No device selected for remove onboard config operation.");
    return NVM_CMD_STATUS_ONBOARD_NO_DEVICE;
  }
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  bool supported = false;
  if (niciNvmRemoveOnboardSupported(d.Handle, &supported) != 0) {
    PrintError("Failed to query firmware capabilities for remove onboard config.");
    return NVM_CMD_STATUS_ONBOARD_QCAPS_FAILED;
  }
  if (!supported) {
    PrintError("Remove onboard config operation is not supported by the active firmware.");
    return NVM_CMD_STATUS_ONBOARD_UNSUPPORTED;
  }
  uint8_t flag = 0;
  uint32_t status = nicRestoreNvmFactoryDefaults(d.Handle, NVM_FACTORY_SELECT_ONBOARD, &flag);
  if (status != 0 || flag != 1) {
    PrintError("NVM remove onboard config operation failed.");
    return NVM_CMD_STATUS_ONBOARD_FAILED;
  }
  status = FlushAfter(d);
  if (status != 0) return status;
  const char* done = "Removed onboard and system configuration. A system reboot is needed to take effect.";
  PrintLine("%s", done);
  AddInfo("remove_onboard_config", done);
  return 0;
}

// ---- --sync ----

uint32_t nicNvmRunSync(const NvmArgs&, NicDevice* device) {
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  JSON_NODE result = zclJsonNewObject("fwsync", "fwsync");
  auto finish = [&](uint32_t status, const char* text, bool error) {
    if (error) PrintError("%s", text);
    else PrintLine("%s", text);
    zclJsonAddPair(&result, "fwsync", "status", text);
    if (gJsonEnabled) zclJsonAddCollection(&result);
    return status;
  };
  if (d.DeviceFamily < DEVICE_FAMILY_ARDEN) {
    PrintError("Firmware sync is not supported on this hardware.");
    zclJsonAddPair(&result, "fwsync", "status", "Firmware Sync is not supported on this hardware.");
    if (gJsonEnabled) zclJsonAddCollection(&result);
    return NVM_CMD_STATUS_SYNC_UNSUPPORTED;
  }
  if (device->PtrDeviceInfo->HealthState == ZCL_HEALTH_NOT_OPERATIONAL) {
    PrintError("CRITICAL !! Card is in a bad state. Recover/Flash firmware on the controller.");
    return ZCL_HEALTH_NOT_OPERATIONAL;
  }
  uint8_t pending = 0;
  if (niciNvmRebootStatus(d.Handle, 0, &pending) != 0) {
    LibDebug("Firmware Sync command failed.");
    LibDebug("Failed to query fw reboot status.");
    return finish(NVM_CMD_STATUS_SYNC_QUERY_FAILED, "Nvm --sync command failed.", true);
  }
  if (pending == 1)
    return finish(0, "Device reset is pending. Please reset the device before executing --sync command.", false);
  if (pending == 2)
    return finish(0, "System reboot is pending. Please reboot the system before executing --sync command.", false);
  if (pending == 3)
    return finish(0, "System cold boot is pending. Please cold boot the system before executing --sync command.",
                  false);
  PrintLine("Firmware sync is in progress. Please wait ...");
  uint32_t word = 0;
  uint32_t status = niciNvmHealthWord(d.Handle, &word);
  if (status == 0 && (word & 0x00045E2A) == 0) return finish(0, "Firmware images are already synchronized", false);
  uint32_t syncStatus = 0;
  if (status == 0) status = niciNvmFirmwareSync(d.Handle, &syncStatus);
  if (status != 0) {
    LibDebug("Firmware sync request failed: 0x%x", status);
    return finish(NVM_CMD_STATUS_SYNC_FAILED, "Failed to synchronize firmware images", true);
  }
  if (syncStatus == QrixFwSyncResponse::SYNC_TRANSITION)
    return finish(NVM_CMD_STATUS_SYNC_TRANSITION,
                  "Firmware is in transition state. Please reset/reboot before performing a --sync command.", true);
  // Only the firmware's "done" is success; any other sync status is a failure with its code.
  if (syncStatus != 0x80000000) {
    std::string text = niciFormat("Failed to synchronize firmware images (sync status 0x%08X)", syncStatus);
    return finish(NVM_CMD_STATUS_SYNC_FAILED, text.c_str(), true);
  }
  return finish(0, "Command executed successfully.", false);
}
