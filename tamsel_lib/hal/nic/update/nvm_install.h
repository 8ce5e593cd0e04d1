#pragma once
// Package installation into the NVM, the device side: the package is staged whole in the update
// staging item (2, 0, 0) and the firmware unpacks it (QRIX_NVM_INSTALL_UPDATE); the host never
// writes the package's items one by one. Also the manufacturing OTP revision ids and the
// translation of a failed installation into the library's statuses.
#include <cstdint>
#include <string>

#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"

// Update staging item.
constexpr uint16_t NVM_TYPE_UPDATE_STAGING = NVM_TYPE_UPDATE;
constexpr uint16_t NVM_STAGING_ATTRIBUTE = 1;     // No-Chksum
constexpr uint32_t NVM_STAGING_SIZE_STEP = 4096;  // the staging item grows in these steps

// What the firmware answered to the installation request.
struct NvmInstallOutcome {
  uint32_t InstalledItems[2] = {};  // bit i: packaged item i
  uint8_t Result = 0;               // 0 = success
  uint8_t ProblemItem = 0;          // index of the packaged item that failed
  uint8_t ResetRequired = 0;        // non-zero: a device reset is needed
  bool Retried = false;             // the first attempt met a fragmented NVM
};

// Writes the package into the existing staging item and sends QRIX_NVM_INSTALL_UPDATE, once
// more with "may defragment" when the firmware reports a fragmented NVM. A non-zero install
// result with a successful exchange gives status 1.
uint32_t niciLinuxSecureUpdate(uint32_t handle, const uint8_t* package, uint32_t length, uint32_t installType,
                               NvmInstallOutcome* outcome);

// The staging item is (re)created when it is missing or smaller than the package: its size is
// the package length rounded up to NVM_STAGING_SIZE_STEP, or stagingRecordLength (the item
// length of the package's own (2, 0, 0) record, 0 when it has none) when that is larger. Then
// niciLinuxSecureUpdate.
uint32_t niciInstallPackage(uint32_t handle, const uint8_t* package, uint32_t length, uint32_t stagingRecordLength,
                            uint32_t installType, NvmInstallOutcome* outcome);

// The library status of a failed niciInstallPackage, with the message that goes with it
// (empty when the caller reports the failure in its own words).
uint32_t niciInstallFailureStatus(uint32_t status, std::string* message);

// Manufacturing OTP revision ids (generations 5 and 6).
struct MfgOtpDetails {
  uint16_t SbiCrid = 0;  // QrixMfgOtpResponse::CRID_NOT_ENFORCED: no revision ids enforced
  uint16_t SrtRevId = 0;
  uint16_t CrtRevId = 0;
  uint16_t SbiRevId = 0;
};
uint32_t niciQueryMfgOtpDetails(uint32_t handle, MfgOtpDetails* details);
