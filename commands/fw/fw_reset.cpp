// fw --reset [--immediate]: asks the firmware to reset the adapter. The immediate form also
// reloads the adapter's PCI functions itself and checks the firmware's reset counter moved.
#include <cstring>
#include <string>

#include "commands/common/zcl_device_list.h"
#include "commands/fw/fw_args.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/zcl_status.h"
#include "tamsel_lib/hal/nic/update/fw_runtime.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

constexpr const char* kImmediateFailed = "reset --immediate failed. Manual system reboot is needed.";

uint32_t Handle(const NicDevice* device) { return device->PtrDeviceInfo->ProductHandle; }

// The outcome in the JSON document: object "reset" with the message under "status".
void JsonStatus(const std::string& text) {
  if (!gJsonEnabled) return;
  JSON_NODE reset = zclJsonNewObject("reset", "reset");
  zclJsonAddPair(&reset, "status", "status", text.c_str());
  zclJsonAddCollection(&reset);
}

uint32_t Fail(const char* message, uint32_t status) {
  PrintError("%s", message);
  JsonStatus(message);
  return status;
}

// Functions of the adapter: the discovered NIC functions on its PCI segment and bus that carry
// its serial number.
uint32_t AdapterFunctionCount(const NicDevice* device) {
  const TamselDeviceInfo& self = *device->PtrDeviceInfo;
  uint32_t count = 0;
  for (uint32_t i = 0; i < zclGetDeviceCount(); ++i) {
    const NicDevice* other = zclGetDevice(i);
    if (other == nullptr || other->PtrDeviceInfo == nullptr) continue;
    const TamselDeviceInfo& info = *other->PtrDeviceInfo;
    if (info.InterfaceType == ZCL_INTERFACE_TYPE_PCIE && info.Segment == self.Segment && info.Bus == self.Bus &&
        strncmp(info.SerialNumber, self.SerialNumber, sizeof info.SerialNumber) == 0)
      ++count;
  }
  return count == 0 ? 1 : count;
}

// Pending reboots must happen before a reset; a firmware that cannot say is not operational.
uint32_t CheckRebootStatus(const NicDevice* device) {
  uint8_t reboot = 0;
  if (niciNvmRebootStatus(Handle(device), 0, &reboot) != 0)
    return Fail("Failed to reset the adapter. Controller is not operational.", FW_CMD_STATUS_RESET_FAILED);
  if (reboot == FW_REBOOT_COLD_BOOT) {
    PrintError("System cold boot is pending.");
    return Fail("Please cold boot the system before resetting the device.", FW_CMD_STATUS_COLD_BOOT_PENDING);
  }
  if (reboot == FW_REBOOT_SYSTEM) {
    PrintError("System reboot is pending.");
    return Fail("Please reboot the system before resetting the device.", FW_CMD_STATUS_REBOOT_PENDING);
  }
  return 0;
}

uint32_t SendReset(const NicDevice* device, bool immediate) {
  const uint32_t status = niciFirmwareReset(Handle(device));
  if (status == 0) return 0;
  if (immediate) PrintText("                           - Failed\n");
  if (status == TAMSEL_FW_STATUS_UNSUPPORTED)
    return Fail("Device reset is not supported by hardware.", FW_CMD_STATUS_RESET_NOT_SUPPORTED);
  if (immediate) return Fail(kImmediateFailed, FW_CMD_STATUS_IMMEDIATE_RESET_FAILED);
  return Fail("Device reset failed. Manual system reboot is needed.", FW_CMD_STATUS_RESET_FAILED);
}

// After the reset: reload the functions, then the counter tells whether the firmware reset.
uint32_t CompleteImmediate(const NicDevice* device, uint32_t counterBefore) {
  const TamselDeviceInfo& info = *device->PtrDeviceInfo;
  const uint32_t functions = AdapterFunctionCount(device);
  // The library reports each function it switches on a line of its own.
  PrintText("    - Disabling all the active PCI functions related to device %04x:%02x:%02x\n", info.Segment,
            info.Bus, info.Device);
  if (TamselNicSetAdapterFunctionsState(&info.ProductHandle, functions, false) != 0) {
    PrintText("- Failed\n");
    return Fail(kImmediateFailed, FW_CMD_STATUS_IMMEDIATE_RESET_FAILED);
  }
  PrintText("- Done\n");
  if (TamselNicSetAdapterFunctionsState(&info.ProductHandle, functions, true) != 0) {
    PrintError("    - Failed to load the device drivers.");
    return Fail(kImmediateFailed, FW_CMD_STATUS_IMMEDIATE_RESET_FAILED);
  }
  uint32_t counterAfter = 0;
  if (niciReadResetCounter(Handle(device), &counterAfter) != 0 || counterAfter <= counterBefore) {
    PrintText("        - Firmware reset counter not updated.\n");
    return Fail(kImmediateFailed, FW_CMD_STATUS_IMMEDIATE_RESET_FAILED);
  }
  PrintText("        - Firmware reset counter updated.\n");
  PrintText("    - Device reset was successful                             - Done\n");
  PrintText("    - States of NIC resources including rings, filters, and flows need to be reinstated\n");
  // Chips from generation 5 keep a primary and a secondary image; a reset leaves them to be
  // brought in line.
  if (info.ChipGeneration >= 5) {
    PrintText("    - Syncing the primary and secondary images");
    uint32_t sync = 0;
    if (niciNvmFirmwareSync(Handle(device), &sync) != 0 || sync != FW_SYNC_DONE) {
      PrintText("                    - Failed\n");
      return Fail(kImmediateFailed, FW_CMD_STATUS_IMMEDIATE_RESET_FAILED);
    }
    PrintText("                    - Done\n");
  }
  JsonStatus("Device reset was successful");
  return 0;
}

uint32_t ResetImmediate(const NicDevice* device) {
  uint16_t flags = 0;
  if (niciGetFunctionHostFlags(Handle(device), &flags) != 0)
    return Fail(kImmediateFailed, FW_CMD_STATUS_IMMEDIATE_RESET_FAILED);
  if (flags & (FW_HOST_FLAG_MULTI_HOST | FW_HOST_FLAG_MULTI_ROOT))
    return Fail("The 'reset --immediate' command is not supported on this hardware.",
                FW_CMD_STATUS_RESET_NOT_SUPPORTED);
  uint32_t counterBefore = 0;
  if (niciReadResetCounter(Handle(device), &counterBefore) != 0) {
    PrintError("    - Device reset failed. Manual system reboot is needed.");
    JsonStatus("Device reset failed. Manual system reboot is needed.");
    return FW_CMD_STATUS_IMMEDIATE_RESET_FAILED;
  }
  PrintText("    - Sending device reset command to the firmware");
  if (uint32_t status = SendReset(device, true)) return status;
  PrintText("                                - Done\n");
  return CompleteImmediate(device, counterBefore);
}

}  // namespace

uint32_t nicFwReset(const FwArgs& args, NicDevice* device) {
  if (uint32_t status = CheckRebootStatus(device)) return status;
  if (args.Immediate) return ResetImmediate(device);
  if (uint32_t status = SendReset(device, false)) return status;
  PrintLine("Device reset issued successfully.");
  PrintLine("Please reload the Orvex drivers for reset to take effect.");
  JsonStatus("Device reset issued successfully.Please reload the Orvex drivers for reset to take effect.");
  return 0;
}
