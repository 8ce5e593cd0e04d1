// fw --update --online: the adapter's metadata document names the available version and the
// package; the package is downloaded into the current folder and installed from there.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/command_desc.h"
#include "commands/common/zcl_device_list.h"
#include "commands/fw/fw_args.h"
#include "output/messages.h"
#include "output/zcl_status.h"
#include "tamsel_lib/hal/nic/update/fw_update.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/update/nic_package.h"
#include "tamsel_lib/hal/nic/update/online_download.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

uint32_t Fail(const char* message, uint32_t status, const std::string& detail = {}) {
  if (!detail.empty()) PrintError("%s", detail.c_str());
  PrintError("%s", message);
  LibDebug("This adapter is not supported for online firmware update.");
  return status;
}

}  // namespace

uint32_t nicFwOnlineFetch(const NicDevice* device, std::string* packagePath) {
  OnlineSettings settings;
  std::string problem;
  if (!niciOnlineSettings(&settings, &problem))
    return Fail("Download Metadata in JSON format failed.", FW_CMD_STATUS_METADATA_DOWNLOAD_FAILED, "Online update: " + problem + ".");
  const TamselDeviceInfo& info = *device->PtrDeviceInfo;
  const std::string metadataUrl =
      niciOnlineMetadataUrl(settings, info.VendorId, info.DeviceId, info.SubsystemVendorId, info.SubsystemId);
  LibDebug("metadataUrl = %s\n", metadataUrl.c_str());
  std::vector<uint8_t> bytes;
  std::string error;
  if (niciDownloadToMemory(settings, metadataUrl, ONLINE_METADATA_MAX, &bytes, &error) != 0)
    return Fail("Download Metadata in JSON format failed.", FW_CMD_STATUS_METADATA_DOWNLOAD_FAILED,
                "Download of " + metadataUrl + " failed: " + error + ".");
  const std::string document(bytes.begin(), bytes.end());
  std::string version, url;
  if (niciOnlineMetadataField(document, "Version", &version) != OnlineMetadata::Found)
    return Fail("Online firmware update is not supported.", FW_CMD_STATUS_ONLINE_NOT_SUPPORTED);
  LibDebug("FW version from url = %s\n", version.c_str());
  if (niciOnlineMetadataField(document, "URL", &url) != OnlineMetadata::Found)
    return Fail("FW package URL is not available for this device.", FW_CMD_STATUS_NO_PACKAGE_URL);
  char name[64];
  snprintf(name, sizeof name, "KRV%x%x.%u.pkg", info.VendorId, info.DeviceId, static_cast<unsigned>(Host().ProcessId()));
  if (niciDownloadToFile(settings, url, name, &error) != 0)
    return Fail("Downloading firmware package failed.", FW_CMD_STATUS_PACKAGE_DOWNLOAD_FAILED,
                "Download of " + url + " failed: " + error + ".");
  *packagePath = name;
  return 0;
}

uint32_t nicFwOnlineUpdate(NicDevice* device, const UpdateOptions& options) {
  if (device == nullptr) {
    PrintError("Please select a specific device using '-i <index>' before issuing 'fw --update --online'.");
    return FW_CMD_STATUS_SELECT_DEVICE;
  }
  std::string package;
  if (uint32_t status = nicFwOnlineFetch(device, &package)) return status;
  PrintLine("Firmware package downloaded to %s", package.c_str());
  const uint32_t status = nicFwUpdateFromFile(device, package, options);
  // A download that is no sound package (cut short by the server, damaged on the way, an error
  // page) is of no use to anyone: it goes, so that no broken package is left looking like a good
  // one. A sound package that did not install stays for another try.
  int32_t failingItem = -1;
  if (status != 0 && niciPkgVerifyFile(package.c_str(), &failingItem) != 0) {
    if (HostRemoveFile(package.c_str()))
      PrintLine("The downloaded file %s is not a sound package; it was removed.", package.c_str());
    else
      LibDebug("Could not remove %s: %s", package.c_str(), strerror(errno));
  }
  return status;
}
