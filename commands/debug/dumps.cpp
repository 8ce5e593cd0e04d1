// debug --coredump and --snapdump: the checks before a collection, the collection through the
// library, and the result as text or as the command's JSON object.
#include <cstring>

#include "commands/common/zcl_device_list.h"
#include "commands/debug/debug_args.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/debug/coredump.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"

namespace {

// What differs between the two dumps.
struct DumpKind {
  // Also used inside the progress, debug and success lines, so changing it changes all of those
  // texts.
  const char* Title;       // "CoreDump" / "SnapDump"
  // Passed to zclJsonNewObject for both of its name arguments.
  const char* JsonObject;  // result object
  const char* JsonKey;
  // Selects the library's collection mode and also decides which failure messages and which
  // general status apply.
  bool Snap;
};
constexpr DumpKind kCore = {"CoreDump", "coredump", "Generated CoreDump file", false};
constexpr DumpKind kSnap = {"SnapDump", "snapdump", "Generated SnapDump file", true};

// The message of a failed collection; statuses without one of their own become the dump's
// general failure.
uint32_t ReportFailure(const DumpKind& kind, uint32_t status) {
  // Searched from the top, and the first fitting row wins. A status found here is returned
  // unchanged; one that is not found is replaced by the general status of the dump.
  static const struct {
    uint32_t Status;
    const char* Message;
    // Marks messages that speak of --ddr or the crashdump. For a snapdump such a row is passed
    // over, so DEBUG_CMD_STATUS_CRASHDUMP_FAILED becomes DEBUG_CMD_STATUS_SNAPDUMP_FAILED.
    bool CoreOnly;
  } kMessages[] = {
      {DEBUG_CMD_STATUS_DDR_NOT_SUPPORTED, "Coredump command does not support option '--ddr' on this platform.", true},
      {DEBUG_CMD_STATUS_FW_VERSION_FAILED, "Failed to get the FW version.", false},
      {DEBUG_CMD_STATUS_LIST_FAILED, "Failed to get the coredump component list.", false},
      {DEBUG_CMD_STATUS_SEGMENTS_FAILED, "Failed to enumerate the coredump segments.", false},
      {DEBUG_CMD_STATUS_CRASHDUMP_NOT_AVAILABLE, "Crashdump not available in DDR.", true},
      {DEBUG_CMD_STATUS_CRASHDUMP_CHECK_FAILED, "Failed to check the crashdump availability in DDR.", true},
      {DEBUG_CMD_STATUS_CRASHDUMP_FAILED, "Failed to get the crashdump.", true},
  };
  for (const auto& m : kMessages)
    if (m.Status == status && (!m.CoreOnly || !kind.Snap)) {
      PrintError("%s", m.Message);
      return status;
    }
  if (kind.Snap) {
    PrintError("Failed to retrieve the snapdump.");
    return DEBUG_CMD_STATUS_SNAPDUMP_FAILED;
  }
  PrintError("Failed to retrieve the coredump.");
  return DEBUG_CMD_STATUS_COREDUMP_FAILED;
}

// Shared body of both dumps: it fills a request, lets the library collect, and reports the
// outcome. Checks on option combinations and hardware must be done by the caller, since none are
// made here.
uint32_t Collect(const DumpKind& kind, const DebugArgs& a, NicDevice* device) {
  JSON_NODE result = zclJsonNewObject(kind.JsonObject, kind.JsonObject);
  PrintLine("Retrieving %s, please wait...", kind.Title);
  PrintLine("");
  CoreDumpRequest request;
  request.Snap = kind.Snap;
  request.HostRam = a.Ddr != 0;
  request.L1Cache = a.L1cc != 0;
  // Without --file the request carries no name. The messages below therefore print the name from
  // the outcome, not the one from the command line.
  request.FileName = a.File ? a.FileText : nullptr;
  CoreDumpOutcome outcome;
  uint32_t status = niciRetrieveCoreDump(device->PtrDeviceInfo->ProductHandle, request, &outcome);
  if (status != 0) {
    // Nothing was written under the name: the collection only renames its file into place
    // when it is complete.
    PrintDebug("Unlink %s file %s", kind.Title, outcome.FileName.c_str());
    // The status is replaced by the reported one, so the command returns what the message says.
    // The library's detail, when there is one, follows as a second error line.
    status = ReportFailure(kind, status);
    if (!outcome.Detail.empty()) PrintError("%s", outcome.Detail.c_str());
    return status;
  }
  // Skipped segments do not fail the command: each gets a warning, and the result is still printed
  // and returned as 0.
  for (const CoreDumpSkipped& s : outcome.Skipped)
    PrintWarning("Component %u segment %u is recorded without data (status 0x%08X).", s.ComponentId, s.SegmentId,
                 s.Status);
  PrintLine("Generated %s file %s", kind.Title, outcome.FileName.c_str());
  PrintLine("");
  if (gJsonEnabled) {
    zclJsonAddPair(&result, kind.JsonKey, kind.JsonKey, outcome.FileName.c_str());
    zclJsonAddCollection(&result);
  }
  return 0;
}

}  // namespace

uint32_t nicDebugRunCoredump(const DebugArgs& a, NicDevice* device) {
  // Asked only without --ddr. A refusal gives the same text and status as a general collection
  // failure.
  if (!a.Ddr && !niciCoreDumpMayAdminister(device->PtrDeviceInfo->ProductHandle)) {
    PrintError("Failed to retrieve the coredump.");
    return DEBUG_CMD_STATUS_COREDUMP_FAILED;
  }
  // The table accepts --ddr and --l1cc each as a companion of --coredump, so the pair gets as far
  // as this line and receives its own status.
  if (a.Ddr && a.L1cc) {
    PrintError("Invalid syntax. Both '--ddr' and '--l1cc' options doesn't support together.");
    return DEBUG_CMD_STATUS_DDR_WITH_L1CC;
  }
  // Relies on the order of the family enumerators: Belmot and every family numbered below it are
  // refused.
  if (a.L1cc && device->DeviceFamily <= DEVICE_FAMILY_BELMOT) {
    PrintError("Coredump command doesn't support option '--l1cc' on this hardware.");
    return DEBUG_CMD_STATUS_L1CC_NOT_SUPPORTED;
  }
  return Collect(kCore, a, device);
}

uint32_t nicDebugRunSnapdump(const DebugArgs& a, NicDevice* device) { return Collect(kSnap, a, device); }
