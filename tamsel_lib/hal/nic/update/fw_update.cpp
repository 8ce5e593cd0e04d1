#include "tamsel_lib/hal/nic/update/fw_update.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/update/nic_package.h"
#include "tamsel_lib/hal/nic/update/nvm_install.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/nvm/nvm_write_lock.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/nvm/nvm_versions.h"
#include "tamsel_lib/hal/nic/update/fw_runtime.h"
#include "tamsel_lib/hal/nic/update/update_messages.h"
#include "tamsel_lib/platform/host.h"

namespace {

// NVM types the classification and the checks look at (the others are in nvm_dir.h).
constexpr uint16_t NVM_TYPE_SHARED_CFG = 40;
constexpr uint16_t NVM_TYPE_PORT_CFG = 41;
constexpr uint16_t NVM_TYPE_FUNC_CFG = 42;
constexpr uint16_t NVM_TYPE_FACTORY_CFG = 47;
constexpr uint16_t NVM_TYPE_ONBOARD_CFG = 82;
constexpr uint16_t NVM_TYPE_LOGGING_CFG = 106;
constexpr uint16_t NVM_TYPE_PCIE_MICROCODE = 8;

// Options the reset advice reads by number: the security processor, and whether a multi-host
// board takes new firmware without a cold boot (not in the option catalogue).
constexpr uint16_t NVM_OPTION_SECURITY_SOC = 27;
constexpr uint16_t NVM_OPTION_HOST_COLD_BOOT = 664;

// The adapter as the procedure sees it.
struct Target {
  uint32_t Handle = 0;
  uint32_t DeviceType = 0;  // board family code
  const TamselDeviceInfo* Info = nullptr;
  std::string Location;     // "%04x:%02x:%02x:%01x"
};

// Each package file is read once per update, so that the checks and the installation see the same
// bytes even when the file is replaced meanwhile, and a large package is not read again for every
// step. A file that will not be used again is dropped to give its memory back.
class PackageFiles {
 public:
  // The status of the file's read and, when 0, its bytes.
  uint32_t Read(const std::string& file, ConstByteSpan* bytes) {
    auto it = files_.find(file);
    if (it == files_.end()) {
      Entry e;
      e.Status = readPackage(file.c_str(), &e.Package);
      it = files_.emplace(file, std::move(e)).first;
    }
    *bytes = it->second.Package.Bytes();
    return it->second.Status;
  }
  void Drop(const std::string& file) { files_.erase(file); }

