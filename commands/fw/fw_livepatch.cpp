// fw --livepatch: show, activate, deactivate or load live patches of the running firmware, per
// firmware target ("Vorn Firmware" on older adapters; "Common Firmware" and "Secure Firmware" on
// adapters of device type 8 and above).
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/fw/fw_args.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/zcl_status.h"
#include "tamsel_lib/hal/nic/update/fw_runtime.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/update/nic_package.h"
#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/platform/host_files.h"

namespace {

// Carries out one livepatch request and turns the firmware's answers into messages, JSON text and
// an exit status. nicFwLivePatch calls Run, which checks that the adapter can be patched, resolves
// its targets and hands them to Show, Switch or PatchUpdate. A Target row ties together the
// command-line spelling, the printed name, the number sent to the firmware and the item type
// searched for in a package. Report and Fail both print a text and store it in the Outcome passed
// down the calls, and that Outcome is written to the JSON document once, after Run returns.
struct Target {
  const char* Option;  // target_fw on the command line
  const char* Name;    // in messages
  uint8_t Number;      // firmware target of the requests
  uint16_t NvmType;    // the patch's item in a package
};
constexpr uint16_t kVornLivePatchType = 83;  // the older family's patch item; the others are in nvm_dir.h
// Shares its firmware target number with kCommon; only the names and the package item type differ.
// A request therefore looks the same to the firmware on both families, but a package is searched
// for a different item.
constexpr Target kVorn = {"vorn_fw", "Vorn Firmware", LIVEPATCH_TARGET_COMMON, kVornLivePatchType};
constexpr Target kCommon = {"common_fw", "Common Firmware", LIVEPATCH_TARGET_COMMON, NVM_TYPE_CRT_LIVE_PATCH};
constexpr Target kSecure = {"secure_fw", "Secure Firmware", LIVEPATCH_TARGET_SECURE, NVM_TYPE_SRT_LIVE_PATCH};

// Live patch files: a raw patch image, or a package holding it.
constexpr size_t kMaxPatchFile = 16u << 20;

uint32_t Handle(const NicDevice* device) { return device->PtrDeviceInfo->ProductHandle; }

// Result lines collected for the JSON document ("status": one text, or a list of them).
struct Outcome {
  std::vector<std::string> Texts;
  void Add(const std::string& text) { Texts.push_back(text); }
  void Json() const {
    if (!gJsonEnabled || Texts.empty()) return;
    JSON_NODE node = zclJsonNewObject("livepatch", "livepatch");
    if (Texts.size() == 1) {
      // The target's name keeps its quotes, as on the screen.
      zclJsonAddPairVerbatim(&node, "status", "status", Texts[0].c_str());
    } else {
      JSON_NODE list = zclJsonNewArray("status", "status");
      for (const std::string& t : Texts) zclJsonAddString(&list, "status", t.c_str());
      zclJsonAddNode(&node, &list);
    }
    zclJsonAddCollection(&node);
  }
};

// The firmware's answer to a live-patch command or query, as message and command status.
uint32_t Report(uint32_t result, const Target& target, const char* verb, Outcome& outcome) {
  struct Row {
    uint32_t Result;
    const char* Format;  // %s: target name (and verb where it comes first)
    uint32_t Status;
    bool VerbFirst;
  };
  static const Row kRows[] = {
      {TAMSEL_FW_CMD_STATUS_BASE | 3, "livepatch operation is not supported on this hardware.",
       FW_CMD_STATUS_LIVEPATCH_UNSUPPORTED, false},
      {TAMSEL_FW_CMD_STATUS_BASE | 4, "Failed to %s. \"%s\" not installed to NVM.", FW_CMD_STATUS_LIVEPATCH_NOT_INSTALLED,
       true},
      {TAMSEL_FW_CMD_STATUS_BASE | 5, "\"%s\" livepatch. Firmware is not currently patched.",
       FW_CMD_STATUS_LIVEPATCH_NOT_PATCHED, false},
      {TAMSEL_FW_CMD_STATUS_BASE | 6, "Authentication of a signed \"%s\" livepatch failed.",
       FW_CMD_STATUS_LIVEPATCH_AUTH_FAILED, false},
      {TAMSEL_FW_CMD_STATUS_BASE | 7, "Incompatible \"%s\" livepatch. Livepatch header verification failed.",
       FW_CMD_STATUS_LIVEPATCH_INCOMPATIBLE, false},
      {TAMSEL_FW_CMD_STATUS_BASE | 8, "\"%s\" livepatch image size incompatible.", FW_CMD_STATUS_LIVEPATCH_SIZE, false},
      {TAMSEL_FW_CMD_STATUS_BASE | 9,
       "\"%s\" has already been patched. Deactivate the existing livepatch before proceeding.",
       FW_CMD_STATUS_LIVEPATCH_ALREADY_PATCHED, false},
  };
  if (result == 0) {
    const std::string text = niciFormat("\"%s\" livepatch %s successfully.", target.Name, verb);
    PrintLine("%s", text.c_str());
    outcome.Add(text);
    return 0;
  }
  for (const Row& row : kRows)
    if (row.Result == result) {
      const std::string text =
          row.VerbFirst ? niciFormat(row.Format, verb, target.Name) : niciFormat(row.Format, target.Name);
      PrintError("%s", text.c_str());
      outcome.Add(text);
      return row.Status;
    }
  const std::string text = niciFormat("%s livepatch operation failed. ", target.Name);
  PrintError("%s", text.c_str());
  outcome.Add(text);
  return FW_CMD_STATUS_LIVEPATCH_FAILED;
}

// The targets of the adapter, or the one named (null with a message when it is not one of them).
std::vector<Target> Targets(uint32_t deviceType, const char* named, uint32_t* status) {
  // Device types below NIC_FAMILY_CODE_ARDEN have the single older target. Later ones have two,
  // with common ahead of secure, and that order decides both the display order and the default
  // target of a patch update.
  std::vector<Target> all = deviceType < NIC_FAMILY_CODE_ARDEN ? std::vector<Target>{kVorn}
                                                               : std::vector<Target>{kCommon, kSecure};
  *status = 0;
  if (named == nullptr) return all;
  // The name is matched without regard to case and only against this adapter's own targets:
  // "common_fw" is refused on an older adapter although the firmware number behind it is the same
  // as for "vorn_fw".
  for (const Target& t : all)
    if (strcasecmp(t.Option, named) == 0) return {t};
  PrintError("%s is not supported on this device", named);
  *status = ZCL_STATUS_OPTION_SYNTAX;
  return {};
}

// Queries and prints target by target, collecting one JSON block for each. The first failed query
// ends the command: text already printed for an earlier target stays on the console, but the
// collected blocks are dropped and the JSON carries just the failure text from Report.
uint32_t Show(const NicDevice* device, const std::vector<Target>& targets, Outcome& outcome) {
  JSON_NODE node = zclJsonNewObject("livepatch", "livepatch");
  for (const Target& t : targets) {
    LivePatchState state;
    uint32_t result = niciLivePatchQuery(Handle(device), t.Number, &state);
    if (result != 0) return Report(result, t, "show", outcome);
    PrintText("\n%s livepatch versions :\n", t.Name);
    // The version text is used only when its flag is set; otherwise "N/A" stands in for it, on the
    // console and in JSON alike.
    const std::string active = state.Active ? state.ActiveVersion : "N/A";
    const std::string installed = state.Installed ? state.InstalledVersion : "N/A";
    PrintText("%-25s : %s\n", "Active livepatch version", active.c_str());
    PrintText("%-25s : %s\n", "livepatch version on NVM", installed.c_str());
    JSON_NODE block = zclJsonNewObject(t.Name, t.Name);
    zclJsonAddPair(&block, "active", "Active livepatch version", active.c_str());
    zclJsonAddPair(&block, "nvm", "livepatch version on NVM", installed.c_str());
    zclJsonAddNode(&node, &block);
  }
  if (gJsonEnabled) zclJsonAddCollection(&node);
  return 0;
}

// Activate or deactivate each target in turn; the first failure is the command's status.
uint32_t Switch(const NicDevice* device, const std::vector<Target>& targets, bool activate, Outcome& outcome) {
  const char* verb = activate ? "activate" : "deactivate";
  // Stays 0 until a target fails, then keeps that status. If common_fw is not patched and
  // secure_fw deactivates well, the command returns the not-patched status while both texts are
  // reported.
  uint32_t first = 0;
  for (const Target& t : targets) {
    LivePatchState state;
    uint32_t result = niciLivePatchQuery(Handle(device), t.Number, &state);
    // The queried state is checked before any command is sent: activation needs a patch installed
    // in NVM, and deactivation needs an active one. A failed query skips all three branches, so
    // its own code reaches Report unchanged.
    if (result == 0 && activate && !state.Installed) {
      LibDebug("As per livepatch query, target fw %d not installed on NVM.\n", t.Number);
      result = TAMSEL_FW_CMD_STATUS_BASE | 4;
    } else if (result == 0 && !activate && !state.Active) {
      LibDebug("As per livepatch query, target fw %d not active.\n", t.Number);
      result = TAMSEL_FW_CMD_STATUS_BASE | 5;
    } else if (result == 0) {
      // The last argument is the patch data, empty here because both actions work on what the
      // adapter already holds.
      result = niciLivePatchCommand(Handle(device), activate ? LivePatchAction::Activate : LivePatchAction::Deactivate,
                                    t.Number, {});
    }
    const uint32_t status = Report(result, t, verb, outcome);
    if (first == 0) first = status;
  }
  return first;
}

// Compares only the last characters and ignores case, so "FW.PKG" ends with "pkg". The length test
// comes first because a shorter text would make the start pointer fall before the string.
bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = strlen(tail);
  return text.size() >= n && strcasecmp(text.c_str() + text.size() - n, tail) == 0;
}

