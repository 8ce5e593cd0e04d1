// The pcie command: shows and sets the PCIe compliance mode of the selected function. A new
// setting takes effect after the next system reboot.
#include <cstdint>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/handlers.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/pcie/pcie_compliance.h"

namespace {

struct PcieArgs {
  uint8_t Compliance, State, Show, Help;
  uint32_t StateValue;
};
using PcieOption = COMMAND_OPTION<PcieArgs>;

uint32_t Handle(const NicDevice* d) { return d->PtrDeviceInfo->ProductHandle; }

uint32_t RunShow(const PcieArgs&, NicDevice* device) {
  NicPcieCompliance state;
  uint32_t step = 0;
  const uint32_t status = niciGetPcieCompliance(Handle(device), &state, &step);
  if (status != 0) {
    PrintDebug(step == 1 ? "TamselNicGetFunctionQcaps failed with status = 0x%x"
                         : "TamselNicGetFunctionQcfg failed with status = 0x%x",
               status);
    PrintError("Failed to get the PCIe compliance information.");
    return PCIE_CMD_STATUS_GET_FAILED;
  }
  const char* value = !state.Supported ? "Not available" : state.Enabled ? "Enabled" : "Disabled";
  if (!gJsonEnabled) {
    PrintLine("PCIe Compliance : %s", value);
    return 0;
  }
  JSON_NODE json = zclJsonNewObject("pcie-compliance", "pcie-compliance");
  {
    JsonFieldPrinter printer(&json);
    printer.Row("PCIe Compliance", value);
  }
  zclJsonAddCollection(&json);
  zclJsonFree(&json);
  return 0;
}

uint32_t RunSet(const PcieArgs& a, NicDevice* device) {
  const uint32_t status = niciSetPcieCompliance(Handle(device), static_cast<uint8_t>(a.StateValue));
  if (status != 0) {
    PrintDebug("TamselNicSetFuncCfg failed with status = 0x%x", status);
    PrintError("Failed to configure the PCIe compliance state.");
    return PCIE_CMD_STATUS_SET_FAILED;
  }
  PrintLine(a.StateValue == 1 ? "PCIe compliance enabled successfully." : "PCIe compliance disabled successfully.");
  PrintLine("A system reboot is needed for the PCIe compliance to take effect.");
  return 0;
}

uint32_t RunHelp(const PcieArgs&, NicDevice* device);

const char* const kDescription[] = {"Query and configure the PCIe operations."};
const char* const kExamples[] = {
    "To show pcie compliance state.",
    "    pcie --compliance --show",
    "To configure the pcie compliance state.",
    "    pcie --compliance --state 0",
};

constexpr PcieOption kOptions[] = {
    {.Long = "--compliance", .Short = "-c", .Given = &PcieArgs::Compliance,
     .Help = "This option is used to query or configure the pcie compliance operations."},
    {.Long = "--state", .Kind = OPTION_KIND_UNSIGNED, .Given = &PcieArgs::State, .Number = &PcieArgs::StateValue,
     .Help = "This option is used to configure the pcie compliance state to enable/disable.",
     .HelpMore = "The valid values for this option are: 0 - Disable, 1 - Enable", .Operation = true,
     .Handler = RunSet, .SyntaxGroup = 1, .Syntax = "pcie <-c|--compliance> --state <0/1>"},
    {.Long = "--show", .Given = &PcieArgs::Show, .Help = "This option is used to query the pcie compliance state.",
     .Operation = true, .Handler = RunShow, .SyntaxGroup = 2, .Syntax = "pcie <-c|--compliance> --show"},
    {.Long = "--help", .Short = "-h", .Given = &PcieArgs::Help, .Help = "prints the pcie help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
static_assert(zclCommandTableIsSound<PcieArgs>(kOptions));

uint32_t Validate(const PcieArgs& a, const PcieOption** operation);
uint32_t Offline(const PcieOption&) {
  PrintError("The pcie command needs a selected device.");
  return PCIE_CMD_STATUS_INVALID_SYNTAX;
}

const COMMAND_DESC<PcieArgs> kPcie = {
    {"pcie", kDescription, kExamples}, kOptions, PCIE_CMD_STATUS_INVALID_SYNTAX,
    "Command 'pcie' has invalid syntax.", Validate, Offline,
};

uint32_t RunHelp(const PcieArgs&, NicDevice* device) {
  zclPrintCommandHelp(kPcie, device);
  return 0;
}

// Help wins; a state above 1 is refused; otherwise exactly two options, one of them
// --compliance or --show. --show with --state shows and leaves the state alone.
uint32_t Validate(const PcieArgs& a, const PcieOption** operation) {
  *operation = nullptr;
  if (a.Help) {
    *operation = zclFindOption(kPcie, &PcieArgs::Help);
    return 0;
  }
  if (a.State && a.StateValue > 1) {
    PrintError("Invalid '--state' value. The valid values are 1 (enable) or 0 (disable).");
    return PCIE_CMD_STATUS_INVALID_STATE;
  }
  const uint32_t given = (a.Compliance != 0) + (a.State != 0) + (a.Show != 0);
  if (given != 2 || !(a.Compliance || a.Show)) return PCIE_CMD_STATUS_INVALID_SYNTAX;
  *operation = zclFindOption(kPcie, a.Show ? &PcieArgs::Show : &PcieArgs::State);
  return 0;
}

}  // namespace

VELMAR_COMMAND(nicPcie, kPcie)
