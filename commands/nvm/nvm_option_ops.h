#pragma once
// The option operations of the nvm command: get and set by name (the option loop), the option
// table, the current and default values of every option, the saved configuration script,
// factory defaults, removal of the onboard configuration and the firmware image sync.
#include <cstdint>
#include <string>

#include "commands/nvm/nvm_args.h"

struct NicDevice;

uint32_t nicNvmRunGetOption(const NvmArgs& args, NicDevice* device);
uint32_t nicNvmRunSetOption(const NvmArgs& args, NicDevice* device);
uint32_t nicNvmRunListOptions(const NvmArgs& args, NicDevice* device);
uint32_t nicNvmRunSaveOptions(const NvmArgs& args, NicDevice* device);
uint32_t nicNvmRunRestoreDefaults(const NvmArgs& args, NicDevice* device);
uint32_t nicNvmRunRemoveOnboard(const NvmArgs& args, NicDevice* device);
uint32_t nicNvmRunSync(const NvmArgs& args, NicDevice* device);
// In nvm_backup_cmd.cpp.
uint32_t nicNvmRunBackup(const NvmArgs& args, NicDevice* device);
