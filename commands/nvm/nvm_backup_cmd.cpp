// nvm --backup [--cfg]: the adapter's NVM saved as a package file named after its MAC address.
#include <string>

#include "commands/common/zcl_device_list.h"
#include "commands/common/zcl_program.h"
#include "commands/nvm/nvm_option_ops.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/update/nvm_backup.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

constexpr const char* kPlatformName = "Win64";
constexpr const char* kBuilderName = "Korvane build service";

// "Velmar v<version> for <platform> built <date> <time> by <builder>", kept in the package.
std::string CreatorText() {
  // __DATE__ and __TIME__ expand when this source file is compiled, so the text carries the build
  // moment of this file and not the time at which the backup is made.
  return niciFormat("%s v%s for %s built %s %s by %s", ZCL_PRODUCT_NAME, ZCL_VERSION, kPlatformName, __DATE__,
                    __TIME__, kBuilderName);
}

}  // namespace

uint32_t nicNvmRunBackup(const NvmArgs& a, NicDevice* device) {
  // An adapter known only in part would be saved under a wrong name or without the options of
  // the functions that did not answer.
  if (zclAdapterIdentityUnread(device)) {
    zclReportUnreadIdentity("Nothing was saved");
    return TAMSEL_STATUS_FAILED;
  }
  NvmBackupResult result;
  const uint32_t status =
      niciBackupNvmDir(device->PtrDeviceInfo->ProductHandle, a.Cfg != 0, CreatorText(), &result);
  if (status == TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND && a.Cfg) {
    PrintError("Parameter '--cfg' is not supported on this hardware.");
    return status;
  }
  if (status != 0) {
    if (!result.Error.empty()) PrintError("%s", result.Error.c_str());
    if (result.FailingItem >= 0) PrintError("Package creation error (%d) with item #%d", int(status), result.FailingItem + 1);
    PrintError("Nvm backup command failed.");
    return status;
  }
  if (result.Overwrote) PrintLine("Warning: Overwriting existing package file: %s", result.FileName.c_str());
  PrintLine("Package file %s is generated from NVM contents", result.FileName.c_str());
  JSON_NODE json = zclJsonNewObject("nvmbackup", "nvmbackup");
  zclJsonAddPair(&json, "nvmbackup", "Package File", result.FileName.c_str());
  if (gJsonEnabled) zclJsonAddCollection(&json);
  return 0;
}
