// Decoding for the show command: handshake rows, configuration versions, temperatures, the crash
// time, the image health report, package versions, certificate state, NVM measurement and backup
// power.
#include "tamsel_lib/hal/nic/info/nic_show.h"

#include <algorithm>
#include <ctime>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"
#include "tamsel_lib/hal/nic/update/nvm_install.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "tamsel_lib/hal/nic/info/info_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

// Text of a fixed-size field up to its first NUL.
std::string FieldText(ConstByteSpan r, size_t offset, size_t width) {
  if (offset >= r.size()) return {};
  width = std::min(width, r.size() - offset);
  const char* p = reinterpret_cast<const char*>(r.data() + offset);
  return std::string(p, std::find(p, p + width, '\0'));
}

std::string Dotted4(ConstByteSpan r, size_t offset) {
  return niciFormat("%d.%d.%d.%d", LeGet8(r, offset), LeGet8(r, offset + 1), LeGet8(r, offset + 2),
                    LeGet8(r, offset + 3));
}

// One query of a zeroed request naming its type; the answer must reach the end of `last`, the
// last field the caller reads.
uint32_t Query(QrixExchange& ex, const QrixField& last) {
  const uint32_t status = ex.Send();
  if (status != 0) LibDebug("QRIX Passthrough exited with status 0x%x", status);
  if (status == 0 && !ex.Require(last)) LibDebug("QRIX answer of %zu bytes is short", ex.Answered());
  return ex.Result(status);
}

}  // namespace

void niciDecodeHandshake(const uint8_t* response, size_t length, NicHandshakeView* v) {
  namespace R = QrixVerGetResponse;
  *v = NicHandshakeView{};
  if (response == nullptr || length < R::SIZE) return;
  const ConstByteSpan r(response, length);
  v->FirmwareName = FieldText(r, R::FW_NAME, R::FW_NAME_SIZE);
  v->FirmwareVersion = Dotted4(r, R::FW_MAJOR);
  v->FirmwareMajor = LeGet8(r, R::FW_MAJOR);
  v->RoceVersion = Dotted4(r, R::ROCE_VERSION);
  v->InterfaceVersion =
      niciFormat("%d.%d.%d", LeGet8(r, R::INTERFACE_MAJOR), LeGet8(r, R::INTERFACE_MINOR), LeGet8(r, R::INTERFACE_UPDATE));
  v->ActivePackage = FieldText(r, R::ACTIVE_PKG_VERSION, R::ACTIVE_PKG_VERSION_SIZE);
  const uint32_t caps = LeGet32(r, R::DEV_CAPS_CFG);
  v->ZellMailbox = caps & QRIX_DEV_CAPS_ZELL_MAILBOX;
  v->TrustedVfs = caps & QRIX_DEV_CAPS_TRUSTED_VFS;
  v->SecureFirmwareUpdate = caps & QRIX_DEV_CAPS_SECURE_FW_UPDATE;
  v->CertificateBanks = caps & QRIX_DEV_CAPS_CERT_BANKS;
  const unsigned a = LeGet16(r, R::MIN_VERSION), b = LeGet16(r, R::MIN_VERSION + 2),
                 c = LeGet16(r, R::MIN_VERSION + 4), d = LeGet16(r, R::MIN_VERSION + 6);
  // A three-part package name carries the third and fourth parts folded into one number.
  if (a == 0 && b == 0 && c == 0 && d == 0)
    v->MinimumPackage = "N/A";
  else if (std::count(v->ActivePackage.begin(), v->ActivePackage.end(), '.') == 2)
    v->MinimumPackage = niciFormat("%u.%u.%u", a, b, d + c * 1000);
  else
    v->MinimumPackage = niciFormat("%u.%u.%u.%u", a, b, c, d);
}

uint32_t niciShowHandshake(uint32_t handle, NicHandshakeView* view) {
  uint32_t status = 0;
  TamselDevice* d = QrixNicDevice(handle, &status);
  if (!d) return status;
  uint8_t response[QrixVerGetResponse::SIZE] = {};
  status = QrixInterfaceHandshake(d, response);
  if (status != 0) return status;
  niciDecodeHandshake(response, sizeof response, view);
  return 0;
}

