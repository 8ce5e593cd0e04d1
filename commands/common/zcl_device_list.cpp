// The device list discovery fills and the selected device the commands work on.
#include "commands/common/zcl_device_list.h"

#include <cstdlib>
#include <cstring>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"

NicDevice* gPtrCurrentDevice = nullptr;

namespace {

NicDevice gNicDevices[ZCL_MAX_NIC_DEVICES];
uint32_t gNicDeviceCount = 0;

}  // namespace

uint32_t zclGetDeviceCount() { return gNicDeviceCount; }

NicDevice* zclGetDevice(uint32_t position) { return position < gNicDeviceCount ? &gNicDevices[position] : nullptr; }

NicDevice* zclAddNicDevice(const NicDevice& entry) {
  if (gNicDeviceCount >= ZCL_MAX_NIC_DEVICES) return nullptr;
  NicDevice* slot = &gNicDevices[gNicDeviceCount++];
  *slot = entry;
  slot->ProductString[ZCL_PRODUCT_STRING_MAX] = '\0';
  return slot;
}

void zclReleaseDevices() {
  for (uint32_t i = 0; i < gNicDeviceCount; ++i) {
    std::free(gNicDevices[i].PtrDeviceInfo);
    std::memset(&gNicDevices[i], 0, sizeof gNicDevices[i]);
  }
  gNicDeviceCount = 0;
  gPtrCurrentDevice = nullptr;
}

bool zclAdapterIdentityUnread(const NicDevice* device) {
  if (!device || !device->PtrDeviceInfo) return false;
  const TamselDeviceInfo* info = device->PtrDeviceInfo;
  for (uint32_t i = 0; i < gNicDeviceCount; ++i) {
    const TamselDeviceInfo* other = gNicDevices[i].PtrDeviceInfo;
    if (other && other->Segment == info->Segment && other->Bus == info->Bus &&
        (other->DiscoveryFlags & TAMSEL_DISC_FLAG_IDENTITY_UNREAD))
      return true;
  }
  return false;
}

void zclReportUnreadIdentity(const char* outcome) {
  PrintError("The identity (base MAC address) of a function of this adapter could not be read. %s; run the "
             "command again when the adapter answers.",
             outcome);
}

uint32_t zclGetPfCount(const NicDevice* device) {
  if (!device || !device->PtrDeviceInfo) return 0;
  const TamselDeviceInfo* info = device->PtrDeviceInfo;
  if (info->PfCount) return info->PfCount;
  if (zclAdapterIdentityUnread(device)) {
    PrintDebug("PF count of %s unknown: a function's identity is unread", info->SerialNumber);
    return 0;
  }
  uint32_t count = 0;
  for (uint32_t i = 0; i < gNicDeviceCount; ++i) {
    const NicDevice& other = gNicDevices[i];
    if (zclFamilyMask(other.DeviceFamily) != 0 && other.PtrDeviceInfo &&
        std::strncmp(other.PtrDeviceInfo->SerialNumber, info->SerialNumber, 32) == 0)
      ++count;
  }
  PrintDebug("Total PF count for %s is %u", info->SerialNumber, count);
  return count;
}
