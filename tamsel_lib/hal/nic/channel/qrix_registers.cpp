#include "tamsel_lib/hal/nic/channel/qrix_registers.h"

#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/platform.h"

namespace {

uint32_t ReadRegister(TamselDevice* device, const char* method, uint32_t offset, uint32_t* value) {
  DriverManagement* driver = Platform().Driver;
  if (!driver || !device || !value) return TAMSEL_STATUS_FAILED;
  DriverValues in{DriverNumber("offset", offset)}, out;
  uint32_t status = driver->InvokeMethod(device->InterfaceName, "KRVN_HwDeviceAccess", method, in, out);
  if (status != 0) return status;
  const DriverValue* v = FindDriverValue(out, "value");
  if (!v || v->IsArray || v->Number > 0xFFFFFFFFu) return TAMSEL_STATUS_FAILED;
  *value = static_cast<uint32_t>(v->Number);
  return 0;
}

uint32_t WriteRegister(TamselDevice* device, const char* method, uint32_t offset, uint32_t value) {
  DriverManagement* driver = Platform().Driver;
  if (!driver || !device) return TAMSEL_STATUS_FAILED;
  DriverValues in{DriverNumber("offset", offset), DriverNumber("value", value)}, out;
  return driver->InvokeMethod(device->InterfaceName, "KRVN_HwDeviceAccess", method, in, out);
}

}  // namespace

uint32_t QrixReadReg32(TamselDevice* PtrDevice, uint32_t address, uint32_t* PtrValue) {
  return ReadRegister(PtrDevice, "ReadReg32", address, PtrValue);
}
uint32_t QrixWriteReg32(TamselDevice* PtrDevice, uint32_t address, uint32_t value) {
  return WriteRegister(PtrDevice, "WriteReg32", address, value);
}
uint32_t QrixBar0Read32(TamselDevice* PtrDevice, uint32_t offset, uint32_t* PtrValue) {
  return ReadRegister(PtrDevice, "Bar0Read32", offset, PtrValue);
}
uint32_t QrixBar0Write32(TamselDevice* PtrDevice, uint32_t offset, uint32_t value) {
  return WriteRegister(PtrDevice, "Bar0Write32", offset, value);
}

uint32_t QrixReadFirmwareStatusRegister(TamselDevice* PtrDevice, uint32_t* PtrValue) {
  if (!PtrDevice) return TAMSEL_STATUS_FAILED;
  const uint32_t generation = PtrDevice->ChipGeneration;
  if (generation == 5 || generation == 6) return QrixBar0Read32(PtrDevice, NIC_FW_STATUS_BAR0_OFFSET, PtrValue);
  if (generation == 3 || generation == 4) return QrixReadReg32(PtrDevice, NIC_FW_STATUS_REG_LEGACY, PtrValue);
  return TAMSEL_STATUS_FAILED;
}