uint32_t niciActiveNvmConfigVersion(uint32_t handle, std::string* version) {
  namespace R = QrixNvmDevInfoResponse;
  QrixExchange ex(handle, QRIX_NVM_GET_DEV_INFO, QrixNvmDevInfoRequest::SIZE, R::SIZE);
  if (uint32_t status = Query(ex, R::CFG_VERSION_UPDATE)) return status;
  const ConstByteSpan r = ex.Resp();
  *version = niciFormat("%u.%u.%u", unsigned(QrixGet(r, R::CFG_VERSION_MAJOR)), unsigned(QrixGet(r, R::CFG_VERSION_MINOR)),
                        unsigned(QrixGet(r, R::CFG_VERSION_UPDATE)));
  return 0;
}

void niciDecodeTemperatures(const uint8_t* response, size_t length, NicTemperatures* t) {
  namespace R = QrixTempMonitorResponse;
  *t = NicTemperatures{};
  if (response == nullptr || length < R::SIZE) return;
  const ConstByteSpan r(response, length);
  const uint8_t flags = static_cast<uint8_t>(QrixGet(r, R::FLAGS));
  const bool extended = flags & R::FLAGS_EXTENDED;
  auto value = [&](const QrixField& plain, const QrixField& ext) {
    return extended ? static_cast<int>(QrixGet(r, ext)) - 64 : static_cast<int>(QrixGet(r, plain));
  };
  t->HasDevice = !(flags & R::FLAGS_NO_DEVICE);
  t->HasPhy = !(flags & R::FLAGS_NO_PHY);
  t->HasModule = !(flags & R::FLAGS_NO_MODULE);
  t->Device = value(R::DEVICE, R::DEVICE_EXT);
  t->Phy = value(R::PHY, R::PHY_EXT);
  t->Module = value(R::MODULE, R::MODULE_EXT);
}

uint32_t niciGetTemperatures(uint32_t handle, NicTemperatures* t) {
  namespace R = QrixTempMonitorResponse;
  *t = NicTemperatures{};
  QrixExchange ex(handle, QRIX_REQ_TEMPERATURE, R::REQUEST_SIZE, R::SIZE);
  if (uint32_t status = Query(ex, R::FLAGS)) return status;
  // The extended values are read only when the flags announce them.
  if ((ex.Get8(R::FLAGS) & R::FLAGS_EXTENDED) && !ex.Require(R::MODULE_EXT)) return ex.ReadStatus();
  niciDecodeTemperatures(ex.Resp().data(), ex.Resp().size(), t);
  return 0;
}

uint32_t niciCrashTimestamp(uint32_t handle, uint64_t* seconds) {
  namespace R = QrixCrashTimestampResponse;
  *seconds = 0;
  QrixExchange ex(handle, QRIX_REQ_CRASH_TIMESTAMP, R::REQUEST_SIZE, R::SIZE);
  if (uint32_t status = Query(ex, R::CRASH_TIME)) return status;
  *seconds = ex.Get(R::CRASH_TIME);
  return 0;
}

std::string niciCrashTimeText(uint64_t seconds) {
  // A time the calendar cannot hold (past year 9999) is shown as the number the firmware sent.
  constexpr uint64_t kLastSecond = 253402300799ull;  // 9999-12-31 23:59:59
  if (seconds == 0) return {};
  if (seconds > kLastSecond) return niciFormat("%llu", static_cast<unsigned long long>(seconds));
  struct tm utc = {};
  if (!HostCalendarTime(static_cast<int64_t>(seconds), false, &utc)) return niciFormat("%llu", static_cast<unsigned long long>(seconds));
  return niciFormat("%04d-%02d-%02d %02d:%02d:%02d UTC", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour,
                    utc.tm_min, utc.tm_sec);
}

