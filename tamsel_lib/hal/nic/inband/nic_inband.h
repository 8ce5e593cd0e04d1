#pragma once
// In-band requests to the on-chip debug agent (PEA), for the serial-port discovery and the debug
// collection. How to use it:
//
//   // Discovery, for each device it adds (set TAMSEL_DISCOVERY_FLAG_INBAND first on a device
//   // that may answer in band; the check keeps the flag on a pass and clears it on a failure):
//   uint32_t bridge = 0;
//   uint32_t st = niciPeaCapabilityCheck(device, MySerialRegisterRead, &bridge);
//
//   // A register through the debug agent (in-band devices):
//   uint32_t value = 0;
//   st = arden2InBandPdiRegisterRead(device, 0x80001A00, 1, &value);
//
//   // Any PDI request (the debug collection builds its own): request = 16-byte PDI header plus
//   // payload; the answer is the PDI response (header, then payload), at most 2,048 bytes.
//   std::vector<uint8_t> answer;
//   st = arden2InBandPassthrough(handle, request, &answer);
//
// Every call needs firmware that reports the capability in QRIX_DBG_QCAPS; without it the status
// is TAMSEL_STATUS_PEA_NOT_SUPPORTED. Statuses are those of the channel otherwise.
#include <cstdint>
#include <span>
#include <vector>

#include "tamsel_lib/hal/nic/base/tamsel_device.h"

// Reads a register of a device on a serial port; supplied by the serial-port discovery.
using InBandSerialRegisterRead = uint32_t (*)(TamselDevice* PtrDevice, uint32_t address, uint32_t* PtrValue);

constexpr uint32_t PEA_BRIDGE_VERSION_REGISTER = 0x80001A00;  // top byte: the bridge version

// Whether the device answers in band: it must carry TAMSEL_DISCOVERY_FLAG_INBAND and be of the NIC
// product family; a device on a serial port reads its bridge version through `serialRead` (1
// when the read fails), an in-band device of generation 6 has version 1. 0 on a pass (the flag
// stays), TAMSEL_STATUS_PEA_NOT_SUPPORTED otherwise (the flag is cleared). PtrBridgeVersion may
// be null.
uint32_t niciPeaCapabilityCheck(TamselDevice* PtrDevice, InBandSerialRegisterRead serialRead,
                                uint32_t* PtrBridgeVersion);

// Runs one PDI request through QRIX_DBG_PTRACE. `direction` goes into the request's direction
// field (1 in, 2 out). On success *PtrResponse holds the PDI response (at most 2,048 bytes).
uint32_t arden2InBandPassthrough(uint32_t handle, std::span<const uint8_t> pdiRequest,
                                 std::vector<uint8_t>* PtrResponse, uint16_t direction = 1);
uint32_t arden2InBandPassthrough(TamselDevice* PtrDevice, std::span<const uint8_t> pdiRequest,
                                 std::vector<uint8_t>* PtrResponse, uint16_t direction = 1);

// Reads `count` consecutive registers (1 to 508) from `first` into PtrValues. A response that
// holds fewer values than asked for fails (TAMSEL_STATUS_SHORT_RESPONSE) and writes nothing.
uint32_t arden2InBandPdiRegisterRead(TamselDevice* PtrDevice, uint64_t first, uint32_t count, uint32_t* PtrValues);
