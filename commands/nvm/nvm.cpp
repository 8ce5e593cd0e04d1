// The nvm command: its option table (kOptions) drives parsing, help, checks and dispatch. The
// store operations (list, view, verify, item to and from files, defragment, raw dump) run here;
// the option operations are in nvm_option_ops.cpp.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/common/command_targets.h"
#include "commands/common/package_files.h"
#include "commands/handlers.h"
#include "commands/nvm/nvm_args.h"
#include "commands/nvm/nvm_option_ops.h"
#include "commands/nvm/nvm_status.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/zcl_status.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"
#include "tamsel_lib/hal/nic/nvm/nvm_option_catalogue.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

using NvmOption = COMMAND_OPTION<NvmArgs>;

// Yields the handle that the device-level calls below take. Both pointers are followed without a
// check, so a handler may call this only when it has been given a device.
uint32_t Handle(const NicDevice* device) { return device->PtrDeviceInfo->ProductHandle; }

// Splits a block of text from the library and sends it out line by line, to the error output or
// the normal one. Each line goes through "%s", so a percent sign in a file name or version string
// is not read as a format.
void PrintLines(const std::string& text, bool error) {
  for (const std::string& line : niciTextLines(text)) {
    if (error)
      PrintError("%s", line.c_str());
    else
      PrintLine("%s", line.c_str());
  }
}

// Blocks until the defragmentation call returns, which is why the waiting notice is printed first.
// Any failure ends as NVM_CMD_STATUS_DEFRAG_FAILED; the device's own status shows only in the
// message.
uint32_t RunDefrag(const NvmArgs&, NicDevice* device) {
  PrintLine("NVM defragmentation is in progress. Please wait for few minutes to complete");
  PrintLine("%s", "");
  uint32_t status = qrixiNvmDefragmentNVM(Handle(device));
  if (status == 0) {
    PrintLine("NVM defragmention completed successfully");
    return 0;
  }
  // A failed verify gets a fixed sentence of its own; other statuses are turned into words by
  // niciNvmStatusWords.
  if (status == TAMSEL_STATUS_NIC_DEFRAG_VERIFY_FAILED)
    PrintError("NVM defragmentation failed. Because fail to verify the NVM");
  else
    PrintError("NVM defragmentation failed: %s", niciNvmStatusWords(status).c_str());
  return NVM_CMD_STATUS_DEFRAG_FAILED;
}

