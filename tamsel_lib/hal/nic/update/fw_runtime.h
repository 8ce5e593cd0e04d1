#pragma once
// The running firmware beside its NVM: firmware reset and its counter, and live patches (the
// reboot status and the image sync live with the NVM administration, nvm_options.h). Every
// operation takes a ProductHandle and returns a library, transport or firmware status.
#include <cstdint>
#include <span>
#include <string>

// Reboot status answers: 1 device reset pending, 2 system reboot pending, 3 cold boot pending.
constexpr uint8_t FW_REBOOT_DEVICE_RESET = 1;
constexpr uint8_t FW_REBOOT_SYSTEM = 2;
constexpr uint8_t FW_REBOOT_COLD_BOOT = 3;

// Host type flags of the device's own function (QRIX_FUNC_QCFG at 14).
constexpr uint16_t FW_HOST_FLAG_MULTI_HOST = 0x0020;
constexpr uint16_t FW_HOST_FLAG_MULTI_ROOT = 0x2000;
uint32_t niciGetFunctionHostFlags(uint32_t handle, uint16_t* flags);

// The firmware reset counter (0 when the firmware names no counter register).
uint32_t niciReadResetCounter(uint32_t handle, uint32_t* counter);
// The firmware error recovery counter (0 where the firmware names no register or, on generation 3,
// does not recover from errors).
uint32_t niciReadErrorRecoveryCounter(uint32_t handle, uint32_t* counter);

// Asks the firmware to reset the chip. A firmware that cannot gives TAMSEL_FW_STATUS_UNSUPPORTED.
uint32_t niciFirmwareReset(uint32_t handle);

// The answer of the image sync (niciNvmFirmwareSync) when both images match.
constexpr uint32_t FW_SYNC_DONE = 0x80000000;

// ---- Live patches ----
// Firmware targets of the live-patch requests.
constexpr uint8_t LIVEPATCH_TARGET_COMMON = 1;  // also the only target of older chips
constexpr uint8_t LIVEPATCH_TARGET_SECURE = 2;

// Whether the adapter can take live patches (capability flag of QRIX_FUNC_QCAPS).
uint32_t niciLivePatchCapable(uint32_t handle, bool* capable);

struct LivePatchState {
  bool Installed = false;        // a patch is stored in the NVM
  bool Active = false;           // the running firmware is patched
  std::string InstalledVersion;  // texts of the firmware's answer (at most 32 characters)
  std::string ActiveVersion;
};
uint32_t niciLivePatchQuery(uint32_t handle, uint8_t target, LivePatchState* state);

// Activate (from the NVM), deactivate, or load the patch bytes from host memory (patch update).
enum class LivePatchAction : uint8_t { Activate, Deactivate, Update };
uint32_t niciLivePatchCommand(uint32_t handle, LivePatchAction action, uint8_t target,
                              std::span<const uint8_t> patch);
