// fw --update: package installation on the selected adapter, or on every card when none is
// selected (multi-card serial mode with its summary). The library does the update; this file
// turns its status into the command's messages, JSON object "install" and exit status, and
// shows a progress indicator while the firmware installs (on a terminal only).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/fw/fw_args.h"
#include "output/json_document.h"
#include "output/log.h"
#include "output/messages.h"
#include "output/zcl_status.h"
#include "tamsel_lib/hal/nic/recovery/recovery.h"
#include "tamsel_lib/hal/nic/update/fw_update.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

// ---- Progress indicator: a dot a second on a second thread while the firmware installs. ----
class Progress {
 public:
  // Start and Stop are plain functions taking a void pointer because the update procedure calls
  // them as hooks. The pointer must be the Progress object that Update places in the same
  // UpdateProgress record.
  static void Start(void* self) { static_cast<Progress*>(self)->Begin(); }
  static void Stop(void* self) { static_cast<Progress*>(self)->End(); }
  // Covers an update that returns without calling Stop. Destroying a std::thread that is still
  // joinable terminates the program, so the thread has to be joined before the members go.
  ~Progress() { End(); }

 private:
  void Begin() {
    // Only for a person watching: never into JSON output or a file or pipe.
    if (gJsonEnabled || !Host().StdoutIsTerminal()) return;
    // Set before the thread exists, so no lock is needed. It also clears the value left by an
    // earlier End, letting one object serve several Start and Stop pairs; a second Start without a
    // Stop between would assign over a running thread and terminate the program.
    stop_ = false;
    thread_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      // wait_for returns false when a second passes with stop_ still false, which prints a dot,
      // and true as soon as stop_ is seen set, which ends the loop. An install of 3.5 seconds
      // shows three dots, and one shorter than a second shows none. The mutex is released while
      // waiting.
      while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stop_; })) {
        fputc('.', stdout);
        fflush(stdout);
      }
    });
  }
  // Stopped before anything else is printed.
  void End() {
    // Not joinable means the indicator never began, or was already ended. This makes the
    // destructor's call after a normal Stop harmless.
    if (!thread_.joinable()) return;
    {
      // The flag changes under the mutex so that it cannot slip in between the thread's test of
      // stop_ and its going to sleep, where the notification would be lost and the join would wait
      // out the rest of the second.
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    // The lock's block has closed by now, which matters: the thread must take the mutex again to
    // leave its wait. After the join no further dot can appear in the middle of later output.
    thread_.join();
  }
  // Guards stop_, which the caller's thread writes and the dot thread reads.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// While JSON output is on, standard output carries the document alone: the update's console
// lines (versions, the confirmation prompt, completion and reset advice) go to the error stream,
// where a person still sees them.
class JsonKeepsStdout {
 public:
  // A null logger_ marks the object as inactive, either because JSON is off or because there is no
  // general logger; the destructor then restores nothing.
  JsonKeepsStdout() : logger_(gJsonEnabled ? LibGetLogger(LIB_LOGGER_GENERAL) : nullptr) {
    if (logger_ == nullptr) return;
    // Saved before the swap because ToStderr forwards through usual_ and could be called as soon
    // as it is installed.
    usual_ = logger_->Text;
    logger_->Text = ToStderr;
  }
  ~JsonKeepsStdout() {
    if (logger_ != nullptr) logger_->Text = usual_;
  }
  // A copy's destructor would put the usual op back while the original is still meant to be
  // redirecting.
  JsonKeepsStdout(const JsonKeepsStdout&) = delete;
  JsonKeepsStdout& operator=(const JsonKeepsStdout&) = delete;

 private:
  static void ToStderr(LibTextBuffer* buffer, uint32_t mode, const char* format, va_list args) {
    // Text for a caller's buffer is not console output: the usual op appends it.
    if (mode != 1) return usual_(buffer, mode, format, args);
    vfprintf(stderr, format, args);
    fflush(stderr);
  }
  // Static because ToStderr is installed as a bare function pointer and has no object to look in.
  // A second live instance would save ToStderr itself here, and its forwarding call would then
  // recurse without end.
  static inline LibTextOp usual_ = nullptr;  // one update runs at a time
  LIB_LOGGER* logger_;
};

// ---- Results of one adapter's update. ----
struct UpdateResult {
  uint32_t Library;   // what the update procedure returned
  uint32_t Status;    // the command-line status
  std::string Text;   // the message (also the JSON "status")
  bool Error;         // printed at error level
  bool BlankBefore;   // preceded by an empty line
};

// Rows describe failures alone; Translate sets the error flag for each one, so there is no column
// for it.
struct ResultRow {
  uint32_t Library;
  uint32_t Status;
  const char* Text;
  bool BlankBefore;
};

const ResultRow kResults[] = {
    {TAMSEL_STATUS_FILE_OPEN_FAILED, FW_CMD_STATUS_NO_PACKAGE_FILES, "No package files found in the given path.", false},
    {TAMSEL_STATUS_NIC_FILE_READ_FAILURE, FW_CMD_STATUS_PACKAGE_UNREADABLE, "Could not read the given package file(s).", false},
    {TAMSEL_STATUS_NIC_PKG_VERIFICATION_FAILED, FW_CMD_STATUS_VERIFICATION_FAILED,
     "Unsupported package file. Package verification failed.", false},
    {TAMSEL_STATUS_NIC_PKG_INVALID_HEADER, FW_CMD_STATUS_VERIFICATION_FAILED,
     "Unsupported package file. Package verification failed.", false},
    {TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, FW_CMD_STATUS_VERIFICATION_FAILED,
     "Unsupported package file. Package verification failed.", false},
    {TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE, FW_CMD_STATUS_VERIFICATION_FAILED,
     "Unsupported package file. Package verification failed.", false},
    {TAMSEL_STATUS_BAD_DESCRIPTOR, FW_CMD_STATUS_INVALID_INPUT, "Invalid input value. Exiting", true},
    {TAMSEL_STATUS_NIC_ADAPTER_BUSY, TAMSEL_STATUS_NIC_ADAPTER_BUSY,
     "Package installation failed, because another run is writing to this adapter's NVM. Try again once it has ended.",
     true},
    {TAMSEL_STATUS_NIC_ADAPTER_LOCK_FAILED, TAMSEL_STATUS_NIC_ADAPTER_LOCK_FAILED,
     "Package installation failed, because the adapter's lock file could not be had safely (see the log).", true},
    {TAMSEL_STATUS_NIC_ADMIN_REQUIRED, FW_CMD_STATUS_ADMIN_REQUIRED,
     "Package installation failed. Administrative privileges required for the given interface.", true},
    {TAMSEL_STATUS_NIC_PKG_MULTIPLE_SUPPORTED, FW_CMD_STATUS_MULTIPLE_PACKAGES, "Multiple supported package files found.", true},
    {TAMSEL_STATUS_NIC_UP_TO_DATE, FW_CMD_STATUS_UP_TO_DATE,
     "Controller is already up-to-date,hence skipping update. Please use '--force' option to update the image.", true},
    {TAMSEL_STATUS_NIC_RECOVERY_FAILED, FW_CMD_STATUS_RECOVERY_FAILED, "Controller recovery failed.", true},
    {TAMSEL_STATUS_NIC_DOWNLOAD_FAILURE, FW_CMD_STATUS_INSTALL_FAILED, "Package installation failed.", true},
    {TAMSEL_STATUS_NIC_FIRMWARE_UPDATE_FAILURE, FW_CMD_STATUS_INSTALL_FAILED, "Package installation failed.", true},
    // The package needs an onboard configuration the NVM does not hold.
    {TAMSEL_STATUS_NIC_ONBOARD_CFG_NOT_FOUND, FW_CMD_STATUS_INSTALL_FAILED, "Package installation failed.", true},
    {TAMSEL_STATUS_NIC_FW_UPDATE_RESOURCE_LOCKED, FW_CMD_STATUS_RESOURCES_LOCKED,
     "Package installation failed, Because firmware resources are locked.", false},
    {TAMSEL_STATUS_NIC_ANTI_ROLLBACK, FW_CMD_STATUS_DOWNGRADE_PROHIBITED,
     "Firmware downgrade is prohibited and blocked for this release. For further information and details, please "
     "contact the Korvane support team.",
     true},
    {TAMSEL_STATUS_NIC_VR_UPDATE_UNSUPPORTED, FW_CMD_STATUS_VR_UNSUPPORTED,
     "Package installation failed. Firmware update does not support voltage regulators on the device.", true},
    {TAMSEL_STATUS_NIC_OTP_QUERY_FAILED, FW_CMD_STATUS_OTP_QUERY_FAILED, "Querying manufacturing OTP failed.", true},
    {TAMSEL_STATUS_NIC_RECOVERY_NOT_SUPPORTED, FW_CMD_STATUS_RECOVERY_UNSUPPORTED,
     "Adapter recovery is not supported on this platform.", true},
    {TAMSEL_STATUS_NIC_UPDATE_DIR_NOT_FOUND, FW_CMD_STATUS_NO_UPDATE_DIR,
     "Package installation failed. Update directory not found in the NVM.", true},
    {TAMSEL_STATUS_NIC_PKG_INVALID_FILE, FW_CMD_STATUS_INVALID_PACKAGE, "Invalid package file. Package installation failed.", true},
    {TAMSEL_STATUS_NIC_PKG_NOT_APPLICABLE, FW_CMD_STATUS_PCI_ID_MISMATCH, "PCI ID(s) mismatch. Package installation failed.", true},
    {TAMSEL_STATUS_NIC_PKG_LIVEPATCH_IN_RECOVERY, FW_CMD_STATUS_LIVEPATCH_IN_RECOVERY,
     "Given package file is a livepatch package file which is not supported with recovery.", true},
};

UpdateResult Translate(uint32_t library) {
  // An updated config package has a library code of its own but counts as success, so it is turned
  // into status 0 here before the failure table can be reached.
  if (library == TAMSEL_STATUS_NIC_CFG_PKG_UPDATED) return {library, 0, "Config package updated successfully.", false, false};
  if (library == 0) return {library, 0, "Firmware update completed successfully.", false, false};
  // Cancelling is not a failure: the status is 0. As a result nicFwOnlineUpdate keeps the
  // downloaded package, since it checks and removes the file only after a nonzero status.
  if (library == TAMSEL_STATUS_USER_CANCELLED)
    return {library, 0, "Package update is cancelled by the user. Aborting.", false, false};
  if (library == TAMSEL_STATUS_NIC_INSUFFICIENT_SPACE)
    return {library, FW_CMD_STATUS_NVM_FRAGMENTED,
            "Package installation failed, Because NVM is fragmented.", true, true};
  // The fallback below the loop passes the library code through as the command status, so a code
  // missing from the table stays distinguishable to a caller.
  for (const ResultRow& row : kResults)
    if (row.Library == library) return {library, row.Status, row.Text, true, row.BlankBefore};
  // Every failure says so; a status without a message of its own is shown by name.
  return {library, library, "Package installation failed: " + niciNvmStatusWords(library) + ".", true, true};
}

void Report(const UpdateResult& r) {
  if (r.Library == TAMSEL_STATUS_USER_CANCELLED) {
    PrintDebug("%s", r.Text.c_str());
    return;
  }
  if (r.BlankBefore) PrintLine("%s", "");
  if (!r.Error) {
    PrintLine("%s", r.Text.c_str());
    return;
  }
  PrintError("%s", r.Text.c_str());
  // No advice to use --recovery: this build refuses it.
}

// Reduces each flag byte to exactly 0 or 1, whatever nonzero value the parser stored.
UpdateOptions OptionsOf(const FwArgs& a) {
  UpdateOptions o;
  o.Force = a.Force ? 1 : 0;
  o.Online = a.Online ? 1 : 0;
  o.Recovery = a.Recovery ? 1 : 0;
  o.Yes = a.Yes ? 1 : 0;
  o.NoIdCheck = a.NoIdCheck ? 1 : 0;
  return o;
}

std::vector<std::string> FilesOf(const FwArgs& a) {
  std::vector<std::string> files;
  // A null item becomes an empty string, because building a std::string from a null pointer is
  // undefined. Keeping the entry instead of dropping it preserves positions, so UpdateAllCards can
  // name the index of the bad path.
  for (uint32_t i = 0; i < a.Files.Count; ++i) files.push_back(a.Files.PtrItems[i] ? a.Files.PtrItems[i] : "");
  return files;
}

// The update procedure on one adapter, with the progress indicator.
uint32_t Update(NicDevice* device, const std::vector<std::string>& files, const UpdateOptions& o) {
  JsonKeepsStdout json;
  Progress progress;
  UpdateProgress hooks{Progress::Start, Progress::Stop, &progress};
  const uint32_t handle = device->PtrDeviceInfo->ProductHandle;
  uint32_t status = o.Recovery ? TamselNicRecoverAdapter(handle, files, o, &hooks)
                               : TamselNicUpdateFirmware(handle, files, o, &hooks);
  PrintDebug("TamselNicUpdateFirmware status 0x%x", status);
  return status;
}

uint32_t UpdateSelected(NicDevice* device, const std::vector<std::string>& files, const UpdateOptions& o) {
  PrintLine("WARNING : Don't perform power cycle or reboot the system while firmware update");
  PrintLine("          is in progress as the device may become inoperable.\n");
  // The update's own console lines are finished before Report prints, and the same result record
  // feeds the message, the JSON and the exit status, keeping the three in agreement.
  UpdateResult r = Translate(Update(device, files, o));
  Report(r);
  JSON_NODE install = zclJsonNewObject("install", "install");
  zclJsonAddPair(&install, "status", "status", r.Text.c_str());
  zclJsonAddCollection(&install);
  return r.Status;
}

// ---- Multi-card serial mode. ----

const char* const kRule = "=================================================================";

// Formats the address in hexadecimal: segment 0, bus 0x3b, device 0, function 1 gives "NIC
// [0000:3b:00.1]". The text labels the card on the console, in the summary and in JSON.
std::string PciText(const TamselDeviceInfo& i) {
  char text[48];
  snprintf(text, sizeof text, "NIC [%04x:%02x:%02x.%x]", i.Segment, i.Bus, i.Device, i.Function);
  return text;
}

bool NotOperational(const TamselDeviceInfo& i) { return i.HealthState == TAMSEL_HEALTH_NOT_OPERATIONAL; }

// Functions of one card: the same PCI domain and bus, or the same serial number. A card that is
// not operational has no serial number of its own (every such card reads the same placeholder),
// so only its PCI location counts.
bool SameCard(const TamselDeviceInfo& a, const TamselDeviceInfo& b) {
  if (a.Segment == b.Segment && a.Bus == b.Bus) return true;
  if (NotOperational(a) || NotOperational(b)) return false;
  return a.SerialNumber[0] != '\0' && strncmp(a.SerialNumber, b.SerialNumber, 32) == 0;
}

// Multi-card failure texts (a different wording than the single-adapter messages).
const char* MultiCardText(uint32_t library) {
  switch (library) {
    case TAMSEL_STATUS_FILE_OPEN_FAILED: return "No package files found in the given path";
    case TAMSEL_STATUS_NIC_INSUFFICIENT_SPACE: return "Package installation failed, because NVM is fragmented";
    case TAMSEL_STATUS_NIC_FILE_READ_FAILURE: return "Could not read the given package file(s)";
    case TAMSEL_STATUS_NIC_ADMIN_REQUIRED:
      return "Package installation failed. Administrative privileges required for the given interface";
    case TAMSEL_STATUS_NIC_PKG_MULTIPLE_SUPPORTED:
      return "Multiple compatible package files found. Please specify only one package per device type";
    case TAMSEL_STATUS_NIC_UP_TO_DATE:
      return "Controller is already up-to-date, hence skipping update. Please use '--force' option to update the image";
    case TAMSEL_STATUS_NIC_FW_UPDATE_RESOURCE_LOCKED:
      return "Package installation failed, because firmware resources are locked";
    case TAMSEL_STATUS_NIC_ANTI_ROLLBACK:
      return "Package installation failed, because firmware failed to update package due to anti-rollback";
    case TAMSEL_STATUS_NIC_VR_UPDATE_UNSUPPORTED:
      return "Package installation failed. Firmware update does not support voltage regulators on the device";
    case TAMSEL_STATUS_NIC_UPDATE_DIR_NOT_FOUND: return "Package installation failed. Update directory not found in the NVM";
    case TAMSEL_STATUS_NIC_ADAPTER_BUSY: return "Package installation failed, because another run is writing to this adapter's NVM";
    case TAMSEL_STATUS_NIC_PKG_INVALID_FILE:
    case TAMSEL_STATUS_NIC_PKG_VERIFICATION_FAILED:
    case TAMSEL_STATUS_NIC_PKG_INVALID_HEADER:
    case TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST:
    case TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE:
      return "Unsupported package file. Package verification failed";
    default: return "Package installation failed";
  }
}

// Recorded for cards that succeeded or failed, not for skipped ones. Number is the card's position
// among all targets, so the summary can have gaps: with the second of three cards skipped it lists
// devices 1 and 3.
struct CardOutcome {
  uint32_t Number;
  std::string Pci;
  bool Success;
  std::string Error;
};

uint32_t UpdateAllCards(const std::vector<std::string>& files, const UpdateOptions& o) {
  const uint32_t count = zclGetDeviceCount();
  if (count == 0) {
    PrintError("No device selected. Use -i option to specify device index or omit it to update all cards.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  PrintLine("Multi-card firmware update mode detected");
  if (files.empty()) {
    PrintError("No package files specified");
    return FW_CMD_STATUS_NO_FILES;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].empty()) {
      PrintError("Invalid package file path at index %zu", i);
      return FW_CMD_STATUS_NO_FILES;
    }
    if (HostIsFolder(files[i].c_str())) {
      PrintError("Invalid package file: '%s' is a directory", files[i].c_str());
      return FW_CMD_STATUS_PATH_IS_FOLDER;
    }
  }
  // The functions updated: the lowest device and function of each card, in discovery order.
  std::vector<NicDevice*> targets;
  uint32_t cards = 0;
  for (uint32_t i = 0; i < count; ++i) {
    NicDevice* d = zclGetDevice(i);
    if (d == nullptr || d->PtrDeviceInfo->InterfaceType != ZCL_INTERFACE_TYPE_PCIE) continue;
    const TamselDeviceInfo& info = *d->PtrDeviceInfo;
    bool seen = false;
    for (NicDevice*& t : targets)
      if (SameCard(*t->PtrDeviceInfo, info)) {
        seen = true;
        const TamselDeviceInfo& kept = *t->PtrDeviceInfo;
        if (info.Device < kept.Device || (info.Device == kept.Device && info.Function < kept.Function)) {
          PrintDebug("Function %u - Firmware shared with lowest function", kept.Function);
          t = d;
        } else {
          PrintDebug("Function %u - Firmware shared with lowest function", info.Function);
        }
        break;
      }
    if (!seen) {
      targets.push_back(d);
      ++cards;
    }
  }
  PrintLine("%s", "");
  PrintLine("%s", kRule);
  PrintLine("     MULTI-CARD FIRMWARE UPDATE - SERIAL MODE");
  PrintLine("%s", kRule);
  PrintLine("Total cards discovered: %u", cards);
  if (files.size() == 1) {
    PrintLine("Package file: %s", files[0].c_str());
  } else {
    PrintLine("Package files: %zu", files.size());
    for (size_t i = 0; i < files.size(); ++i) PrintLine("  [%zu] %s", i + 1, files[i].c_str());
  }
  PrintLine("%s", "");
  PrintLine("NOTE: Each device will be matched with compatible package(s)");
  PrintLine("%s", "");
  PrintLine("WARNING: Do not power cycle or reboot the system while firmware");
  PrintLine("         update is in progress as devices may become inoperable.");
  PrintLine("Updating firmware on all %u discovered NIC device(s) ...", cards);
  PrintLine("%s", "");

  std::vector<CardOutcome> outcomes;
  JSON_NODE install = zclJsonNewObject("install", "install");
  uint32_t number = 0;
  for (NicDevice* d : targets) {
    ++number;
    const std::string pci = PciText(*d->PtrDeviceInfo);
    PrintLine("%s", "");
    PrintLine("%s", kRule);
    PrintLine("Updating Device %u: %s", number, pci.c_str());
    PrintLine("%s", kRule);
    JSON_NODE device = zclJsonNewObject("device", ("Device " + std::to_string(number)).c_str());
    zclJsonAddPair(&device, "pci", "PCI", pci.c_str());
    // Its firmware cannot take a package: the card is not updated, and the summary says why.
    if (NotOperational(*d->PtrDeviceInfo)) {
      static const char* kNotOperational = "Controller is not operational";
      PrintError("Device %u: %s", number, kNotOperational);
      outcomes.push_back({number, pci, false, kNotOperational});
      zclJsonAddPair(&device, "status", "status", kNotOperational);
      zclJsonAddNode(&install, &device);
      continue;
    }
    const uint32_t status = Update(d, files, o);
    if (niciUpdateSucceeded(status)) {
      PrintLine("Device %u: Firmware update completed successfully", number);
      outcomes.push_back({number, pci, true, ""});
      zclJsonAddPair(&device, "status", "status", "Firmware update completed successfully");
    } else if (status == TAMSEL_STATUS_NIC_PKG_NOT_APPLICABLE) {
      PrintLine("Device %u: SKIPPED - %s", number, "Package not applicable to this device (PCI ID mismatch)");
      zclJsonAddPair(&device, "status", "status", "SKIPPED - Package not applicable to this device (PCI ID mismatch)");
    } else if (status == TAMSEL_STATUS_USER_CANCELLED) {
      PrintLine("Device %u: SKIPPED - %s", number, "Package update is cancelled by the user");
      zclJsonAddPair(&device, "status", "status", "SKIPPED - Package update is cancelled by the user");
    } else {
      PrintError("Device %u: %s", number, MultiCardText(status));
      outcomes.push_back({number, pci, false, MultiCardText(status)});
      zclJsonAddPair(&device, "status", "status", MultiCardText(status));
    }
    zclJsonAddNode(&install, &device);
  }

  uint32_t ok = 0, failed = 0;
  PrintLine("%s", "");
  PrintLine("%s", kRule);
  PrintLine("           MULTI-CARD FIRMWARE UPDATE SUMMARY");
  PrintLine("%s", kRule);
  for (const CardOutcome& c : outcomes) {
    if (c.Success) {
      ++ok;
      PrintLine("[SUCCESS] Device %u: %s", c.Number, c.Pci.c_str());
    } else {
      ++failed;
      PrintLine("[FAILED]  Device %u: %s", c.Number, c.Pci.c_str());
      PrintLine("          Error: %s", c.Error.c_str());
    }
  }
  PrintLine("%s", "");
  PrintLine("-----------------------------------------------------------------");
  PrintLine("Successful:    %u", ok);
  PrintLine("Failed:        %u", failed);
  PrintLine("%s", kRule);
  if (ok > 0) PrintLine("NOTE: A system reboot is required for the firmware updates to take effect.");
  PrintLine("%s", "");
  PrintLine("Total number of cards updated: %zu", outcomes.size());
  PrintLine("%s", "");
  zclJsonAddNumber(&install, "successful", "Successful", ok);
  zclJsonAddNumber(&install, "failed", "Failed", failed);
  zclJsonAddCollection(&install);
  if (ok == 0) {
    PrintError("No devices were updated successfully");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  return failed > 0 ? ZCL_STATUS_INVALID_SYNTAX : 0;
}

}  // namespace

// Wraps the single path in a list and shares the selected-adapter route, so a downloaded package
// gets the same warnings, messages and JSON as a local one. The device must not be null, which
// nicFwOnlineUpdate checks before calling.
uint32_t nicFwUpdateFromFile(NicDevice* device, const std::string& file, const UpdateOptions& options) {
  return UpdateSelected(device, {file}, options);
}

uint32_t nicFwRunUpdate(const FwArgs& a, NicDevice* device) {
  // A recovery rewrites one adapter's firmware from scratch: it is never run on every card.
  if (a.Recovery && device == nullptr) {
    PrintError("Please select a specific device using '-i <index>' before issuing 'fw --update --recovery'.");
    return FW_CMD_STATUS_SELECT_DEVICE;
  }
  if (a.Recovery && a.Force) {
    PrintError("Recovery with --force (erasing the whole NVM) is not available in this build.");
    return ZCL_STATUS_NOT_AVAILABLE;
  }
  const UpdateOptions o = OptionsOf(a);
  if (a.Online) return nicFwOnlineUpdate(device, o);
  if (device == nullptr) return UpdateAllCards(FilesOf(a), o);
  return UpdateSelected(device, FilesOf(a), o);
}
