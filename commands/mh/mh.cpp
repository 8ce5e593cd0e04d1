// The mh command: the PF count of each PCIe endpoint of a multi-host adapter, shown or set.
#include <string>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/handlers.h"
#include "commands/common/device_options.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/msix/mh.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"

namespace {

struct MhArgs {
  uint8_t PfAlloc, Show, Set, Help, Ep0, Ep1, Ep2, Ep3;
  uint32_t Count0, Count1, Count2, Count3;
};
using MhOption = COMMAND_OPTION<MhArgs>;

uint32_t RunShow(const MhArgs& a, NicDevice* device);
uint32_t RunSet(const MhArgs& a, NicDevice* device);
uint32_t RunHelp(const MhArgs& a, NicDevice* device);

const char* const kDescription[] = {"Query and configure the Korvane Multi-Host PF information."};

constexpr MhOption kOptions[] = {
    {.Long = "--pf_alloc", .Short = "-p", .Given = &MhArgs::PfAlloc,
     .Help = "PF Number to query Multi-Host PF information"},
    {.Long = "--show", .Given = &MhArgs::Show, .Help = "Query Multi-Host PF information", .Operation = true,
     .Handler = RunShow, .SyntaxGroup = 1, .Syntax = "mh -p|--pf_alloc --show"},
    {.Long = "--set", .Given = &MhArgs::Set, .Help = "Configure the Multi-Host PF information", .Operation = true,
     .Handler = RunSet, .SyntaxGroup = 2,
     .Syntax = "mh -p|--pf_alloc --set --ep0 <pf_cnt> --ep1 <pf_cnt> --ep2 <pf_cnt> --ep3 <pf_cnt>"},
    {.Long = "--ep0", .Kind = OPTION_KIND_UNSIGNED, .Given = &MhArgs::Ep0, .Number = &MhArgs::Count0,
     .Help = "PF count of PCIe endpoint 0 (0 to 2)"},
    {.Long = "--ep1", .Kind = OPTION_KIND_UNSIGNED, .Given = &MhArgs::Ep1, .Number = &MhArgs::Count1,
     .Help = "PF count of PCIe endpoint 1 (0 to 2)"},
    {.Long = "--ep2", .Kind = OPTION_KIND_UNSIGNED, .Given = &MhArgs::Ep2, .Number = &MhArgs::Count2,
     .Help = "PF count of PCIe endpoint 2 (0 to 2)"},
    {.Long = "--ep3", .Kind = OPTION_KIND_UNSIGNED, .Given = &MhArgs::Ep3, .Number = &MhArgs::Count3,
     .Help = "PF count of PCIe endpoint 3 (0 to 2)"},
    {.Long = "--help", .Short = "-h", .Given = &MhArgs::Help, .Help = "prints the mh help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
static_assert(zclCommandTableIsSound<MhArgs>(kOptions));

uint32_t Validate(const MhArgs& a, const MhOption** operation);
uint32_t Offline(const MhOption&) {
  PrintError("The mh command needs a selected device.");
  return MH_CMD_STATUS_INVALID_SYNTAX;
}

const COMMAND_DESC<MhArgs> kMh = {
    {"mh", kDescription, {}}, kOptions, MH_CMD_STATUS_INVALID_SYNTAX, "Command has invalid syntax.", Validate,
    Offline,
};

uint32_t RunHelp(const MhArgs&, NicDevice* device) {
  zclPrintCommandHelp(kMh, device);
  return 0;
}

uint32_t Validate(const MhArgs& a, const MhOption** operation) {
  *operation = nullptr;
  if (a.Help) {
    *operation = zclFindOption(kMh, &MhArgs::Help);
    return 0;
  }
  if (!a.PfAlloc) return MH_CMD_STATUS_INVALID_SYNTAX;
  const bool anyEndpoint = a.Ep0 || a.Ep1 || a.Ep2 || a.Ep3;
  if (a.Show && a.Set) {
    PrintError("Invalid Syntax. '--show' and '--set' cannot be combined.");
    return MH_CMD_STATUS_SHOW_WITH_SET;
  }
  if (a.Show && anyEndpoint) {
    PrintError("Invalid Syntax. '--show' cannot be combined with '--ep0','--ep1' '--ep2' and '--ep3'.");
    return MH_CMD_STATUS_SHOW_WITH_ENDPOINTS;
  }
  if (a.Set && !(a.Ep0 && a.Ep1 && a.Ep2 && a.Ep3)) {
    PrintError("Invalid Syntax. '--set' argument requires '--ep0','--ep1' '--ep2' and '--ep3'.");
    return MH_CMD_STATUS_SET_WITHOUT_ENDPOINTS;
  }
  if (!a.Show && !a.Set) return MH_CMD_STATUS_INVALID_SYNTAX;
  *operation = zclFindOption(kMh, a.Show ? &MhArgs::Show : &MhArgs::Set);
  return 0;
}

uint32_t RunShow(const MhArgs&, NicDevice* device) {
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  uint32_t counts[MH_ENDPOINTS] = {};
  uint32_t status = niciMhReadAllocation(d, counts);
  if (status != 0) {
    LibDebug("PF allocation read failed, status=0x%x", status);
    PrintError("Failed to Query PF information.");
    return MH_CMD_STATUS_QUERY_FAILED;
  }
  JSON_NODE json = zclJsonNewObject("pfalloc", "pfalloc");
  for (uint32_t ep = 0; ep < MH_ENDPOINTS; ++ep) {
    const std::string key = niciFormat("EP %u", ep);
    PrintLine("%s = %u", key.c_str(), counts[ep]);
    zclJsonAddNumber(&json, "pfalloc", key.c_str(), counts[ep]);
  }
  if (gJsonEnabled) zclJsonAddCollection(&json);
  zclJsonFree(&json);
  return 0;
}

// The endpoint patterns a multi-host board can be strapped to: endpoints 0 and 2 with PFs and
// two or four endpoints with PFs in all, or no PFs anywhere.
uint32_t CheckPattern(const uint32_t (&counts)[MH_ENDPOINTS]) {
  for (uint32_t c : counts)
    if (c > MH_MAX_PFS_PER_ENDPOINT) {
      PrintError("Invalid configuration. The supported values for PF count are from 0 to 2.");
      return MH_CMD_STATUS_COUNT_RANGE;
    }
  uint32_t nonZero = 0;
  for (uint32_t c : counts) nonZero += c != 0;
  if (counts[0] != 0 && counts[2] != 0) {
    if (nonZero != 2 && nonZero != 4) {
      PrintError("Invalid configuration. The number of non-zero values ");
      PrintError("       can be for 2 endpoints or 4 endpoints.");
      return MH_CMD_STATUS_ENDPOINT_PATTERN;
    }
  } else if (nonZero != 0) {
    PrintError("Invalid configuration. Endpoint 0 or Endpoint 2 cannot be zero's.");
    return MH_CMD_STATUS_ENDPOINTS_ZERO;
  }
  return 0;
}

uint32_t RunSet(const MhArgs& a, NicDevice* device) {
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  uint64_t method = 0;
  uint32_t status = niciMhBifurcationMethod(d, &method);
  if (status != 0) {
    LibDebug("Failed to get the NVM option SHARED_BIFURCATION_METHOD_NUM");
    PrintError("Failed to get the multi-host configuration of the host. Status : 0x%x", status);
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  if (method == 0) {
    PrintError("Invalid configuration. Multi-Host PF allocation is not supported on this host.");
    return MH_CMD_STATUS_NOT_MULTI_HOST;
  }
  uint32_t ports = 0;
  status = niciNvmCheckPortMode(d, &ports);
  if (status != 0) {
    PrintError("Failed to get the device port mode. Status : 0x%x", status);
    return MH_CMD_STATUS_PORT_MODE_FAILED;
  }
  if (ports == 0) {
    PrintError("Check port mode failed. Status = %x", status);
    return MH_CMD_STATUS_PORT_COUNT_FAILED;
  }
  if (ports >= 3) {
    PrintError("Invalid configuration. Multi-Host PF allocation is not supported on %u port adapter.", ports);
    return MH_CMD_STATUS_TOO_MANY_PORTS;
  }
  const uint32_t counts[MH_ENDPOINTS] = {a.Count0, a.Count1, a.Count2, a.Count3};
  status = CheckPattern(counts);
  if (status != 0) return status;
  NvmOptionMessages messages;
  status = niciMhWriteAllocation(d, counts, &messages);
  for (const std::string& line : messages.Errors) PrintError("%s", line.c_str());
  for (const std::string& line : messages.Lines) PrintLine("%s", line.c_str());
  if (status != 0) {
    PrintError("Failed to apply the Multi-host PF allocation, status=0x%x", status);
    return status;
  }
  PrintLine("Multi-host PF allocation applied successfully.");
  PrintLine("AC Cycle is required for new allocation to take effect.");
  return 0;
}

}  // namespace

VELMAR_COMMAND(nicMh, kMh)
