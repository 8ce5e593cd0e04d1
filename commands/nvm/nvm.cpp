// The nvm command: parse, validate, execute. The store operations (list, view, verify, item to
// and from files, defragment, raw dump) run here; the option operations are not in this build.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "commands/handlers.h"
#include "commands/nvm/nvm_status.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/zcl_status.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/nic_device_info.h"
#include "tamsel_lib/hal/nic/nvm_dir.h"
#include "tamsel_lib/hal/nic/nvm_ops.h"
#include "tamsel_lib/hal/nic/nvm_store.h"
#include "tamsel_lib/hal/nic/tamsel_status.h"
#include "tamsel_lib/hal/nic/tamsel_text.h"

namespace {

// The parsed command line of one nvm run.
struct NvmArgs {
  uint8_t GetOption, SetOption, Value, Scope, RestoreDefaults, Link, RemoveOnboard, Default;
  uint8_t DirRead, DirWrite, SaveOptions, ListOptions, Diff, OptionHelp, Sync, Silent, Defrag;
  uint8_t List, View, Verify, Type, Verbose, File, Cfg, Backup, Dump, Offset, Length, Help;
  char* GetOptionText;
  char* SetOptionText;
  char* ValueText;
  char* ScopeText;
  char* OptionHelpText;
  char* TypeText;
  uint32_t OffsetValue;
  uint32_t LengthValue;
  OPTION_LIST Files;
};

// Operations, in the order the help and the validation name them.
enum NvmOperation : uint32_t {
  OP_GET, OP_SET, OP_OPTION_HELP, OP_LIST_OPTIONS, OP_SAVE_OPTIONS, OP_RESTORE, OP_REMOVE_ONBOARD,
  OP_DIR_READ, OP_DIR_WRITE, OP_LIST, OP_VERIFY, OP_VIEW, OP_BACKUP, OP_SYNC, OP_DEFRAG, OP_DUMP, OP_HELP,
  OP_COUNT
};

// Companion options an operation accepts besides its own word.
enum NvmCompanion : uint32_t {
  C_VALUE = 1u << 0, C_SCOPE = 1u << 1, C_LINK = 1u << 2, C_DEFAULT = 1u << 3, C_DIFF = 1u << 4,
  C_SILENT = 1u << 5, C_TYPE = 1u << 6, C_VERBOSE = 1u << 7, C_FILE = 1u << 8, C_CFG = 1u << 9,
  C_OFFSET = 1u << 10, C_LENGTH = 1u << 11,
};

struct OperationRow {
  NvmOperation Op;
  uint8_t NvmArgs::*Flag;
  uint32_t Companions;
  const char* Name;  // for the "not available" message
};

const OperationRow kOperations[] = {
    {OP_GET, &NvmArgs::GetOption, C_SCOPE | C_DEFAULT, "--getoption"},
    {OP_SET, &NvmArgs::SetOption, C_VALUE | C_SCOPE | C_DEFAULT, "--setoption"},
    {OP_OPTION_HELP, &NvmArgs::OptionHelp, 0, "--optionhelp"},
    {OP_LIST_OPTIONS, &NvmArgs::ListOptions, C_DIFF, "--listoptions"},
    {OP_SAVE_OPTIONS, &NvmArgs::SaveOptions, C_FILE, "--saveoptions"},
    {OP_RESTORE, &NvmArgs::RestoreDefaults, C_LINK | C_SILENT, "--restore_factory_defaults"},
    {OP_REMOVE_ONBOARD, &NvmArgs::RemoveOnboard, 0, "--remove_onboard_config"},
    {OP_DIR_READ, &NvmArgs::DirRead, C_FILE | C_TYPE, "--dir_read"},
    {OP_DIR_WRITE, &NvmArgs::DirWrite, C_FILE | C_TYPE, "--dir_write"},
    {OP_LIST, &NvmArgs::List, C_VERBOSE | C_FILE, "--list"},
    {OP_VERIFY, &NvmArgs::Verify, C_VERBOSE | C_FILE, "--verify"},
    {OP_VIEW, &NvmArgs::View, C_VERBOSE | C_FILE | C_TYPE, "--view"},
    {OP_BACKUP, &NvmArgs::Backup, C_CFG, "--backup"},
    {OP_SYNC, &NvmArgs::Sync, 0, "--sync"},
    {OP_DEFRAG, &NvmArgs::Defrag, 0, "--defrag"},
    {OP_DUMP, &NvmArgs::Dump, C_FILE | C_OFFSET | C_LENGTH, "--dump"},
    {OP_HELP, &NvmArgs::Help, 0, "--help"},
};

struct CompanionRow {
  uint32_t Bit;
  uint8_t NvmArgs::*Flag;
};
const CompanionRow kCompanions[] = {
    {C_VALUE, &NvmArgs::Value},   {C_SCOPE, &NvmArgs::Scope},     {C_LINK, &NvmArgs::Link},
    {C_DEFAULT, &NvmArgs::Default}, {C_DIFF, &NvmArgs::Diff},     {C_SILENT, &NvmArgs::Silent},
    {C_TYPE, &NvmArgs::Type},     {C_VERBOSE, &NvmArgs::Verbose}, {C_FILE, &NvmArgs::File},
    {C_CFG, &NvmArgs::Cfg},       {C_OFFSET, &NvmArgs::Offset},   {C_LENGTH, &NvmArgs::Length},
};

// Help text rows: short form, long form, text lines.
struct HelpRow {
  const char* Short;
  const char* Long;
  const char* Text;
  const char* More;  // continuation line or null
  bool NewerFamilies;  // only offered from DeviceFamily 0x1002 on
};
const HelpRow kHelpRows[] = {
    {"-g", "--getoption", "Get NVM configuration option of a device.", nullptr, false},
    {"-s", "--setoption", "Set NVM configuration option of a device.", nullptr, false},
    {"-v", "--value", "The value for the specified option. Value can be in hex or decimal format", nullptr, false},
    {"", "--scope", "The scope can be either of 'function' or 'port' index.", nullptr, false},
    {"-F", "--restore_factory_defaults", "Restores NVM configuration to factory defaults.", nullptr, true},
    {"-k", "--link", "Restores link NVM configuration to factory defaults.", nullptr, true},
    {"", "--remove_onboard_config", "Removes onboard and system configuration so defaults follow factory only.",
     nullptr, true},
    {"-d", "--default", "Query or Configure the factory default value of the NVM configuration option.", nullptr, true},
    {"-r", "--dir_read", "Read the NVM item data and write its contents to a file.", nullptr, false},
    {"-w", "--dir_write", "Create or overwrite NVM data item with a file.", nullptr, false},
    {"-S", "--saveoptions", "Save NVM configuration options on the device to a file.",
     "Only the end user access NVM configuration options are saved.", false},
    {"-L", "--listoptions", "Displays current and default NVM configuration options of a device.", nullptr, true},
    {"", "--diff", "Displays the difference between current and default NVM configuration options of a device.",
     nullptr, true},
    {"-O", "--optionhelp", "Detailed help for the NVM configuration option.", nullptr, false},
    {"-n", "--sync", "Synchronize SBI, SRT and CRT Primary and Secondary FW images.", nullptr, false},
    {"", "--silent", "Silent option. Do not prompt for user messages.", nullptr, false},
    {"-D", "--defrag", "This option is used to reduce the fragmentation of the nvm.", nullptr, false},
    {"-l", "--list", "Display the NVM components and its associated version details.", nullptr, false},
    {"", "--view", "View the NVM item data.", nullptr, false},
    {"", "--verify", "Verify packages & NVM.", nullptr, false},
    {"-t", "--type", "Input NVM directory name string.", nullptr, false},
    {"-V", "", "Verbosity.", nullptr, false},
    {"-f", "", "Input file name.", nullptr, false},
    {"", "--cfg", "This option is used to backup only the nvm config and is applicable only with --backup option.",
     nullptr, false},
    {"-b", "--backup", "Backup NVM contents to a file.", nullptr, false},
    {"", "--dump", "This command extracts the NVRAM content and performs a raw dump into,",
     "the file specified by user.", false},
    {"-o", "--offset", "Offset value in hex.", nullptr, false},
    {"", "--length", "Number of bytes (in hex) to dump (multiple of 4).", nullptr, false},
    {"-h", "--help", "prints the nvm help", nullptr, false},
};

const char* const kSyntaxLines[] = {
    "nvm --view [-V] [-f <firmware package file name>] [-t|--type <nvm directory name>]",
    "nvm -l|--list [-V] [-f <firmware package file name>]",
    "nvm --verify [-V] [-f <firmware package file name>]",
    "nvm -n|--sync",
    "nvm -F|--restore_factory_defaults [-k |--link] [--silent]",
    "nvm --remove_onboard_config",
    "nvm -D|--defrag",
    "nvm -r|--dir_read -f <file name>  -t|--type <nvm directory name>",
    "nvm -w|--dir_write -f <file name>  -t|--type <nvm directory name>",
    "nvm -S|--saveoptions -f <file name>",
    "nvm -O|--optionhelp <option name>",
    "nvm -g|--getoption <option name> [--scope <scope index>] [-d|--default]",
    "nvm -s|--setoption <option names with comma separated>",
    nullptr,  // continuation of the line above
    "nvm -b|--backup [--cfg]",
    "nvm -L|--listoptions --diff",
    "nvm --dump <-o|--offset> <val> <--length> <val> -f <filename>",
};
const char* const kSetContinuation =
    "-v|--value <option value with comma separated> [--scope <scope index>] [-d|--default]";

const char* const kExamples[] = {
    "nvm --getoption mac_address --scope 0",
    "nvm --setoption an_protocol --value 1 --scope 0",
    "nvm -s mac_address,mac_address --scope 0,1 -v B0:26:28:99:88:14,B0:26:28:99:88:15",
    "nvm -L --diff",
    "nvm --optionhelp an_protocol",
    "nvm --list",
    "nvm --verify -V",
    "nvm --view -t VPD",
    "nvm -r -f vpd.bin -t VPD",
    "nvm --dump -o 0x0 --length 0x10 -f nvmdump.bin",
};

bool NewerFamilyOptions() {
  return gPtrCurrentDevice == nullptr || gPtrCurrentDevice->DeviceFamily >= DEVICE_FAMILY_BELMOT;
}

void PrintHelp() {
  PrintLine("%2s %s", " ", "DESCRIPTION :");
  PrintLine("%4s %s", " ", "NVM configuration option of a device");
  PrintLine("%4s %s", " ", "This command provides :");
  PrintLine("%4s %s", " ", "- Display the current settings of the NVM configuration.");
  PrintLine("%4s %s", " ", "- Configure the current settings of the NVM configuration.");
  PrintLine("%4s %s", " ", "- Save the current settings of the NVM configuration.");
  PrintLine("%s", "");
  PrintLine("%2s %s", " ", "SYNTAX :");
  for (const char* line : kSyntaxLines) {
    if (line == nullptr)
      PrintLine("%37s %s", " ", kSetContinuation);
    else
      PrintLine("%4s %s", " ", line);
  }
  PrintLine("%s", "");
  PrintLine("%2s %s", " ", "OPTIONS :");
  const bool newer = NewerFamilyOptions();
  for (const HelpRow& row : kHelpRows) {
    if (row.NewerFamilies && !newer) continue;
    PrintLine("%4s %-30s %s %s", row.Short, row.Long, ":", row.Text);
    if (row.More != nullptr) PrintLine("%37s %s", " ", row.More);
  }
  PrintLine("%s", "");
  PrintLine("%2s %s", " ", "EXAMPLES :");
  for (const char* line : kExamples) PrintLine("%4s %s", " ", line);
}

// Parses the words into args (the option table depends on the selected device's family).
uint32_t ParseArgs(uint32_t wordCount, char** words, NvmArgs* a) {
  memset(a, 0, sizeof *a);
  std::vector<OPTION_DESCRIPTOR> rows = {
      zclOptionRow("--getoption", "-g", OPTION_KIND_OPTIONAL_STRING, &a->GetOption, &a->GetOptionText, nullptr, nullptr),
      zclOptionRow("--setoption", "-s", OPTION_KIND_STRING, &a->SetOption, &a->SetOptionText, nullptr, nullptr),
      zclOptionRow("--value", "-v", OPTION_KIND_OPTIONAL_STRING, &a->Value, &a->ValueText, nullptr, nullptr),
      zclOptionRowLong("--scope", OPTION_KIND_OPTIONAL_STRING, &a->Scope, &a->ScopeText, nullptr, nullptr),
      zclOptionRow("--dir_read", "-r", OPTION_KIND_FLAG, &a->DirRead, nullptr, nullptr, nullptr),
      zclOptionRow("--dir_write", "-w", OPTION_KIND_FLAG, &a->DirWrite, nullptr, nullptr, nullptr),
      zclOptionRow("--saveoptions", "-S", OPTION_KIND_FLAG, &a->SaveOptions, nullptr, nullptr, nullptr),
      zclOptionRow("--optionhelp", "-O", OPTION_KIND_STRING, &a->OptionHelp, &a->OptionHelpText, nullptr, nullptr),
      zclOptionRow("--sync", "-n", OPTION_KIND_FLAG, &a->Sync, nullptr, nullptr, nullptr),
      zclOptionRowLong("--silent", OPTION_KIND_FLAG, &a->Silent, nullptr, nullptr, nullptr),
      zclOptionRow("--defrag", "-D", OPTION_KIND_FLAG, &a->Defrag, nullptr, nullptr, nullptr),
      zclOptionRow("--list", "-l", OPTION_KIND_FLAG, &a->List, nullptr, nullptr, nullptr),
      zclOptionRowLong("--view", OPTION_KIND_FLAG, &a->View, nullptr, nullptr, nullptr),
      zclOptionRowLong("--verify", OPTION_KIND_FLAG, &a->Verify, nullptr, nullptr, nullptr),
      zclOptionRow("--type", "-t", OPTION_KIND_OPTIONAL_STRING, &a->Type, &a->TypeText, nullptr, nullptr),
      zclOptionRow(nullptr, "-V", OPTION_KIND_FLAG, &a->Verbose, nullptr, nullptr, nullptr),
      zclOptionListRow(nullptr, "-f", OPTION_KIND_STRING_LIST, &a->File, &a->Files),
      zclOptionRowLong("--cfg", OPTION_KIND_FLAG, &a->Cfg, nullptr, nullptr, nullptr),
      zclOptionRow("--backup", "-b", OPTION_KIND_FLAG, &a->Backup, nullptr, nullptr, nullptr),
      zclOptionRowLong("--dump", OPTION_KIND_FLAG, &a->Dump, nullptr, nullptr, nullptr),
      zclOptionRow("--offset", "-o", OPTION_KIND_HEX, &a->Offset, nullptr, &a->OffsetValue, nullptr),
      zclOptionRowLong("--length", OPTION_KIND_HEX, &a->Length, nullptr, &a->LengthValue, nullptr),
      zclOptionRow("--help", "-h", OPTION_KIND_FLAG, &a->Help, nullptr, nullptr, nullptr),
  };
  if (NewerFamilyOptions()) {
    rows.push_back(zclOptionRow("--restore_factory_defaults", "-F", OPTION_KIND_FLAG, &a->RestoreDefaults, nullptr,
                                nullptr, nullptr));
    rows.push_back(zclOptionRow("--link", "-k", OPTION_KIND_FLAG, &a->Link, nullptr, nullptr, nullptr));
    rows.push_back(zclOptionRowLong("--remove_onboard_config", OPTION_KIND_FLAG, &a->RemoveOnboard, nullptr, nullptr,
                                    nullptr));
    rows.push_back(zclOptionRow("--default", "-d", OPTION_KIND_FLAG, &a->Default, nullptr, nullptr, nullptr));
    rows.push_back(zclOptionRow("--listoptions", "-L", OPTION_KIND_FLAG, &a->ListOptions, nullptr, nullptr, nullptr));
    rows.push_back(zclOptionRowLong("--diff", OPTION_KIND_FLAG, &a->Diff, nullptr, nullptr, nullptr));
  }
  rows.push_back(zclOptionEnd());
  return zclParseCommandOptions(wordCount, words, rows.data());
}

}  // namespace

