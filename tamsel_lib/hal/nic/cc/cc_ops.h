#pragma once
// RoCE congestion control of a port: the static parameters (NVM options of the catalogue rows
// that carry a congestion control name, index = port id), the header facts of a CFG dump, and
// the dynamic congestion control blobs handed to the running firmware.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tamsel_lib/hal/nic/nvm/nvm_option_catalogue.h"

// The port the handle's function serves (QRIX_FUNC_QCFG).
uint32_t niciCcPortId(uint32_t handle, uint16_t* port);

// The row of a CFG name for the chip bit (the row may lack the chip bit: the caller says so), or
// null when no congestion control parameter has that name.
const NvmCcParamRow* niciCcFindParam(const std::string& name);

// One parameter of the port. A parameter nobody configured reads as 0x0F0F0001 (cmd_err 1).
uint32_t niciCcReadParam(uint32_t handle, const NvmOptionRow& row, uint16_t port, uint32_t* value);
// Writes one parameter and flushes the NVM.
uint32_t niciCcWriteParam(uint32_t handle, const NvmOptionRow& row, uint16_t port, uint32_t value);

// What the dump's header says of the adapter. Texts are empty when they could not be read.
struct NicCcHeader {
  std::string ProductName;    // FRU description, else empty (the caller's product string)
  std::string SerialNumber;   // FRU serial, else VPD "SN"; empty when neither or "NA"
  std::string PartNumber;     // board table part number, or VPD "PN" when the FRU is unreadable
  std::string PackageVersion; // NVM package version
  std::string RoceVersion;    // "%d.%d.%d.%d"
};
void niciCcReadHeader(uint32_t handle, uint16_t deviceId, uint16_t subsystemId, NicCcHeader* header);

// A part number as a file name part: letters, digits, "-" and "_" kept, anything else "_", so a
// VPD value cannot choose the folder or the name of the file ("unknown" when nothing is left).
std::string niciCcFileNamePart(const std::string& partNumber);

// The dynamic congestion control blobs.
struct NicDynCcParams {
  const uint8_t* Args = nullptr;  // argument block
  uint32_t ArgLength = 0;         // cut to 40
  const uint8_t* Cfg = nullptr;   // configuration tables
  uint32_t CfgLength = 0;
};
// Null handle or record, or a configuration length without a buffer: TAMSEL_STATUS_INVALID_PARAMETER.
uint32_t niciConfigureDynCCParams(uint32_t handle, const NicDynCcParams* params);
