// The device seam of the front end. Discovery through the device library is not part of this
// build yet: full discovery claims no adapter, so everything that needs one reports the
// discovery failure, and file-only commands run without a device.
#include "cli/zcl_devices.h"

#include <cstdlib>
#include <cstring>

#include "output/messages.h"

namespace {

NicDevice gNicDevices[ZCL_MAX_NIC_DEVICES];
uint32_t gNicDeviceCount = 0;

// Claims the adapters the library found. No library discovery exists yet, so none are claimed.
uint32_t disciInitiateFullDiscovery(CLI_ARGUMENTS* args) {
  zclReleaseDevices();
  if (gNicDeviceCount == 0 && !args->FileOnly) {
    switch (args->DiscoveryType) {
      case DISCOVERY_TYPE_PCI:
        PrintError("Unable to locate the given PCI location '%04X:%02X:%02X.%X'", args->PciSegment, args->PciBus,
                   args->PciDevice, args->PciFunction);
        break;
      case DISCOVERY_TYPE_ETHERNET:
        PrintError("Unable to locate the given Interface '%s'", args->InterfaceName);
        break;
      case DISCOVERY_TYPE_MAC:
        PrintError("Unable to locate the given MACAddress '%02X:%02X:%02X:%02X:%02X:%02X'", args->MacAddress[0],
                   args->MacAddress[1], args->MacAddress[2], args->MacAddress[3], args->MacAddress[4],
                   args->MacAddress[5]);
        break;
      default:
        break;
    }
    PrintError("Discovery failed. Unable to discover any supported device(s).");
    return ZCL_STATUS_DISCOVERY_FAILED;
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t PrintIndexRangeError(uint32_t count) {
  if (count == 0)
    PrintError("There are no devices discovered.");
  else if (count == 1)
    PrintError("Invalid index value specified. The valid index value is '1'");
  else if (count == 2)
    PrintError("Invalid index value specified. The valid index value should be '1' or '2'");
  else
    PrintError("Invalid index value specified. The valid index value should be between '1' to '%u'", count);
  return ZCL_STATUS_INDEX_OUT_OF_RANGE;
}

uint32_t SelectDevice(CLI_ARGUMENTS* args) {
  switch (args->DiscoveryType) {
    case DISCOVERY_TYPE_NONE:
      return ZCL_STATUS_SUCCESS;
    case DISCOVERY_TYPE_INDEX:
      if (args->DeviceIndex >= 1 && args->DeviceIndex <= gNicDeviceCount) {
        gPtrCurrentDevice = &gNicDevices[args->DeviceIndex - 1];
        gPtrCurrentDevice->DisplayIndex = args->DeviceIndex;
        return ZCL_STATUS_SUCCESS;
      }
      PrintIndexRangeError(gNicDeviceCount);
      PrintError("'--list' command displays the valid list of devices.");
      gLastCommandStatus = ZCL_COMMAND_STATUS_SYNTAX_ERROR;
      zclPrintUsage();
      return ZCL_STATUS_INDEX_OUT_OF_RANGE;
    case DISCOVERY_TYPE_SERIAL:
      if (gNicDeviceCount == 0) return ZCL_STATUS_INVALID_SYNTAX;
      gPtrCurrentDevice = &gNicDevices[0];
      return ZCL_STATUS_SUCCESS;
    default:
      // Matching by PCI location, interface name or MAC address needs the library's records.
      PrintError("Device is not selected due to unknown parsing type.");
      return ZCL_STATUS_INVALID_SYNTAX;
  }
}

}  // namespace

const ZCL_COMMAND* zclCommandTableFor(uint32_t deviceFamily, uint32_t interfaceType, uint32_t healthState) {
  if (interfaceType == ZCL_INTERFACE_TYPE_SERIAL) return gCommandsSerial;
  if (interfaceType != ZCL_INTERFACE_TYPE_PCIE) return nullptr;
  if (healthState == ZCL_HEALTH_NOT_OPERATIONAL) return gCommandsNotOperational;
  switch (deviceFamily) {
    case DEVICE_FAMILY_CALDER_PLUS: return gCommandsFamily1001;
    case DEVICE_FAMILY_BELMOT: return gCommandsFamily1002;
    case DEVICE_FAMILY_ARDEN: return gCommandsFamily1003;
    case DEVICE_FAMILY_ARDEN2: return gCommandsFamily1004;
    default: return nullptr;
  }
}

uint32_t zclLibraryStart() { return ZCL_STATUS_SUCCESS; }

void zclLibraryStop() {}

uint32_t zclInitializeDiscovery(CLI_ARGUMENTS* args) {
  if (!args) return ZCL_STATUS_INVALID_SYNTAX;
  uint32_t status = disciInitiateFullDiscovery(args);
  if (status != ZCL_STATUS_SUCCESS) return status;
  return SelectDevice(args);
}

uint32_t zclGetDeviceCount() { return gNicDeviceCount; }

NicDevice* zclGetDevice(uint32_t position) {
  return position < gNicDeviceCount ? &gNicDevices[position] : nullptr;
}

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

uint32_t zclListDevices(bool json) {
  (void)json;
  if (gNicDeviceCount == 0) {
    PrintError("There are no devices discovered.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  for (uint32_t i = 0; i < gNicDeviceCount; ++i) PrintLine("%3u) %-15s", i + 1, gNicDevices[i].ProductString);
  PrintLine("%s", "");
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclListDevicesLegacy() {
  if (gNicDeviceCount == 0) {
    PrintError("There are no devices discovered.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  for (uint32_t i = 0; i < gNicDeviceCount; ++i) PrintLine("%-2u) %s", i + 1, gNicDevices[i].ProductString);
  PrintLine("%s", "");
  return ZCL_STATUS_SUCCESS;
}