 private:
  struct Entry {
    NicPackage Package;
    uint32_t Status = 0;
  };
  std::map<std::string, Entry> files_;
};

std::string Location(const TamselDeviceInfo& i) {
  char text[32];
  snprintf(text, sizeof text, "%04x:%02x:%02x:%01x", i.Segment, i.Bus, i.Device, i.Function);
  return text;
}

// Configuration-package classification.
bool IsCfgPackage(const Target& t, PackageFiles& files, const std::string& file, bool recoveryForce) {
  ConstByteSpan pkg;
  if (files.Read(file, &pkg) != 0) return false;
  std::vector<PackageManifestItem> records;
  if (qelpkgGetItems(pkg, 0, PKG_LIST_MAX_ITEMS, &records) != 0) return false;
  auto type = [&](size_t i) { return records[i].Entry.Type; };
  auto has = [&](uint16_t wanted) {
    return std::any_of(records.begin(), records.end(), [&](const PackageManifestItem& r) { return r.Entry.Type == wanted; });
  };
  if (t.DeviceType >= NIC_FAMILY_CODE_ARDEN) {
    if (records.empty()) return true;
    if (records.size() == 1 &&
        (type(0) == NVM_TYPE_SYSTEM_CFG || type(0) == NVM_TYPE_FACTORY_CFG || type(0) == NVM_TYPE_LOGGING_CFG)) {
      LibDebug("%s: Item count %d of the pkg file. Mostly its a backup cfg.\n", file.c_str(), 1);
      return true;
    }
    if (records.size() <= 3 && type(0) == NVM_TYPE_ONBOARD_CFG) return true;
    if (recoveryForce && records.size() > 1 && has(NVM_TYPE_FACTORY_CFG)) return true;
    for (size_t i = 0; i < records.size(); ++i)
      if (type(i) != NVM_TYPE_SYSTEM_CFG && type(i) != NVM_TYPE_FACTORY_CFG && type(i) != NVM_TYPE_ONBOARD_CFG) {
        LibDebug("itemCount:%zu: directory no:%zu is of non-config type:%u", records.size(), i, type(i));
        return false;
      }
    return true;
  }
  return has(NVM_TYPE_SHARED_CFG) && has(NVM_TYPE_PORT_CFG) && has(NVM_TYPE_FUNC_CFG) &&
         (recoveryForce || !has(NVM_TYPE_VORN_PATCH));
}

struct Selection {
  std::vector<std::string> Supported;
  std::string Version;
  bool LivePatch = false;
};

// The adapter's identity for the package match; a subsystem of zeros was never read.
PackageDeviceIdentity Identity(const TamselDeviceInfo& i) {
  PackageDeviceIdentity id;
  id.VendorId = i.VendorId;
  id.DeviceId = i.DeviceId;
  id.SubsysVendorId = i.SubsystemVendorId;
  id.SubsysId = i.SubsystemId;
  id.ChipRevision = static_cast<uint8_t>(std::min<uint16_t>(i.RevisionId, 0xFF));
  id.SubsysKnown = i.SubsystemVendorId != 0 || i.SubsystemId != 0;
  return id;
}

// A revision id in the data of the package's (type, 0, 0) record. *found stays false without
// such a record; a record too short to hold the id gives TAMSEL_STATUS_NIC_PKG_VERIFICATION_FAILED.
uint32_t ImageId(ConstByteSpan pkg, uint16_t type, size_t minData, size_t offset, bool* found, uint16_t* value) {
  *found = false;
  PackageManifestItem item;
  if (qelpkgFindItem(pkg, type, 0, 0, &item) != 0) return 0;
  const NvmDirEntry& e = item.Entry;
  if (e.DataLength < minData || !LeFits(pkg.size(), e.Offset, e.DataLength)) {
    LibDebug(type == NVM_TYPE_SBI_IMAGE ? "SBI entry has invalid location/length (loc=0x%x len=0x%x)\n"
                                        : "SRT/CRT entry has invalid location/length (loc=0x%x len=0x%x)\n",
             e.Offset, e.DataLength);
    return TAMSEL_STATUS_NIC_PKG_VERIFICATION_FAILED;
  }
  *value = LeGet16(pkg, e.Offset + offset);
  *found = true;
  return 0;
}

uint32_t CheckPackageSupported(const Target& t, PackageFiles& reads, const std::vector<std::string>& files,
                               const UpdateOptions& o, const std::string& nvmVersion, Selection* out) {
  static const char* kOp = "niciCheckPackageSupported";
  uint32_t last = TAMSEL_STATUS_FAILED;
  for (const std::string& file : files) {
    const size_t supportedBefore = out->Supported.size();
    ConstByteSpan pkg;
    uint32_t status = reads.Read(file, &pkg);
    // Only a supported file is looked at again.
    struct DropUnsupported {
      PackageFiles& Reads;
      const std::string& File;
      const Selection& Out;
      size_t Before;
      ~DropUnsupported() {
        if (Out.Supported.size() == Before) Reads.Drop(File);
      }
    } drop{reads, file, *out, supportedBefore};
    if (status != 0) {
      LibDebug("%s: Package %s read error: %s\n", kOp, file.c_str(), TamselStatusName(status).c_str());
      last = status;
      continue;
    }
    uint32_t count = 0;
    status = qelpkgGetItemCount(pkg, &count);
    if (status != 0 || count == 0) {
      if (status != 0)
        LibDebug("%s: Package '%s' item count error: %s\n", kOp, file.c_str(), TamselStatusName(status).c_str());
      else
        LibDebug("%s: Package '%s' skipped (empty)\n", kOp, file.c_str());
      last = TAMSEL_STATUS_NIC_PKG_INVALID_FILE;
      continue;
    }
    ConstByteSpan v;
    if (niciPkgFindProperty(pkg, PKG_PROP_REQUIRE_ONBOARD_CFG, &v) == 0) {
      LibDebug("RequireOnboardConfig property is enabled.\n");
      uint32_t index = 0;
      if (niciNvmGetDirectoryEntry(t.Handle, NVM_TYPE_ONBOARD_CFG, 0, 0, &index, nullptr) != 0) {
        LibDebug("NVM ONBOARD CFG directory not found.\n");
        last = TAMSEL_STATUS_NIC_ONBOARD_CFG_NOT_FOUND;
        continue;
      }
    }
    const bool livePatch = niciPkgIsLivePatch(pkg);
    if (livePatch && o.Recovery) return TAMSEL_STATUS_NIC_PKG_LIVEPATCH_IN_RECOVERY;
    if (!(o.NoIdCheck && o.Recovery) && t.Info != nullptr && niciPkgMatchDevice(pkg, Identity(*t.Info)) != 0) {
      LibDebug("%s: Package '%s' skipped (not applicable to this device)\n", kOp, file.c_str());
      last = TAMSEL_STATUS_NIC_PKG_NOT_APPLICABLE;
      continue;
    }
    if (niciPkgFindProperty(pkg, PKG_PROP_REQUIRES_INSTALLED, &v) == 0) {
      const std::string required(v.begin(), v.end());
      // An empty requirement never matches; otherwise the NVM version must be lower over the
      // required value's length.
      if (required.empty() || nvmVersion.compare(0, required.size(), required) >= 0) {
        LibDebug("%s: Package '%s' skipped (prerequisite not met: %s)\n", kOp, file.c_str(), required.c_str());
        last = TAMSEL_STATUS_NIC_PKG_INVALID_FILE;
        continue;
      }
    }
    int32_t item = -1;
    status = qelpkgVerify(pkg, &item);
    if (status != 0) {
      if (item < 0)
        LibDebug("[%s:%d] Package '%s' verification error: %s\n", kOp, __LINE__, file.c_str(),
                 TamselStatusName(status).c_str());
      else
        LibDebug("[%s:%d] Package '%s' verification error: %s with  packaged item #%d\n", kOp, __LINE__,
                 file.c_str(), TamselStatusName(status).c_str(), item + 1);
      last = TAMSEL_STATUS_NIC_PKG_VERIFICATION_FAILED;
      continue;
    }
    if (out->Supported.empty()) {
      out->Version = niciPkgPropertyText(pkg, PKG_PROP_VERSION, 127);
      out->LivePatch = livePatch;
    }
    out->Supported.push_back(file);
  }
  if (out->Supported.empty()) return last;
  // Newest adapters also match the package's secure boot image to the chip revision.
  if (t.DeviceType == NIC_FAMILY_CODE_ARDEN2 && t.Info != nullptr && t.Info->HealthState == TAMSEL_HEALTH_HEALTHY && !o.Force) {
    MfgOtpDetails otp;
    if (niciQueryMfgOtpDetails(t.Handle, &otp) != 0) return TAMSEL_STATUS_NIC_OTP_QUERY_FAILED;
    ConstByteSpan pkg;
    if (otp.SbiCrid != QrixMfgOtpResponse::CRID_NOT_ENFORCED && reads.Read(out->Supported[0], &pkg) == 0) {
      bool found = false;
      uint16_t crid = 0;
      if (uint32_t status = ImageId(pkg, NVM_TYPE_SBI_IMAGE, PKG_SBI_MIN_DATA, PKG_SBI_CRID, &found, &crid))
        return status;
      if (found && crid != otp.SbiCrid) return TAMSEL_STATUS_NIC_PKG_CRID_MISMATCH;
    }
  }
  return 0;
}

uint32_t SelectionStatus(uint32_t status) {
  switch (status) {
    case 0:
      return 0;
    case TAMSEL_STATUS_FILE_OPEN_FAILED:
      LibDebug("No file found in the given path.");
      return status;
    case TAMSEL_STATUS_NIC_INVALID_LENGTH:
      LibDebug("No valid data in the package file");
      return TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
    case TAMSEL_STATUS_NIC_FILE_READ_FAILURE:
      LibDebug("Failed to read the contents of the package file.");
      return status;
    case TAMSEL_STATUS_NIC_PKG_INVALID_FILE:
      LibDebug("Invalid package file. Package installation failed\n");
      return status;
    case TAMSEL_STATUS_NIC_PKG_VERIFICATION_FAILED:
      LibDebug("Package file verification failed.Please provide a valid package file to update the firmware.\n");
      return status;
    case TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE:
      LibDebug("Invalid signature in the package file.");
      return status;
    case TAMSEL_STATUS_NIC_PKG_NOT_APPLICABLE:
      LibDebug("PCI ID(s) mismatch. Package installation failed\n");
      return status;
    case TAMSEL_STATUS_NIC_PKG_LIVEPATCH_IN_RECOVERY:
      LibDebug("Given package file is a livepatch package file which is not supported with recovery.\n");
      return status;
    case TAMSEL_STATUS_NIC_OTP_QUERY_FAILED:
    case TAMSEL_STATUS_NIC_PKG_CRID_MISMATCH:
    case TAMSEL_STATUS_NIC_ONBOARD_CFG_NOT_FOUND:
      return status;
    default:
      LibDebug("Package installation failed rc 0x%x.", status);
      return TAMSEL_STATUS_NIC_FIRMWARE_UPDATE_FAILURE;
  }
}

// "yes"/"y" go on, "no"/"n" cancel, anything else (or no answer at all) ends the update.
uint32_t Confirm() {
  LibText(nullptr, 1, "\nDo you want to continue (y/n)?");
  std::string line;
  bool truncated = false;
  HostReadResult read = Host().ReadConsoleLine(line, 19, truncated);
  if (read == HostReadResult::Line && !truncated) {
    if (strcasecmp(line.c_str(), "yes") == 0 || strcasecmp(line.c_str(), "y") == 0) return 0;
    if (strcasecmp(line.c_str(), "no") == 0 || strcasecmp(line.c_str(), "n") == 0) return TAMSEL_STATUS_USER_CANCELLED;
  }
  LibDebug("Invalid input value. Exiting\n");
  return TAMSEL_STATUS_BAD_DESCRIPTOR;  // 0x0B000018, the "invalid input" status
}

// An option by number (device-wide); false when it cannot be read.
bool ReadOptionNumber(uint32_t handle, uint16_t number, uint16_t bits, uint64_t* value) {
  NvmOption o;
  o.Option = number;
  o.Length = bits;
  o.NumberOfBytes = static_cast<uint16_t>((bits + 7) / 8);
  if (TamselNicNvmOptionGetSetVariable(handle, &o) != 0) return false;
  *value = LeGet64(ConstByteSpan(o.Value, 8), 0) & (bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1);
  return true;
}

// The version (kind 0) of a PCIe microcode record's data; empty when it has none.
std::string MicrocodeVersion(ConstByteSpan pkg) {
  PackageManifestItem item;
  if (qelpkgFindItem(pkg, NVM_TYPE_PCIE_MICROCODE, 0, 0, &item) != 0) return "";
  const NvmDirEntry& e = item.Entry;
  if (e.DataLength == 0 || !LeFits(pkg.size(), e.Offset, e.DataLength)) return "";
  const ConstByteSpan data = pkg.subspan(e.Offset, e.DataLength);
  uint32_t offset = 0, length = 0;
  NvmVersion v;
  if (niciNvmVersionWindow(e, 0, &offset, &length) != 0 || !LeFits(data.size(), offset, length) ||
      niciNvmGetItemBufferVersion(e.Type, e.Attribute, 0, data.data() + offset, length, &v) != 0)
    return "";
  return niciNvmFormatVersion(v);
}

// What the reset advice compares: the PCIe microcode of the package and the one the NVM held
// before the update (after it, the NVM holds the package's).
struct MicrocodeVersions {
  std::string Package, Before;
  bool Differ() const { return !Package.empty() && Package != Before; }
};

void ResetAdvice(const Target& t, bool cfg, bool livePatch, uint8_t resetRequired, const MicrocodeVersions& micro) {
  if (livePatch) return;
  if (cfg) {
    if (t.DeviceType < NIC_FAMILY_CODE_BELMOT || t.DeviceType >= NIC_FAMILY_CODE_ARDEN)
      LibText(nullptr, 1, "A system cold boot is needed for configuration package update to take effect.\n");
    return;
  }
  static const char* kColdBoot = "A system cold boot is needed for firmware update to take effect.\n";
  static const char* kReboot = "A system reboot or device reset is needed for the firmware update to take effect.\n";
  if (t.DeviceType >= NIC_FAMILY_CODE_ARDEN) {
    uint8_t rebootType = 0;
    if (niciNvmRebootStatus(t.Handle, 0, &rebootType) != 0) {
      LibDebug("boot processor reboot status query failed\n");
      rebootType = 0;
    } else {
      LibDebug("rebootType = %d\n", rebootType);
    }
    if (rebootType == FW_REBOOT_COLD_BOOT)
      LibText(nullptr, 1, "%s", kColdBoot);
    else if (resetRequired || rebootType == FW_REBOOT_SYSTEM)
      LibText(nullptr, 1, "%s", kReboot);
    return;
  }
  // Older families: a security processor (option 27), or a multi-host board whose option 664 is
  // 0, checks the new images only from a cold boot; so does new PCIe microcode.
  bool coldBoot = false;
  if (t.DeviceType == NIC_FAMILY_CODE_BELMOT) {
    uint16_t flags = 0;
    uint64_t option664 = 0;
    if (niciGetFunctionHostFlags(t.Handle, &flags) != 0)
      LibDebug("Failed to query host type\n");
    else if ((flags & FW_HOST_FLAG_MULTI_HOST) && ReadOptionNumber(t.Handle, NVM_OPTION_HOST_COLD_BOOT, 8, &option664) &&
             option664 == 0)
      coldBoot = true;
  }
  uint64_t securitySoc = 0;
  if (ReadOptionNumber(t.Handle, NVM_OPTION_SECURITY_SOC, 1, &securitySoc) && securitySoc != 0) coldBoot = true;
  if (t.DeviceType <= NIC_FAMILY_CODE_CALDER_PLUS_B && micro.Differ()) coldBoot = true;
  if (coldBoot)
    LibText(nullptr, 1, "%s", kColdBoot);
  else if (resetRequired || t.DeviceType == NIC_FAMILY_CODE_BELMOT)
    LibText(nullptr, 1, "%s", kReboot);
}

// In a recovery: what the completion says, and the adapter's recovery advice.
uint32_t RecoveryOutcome(const Target& t, const UpdateOptions& o, const UpdateRecoveryStages& recovery) {
  const uint32_t status = recovery.Complete(t.Handle, o.Force != 0, recovery.Context);
  if (status != 0) {
    LibText(nullptr, 1, "\nA system cold boot is needed for recovery to take effect.\n");
    return status;
  }
  LibText(nullptr, 1, "PCI Device %04x:%02x:%02x.%01x recovered successfully.\n", t.Info ? t.Info->Segment : 0,
          t.Info ? t.Info->Bus : 0, t.Info ? t.Info->Device : 0, t.Info ? t.Info->Function : 0);
  LibText(nullptr, 1, "\nA system cold boot is needed for recovery to take effect.\n");
  return 0;
}

uint32_t Installation(const Target& t, PackageFiles& reads, const std::string& file, bool cfg, bool livePatch,
                      const UpdateProgress* progress, const UpdateOptions& o, const UpdateRecoveryStages* recovery) {
  ConstByteSpan pkg;
  uint32_t status = reads.Read(file, &pkg);
  if (status != 0) {
    LibText(nullptr, 1, status > 1284 ? "\nPackage %s unsupported: %s\n" : "\nPackage %s read error: %s\n",
            file.c_str(), TamselStatusName(status).c_str());
    return status;
  }
  uint32_t index = 0;
  NvmDirEntry staging{};
  bool stagingPresent = niciNvmGetDirectoryEntry(t.Handle, NVM_TYPE_UPDATE_STAGING, 0, 0, &index, &staging) == 0;
  if (!stagingPresent && (livePatch || cfg) && !recovery) {
    LibDebug("Update directory not found in the NVM.");
    return TAMSEL_STATUS_NIC_UPDATE_DIR_NOT_FOUND;
  }
  // A configuration package must not change the package log: it is kept and written back.
  std::vector<uint8_t> keptLog;
  if (cfg) {
    NvmDirEntry log{};
    if (niciNvmGetDirectoryEntry(t.Handle, NVM_TYPE_PKG_LOG, 0, 0, &index, &log) == 0 && log.DataLength != 0 &&
        log.DataLength <= log.ItemLength) {
      keptLog.resize(log.DataLength);
      if (niciLinuxGetItem(t.Handle, index, 0, keptLog.data(), log.DataLength) != 0) keptLog.clear();
    }
  }
  uint32_t stagingRecord = 0;
  PackageManifestItem r;
  if (qelpkgFindItem(pkg, NVM_TYPE_UPDATE_STAGING, 0, 0, &r) == 0) stagingRecord = r.Entry.ItemLength;
  MicrocodeVersions micro;
  if (t.DeviceType <= NIC_FAMILY_CODE_CALDER_PLUS_B) {
    micro.Package = MicrocodeVersion(pkg);
    if (!micro.Package.empty())
      niciNvmGetItemVersionString(t.Handle, NVM_TYPE_PCIE_MICROCODE, 0, 0, 0, &micro.Before);
  }

  if (progress && progress->Start) progress->Start(progress->Context);
  NvmInstallOutcome outcome;
  status = niciInstallPackage(t.Handle, pkg.data(), static_cast<uint32_t>(pkg.size()), stagingRecord, 0, &outcome);
  // A transfer that ran out of memory is tried once more.
  if (status == QRIX_PTVB_NO_MEMORY)
    status = niciInstallPackage(t.Handle, pkg.data(), static_cast<uint32_t>(pkg.size()), stagingRecord, 0, &outcome);
  if (progress && progress->Stop) progress->Stop(progress->Context);
  LibText(nullptr, 1, "\n");

  if (status == QRIX_PTVB_BAD_REQUEST) {
    LibDebug("Package installation failed. ");
    return status;
  }
  if (status != 0) {
    std::string message;
    uint32_t mapped = niciInstallFailureStatus(status, &message);
    if (!message.empty()) {
      LibDebug("%s", message.c_str());
    } else {
      if (outcome.Result != 0)
        LibDebug("%s: Install error %s with packaged item #%d\n", file.c_str(), TamselStatusName(status).c_str(),
                 outcome.ProblemItem + 1);
      else
        LibDebug("%s: Install error %s\n", file.c_str(), TamselStatusName(status).c_str());
      LibDebug("\n\nPackage installation failed.\n");
    }
    return mapped;
  }
  if (!keptLog.empty()) {
    keptLog.resize((keptLog.size() + 3) & ~size_t(3), 0);
    niciNvmImageWriteItem(t.Handle, NVM_TYPE_PKG_LOG, 0, 0, 0, keptLog.data(), static_cast<uint32_t>(keptLog.size()), 0);
  }
  LibText(nullptr, 1, cfg && !recovery ? "\nConfiguration package update is completed.\n" : "\nFirmware update is completed.\n");
  if (recovery) return RecoveryOutcome(t, o, *recovery);
  ResetAdvice(t, cfg, livePatch, outcome.ResetRequired, micro);
  return cfg ? TAMSEL_STATUS_NIC_CFG_PKG_UPDATED : 0;
}

// Up to four numbers of "%d.%d.%d.%d"; the count of numbers read.
int ParseVersion(const std::string& text, int (&v)[4]) {
  v[0] = v[1] = v[2] = v[3] = 0;
  int n = sscanf(text.c_str(), "%d.%d.%d.%d", &v[0], &v[1], &v[2], &v[3]);
  return n < 0 ? 0 : n;
}

// A check that cannot run: the trace line, and the console line that the update goes on.
void Unchecked(const char* what, const char* why) {
  LibDebug("%s: %s, skipping check.\n", what, why);
  LibText(nullptr, 1, "WARNING: %s could not run (%s); the update goes on without it.\n", what, why);
}

// With a firmware version of the form a.b.c (two dots), update and patch fold into one number.
void Fold(unsigned (&v)[4]) {
  v[2] = v[2] * 1000 + v[3];
  v[3] = 0;
}

}  // namespace