uint32_t Fail(const char* message, uint32_t status, Outcome& outcome) {
  PrintError("%s", message);
  outcome.Add(message);
  return status;
}

// The target's item of a package, after the whole package verifies.
uint32_t ReadPatchFromPackage(const char* file, const Target& target, std::vector<uint8_t>* patch, Outcome& outcome) {
  NicPackage package;
  const uint32_t read = readPackage(file, &package);
  if (read == TAMSEL_STATUS_FILE_OPEN_FAILED)
    return Fail("Could not open the livepatch package file. Please check file path/attributes",
                FW_CMD_STATUS_LIVEPATCH_OPEN_FAILED, outcome);
  if (read == TAMSEL_STATUS_NIC_FILE_READ_FAILURE)
    return Fail("livepatch Package update failed.", FW_CMD_STATUS_LIVEPATCH_UPDATE_FAILED, outcome);
  int32_t failingItem = -1;
  // The verifier runs only after a successful read, since the || stops at a nonzero read code.
  // Read errors other than the two handled above are reported as a failed verification too.
  if (read != 0 || qelpkgVerify(package.Bytes(), &failingItem) != 0)
    return Fail("Livepatch update file verification failed. Please make sure to update the correct package file.",
                FW_CMD_STATUS_LIVEPATCH_VERIFY_FAILED, outcome);
  PackageManifestItem item;
  if (qelpkgFindItem(package.Bytes(), target.NvmType, 0, 0, &item) != 0)
    return Fail("Package update failed. Given target fw image could not be found in the package file.",
                FW_CMD_STATUS_LIVEPATCH_NO_IMAGE, outcome);
  const ConstByteSpan bytes = package.Bytes();
  const NvmDirEntry& e = item.Entry;
  // The verifier placed every record's data inside the package; an empty patch is no patch.
  if (e.DataLength == 0 || !LeFits(bytes.size(), e.Offset, e.DataLength))
    return Fail("livepatch Package update failed.", FW_CMD_STATUS_LIVEPATCH_UPDATE_FAILED, outcome);
  // This is a view into the package's bytes, and package is destroyed on return. The assign below
  // therefore copies the data into the caller's vector.
  const ConstByteSpan data = bytes.subspan(e.Offset, e.DataLength);
  patch->assign(data.begin(), data.end());
  return 0;
}

