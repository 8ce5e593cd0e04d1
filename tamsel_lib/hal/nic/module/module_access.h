#pragma once
// Transceiver module access: every byte of module memory moves through the adapter's I2C master
// in firmware requests of at most 64 bytes. Here are those requests, the module status check,
// the sideband pins (power, transmitter), the port's module capabilities, the firmware's module
// statistics record and the CMIS command exchange (CDB) on page 9Fh. Nothing here prints.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/module/module_memory.h"

// A request moves at most this many bytes; a window (MODULE_PAGE_VIEW bytes) is the lower memory
// (0-127) and one upper page (128-255).
constexpr uint32_t MODULE_I2C_MAX_DATA = 64;
constexpr uint32_t MODULE_MAX_BANK = 255;    // the request carries the bank in one byte

constexpr uint32_t MODULE_DIAG_RECORD_SIZE = 688;  // the firmware's module statistics record

// Lower-memory bytes every module type shares.
constexpr uint16_t MODULE_ID_OFFSET = 0;      // SFF-8024 identifier
constexpr uint16_t MODULE_STATUS_OFFSET = 2;  // flat-memory flag in bit 7 (see the decoders)

// The port the function serves (QRIX_FUNC_QCAPS). A firmware failure comes back as it is.
uint32_t niciGetModulePortId(uint32_t handle, uint16_t* port);

// The module status check: the module status byte of QRIX_PORT_PHY_QCFG for the port, mapped to
// 0 (a usable module) or a CABLE_CMD_STATUS_... with its message in *message.
uint32_t niciModuleStatusCheck(uint32_t handle, uint16_t port, std::string* message);
// The mapping alone (status byte -> status and message).
uint32_t niciModuleStatusFromByte(uint8_t moduleStatus, std::string* message);

// One request: at most 64 bytes from [offset, offset + out.size()) of the 256-byte window of
// (address, bank, page). A range that runs past the window is refused before anything is sent
// (TAMSEL_STATUS_INVALID_PARAMETER).
uint32_t niciModuleI2cRead(uint32_t handle, uint16_t port, uint8_t address, uint8_t bank, uint16_t page,
                           uint16_t offset, std::span<uint8_t> out);
uint32_t niciModuleI2cWrite(uint32_t handle, uint16_t port, uint8_t address, uint16_t page, uint16_t offset,
                            std::span<const uint8_t> data);
// Any range inside one window, in pieces of at most 64 bytes; the first failed piece ends it.
uint32_t niciModuleReadRange(uint32_t handle, uint16_t port, uint8_t address, uint8_t bank, uint16_t page,
                             uint16_t offset, std::span<uint8_t> out);
// Whether [offset, offset + length) lies inside one 256-byte window.
bool niciModuleRangeFits(uint32_t offset, uint32_t length);

// QRIX_PORT_PHY_QCAPS: capability flags (QrixPortPhyQcapsResponse::FLAGS2_...), the size of
// the module statistics record and the number of VDM observables (each optional).
uint32_t niciPortPhyQcaps(uint32_t handle, uint16_t port, uint32_t* flags, uint16_t* diagDataSize,
                          uint16_t* vdmStatsCount = nullptr);

// QRIX_PORT_SFP_SIDEBAND_CFG: sets the bits of mask to value.
uint32_t niciSfpSidebandCfg(uint32_t handle, uint16_t port, uint32_t mask, uint32_t value);

// QRIX_PORT_MODULE_DIAG_QSTATS into a zeroed record of MODULE_DIAG_RECORD_SIZE bytes; *dataLength
// is what the firmware says it wrote.
uint32_t niciModuleDiagQstats(uint32_t handle, std::vector<uint8_t>* record, uint32_t* dataLength);

// The transmitter laser pin option (319) of the function's port: the port from QRIX_FUNC_QCAPS,
// or the port_num option (512) by function number when the firmware does not know that request.
// 255 means the controller has no pin.
constexpr uint32_t MODULE_TX_LASER_NO_PIN = 255;
uint32_t niciModuleTxLaserPin(uint32_t handle, uint32_t* pin);

// ---- CMIS command exchange on page 9Fh ----

// Command 0042h (module features): true in *histogram when the module answers and its reply
// says command 0290h is supported. Failures reach the debug log only.
uint32_t niciModuleCdbHistogramSupported(uint32_t handle, uint16_t port, bool* histogram);
// Command 0290h (thermal histogram): the reply bytes from 9Fh:136 (CMIS_CDB_HISTOGRAM_LENGTH).
uint32_t niciModuleCdbThermalHistogram(uint32_t handle, uint16_t port, std::vector<uint8_t>* reply);