uint32_t niciCheckMinimumVersion(uint32_t handle, const std::string& file) {
  static const char* kWhat = "Anti-rollback check";
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  uint8_t ver[QrixVerGetResponse::SIZE] = {};
  if (uint32_t status = QrixInterfaceHandshake(d, ver)) {
    char why[64];
    snprintf(why, sizeof why, "the firmware version query failed (0x%x)", status);
    Unchecked(kWhat, why);
    return 0;
  }
  unsigned min[4];
  for (int i = 0; i < 4; ++i) min[i] = LeGet16(ConstByteSpan(ver), QrixVerGetResponse::MIN_VERSION + 2 * i);
  if (!min[0] && !min[1] && !min[2] && !min[3]) {
    LibDebug("Anti-rollback check: No minimum version mandated.\n");
    return 0;
  }
  const char* fw = reinterpret_cast<const char*>(ver + QrixVerGetResponse::ACTIVE_PKG_VERSION);
  const std::string fwText(fw, strnlen(fw, QrixVerGetResponse::ACTIVE_PKG_VERSION_SIZE));
  const bool twoDots = std::count(fwText.begin(), fwText.end(), '.') == 2;
  if (twoDots) Fold(min);
  NicPackage pkg;
  ConstByteSpan value;
  if (readPackage(file.c_str(), &pkg) != 0) {
    Unchecked(kWhat, "the package file cannot be read");
    return 0;
  }
  if (niciPkgFindProperty(pkg.Bytes(), PKG_PROP_VERSION, &value) != 0) {
    Unchecked(kWhat, "the package has no version");
    return 0;
  }
  const std::string text = niciPkgPropertyText(pkg.Bytes(), PKG_PROP_VERSION, 31);
  unsigned v[4] = {};
  if (sscanf(text.c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]) < 3) {
    Unchecked(kWhat, ("the package version '" + text + "' cannot be read").c_str());
    return 0;
  }
  if (twoDots) Fold(v);
  for (int i = 0; i < 4; ++i) {
    if (v[i] == min[i]) continue;
    if (v[i] > min[i]) break;
    LibDebug("Anti-rollback violation: package %u.%u.%u.%u < minimum %u.%u.%u.%u\n", v[0], v[1], v[2], v[3], min[0],
             min[1], min[2], min[3]);
    LibText(nullptr, 1,
            "Recovery package version %u.%u.%u.%u is below the minimum required version %u.%u.%u.%u. Recovery "
            "aborted.\nPlease use a package with version greater than or equal to %u.%u.%u.%u.\n",
            v[0], v[1], v[2], v[3], min[0], min[1], min[2], min[3], min[0], min[1], min[2], min[3]);
    return TAMSEL_STATUS_NIC_ANTI_ROLLBACK;
  }
  LibDebug("Anti-rollback check passed: package %u.%u.%u.%u >= minimum %u.%u.%u.%u\n", v[0], v[1], v[2], v[3], min[0],
           min[1], min[2], min[3]);
  return 0;
}