// The patch bytes from the user's file: a raw image, or the target's item of a package.
uint32_t ReadPatch(const char* file, const Target& target, std::vector<uint8_t>* patch, Outcome& outcome) {
  const std::string name = file;
  if (!EndsWith(name, "pkg") && !EndsWith(name, "bin"))
    return Fail("Invalid file extention. Supported file formats are .pkg or .bin", FW_CMD_STATUS_LIVEPATCH_FILE_TYPE,
                outcome);
  if (EndsWith(name, "pkg")) return ReadPatchFromPackage(file, target, patch, outcome);
  if (HostReadInputFile(file, kMaxPatchFile, patch) != HostFileError::None || patch->empty())
    return Fail("livepatch Package update failed. Failed to read the given file.", FW_CMD_STATUS_LIVEPATCH_READ_FAILED,
                outcome);
  return 0;
}

uint32_t PatchUpdate(const NicDevice* device, const FwArgs& args, const Target& target, Outcome& outcome) {
  std::vector<uint8_t> patch;
  // Takes the first entry of Files, so one must have been given on the command line; further
  // entries are not read. A nonzero status means the failure was already reported, and nothing has
  // been sent to the firmware.
  if (uint32_t status = ReadPatch(args.Files.PtrItems[0], target, &patch, outcome)) return status;
  return Report(niciLivePatchCommand(Handle(device), LivePatchAction::Update, target.Number, patch), target, "update",
                outcome);
}

