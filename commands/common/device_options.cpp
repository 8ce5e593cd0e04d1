#include "commands/common/device_options.h"

#include "commands/common/zcl_device_list.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

NvmOptionDevice nicNvmOptionDeviceOf(const NicDevice* device) {
  const TamselDeviceInfo* info = device->PtrDeviceInfo;
  NvmOptionDevice d;
  d.Handle = info->ProductHandle;
  d.ChipGeneration = info->ChipGeneration;
  d.ChipBit = niciNvmChipBit(info->ChipGeneration);
  d.DeviceType = nicLookupBoard(info->DeviceId, info->SubsystemId).FamilyCode;
  d.DeviceFamily = device->DeviceFamily;
  d.PfCount = zclGetPfCount(device);
  d.PciFunction = info->Function;
  return d;
}

uint32_t nicNvmReadOwnOption(const NvmOptionDevice& d, uint16_t option, const NvmOptionRow** row,
                             NvmOptionReading* reading) {
  *row = niciNvmFindOptionRow(option, d.ChipBit);
  if (*row == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  NvmOptionInstance instance;
  uint32_t status = niciNvmOwnInstance(d, **row, &instance);
  if (status == 0) status = niciNvmReadOption(d, **row, instance, false, reading);
  return status;
}

uint32_t nicNvmOptionCurrentText(NicDevice* device, const char* name, std::string* text) {
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  const NvmOptionRow* row = nullptr;
  uint32_t status = niciNvmResolveOption(name, d.ChipBit, NVM_OPTION_CALLER_INTERNAL, &row);
  NvmOptionInstance instance;
  NvmOptionReading current;
  if (status == 0) status = niciNvmOwnInstance(d, *row, &instance);
  if (status == 0) status = niciNvmReadOption(d, *row, instance, false, &current);
  if (status == 0) *text = niciNvmListText(d, *row, current);
  return status;
}

uint32_t nicNvmCountNonDefaultOptions(NicDevice* device, uint32_t* count) {
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  *count = 0;
  if (d.ChipGeneration < 5) return NVM_CMD_STATUS_LIST_UNSUPPORTED;
  uint32_t failed = 0;
  nicNvmForEachListedOption(d, [&](const NvmOptionRow&, uint32_t status, const std::string& now, const std::string& dflt) {
    failed = status;
    if (status == 0 && now != dflt) ++*count;
    return status == 0;
  });
  return failed;
}

bool nicNvmNetworkPortMode(NicDevice* device, uint64_t* value) {
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  const NvmOptionRow* row = niciNvmFindOptionRow(NVM_OPT_NETWORK_PORT_MODE, d.ChipBit);
  NvmOptionReading reading;
  if (row == nullptr || niciNvmReadOption(d, *row, {}, false, &reading) != 0 || reading.Number == 0) return false;
  *value = reading.Number;
  return true;
}