uint32_t niciCheckOtpRevisions(uint32_t handle, const std::string& file) {
  static const char* kWhat = "OTP revision check";
  MfgOtpDetails otp;
  if (niciQueryMfgOtpDetails(handle, &otp) != 0) {
    Unchecked(kWhat, "querying manufacturing OTP failed");
    return 0;
  }
  LibDebug("board nvm_sbi_crid = %d nvm_sbi_revid = %d nvm_srt_revid = %d nvm_crt_revid = %d\n", otp.SbiCrid,
           otp.SbiRevId, otp.SrtRevId, otp.CrtRevId);
  NicPackage read;
  if (readPackage(file.c_str(), &read) != 0) return TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
  const ConstByteSpan pkg = read.Bytes();
  int32_t item = -1;
  if (qelpkgVerify(pkg, &item) != 0) {
    LibDebug("qelpkgVerify failed\n");
    return TAMSEL_STATUS_NIC_PKG_VERIFICATION_FAILED;
  }
  // The package's ids; an image the package does not carry is not compared.
  struct {
    uint16_t Type;
    size_t MinData, Offset;
    bool Found;
    uint16_t Value;
  } ids[] = {{NVM_TYPE_SBI_IMAGE, PKG_SBI_MIN_DATA, PKG_SBI_CRID, false, 0},
             {NVM_TYPE_SBI_IMAGE, PKG_SBI_MIN_DATA, PKG_SBI_REVISION, false, 0},
             {NVM_TYPE_SRT_IMAGE, PKG_SECURE_MIN_DATA, PKG_SECURE_REVISION, false, 0},
             {NVM_TYPE_CRT_IMAGE, PKG_SECURE_MIN_DATA, PKG_SECURE_REVISION, false, 0}};
  for (auto& id : ids)
    if (uint32_t status = ImageId(pkg, id.Type, id.MinData, id.Offset, &id.Found, &id.Value)) return status;
  LibDebug("pkg_sbi_crid = %d pkg_sbi_revid = %d pkg_srt_revid = %d pkg_crt_revid = %d\n", ids[0].Value, ids[1].Value,
           ids[2].Value, ids[3].Value);
  // An adapter whose crid says its revision ids are not enforced takes any package.
  if (otp.SbiCrid == QrixMfgOtpResponse::CRID_NOT_ENFORCED) return 0;
  if (ids[0].Found && (ids[0].Value != otp.SbiCrid || ids[1].Value < otp.SbiRevId)) return TAMSEL_STATUS_NIC_ANTI_ROLLBACK;
  if (ids[2].Found && ids[2].Value < otp.SrtRevId) return TAMSEL_STATUS_NIC_ANTI_ROLLBACK;
  if (ids[3].Found && ids[3].Value < otp.CrtRevId) return TAMSEL_STATUS_NIC_ANTI_ROLLBACK;
  return 0;
}