uint32_t Run(const FwArgs& args, const NicDevice* device, Outcome& outcome) {
  bool capable = false;
  if (niciLivePatchCapable(Handle(device), &capable) != 0)
    return Fail("Failed to query/configure the livepatch.", FW_CMD_STATUS_LIVEPATCH_QUERY_FAILED, outcome);
  if (!capable)
    return Fail("livepatch operation is not supported on this hardware.", FW_CMD_STATUS_LIVEPATCH_UNSUPPORTED, outcome);
  const TamselDeviceInfo& info = *device->PtrDeviceInfo;
  const uint32_t deviceType = nicLookupBoard(info.DeviceId, info.SubsystemId).FamilyCode;
  if (deviceType == 0) return Fail("Failed to get the device type.", FW_CMD_STATUS_DEVICE_TYPE_FAILED, outcome);
  // With Show alone neither flag is set and PatchUpdateText is used; a null text means no target
  // was named, which selects all of the adapter's targets.
  const char* named = args.Activate ? args.ActivateText : args.Deactivate ? args.DeactivateText : args.PatchUpdateText;
  uint32_t status = 0;
  std::vector<Target> targets = Targets(deviceType, named, &status);
  // Past this point targets has at least one entry, which the front() call at the end relies on.
  if (status != 0) return status;
  if (args.Show) return Show(device, targets, outcome);
  if (args.Activate || args.Deactivate) return Switch(device, targets, args.Activate != 0, outcome);
  // One file holds one patch: without a target name it is the adapter's first target.
  return PatchUpdate(device, args, targets.front(), outcome);
}

}  // namespace

// The device must be a selected adapter: Run reads its handle at once, without a null test.
// Writing the JSON here, after Run, covers its early returns as well as its normal end.
uint32_t nicFwLivePatch(const FwArgs& args, NicDevice* device) {
  Outcome outcome;
  const uint32_t status = Run(args, device, outcome);
  outcome.Json();
  return status;
}
