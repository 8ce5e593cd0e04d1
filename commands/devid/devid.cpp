// The devid command: the PCI identities a package file targets, then those of the selected
// adapter or of every adapter. Each row is named once and printed as text and, with JSON output,
// into the "devid" object.
#include <cstring>
#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/common/command_targets.h"
#include "commands/common/package_files.h"
#include "commands/handlers.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/update/nic_package.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

// Prints PCI identities in two stages: first the targets of the package files in the order given,
// then the ids of the adapters. Both stages write through a walk that runs once for text and, with
// JSON output on, a second time into a single shared object, which is added to the document when
// the command ends. A package that is not sound stops the command before any adapter is shown. A
// call without options goes straight to this work, while other calls pass through the option table
// and its validator.
struct DevidArgs {
  uint8_t File, Help;
  OPTION_LIST Files;
};
using DevidOption = COMMAND_OPTION<DevidArgs>;

uint32_t RunDevid(const DevidArgs& a, NicDevice* device);
uint32_t RunHelp(const DevidArgs& a, NicDevice* device);

const char* const kDescription[] = {
    "Query Korvane device id's.",
    "This command shows the PCI IDs a firmware package file targets and the PCI IDs of the adapters.",
};
const char* const kExamples[] = {"devid -f firmware.pkg", "-i 1 devid"};

// "-f" is the one operation: devid without files still runs it (the adapters alone).
constexpr DevidOption kOptions[] = {
    {.Short = "-f", .Kind = OPTION_KIND_STRING_LIST, .Given = &DevidArgs::File, .List = &DevidArgs::Files,
     .Help = "Firmware package file(s) whose target PCI IDs are shown.", .Operation = true, .Handler = RunDevid,
     .Offline = true, .SyntaxGroup = 1, .Syntax = "devid [-f <firmware package file> ...]"},
    {.Long = "--help", .Short = "-h", .Given = &DevidArgs::Help, .Help = "prints the devid help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
// Checked while compiling, so a faulty row stops the build.
static_assert(zclCommandTableIsSound<DevidArgs>(kOptions));

uint32_t Validate(const DevidArgs& a, const DevidOption** operation);
// Prints nothing of its own. Both rows above are marked Offline, as package files can be read and
// help printed without a selected adapter.
uint32_t Offline(const DevidOption&) { return ZCL_STATUS_INVALID_SYNTAX; }

const COMMAND_DESC<DevidArgs> kDevid = {
    {"devid", kDescription, kExamples}, kOptions, ZCL_STATUS_INVALID_SYNTAX, "Devid command has invalid syntax.",
    Validate, Offline,
};

uint32_t Validate(const DevidArgs& a, const DevidOption** operation) {
  const uint32_t operations = zclGivenOperations(kDevid, a, operation);
  // Help must stand alone: "devid -f a.pkg --help" counts two operations and is refused.
  if (a.Help) return operations == 1 ? 0 : ZCL_STATUS_INVALID_SYNTAX;
  *operation = &kOptions[0];
  // The operation is set to the first row even if -f was not given, so the -f row has to stay at
  // index 0 of kOptions.
  return 0;
}

uint32_t RunHelp(const DevidArgs&, NicDevice* device) {
  zclPrintCommandHelp(kDevid, device);
  return 0;
}

// Runs one walk through a printer: text always, JSON when the document is on.
template <typename Walk>
void PrintBoth(JSON_NODE* json, Walk walk) {
  TextFieldPrinter text;
  // The walk runs twice when JSON is on, so it should do nothing but print; a counter changed
  // inside it would advance twice.
  walk(static_cast<FieldPrinter&>(text));
  if (gJsonEnabled) {
    JsonFieldPrinter j(json);
    walk(static_cast<FieldPrinter&>(j));
  }
}

// A file that cannot be read or is not a package ends the command with this status, which leaves
// the program as 0x0C000001 like a syntax error but is reported as what it is, without the help.
constexpr uint32_t kDevidFileFailed = TAMSEL_STATUS_FAILED;

uint32_t RunDevid(const DevidArgs& a, NicDevice* selected) {
  JSON_NODE json = zclJsonNewObject("devid", "devid");
  for (uint32_t i = 0; a.File && i < a.Files.Count; ++i) {
    const char* file = a.Files.PtrItems[i];
    const PackageTargets targets = zclReadPackageTargets(file);
    // A file that cannot be read or verified ends the command; later files are left unread.
    if (!targets.Readable) {
      PrintText("%2s %s  : %s\n", " ", "Package File", file);
      PrintError("%s firmware file read error.", file);
    } else {
      PrintBoth(&json, [&](FieldPrinter& p) {
        zclPrintPackageTargets(file, i + 1, targets, p);
        return true;
      });
    }
    if (!targets.Sound) {
      if (gJsonEnabled) zclJsonAddCollection(&json);
      return kDevidFileFailed;
    }
  }
  if (selected != nullptr) PrintText("Adapter #%d :\n", selected->PtrDeviceInfo->AdapterNumber);
  zclRunOnTargets(selected, [&](NicDevice* device, bool) {
    const TamselDeviceInfo* info = device->PtrDeviceInfo;
    PrintLine("------------");
    const std::string key = niciFormat("Adapter %u", info->AdapterNumber);
    PrintBoth(&json, [&](FieldPrinter& p) {
      if (p.Json()) p.Begin(key.c_str());
      zclPrintAdapterPciIds(info, p);
      if (p.Json()) p.End();
      return true;
    });
    return 0u;
  });
  if (gJsonEnabled) zclJsonAddCollection(&json);
  return 0;
}

// A "-f" without a file is refused before the table sees the words; no words show every
// adapter's IDs.
uint32_t RunWords(uint32_t wordCount, char** words) {
  if (!zclPackageFilesGiven(wordCount, words, "devid")) return ZCL_STATUS_INVALID_SYNTAX;
  if (wordCount <= 1) return RunDevid(DevidArgs{}, gPtrCurrentDevice);
  return zclRunCommand(kDevid, gPtrCurrentDevice, wordCount, words);
}

}  // namespace

VELMAR_COMMAND_RUN_BY(nicDevid, kDevid, RunWords)