uint32_t niciSecondRuntimesSupported(uint32_t handle, bool* supported) {
  *supported = false;
  QrixExchange ex(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  ex.Put(QrixFuncQcapsRequest::FID, QrixFuncQcfg::FID_SELF);
  const uint32_t status = ex.Send();
  const uint64_t flags = ex.Get(QrixFuncQcapsResponse::FLAGS_EXT2);
  if (uint32_t result = ex.Result(status)) return result;
  *supported = flags & QrixFuncQcapsResponse::FLAGS_EXT2_SECOND_RUNTIMES;
  return 0;
}

const char* niciImageStatusText(uint32_t word) {
  if (word & QrixFwHealthCheck::DEGRADED_MASK) return "Degraded (Requires firmware sync)";
  if (word & 0x80) return "Fastbooted";
  return "Operational";
}

uint32_t niciShowNvmReadCheck(uint32_t handle, bool* readable) {
  *readable = false;
  uint32_t status = 0;
  TamselDevice* d = QrixNicDevice(handle, &status);
  if (!d) return status;
  return niciDetailedHealthCheck(d, readable);
}

namespace {

enum class Warning { None, Mismatch, Booted, SecondaryDirectory, DirectoryMismatch, Mbr, NvmConfig, FruConfig };

struct HealthCheck {
  const char* Label;
  uint32_t Bit;
  const char* FailedText;
  Warning Kind;
  const char* Image;   // the image the warning names
  bool SecondRuntime;  // shown only when the firmware reports CRT2 and SRT2
};

constexpr HealthCheck kChecks[] = {
    {"SBI Mismatch Check", 0x2, "Failed", Warning::Mismatch, "SBI", false},
    {"SBI Booted Check", 0x1, "Failed", Warning::Booted, "SBI", false},
    {"SRT Mismatch Check", 0x8, "Failed", Warning::Mismatch, "SRT", false},
    {"SRT Booted Check", 0x4, "Failed", Warning::Booted, "SRT", false},
    {"CRT Mismatch Check", 0x20, "Failed", Warning::Mismatch, "CRT", false},
    {"CRT Booted Check", 0x10, "Failed", Warning::Booted, "CRT", false},
    {"CRT2 Mismatch Check", 0x4000, "Failed", Warning::Mismatch, "CRT2", true},
    {"CRT2 Booted Check", 0x2000, "Failed", Warning::Booted, "CRT2", true},
    {"SRT2 Mismatch Check", 0x40000, "Failed", Warning::Mismatch, "SRT2", true},
    {"SRT2 Booted Check", 0x20000, "Failed", Warning::Booted, "SRT2", true},
    {"Second RT Check", 0, nullptr, Warning::None, nullptr, false},
    {"Image Fastbooted Check", 0x80000000, "Booted from flash", Warning::None, nullptr, false},
    {"Directory Header Booted Check", 0x100, "Secondary header directory used", Warning::SecondaryDirectory, nullptr,
     false},
    {"Directory Header Mismatch Check", 0x200, "Failed", Warning::DirectoryMismatch, nullptr, false},
    {"MBR Corrupt Check", 0x400, "Corrupted and Compromised", Warning::Mbr, nullptr, false},
    {"NVM Configuration", 0x800, "NVM configuration mismatched", Warning::NvmConfig, nullptr, false},
    {"FRU Configuration", 0x1000, "FRU configuration mismatched", Warning::FruConfig, nullptr, false},
};

constexpr const char* kSyncAdvice[] = {"Executing firmware sync will", "synchronize the primary and secondary",
                                       "copies."};

std::vector<std::string> WarningLines(const HealthCheck& c) {
  std::vector<std::string> lines;
  switch (c.Kind) {
    case Warning::None:
      return lines;
    case Warning::Mismatch:
      return {"Warning Message : Primary and secondary",
              "images differs. If the firmware was just",
              "upgraded a mismatch is expected. Executing",
              niciFormat("firmware sync will synchronize the two %s", c.Image),
              "partitions. Otherwise one of the partition",
              "is corrupted. Reinstallation of firmware is",
              "recommended."};
    case Warning::Booted:
      return {niciFormat("Warning Message : The secondary %s image", c.Image), "was used to boot because the primary image",
              "could not be used. Reset the system to boot", "from the primary image."};
    case Warning::SecondaryDirectory:
      lines = {"Warning Message : The secondary directory", "header was used to boot."};
      break;
    case Warning::DirectoryMismatch:
      lines = {"Warning Message : Primary and secondary", "directory headers differ."};
      break;
    case Warning::Mbr:
      lines = {"Critical Message : Master boot record ", "is corrupted."};
      break;
    case Warning::NvmConfig:
      lines = {"Warning Message : NVM configuration", "copies differ."};
      break;
    case Warning::FruConfig:
      lines = {"Warning Message : FRU configuration", "copies differ."};
      break;
  }
  // The store's own copies are brought back in step by the firmware sync.
  lines.insert(lines.end(), std::begin(kSyncAdvice), std::end(kSyncAdvice));
  return lines;
}

}  // namespace

NicHealthReport niciHealthReport(uint32_t word, bool secondRuntimes) {
  NicHealthReport report;
  for (const HealthCheck& c : kChecks) {
    if (c.SecondRuntime && !secondRuntimes) continue;
    if (c.Bit == 0) {
      // Which runtime image the firmware keeps as its second copy: information, not a check.
      report.Rows.push_back({c.Label, false, (word & 0x40) ? "SRT Image" : "CRT Image", {}});
      report.Rows.push_back({"Second RT Image Redundancy", false, "Good", {}});
      continue;
    }
    const bool failed = (word & c.Bit) != 0;
    report.Rows.push_back(
        {c.Label, failed, failed ? c.FailedText : "OK", failed ? WarningLines(c) : std::vector<std::string>{}});
    if (failed) report.Healthy = false;
  }
  return report;
}

uint32_t niciShowPackageVersions(uint32_t handle, uint32_t chipGeneration, const std::string& activePackage,
                                 NicPackageVersions* versions) {
  *versions = NicPackageVersions{};
  uint32_t status = 0;
  if (QrixNicDevice(handle, &status) == nullptr) return status;
  auto& rows = versions->Rows;
  rows.emplace_back("Active Package Version", activePackage);
  std::string nvm;
  if (niciNvmGetInstalledPackageVersion(handle, &nvm) != 0) nvm.clear();
  rows.emplace_back("Package Version on NVM", nvm);
  if (chipGeneration != 5 && chipGeneration != 6) return 0;
  // The secure images: the copy the chip boots from and its secondary (inactive) copy.
  const struct {
    const char* Name;
    uint16_t Type;
  } images[] = {{"SBI", NVM_TYPE_SBI_IMAGE},
                {"SRT", NVM_TYPE_SRT_IMAGE},
                {"CRT", NVM_TYPE_CRT_IMAGE},
                {"CRT2", NVM_TYPE_CRT2_IMAGE}};
  for (const auto& image : images)
    for (const uint16_t extension : {uint16_t(0), NVM_EXT_INACTIVE}) {
      std::string text;
      if (niciNvmGetItemVersionString(handle, image.Type, 0, extension, 0, &text) != 0) text.clear();
      rows.emplace_back(niciFormat("%s %s Version", extension == 0 ? "Primary" : "Secondary", image.Name), text);
    }
  MfgOtpDetails otp;
  const bool haveOtp = niciQueryMfgOtpDetails(handle, &otp) == 0;
  auto id = [&](uint16_t value) { return haveOtp ? niciFormat("0x%x", value) : std::string(); };
  rows.emplace_back("SBI Revision ID", id(otp.SbiRevId));
  rows.emplace_back("SRT Revision ID", id(otp.SrtRevId));
  rows.emplace_back("CRT Revision ID", id(otp.CrtRevId));
  return 0;
}

void niciDecodeCertState(const uint8_t* response, size_t length, NicCertState* s) {
  namespace R = QrixCertStateResponse;
  *s = NicCertState{};
  if (response == nullptr || length < R::SIZE) return;
  const ConstByteSpan r(response, length);
  s->State = static_cast<uint8_t>(QrixGet(r, R::STATE));
  s->SlotBitmap = static_cast<uint8_t>(QrixGet(r, R::SLOT_MAP));
  s->BankCount = static_cast<uint8_t>(QrixGet(r, R::BANK_COUNT));
  s->SecondSlotBitmap = static_cast<uint8_t>(QrixGet(r, R::SLOT_MAP2));
  s->Bank0Algorithm = static_cast<uint8_t>(QrixGet(r, R::BANK0_ALGORITHM));
  s->Bank1SlotBitmap = static_cast<uint8_t>(QrixGet(r, R::BANK1_SLOT_MAP));
  s->Bank1Algorithm = static_cast<uint8_t>(QrixGet(r, R::BANK1_ALGORITHM));
}

uint32_t niciCertProvisionState(uint32_t handle, NicCertState* state) {
  namespace R = QrixCertStateResponse;
  *state = NicCertState{};
  QrixExchange ex(handle, QRIX_REQ_CERT_STATE, R::REQUEST_SIZE, R::SIZE);
  if (uint32_t status = Query(ex, R::BANK1_ALGORITHM)) return status;
  niciDecodeCertState(ex.Resp().data(), ex.Resp().size(), state);
  return 0;
}

const char* niciCertStateName(uint8_t state) {
  switch (state) {
    case 1: return "SPDM";
    case 2: return "Cerberus";
    case 3: return "SPDM 1.4";
    default: return nullptr;
  }
}

std::string niciCertAlgorithmName(uint8_t algorithm) {
  switch (algorithm) {
    case 1: return "ECDSA P-256 with SHA-256";
    case 2: return "ECDSA P-384 with SHA-384";
    case 3: return "ML-DSA-87 with SHAKE256";
    default: return {};
  }
}

void niciDecodeNvmMeasurement(const uint8_t* response, size_t length, NicNvmMeasurement* m) {
  namespace R = QrixNvmMeasurementResponse;
  *m = NicNvmMeasurement{};
  if (response == nullptr || length < R::SIZE) return;
  const ConstByteSpan r(response, length);
  m->Valid = QrixGet(r, R::VALID) != 0;
  m->Live = QrixGet(r, R::CALC_TIME) != 0;
  // An unknown hash kind is read as the shortest one.
  size_t bytes = 32;
  m->Heading = "NVM Configuration HMAC SHA256";
  switch (QrixGet(r, R::HASH_KIND)) {
    case 1: bytes = 48, m->Heading = "NVM Configuration HMAC SHA384"; break;
    case 2: bytes = 64, m->Heading = "NVM Configuration HMAC SHA512"; break;
    default: break;
  }
  static_assert(R::HASH.Width == 64);
  for (size_t i = 0; i < bytes; ++i) niciAppendf(&m->Hash, "%02x", LeGet8(r, R::HASH.Offset + i));
}

uint32_t niciNvmMeasurement(uint32_t handle, NicNvmMeasurement* m) {
  namespace R = QrixNvmMeasurementResponse;
  *m = NicNvmMeasurement{};
  QrixExchange ex(handle, QRIX_REQ_NVM_MEASUREMENT, R::REQUEST_SIZE, R::SIZE);
  if (uint32_t status = Query(ex, R::HASH)) return status;
  niciDecodeNvmMeasurement(ex.Resp().data(), ex.Resp().size(), m);
  return 0;
}

uint32_t niciDecodeBackupPower(const uint8_t* table, size_t length, NicBackupPower* p) {
  namespace T = QrixBackupPowerTable;
  *p = NicBackupPower{};
  if (table == nullptr || length < T::SIZE) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  const ConstByteSpan t(table, length);
  if (QrixGet(t, T::STRUCTURE_ID) != T::ID) return TAMSEL_STATUS_FAILED;
  p->InfoVersion = static_cast<uint32_t>(QrixGet(t, T::INFO_VERSION));
  p->LoadMw = static_cast<uint32_t>(QrixGet(t, T::LOAD));
  p->BackupTimeMs = static_cast<uint32_t>(QrixGet(t, T::BACKUP_TIME));
  p->PlatformCount = static_cast<uint32_t>(QrixGet(t, T::PLATFORM_COUNT));
  p->Status = static_cast<uint32_t>(QrixGet(t, T::STATUS));
  p->ChargeTimeMs = static_cast<uint32_t>(QrixGet(t, T::CHARGE_TIME));
  return 0;
}

uint32_t niciBackupPowerInfo(uint32_t handle, NicBackupPower* power) {
  namespace R = QrixGetStructuredDataRequest;
  *power = NicBackupPower{};
  QrixExchange ex(handle, QRIX_FW_GET_STRUCTURED_DATA, R::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(R::DATA_LEN, QrixBackupPowerTable::SIZE);
  ex.Put(R::STRUCTURE_ID, QrixBackupPowerTable::ID);
  ex.Put(R::COUNT, 1);
  std::vector<uint8_t> table(QrixBackupPowerTable::SIZE, 0);
  // The table comes back by DMA; the answer itself carries nothing read here.
  const uint32_t status = ex.SendDma(R::HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, table);
  if (status != 0) {
    LibDebug("QRIX Passthrough exited with status 0x%x", status);
    return status;
  }
  return niciDecodeBackupPower(table.data(), table.size(), power);
}
