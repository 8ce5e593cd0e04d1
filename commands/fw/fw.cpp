// The fw command: its option table (kOptions) drives parsing, help, checks and dispatch. The
// operations live in files of their own (fw_args.h).
#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/fw/fw_args.h"
#include "commands/handlers.h"
#include "output/messages.h"
#include "output/zcl_status.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"

namespace {

using FwOption = COMMAND_OPTION<FwArgs>;

// Declared before the table because the --help row stores its address; the body needs kFw, which
// in turn needs the table.
uint32_t RunHelp(const FwArgs&, NicDevice* device);

const char* const kDescription[] = {
    "Performs Firmware operations",
    "This command provides :",
    "- Install a firmware package from files, or downloaded for the adapter.",
    "- Reset the adapter so that new firmware runs.",
    "- Show, activate, deactivate and load live patches of the running firmware.",
};

const char* const kExamples[] = {
    "fw --update -f fw_package.pkg",
    "fw --update --online",
    "fw --reset",
    "fw --reset --immediate",
    "fw --livepatch --show",
    "fw --livepatch --activate common_fw",
    "fw --livepatch --patch_update secure_fw -f livepatch.pkg",
};

constexpr FwOption kOptions[] = {
    {.Long = "--update", .Short = "-u", .Given = &FwArgs::Update, .Help = "Install a firmware package.",
     .Operation = true, .Handler = nicFwRunUpdate, .Offline = true, .WritesNvm = true, .SyntaxGroup = 1,
     .Syntax = "fw -u|--update -f <package file(s)> [-y|--yes] [--force] [-r|--recovery [-n|--no_id_check]]",
     .SyntaxMore = "fw -u|--update --online [-y|--yes] [--force]",
     .Companions = {&FwArgs::Yes, &FwArgs::Force, &FwArgs::Online, &FwArgs::Recovery, &FwArgs::NoIdCheck,
                    &FwArgs::File}},
    {.Long = "--yes", .Short = "-y", .Given = &FwArgs::Yes, .Help = "Answer yes to prompts."},
    {.Long = "--force", .Given = &FwArgs::Force,
     .Help = "Install even when the adapter is up to date; with --recovery erase the whole NVM."},
    {.Long = "--reset", .Given = &FwArgs::Reset, .Help = "Reset the adapter.", .Operation = true,
     .Handler = nicFwReset, .SyntaxGroup = 2, .Syntax = "fw --reset [--immediate]",
     .Companions = {&FwArgs::Immediate}},
    {.Long = "--immediate", .Given = &FwArgs::Immediate,
     .Help = "With --reset: reset the adapter without reloading the drivers."},
    {.Long = "--show", .Given = &FwArgs::Show, .Help = "With --livepatch: show the live patch versions."},
    {.Long = "--livepatch", .Short = "-l", .Given = &FwArgs::LivePatch, .Help = "Live patch operations.",
     .Operation = true, .Handler = nicFwLivePatch, .WritesNvm = true, .SyntaxGroup = 3,
     .Syntax = "fw -l|--livepatch --show | -a|--activate [target_fw] | -d|--deactivate [target_fw] |",
     .SyntaxMore = "-p|--patch_update [target_fw] -f <livepatch file (.pkg or .bin)>",
     .Companions = {&FwArgs::Show, &FwArgs::Activate, &FwArgs::Deactivate, &FwArgs::PatchUpdate, &FwArgs::File}},
    {.Long = "--activate", .Short = "-a", .Kind = OPTION_KIND_OPTIONAL_STRING, .Given = &FwArgs::Activate,
     .Text = &FwArgs::ActivateText, .Help = "Activate the live patch stored in the NVM.",
     .HelpMore = "target_fw: common_fw or secure_fw (vorn_fw on older adapters); none: every target."},
    {.Long = "--deactivate", .Short = "-d", .Kind = OPTION_KIND_OPTIONAL_STRING, .Given = &FwArgs::Deactivate,
     .Text = &FwArgs::DeactivateText, .Help = "Deactivate the active live patch."},
    {.Long = "--patch_update", .Short = "-p", .Kind = OPTION_KIND_OPTIONAL_STRING, .Given = &FwArgs::PatchUpdate,
     .Text = &FwArgs::PatchUpdateText, .Help = "Load a live patch file directly into the running firmware."},
    {.Long = "--online", .Given = &FwArgs::Online, .Help = "Download the firmware package for the adapter.",
     .HelpMore = "Used with --update on a selected adapter."},
    {.Long = "--recovery", .Short = "-r", .Given = &FwArgs::Recovery, .Help = "Recover the adapter and install."},
    {.Long = "--no_id_check", .Short = "-n", .Given = &FwArgs::NoIdCheck,
     .Help = "Skip the package-to-adapter identity match (recovery only)."},
    {.Long = "--file", .Short = "-f", .Kind = OPTION_KIND_STRING_LIST, .Given = &FwArgs::File,
     .List = &FwArgs::Files, .Help = "One or more package files."},
    {.Long = "--help", .Short = "-h", .Given = &FwArgs::Help, .Help = "prints the fw help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
// Evaluated by the compiler, so a table that breaks the rules of the command runner does not
// build.
static_assert(zclCommandTableIsSound<FwArgs>(kOptions));

uint32_t ValidateOptions(const FwArgs& a, const FwOption** operation);
uint32_t Offline(const FwOption& operation);

// Filled by position, with the validator before the refusal for a missing device.
const COMMAND_DESC<FwArgs> kFw = {
    {"fw", kDescription, kExamples}, kOptions, FW_CMD_STATUS_INVALID_SYNTAX, "Command 'fw' has invalid syntax.",
    ValidateOptions, Offline,
};

uint32_t RunHelp(const FwArgs&, NicDevice* device) {
  zclPrintCommandHelp(kFw, device);
  return 0;
}

// Decides between the two package sources. The order of the tests sets which message is seen when
// several rules are broken: "fw -u --online -r -n" reports the clash of --online with --recovery,
// and "fw -u --online -n -f a.pkg" reports --no_id_check.
uint32_t ValidateUpdate(const FwArgs& a) {
  if (a.Immediate || a.Show || a.Activate || a.Deactivate || a.PatchUpdate) return FW_CMD_STATUS_INVALID_SYNTAX;
  // An update needs a source, so "fw --update --force" alone is invalid syntax.
  if (!a.Online && !a.File) return FW_CMD_STATUS_INVALID_SYNTAX;
  if (a.Online && a.Recovery) {
    PrintError("online option is not supported along with recovery option.");
    return FW_CMD_STATUS_ONLINE_WITH_RECOVERY;
  }
  // Skipping the identity match is reserved for recovery, so "fw -u -f a.pkg -n" is refused while
  // adding -r makes it valid.
  if (a.NoIdCheck && (!a.Recovery || a.Online)) {
    PrintError("no_id_check is only supported with recovery option.");
    return FW_CMD_STATUS_NO_ID_CHECK_WITHOUT_RECOVERY;
  }
  // The two sources exclude each other: a downloaded package leaves no use for files named by the
  // user.
  if (a.Online && a.File) {
    PrintError("online option does not require firmware package file input");
    return FW_CMD_STATUS_ONLINE_WITH_FILES;
  }
  return 0;
}

uint32_t ValidateLivePatch(const FwArgs& a) {
  // Counts the chosen forms by adding their flags, which works as long as a given flag holds 1.
  // "--show --activate" gives 2 and a bare "--livepatch" gives 0, and both are refused.
  const int chosen = a.Show + a.Activate + a.Deactivate + a.PatchUpdate;
  if (chosen != 1) return FW_CMD_STATUS_INVALID_SYNTAX;
  // These three forms work without a package file, so a given one is refused and not silently
  // ignored.
  if ((a.Show || a.Activate || a.Deactivate) && a.File) return FW_CMD_STATUS_INVALID_SYNTAX;
  if (a.PatchUpdate && !a.File) return FW_CMD_STATUS_INVALID_SYNTAX;
  // --file takes a list because --update accepts several packages, but a live patch is loaded from
  // one file. Two names get this message, and an empty list falls to the plain syntax error below.
  if (a.PatchUpdate && a.Files.Count > 1) {
    PrintError("Invalid parameter value, multiple files not supported for single device update");
    return ZCL_STATUS_OPTION_SYNTAX;
  }
  if (a.PatchUpdate && a.Files.Count == 0) return FW_CMD_STATUS_INVALID_SYNTAX;
  return 0;
}

// Runs from the general to the particular: one operation, help, the state of the controller, the
// options the operation accepts, then the rules of its own form. The first failure decides the
// status.
uint32_t ValidateOptions(const FwArgs& a, const FwOption** operation) {
  // The call also sets operation, which is dereferenced at the companion check. Leaving on any
  // count but 1 keeps that use to the case of one chosen row.
  if (zclGivenOperations(kFw, a, operation) != 1) return FW_CMD_STATUS_INVALID_SYNTAX;
  // Help leaves before the health test, so it is printed for a controller that is not operational
  // too.
  if (a.Help) return 0;
  const NicDevice* device = gPtrCurrentDevice;
  // --update is let through so that firmware can still be installed on a controller that is not
  // operational, while --reset and --livepatch are refused. With no device selected there is no
  // health to read, and the test is skipped.
  if (!a.Update && device != nullptr && device->PtrDeviceInfo->HealthState == ZCL_HEALTH_NOT_OPERATIONAL) {
    PrintError("Invalid 'fw' request. Controller is not operational.");
    return FW_CMD_STATUS_NOT_OPERATIONAL;
  }
  // Comes after the health test, so on a controller that is not operational "fw --reset --show"
  // reports the controller and not the syntax.
  if (!zclCompanionsFit(kFw, a, **operation)) return FW_CMD_STATUS_INVALID_SYNTAX;
  if (a.Update) return ValidateUpdate(a);
  if (a.LivePatch) return ValidateLivePatch(a);
  // Reached by --reset, whose single companion --immediate has no further rules.
  return 0;
}

// Concerns --reset and --livepatch, the two operations whose rows are not marked Offline. The
// message is built from the long name, as in "fw --reset", so an operation that needs a device
// must have one.
uint32_t Offline(const FwOption& operation) {
  PrintError("Please select a specific device using '-i <index>' before issuing 'fw %s'.", operation.Long);
  return FW_CMD_STATUS_SELECT_DEVICE;
}

}  // namespace

VELMAR_COMMAND(nicFw, kFw)
