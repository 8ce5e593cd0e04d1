#pragma once
// What the show command reads of one adapter, decoded here so the command only prints: the
// interface handshake's identity rows, configuration versions, temperatures, the crash time, the
// firmware image health report, package versions, the certificate provisioning state, the NVM
// measurement and the backup power configuration. Every query takes a ProductHandle and returns
// a library, transport or firmware status; a decoder takes the response bytes and checks their
// length first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// ---- The interface handshake (QRIX_VER_GET) rows. ----
struct NicHandshakeView {
  std::string FirmwareName;
  std::string FirmwareVersion;      // "%d.%d.%d.%d"
  std::string RoceVersion;          // "%d.%d.%d.%d"
  std::string InterfaceVersion;        // "%d.%d.%d"
  std::string MinimumPackage;       // "N/A" when the firmware names none
  std::string ActivePackage;
  uint32_t FirmwareMajor = 0;
  bool ZellMailbox = false;
  bool TrustedVfs = false;
  bool SecureFirmwareUpdate = false;
  bool CertificateBanks = false;    // the certificate state has a second (MLDSA) bank
};
// Decodes a whole 192-byte handshake response (shorter: an empty view).
void niciDecodeHandshake(const uint8_t* response, size_t length, NicHandshakeView* view);
uint32_t niciShowHandshake(uint32_t handle, NicHandshakeView* view);

// ---- Configuration versions. ----
// The active NVM configuration version (QRIX_NVM_GET_DEV_INFO) as "%d.%d.%d".
uint32_t niciActiveNvmConfigVersion(uint32_t handle, std::string* version);

// ---- Temperatures in Celsius; a false Has... means the firmware reports none. ----
struct NicTemperatures {
  bool HasDevice = false, HasPhy = false, HasModule = false;
  int Device = 0, Phy = 0, Module = 0;
};
void niciDecodeTemperatures(const uint8_t* response, size_t length, NicTemperatures* t);
uint32_t niciGetTemperatures(uint32_t handle, NicTemperatures* t);

// ---- The last firmware crash: seconds since 1970-01-01 UTC, 0 when there was none. ----
uint32_t niciCrashTimestamp(uint32_t handle, uint64_t* seconds);
// "YYYY-MM-DD hh:mm:ss UTC"; empty for 0.
std::string niciCrashTimeText(uint64_t seconds);

// ---- The firmware image health report (chip generations 5 and 6). ----
struct NicHealthCheckRow {
  const char* Label;
  bool Failed;
  std::string Value;                  // "OK" or the failure text
  std::vector<std::string> Warnings;  // printed under the row when it failed
};
struct NicHealthReport {
  std::vector<NicHealthCheckRow> Rows;
  // Healthy only when every check passed: one failed check, whatever its weight, is not healthy.
  bool Healthy = true;
};
// The report of a health status word. secondRuntimes: the firmware reports CRT2 and SRT2.
NicHealthReport niciHealthReport(uint32_t word, bool secondRuntimes);
// CRT2 and SRT2 support (QRIX_FUNC_QCAPS u32 at 88, bit 21).
uint32_t niciSecondRuntimesSupported(uint32_t handle, bool* supported);
// "FW Image Status" of a health status word.
const char* niciImageStatusText(uint32_t word);
// The detailed check of older chips (generations below 5): the VPD item reads back whole.
uint32_t niciShowNvmReadCheck(uint32_t handle, bool* readable);

// ---- Package versions of the device. ----
struct NicPackageVersions {
  // (label, value) in display order; a value that could not be read is empty.
  std::vector<std::pair<std::string, std::string>> Rows;
};
// The active and NVM package versions; for chip generations 5 and 6 also the primary and
// secondary secure image versions and the revision ids of the chip's OTP. activePackage: the
// handshake's active package name (empty when the handshake failed).
uint32_t niciShowPackageVersions(uint32_t handle, uint32_t chipGeneration, const std::string& activePackage,
                                 NicPackageVersions* versions);

// ---- Certificate provisioning state (request 0x0213). ----
struct NicCertState {
  uint8_t State = 0;             // 1 SPDM, 2 Cerberus, 3 SPDM 1.4, 255 no attestation agent
  uint8_t SlotBitmap = 0;        // bank 0: provisioned slots
  uint8_t BankCount = 0;
  uint8_t SecondSlotBitmap = 0;
  uint8_t Bank0Algorithm = 0;    // 1..3
  uint8_t Bank1SlotBitmap = 0;
  uint8_t Bank1Algorithm = 0;
};
void niciDecodeCertState(const uint8_t* response, size_t length, NicCertState* state);
uint32_t niciCertProvisionState(uint32_t handle, NicCertState* state);
// "SPDM", "Cerberus", "SPDM 1.4"; null for any other state.
const char* niciCertStateName(uint8_t state);
// "ECDSA P-256 with SHA-256" and the like; empty for an unknown code (the caller prints it).
std::string niciCertAlgorithmName(uint8_t algorithm);

// ---- NVM configuration measurement (request 0x0214). ----
struct NicNvmMeasurement {
  bool Valid = false;
  bool Live = false;         // calculated while running, else at boot
  std::string Heading;       // "NVM Configuration HMAC SHA256" and the like
  std::string Hash;          // lower-case hex
};
void niciDecodeNvmMeasurement(const uint8_t* response, size_t length, NicNvmMeasurement* m);
uint32_t niciNvmMeasurement(uint32_t handle, NicNvmMeasurement* m);

// ---- Backup power configuration (structured data). ----
struct NicBackupPower {
  uint32_t InfoVersion = 0;
  uint32_t LoadMw = 0;
  uint32_t BackupTimeMs = 0;
  uint32_t PlatformCount = 0;
  uint32_t Status = 0;
  uint32_t ChargeTimeMs = 0;
};
// TAMSEL_STATUS_NIC_INVALID_DATA when the structure is not the one asked for.
uint32_t niciDecodeBackupPower(const uint8_t* table, size_t length, NicBackupPower* power);
uint32_t niciBackupPowerInfo(uint32_t handle, NicBackupPower* power);
