// The counters command: the statistics the firmware keeps for the selected port and function
// (PCIe link counters with their histograms, Tx or Rx port statistics, RoCE and L2 function
// statistics) and the port counters' clear. The library fetches and decodes the blocks; this
// file checks the options and prints the rows on the screen and into one JSON object per view.
#include <cstring>
#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/common/row_view.h"
#include "commands/handlers.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/port/port_stats.h"
#include "tamsel_lib/hal/nic/nvm/nvm_port_sharing.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"

namespace {

// Each uint8_t is the Given flag of one row in kOptions, and DirText receives the word after
// --dir. The parser's caller zeroes the record first, so a flag of 0 means the option was not on
// the command line.
struct CountersArgs {
  uint8_t Pcie, Clear, Verbose, Help, Port, Roce, Dir, L2;
  char* DirText;
};
using CountersOption = COMMAND_OPTION<CountersArgs>;

uint32_t Handle(const NicDevice* device) { return device->PtrDeviceInfo->ProductHandle; }

void AddRows(RowView& view, const NicCounterRows& rows) {
  for (const NicCounterRow& r : rows) view.Row(r.Label, r.Value, r.Key);
}

constexpr int kRowWidth = 45;
// This width also pads the JSON keys built in RunPcie, so changing it changes the keys as well as
// the screen.
constexpr int kPcieRowWidth = 60;

// ---- PCIe ----

// The bytes of a histogram row, each named and decoded, after the row itself.
void PrintHistogram(RowView& view, uint64_t value, bool recovery, const char* heading) {
  view.Begin(heading, niciFormat("%s :", heading));
  for (const auto& [name, text] : niciPcieHistogramDecode(value, recovery))
    view.LineRow(name, text, niciFormat("%3s %s : %s", " ", name.c_str(), text.c_str()));
  view.End();
}

uint32_t RunPcie(const CountersArgs& a, NicDevice* device) {
  RowView view("PCIe Counters", kPcieRowWidth);
  PrintDebug("Get PcieCounters");
  const bool newest = device->DeviceFamily == DEVICE_FAMILY_ARDEN2;
  std::vector<uint8_t> block;
  uint16_t filled = 0;
  const uint16_t length = newest ? QrixPcieQstatsRequest::LONG_BLOCK : QrixPcieQstatsRequest::SHORT_BLOCK;
  if (niciGetPcieStats(Handle(device), length, &block, &filled) != 0) {
    PrintError("Get PcieCounters not successful");
    return COUNTERS_CMD_STATUS_PCIE_FAILED;
  }
  const std::vector<uint64_t> values =
      niciPcieStatsValues(block, newest && filled > QrixPcieQstatsRequest::SHORT_BLOCK);
  const std::string dashes(15, '-');
  PrintLine("%s", dashes.c_str());
  PrintLine("PCIe Counters :");
  PrintLine("%s", dashes.c_str());
  PrintLine("");
  for (size_t row = 0; row < values.size(); ++row) {
    const std::string& label = niciPcieRowLabel(row);
    view.Row(label, niciPcieRowValue(row, values[row]), niciFormat("%-*s", kPcieRowWidth, label.c_str()));
    if (!a.Verbose) continue;
    if (row == QrixPcieStatsBlock::LTSSM_HISTOGRAM_LOW)
      PrintHistogram(view, values[row], false, "LTSSM Histogram Decoding (Low 8 Bytes)");
    else if (row == QrixPcieStatsBlock::LTSSM_HISTOGRAM_HIGH)
      PrintHistogram(view, values[row], false, "LTSSM Histogram Decoding (High 8 Bytes)");
    else if (row == QrixPcieStatsBlock::RECOVERY_HISTOGRAM)
      PrintHistogram(view, values[row], true, "Recovery Histogram Decoding");
  }
  return 0;
}

// ---- Clear ----

uint32_t RunClear(const CountersArgs&, NicDevice* device) {
  PrintLine("Clearing port counters...");
  const uint32_t status = niciClearPortCounters(Handle(device));
  if (status == 0) {
    PrintLine("Port counters cleared successfully.");
    return 0;
  }
  // Only the unsupported status is ambiguous, so other failures end here without a query of the
  // port's configuration.
  if (status != TAMSEL_FW_STATUS_UNSUPPORTED) {
    PrintError("Failed to clear counters.");
    return COUNTERS_CMD_STATUS_CLEAR_FAILED;
  }
  // Error code 0xFFFF is both a firmware's refusal on a shared port and a firmware that does not
  // know the request: the port's configuration tells the two apart. When it cannot be read the
  // refusal's explanation stands.
  bool shared = false, known = false;
  niciPortCountersShared(Handle(device), &shared, &known);
  // With known true and shared false the firmware is named as the cause. A shared port, or known
  // still false, falls through to the list of reasons.
  if (known && !shared) {
    PrintError("Failed to clear the port counters: the active firmware does not support clearing them.");
    return COUNTERS_CMD_STATUS_CLEAR_UNSUPPORTED;
  }
  PrintError("Failed to clear the port counters");
  PrintLine("       because of below one of the reasons.");
  PrintLine("       1. The port is in shared mode i.e. NPAR is enabled or in multihost mode.");
  PrintLine("       2. Active VFs are configured for the respective port.");
  return COUNTERS_CMD_STATUS_CLEAR_REFUSED;
}

// ---- Port statistics ----

// An optional block (adaptive QoS, PFC timing): its rows when the query succeeds; a block the
// port does not offer is left out silently, other failures reach the debug log.
void OptionalBlock(RowView& view, NicDevice* device, uint32_t kind, const char* failure) {
  std::vector<uint8_t> block;
  const uint32_t status = niciGetPortStatsExt(Handle(device), &block, kind);
  if (status == 0) {
    NicCounterRows rows;
    niciPortStatsExtRows(kind, block, &rows);
    AddRows(view, rows);
  } else if (status != NIC_STATS_NOT_SUPPORTED) {
    PrintDebug("%s status: 0x%x", failure, status);
  }
}

uint32_t RunPort(const CountersArgs& a, NicDevice* device) {
  const bool rx = a.Dir && a.DirText != nullptr && strcmp(a.DirText, "rx") == 0;
  RowView view(rx ? "Rx Port Statistics" : "Tx Port Statistics", kRowWidth);
  std::vector<uint8_t> block;
  if (niciGetPortStatsExt(Handle(device), &block, rx ? NIC_PORT_STATS_EXT_RX : NIC_PORT_STATS_EXT_TX) != 0) {
    PrintError(rx ? "Failed to get the Rx port stats." : "Failed to get the Tx port stats.");
    return rx ? COUNTERS_CMD_STATUS_RX_FAILED : COUNTERS_CMD_STATUS_TX_FAILED;
  }
  NicCounterRows rows;
  niciPortStatsExtRows(rx ? NIC_PORT_STATS_EXT_RX : NIC_PORT_STATS_EXT_TX, block, &rows);
  AddRows(view, rows);
  if (rx) {
    OptionalBlock(view, device, NIC_PORT_STATS_ADPTV_QOS_RX, "Failed to get the adaptive qos Rx port stats.");
    OptionalBlock(view, device, NIC_PORT_STATS_PFC_ADV_RX, "Failed to get the PFC Adv Rx port stats.");
  } else {
    OptionalBlock(view, device, NIC_PORT_STATS_ADPTV_QOS_TX, "Failed to get the adaptive qos Tx port stats.");
    OptionalBlock(view, device, NIC_PORT_STATS_PFC_ADV_TX, "Failed to get the PFC Adv Tx port stats.");
  }
  return 0;
}

// ---- Function statistics ----

uint32_t RunRoce(const CountersArgs&, NicDevice* device) {
  RowView view("RoCE Statistics", kRowWidth);
  std::vector<uint8_t> roce, ext;
  uint8_t func[QrixFuncQstatsResponse::SIZE];
  bool ok = niciGetRoCEStats(Handle(device), &roce) == 0 && niciGetRoCEStatsExt(Handle(device), &ext) == 0;
  if (ok) {
    NicCounterRows rows;
    niciRoceStatsRows(roce, &rows);
    niciRoceStatsExtRows(ext, &rows);
    AddRows(view, rows);
    ok = niciGetFuncQStats(Handle(device), func, sizeof func, QrixFuncQstatsRequest::FLAGS_ROCE_ONLY) == 0;
  }
  if (!ok) {
    PrintError("Failed to get the RoCE stats.");
    return COUNTERS_CMD_STATUS_ROCE_FAILED;
  }
  NicCounterRows rows;
  niciFuncQStatsRows(func, &rows);
  AddRows(view, rows);
  return 0;
}

uint32_t RunL2(const CountersArgs&, NicDevice* device) {
  RowView view("L2 Statistics", kRowWidth);
  uint8_t func[QrixFuncQstatsResponse::SIZE];
  uint8_t ext[QrixFuncQstatsExtResponse::SIZE];
  if (niciGetFuncQStats(Handle(device), func, sizeof func, 0) != 0) {
    PrintError("Failed to get the L2 stats.");
    return COUNTERS_CMD_STATUS_L2_FAILED;
  }
  NicCounterRows rows;
  niciFuncQStatsRows(func, &rows);
  AddRows(view, rows);
  if (device->DeviceFamily < DEVICE_FAMILY_ARDEN) return 0;
  if (niciGetFuncQStatsExt(Handle(device), ext, sizeof ext, 0, 0) != 0) {
    PrintError("Failed to get the L2 stats.");
    return COUNTERS_CMD_STATUS_L2_FAILED;
  }
  rows.clear();
  niciFuncQStatsExtRows(ext, &rows);
  AddRows(view, rows);
  return 0;
}

// Declared early to break a circle: kOptions names this handler, kCounters holds kOptions, and the
// body reads kCounters.
uint32_t RunHelp(const CountersArgs&, NicDevice* device);

const char* const kDescription[] = {
    "This command is used to display the L2/RoCE, Port, PCIe counters and clear the port counters",
};

// Example commands sit four columns deeper than their headings.
const char* const kExamples[] = {
    "To display the PCIe counters",  "    counters -p",  "    counters --pcie",
    "To clear the port counters",    "    counters -c",  "    counters --clear",
    "To display the port counters",  "    counters --port --dir rx",
    "To display the RoCE counters",  "    counters --roce",
    "To display the L2 counters",    "    counters --l2",
};

// The help lists options in this order, while the SYNTAX block follows SyntaxGroup, so --help
// without a group gets no syntax line. The rows that are not operations, -V and --dir, are tied to
// their operations by Validate and not by Companions lists.
constexpr CountersOption kOptions[] = {
    {.Long = "--pcie", .Short = "-p", .Given = &CountersArgs::Pcie, .Help = "Display PCIe Counters.",
     .Operation = true, .Handler = RunPcie, .SyntaxGroup = 1, .Syntax = "counters -p | --pcie [-V]"},
    {.Long = "--clear", .Short = "-c", .Given = &CountersArgs::Clear, .Help = "Clear the port counters.",
     .Operation = true, .Handler = RunClear, .SyntaxGroup = 2, .Syntax = "counters -c | --clear"},
    {.Short = "-V", .Given = &CountersArgs::Verbose, .Help = "Display the detailed information of the PCIe Counters."},
    {.Long = "--port", .Short = "-P", .Given = &CountersArgs::Port,
     .Help = "This option is used to get the port statistics. By default Tx statistics will be collected.",
     .Operation = true, .Handler = RunPort, .SyntaxGroup = 3, .Syntax = "counters -P | --port [--dir <rx/tx>]"},
    {.Long = "--roce", .Short = "-r", .Given = &CountersArgs::Roce,
     .Help = "This option is used to get the RoCE statistics.", .Operation = true, .Handler = RunRoce,
     .SyntaxGroup = 4, .Syntax = "counters -r | --roce"},
    {.Long = "--dir", .Kind = OPTION_KIND_STRING, .Given = &CountersArgs::Dir, .Text = &CountersArgs::DirText,
     .Help = "This is an optional parameter. This option is used to collect the port stats for Rx/Tx direction."},
    {.Long = "--l2", .Given = &CountersArgs::L2, .Help = "This option is used to get the L2 statistics.",
     .Operation = true, .Handler = RunL2, .SyntaxGroup = 5, .Syntax = "counters --l2"},
    {.Long = "--help", .Short = "-h", .Given = &CountersArgs::Help, .Help = "Display this help text.",
     .Operation = true, .Handler = RunHelp, .Offline = true},
};
// A new operation with a syntax line takes group 6; group 7 would leave a gap and stop the build
// here, as would a reused flag or option name.
static_assert(zclCommandTableIsSound<CountersArgs>(kOptions));

uint32_t Validate(const CountersArgs& a, const CountersOption** operation);
uint32_t Offline(const CountersOption& operation);

// Values are matched by position, so they must keep the member order of COMMAND_DESC.
const COMMAND_DESC<CountersArgs> kCounters = {
    {"counters", kDescription, kExamples}, kOptions, COUNTERS_CMD_STATUS_INVALID_SYNTAX,
    "counters command has invalid syntax.", Validate, Offline,
};

// The row is marked Offline, so device may be null here.
uint32_t RunHelp(const CountersArgs&, NicDevice* device) {
  zclPrintCommandHelp(kCounters, device);
  return 0;
}

uint32_t Validate(const CountersArgs& a, const CountersOption** operation) {
  // Exactly one operation must be given: a lone -V counts 0 and "-p -c" counts 2, and both bring
  // the syntax message and the help from zclRunCommand. The call also sets *operation. Help counts
  // as an operation, so "-p -h" is refused too.
  if (zclGivenOperations(kCounters, a, operation) != 1) return COUNTERS_CMD_STATUS_INVALID_SYNTAX;
  // Help passes ahead of the companion checks, so "-h -V" prints the help and no complaint about
  // -V.
  if (a.Help) return 0;
  if (a.Verbose && !a.Pcie) {
    PrintError("'-V' is supported only for '--pcie' option");
    return COUNTERS_CMD_STATUS_VERBOSE_WITHOUT_PCIE;
  }
  // Checked before the value, so "-p --dir up" reports the misplaced option and not the bad
  // direction.
  if (a.Dir && !a.Port) {
    PrintError("Invalid syntax. Invalid argument provided.");
    return COUNTERS_CMD_STATUS_DIR_WITHOUT_PORT;
  }
  // The null test must come before strcmp. The comparison is case-sensitive, so "RX" is refused.
  if (a.Dir && (a.DirText == nullptr || (strcmp(a.DirText, "rx") != 0 && strcmp(a.DirText, "tx") != 0))) {
    PrintError("Invalid parameter value provided for the option '--dir'. The valid values are 'rx' or 'tx'.");
    return COUNTERS_CMD_STATUS_BAD_DIR;
  }
  return 0;
}

uint32_t Offline(const CountersOption&) {
  // The status returned below is the one zclRunCommand answers with the syntax message and the
  // help text, so both follow this line.
  PrintError("The counters command needs a selected device.");
  return COUNTERS_CMD_STATUS_INVALID_SYNTAX;
}

}  // namespace

VELMAR_COMMAND(nicCounters, kCounters)