uint32_t nicNvmOptionsValidateOptions(NvmArgs* a) {
  const OperationRow* chosen = nullptr;
  uint32_t operations = 0;
  for (const OperationRow& row : kOperations)
    if (a->*row.Flag) {
      ++operations;
      chosen = &row;
    }
  if (a->Diff && !a->ListOptions) {
    PrintError("Invalid syntax. '--diff' should be combined with '-listoptions'");
    return NVM_CMD_STATUS_DIFF_WITHOUT_LIST;
  }
  if (operations == 0) return NVM_CMD_STATUS_INVALID_SYNTAX;
  if (operations > 1) {
    PrintError("Invalid syntax. Multiple operations specified.");
    return NVM_CMD_STATUS_INVALID_SYNTAX;
  }
  if (chosen->Op == OP_HELP) return 0;
  if (a->GetOption && a->Value) {
    PrintError("Invalid syntax. '--value' cannot be combined with '--getoption'.");
    return NVM_CMD_STATUS_VALUE_WITH_GET;
  }
  if (a->Scope && !a->GetOption && !a->SetOption) {
    PrintError("Invalid syntax. '--scope' requires a valid '--getoption' or '--setoption' value.");
    return NVM_CMD_STATUS_SCOPE_WITHOUT_OPERATION;
  }
  if (a->Scope && a->ScopeText == nullptr) {
    PrintError("Invalid syntax. '--scope' should have a valid value.");
    return NVM_CMD_STATUS_SCOPE_WITHOUT_VALUE;
  }
  if (a->Scope && a->GetOption && a->GetOptionText == nullptr) {
    PrintError("Invalid syntax. '--getoption' should have valid value.");
    return NVM_CMD_STATUS_GET_WITHOUT_NAME;
  }
  if (a->SetOption && !a->Default && !a->Value) {
    PrintError("Invalid syntax. '--value' is a mandatory argument.");
    return NVM_CMD_STATUS_VALUE_MISSING;
  }
  if (a->SetOption && a->Default && a->Value) return NVM_CMD_STATUS_INVALID_SYNTAX;
  // Every companion given must be one this operation accepts.
  for (const CompanionRow& c : kCompanions)
    if ((a->*c.Flag) && !(chosen->Companions & c.Bit)) return NVM_CMD_STATUS_INVALID_SYNTAX;
  const uint32_t fileCount = a->File ? a->Files.Count : 0;
  switch (chosen->Op) {
    case OP_SAVE_OPTIONS:
    case OP_DUMP:
      if (fileCount != 1) return NVM_CMD_STATUS_INVALID_SYNTAX;
      break;
    case OP_DIR_READ:
    case OP_DIR_WRITE:
      if (fileCount != 1 || !a->Type || a->TypeText == nullptr) return NVM_CMD_STATUS_INVALID_SYNTAX;
      break;
    case OP_OPTION_HELP:
      if (a->OptionHelpText == nullptr) return NVM_CMD_STATUS_INVALID_SYNTAX;
      break;
    case OP_VIEW:
      if (a->Type && a->TypeText == nullptr) return NVM_CMD_STATUS_INVALID_SYNTAX;
      break;
    default:
      break;
  }
  return 0;
}