UpdateRecoveryScope::UpdateRecoveryScope(uint32_t handle) : handle_(handle), before_(niciNvmRecoveryMode(handle)) {
  niciNvmSetRecoveryMode(handle_, true);
}

UpdateRecoveryScope::~UpdateRecoveryScope() { niciNvmSetRecoveryMode(handle_, before_); }

bool niciNvmVersionAtLeast(const std::string& nvmVersion, const std::string& packageVersion) {
  int nvm[4], pkg[4];
  // A text with fewer than three numbers counts as the older one.
  if (ParseVersion(nvmVersion, nvm) < 3) return false;
  if (ParseVersion(packageVersion, pkg) < 3) return true;
  // Versions of the old numbering (21, 201 and above) are older than the current 1..19.
  if ((nvm[0] == 21 || nvm[0] >= 201) && pkg[0] <= 19) return false;
  for (int i = 0; i < 4; ++i)
    if (nvm[i] != pkg[i]) return nvm[i] > pkg[i];
  return true;
}

// The recovery preparation: the adapter into its recovery firmware, then a defragmented NVM.
uint32_t PrepareRecovery(const Target& t, const UpdateOptions& o, const std::string& file,
                         const UpdateRecoveryStages& recovery) {
  uint32_t fw = 0;
  const bool operational = niciReadFirmwareStatus(t.Handle, &fw) == 0 && fw == 0x8000;
  if (!operational) {
    LibDebug("Device is non-operational; anti-rollback validation has to be done with the help of fastboot image.");
  } else if (uint32_t status = niciCheckMinimumVersion(t.Handle, file)) {
    return status;
  }
  LibDebug("\nEntering recovery mode. Please wait... \n");
  if (uint32_t status = recovery.Enter(t.Handle, recovery.Context)) return status;
  LibText(nullptr, 1, "\nNVM Defragmentation might take a few minutes to finish. Please wait ...\n");
  if (qrixiNvmDefragmentNVM(t.Handle) != 0) {
    LibText(nullptr, 1, "\nNVM Defragmentation failed.\n");
    return TAMSEL_STATUS_NIC_FIRMWARE_UPDATE_FAILURE;
  }
  LibText(nullptr, 1, "\nNVM Defragmentation completed successfully.\n");
  return 0;
}

