// The timesync command: the TSIO output duty cycle, the PHC DLL source and frequency, the PTP
// extended parameters (which functions own the PHC, and the fail-over history), SyncE and the
// four TSIO pins of the selected device's adapter.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/common/row_view.h"
#include "commands/handlers.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/device/nic_discovery_rules.h"
#include "tamsel_lib/hal/nic/timesync/timesync.h"

namespace {

struct TimesyncArgs {
  uint8_t DutyCycle, Period, Up, Dll, Source, Frequency, Ptp, PrimaryPf, PrimaryVf, SecondaryPf, SecondaryVf;
  uint8_t Synce, Profile, PrimaryClock, SecondaryClock, Tsio, Pin, Usage, State, Show, Set, Help;
  char* PeriodText;
  char* UpText;
  uint32_t SourceValue, FrequencyValue;
  uint32_t PrimaryPfValue, PrimaryVfValue, SecondaryPfValue, SecondaryVfValue;
  char* ProfileText;
  char* PrimaryClockText;
  char* SecondaryClockText;
  uint32_t PinValue;
  char* UsageText;
  uint32_t StateValue;
};
using TimesyncOption = COMMAND_OPTION<TimesyncArgs>;

// Command words of the run being checked, the command's name included.
uint32_t sWords = 0;

uint32_t Handle(const NicDevice* d) { return d->PtrDeviceInfo->ProductHandle; }

// ---- TSIO usages ----

struct TsioUsage {
  const char* Word;  // on the command line (compared exactly)
  const char* Name;  // in the pin table
};
constexpr TsioUsage kUsages[] = {
    {"none", "NONE"},
    {"pps_in", "PPS_IN"},
    {"pps_out", "PPS_OUT"},
    {"sync_in", "SYNC_IN"},
    {"sync_out", "SYNC_OUT"},
    {"synce_primary_clock_out", "SYNCE_PRIMARY_CLOCK_OUT"},
    {"synce_secondary_clock_out", "SYNCE_SECONDARY_CLOCK_OUT"},
};
constexpr uint8_t kFirstSynceUsage = 5;  // codes 5 and 6 exist on pins 2 and 3 only

// The usage code of a command word, or -1.
int UsageCode(const char* word) {
  for (size_t i = 0; word != nullptr && i < std::size(kUsages); ++i)
    if (std::strcmp(word, kUsages[i].Word) == 0) return static_cast<int>(i);
  return -1;
}

const char* UsageName(uint32_t pin, uint8_t code) {
  const uint8_t highest = pin < 2 ? kFirstSynceUsage - 1 : std::size(kUsages) - 1;
  return code > highest ? "NA" : kUsages[code].Name;
}

// ---- Duty cycle and DLL ----

uint32_t RunDutyCycle(const TimesyncArgs& a, NicDevice* device) {
  const uint32_t period = static_cast<uint32_t>(std::strtoull(a.PeriodText, nullptr, 10));
  const uint32_t up = static_cast<uint32_t>(std::strtoull(a.UpText, nullptr, 10));
  const uint32_t status = niciSetPtpDutyCycle(Handle(device), period, up);
  if (status != 0) {
    PrintDebug("PTP configuration failed with status 0x%x", status);
    PrintError("Failed to configure duty cycle on tsio outgoing signal");
    return TIMESYNC_CMD_STATUS_DUTY_CYCLE_FAILED;
  }
  PrintLine("Command Executed Successfully");
  return 0;
}

uint32_t RunDll(const TimesyncArgs& a, NicDevice* device) {
  const uint32_t generation = device->PtrDeviceInfo->ChipGeneration;
  if (generation != 5 && generation != 6) {
    PrintError("'--dll' command doesn't support on this hardware");
    return TIMESYNC_CMD_STATUS_DLL_UNSUPPORTED;
  }
  const uint32_t status = niciSetPtpDll(Handle(device), static_cast<uint8_t>(a.SourceValue),
                                        static_cast<uint8_t>(a.FrequencyValue));
  if (status != 0) {
    PrintDebug("PTP configuration failed with status 0x%x", status);
    PrintError("Failed to configure dll source for PHC.");
    return TIMESYNC_CMD_STATUS_DLL_FAILED;
  }
  PrintLine("Command Executed Successfully");
  return 0;
}

// ---- PTP extended parameters ----

// The adapter's PFs in list order: the devices with the device's serial number, or on its PCI
// segment and bus. The serial a function gets when its base MAC cannot be read groups nothing:
// it would join functions of different adapters, and leave out those of this one.
bool SameAdapter(const TamselDeviceInfo& a, const TamselDeviceInfo& b) {
  if (a.Segment == b.Segment && a.Bus == b.Bus) return true;
  return std::strncmp(a.SerialNumber, NIC_SERIAL_NONE, 32) != 0 && std::strncmp(a.SerialNumber, b.SerialNumber, 32) == 0;
}

struct AdapterPfs {
  std::vector<uint16_t> FirstVfId;
  std::vector<uint16_t> ActiveVfs;
};

uint32_t ListAdapterPfs(const NicDevice* device, AdapterPfs* pfs) {
  for (uint32_t i = 0; i < zclGetDeviceCount(); ++i) {
    const NicDevice* other = zclGetDevice(i);
    if (other == nullptr || other->PtrDeviceInfo == nullptr || !SameAdapter(*device->PtrDeviceInfo, *other->PtrDeviceInfo))
      continue;
    NicPfVfRange range;
    const uint32_t status = niciGetPfVfRange(other->PtrDeviceInfo->ProductHandle, &range);
    if (status != 0) return status;
    pfs->FirstVfId.push_back(range.FirstVfId);
    pfs->ActiveVfs.push_back(range.ActiveVfs);
  }
  return 0;
}

struct RoleLabels {
  const char* Function;
  const char* Vf;
  const char* Pf;
};

void PrintRole(RowView& view, const RoleLabels& labels, uint16_t fid, const AdapterPfs& pfs) {
  auto row = [&](const char* label, const std::string& value) {
    view.LineRow(label, value, niciFormat("%2s %-42s : %s", " ", label, value.c_str()));
  };
  NicFunctionIdResult id{};
  if (fid == QrixFuncPtpExtQcfgResponse::FID_NONE ||
      nicDecodeFunctionId(fid, pfs.ActiveVfs.data(), pfs.FirstVfId.data(), static_cast<uint32_t>(pfs.FirstVfId.size()),
                          &id) != 0)
    return row(labels.Function, "Not Available");
  if (id.IsVf) return row(labels.Vf, niciFormat("%u (Belongs to PF %u)", id.DestinationId, id.PfNumber));
  row(labels.Pf, niciFormat("%u", id.DestinationId));
}

uint32_t ShowPtp(NicDevice* device) {
  const uint32_t handle = Handle(device);
  NicTimesyncCaps caps;
  uint32_t status = niciGetTimesyncCaps(handle, &caps);
  if (status == 0 && !caps.PtpExtended) {
    PrintError("Query ptp extended params does not support on this hardware.");
    return TIMESYNC_CMD_STATUS_PTP_UNSUPPORTED_HW;
  }
  NicPtpExtConfig config;
  if (status == 0) status = niciQueryPtpExt(handle, &config);
  if (status == (TAMSEL_FW_STATUS_BASE | 0xFFFF)) {
    PrintError("Query ptp extended params does not support by active firmware.");
    return TIMESYNC_CMD_STATUS_PTP_UNSUPPORTED_FW;
  }
  AdapterPfs pfs;
  if (status == 0) status = ListAdapterPfs(device, &pfs);
  if (status != 0) {
    PrintDebug("PTP extended query failed with status 0x%x", status);
    PrintError("Failed to retrieve PTP Extended parameters");
    return TIMESYNC_CMD_STATUS_PTP_QUERY_FAILED;
  }
  static constexpr RoleLabels kRoles[NIC_PTP_ROLES] = {
      {"PHC master function", "PHC master VF", "PHC master PF"},
      {"PHC secondary function", "PHC secondary VF", "PHC secondary PF"},
      {"Last non primary/secondary function", "Last non primary/secondary VF", "Last non primary/secondary PF"},
      {"Second Last non primary/secondary function", "Second Last non primary/secondary VF",
       "Second Last non primary/secondary PF"},
      {"Failed over from master function", "Failed over from master VF", "Failed over from master PF"},
      {"Failed over to secondary function", "Failed over to secondary VF", "Failed over to secondary PF"},
  };
  RowView view("ptp", 42);
  view.Begin("PTP Extended Parameters Information", "PTP Extended Parameters Information:");
  view.Text("");
  for (uint32_t r = NIC_PTP_PRIMARY; r <= NIC_PTP_SECOND_LAST; ++r) PrintRole(view, kRoles[r], config.FunctionId[r], pfs);
  std::string when = "Not Available";
  if (config.FailoverTime != 0) {
    char text[64];
    when = zclTimeText(config.FailoverTime, text, sizeof text) == 0 ? text : niciFormat("%u", config.FailoverTime);
  }
  view.LineRow("Failover Timestamp", when, niciFormat("%2s %-42s : %s", " ", "Failover Timestamp", when.c_str()));
  for (uint32_t r = NIC_PTP_FAILED_FROM; r <= NIC_PTP_FAILED_TO; ++r) PrintRole(view, kRoles[r], config.FunctionId[r], pfs);
  view.End();
  return 0;
}

// One role's function id from its PF and VF numbers (0xFFFF: not given); 0 or the failure.
uint32_t EncodeRole(const char* role, uint32_t pf, uint32_t vf, const AdapterPfs& pfs, uint16_t* fid) {
  constexpr uint32_t kNone = 0xFFFF;
  *fid = static_cast<uint16_t>(kNone);
  if (pf == kNone) {
    if (vf == kNone) return 0;
    PrintLine("%s VF ID (%x) without setting valid PF ID", role, vf);
    return TIMESYNC_CMD_STATUS_VF_RANGE;
  }
  const size_t count = pfs.FirstVfId.size();
  if (pf >= count) {
    PrintLine("%s PF ID (%x) out of range (0 - %x)", role, pf, count == 0 ? 0u : static_cast<uint32_t>(count - 1));
    return TIMESYNC_CMD_STATUS_PF_RANGE;
  }
  if (vf == kNone) {
    *fid = static_cast<uint16_t>(pf + 1);
    return 0;
  }
  if (pfs.ActiveVfs[pf] == 0) {
    PrintLine("Invalid configuration. SRIOV vf's are not configured");
    return TIMESYNC_CMD_STATUS_SRIOV_NOT_CONFIGURED;
  }
  // The firmware's range must leave the id inside 16 bits, short of the "none" value.
  if (vf >= pfs.ActiveVfs[pf] || static_cast<uint32_t>(pfs.FirstVfId[pf]) + vf >= 0xFFFF) {
    PrintLine("%s VF ID (%x) out of range (0 = %x)", role, vf, pfs.ActiveVfs[pf] - 1u);
    return TIMESYNC_CMD_STATUS_VF_RANGE;
  }
  *fid = static_cast<uint16_t>(pfs.FirstVfId[pf] + vf);
  return 0;
}

uint32_t SetPtp(const TimesyncArgs& a, NicDevice* device) {
  namespace Q = QrixFuncPtpExtCfgRequest;
  const uint32_t handle = Handle(device);
  NicTimesyncCaps caps;
  AdapterPfs pfs;
  uint32_t status = niciGetTimesyncCaps(handle, &caps);
  if (status == 0 && !caps.PtpExtended) {
    PrintError("Query ptp extended params does not support on this hardware.");
    return TIMESYNC_CMD_STATUS_PTP_SET_UNSUPPORTED;
  }
  if (status == 0) status = ListAdapterPfs(device, &pfs);
  if (status != 0) {
    PrintDebug("PTP extended parameters: adapter functions unreadable (0x%x)", status);
    PrintError("Failed to set PTP Extended parameters");
    return TIMESYNC_CMD_STATUS_PTP_SET_FAILED;
  }
  auto given = [](uint8_t flag, uint32_t value) { return flag ? value : 0xFFFFu; };
  uint16_t primary = 0, secondary = 0;
  status = EncodeRole("Primary", given(a.PrimaryPf, a.PrimaryPfValue), given(a.PrimaryVf, a.PrimaryVfValue), pfs,
                      &primary);
  if (status == 0)
    status = EncodeRole("Secondary", given(a.SecondaryPf, a.SecondaryPfValue), given(a.SecondaryVf, a.SecondaryVfValue),
                        pfs, &secondary);
  if (status != 0) return status;
  const uint16_t enables = (primary != 0xFFFF ? Q::ENABLES_PRIMARY : 0) | (secondary != 0xFFFF ? Q::ENABLES_SECONDARY : 0);
  status = niciSetPtpExt(handle, enables, primary, secondary);
  if (status == (TAMSEL_FW_STATUS_BASE | 0xFFFF)) {
    PrintLine("Configuring ptp extended params does not support by active firmware.");
    return status;
  }
  if (status != 0) {
    PrintDebug("PTP extended configuration failed with status 0x%x", status);
    PrintError("Failed to set PTP Extended parameters");
    return TIMESYNC_CMD_STATUS_PTP_SET_FAILED;
  }
  PrintLine("PTP Extended parameters set succeed");
  return 0;
}

uint32_t RunPtp(const TimesyncArgs& a, NicDevice* device) { return a.Show ? ShowPtp(device) : SetPtp(a, device); }

// ---- SyncE ----

uint32_t ShowSynce(NicDevice* device) {
  const uint32_t handle = Handle(device);
  NicTimesyncCaps caps;
  if (niciGetTimesyncCaps(handle, &caps) != 0) {
    PrintError("Failed to get SyncE configuration for timesync command");
    return TIMESYNC_CMD_STATUS_SYNCE_CAPS_FAILED;
  }
  if (!caps.Synce) {
    PrintLine("Synchronous ethernet does not support on this hardware configuration.");
    return TIMESYNC_CMD_STATUS_SYNCE_UNSUPPORTED;
  }
  NicSynceConfig config;
  if (niciQuerySynce(handle, &config) != 0) {
    PrintError("Failed to query synchronous ethernet parameters.");
    return TIMESYNC_CMD_STATUS_SYNCE_QUERY_FAILED;
  }
  PrintLine("%-25s : %s", "Frequency Profile", config.Profile == QrixSynceCfgRequest::PROFILE_25MHZ ? "25MHz" : "N/A");
  PrintLine("%-25s : %s", "Primary clock state", config.PrimaryEnabled ? "Enabled" : "Disabled");
  PrintLine("%-25s : %s", "Secondary clock state", config.SecondaryEnabled ? "Enabled" : "Disabled");
  return 0;
}

// Words compared without regard to the case of their letters.
bool SameWord(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// "Enable" or "Disable" without regard to case; false for any other word.
bool ClockWord(const char* word, bool* enable) {
  if (SameWord(word, "Enable")) return *enable = true, true;
  if (SameWord(word, "Disable")) return *enable = false, true;
  return false;
}

uint32_t SetSynce(const TimesyncArgs& a, NicDevice* device) {
  namespace Q = QrixSynceCfgRequest;
  const uint32_t handle = Handle(device);
  uint8_t enables = 0;
  NicSynceConfig wanted;
  if (a.Profile) {
    if (!SameWord(a.ProfileText, "25MHz")) {
      PrintError("Invalid input value for frequency_profile. The valid values are \"25MHz\".");
      return TIMESYNC_CMD_STATUS_INVALID_PROFILE;
    }
    NicTsioPins pins;
    if (niciQueryTsioPins(handle, &pins) != 0) {
      PrintError("Failed to query TSIO function pin.");
      return TIMESYNC_CMD_STATUS_TSIO_QUERY_FAILED;
    }
    enables |= Q::ENABLES_PROFILE;
    wanted.Profile = Q::PROFILE_25MHZ;
  }
  if (a.PrimaryClock || a.SecondaryClock) {
    NicSynceConfig current;
    if (niciQuerySynce(handle, &current) != 0) {
      PrintError("Failed to query the SyncE configuration.");
      return TIMESYNC_CMD_STATUS_SYNCE_QUERY_SET_FAILED;
    }
    const bool profile = current.Profile != 0 || a.Profile;
    if (a.PrimaryClock) {
      if (!ClockWord(a.PrimaryClockText, &wanted.PrimaryEnabled)) {
        PrintError("Invalid input value for primary_clock_state.\nThe valid values are \"Enable\" or \"Disable\".");
        return TIMESYNC_CMD_STATUS_INVALID_PRIMARY_CLOCK;
      }
      if (!profile) {
        PrintError("Invalid configuration. Please make sure SyncE frequency_profile \nis configured to valid profile "
                   "before configuring primary_clock_state.");
        return TIMESYNC_CMD_STATUS_PRIMARY_CLOCK_NO_PROFILE;
      }
      enables |= Q::ENABLES_PRIMARY;
    }
    if (a.SecondaryClock) {
      if (!ClockWord(a.SecondaryClockText, &wanted.SecondaryEnabled)) {
        PrintError("Invalid input value for secondary_clock_state. \nThe valid values are \"Enable\" or \"Disable\".");
        return TIMESYNC_CMD_STATUS_INVALID_SECONDARY_CLOCK;
      }
      if (!profile) {
        PrintError("Invalid configuration. Please make sure SyncE frequency_profile \nis configured to valid profile "
                   "before configuring secondary_clock_state.");
        return TIMESYNC_CMD_STATUS_SECONDARY_CLOCK_NO_PROFILE;
      }
      enables |= Q::ENABLES_SECONDARY;
    }
  }
  const uint32_t status = niciSetSynce(handle, enables, wanted);
  if (status != 0) {
    PrintDebug("SyncE configuration failed with status 0x%x", status);
    PrintError("Failed to set SyncE configuration");
    return TIMESYNC_CMD_STATUS_SYNCE_SET_FAILED;
  }
  PrintLine("Command Executed Successfully");
  return 0;
}

uint32_t RunSynce(const TimesyncArgs& a, NicDevice* device) { return a.Show ? ShowSynce(device) : SetSynce(a, device); }

// ---- TSIO pins ----

// The pin table; in JSON mode one object per pin ("Pin <n>") in *tsio.
uint32_t ShowTsio(uint32_t handle, JSON_NODE* tsio) {
  NicTsioPins pins;
  if (niciQueryTsioPins(handle, &pins) != 0) {
    PrintError("Failed to query TSIO function pin.");
    return TIMESYNC_CMD_STATUS_TSIO_QUERY_FAILED;
  }
  const std::string dashes(54, '-');
  PrintLine("%17s %s", " ", "TSIO");
  PrintLine("%2s %s", " ", dashes.c_str());
  PrintLine("%2s %s", " ", "|   PIN   |   STATE   |    USAGE                     |");
  PrintLine("%2s %s", " ", dashes.c_str());
  for (uint32_t n = 0; n < QRIX_TSIO_PINS; ++n) {
    const char* state = pins.Enabled & (1u << n) ? "Enable" : "Disable";
    const char* usage = UsageName(n, pins.Usage[n]);
    PrintLine("%2s |    %d    | %-7s   |    %-25s |", " ", n, state, usage);
    // Each pin is an object of its own, so the pins do not share one object's member names.
    const std::string key = niciFormat("Pin %u", n);
    JSON_NODE pin = zclJsonNewObject(key.c_str(), key.c_str());
    zclJsonAddNumber(&pin, "Pin", "Pin", n);
    zclJsonAddPair(&pin, "STATE", "STATE", state);
    zclJsonAddPair(&pin, "USAGE", "USAGE", usage);
    zclJsonAddNode(tsio, &pin);
    zclJsonFree(&pin);
  }
  PrintLine("%2s %s", " ", dashes.c_str());
  return 0;
}

uint32_t SetTsio(const TimesyncArgs& a, uint32_t handle, JSON_NODE* tsio) {
  const int usage = UsageCode(a.UsageText);
  if (usage >= kFirstSynceUsage && a.PinValue < 2) {
    NicTimesyncCaps caps;
    if (niciGetTimesyncCaps(handle, &caps) != 0 || caps.Synce) {
      PrintError("Invalid Pin usage string for idx :%d. '%s' supported for ping index 2 & 3.", a.PinValue, a.UsageText);
      return TIMESYNC_CMD_STATUS_SYNCE_PIN_INVALID;
    }
    PrintError("Configuring synce not supported by the firmware.");
    return TIMESYNC_CMD_STATUS_SYNCE_PIN_UNSUPPORTED;
  }
  const uint32_t status = niciSetTsioPin(handle, a.PinValue, a.StateValue == 1, static_cast<uint8_t>(usage));
  if (status != 0) {
    PrintDebug("TSIO pin configuration failed with status 0x%x", status);
    PrintError("Failed to configure TSIO function pin.");
    return TIMESYNC_CMD_STATUS_TSIO_SET_FAILED;
  }
  PrintLine("TSIO pin configured successfully.");
  zclJsonAddPair(tsio, "status", "status", "Command executed successfully");
  return 0;
}

uint32_t RunTsio(const TimesyncArgs& a, NicDevice* device) {
  const uint32_t handle = Handle(device);
  JSON_NODE tsio = zclJsonNewObject("tsio", "tsio");
  uint32_t status = a.Show ? 0 : SetTsio(a, handle, &tsio);
  if (status == 0) status = ShowTsio(handle, &tsio);
  if (status == 0 && gJsonEnabled) zclJsonAddCollection(&tsio);
  zclJsonFree(&tsio);
  return status;
}

uint32_t RunHelp(const TimesyncArgs&, NicDevice* device);

const char* const kDescription[] = {"Performs phy timesync operations"};

constexpr TimesyncOption kOptions[] = {
    {.Long = "--dutycycle", .Short = "-d", .Given = &TimesyncArgs::DutyCycle,
     .Help = "Set the duty cycle of the TSIO outgoing signal.", .Operation = true, .Handler = RunDutyCycle,
     .SyntaxGroup = 1, .Syntax = "timesync < -d | --dutycycle> <--period> <value> --up <value> "},
    {.Long = "--period", .Kind = OPTION_KIND_STRING, .Given = &TimesyncArgs::Period, .Text = &TimesyncArgs::PeriodText,
     .Help = "value for period will be treated as in nanoseconds."},
    {.Long = "--up", .Kind = OPTION_KIND_STRING, .Given = &TimesyncArgs::Up, .Text = &TimesyncArgs::UpText,
     .Help = "Up flag is used to set the duty cycle and should be less than the period value."},
    {.Long = "--dll", .Given = &TimesyncArgs::Dll, .Help = "Set the DLL source and frequency of the PHC.",
     .Operation = true, .Handler = RunDll, .SyntaxGroup = 2,
     .Syntax = "timesync <--dll> <-s | --source> <value> <-q | --frequency> <value>"},
    {.Long = "--source", .Short = "-s", .Kind = OPTION_KIND_UNSIGNED, .Given = &TimesyncArgs::Source,
     .Number = &TimesyncArgs::SourceValue, .Help = "The valid values ranges from 0 to 4."},
    {.Long = "--frequency", .Short = "-q", .Kind = OPTION_KIND_UNSIGNED, .Given = &TimesyncArgs::Frequency,
     .Number = &TimesyncArgs::FrequencyValue, .Help = "The valid values ranges from 0 to 3."},
    {.Long = "--ptp", .Given = &TimesyncArgs::Ptp, .Help = "Query or configure the PTP extended parameters.",
     .Operation = true, .Handler = RunPtp, .SyntaxGroup = 3, .Syntax = "timesync <--ptp> --show"},
    {.Long = "--primary_pf", .Short = "-p", .Kind = OPTION_KIND_HEX, .Given = &TimesyncArgs::PrimaryPf,
     .Number = &TimesyncArgs::PrimaryPfValue, .Help = "PF number of the PHC master (hexadecimal).", .Operation = true,
     .SyntaxGroup = 4, .Syntax = "timesync <--ptp> --set <-p | --primary_pf> <pid> [<-v | --primary_vf> <vfid>]",
     .SyntaxMore = "[<-P | --secondary_pf> <pfid>] [<-V | --secondary_vf> <vfid>]"},
    {.Long = "--primary_vf", .Short = "-v", .Kind = OPTION_KIND_HEX, .Given = &TimesyncArgs::PrimaryVf,
     .Number = &TimesyncArgs::PrimaryVfValue, .Help = "VF number of the PHC master (hexadecimal)."},
    {.Long = "--secondary_pf", .Short = "-P", .Kind = OPTION_KIND_HEX, .Given = &TimesyncArgs::SecondaryPf,
     .Number = &TimesyncArgs::SecondaryPfValue, .Help = "PF number of the PHC secondary (hexadecimal)."},
    {.Long = "--secondary_vf", .Short = "-V", .Kind = OPTION_KIND_HEX, .Given = &TimesyncArgs::SecondaryVf,
     .Number = &TimesyncArgs::SecondaryVfValue, .Help = "VF number of the PHC secondary (hexadecimal)."},
    {.Long = "--synce", .Given = &TimesyncArgs::Synce, .Help = "Query or configure synchronous ethernet.",
     .Operation = true, .Handler = RunSynce, .SyntaxGroup = 5, .Syntax = "timesync <--synce> --show"},
    {.Long = "--frequency_profile", .Short = "-Q", .Kind = OPTION_KIND_STRING, .Given = &TimesyncArgs::Profile,
     .Text = &TimesyncArgs::ProfileText,
     .Help = "Frequency profile for SyncE recovered clock. Supported profiles are \"25MHz\"", .Operation = true,
     .SyntaxGroup = 6,
     .Syntax = "timesync <--synce> --set <-Q | --frequency_profile> <value> [<-c | --primary_clock_state> <value>]",
     .SyntaxMore = "[<-C | --secondary_clock_state> <value>]"},
    {.Long = "--primary_clock_state", .Short = "-c", .Kind = OPTION_KIND_STRING, .Given = &TimesyncArgs::PrimaryClock,
     .Text = &TimesyncArgs::PrimaryClockText, .Help = "Primary recovered clock output: \"Enable\" or \"Disable\"."},
    {.Long = "--secondary_clock_state", .Short = "-C", .Kind = OPTION_KIND_STRING,
     .Given = &TimesyncArgs::SecondaryClock, .Text = &TimesyncArgs::SecondaryClockText,
     .Help = "Secondary recovered clock output: \"Enable\" or \"Disable\"."},
    {.Long = "--tsio", .Given = &TimesyncArgs::Tsio, .Help = "Query or configure the TSIO pins.", .Operation = true,
     .Handler = RunTsio, .SyntaxGroup = 7, .Syntax = "timesync <--tsio> --show"},
    {.Long = "--tsio_function_pin", .Short = "-t", .Kind = OPTION_KIND_UNSIGNED, .Given = &TimesyncArgs::Pin,
     .Number = &TimesyncArgs::PinValue, .Help = "Pin Index.Valid Index 0 to 3 ", .Operation = true, .SyntaxGroup = 8,
     .Syntax = "timesync <--tsio> <-t | --tsio_function_pin> <idx> <-u | --pin_usage_string> <value>",
     .SyntaxMore = "<--state> <value>"},
    {.Long = "--pin_usage_string", .Short = "-u", .Kind = OPTION_KIND_STRING, .Given = &TimesyncArgs::Usage,
     .Text = &TimesyncArgs::UsageText,
     .Help = "Pin usage: none, pps_in, pps_out, sync_in, sync_out, synce_primary_clock_out,",
     .HelpMore = "synce_secondary_clock_out (the last two on pins 2 and 3 only)."},
    {.Long = "--state", .Kind = OPTION_KIND_UNSIGNED, .Given = &TimesyncArgs::State,
     .Number = &TimesyncArgs::StateValue, .Help = "1 enables the pin, any other value disables it."},
    {.Long = "--show", .Given = &TimesyncArgs::Show, .Help = "Query the configuration."},
    {.Long = "--set", .Given = &TimesyncArgs::Set, .Help = "Change the configuration."},
    {.Long = "--help", .Short = "-h", .Given = &TimesyncArgs::Help, .Help = "prints the timesync help",
     .Operation = true, .Handler = RunHelp, .Offline = true},
};
static_assert(zclCommandTableIsSound<TimesyncArgs>(kOptions));

uint32_t Validate(const TimesyncArgs& a, const TimesyncOption** operation);
uint32_t Offline(const TimesyncOption&) {
  PrintError("The timesync command needs a selected device.");
  return TIMESYNC_CMD_STATUS_INVALID_SYNTAX;
}

const COMMAND_DESC<TimesyncArgs> kTimesync = {
    {"timesync", kDescription, {}}, kOptions, TIMESYNC_CMD_STATUS_INVALID_SYNTAX,
    "timesync command has invalid syntax.", Validate, Offline,
};

uint32_t RunHelp(const TimesyncArgs&, NicDevice* device) {
  zclPrintCommandHelp(kTimesync, device);
  return 0;
}

// A decimal number of nanoseconds that fits the 32-bit field; the message names the option.
uint32_t CheckNanoseconds(const char* text, const char* option, uint32_t status) {
  bool digits = text != nullptr && *text != '\0';
  for (const char* c = text; digits && *c != '\0'; ++c) digits = *c >= '0' && *c <= '9';
  if (!digits) {
    PrintError("Invalid '%s' value. Value must be an integer and units should be in nanoseconds.", option);
    return status;
  }
  // The firmware field is 32 bits wide: a longer value would be cut, not refused.
  const size_t length = std::strlen(text);
  const char* first = text;
  while (*first == '0' && first[1] != '\0') ++first;
  if (std::strlen(first) > 10 || (std::strlen(first) == 10 && std::strcmp(first, "4294967295") > 0) || length > 64) {
    PrintError("Invalid '%s' value. The valid range is from 0 to 4294967295 nanoseconds.", option);
    return status;
  }
  return 0;
}

uint32_t ValidateDutyCycle(const TimesyncArgs& a) {
  if (!a.Period || !a.Up) return TIMESYNC_CMD_STATUS_INVALID_SYNTAX;
  if (uint32_t s = CheckNanoseconds(a.PeriodText, "--period", TIMESYNC_CMD_STATUS_INVALID_PERIOD)) return s;
  if (uint32_t s = CheckNanoseconds(a.UpText, "--up", TIMESYNC_CMD_STATUS_INVALID_UP)) return s;
  if (std::strtoull(a.PeriodText, nullptr, 10) < std::strtoull(a.UpText, nullptr, 10)) {
    PrintError("Invalid configuration. '--period' value should be larger than 'up' value.");
    return TIMESYNC_CMD_STATUS_PERIOD_BELOW_UP;
  }
  return 0;
}

uint32_t ValidateDll(const TimesyncArgs& a) {
  if (!a.Source || !a.Frequency) return TIMESYNC_CMD_STATUS_INVALID_SYNTAX;
  if (a.SourceValue > 4) {
    PrintError("Invalid '-source' value. Value must be an integer and the valid range is from 0 to 4.");
    return TIMESYNC_CMD_STATUS_INVALID_SOURCE;
  }
  if (a.FrequencyValue > 3) {
    PrintError("Invalid '-frequency' value. Value must be an integer and the valid range is from 0 to 3.");
    return TIMESYNC_CMD_STATUS_INVALID_FREQUENCY;
  }
  return 0;
}

uint32_t ValidatePtp(const TimesyncArgs& a) {
  if (a.Show && a.Set) {
    PrintError("Conflicted Options. --show and --set should not be combined.");
    return TIMESYNC_CMD_STATUS_PTP_CONFLICT;
  }
  if (!a.Show && !a.Set) {
    PrintError("At lease one of Operations needs to be set");
    return TIMESYNC_CMD_STATUS_PTP_NO_OPERATION;
  }
  if (a.Show) return 0;
  if (!a.PrimaryPf) return TIMESYNC_CMD_STATUS_INVALID_SYNTAX;
  const struct {
    uint8_t Given;
    uint32_t Value;
  } kIds[] = {{a.PrimaryPf, a.PrimaryPfValue}, {a.PrimaryVf, a.PrimaryVfValue},
              {a.SecondaryPf, a.SecondaryPfValue}, {a.SecondaryVf, a.SecondaryVfValue}};
  for (const auto& id : kIds)
    if (id.Given && id.Value > 0xFFFF) {
      PrintError("Function ID must be less than 0x10000.");
      return TIMESYNC_CMD_STATUS_FUNCTION_ID_RANGE;
    }
  if (a.SecondaryVf && !a.PrimaryVf && !a.SecondaryPf) {
    PrintError("Primary PF ID with Secondary VF ID combination is not valid.");
    return TIMESYNC_CMD_STATUS_PTP_COMBINATION;
  }
  return 0;
}

uint32_t ValidateSynce(const TimesyncArgs& a, const TimesyncOption** operation) {
  if (a.Show && a.Set) {
    PrintError("Invalid syntax. --show and --set flags cannot be combined.");
    return TIMESYNC_CMD_STATUS_SYNCE_CONFLICT;
  }
  const bool values = a.Profile || a.PrimaryClock || a.SecondaryClock;
  if (a.Show && values) return TIMESYNC_CMD_STATUS_INVALID_SYNTAX;
  if (a.Set && !values) return TIMESYNC_CMD_STATUS_INVALID_SYNTAX;
  if (!a.Show && !a.Set) *operation = nullptr;  // accepted, and nothing to do
  return 0;
}

uint32_t ValidateTsio(const TimesyncArgs& a) {
  if (a.Show) return 0;
  if (a.Pin && a.PinValue > 3) {
    PrintError("Invalid value. '--tsio_function_pin' should in between 0 to 3.");
    return TIMESYNC_CMD_STATUS_INVALID_PIN;
  }
  if (!a.Pin) {
    PrintError("Invalid syntax. '--tsio_function_pin' is a mandatory argument.");
    return TIMESYNC_CMD_STATUS_PIN_MISSING;
  }
  if (!a.Usage) {
    PrintError("Invalid syntax. '--pin_usage_string' is a mandatory argument.");
    return TIMESYNC_CMD_STATUS_USAGE_MISSING;
  }
  if (!a.State) {
    PrintError("Invalid syntax. '--state' is a mandatory argument.");
    return TIMESYNC_CMD_STATUS_STATE_MISSING;
  }
  // A mistyped word would otherwise turn the pin's function off.
  if (UsageCode(a.UsageText) < 0) {
    PrintError("Invalid value for '--pin_usage_string'. The valid values are \"none\", \"pps_in\", \"pps_out\", "
               "\"sync_in\", \"sync_out\", \"synce_primary_clock_out\" and \"synce_secondary_clock_out\".");
    return TIMESYNC_CMD_STATUS_INVALID_USAGE;
  }
  return 0;
}

uint32_t Validate(const TimesyncArgs& a, const TimesyncOption** operation) {
  *operation = nullptr;
  if (a.Help) {
    *operation = zclFindOption(kTimesync, &TimesyncArgs::Help);
    return 0;
  }
  if ((a.Show && sWords != 3) || (a.Set && sWords == 2)) return TIMESYNC_CMD_STATUS_INVALID_SYNTAX;
  const struct {
    uint8_t TimesyncArgs::*Flag;
    uint32_t (*Check)(const TimesyncArgs&);
  } kOperations[] = {{&TimesyncArgs::DutyCycle, ValidateDutyCycle},
                     {&TimesyncArgs::Dll, ValidateDll},
                     {&TimesyncArgs::Ptp, ValidatePtp},
                     {&TimesyncArgs::Synce, nullptr},
                     {&TimesyncArgs::Tsio, ValidateTsio}};
  uint32_t chosen = 0;
  for (const auto& op : kOperations)
    if (a.*op.Flag) ++chosen;
  if (chosen != 1) return TIMESYNC_CMD_STATUS_INVALID_SYNTAX;
  for (const auto& op : kOperations) {
    if (!(a.*op.Flag)) continue;
    *operation = zclFindOption(kTimesync, op.Flag);
    const uint32_t status = op.Check ? op.Check(a) : ValidateSynce(a, operation);
    if (status != 0) *operation = nullptr;
    return status;
  }
  return TIMESYNC_CMD_STATUS_INVALID_SYNTAX;
}

// The checks count the words of the run.
uint32_t RunWords(uint32_t wordCount, char** words) {
  sWords = wordCount;
  return zclRunCommand(kTimesync, gPtrCurrentDevice, wordCount, words);
}

}  // namespace

VELMAR_COMMAND_RUN_BY(nicTimesync, kTimesync, RunWords)
