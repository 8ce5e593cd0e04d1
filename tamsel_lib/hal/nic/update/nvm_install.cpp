#include "tamsel_lib/hal/nic/update/nvm_install.h"

#include <algorithm>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tamsel_lib/hal/nic/update/update_messages.h"

namespace {

constexpr uint32_t FW_CMD_FRAGMENTED = TAMSEL_FW_CMD_STATUS_BASE | 1;

bool IsFirmwareStatus(uint32_t status) { return (status & 0xFF000000u) == TAMSEL_FW_STATUS_BASE; }

uint32_t SendInstall(TamselDevice* d, uint32_t installType, uint16_t flags, NvmInstallOutcome* outcome) {
  namespace R = QrixNvmInstallResponse;
  QrixExchange ex(d, QRIX_NVM_INSTALL_UPDATE, QrixNvmInstallRequest::SIZE, R::SIZE);
  ex.Put(QrixNvmInstallRequest::INSTALL_TYPE, installType);
  ex.Put(QrixNvmInstallRequest::FLAGS, flags);
  uint32_t status = ex.Send();
  if (status == 0) {
    // An answer without the result cannot say whether the install took or needs a reset.
    if (!ex.Require(R::RESET_REQUIRED)) return ex.ReadStatus();
    outcome->InstalledItems[0] = ex.Get32(R::INSTALLED_ITEMS_0);
    outcome->InstalledItems[1] = ex.Get32(R::INSTALLED_ITEMS_1);
    outcome->Result = ex.Get8(R::RESULT);
    outcome->ProblemItem = ex.Get8(R::PROBLEM_ITEM);
    outcome->ResetRequired = ex.Get8(R::RESET_REQUIRED);
  }
  return status;
}

// The installation request after the package is staged: once, and once more allowed to
// defragment when the firmware finds the NVM fragmented.
uint32_t Install(uint32_t handle, uint32_t installType, NvmInstallOutcome* outcome) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  uint32_t status = SendInstall(d, installType, QrixNvmInstallRequest::FLAGS_FIRST_ATTEMPT, outcome);
  if (status == FW_CMD_FRAGMENTED) {
    LibDebug("Install update returned frag error. Retrying firmware update. retry count = %d", 1);
    outcome->Retried = true;
    status = SendInstall(d, installType, QrixNvmInstallRequest::FLAGS_MAY_DEFRAGMENT, outcome);
  }
  if (status != 0) {
    if (!IsFirmwareStatus(status)) {
      LibDebug("Sending QRIX_NVM_INSTALL_UPDATE failed\n");
    } else {
      LibDebug("QRIX_NVM_INSTALL_UPDATE failed with status:0x%x\n", status);
    }
    return status;
  }
  LibDebug("nici_install_update ret: %d, install_result:%d, problem_item:%u\n", status, outcome->Result,
           outcome->ProblemItem);
  if (outcome->Result != 0) {
    LibDebug("prob_item = %d inst_result = %d reset_req = %d inst_items[0]=%d inst_items[1] = %d\n",
             outcome->ProblemItem, outcome->Result, outcome->ResetRequired, outcome->InstalledItems[0],
             outcome->InstalledItems[1]);
    return TAMSEL_STATUS_FAILED;
  }
  return 0;
}

// ARDEN2 firmware takes a staged package only in 4 KiB chunks, into a staging item it created
// empty.
bool StagesInSmallChunks(uint32_t handle) {
  const TamselDevice* d = QrixNicDevice(handle, nullptr);
  const NicBoardRow* board = d != nullptr ? nicFindBoard(d->Info.DeviceId) : nullptr;
  return board != nullptr && board->FamilyCode == NIC_FAMILY_CODE_ARDEN2;
}

NvmItemWrite StagingWrite(uint32_t handle, uint32_t itemLength) {
  NvmItemWrite w;
  w.Type = NVM_TYPE_UPDATE_STAGING;
  w.Attribute = NVM_STAGING_ATTRIBUTE;
  w.ItemLength = itemLength;
  w.Chunks = StagesInSmallChunks(handle) ? NvmWriteChunks::AdaptiveSmall : NvmWriteChunks::Adaptive;
  w.DefragWhenFragmented = true;
  return w;
}

}  // namespace

uint32_t niciLinuxSecureUpdate(uint32_t handle, const uint8_t* package, uint32_t length, uint32_t installType,
                               NvmInstallOutcome* outcome) {
  *outcome = NvmInstallOutcome{};
  uint32_t index = 0;
  NvmDirEntry e;
  uint32_t status = niciNvmGetDirectoryEntry(handle, NVM_TYPE_UPDATE_STAGING, 0, 0, &index, &e);
  if (status != 0) {
    LibDebug("Failed to find the Update dir index.\n");
    return status == TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND ? TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND : status;
  }
  status = niciNvmWriteItemSafely(handle, StagingWrite(handle, e.ItemLength), package, length);
  if (status != 0) {
    LibDebug("Failed to modify the staging area.\n");
    return status;
  }
  return Install(handle, installType, outcome);
}