uint32_t TamselNicUpdateFirmware(uint32_t handle, const std::vector<std::string>& files, const UpdateOptions& o,
                                 const UpdateProgress* progress, const UpdateRecoveryStages* recovery) {
  TamselDevice* device = QrixNicDevice(handle, nullptr);
  if (device == nullptr) return TAMSEL_STATUS_NOT_NIC_FAMILY;
  Target t;
  t.Handle = handle;
  t.Info = &device->Info;
  const NicBoardRow* board = nicFindBoard(device->Info.DeviceId);
  if (board == nullptr) {
    LibDebug("niciGetDevType: failed with status %d\n", TAMSEL_STATUS_UNKNOWN_DEVICE_TYPE);
    return TAMSEL_STATUS_UNKNOWN_DEVICE_TYPE;
  }
  t.DeviceType = board->FamilyCode;
  t.Location = Location(device->Info);
  if (files.empty() || files.size() > UPDATE_MAX_FILES) {
    LibText(nullptr, 1, "ERROR:Invalid files specified. File count=%zu:Max file count=%u\n", files.size(),
            UPDATE_MAX_FILES + 1);
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  if (!o.Recovery) recovery = nullptr;
  // A recovery needs its stages; a forced one erases the NVM and must first preserve the
  // adapter's own data, which this build does not do: both refused before anything is sent.
  if (o.Recovery && (recovery == nullptr || recovery->Enter == nullptr || recovery->Complete == nullptr || o.Force))
    return TAMSEL_STATUS_NIC_RECOVERY_NOT_SUPPORTED;
  PackageFiles reads;
  bool cfg = IsCfgPackage(t, reads, files[0], o.Recovery && o.Force);
  if (o.NoIdCheck) t.Info = nullptr;

  // Held from reading the installed version to the end of the install, so the version checked,
  // the one reported and the one installed are this run's.
  NvmWriteLock lock;
  if (uint32_t st = lock.Acquire(handle)) {
    LibDebug("%s", lock.Text.c_str());
    return st;
  }
  std::string nvmVersion;
  niciNvmGetInstalledPackageVersion(handle, &nvmVersion);
  Selection sel;
  uint32_t status = SelectionStatus(CheckPackageSupported(t, reads, files, o, nvmVersion, &sel));
  if (status != 0) return status;
  if (sel.Supported.size() > 1) {
    LibDebug("ERROR: Multiple[%zu] supported package files found:", sel.Supported.size());
    for (const std::string& f : sel.Supported) LibDebug("\t%s\n", f.c_str());
    return TAMSEL_STATUS_NIC_PKG_MULTIPLE_SUPPORTED;
  }
  const std::string& file = sel.Supported[0];
  if (files.size() > 1) cfg = IsCfgPackage(t, reads, file, o.Recovery && o.Force);
  // Recovery mode (small NVM transfers) lasts until the update ends.
  std::optional<UpdateRecoveryScope> scope;
  if (recovery) {
    LibText(nullptr, 1, "Performing recovery...\n");
    scope.emplace(handle);
    status = PrepareRecovery(t, o, file, *recovery);
    if (status != 0)
      return status == TAMSEL_STATUS_NIC_RECOVERY_NOT_SUPPORTED || status == TAMSEL_STATUS_NIC_ANTI_ROLLBACK
                 ? status
                 : TAMSEL_STATUS_NIC_RECOVERY_FAILED;
    if (t.DeviceType == NIC_FAMILY_CODE_ARDEN) {
      status = niciCheckOtpRevisions(handle, file);
      if (status == TAMSEL_STATUS_NIC_FILE_READ_FAILURE || status == TAMSEL_STATUS_NIC_PKG_INVALID_HEADER ||
          status == TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST || status == TAMSEL_STATUS_NIC_PKG_VERIFICATION_FAILED) {
        LibDebug("Package file validation failed.\n Please check log file for more details.\n");
        return status;
      }
      if (status == TAMSEL_STATUS_NIC_ANTI_ROLLBACK) {
        LibDebug("Anti-rollback FW is installed. Device recovery is not supported for the current configuration.\n");
        return status;
      }
    }
  }

  uint8_t verGet[QrixVerGetResponse::SIZE] = {};
  std::string active;
  if (QrixInterfaceHandshake(device, verGet) == 0)
    active = std::string(reinterpret_cast<const char*>(verGet + QrixVerGetResponse::ACTIVE_PKG_VERSION),
                         strnlen(reinterpret_cast<const char*>(verGet + QrixVerGetResponse::ACTIVE_PKG_VERSION),
                                 QrixVerGetResponse::ACTIVE_PKG_VERSION_SIZE));
  LibText(nullptr, 1, "Active Package Version - %s : Package Version on NVM - %s\n\n",
          active.empty() ? "N/A" : active.c_str(), nvmVersion.empty() ? "N/A" : nvmVersion.c_str());
  LibText(nullptr, 1, "Orvex-E Controller at PCI Domain %s\n", t.Location.c_str());
  LibText(nullptr, 1,
          cfg && !recovery ? "Device at PCI %s : Installing package file %s\n" : "Device %s : Installing package file %s\n",
          t.Location.c_str(), file.c_str());

  if (!o.Force && !cfg && !recovery && niciNvmVersionAtLeast(nvmVersion, sel.Version)) {
    LibDebug("Controller is already up-to-date,hence skipping update. Please use '--force' option to update the "
             "image.\n\n");
    return TAMSEL_STATUS_NIC_UP_TO_DATE;
  }
  if (!sel.LivePatch) {
    std::string target = sel.Version;
    if (cfg && !recovery && target.empty()) target = nvmVersion;
    LibText(nullptr, 1, "Device %s : will be updated to package version %s\n", t.Location.c_str(),
            target.empty() ? "(N/A)" : target.c_str());
  }
  if (!o.Yes && !recovery) {
    status = Confirm();
    if (status != 0) return status;
  }
  LibText(nullptr, 1,
          cfg && !recovery ? "Configuration package update is in progress. Please wait ...\n"
              : "Firmware Update is in progress. Please wait ...\n");
  return Installation(t, reads, file, cfg, sel.LivePatch, progress, o, recovery);
}
