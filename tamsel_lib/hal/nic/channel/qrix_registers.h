#pragma once
// Register access through the driver's register methods (KRVN_HwDeviceAccess): chip registers
// (ReadReg32/WriteReg32) and BAR0 (Bar0Read32/Bar0Write32). Each returns 0 or the driver's
// status; a read that returns no number fails with TAMSEL_STATUS_FAILED.
#include <cstdint>

#include "tamsel_lib/hal/nic/base/tamsel_device.h"

// The firmware status register: ReadReg32 before generation 5, BAR0 from generation 5. Running
// firmware reads NIC_FW_STATUS_RUNNING.
constexpr uint32_t NIC_FW_STATUS_RUNNING = 0x8000;
constexpr uint32_t NIC_FW_STATUS_REG_LEGACY = 0x3100008;  // ReadReg32, generations 3 and 4
constexpr uint32_t NIC_FW_STATUS_BAR0_OFFSET = 0x520;     // Bar0Read32, generations 5 and 6

uint32_t QrixReadReg32(TamselDevice* PtrDevice, uint32_t address, uint32_t* PtrValue);
uint32_t QrixWriteReg32(TamselDevice* PtrDevice, uint32_t address, uint32_t value);
uint32_t QrixBar0Read32(TamselDevice* PtrDevice, uint32_t offset, uint32_t* PtrValue);
uint32_t QrixBar0Write32(TamselDevice* PtrDevice, uint32_t offset, uint32_t value);

// Reads the firmware status register of the device's chip generation; TAMSEL_STATUS_FAILED for
// a generation without one.
uint32_t QrixReadFirmwareStatusRegister(TamselDevice* PtrDevice, uint32_t* PtrValue);
