#pragma once
// Recovery of an adapter whose firmware does not start: every function's driver goes into its
// fastboot-ready mode, the boot processor is booted from a fastboot image file by the chip
// generation's procedure, the firmware requests that follow go over the register mailbox, the
// package is installed, and the completion resets the adapter and checks that its firmware
// answers again.
#include <cstdint>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/update/fw_update.h"

// The folder searched first for fastboot images; the current folder comes next.
inline constexpr const char* RECOVERY_IMAGE_FOLDER = "/opt/velmar/";

// The image file name for the adapter. gen6Abprod/crid matter only where the generation uses
// them; 0 with *name set, else the refusal status (its message already printed).
uint32_t niciRecoveryImageName(uint32_t generation, uint32_t deviceType, bool abprod, uint16_t crid, bool inRecovery,
                               std::string* name);

// Finds the image file by the search order and reads it: a file that is not a regular file, or
// one another user owns or others may write, is refused. Prints which file was used.
uint32_t niciReadRecoveryImage(const std::string& name, std::vector<uint8_t>* bytes, std::string* used);

// Drivers to fastboot-ready, then the fastboot of the adapter's generation. On success the
// device's requests that the mailbox carries go over it (the caller clears the switch).
uint32_t niciEnterRecovery(uint32_t handle, const std::string& imageFile);

// After the installation: clear the fastboot registers, reset the firmware, and check that it
// answers. 0 when the adapter came back.
uint32_t niciCompleteRecovery(uint32_t handle, bool force);

// fw --update --recovery: the update procedure with the recovery stages. The mailbox switch of
// the device is off again when this returns, however the recovery ended. A fastboot image file
// named by the caller replaces the look-up by name.
uint32_t TamselNicRecoverAdapter(uint32_t handle, const std::vector<std::string>& files, const UpdateOptions& options,
                                 const UpdateProgress* progress, const std::string& imageFile = "");