uint32_t niciInstallPackage(uint32_t handle, const uint8_t* package, uint32_t length, uint32_t stagingRecordLength,
                            uint32_t installType, NvmInstallOutcome* outcome) {
  *outcome = NvmInstallOutcome{};
  if (package == nullptr || length == 0) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  uint32_t index = 0;
  NvmDirEntry e;
  uint32_t status = niciNvmGetDirectoryEntry(handle, NVM_TYPE_UPDATE_STAGING, 0, 0, &index, &e);
  if (status != 0 && status != TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND) {
    LibDebug("niciGetDirEntry failed rc=%d\n", status);
    return status;
  }
  const bool present = status == 0;
  if (present && e.ItemLength >= length) {
    status = niciLinuxSecureUpdate(handle, package, length, installType, outcome);
    LibDebug("niciLinuxSecureUpdate ret=%d\n", status);
    return status;
  }
  const uint64_t rounded = (uint64_t(length) + NVM_STAGING_SIZE_STEP - 1) / NVM_STAGING_SIZE_STEP * NVM_STAGING_SIZE_STEP;
  const uint64_t size = std::max<uint64_t>(rounded, stagingRecordLength);
  if (size > 0xFFFFFFFFull) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  if (!present && !StagesInSmallChunks(handle)) {
    // A new staging item is created together with the package's first bytes, so a refused
    // creation leaves nothing behind.
    status = niciNvmWriteItemSafely(handle, StagingWrite(handle, static_cast<uint32_t>(size)), package, length);
    if (status != 0) {
      LibDebug("niciCreateItem failed rc=%d\n", status);
      return status;
    }
    status = Install(handle, installType, outcome);
    LibDebug("niciLinuxSecureUpdate ret=%d\n", status);
    return status;
  }
  // Missing (ARDEN2) or too small: created empty at the new size (the firmware replaces its
  // scratch area).
  status = qrixiNvmCreate(handle, NVM_TYPE_UPDATE_STAGING, 0, 0, NVM_STAGING_ATTRIBUTE, static_cast<uint32_t>(size));
  if (status != 0) {
    LibDebug("niciCreateItem failed rc=%d\n", status);
    if (status != (TAMSEL_FW_CMD_STATUS_BASE | 2) && status != FW_CMD_FRAGMENTED) return status;
    LibDebug("Issuing NVM defragmentation.");
    uint32_t defrag = qrixiNvmDefragmentNVM(handle);
    if (defrag != 0) {
      LibDebug("NVM defragmentation failed with status = 0x%x", defrag);
      return TAMSEL_FW_CMD_STATUS_BASE | 2;
    }
    status = qrixiNvmCreate(handle, NVM_TYPE_UPDATE_STAGING, 0, 0, NVM_STAGING_ATTRIBUTE, static_cast<uint32_t>(size));
    LibDebug("After NVM defragmentation, niciCreateItem status = 0x%x", status);
    if (status != 0) return status;
  }
  status = niciLinuxSecureUpdate(handle, package, length, installType, outcome);
  LibDebug("niciLinuxSecureUpdate ret=%d\n", status);
  return status;
}

uint32_t niciInstallFailureStatus(uint32_t status, std::string* message) {
  // Small values are the magnitudes of older negative statuses.
  switch (status) {
    case TAMSEL_FW_STATUS_BASE | 3:
    case 3:
      *message = "\n\nThis operation do not have administrative privileges for given interface\n\n\nPackage installation failed.\n";
      return TAMSEL_STATUS_NIC_ADMIN_REQUIRED;
    case TAMSEL_FW_STATUS_BASE | 0x11:
    case 17:
    case 106:
      *message = "Because firmware resources are locked, package installation failed.\n";
      return TAMSEL_STATUS_NIC_FW_UPDATE_RESOURCE_LOCKED;
    // Fragmented still after the retry that allowed defragmentation: no room at all.
    case FW_CMD_FRAGMENTED:
    case TAMSEL_FW_CMD_STATUS_BASE | 2:
    case 2:
      *message =
          "Package installation failed, because NVM is fragmented. Please use --recovery option with --force in the fw "
          "command to update the package file.\n";
      return TAMSEL_STATUS_NIC_INSUFFICIENT_SPACE;
    case TAMSEL_FW_CMD_STATUS_BASE | 4:
    case 4:
      *message = "Package installation failed, because firmware update does not support voltage regulators on the device.\n";
      return TAMSEL_STATUS_NIC_VR_UPDATE_UNSUPPORTED;
    case TAMSEL_FW_CMD_STATUS_BASE | 3:
    case TAMSEL_STATUS_NIC_ANTI_ROLLBACK:
      *message = "Package installation failed, because firmware failed to update package due to anti-rollback.\n";
      return TAMSEL_STATUS_NIC_ANTI_ROLLBACK;
    default:
      message->clear();
      return TAMSEL_STATUS_NIC_FIRMWARE_UPDATE_FAILURE;
  }
}

uint32_t niciQueryMfgOtpDetails(uint32_t handle, MfgOtpDetails* details) {
  namespace R = QrixMfgOtpResponse;
  QrixExchange ex(handle, QRIX_REQ_MFG_OTP, QrixMfgOtpRequest::SIZE, R::SIZE);
  if (ex.Status() != 0) return TAMSEL_STATUS_INVALID_HANDLE;
  ex.Put(QrixMfgOtpRequest::SELECTOR, QrixMfgOtpRequest::SELECTOR_REVISION_IDS);
  const uint32_t status = ex.Send();
  MfgOtpDetails got = *details;
  got.SbiCrid = ex.Get16(R::SBI_CRID);
  got.SrtRevId = ex.Get16(R::SRT_REVID);
  got.CrtRevId = ex.Get16(R::CRT_REVID);
  got.SbiRevId = ex.Get16(R::SBI_REVID);
  if (ex.Result(status) != 0) {
    LibDebug("niciQueryMfgOtpDetails failed\n");
    return TAMSEL_STATUS_NIC_OTP_QUERY_FAILED;
  }
  *details = got;
  return 0;
}
