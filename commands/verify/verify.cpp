// The verify command: checks package files and the NVM items of the adapters. With files and no
// selected adapter only the files are checked; otherwise the selected adapter, or each adapter,
// has its NVM verified too.
#include <cstring>
#include <string>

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
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

// Each flag is set through its Given pointer in kOptions, and Files takes the names after -f. A
// value-initialised VerifyArgs is a valid request: no files and detail 0, as nicVerifyCommand
// passes for a bare verify.
struct VerifyArgs {
  uint8_t File, Verbose1, Verbose2, Verbose3, Help;
  OPTION_LIST Files;
};
using VerifyOption = COMMAND_OPTION<VerifyArgs>;

// Declared ahead of kOptions, which stores their addresses; RunHelp in turn needs kVerify, which
// is built from kOptions.
uint32_t RunVerify(const VerifyArgs& a, NicDevice* device);
uint32_t RunHelp(const VerifyArgs& a, NicDevice* device);

const char* const kDescription[] = {
    "Verify FW packages & NVM",
    "This command verifies firmware package files and the NVM items of the adapters.",
};
const char* const kExamples[] = {
    "verify -f firmware.pkg",
    "-i 1 verify -vv",
};

// "-f" is the one operation: verify without files still runs it (the NVM check alone).
constexpr VerifyOption kOptions[] = {
    {.Short = "-f", .Kind = OPTION_KIND_STRING_LIST, .Given = &VerifyArgs::File, .List = &VerifyArgs::Files,
     .Help = "Firmware package file(s) to verify.", .Operation = true, .Handler = RunVerify, .Offline = true,
     .SyntaxGroup = 1, .Syntax = "verify [-v|-vv|-vvv] [-f <firmware package file> ...]",
     .Companions = {&VerifyArgs::Verbose1, &VerifyArgs::Verbose2, &VerifyArgs::Verbose3}},
    {.Short = "-v", .Given = &VerifyArgs::Verbose1, .Help = "Detail level 1: list the NVM items first."},
    {.Short = "-vv", .Given = &VerifyArgs::Verbose2, .Help = "Detail level 2."},
    {.Short = "-vvv", .Given = &VerifyArgs::Verbose3, .Help = "Detail level 3."},
    {.Long = "--help", .Short = "-h", .Given = &VerifyArgs::Help, .Help = "prints the verify help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
static_assert(zclCommandTableIsSound<VerifyArgs>(kOptions));

uint32_t Validate(const VerifyArgs& a, const VerifyOption** operation);
uint32_t Offline(const VerifyOption&) { return ZCL_STATUS_INVALID_SYNTAX; }

const COMMAND_DESC<VerifyArgs> kVerify = {
    {"verify", kDescription, kExamples}, kOptions, ZCL_STATUS_INVALID_SYNTAX, "Verify command has invalid syntax.",
    Validate, Offline,
};

// Help must be the only operation, so -h together with -f is refused. Other lines become the -f
// operation even when -f is absent, which is how "verify -vv" reaches RunVerify. This relies on
// the -f entry staying first in kOptions.
uint32_t Validate(const VerifyArgs& a, const VerifyOption** operation) {
  const uint32_t operations = zclGivenOperations(kVerify, a, operation);
  if (a.Help) return operations == 1 ? 0 : ZCL_STATUS_INVALID_SYNTAX;
  *operation = &kOptions[0];
  // The detail flags are checked against the companions of the -f entry, whether or not -f was
  // typed.
  return zclCompanionsFit(kVerify, a, **operation) ? 0 : ZCL_STATUS_INVALID_SYNTAX;
}

uint32_t RunHelp(const VerifyArgs&, NicDevice* device) {
  zclPrintCommandHelp(kVerify, device);
  return 0;
}

// Checks the files first, then the NVM. A null selected means no adapter was chosen: with files
// the run ends after them, without files it goes over each adapter. A failed file does not stop
// the NVM check.
uint32_t RunVerify(const VerifyArgs& a, NicDevice* selected) {
  // Refused before a file is looked at, so a selected adapter in this state also blocks the
  // package check of -f.
  if (selected != nullptr && selected->PtrDeviceInfo->HealthState == ZCL_HEALTH_NOT_OPERATIONAL) {
    PrintError("Controller is not operational.");
    PrintDebug("verify command will not be supported.");
    return ZCL_STATUS_VERIFY_NOT_OPERATIONAL;
  }
  // The highest level given wins: -v together with -vvv gives 3.
  const uint32_t detail = a.Verbose3 ? 3 : a.Verbose2 ? 2 : a.Verbose1 ? 1 : 0;
  JSON_NODE json = zclJsonNewObject("verify", "verify");
  bool fileFailed = false;
  {
    // The printer writes into json and lives only in this block, so it is gone before the adapter
    // pairs are added to json directly.
    JsonFieldPrinter out(&json);
    if (a.File) out.BeginArray("packages");
    // The loop goes on past a bad file, so each file gets its own verdict; one failure is enough
    // to set fileFailed.
    for (uint32_t i = 0; a.File && i < a.Files.Count; ++i) {
      const char* file = a.Files.PtrItems[i];
      PackageFileCheck check = zclCheckPackageFile(file);
      if (check.Status == 0) {
        PrintText("%s: Package verification successful\n", file);
        out.Element(niciFormat("%s: Package verification successful", file));
        continue;
      }
      fileFailed = true;
      if (check.Status == TAMSEL_STATUS_FILE_OPEN_FAILED) PrintDebug("Could not open the file: %s\n", file);
      if (check.Status == TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE) PrintDebug("Unsupported file type\n");
      PrintError("%s", check.Detail.c_str());
      PrintError("Package verification failed for %s", file);
      out.Element(niciFormat("Package verification failed for %s: %s", file, check.Detail.c_str()));
    }
    if (a.File) out.EndArray();
  }
  uint32_t status = fileFailed ? ZCL_STATUS_VERIFY_FILE_FAILED : 0;
  if (selected == nullptr && a.File) {
    if (gJsonEnabled) zclJsonAddCollection(&json);
    return status;
  }
  const uint32_t nvm = zclRunOnTargets(selected, [&](NicDevice* device, bool eachAdapter) {
    const TamselDeviceInfo* info = device->PtrDeviceInfo;
    if (eachAdapter) {
      PrintLine("------------");
      PrintText("%s: %s\n", "Device Interface Name", info->InterfaceName);
      PrintLine(" ");
    } else {
      PrintText("\n%s: %s\n", "Device Interface Name", info->InterfaceName);
    }
    std::string out, err;
    uint32_t result = niciNvmVerify(info->ProductHandle, 0, detail, &out, &err);
    // Both texts are printed before result is looked at, so what a failing check wrote is still
    // shown.
    zclPrintTextLines(out, false);
    zclPrintTextLines(err, true);
    zclJsonAddPair(&json, "adapter", niciFormat("Adapter %u", info->AdapterNumber).c_str(),
                   result == 0 ? "All the NVM components are verified successfully" : "Nvm verify command failed.");
    return result;
  });
  if (gJsonEnabled) zclJsonAddCollection(&json);
  // An NVM failure outranks a file failure: when both happen the caller gets the NVM status, and
  // the file status is returned from here only if the NVM check passed.
  if (nvm != 0) {
    PrintError("Nvm verify command failed.");
    return TAMSEL_STATUS_NIC_NVM_VERIFY_FAILED;
  }
  return status;
}

// A "-f" without a file is refused before the table sees the words; no words verify every
// adapter.
uint32_t RunWords(uint32_t wordCount, char** words) {
  if (!zclPackageFilesGiven(wordCount, words, "verify")) return ZCL_STATUS_INVALID_SYNTAX;
  if (wordCount <= 1) return RunVerify(VerifyArgs{}, gPtrCurrentDevice);
  return zclRunCommand(kVerify, gPtrCurrentDevice, wordCount, words);
}

}  // namespace

VELMAR_COMMAND_RUN_BY(nicVerify, kVerify, RunWords)
