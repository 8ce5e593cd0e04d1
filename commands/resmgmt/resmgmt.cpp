// The resmgmt command: the division of an adapter's resources between its PFs, shown or set for
// the selected PF (--pf) or every PF of its adapter (--all). The library reads and writes the
// per-PF options; this file checks the command line, builds the request and prints.
#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/handlers.h"
#include "commands/resmgmt/resmgmt_values.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/resmgmt/resmgmt.h"

namespace {

struct ResmgmtArgs {
  uint8_t Pf, All, Profile, Min, Max, RoceMax, Rings, Strategy, Bw, Show, Set, Help;
  char* StrategyText;
  char* BwText;
};
using ResmgmtRow = COMMAND_OPTION<ResmgmtArgs>;

uint32_t RunShow(const ResmgmtArgs& a, NicDevice* device);
uint32_t RunSet(const ResmgmtArgs& a, NicDevice* device);
uint32_t RunHelp(const ResmgmtArgs& a, NicDevice* device);

const char* const kDescription[] = {"Query and Configure resources of the device."};
const char* const kExamples[] = {
    "resmgmt --all --profile --show",
    "resmgmt --pf --set --bw 1,2,3 --strategy minimal",
};

constexpr ResmgmtRow kOptions[] = {
    {.Long = "--pf", .Given = &ResmgmtArgs::Pf, .Help = "Query or configure the selected PF only."},
    {.Long = "--all", .Given = &ResmgmtArgs::All, .Help = "Query or configure every PF of the selected device."},
    {.Long = "--profile", .Short = "-p", .Given = &ResmgmtArgs::Profile,
     .Help = "Resource profile of the device (Symmetric or Asymmetric); only Symmetric can be set."},
    {.Long = "--min", .Given = &ResmgmtArgs::Min, .Help = "Minimum bandwidth of each PF in percent."},
    {.Long = "--max", .Given = &ResmgmtArgs::Max, .Help = "Maximum bandwidth of each PF in percent."},
    {.Long = "--roce_max", .Short = "-r", .Given = &ResmgmtArgs::RoceMax,
     .Help = "RoCE enabled PF's on the device (TVQ chip family and the CALDER+ and BELMOT boards)."},
    {.Long = "--max_completion_rings", .Short = "-m", .Given = &ResmgmtArgs::Rings,
     .Help = "Maximum number of completion rings of each PF (TVQ, ARDEN and ARDEN2 chip families)."},
    {.Long = "--strategy", .Short = "-s", .Kind = OPTION_KIND_OPTIONAL_STRING, .Given = &ResmgmtArgs::Strategy,
     .Text = &ResmgmtArgs::StrategyText,
     .Help = "VF reservation strategy; with --set one of maximal, minimal, minimal-static per PF."},
    {.Long = "--bw", .Kind = OPTION_KIND_STRING, .Given = &ResmgmtArgs::Bw, .Text = &ResmgmtArgs::BwText,
     .Help = "One value per PF, separated by ',' (percent, up to two decimals; rings as whole numbers)."},
    {.Long = "--show", .Given = &ResmgmtArgs::Show, .Help = "Display the resource settings.", .Operation = true,
     .Handler = RunShow, .SyntaxGroup = 1,
     .Syntax = "resmgmt --pf|--all --show -p|--profile|--min|--max|-r|--roce_max|-m|--max_completion_rings|"
               "-s|--strategy"},
    {.Long = "--set", .Given = &ResmgmtArgs::Set, .Help = "Configure the resource settings.", .Operation = true,
     .Handler = RunSet, .SyntaxGroup = 2,
     .Syntax = "resmgmt --pf|--all --set --min|--max|-r|--roce_max|-m|--max_completion_rings --bw <v1,v2,...>",
     .SyntaxMore = "resmgmt --pf|--all --set -s|--strategy <s1,s2,...> | -p|--profile"},
    {.Long = "--help", .Short = "-h", .Given = &ResmgmtArgs::Help, .Help = "prints the resmgmt help",
     .Operation = true, .Handler = RunHelp, .Offline = true},
};
static_assert(zclCommandTableIsSound<ResmgmtArgs>(kOptions));

uint32_t Validate(const ResmgmtArgs& a, const ResmgmtRow** operation);
uint32_t Offline(const ResmgmtRow&) {
  PrintError("Select valid device. Device is not selected.");
  return RESMGMT_CMD_STATUS_NO_DEVICE;
}

const COMMAND_DESC<ResmgmtArgs> kResmgmt = {
    {"resmgmt", kDescription, kExamples}, kOptions, RESMGMT_CMD_STATUS_INVALID_SYNTAX,
    "Command 'resmgmt' has invalid syntax.", Validate, Offline,
};

const ResmgmtRow& RowOf(uint8_t ResmgmtArgs::*given) { return *zclFindOption(kResmgmt, given); }

uint32_t Validate(const ResmgmtArgs& a, const ResmgmtRow** operation) {
  PrintDebug("Enter nicRingResourceValidateOptions");
  *operation = nullptr;
  if (a.Pf + a.All + a.Help != 1) return RESMGMT_CMD_STATUS_INVALID_SYNTAX;
  if (a.Help) {
    *operation = &RowOf(&ResmgmtArgs::Help);
    return 0;
  }
  if (a.Show == a.Set) {
    PrintError("Invalid syntax. Either '--show' or '--set' must be specified.");
    return RESMGMT_CMD_STATUS_SHOW_OR_SET;
  }
  if (a.Set && !(a.Min || a.Max || a.RoceMax || a.Rings || a.Strategy || a.Bw)) {
    PrintError("Invalid syntax. '--set' requires either '--min', '--max', '--roce_max', or '--max_completion_rings' "
               "or 'strategy' or 'Bw'");
    return RESMGMT_CMD_STATUS_SET_WITHOUT_KIND;
  }
  *operation = &RowOf(a.Show ? &ResmgmtArgs::Show : &ResmgmtArgs::Set);
  return 0;
}

uint32_t RunHelp(const ResmgmtArgs&, NicDevice* device) {
  zclPrintCommandHelp(kResmgmt, device);
  return 0;
}

uint32_t Handle(const NicDevice* device) { return device->PtrDeviceInfo->ProductHandle; }

// The kind the first kind option given selects (in this order), or -1.
int KindOf(const ResmgmtArgs& a) {
  const uint8_t kinds[] = {a.Profile, a.Min, a.Max, a.RoceMax, a.Rings, a.Strategy};
  for (int k = 0; k < 6; ++k)
    if (kinds[k]) return k;
  return -1;
}

void PrintLibrary(const ResmgmtOption& r) {
  for (const std::string& line : r.Errors) PrintError("%s", line.c_str());
  for (const std::string& line : r.Lines) PrintLine("%s", line.c_str());
}

// The working PF count: 1 for --pf, the adapter's PFs for --all (messages and JSON members).
uint32_t WorkingPfCount(const ResmgmtArgs& a, const NicDevice* device, JSON_NODE* json, uint32_t* count) {
  if (a.Pf) {
    *count = 1;
    PrintLine("resmgmt mode: only for the selected PF");
    if (json != nullptr) zclJsonAddPair(json, "resmgmt", "resmgmt mode", "Only for the selected PF");
    return 0;
  }
  PrintLine("resmgmt mode: Entire NIC device");
  const TamselDeviceInfo* info = device->PtrDeviceInfo;
  if (nicLookupBoard(info->DeviceId, info->SubsystemId).FamilyCode == 0) {
    PrintError("Fetching Device type failed.");
    return RESMGMT_CMD_STATUS_BOARD_LOOKUP_FAILED;
  }
  std::vector<uint32_t> pfs;
  if (niciResmgmtAdapterPfs(Handle(device), &pfs) != 0 || pfs.empty()) {
    PrintError("Get Device PF count failed.");
    return RESMGMT_CMD_STATUS_PF_COUNT_FAILED;
  }
  *count = uint32_t(pfs.size());
  PrintLine("%s %u", "Number of PFs in the NIC device:", *count);
  if (json != nullptr) {
    zclJsonAddPair(json, "resmgmt", "resmgmt mode", "Entire NIC device");
    zclJsonAddNumber(json, "resmgmt", "Number of PFs in the NIC device", *count);
  }
  return 0;
}

// The adapter's PF count (profile and strategy cover every PF whatever the mode).
uint32_t AdapterPfCount(const NicDevice* device) {
  std::vector<uint32_t> pfs;
  return niciResmgmtAdapterPfs(Handle(device), &pfs) == 0 ? uint32_t(pfs.size()) : 0;
}

// ---- Displays. ----

void Row(FieldPrinter& p, const std::string& key, const std::string& value, const std::string& text) {
  p.Row(key.c_str(), value, &text);
}

uint32_t ShowProfile(const NicDevice* device, FieldPrinter& p) {
  ResmgmtOption r;
  r.Operation = RESMGMT_OP_GET;
  r.Command = RESMGMT_KIND_PROFILE;
  r.PfCount = AdapterPfCount(device);
  if (r.PfCount == 0) {
    PrintError("%s(): Get PF count failed.", "nicRingResourceGetProfile");
    return RESMGMT_CMD_STATUS_PF_COUNT_FAILED;
  }
  uint32_t status = niciResmgmt(Handle(device), &r);
  PrintLibrary(r);
  if (status != 0) {
    PrintError("Get profile type failed, status=0x%x", status);
    return status;
  }
  if (r.Profile > RESMGMT_PROFILE_ASYMMETRIC) {
    PrintError("Got invalid profile type!");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  const char* name = r.Profile == RESMGMT_PROFILE_SYMMETRIC ? "Symmetric" : "Asymmetric";
  Row(p, "Profile Type", name, niciFormat("Profile Type : %s", name));
  return 0;
}

uint32_t ShowValues(const NicDevice* device, uint16_t kind, uint32_t pfCount, FieldPrinter& p) {
  ResmgmtOption r;
  r.Operation = RESMGMT_OP_GET;
  r.Command = kind;
  r.PfCount = pfCount;
  uint32_t status = niciResmgmt(Handle(device), &r);
  PrintLibrary(r);
  if (status == TAMSEL_STATUS_RESMGMT_NO_ROCE_PF) {
    PrintError(kind == RESMGMT_KIND_ROCE_MAX ? "No PF rdma capable, please set rdma_capable option(161/506) first "
                                             : "NVM option not enabled");
    return status;
  }
  if (status == TAMSEL_STATUS_NOT_SUPPORTED) {
    if (kind == RESMGMT_KIND_ROCE_MAX) PrintError("Getting --roce_max value is not supported on this hardware.");
    return status;
  }
  if (status != 0) {
    PrintError("Get resource failed, status=0x%x", status);
    return status;
  }
  const bool rings = kind == RESMGMT_KIND_RINGS;
  for (uint32_t k = 0; k < pfCount && k < RESMGMT_MASK_ENTRIES; ++k) {
    if (!(r.PfMask & (1u << k))) continue;
    const std::string key = niciFormat("PF %u", r.Instances[k]);
    const std::string value = r.Values[k] == 0 ? "Not Configured" : niciResmgmtValueText(r.Values[k], rings);
    Row(p, key, value, key + " = " + value);
  }
  return 0;
}

uint32_t ShowStrategy(const ResmgmtArgs& a, const NicDevice* device, FieldPrinter& p) {
  ResmgmtOption r;
  r.Operation = RESMGMT_OP_GET;
  r.Command = RESMGMT_KIND_STRATEGY;
  r.PfCount = AdapterPfCount(device);
  uint16_t own = 0;
  if (r.PfCount == 0 || niciResmgmtOwnInstance(Handle(device), &own) != 0) {
    PrintError("Failed to get PF Count");
    return RESMGMT_CMD_STATUS_PF_COUNT_FAILED;
  }
  uint32_t status = niciResmgmt(Handle(device), &r);
  PrintLibrary(r);
  if (status != 0) {
    PrintError("Get Strategy failed");
    return status;
  }
  p.Text("strategy :");
  for (uint32_t k = 0; k < r.PfCount && k < RESMGMT_MASK_ENTRIES; ++k) {
    if (!(r.PfMask & (1u << k)) || (a.Pf && r.Instances[k] != own)) continue;
    const char* name = nicResmgmtStrategyName(r.Strategies[k]);
    if (name == nullptr) {
      PrintError("Unknown strategy value %x for PF%u", r.Strategies[k], r.Instances[k]);
      return TAMSEL_STATUS_INVALID_PARAMETER;
    }
    const std::string key = niciFormat("PF %u", r.Instances[k]);
    Row(p, key, name, key + ": " + name);
  }
  return 0;
}

uint32_t RunShow(const ResmgmtArgs& a, NicDevice* device) {
  JSON_NODE json = zclJsonNewObject("resmgmt", "resmgmt");
  uint32_t pfCount = 0;
  uint32_t status = WorkingPfCount(a, device, &json, &pfCount);
  if (status == 0) {
    TextFieldPrinter text;
    JsonFieldPrinter jsonRows(&json);
    FieldPrinter& p = gJsonEnabled ? static_cast<FieldPrinter&>(jsonRows) : text;
    const int kind = KindOf(a);
    if (kind < 0) {
      PrintError("Invalid or unknown command specified.");
      status = RESMGMT_CMD_STATUS_SHOW_FAILED;
    } else {
      if (kind == RESMGMT_KIND_PROFILE) status = ShowProfile(device, p);
      else if (kind == RESMGMT_KIND_STRATEGY) status = ShowStrategy(a, device, p);
      else status = ShowValues(device, uint16_t(kind), pfCount, p);
      if (status != 0) status = RESMGMT_CMD_STATUS_SHOW_FAILED;
    }
  }
  if (gJsonEnabled) zclJsonAddCollection(&json);
  zclJsonFree(&json);
  return status;
}

// ---- Sets. ----

uint32_t Applied(uint32_t status) {
  if (status == 0) PrintText("Resource management settings are applied Successfully\n");
  return status;
}

uint32_t SetProfile(NicDevice* device) {
  ResmgmtOption r;
  r.Operation = RESMGMT_OP_SET;
  r.Command = RESMGMT_KIND_PROFILE;
  r.Profile = RESMGMT_PROFILE_SYMMETRIC;
  r.PfCount = AdapterPfCount(device);
  r.AdviceToBuffer = gJsonEnabled ? 1 : 0;
  if (r.PfCount == 0) {
    PrintError("%s(): Get PF count failed.", "nicRingResourceSetProfile");
    return RESMGMT_CMD_STATUS_PF_COUNT_FAILED;
  }
  uint32_t status = niciResmgmt(Handle(device), &r);
  PrintLibrary(r);
  if (status != 0) {
    PrintError("Set profile type failed, status=0x%x", status);
    return RESMGMT_CMD_STATUS_PROFILE_SET_FAILED;
  }
  return Applied(0);
}

uint32_t SetValues(const ResmgmtArgs& a, NicDevice* device, uint16_t kind, uint32_t pfCount) {
  ResmgmtOption r;
  r.Operation = RESMGMT_OP_SET;
  r.Command = kind;
  r.AdviceToBuffer = gJsonEnabled ? 1 : 0;
  std::string error;
  uint32_t status = nicResmgmtPutValues(nicResmgmtSplitList(a.Bw ? a.BwText : ""), kind, &pfCount, &r, &error);
  if (status != 0) {
    PrintError("%s", error.c_str());
    return status;
  }
  r.PfCount = pfCount;
  status = niciResmgmt(Handle(device), &r);
  PrintLibrary(r);
  if (status == 0) return Applied(0);
  const bool rings = kind == RESMGMT_KIND_RINGS;
  if (status == TAMSEL_STATUS_INVALID_PARAMETER) {
    PrintError("Invalid input, Please enter values from 1 to %u", rings ? r.RingLimit : 100u);
  } else if (status == TAMSEL_STATUS_RESMGMT_TOTAL_EXCEEDED) {
    if (rings)
      PrintError("Total value exceeds %u, please provide the correct values", r.RingLimit);
    else
      PrintError("Total value provided should not exceed 100, please provide the correct values");
  } else if (status == TAMSEL_STATUS_RESMGMT_ROCE_PF_COUNT && kind == RESMGMT_KIND_ROCE_MAX) {
    PrintError("Number of values do not match number of RDMA supported PFs");
  } else if (status == TAMSEL_STATUS_NOT_SUPPORTED) {
    PrintError("Setting value is not supported on this hardware.");
  } else {
    PrintError("Set resource failed, status=0x%x", status);
  }
  return RESMGMT_CMD_STATUS_SET_FAILED;
}

uint32_t SetStrategy(const ResmgmtArgs& a, NicDevice* device, uint32_t pfCount) {
  ResmgmtOption r;
  r.Operation = RESMGMT_OP_SET;
  r.Command = RESMGMT_KIND_STRATEGY;
  r.PfCount = pfCount;
  r.AdviceToBuffer = gJsonEnabled ? 1 : 0;
  std::string error;
  uint32_t status = nicResmgmtPutStrategies(nicResmgmtSplitList(a.StrategyText), pfCount, &r, &error);
  if (status != 0) {
    PrintError("%s", error.c_str());
    return status;
  }
  status = niciResmgmt(Handle(device), &r);
  PrintLibrary(r);
  if (status != 0) {
    PrintError("Set Strategy failed, status=0x%x", status);
    return RESMGMT_CMD_STATUS_SET_FAILED;
  }
  return Applied(0);
}

uint32_t RunSet(const ResmgmtArgs& a, NicDevice* device) {
  uint32_t pfCount = 0;
  uint32_t status = WorkingPfCount(a, device, nullptr, &pfCount);
  if (status != 0) return status;
  const int kind = KindOf(a);
  if (kind < 0) {
    PrintError("Invalid or unknown command specified.");
    return RESMGMT_CMD_STATUS_INVALID_SYNTAX;
  }
  if (kind == RESMGMT_KIND_PROFILE) return SetProfile(device);
  if (kind == RESMGMT_KIND_STRATEGY) return SetStrategy(a, device, pfCount);
  return SetValues(a, device, uint16_t(kind), pfCount);
}

}  // namespace

VELMAR_COMMAND(nicResmgmt, kResmgmt)