// Turns the type name into its number before the device is accessed, so a misspelt name costs no
// NVM access. Unlike RunDefrag and RunDump, it returns the library's status unchanged.
uint32_t RunDirRead(const NvmArgs& a, NicDevice* device) {
  uint16_t type = 0;
  if (niciNvmDirTypeFromName(a.TypeText, &type) != 0) {
    PrintError("Invalid nvm read directory type. Please provide valid nvm directory type.");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  // -f collects a list, but one item is read to one file, so only the first name is used. The
  // table row names File under Requires, as this index needs at least one entry.
  const char* file = a.Files.PtrItems[0];
  // The command line holds the directory to its stricter geometry rule before reading items.
  std::vector<NvmDirEntry> entries;
  std::string message;
  // The entries themselves are not used afterwards: the call serves as a gate. If the directory
  // cannot be read under this rule, its message is printed and niciNvmReadItemToFile is not
  // called.
  uint32_t status = niciNvmGetDirectory(Handle(device), NVM_DIR_MAX_ENTRIES, &entries, &message);
  if (status != 0) {
    PrintError("%s", message.c_str());
    PrintError("Nvm --read failed.");
    return status;
  }
  status = niciNvmReadItemToFile(Handle(device), type, file);
  if (status != 0) {
    PrintError("Nvm --read failed.");
    return status;
  }
  // The name is looked up from the type number, so the message shows the library's spelling and
  // not the one typed by the user.
  PrintText("Saving contents of NVM item %s to a file %s\n", niciNvmDirTypeName(type), file);
  return 0;
}

// Counterpart of RunDirRead: the same name lookup comes first, so an unknown type ends the command
// before niciWriteNvm is called. Here too only the first -f name is used.
uint32_t RunDirWrite(const NvmArgs& a, NicDevice* device) {
  uint16_t type = 0;
  if (niciNvmDirTypeFromName(a.TypeText, &type) != 0) {
    PrintError("Invalid nvm write directory type. Please provide valid nvm directory type.");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  // Only the ARDEN2 family asks niciWriteNvm for small chunks; for other families the flag is
  // false.
  bool smallChunks = device->DeviceFamily == DEVICE_FAMILY_ARDEN2;
  uint32_t status = niciWriteNvm(Handle(device), type, 0, 0, a.Files.PtrItems[0], smallChunks);
  if (status != 0) {
    PrintError("Nvm --write failed for type %s", niciNvmDirTypeName(type));
    return status;
  }
  PrintText("Command Executed Successfully\n");
  return 0;
}

// Shows NVM items of one device as text and, in JSON mode, as an "nvmview" object.
// RunViewOnTargets calls it for each target device, so every successful call adds an object of its
// own.
uint32_t RunView(const NvmArgs& a, NicDevice* device) {
  // Without --type the view covers everything, the same as typing "all".
  const char* name = a.Type ? a.TypeText : "all";
  std::vector<std::string> lines;
  std::string err;
  uint32_t status = niciNvmViewOperations(Handle(device), name, a.Verbose ? 2 : 0, &lines, &err);
  // Printed before the status is looked at, so whatever was gathered ahead of a failure still
  // reaches the user, followed by the error lines at the end.
  for (const std::string& line : lines) PrintLine("%s", line.c_str());
  if (gJsonEnabled && status == 0) {
    JSON_NODE view = zclJsonNewObject("nvmview", "nvmview");
    {
      // The inner braces end the printer's life before zclJsonAddCollection is given the node, so
      // nothing can still be writing to it by then.
      JsonFieldPrinter json(&view);
      json.BeginArray("content");
      // Blank lines only space out the text form, so they are left out of the JSON array.
      for (const std::string& line : lines)
        if (!line.empty()) json.Element(line);
      json.EndArray();
      VpdRecord vpd;
      // The VPD is also given as separate fields when the view covers it: no --type, "vpd" or
      // "all", in any letter case. For another type the && stops before the record is read. If the
      // read fails, the "VPD" object is left out and the status of the view stays as it was.
      if ((!a.Type || strcasecmp(name, "vpd") == 0 || strcasecmp(name, "all") == 0) &&
          niciVpdReadRecord(Handle(device), &vpd) == 0) {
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

// Listing records of one adapter (or package) as a JSON object "Adapter %d" (or the title).
void AddListJson(JSON_NODE* root, const std::string& title, const std::vector<NvmListRecord>& records) {
  // Pairs each JSON key with the record member that supplies its value. The loop below walks this
  // table, so the row order is the order in which the fields are written, and a new column needs
  // only a new row for a std::string member.
  static const struct {
    const char* Key;
    std::string NvmListRecord::*Field;
  } kColumns[] = {
      {"type", &NvmListRecord::Name},         {"ord.ext", &NvmListRecord::OrdExt},
      {"data/length", &NvmListRecord::Lengths}, {"attr", &NvmListRecord::Attribute},
      {"version", &NvmListRecord::Version},   {"chksum", &NvmListRecord::CheckSum},
      {"offset", &NvmListRecord::Offset},     {"description", &NvmListRecord::Description},
  };
  // The root is shared between calls: each call opens one more titled object in it, so the
  // listings of several adapters or packages end up side by side. Titles therefore have to differ,
  // which the callers ensure with the adapter number or the file position.
  JsonFieldPrinter json(root);
  json.Begin(title.c_str());
  // Items are numbered from zero, so the first record becomes "item 0", while package titles in
  // RunPackageListOrVerify start at 1.
  for (size_t i = 0; i < records.size(); ++i) {
    json.Begin(niciFormat("item %zu", i).c_str());
    for (const auto& column : kColumns) json.Row(column.Key, records[i].*column.Field);
    json.End();
  }
  json.End();
}

// --list or --verify on one device.
uint32_t ListOrVerifyDevice(uint32_t handle, bool verify, bool verbose, uint32_t adapter, JSON_NODE* json) {
  // Both branches fill the same text buffers, so printing is shared and happens on failure too.
  // The caller adds the closing error message.
  std::string out, err;
  uint32_t status;
  if (verify) {
    status = niciNvmVerify(handle, 0, verbose ? 1 : 0, &out, &err);
  } else {
    // Verbose raises the detail from 1 to 3 and turns the totals on. The package listing uses 1
    // and 2 instead and leaves the totals at their default.
    NvmListOptions o;
    o.Detail = verbose ? 3 : 1;
    o.Totals = verbose;
    std::vector<NvmListRecord> records;
    status = niciNvmListDirectory(handle, o, &out, &records);
    // Records go into the JSON only after a good listing, so a failed adapter leaves no
    // half-filled object behind. The verify branch adds nothing to it.
    if (status == 0 && json != nullptr) AddListJson(json, niciFormat("Adapter %u", adapter), records);
  }
  PrintLines(out, false);
  PrintLines(err, true);
  return status;
}

// A package file named with -f, read and checked before anything is shown of it.
uint32_t ReadCheckedPackage(const char* file, NicPackage* package) {
  // On success the package is left filled for the caller. On failure the detailed reason is
  // printed first, then a general line, and the check's status is reduced to one of three command
  // codes: not opened, unsupported, or failed verification.
  PackageFileCheck check = zclCheckPackageFile(file, package);
  if (check.Status == 0) return 0;
  PrintError("%s", check.Detail.c_str());
  if (check.Status == TAMSEL_STATUS_FILE_OPEN_FAILED) {
    PrintError("Could not open the file");
    return NVM_CMD_STATUS_PKG_OPEN_FAILED;
  }
  // A wrong signature means the file is not a package of this kind, so it is reported as an
  // unsupported type. What remains after this test counts as a failed verification.
  if (check.Status == TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE) {
    PrintError("Unsupported file type");
    return NVM_CMD_STATUS_PKG_UNSUPPORTED;
  }
  PrintError("Package verification failed");
  return NVM_CMD_STATUS_PKG_VERIFY_FAILED;
}

// --list -f and --verify -f: each package file is checked; --list then lists its items.
uint32_t RunPackageListOrVerify(const NvmArgs& a, bool verify) {
  // One JSON object gathers all packages and is handed over after the loop. The first bad file
  // ends the command: later files are not read, and the listings collected so far do not reach the
  // JSON output, though their text has already been printed.
  JSON_NODE json = zclJsonNewObject("nvmlist", "nvmlist");
  for (uint32_t i = 0; i < a.Files.Count; ++i) {
    const char* file = a.Files.PtrItems[i];
    // Made afresh for each file, so nothing carries over from the previous one, and it outlives
    // the use of its bytes in the listing below.
    NicPackage package;
    uint32_t status = ReadCheckedPackage(file, &package);
    if (status != 0) return status;
    // For --verify the check just made is the whole job, so the loop moves on without listing
    // items.
    if (verify) {
      PrintText("%s: Package verification successful\n", file);
      continue;
    }
    NvmListOptions o;
    o.Detail = a.Verbose ? 2 : 1;
    std::string out;
    std::vector<NvmListRecord> records;
    status = niciPkgListItems(package.Bytes(), o, &out, &records);
    // The heading and the text come out before the status is tested, so a listing that breaks off
    // still shows which file it belongs to.
    PrintText("\n%s: %s\n", "Package File", file);
    PrintLines(out, false);
    if (status != 0) {
      PrintError("Nvm list command failed.");
      return status;
    }
    // The loop index starts at zero, so one is added: the first file is titled "Package 1".
    AddListJson(&json, niciFormat("Package %u", i + 1), records);
  }
  if (gJsonEnabled && !verify) zclJsonAddCollection(&json);
  return 0;
}

// --view -f: the description of each package file, its records filtered by --type.
uint32_t RunPackageView(const NvmArgs& a) {
  // Stays -1 when no type is chosen. The variable is a signed 32-bit number so that -1 cannot
  // collide with a real type, which may be any 16-bit value from 0 to 65535.
  int32_t filter = -1;
  // "all" is handled before the name lookup and leaves the filter unset, just like leaving out
  // --type. An unknown name stops the command before any file is opened.
  if (a.Type && a.TypeText != nullptr && strcasecmp(a.TypeText, "all") != 0) {
    uint16_t type = 0;
    if (niciNvmDirTypeFromName(a.TypeText, &type) != 0) {
      PrintError("Invalid nvm directory type. Please provide valid nvm directory type.");
      return TAMSEL_STATUS_INVALID_PARAMETER;
    }
    filter = type;
  }
  for (uint32_t i = 0; i < a.Files.Count; ++i) {
    const char* file = a.Files.PtrItems[i];
    NicPackage package;
    uint32_t status = ReadCheckedPackage(file, &package);
    if (status != 0) return status;
    PackageDescription view;
    // The status is kept until the end of the pass: text, log, errors and JSON fields are all put
    // out first, so a package that fails halfway still shows what was found.
    status = niciPkgDescribe(package.Bytes(), a.Verbose ? 2 : 1, filter, &view);
    PrintLines(view.Text, false);
    // The log goes to the debug output, apart from the description meant for the user.
    for (const std::string& line : niciTextLines(view.Log)) PrintDebug("%s\n", line.c_str());
    PrintLines(view.Errors, true);
    // Each file gets its own "pkginfo" object, added at once. A failure in a later file therefore
    // does not take back the earlier ones, unlike the single object in RunPackageListOrVerify.
    if (gJsonEnabled) {
      JSON_NODE info = zclJsonNewObject("pkginfo", "pkginfo");
      {
        JsonFieldPrinter json(&info);
        json.Row("Package File", file);
        for (const auto& [key, value] : view.Fields) json.Row(key.c_str(), value);
      }
      zclJsonAddCollection(&info);
    }
    if (status != 0) {
      PrintError("Package '%s' view error: %s", file, TamselStatusName(status).c_str());
      return status;
    }
  }
  return 0;
}

// Common body of --list and --verify. With -f the work is done on files alone and the device
// pointer is not touched, so it may be null on that path.
uint32_t RunListOrVerify(const NvmArgs& a, NicDevice* selected, bool verify) {
  if (a.File) return RunPackageListOrVerify(a, verify);
  // Tests a single selected device before any NVM access. A null selection passes by this test and
  // is left to zclRunOnTargets to resolve.
  if (selected != nullptr && selected->PtrDeviceInfo->HealthState == ZCL_HEALTH_NOT_OPERATIONAL) {
    PrintError("Controller is not operational.");
    PrintError(verify ? "verify command will not be supported." : "Getting nvmlist information will not be supported.");
    return ZCL_HEALTH_NOT_OPERATIONAL;
  }
  JSON_NODE json = zclJsonNewObject("nvmlist", "nvmlist");
  // The lambda runs inside this call, so capturing the local JSON object by reference is sound;
  // every adapter visited adds its listing to that one object.
  uint32_t status = zclRunOnTargets(selected, [&](NicDevice* device, bool eachAdapter) {
    const TamselDeviceInfo* info = device->PtrDeviceInfo;
    if (eachAdapter) PrintLine("------------");
    // When several adapters are walked, the dashed line already sets them apart, so the blank line
    // before the name is printed only for a single device.
    PrintText(eachAdapter ? "%s: %s\n" : "\n%s: %s\n", "Device Interface Name", info->InterfaceName);
    return ListOrVerifyDevice(info->ProductHandle, verify, a.Verbose, info->AdapterNumber, &json);
  });
  if (status != 0) {
    PrintError(verify ? "Nvm verify command failed." : "Nvm list command failed.");
    return status;
  }
  if (gJsonEnabled && !verify) zclJsonAddCollection(&json);
  return 0;
}

// Table handlers receive only the arguments and the device, so these two wrappers supply the flag
// that tells listing from verifying.
uint32_t RunList(const NvmArgs& a, NicDevice* device) { return RunListOrVerify(a, device, false); }
uint32_t RunVerify(const NvmArgs& a, NicDevice* device) { return RunListOrVerify(a, device, true); }

// Chooses between package files and devices as RunListOrVerify does. The second lambda argument is
// ignored because no adapter headings are printed here.
uint32_t RunViewOnTargets(const NvmArgs& a, NicDevice* selected) {
  if (a.File) return RunPackageView(a);
  return zclRunOnTargets(selected, [&](NicDevice* device, bool) { return RunView(a, device); });
}

uint32_t RunDump(const NvmArgs& a, NicDevice* device) {
  PrintLine("Executing nvmdump. Please wait...");
  // An omitted offset or length is passed as 0, and the last argument tells whether a length was
  // given at all. With "-o 0x0 --length 0x10" the call gets 0, 16 and true; without --length it
  // gets 0, 0 and false, which keeps an omitted length distinct from a typed zero.
  uint32_t status = niciNvmDumpOperations(Handle(device), a.Files.PtrItems[0], a.Offset ? a.OffsetValue : 0,
                                          a.Length ? a.LengthValue : 0, a.Length != 0);
  if (status != 0) {
    PrintError("Nvm --dump command failed.");
    return NVM_CMD_STATUS_DUMP_FAILED;
  }
  PrintLine("%s", "");
  PrintLine("NVM dump operation successful");
  return 0;
}

// --optionhelp NAME[,NAME...]: the detailed help of each option from the catalogue. An unknown
// entry is reported and the others are still shown; the command returns the first failure.
uint32_t RunOptionHelp(const NvmArgs& a, NicDevice* device) {
  // Options depend on the chip, so both the name lookup and the help text are given this bit. The
  // device must be present here, as its information is read straight away.
  const uint32_t chipBit = niciNvmChipBit(device->PtrDeviceInfo->ChipGeneration);
  const std::string text = a.OptionHelpText != nullptr ? a.OptionHelpText : "";
  JSON_NODE json = zclJsonNewObject("optionhelp", "optionhelp");
  uint32_t result = 0;
  bool first = true;
  size_t start = 0;
  // Cuts the text at each comma. For "ab,cd" the first pass finds the comma at 2, takes "ab" and
  // moves start to 3; the second finds none, takes "cd" and leaves the loop. After a trailing
  // comma start equals the text's length, which substr allows, and the last entry is empty.
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string entry = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Entries as long as an option text may not be are not looked up at all.
    if (entry.size() < 255) {
      const NvmOptionRow* row = nullptr;
      if (niciNvmResolveOption(entry.c_str(), chipBit, NVM_OPTION_CALLER_USER, &row) != 0) {
        PrintError("Unknown or Unsupported nvm option. Use 'nvm --getoption' to list all valid nvm option.");
        // Only the first failure is kept, and the loop goes on, so one wrong name does not hide
        // the help of the names after it.
        if (result == 0) result = NVM_CMD_STATUS_OPTION_UNSUPPORTED;
      } else if (gJsonEnabled) {
        // A new printer is made per entry over the same node, so each option becomes an object in
        // it, keyed by the catalogue's name and not by what was typed.
        JsonFieldPrinter out(&json);
        out.Begin(row->Name);
        niciNvmGetSetOptionsDetailedHelp(*row, chipBit, out);
        out.End();
      } else {
        // The blank line separates options that were shown. The flag is cleared only here, so an
        // unknown name at the front of the list does not cause a leading blank line.
        if (!first) PrintLine("%s", "");
        first = false;
        TextFieldPrinter out;
        niciNvmGetSetOptionsDetailedHelp(*row, chipBit, out);
      }
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Added even when some names failed, so the help that was found is still delivered along with
  // the error status.
  if (gJsonEnabled) zclJsonAddCollection(&json);
  return result;
}


// Declared ahead because of a circle: kOptions names this handler, kNvm holds kOptions, and the
// handler's body prints kNvm.
uint32_t RunHelp(const NvmArgs&, NicDevice* device);

const char* const kDescription[] = {
    "NVM configuration option of a device",
    "This command provides :",
    "- Display the current settings of the NVM configuration.",
    "- Configure the current settings of the NVM configuration.",
    "- Save the current settings of the NVM configuration.",
};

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

// The options in help order.
constexpr NvmOption kOptions[] = {
    {.Long = "--getoption", .Short = "-g", .Kind = OPTION_KIND_OPTIONAL_STRING, .Given = &NvmArgs::GetOption,
     .Text = &NvmArgs::GetOptionText, .Help = "Get NVM configuration option of a device.", .Operation = true,
     .Handler = nicNvmRunGetOption,
     .SyntaxGroup = 12, .Syntax = "nvm -g|--getoption <option name> [--scope <scope index>] [-d|--default]",
     .Companions = {&NvmArgs::Scope, &NvmArgs::Default}},
    {.Long = "--setoption", .Short = "-s", .Kind = OPTION_KIND_STRING, .Given = &NvmArgs::SetOption,
     .Text = &NvmArgs::SetOptionText, .Help = "Set NVM configuration option of a device.", .Operation = true,
     .Handler = nicNvmRunSetOption, .WritesNvm = true,
     .SyntaxGroup = 13, .Syntax = "nvm -s|--setoption <option names with comma separated>",
     .SyntaxMore = "-v|--value <option value with comma separated> [--scope <scope index>] [-d|--default]",
     .Companions = {&NvmArgs::Value, &NvmArgs::Scope, &NvmArgs::Default}},
    {.Long = "--value", .Short = "-v", .Kind = OPTION_KIND_OPTIONAL_STRING, .Given = &NvmArgs::Value,
     .Text = &NvmArgs::ValueText, .Help = "The value for the specified option. Value can be in hex or decimal format"},
    {.Long = "--scope", .Kind = OPTION_KIND_OPTIONAL_STRING, .Given = &NvmArgs::Scope, .Text = &NvmArgs::ScopeText,
     .Help = "The scope can be either of 'function' or 'port' index."},
    {.Long = "--restore_factory_defaults", .Short = "-F", .Given = &NvmArgs::RestoreDefaults,
     .Help = "Restores NVM configuration to factory defaults.", .Families = FAMILY_MASK_FROM_BELMOT, .Operation = true,
     .Handler = nicNvmRunRestoreDefaults, .WritesNvm = true,
     .SyntaxGroup = 5, .Syntax = "nvm -F|--restore_factory_defaults [-k |--link] [--silent]",
     .Companions = {&NvmArgs::Link, &NvmArgs::Silent}},
    {.Long = "--link", .Short = "-k", .Given = &NvmArgs::Link,
     .Help = "Restores link NVM configuration to factory defaults.", .Families = FAMILY_MASK_FROM_BELMOT},
    {.Long = "--remove_onboard_config", .Given = &NvmArgs::RemoveOnboard,
     .Help = "Removes onboard and system configuration so defaults follow factory only.",
     .Families = FAMILY_MASK_FROM_BELMOT, .Operation = true, .Handler = nicNvmRunRemoveOnboard, .WritesNvm = true, .SyntaxGroup = 6,
     .Syntax = "nvm --remove_onboard_config"},
    {.Long = "--default", .Short = "-d", .Given = &NvmArgs::Default,
     .Help = "Query or Configure the factory default value of the NVM configuration option.",
     .Families = FAMILY_MASK_FROM_BELMOT},
    {.Long = "--dir_read", .Short = "-r", .Given = &NvmArgs::DirRead,
     .Help = "Read the NVM item data and write its contents to a file.", .Operation = true, .Handler = RunDirRead,
     .SyntaxGroup = 8, .Syntax = "nvm -r|--dir_read -f <file name>  -t|--type <nvm directory name>",
     .Requires = {&NvmArgs::File, &NvmArgs::Type}},
    {.Long = "--dir_write", .Short = "-w", .Given = &NvmArgs::DirWrite,
     .Help = "Create or overwrite NVM data item with a file.", .Operation = true, .Handler = RunDirWrite, .WritesNvm = true,
     .SyntaxGroup = 9, .Syntax = "nvm -w|--dir_write -f <file name>  -t|--type <nvm directory name>",
     .Requires = {&NvmArgs::File, &NvmArgs::Type}},
    {.Long = "--saveoptions", .Short = "-S", .Given = &NvmArgs::SaveOptions,
     .Help = "Save NVM configuration options on the device to a file.",
     .HelpMore = "Only the end user access NVM configuration options are saved.", .Operation = true,
     .Handler = nicNvmRunSaveOptions,
     .SyntaxGroup = 10, .Syntax = "nvm -S|--saveoptions -f <file name>", .Requires = {&NvmArgs::File}},
    {.Long = "--listoptions", .Short = "-L", .Given = &NvmArgs::ListOptions,
     .Help = "Displays current and default NVM configuration options of a device.",
     .Families = FAMILY_MASK_FROM_BELMOT, .Operation = true, .Handler = nicNvmRunListOptions, .SyntaxGroup = 15,
     .Syntax = "nvm -L|--listoptions --diff",
     .Companions = {&NvmArgs::Diff}},
    {.Long = "--diff", .Given = &NvmArgs::Diff,
     .Help = "Displays the difference between current and default NVM configuration options of a device.",
     .Families = FAMILY_MASK_FROM_BELMOT},
    {.Long = "--optionhelp", .Short = "-O", .Kind = OPTION_KIND_STRING, .Given = &NvmArgs::OptionHelp,
     .Text = &NvmArgs::OptionHelpText, .Help = "Detailed help for the NVM configuration option.", .Operation = true,
     .Handler = RunOptionHelp, .SyntaxGroup = 11, .Syntax = "nvm -O|--optionhelp <option name>"},
    {.Long = "--sync", .Short = "-n", .Given = &NvmArgs::Sync,
     .Help = "Synchronize SBI, SRT and CRT Primary and Secondary FW images.", .Operation = true,
     .Handler = nicNvmRunSync, .WritesNvm = true, .SyntaxGroup = 4,
     .Syntax = "nvm -n|--sync"},
    {.Long = "--silent", .Given = &NvmArgs::Silent, .Help = "Silent option. Do not prompt for user messages."},
    {.Long = "--defrag", .Short = "-D", .Given = &NvmArgs::Defrag,
     .Help = "This option is used to reduce the fragmentation of the nvm.", .Operation = true, .Handler = RunDefrag, .WritesNvm = true,
     .SyntaxGroup = 7, .Syntax = "nvm -D|--defrag"},
    {.Long = "--list", .Short = "-l", .Given = &NvmArgs::List,
     .Help = "Display the NVM components and its associated version details.", .Operation = true, .Handler = RunList,
     .Offline = true, .SyntaxGroup = 2, .Syntax = "nvm -l|--list [-V] [-f <firmware package file name>]",
     .Companions = {&NvmArgs::Verbose, &NvmArgs::File}},
    {.Long = "--view", .Given = &NvmArgs::View, .Help = "View the NVM item data.", .Operation = true,
     .Handler = RunViewOnTargets, .Offline = true, .SyntaxGroup = 1,
     .Syntax = "nvm --view [-V] [-f <firmware package file name>] [-t|--type <nvm directory name>]",
     .Companions = {&NvmArgs::Verbose, &NvmArgs::File, &NvmArgs::Type}, .WithText = {&NvmArgs::Type}},
    {.Long = "--verify", .Given = &NvmArgs::Verify, .Help = "Verify packages & NVM.", .Operation = true,
     .Handler = RunVerify, .Offline = true, .SyntaxGroup = 3,
     .Syntax = "nvm --verify [-V] [-f <firmware package file name>]",
     .Companions = {&NvmArgs::Verbose, &NvmArgs::File}},
    {.Long = "--type", .Short = "-t", .Kind = OPTION_KIND_OPTIONAL_STRING, .Given = &NvmArgs::Type,
     .Text = &NvmArgs::TypeText, .Help = "Input NVM directory name string."},
    {.Short = "-V", .Given = &NvmArgs::Verbose, .Help = "Verbosity."},
    {.Short = "-f", .Kind = OPTION_KIND_STRING_LIST, .Given = &NvmArgs::File, .List = &NvmArgs::Files,
     .Help = "Input file name."},
    {.Long = "--cfg", .Given = &NvmArgs::Cfg,
     .Help = "This option is used to backup only the nvm config and is applicable only with --backup option."},
    {.Long = "--backup", .Short = "-b", .Given = &NvmArgs::Backup, .Help = "Backup NVM contents to a file.",
     .Operation = true, .Handler = nicNvmRunBackup, .SyntaxGroup = 14, .Syntax = "nvm -b|--backup [--cfg]", .Companions = {&NvmArgs::Cfg}},
    {.Long = "--dump", .Given = &NvmArgs::Dump,
     .Help = "This command extracts the NVRAM content and performs a raw dump into,",
     .HelpMore = "the file specified by user.", .Operation = true, .Handler = RunDump, .SyntaxGroup = 16,
     .Syntax = "nvm --dump <-o|--offset> <val> <--length> <val> -f <filename>",
     .Companions = {&NvmArgs::Offset, &NvmArgs::Length}, .Requires = {&NvmArgs::File}},
    {.Long = "--offset", .Short = "-o", .Kind = OPTION_KIND_HEX, .Given = &NvmArgs::Offset,
     .Number = &NvmArgs::OffsetValue, .Help = "Offset value in hex."},
    {.Long = "--length", .Kind = OPTION_KIND_HEX, .Given = &NvmArgs::Length, .Number = &NvmArgs::LengthValue,
     .Help = "Number of bytes (in hex) to dump (multiple of 4)."},
    {.Long = "--help", .Short = "-h", .Given = &NvmArgs::Help, .Help = "prints the nvm help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
// Checks the table during the build, so a row that breaks its rules does not compile. Rows with
// Operation set carry a Handler; the rest are modifiers, which operation rows name under
// Companions or Requires. A modifier added for an operation has to be named there too. Fields in a
// row must follow their declared order, as C++ demands of designated initializers.
static_assert(zclCommandTableIsSound<NvmArgs>(kOptions));

// These two are declared early for the same reason as RunHelp: kNvm stores them, and the body of
// ValidateOptions uses kNvm.
uint32_t ValidateOptions(const NvmArgs& a, const NvmOption** operation);
uint32_t Offline(const NvmOption& operation);

// Ties together the help texts, the option table, the syntax error code with its message, and the
// two callbacks. The three public functions at the end all work from this constant.
const COMMAND_DESC<NvmArgs> kNvm = {
    {"nvm", kDescription, kExamples}, kOptions, NVM_CMD_STATUS_INVALID_SYNTAX, "Nvm command has invalid syntax.",
    ValidateOptions, Offline,
};

// The device is passed on without being examined, which suits a row marked Offline.
uint32_t RunHelp(const NvmArgs&, NicDevice* device) {
  zclPrintCommandHelp(kNvm, device);
  return 0;
}

// The checks with messages of their own come first, in this order; any other combination an
// operation does not accept is plain invalid syntax.
uint32_t ValidateOptions(const NvmArgs& a, const NvmOption** operation) {
  const uint32_t operations = zclGivenOperations(kNvm, a, operation);
  if (a.Diff && !a.ListOptions) {
    PrintError("Invalid syntax. '--diff' should be combined with '--listoptions'");
    return NVM_CMD_STATUS_DIFF_WITHOUT_LIST;
  }
  if (operations == 0) return NVM_CMD_STATUS_INVALID_SYNTAX;
  if (operations > 1) {
    PrintError("Invalid syntax. Multiple operations specified.");
    return NVM_CMD_STATUS_INVALID_SYNTAX;
  }
  if (a.Help) return 0;
  if (a.GetOption && a.Value) {
    PrintError("Invalid syntax. '--value' cannot be combined with '--getoption'.");
    return NVM_CMD_STATUS_VALUE_WITH_GET;
  }
  if (a.Scope && !a.GetOption && !a.SetOption) {
    PrintError("Invalid syntax. '--scope' requires a valid '--getoption' or '--setoption' value.");
    return NVM_CMD_STATUS_SCOPE_WITHOUT_OPERATION;
  }
  if (a.Scope && a.ScopeText == nullptr) {
    PrintError("Invalid syntax. '--scope' should have a valid value.");
    return NVM_CMD_STATUS_SCOPE_WITHOUT_VALUE;
  }
  if (a.Scope && a.GetOption && a.GetOptionText == nullptr) {
    PrintError("Invalid syntax. '--getoption' should have valid value.");
    return NVM_CMD_STATUS_GET_WITHOUT_NAME;
  }
  if (a.SetOption && !a.Default && !a.Value) {
    PrintError("Invalid syntax. '--value' is a mandatory argument.");
    return NVM_CMD_STATUS_VALUE_MISSING;
  }
  if (a.SetOption && a.Default && a.Value) return NVM_CMD_STATUS_INVALID_SYNTAX;
  if (!zclCompanionsFit(kNvm, a, **operation)) return NVM_CMD_STATUS_INVALID_SYNTAX;
  return 0;
}

// Gives the status for an operation asked for in offline mode. Defragmentation is recognised by
// its Given member, not by its name, and gets the plain syntax code without the message below.
uint32_t Offline(const NvmOption& operation) {
  if (operation.Given == &NvmArgs::Defrag) return NVM_CMD_STATUS_INVALID_SYNTAX;
  PrintError("For nvm command, only '--view', '--list' and '--verify' options are supported in offline mode.");
  return NVM_CMD_STATUS_OFFLINE;
}

}  // namespace

VELMAR_COMMAND(nicNvm, kNvm)