namespace {

uint32_t Handle() { return gPtrCurrentDevice->PtrDeviceInfo->ProductHandle; }

void PrintLines(const std::string& text, bool error) {
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? text.size() : nl + 1;
    if (error)
      PrintError("%s", line.c_str());
    else
      PrintLine("%s", line.c_str());
  }
}

uint32_t NotAvailable(const char* operation) {
  PrintError("The '%s' operation of the nvm command is not available in this build.", operation);
  return ZCL_STATUS_NOT_AVAILABLE;
}

uint32_t RunDefrag() {
  PrintLine("NVM defragmentation is in progress. Please wait for few minutes to complete");
  PrintLine("%s", "");
  uint32_t status = qrixiNvmDefragmentNVM(Handle());
  if (status == 0) {
    PrintLine("NVM defragmention completed successfully");
    return 0;
  }
  if (status == TAMSEL_STATUS_NIC_DEFRAG_VERIFY_FAILED)
    PrintError("NVM defragmentation failed. Because fail to verify the NVM");
  else
    PrintError("NVM defragmentation failed");
  return NVM_CMD_STATUS_DEFRAG_FAILED;
}

uint32_t RunDirRead(const NvmArgs& a) {
  uint16_t type = 0;
  if (niciNvmDirTypeFromName(a.TypeText, &type) != 0) {
    PrintError("Invalid nvm read directory type. Please provide valid nvm directory type.");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  const char* file = a.Files.PtrItems[0];
  // The command line holds the directory to its stricter geometry rule before reading items.
  std::vector<NvmDirEntry> entries;
  std::string message;
  uint32_t status = niciNvmGetDirectory(Handle(), NVM_DIR_MAX_ENTRIES, &entries, &message);
  if (status != 0) {
    PrintError("%s", message.c_str());
    PrintError("Nvm --read failed.");
    return status;
  }
  status = niciNvmReadItemToFile(Handle(), type, file);
  if (status != 0) {
    PrintError("Nvm --read failed.");
    return status;
  }
  PrintText("Saving contents of NVM item %s to a file %s\n", niciNvmDirTypeName(type), file);
  return 0;
}

uint32_t RunDirWrite(const NvmArgs& a) {
  uint16_t type = 0;
  if (niciNvmDirTypeFromName(a.TypeText, &type) != 0) {
    PrintError("Invalid nvm write directory type. Please provide valid nvm directory type.");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  bool smallChunks = gPtrCurrentDevice->DeviceFamily == DEVICE_FAMILY_ARDEN2;
  uint32_t status = niciWriteNvm(Handle(), type, 0, 0, a.Files.PtrItems[0], smallChunks);
  if (status != 0) {
    PrintError("Nvm --write failed for type %s", niciNvmDirTypeName(type));
    return status;
  }
  PrintText("Command Executed Successfully\n");
  return 0;
}

uint32_t RunView(const NvmArgs& a) {
  const char* name = a.Type ? a.TypeText : "all";
  std::vector<std::string> lines;
  std::string err;
  uint32_t status = niciNvmViewOperations(Handle(), name, a.Verbose ? 2 : 0, &lines, &err);
  for (const std::string& line : lines) PrintLine("%s", line.c_str());
  if (gJsonEnabled && status == 0) {
    JSON_NODE view = zclJsonNewObject("nvmview", "nvmview");
    {
      JsonFieldPrinter json(&view);
      json.BeginArray("content");
      for (const std::string& line : lines)
        if (!line.empty()) json.Element(line);
      json.EndArray();
      VpdRecord vpd;
      if ((!a.Type || strcasecmp(name, "vpd") == 0 || strcasecmp(name, "all") == 0) &&
          niciVpdReadRecord(Handle(), &vpd) == 0) {
        json.Begin("VPD");
        niciVpdPrint(vpd, 0, json);
        json.End();
      }
    }
    zclJsonAddCollection(&view);
  }
  if (status != 0) PrintLines(err, true);
  return status;
}

// Listing records of one adapter as a JSON object "Adapter %d".
void AddListJson(JSON_NODE* root, uint32_t adapter, const std::vector<NvmListRecord>& records) {
  static const struct {
    const char* Key;
    std::string NvmListRecord::*Field;
  } kColumns[] = {
      {"type", &NvmListRecord::Name},         {"ord.ext", &NvmListRecord::OrdExt},
      {"data/length", &NvmListRecord::Lengths}, {"attr", &NvmListRecord::Attribute},
      {"version", &NvmListRecord::Version},   {"chksum", &NvmListRecord::CheckSum},
      {"offset", &NvmListRecord::Offset},     {"description", &NvmListRecord::Description},
  };
  JsonFieldPrinter json(root);
  json.Begin(niciFormat("Adapter %u", adapter).c_str());
  for (size_t i = 0; i < records.size(); ++i) {
    json.Begin(niciFormat("item %zu", i).c_str());
    for (const auto& column : kColumns) json.Row(column.Key, records[i].*column.Field);
    json.End();
  }
  json.End();
}

// --list or --verify on one device.
uint32_t ListOrVerifyDevice(uint32_t handle, bool verify, bool verbose, uint32_t adapter, JSON_NODE* json) {
  std::string out, err;
  uint32_t status;
  if (verify) {
    status = niciNvmVerify(handle, 0, verbose ? 1 : 0, &out, &err);
  } else {
    NvmListOptions o;
    o.Detail = verbose ? 3 : 1;
    o.Totals = verbose;
    std::vector<NvmListRecord> records;
    status = niciNvmListDirectory(handle, o, &out, &records);
    if (status == 0 && json != nullptr) AddListJson(json, adapter, records);
  }
  PrintLines(out, false);
  PrintLines(err, true);
  return status;
}

uint32_t RunListOrVerify(const NvmArgs& a, bool verify) {
  if (a.File) return NotAvailable(verify ? "--verify -f" : "--list -f");
  JSON_NODE json = zclJsonNewObject("nvmlist", "nvmlist");
  uint32_t status = 0;
  if (gPtrCurrentDevice != nullptr) {
    const TamselDeviceInfo* info = gPtrCurrentDevice->PtrDeviceInfo;
    if (info->HealthState == ZCL_HEALTH_NOT_OPERATIONAL) {
      PrintError("Controller is not operational.");
      PrintError(verify ? "verify command will not be supported." : "Getting nvmlist information will not be supported.");
      return ZCL_HEALTH_NOT_OPERATIONAL;
    }
    PrintText("\n%s: %s\n", "Device Interface Name", info->InterfaceName);
    status = ListOrVerifyDevice(info->ProductHandle, verify, a.Verbose, info->AdapterNumber, &json);
  } else {
    for (uint32_t i = 0; i < zclGetDeviceCount() && status == 0; ++i) {
      const NicDevice* d = zclGetDevice(i);
      if (d == nullptr || !d->PtrDeviceInfo->FirstFunction) continue;
      PrintText("\nAdapter #%d :\n", d->PtrDeviceInfo->AdapterNumber);
      PrintLine("------------");
      PrintText("%s: %s\n", "Device Interface Name", d->PtrDeviceInfo->InterfaceName);
      status = ListOrVerifyDevice(d->PtrDeviceInfo->ProductHandle, verify, a.Verbose,
                                  d->PtrDeviceInfo->AdapterNumber, &json);
    }
  }
  if (status != 0) {
    PrintError(verify ? "Nvm verify command failed." : "Nvm list command failed.");
    return status;
  }
  if (gJsonEnabled && !verify) zclJsonAddCollection(&json);
  return 0;
}

uint32_t RunDump(const NvmArgs& a) {
  PrintLine("Executing nvmdump. Please wait...");
  uint32_t status = niciNvmDumpOperations(Handle(), a.Files.PtrItems[0], a.Offset ? a.OffsetValue : 0,
                                          a.Length ? a.LengthValue : 0, a.Length != 0);
  if (status != 0) {
    PrintError("Nvm --dump command failed.");
    return NVM_CMD_STATUS_DUMP_FAILED;
  }
  PrintLine("%s", "");
  PrintLine("NVM dump operation successful");
  return 0;
}

}  // namespace

uint32_t nicNvmOptionsCmdExecute(NvmArgs* a) {
  if (a->Help) {
    PrintHelp();
    return 0;
  }
  if (gPtrCurrentDevice == nullptr) {
    if (a->Defrag) return NVM_CMD_STATUS_INVALID_SYNTAX;
    if (!a->View && !a->List && !a->Verify) {
      PrintError("For nvm command, only '--view', '--list' and '--verify' options are supported in offline mode.");
      return NVM_CMD_STATUS_OFFLINE;
    }
  }
  if (a->RemoveOnboard) return NotAvailable("--remove_onboard_config");
  if (a->RestoreDefaults) return NotAvailable("--restore_factory_defaults");
  if (a->Defrag) return RunDefrag();
  if (a->DirWrite) return RunDirWrite(*a);
  if (a->DirRead) return RunDirRead(*a);
  if (a->View) {
    if (a->File) return NotAvailable("--view -f");
    if (gPtrCurrentDevice == nullptr) {
      uint32_t status = 0;
      for (uint32_t i = 0; i < zclGetDeviceCount() && status == 0; ++i) {
        NicDevice* d = zclGetDevice(i);
        if (d == nullptr || !d->PtrDeviceInfo->FirstFunction) continue;
        NicDevice* saved = gPtrCurrentDevice;
        gPtrCurrentDevice = d;
        PrintText("\nAdapter #%d :\n", d->PtrDeviceInfo->AdapterNumber);
        status = RunView(*a);
        gPtrCurrentDevice = saved;
      }
      return status;
    }
    return RunView(*a);
  }
  if (a->List || a->Verify) return RunListOrVerify(*a, a->Verify);
  if (a->Dump) return RunDump(*a);
  if (a->Backup) return NotAvailable("--backup");
  if (a->Sync) return NotAvailable("--sync");
  if (a->SaveOptions) return NotAvailable("--saveoptions");
  if (a->ListOptions) return NotAvailable("--listoptions");
  if (a->GetOption) return NotAvailable("--getoption");
  if (a->SetOption) return NotAvailable("--setoption");
  if (a->OptionHelp) return NotAvailable("--optionhelp");
  return NVM_CMD_STATUS_INVALID_SYNTAX;
}

uint32_t nicNvmCommand(uint32_t wordCount, char** words) {
  NvmArgs args;
  uint32_t status = ParseArgs(wordCount, words, &args);
  if (status != 0) {
    if (status == ZCL_STATUS_NO_OPTIONS) PrintError("No command options specified.");
    PrintHelp();
    zclFreeOptionList(&args.Files);
    return status;
  }
  status = nicNvmOptionsValidateOptions(&args);
  if (status == 0) status = nicNvmOptionsCmdExecute(&args);
  if (status == NVM_CMD_STATUS_INVALID_SYNTAX) {
    PrintError("Nvm command has invalid syntax.");
    PrintHelp();
  }
  zclFreeOptionList(&args.Files);
  return status;
}

uint32_t nicNvmHelp() {
  PrintHelp();
  return 0;
}
