#include "commands/common/command_targets.h"

#include "commands/common/zcl_device_list.h"
#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"

uint32_t zclRunOnTargets(NicDevice* selected, const COMMAND_TARGET_OPERATION& operation) {
  if (selected != nullptr) return operation(selected, false);
  uint32_t status = 0;
  for (uint32_t i = 0; i < zclGetDeviceCount() && status == 0; ++i) {
    NicDevice* d = zclGetDevice(i);
    if (d == nullptr || !d->PtrDeviceInfo->FirstFunction) continue;
    PrintText("\nAdapter #%d :\n", d->PtrDeviceInfo->AdapterNumber);
    status = operation(d, true);
  }
  return status;
}
