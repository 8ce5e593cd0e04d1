#pragma once
// The library's firmware update procedure: picks the one package file that suits the adapter,
// checks it, shows the versions, asks for confirmation, stages it and has the firmware install
// it, and says what must happen for the update to take effect. Console lines go out through the
// library's text logger; the caller turns the returned status into its own message.
#include <cstdint>
#include <string>
#include <vector>

// Flag bytes (1 = set) filled by the fw command.
struct UpdateOptions {
  uint8_t Reserved0 = 0;
  uint8_t Force = 0;      // install even when the adapter is up to date
  uint8_t Online = 0;     // the package file was downloaded
  uint8_t Recovery = 0;   // recover the adapter (with the recovery stages, below)
  uint8_t Yes = 0;        // do not ask for confirmation
  uint8_t Reserved5 = 0;
  uint8_t NoIdCheck = 0;  // skip the adapter identity match (recovery only)
  uint8_t Reserved[9] = {};
};
static_assert(sizeof(UpdateOptions) == 16);

constexpr uint32_t UPDATE_MAX_FILES = 99;

// What the caller shows while the firmware installs (a progress indicator); both may be null.
struct UpdateProgress {
  void (*Start)(void* context) = nullptr;
  void (*Stop)(void* context) = nullptr;
  void* Context = nullptr;
};

// The stages a recovery adds, supplied by the recovery area: bringing the adapter into its
// recovery firmware once the package is chosen, and completing the recovery after the
// installation (0 when the adapter answers again).
struct UpdateRecoveryStages {
  uint32_t (*Enter)(uint32_t handle, void* context) = nullptr;
  uint32_t (*Complete)(uint32_t handle, bool force, void* context) = nullptr;
  void* Context = nullptr;
};

// 0 for a firmware package, TAMSEL_STATUS_NIC_CFG_PKG_UPDATED for a configuration package (also
// a success: niciUpdateSucceeded), TAMSEL_STATUS_USER_CANCELLED when the user answered no, else
// the failure. With Recovery set the stages are required (without them the recovery is refused
// before anything is sent).
uint32_t TamselNicUpdateFirmware(uint32_t handle, const std::vector<std::string>& files, const UpdateOptions& options,
                                 const UpdateProgress* progress, const UpdateRecoveryStages* recovery = nullptr);

// The one test every caller uses: a configuration package's own success status is a success.
inline bool niciUpdateSucceeded(uint32_t status) { return status == 0 || status == 0x0B003303; }

// Version comparison of the up-to-date test: true when the NVM version is at least the
// package's ("%d.%d.%d.%d" texts).
bool niciNvmVersionAtLeast(const std::string& nvmVersion, const std::string& packageVersion);

// The one switch point of recovery mode (small NVM transfers for the device): on for the
// lifetime of the scope, and back to what it was when the scope ends, however the update ends,
// so a later command of the same batch or interactive run reaches the device as usual.
class UpdateRecoveryScope {
 public:
  explicit UpdateRecoveryScope(uint32_t handle);
  ~UpdateRecoveryScope();
  UpdateRecoveryScope(const UpdateRecoveryScope&) = delete;
  UpdateRecoveryScope& operator=(const UpdateRecoveryScope&) = delete;

 private:
  uint32_t handle_;
  bool before_;
};

// The recovery's checks against a downgrade, run before anything is erased. Each passes (0)
// when it cannot run, and then says so on the console, not only in the trace, so the user knows
// the update goes on unchecked; a package that fails a check gives TAMSEL_STATUS_NIC_ANTI_ROLLBACK.
// The minimum-version check: the package version against the minimum the firmware mandates.
uint32_t niciCheckMinimumVersion(uint32_t handle, const std::string& file);
// The OTP revision check: the package's secure images against the chip's revision ids (the chip
// revision id must be equal, each revision id at least the chip's).
uint32_t niciCheckOtpRevisions(uint32_t handle, const std::string& file);
