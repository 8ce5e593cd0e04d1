// The ccparams command: the RoCE congestion control parameters of the selected port, dumped into
// a CFG file and set from one, and the dynamic congestion control blobs.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/handlers.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/cc/cc_cfg.h"
#include "tamsel_lib/hal/nic/cc/cc_messages.h"
#include "tamsel_lib/hal/nic/cc/cc_ops.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"

namespace {

struct CcArgs {
  uint8_t Dump, Set, File, Dyncc, CfgTable, DynccArgs, Help;
  char* FileText;
  char* CfgTableText;
  char* DynccArgsText;
  uint32_t Words;  // command words, "ccparams" included
};
using CcOption = COMMAND_OPTION<CcArgs>;

constexpr size_t kCfgFileMax = 1u << 20;      // a CFG file is a few kilobytes
constexpr size_t kDynCcTableMax = 16u << 20;  // the firmware's table buffer is far smaller

uint32_t Handle(const NicDevice* d) { return d->PtrDeviceInfo->ProductHandle; }

bool RowOnChip(const NvmOptionRow& row, const NicDevice* device) {
  return niciNvmRowSupports(row, niciNvmChipBit(device->PtrDeviceInfo->ChipGeneration));
}

// ---- Dump ----

std::string HeaderText(NicDevice* device, const std::string& partNumber, const NicCcHeader& h) {
  const TamselDeviceInfo* info = device->PtrDeviceInfo;
  const NicBoardInfo board = nicLookupBoard(info->DeviceId, info->SubsystemId);
  std::string serial = h.SerialNumber.empty() ? info->SerialNumber : h.SerialNumber;
  std::string text = "# Port X persistent congestion control parameters as currently defined for:\n";
  text += niciFormat("#    Device Type     : %s (%s)\n", board.FamilyName,
                 h.ProductName.empty() ? device->ProductString : h.ProductName.c_str());
  text += niciFormat("#    Serial Number   : %s\n", serial.c_str());
  text += niciFormat("#    Part Number     : %s\n", partNumber.c_str());
  if (h.PackageVersion.empty() || h.RoceVersion.empty())
    text += "#    Package Version : Not Available\n";
  else
    text += niciFormat("#    Package Version : %s running RoCE firmware version %s\n", h.PackageVersion.c_str(),
                   h.RoceVersion.c_str());
  uint16_t port = 0;
  if (niciCcPortId(Handle(device), &port) == 0)
    text += niciFormat("#    Port Number     : %d\n", port);
  else
    text += niciFormat("#    Port Number     : %s\n", "Not Available");
  return text;
}

uint32_t DumpFailed() {
  PrintError("Failed to generate congestion control configuration file.");
  return CCPARAMS_CMD_STATUS_DUMP_FAILED;
}

uint32_t RunDump(const CcArgs&, NicDevice* device) {
  const TamselDeviceInfo* info = device->PtrDeviceInfo;
  NicCcHeader header;
  niciCcReadHeader(Handle(device), info->DeviceId, info->SubsystemId, &header);
  // The part number may come from the adapter's VPD: it names the file only once sanitised.
  const std::string part = niciCcFileNamePart(header.PartNumber);
  const HostLocalTime t = Host().LocalTime();
  const std::string name = niciFormat("%s_congestion_control_%02u%02u%02u_%02u%02u%02u_%u.CFG", part.c_str(),
                                  unsigned(t.Year), unsigned(t.Month), unsigned(t.Day), unsigned(t.Hour),
                                  unsigned(t.Minute), unsigned(t.Second), Host().ProcessId());
  HostOutputFile out;
  if (!HostOutputOpen(name.c_str(), &out)) {
    PrintDebug("Failed to generate congestion control configuration file %s", name.c_str());
    return DumpFailed();
  }
  std::string text = HeaderText(device, header.PartNumber.empty() ? "Not Available" : header.PartNumber, header);
  uint16_t port = 0;
  const bool havePort = niciCcPortId(Handle(device), &port) == 0;
  std::vector<std::string> unread;
  for (const NvmCcParamRow& p : niciNvmCcParamRows()) {
    if (!RowOnChip(*p.Row, device)) continue;
    uint32_t value = 0;
    const uint32_t status = havePort ? niciCcReadParam(Handle(device), *p.Row, port, &value) : TAMSEL_STATUS_FAILED;
    if (status == 0) {
      text += niciCcCfgLine(p.Name, value) + "\n";
    } else if (status == (TAMSEL_FW_CMD_STATUS_BASE | 1)) {
      text += niciFormat("%s = %s\n", p.Name, CC_CFG_NOT_CONFIGURED);
    } else {
      // The row stays in the file as a comment, so nothing is missing without a word.
      text += niciFormat("# %s : could not be read (0x%x)\n", p.Name, status);
      unread.push_back(niciFormat("%s (0x%x)", p.Name, status));
    }
  }
  if (!HostOutputWrite(&out, text.data(), text.size()) || !HostOutputCommit(&out)) {
    PrintDebug("nicDumpNVMCCParamsToFile failed with ststus 0x%x", unsigned(ZCL_STATUS_FILE_WRITE_FAILED));
    HostOutputAbandon(&out);
    return DumpFailed();
  }
  for (const std::string& row : unread) PrintWarning("The value of %s could not be read.", row.c_str());
  PrintLine("Generated congestion control file %s", name.c_str());
  PrintLine("");
  if (gJsonEnabled) {
    JSON_NODE root = zclJsonNewObject("ccparams", "ccparams");
    zclJsonAddPair(&root, "file", "Generated congestion control file", name.c_str());
    zclJsonAddCollection(&root);
    zclJsonFree(&root);
  }
  return 0;
}

// ---- Set ----

uint32_t SetFailed() {
  PrintError("Failed to set the congestion control parameters.");
  return CCPARAMS_CMD_STATUS_SET_FAILED;
}

uint32_t RunSet(const CcArgs& a, NicDevice* device) {
  uint16_t port = 0;
  if (niciCcPortId(Handle(device), &port) != 0) return SetFailed();
  const char* path = a.FileText != nullptr ? a.FileText : "";
  std::vector<uint8_t> bytes;
  HostFileError problem = HostFileError::Open;
  if (zclIsSafeRelativePath(path)) problem = HostReadInputFile(path, kCfgFileMax, &bytes);
  if (problem == HostFileError::TooLarge || (problem == HostFileError::None && bytes.empty())) {
    PrintError("Invalid file. Please provide the valid congestion control configuration file.");
    return CCPARAMS_CMD_STATUS_BAD_FILE;
  }
  if (problem == HostFileError::Read) {
    PrintError("Failed to read the congestion control configuration %s file content.", path);
    return CCPARAMS_CMD_STATUS_READ_FAILED;
  }
  if (problem != HostFileError::None) {
    PrintError("Failed to open a congestion control configuration file %s", path);
    return CCPARAMS_CMD_STATUS_OPEN_FAILED;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!niciCcCfgHasParameters(text)) {
    PrintError("Provided configuration file does not have any congestion control parameters to configure.");
    return CCPARAMS_CMD_STATUS_NO_PARAMETERS;
  }
  bool headed = false, failed = false;
  auto report = [&](const std::string& line, bool failure) {
    if (!headed) {
      PrintLine("CC parameter                    value      status");
      PrintLine("-------------------------------------------------");
      headed = true;
    }
    PrintLine("%s", line.c_str());
    failed = failed || failure;
  };
  for (const CcCfgLine& line : niciCcParseCfg(text)) {
    const char* name = line.Name.c_str();
    if (line.Kind == CcCfgLineKind::BadSyntax) {
      report(niciFormat("%-30s  %-8s  Invalid syntax. Then format should be <name> = <value>.", name, " "), true);
      continue;
    }
    if (line.Kind == CcCfgLineKind::NotNumeric) {
      // A dump's own "Not configured" line has nothing to set.
      report(niciFormat("%-30s  %-8s  Value should be a numeric.", name, " "), !line.NotConfigured);
      continue;
    }
    if (line.Name == "advanced" || line.Name == "vlan_tx") continue;
    const NvmCcParamRow* p = niciCcFindParam(line.Name);
    if (p == nullptr) {
      report(niciFormat("%-30s  %-8u  Invalid congestion control parameter", name, line.Value), true);
      continue;
    }
    const NvmOptionRow& row = *p->Row;
    if (line.Value < row.Min || line.Value > row.Max) {
      report(niciFormat("%-30s  %-8u  Invalid value. The valid range is from %u to %u", name, line.Value, row.Min,
                        row.Max),
             true);
      continue;
    }
    if (!RowOnChip(row, device)) {
      report(niciFormat("%-30s  %-8u  Not supported on this hardware", name, line.Value), true);
      continue;
    }
    const uint32_t status = niciCcWriteParam(Handle(device), row, port, line.Value);
    if (status == 0)
      report(niciFormat("%-30s  %-8u  Success", name, line.Value), false);
    else
      report(niciFormat("%-30s  %-8u  Failed with error 0x%x", name, line.Value, status), true);
  }
  // Every line has its own status; the run as a whole fails when one of them did.
  if (!failed) return 0;
  PrintError("Not every congestion control parameter of the file was set.");
  return CCPARAMS_CMD_STATUS_LINES_FAILED;
}

// ---- Dynamic congestion control ----

uint32_t DynCcFailed() {
  PrintError("Failed to configure the dynamic congestion control(cc) params.");
  return CCPARAMS_CMD_STATUS_DYNCC_FAILED;
}

uint32_t RunDyncc(const CcArgs& a, NicDevice* device) {
  std::vector<uint8_t> cfg, args;
  if (a.CfgTable) {
    const char* path = a.CfgTableText != nullptr ? a.CfgTableText : "";
    HostFileError problem = HostFileError::Open;
    if (zclIsSafeRelativePath(path)) problem = HostReadInputFile(path, kDynCcTableMax, &cfg);
    if (problem == HostFileError::TooLarge || (problem == HostFileError::None && cfg.empty())) {
      PrintError("Invalid file. Please provide the valid dynamic congestion control configuration file.");
      return CCPARAMS_CMD_STATUS_DYNCC_BAD_CFG_FILE;
    }
    if (problem == HostFileError::Read) return DynCcFailed();
    if (problem != HostFileError::None) {
      PrintError("Failed to read the dynamic congestion control configuration file %s", path);
      return CCPARAMS_CMD_STATUS_DYNCC_CFG_READ_FAILED;
    }
  }
  if (a.DynccArgs) {
    const char* path = a.DynccArgsText != nullptr ? a.DynccArgsText : "";
    HostFileError problem = HostFileError::Open;
    if (zclIsSafeRelativePath(path)) problem = HostReadInputFile(path, QrixDynamicCcCfgRequest::ARGS_MAX, &args);
    if (problem == HostFileError::TooLarge || (problem == HostFileError::None && args.empty())) {
      PrintError("Invalid file. Please provide the valid dynamic congestion control arg file.");
      return CCPARAMS_CMD_STATUS_DYNCC_BAD_ARG_FILE;
    }
    if (problem != HostFileError::None) {
      PrintError("Failed to read the dynamic congestion control arg file %s", path);
      return CCPARAMS_CMD_STATUS_DYNCC_ARG_READ_FAILED;
    }
  }
  NicDynCcParams p;
  p.Args = args.data();
  p.ArgLength = uint32_t(args.size());
  p.Cfg = cfg.data();
  p.CfgLength = uint32_t(cfg.size());
  const uint32_t status = niciConfigureDynCCParams(Handle(device), &p);
  switch (status) {
    case 0:
      PrintLine("Configured dynamic congestion control(cc) params successfully.");
      return 0;
    case TAMSEL_FW_CMD_STATUS_BASE | QRIX_DYNAMIC_CC_ERR_ARG_LENGTH:
      PrintError("Invalid file. Please provide the valid dynamic congestion control arg file.");
      return CCPARAMS_CMD_STATUS_DYNCC_BAD_ARG_FILE;
    case TAMSEL_FW_CMD_STATUS_BASE | QRIX_DYNAMIC_CC_ERR_CFG_LENGTH:
      PrintError("Invalid file. Please provide the valid dynamic congestion control configuration file.");
      return CCPARAMS_CMD_STATUS_DYNCC_BAD_CFG_FILE;
    case TAMSEL_FW_CMD_STATUS_BASE | QRIX_DYNAMIC_CC_ERR_ARG_DATA:
      PrintError("Provided arg file has errors or incorrect data.");
      return CCPARAMS_CMD_STATUS_DYNCC_ARG_DATA_WRONG;
    case TAMSEL_FW_CMD_STATUS_BASE | QRIX_DYNAMIC_CC_ERR_CFG_DATA:
      PrintError("Provided configuration file has errors or incorrect data.");
      return CCPARAMS_CMD_STATUS_DYNCC_CFG_DATA_WRONG;
    default:
      PrintDebug("Dynamic congestion control request failed (0x%x)", status);
      return DynCcFailed();
  }
}

// ---- Table ----

uint32_t RunHelp(const CcArgs&, NicDevice* device);

const char* const kDescription[] = {
    "This command is used to query and configure the congestion control(cc) parameters for RoCE.",
};

const char* const kExamples[] = {
    "To dump the congestion control params",
    "    ccparams -d",
    "    ccparams --dump",
    "To configure the congestion control params",
    "    ccparams --set -f KN-A6000_congestion_control_20270103_104500_4242.CFG",
    "To configure the dynamic congestion control params",
    "    ccparams --dyncc --cfg_table dyncc_config_tables.bin --dyncc_args dyncc_arg.bin",
};

constexpr CcOption kOptions[] = {
    {.Long = "--dump", .Short = "-d", .Given = &CcArgs::Dump,
     .Help = "Dumps the congestion control parameters into a configuration <xxx>.CFG file.",
     .HelpMore = "The file will be generated in the same directory where the executable is running.", .Operation = true,
     .Handler = RunDump, .SyntaxGroup = 1, .Syntax = "ccparams -d|--dump"},
    {.Long = "--set", .Given = &CcArgs::Set,
     .Help = "To configure the congestion control parameters using a <xxx>.CFG file.", .Operation = true,
     .Handler = RunSet, .SyntaxGroup = 2, .Syntax = "ccparams --set -f <configuration file>"},
    {.Short = "-f", .Kind = OPTION_KIND_STRING, .Given = &CcArgs::File, .Text = &CcArgs::FileText,
     .Help = "Configuration file to configure the congestion control (cc) parameters."},
    {.Long = "--dyncc", .Short = "-D", .Given = &CcArgs::Dyncc,
     .Help = "To configure the dynamic congestion control (cc) parameters.", .Operation = true, .Handler = RunDyncc,
     .SyntaxGroup = 3, .Syntax = "ccparams -D|--dyncc [-c|--cfg_table <binary file>] [-a|--dyncc_args <binary file>]"},
    {.Long = "--cfg_table", .Short = "-c", .Kind = OPTION_KIND_STRING, .Given = &CcArgs::CfgTable,
     .Text = &CcArgs::CfgTableText,
     .Help = "This option is used to configure the dyncc tables. The user has to provide the",
     .HelpMore = "binary file and this is an optional parameter."},
    {.Long = "--dyncc_args", .Short = "-a", .Kind = OPTION_KIND_STRING, .Given = &CcArgs::DynccArgs,
     .Text = &CcArgs::DynccArgsText,
     .Help = "This option is used to configure the dynamic cc related arguments. The User has",
     .HelpMore = "to provide the binary file and this is an optional parameter."},
    {.Long = "--help", .Short = "-h", .Given = &CcArgs::Help, .Help = "prints the ccparams help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
static_assert(zclCommandTableIsSound<CcArgs>(kOptions));

uint32_t Validate(const CcArgs& a, const CcOption** operation);
uint32_t Offline(const CcOption&) {
  PrintError("The ccparams command needs a selected device.");
  return CCPARAMS_CMD_STATUS_INVALID_SYNTAX;
}

const COMMAND_DESC<CcArgs> kCcparams = {
    {"ccparams", kDescription, kExamples}, kOptions, CCPARAMS_CMD_STATUS_INVALID_SYNTAX,
    "Command 'ccparams' has invalid syntax.", Validate, Offline,
};

uint32_t RunHelp(const CcArgs&, NicDevice* device) {
  zclPrintCommandHelp(kCcparams, device);
  return 0;
}

uint32_t Validate(const CcArgs& a, const CcOption** operation) {
  auto row = [](uint8_t CcArgs::*given) { return zclFindOption(kCcparams, given); };
  if (a.Help) {
    *operation = row(&CcArgs::Help);
    return 0;
  }
  if (a.Dump && (a.Set || a.File || a.Dyncc || a.CfgTable)) return CCPARAMS_CMD_STATUS_INVALID_SYNTAX;
  if (a.Set && (a.Dyncc || a.CfgTable)) return CCPARAMS_CMD_STATUS_INVALID_SYNTAX;
  if (a.Dyncc && (a.File || a.Words < 4 || a.Words > 6)) return CCPARAMS_CMD_STATUS_INVALID_SYNTAX;
  *operation = row(a.Set ? &CcArgs::Set : a.Dump ? &CcArgs::Dump : &CcArgs::Dyncc);
  return 0;
}

// Parse, the combination rules (some need the number of words), the operation; the
// invalid-syntax result prints its message and the help text.
uint32_t RunCcparams(uint32_t wordCount, char** words) {
  NicDevice* device = gPtrCurrentDevice;
  CcArgs args;
  uint32_t status = zclParseCommandWords(kCcparams, device, wordCount, words, &args);
  if (status != 0) {
    if (status == ZCL_STATUS_NO_OPTIONS) PrintError("No command options specified.");
    zclPrintCommandHelp(kCcparams, device);
    return status;
  }
  args.Words = wordCount;
  const CcOption* operation = nullptr;
  status = Validate(args, &operation);
  if (status == 0 && operation != nullptr)
    status = device == nullptr && !operation->Offline ? Offline(*operation)
                                                       : zclRunOperation(kCcparams, *operation, args, device);
  if (status == CCPARAMS_CMD_STATUS_INVALID_SYNTAX) {
    PrintError("%s", kCcparams.InvalidSyntaxMessage);
    zclPrintCommandHelp(kCcparams, device);
  }
  zclReleaseCommandWords(kCcparams, &args);
  return status;
}

}  // namespace

VELMAR_COMMAND_RUN_BY(nicCcparams, kCcparams, RunCcparams)
