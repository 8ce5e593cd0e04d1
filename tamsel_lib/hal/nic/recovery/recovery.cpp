#include "tamsel_lib/hal/nic/recovery/recovery.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/recovery/fastboot_image.h"
#include "tamsel_lib/hal/nic/recovery/recovery_registers.h"
#include "tamsel_lib/hal/nic/update/fw_runtime.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/platform.h"

namespace {

constexpr const char* kHwClass = "KRVN_HwDeviceAccess";
// Words per block write: the driver takes the image in pieces of this size.
constexpr uint32_t BLOCK_WRITE_WORDS = 1024;
constexpr uint16_t NVM_OPTION_SECURITY_SOC = 27;

// Every wait of the recovery has a count of reads and an overall time bound; the time bound
// ends a wait whose reads alone would run for hours.
struct PollBound {
  uint32_t Reads;
  uint32_t IntervalMs;
  uint32_t LimitMs;
};
constexpr PollBound kDriverModeWait{300, 100, 30000};
constexpr PollBound kArbitrationWait{1000, 0, 60000};
constexpr PollBound kArbitrationWaitGen6{1000, 1000, 60000};
constexpr PollBound kMorlanResetWait{100000, 1000, 120000};
constexpr PollBound kSramOpenWaitGen5{10, 5, 1000};
constexpr PollBound kSramOpenWaitGen6{25, 500, 12500};
constexpr PollBound kRpbReadyWait{26, 100, 2600};
constexpr PollBound kRomWaitingWait{100000, 0, 300000};
constexpr PollBound kRomWaitingWaitGen6{100000, 110, 300000};
constexpr PollBound kSbiReadyWait{100000, 0, 300000};
constexpr PollBound kFirmwareReadyWait{100000, 1, 100000};
constexpr PollBound kLegacyBootWait{200, 100, 20000};

// Reads with `step` until it says done or the bound runs out. A failing step ends the wait
// with its status.
template <typename Step>
uint32_t Poll(const PollBound& bound, bool* done, Step&& step) {
  *done = false;
  const uint64_t start = Host().TickMs();
  for (uint32_t i = 0; i < bound.Reads; ++i) {
    if (uint32_t status = step(done)) return status;
    if (*done) return 0;
    if (Host().TickMs() - start >= bound.LimitMs) break;
    if (bound.IntervalMs) Host().SleepMs(bound.IntervalMs);
  }
  return 0;
}

void Say(const char* format, const char* text = nullptr) {
  if (text) LibText(nullptr, 1, format, text);
  else LibText(nullptr, 1, "%s", format);
}

// The adapter's registers through the driver of one of its functions.
struct Adapter {
  TamselDevice* Device = nullptr;
  uint32_t Generation = 0;
  uint32_t DeviceType = 0;

  uint32_t Read(uint32_t address, uint32_t* value) const {
    DriverValues in{DriverNumber("offset", address)}, out;
    DriverManagement* driver = Platform().Driver;
    if (!driver || driver->InvokeMethod(Device->InterfaceName, kHwClass, "ReadReg32", in, out) != 0)
      return TAMSEL_STATUS_NIC_REG_READ_FAILURE;
    const DriverValue* v = FindDriverValue(out, "value");
    if (!v || v->IsArray) return TAMSEL_STATUS_NIC_REG_READ_FAILURE;
    *value = static_cast<uint32_t>(v->Number);
    return 0;
  }
  uint32_t Write(uint32_t address, uint32_t value) const {
    DriverValues in{DriverNumber("offset", address), DriverNumber("value", value)}, out;
    DriverManagement* driver = Platform().Driver;
    if (!driver || driver->InvokeMethod(Device->InterfaceName, kHwClass, "WriteReg32", in, out) != 0)
      return TAMSEL_STATUS_NIC_REG_WRITE_FAILURE;
    return 0;
  }
  // Whole words from `address` on; *failedAt receives the address of a piece that failed.
  uint32_t WriteBlock(uint32_t address, const std::vector<uint8_t>& words, uint32_t* failedAt, uint32_t* rc) const {
    DriverManagement* driver = Platform().Driver;
    for (size_t at = 0; at < words.size(); at += size_t(BLOCK_WRITE_WORDS) * 4) {
      const size_t n = std::min(words.size() - at, size_t(BLOCK_WRITE_WORDS) * 4);
      DriverValues in{DriverNumber("grc_offset", address + uint32_t(at)), DriverNumber("dword_cnt", n / 4),
                      DriverBytes("buffer", std::vector<uint8_t>(words.begin() + long(at), words.begin() + long(at + n)))},
          out;
      const uint32_t status = driver ? driver->InvokeMethod(Device->InterfaceName, kHwClass, "WriteReg32Block", in, out)
                                     : TAMSEL_STATUS_FAILED;
      if (status != 0) {
        *failedAt = address + uint32_t(at);
        *rc = status;
        return TAMSEL_STATUS_NIC_REG_WRITE_FAILURE;
      }
    }
    return 0;
  }
  uint32_t FirmwareStatus(uint32_t* value) const {
    return niciReadFirmwareStatus(Device->ProductHandle, value) == 0 ? 0 : TAMSEL_STATUS_NIC_REG_READ_FAILURE;
  }
  // Waits until the firmware status word reads `wanted`.
  uint32_t WaitStatus(const PollBound& bound, uint32_t wanted, bool* reached) const {
    return Poll(bound, reached, [&](bool* done) {
      uint32_t v = 0;
      if (uint32_t st = FirmwareStatus(&v)) return st;
      *done = v == wanted;
      return 0u;
    });
  }
};

// ---- Bus arbitration, resets and clearing (generations 5 and 6). ----

uint32_t Acquire(const Adapter& a) {
  if (a.Write(REG_PA_PM_SW_ARB, PM_SW_ARB_REQUEST)) return TAMSEL_STATUS_NIC_REG_READ_FAILURE;
  bool granted = false;
  uint32_t status = Poll(a.Generation >= 6 ? kArbitrationWaitGen6 : kArbitrationWait, &granted, [&](bool* done) {
    uint32_t v = 0;
    if (a.Read(REG_PA_PM_SW_ARB, &v)) return TAMSEL_STATUS_NIC_REG_READ_FAILURE;
    *done = (v & PM_SW_ARB_GRANTED) != 0;
    return 0u;
  });
  if (status == 0 && !granted) status = TAMSEL_STATUS_NIC_REG_READ_FAILURE;
  return status;
}

uint32_t Release(const Adapter& a) {
  return a.Write(REG_PA_PM_SW_ARB, PM_SW_ARB_RELEASE) ? TAMSEL_STATUS_NIC_REG_WRITE_FAILURE : 0;
}

uint32_t ResetRegisterAll(const Adapter& a) {
  if (uint32_t st = Acquire(a)) return st;
  if (uint32_t st = a.Write(REG_RSTCTRL_SOFT_RESET_0, SOFT_RESET_REGISTER_BLOCKS)) {
    Release(a);
    return st;
  }
  Host().SleepMs(100);
  return Release(a);
}

uint32_t MorlanReset(const Adapter& a) {
  if (uint32_t st = a.Write(REG_RSTCTRL_SOFT_RESET_0, SOFT_RESET_MORLAN)) return st;
  Host().SleepMs(1000);
  bool clear = false;
  if (uint32_t st = Poll(kMorlanResetWait, &clear, [&](bool* done) {
        uint32_t v = 0;
        if (a.Read(REG_RSTCTRL_SOFT_RESET_0, &v)) return uint32_t(TAMSEL_STATUS_NIC_REG_READ_FAILURE);
        *done = (v & SOFT_RESET_MORLAN_BUSY) == 0;
        return 0u;
      }))
    return st;
  if (!clear) {
    LibDebug("niciArdenMorlanReset : Timeout RSTCTRL(soft_reset_0)");
    return TAMSEL_STATUS_FAILED;
  }
  return 0;
}

uint32_t MorlanCoreReset(const Adapter& a) {
  if (uint32_t st = Acquire(a)) return st;
  if (uint32_t st = a.Write(REG_CPMU_CNTL_1, CPMU_MORLAN_CORE_RESET)) {
    Release(a);
    return st;
  }
  Host().SleepMs(100);
  return Release(a);
}

uint32_t ClearPersistentRegisters(const Adapter& a) {
  // The word at +0x28 first, then all sixteen in order, then the fastboot mode and pointer.
  std::vector<std::pair<uint32_t, std::string>> order;
  order.push_back({REG_MORLAN_SI_SEC_PERSISTENT + 0x28, "MORLAN(si_sec_persistent) + 0x28"});
  for (uint32_t i = 0; i < MORLAN_SI_SEC_PERSISTENT_WORDS; ++i) {
    char name[48];
    snprintf(name, sizeof name, "MORLAN(si_sec_persistent) + 0x%02X", i * 4);
    order.push_back({REG_MORLAN_SI_SEC_PERSISTENT + 4 * i, name});
  }
  order.push_back({REG_MORLAN_FASTBOOT_MODE, "MORLAN(fastboot_mode)"});
  order.push_back({REG_MORLAN_FASTBOOT_PTR, "MORLAN(fastboot_ptr)"});
  for (const auto& [address, name] : order)
    if (a.Write(address, 0)) {
      LibText(nullptr, 1, "Failed to write %s\n", name.c_str());
      return TAMSEL_STATUS_NIC_REG_WRITE_FAILURE;
    }
  return 0;
}

uint32_t ClearFastbootRegisters(const Adapter& a) {
  if (uint32_t st = ResetRegisterAll(a)) return st;
  if (uint32_t st = ClearPersistentRegisters(a)) return st;
  if (uint32_t st = a.Write(REG_RSTCTRL_SOFT_RESET_0, SOFT_RESET_MORLAN)) return st;
  Host().SleepMs(300);
  return 0;
}

// ---- Register protection. ----

uint32_t UnlockRegisterProtection(const Adapter& a) {
  static const char* kFailed = "niciArdenUnlockGRCPRegistersForFastBoot : GRC unlock failed";
  uint32_t fw = 0;
  a.FirmwareStatus(&fw);
  LibDebug("fw_health_staus_reg = 0x%x", fw);
  // While the firmware runs it owns these registers; the recovery reaches them directly either way.
  const uint32_t rules[] = {REG_GRC_BLOCK_MASK, REG_GRC_ALLOW_SET, REG_GRC_ALLOW_MASK, REG_GRC_ALLOW_SET_CTRL,
                            REG_GRC_ALLOW_MASK_CTRL};
  uint32_t v[5] = {};
  for (int i = 0; i < 5; ++i)
    if (a.Read(rules[i], &v[i])) return TAMSEL_STATUS_NIC_REG_READ_FAILURE;
  if (v[0] == 0xDEADDEAD) LibDebug("GRC protection registers are not accessible");
  if (v[0] == GRC_OPEN_RULE && v[1] == GRC_OPEN_ALLOW && v[2] == GRC_OPEN_ALLOW && v[3] == GRC_OPEN_CTRL &&
      v[4] == GRC_OPEN_CTRL) {
    LibDebug("GRCP is arleady unlocked)");
    return 0;
  }
  Host().SleepMs(100);
  const std::pair<uint32_t, uint32_t> writes[] = {
      {REG_GRC_ALLOW_SET, GRC_OPEN_ALLOW}, {REG_GRC_ALLOW_MASK, GRC_OPEN_ALLOW}, {REG_GRC_ALLOW_SET_CTRL, GRC_OPEN_CTRL},
      {REG_GRC_ALLOW_MASK_CTRL, GRC_OPEN_CTRL}, {REG_GRC_RULE_4, GRC_OPEN_RULE},  {REG_GRC_RULE_6, GRC_OPEN_RULE},
      {REG_GRC_RULE_7, GRC_OPEN_RULE}};
  for (const auto& [address, value] : writes)
    if (a.Write(address, value)) {
      LibDebug("%s", kFailed);
      LibDebug("GRCP unlocked failed.");
      return TAMSEL_STATUS_NIC_GRCP_UNLOCK_FAILURE;
    }
  LibDebug("GRCP unlocked.");
  return 0;
}

// ---- Image files. ----

std::string Printf(const char* format, unsigned value) {
  char text[96];
  snprintf(text, sizeof text, format, value);
  return text;
}

// Reads the image the caller named or the one the name table gives; prints the file used.
uint32_t LoadImage(const std::string& given, const std::string& name, std::vector<uint8_t>* bytes) {
  std::string used;
  if (!given.empty()) {
    int err = 0;
    HostFileError e = HostReadConfigFile(given.c_str(), CFB_MAX_FILE_SIZE, bytes, &err);
    if (e != HostFileError::None) {
      LibText(nullptr, 1, "Fastboot image %s refused: %s\n", given.c_str(), HostFileErrorText(given.c_str(), e, err).c_str());
      return TAMSEL_STATUS_FILE_OPEN_FAILED;
    }
    LibText(nullptr, 1, "    - Fastboot image file: %s\n", given.c_str());
    return 0;
  }
  return niciReadRecoveryImage(name, bytes, &used);
}

// Tells why a fastboot image was refused; the status of the refusal.
uint32_t RefuseImage(CfbCheck check, bool gen6) {
  switch (check) {
    case CfbCheck::Ok: return 0;
    case CfbCheck::BadHeader:
      if (gen6) Say("    - ERROR : Invalid CFB header signature.\n");
      else Say("    - ERROR : Invalid CFB header.\n");
      return TAMSEL_STATUS_NIC_FASTBOOT_BAD_HEADER;
    case CfbCheck::BadImageCount: Say("Invalid number of images.\n"); break;
    case CfbCheck::EntryOutsideFile: Say("    - ERROR : A fastboot image entry lies outside the file.\n"); break;
    case CfbCheck::EmptyEntry: Say("    - ERROR : A fastboot image entry is empty.\n"); break;
    case CfbCheck::NoFirstStage: Say("    - ERROR : The fastboot image has no first-stage image.\n"); break;
    case CfbCheck::BadHandshake: Say("    - ERROR : The fastboot image names no handshake address.\n"); break;
  }
  return TAMSEL_STATUS_NIC_FASTBOOT_FAILED;
}

// ---- Multi-stage fastboot (generations 5 and 6). ----

// Fastboot with the first-stage pointer: generation 5 through a boot processor reset,
// generation 6 by its boot mode.
uint32_t EnableFastboot(const Adapter& a, uint32_t pointer) {
  if (a.Generation >= 6) {
    if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_PTR, pointer)) return st;
    if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_MODE, FASTBOOT_MODE_BOOT_HEADER)) return st;
    Host().SleepMs(1000);
    return 0;
  }
  if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_MODE, FASTBOOT_MODE_ENABLE)) return st;
  if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_PTR, pointer)) return st;
  return MorlanReset(a);
}

uint32_t WriteImage(const Adapter& a, ConstByteSpan file, const CfbImageEntry& e) {
  const std::vector<uint8_t> words = CfbEntryWords(file, e);
  uint32_t failedAt = 0, rc = 0;
  if (a.WriteBlock(e.LoadAddress ^ HOST_VIEW_OFFSET, words, &failedAt, &rc)) {
    LibText(nullptr, 1, "WriteReg32Block WMI failed, rc = %u\n", rc);
    return TAMSEL_STATUS_NIC_REG_WRITE_FAILURE;
  }
  return 0;
}

uint32_t MultiStageFastboot(const Adapter& a, ConstByteSpan file, const CfbImage& image) {
  const bool gen6 = a.Generation >= 6;
  Say("    - Performing SBI based fastboot.\n");
  Say(gen6 ? "    - Verifying fastboot/CFB image header.\n" : "    - Verifying fastboot image header.\n");
  Say("    - Starting fastboot image download to SRAM.\n");
  const CfbImageEntry& first = image.Entries[image.FirstStage];
  bool reached = false;
  uint32_t status = EnableFastboot(a, 0);
  if (status == 0) status = a.WaitStatus(gen6 ? kRomWaitingWaitGen6 : kRomWaitingWait, HCOM_ROM_WAITING, &reached);
  if (status == 0 && !reached) status = TAMSEL_STATUS_NIC_DOWNLOAD_SRAM_IMAGE_FAILED;
  if (status == 0) status = WriteImage(a, file, first);
  if (status != 0) {
    Say("    - ERROR : Fastboot image download failed.\n");
    return status;
  }
  Say("    - Fastboot image download finished.\n");
  Say("    - Enabling fastboot mode ...");
  if (uint32_t st = EnableFastboot(a, first.LoadAddress)) {
    Say("Failed to enable fastboot mode\n");
    return st;
  }
  Say("OK\n");
  Say("    - Waiting for SBI to boot up ...");
  if (uint32_t st = a.WaitStatus(kSbiReadyWait, HCOM_SBI_READY, &reached)) return st;
  if (!reached) {
    if (gen6) Say("FAILED!.\n");
    Say("Failed to bring up SBI.\n");
    return TAMSEL_STATUS_NIC_FASTBOOT_FAILED;
  }
  Say("SBI ready!.\n");
  Say("    - Downloading firmware image. Please wait !\n");
  for (size_t i = 0; i < image.Entries.size(); ++i)
    if (!image.Entries[i].FirstStage())
      if (uint32_t st = WriteImage(a, file, image.Entries[i])) return st;
  Say("    - Download firmware image done.\n");
  Say("    - Waiting for firmware to become ready ...");
  if (uint32_t st = a.Write(image.HandshakeAddress, FIRMWARE_READY_MARKER)) return st;
  if (uint32_t st = a.WaitStatus(kFirmwareReadyWait, HCOM_FIRMWARE_RUNNING, &reached)) return st;
  if (!reached) {
    Say("Failed to bring up Firmware.");
    Say(": Timeout!!\n");
    return TAMSEL_STATUS_NIC_FASTBOOT_FAILED;
  }
  Say("Firmware READY.\n");
  if (!gen6) {
    for (int i = 0; i < 4; ++i) {
      uint32_t v = 0;
      if (a.FirmwareStatus(&v) == 0 && v == HCOM_FIRMWARE_RUNNING) {
        Say("    - Firmware is up and running.\n");
        break;
      }
    }
  }
  return 0;
}

uint32_t ReadBootParameter(const Adapter& a, uint32_t* word) { return a.Read(BOOT_PARAMETER_WORD, word); }

uint32_t Generation5Fastboot(const Adapter& a, const std::string& given) {
  Say("\n");
  Say("    - Initializing fastboot registers.\n");
  Say("    - Resetting registers.\n");
  if (uint32_t st = ResetRegisterAll(a)) {
    Say("    - ERROR : Resetting registers failed..\n");
    return st;
  }
  Say("    - Performing morlan reset.\n");
  if (uint32_t st = MorlanReset(a)) {
    Say("    - ERROR : Performing morlan reset failed\n");
    return st;
  }
  Say("    - Performing morlan core reset.\n");
  if (MorlanCoreReset(a)) {
    Say("    - ERROR : Morlan core reset failed\n");
    return TAMSEL_STATUS_NIC_REG_WRITE_FAILURE;
  }
  Say("    - Clearing persistent registers.\n");
  if (uint32_t st = ClearPersistentRegisters(a)) return st;
  Say("    - Clearing morlan fastboot registers.\n");
  if (uint32_t st = ClearFastbootRegisters(a)) return st;
  Say("    - Reading RPB populated by SBL.\n");
  if (uint32_t st = UnlockRegisterProtection(a)) return st;
  if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_PTR, 0)) return st;
  if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_MODE, FASTBOOT_MODE_ENABLE)) return st;
  if (uint32_t st = MorlanReset(a)) return st;
  Host().SleepMs(1000);
  bool open = false;
  if (uint32_t st = Poll(kSramOpenWaitGen5, &open, [&](bool* done) {
        uint32_t v = 0;
        if (a.Read(REG_MORLAN_ROMBOOT_PROGRESS, &v)) return uint32_t(TAMSEL_STATUS_NIC_REG_READ_FAILURE);
        *done = (v & ROMBOOT_SRAM_OPEN) != 0;
        return 0u;
      }))
    return st;
  if (!open) LibDebug("WARNING : MORLAN SRAM is not open");
  for (size_t i = 0; i < kMorlanBootHeader.size(); ++i)
    if (uint32_t st = a.Write(BOOT_HEADER_ADDRESS + uint32_t(4 * i), kMorlanBootHeader[i])) return st;
  if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_PTR, BOOT_HEADER_POINTER)) return st;
  if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_MODE, FASTBOOT_MODE_ENABLE)) return st;
  if (uint32_t st = MorlanReset(a)) return st;
  uint32_t word = 0;
  if (ReadBootParameter(a, &word)) return TAMSEL_STATUS_NIC_REG_READ_FAILURE;
  const uint16_t crid = uint16_t(word >> 16);
  LibText(nullptr, 1, "    - CRID Value = 0x%X\n", crid);
  std::string name;
  niciRecoveryImageName(5, a.DeviceType, false, crid, true, &name);
  std::vector<uint8_t> bytes;
  CfbImage image;
  uint32_t st = LoadImage(given, name, &bytes);
  if (st != 0) {
    LibText(nullptr, 1, "    - ERROR : Fastboot image (%s\n)", name.c_str());
    Say("              file read failed from.\n");
    return TAMSEL_STATUS_NIC_FASTBOOT_FAILED;
  }
  Say("    - Verifying CFB header.\n");
  if (uint32_t refused = RefuseImage(CfbParseImage(bytes, &image), false)) return refused;
  return MultiStageFastboot(a, bytes, image);
}

uint32_t Generation6Fastboot(const Adapter& a, const std::string& given) {
  Say("\n");
  Say("    - Initializing fastboot registers.\n");
  Say("    - Reading RPB populated by SBL.\n");
  auto header = [&]() -> uint32_t {
    if (uint32_t st = a.Write(REG_MORLAN_ROMBOOT_PROGRESS, 0)) return st;
    if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_PTR, 0)) return st;
    if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_MODE, FASTBOOT_MODE_BOOT_HEADER)) return st;
    bool open = false;
    if (uint32_t st = Poll(kSramOpenWaitGen6, &open, [&](bool* done) {
          uint32_t v = 0;
          if (a.Read(REG_MORLAN_ROMBOOT_PROGRESS, &v)) return uint32_t(TAMSEL_STATUS_NIC_REG_READ_FAILURE);
          *done = (v & ROMBOOT_SRAM_OPEN_GEN6) == ROMBOOT_SRAM_OPEN_GEN6;
          return 0u;
        }))
      return st;
    if (!open) LibDebug("MORLAN SRAM is not open");
    for (size_t i = 0; i < kArden2BootHeader.size(); ++i)
      if (uint32_t st = a.Write(BOOT_HEADER_ADDRESS + uint32_t(4 * i), kArden2BootHeader[i])) return st;
    if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_PTR, BOOT_HEADER_POINTER)) return st;
    if (uint32_t st = a.Write(REG_MORLAN_FASTBOOT_MODE, FASTBOOT_MODE_BOOT_HEADER)) return st;
    uint32_t progress = 0;
    bool ready = false;
    if (uint32_t st = Poll(kRpbReadyWait, &ready, [&](bool* done) {
          if (a.Read(REG_MORLAN_ROMBOOT_PROGRESS, &progress)) return uint32_t(TAMSEL_STATUS_NIC_REG_READ_FAILURE);
          *done = progress == ROMBOOT_RPB_READY;
          return 0u;
        }))
      return st;
    if (!ready) LibDebug("Timeout. Morlan not reporting RPB info (boot_progress=0x%lx)", static_cast<unsigned long>(progress));
    return 0;
  };
  uint32_t word = 0;
  uint32_t st = header();
  if (st == 0 && ReadBootParameter(a, &word)) st = TAMSEL_STATUS_NIC_REG_READ_FAILURE;
  if (st != 0) {
    Say("    - Reading RPB populated by SBL is failed.\n");
    return st;
  }
  const bool abprod = uint16_t(word) == BOARD_CODE_ABPROD;
  Say(abprod ? "    - Board is ABPROD\n" : "    - Board is not ABPROD\n");
  const uint16_t crid = uint16_t(word >> 16);
  LibText(nullptr, 1, "    - CRID Value = 0x%X\n", crid);
  std::string name;
  if (given.empty()) {
    if (uint32_t refused = niciRecoveryImageName(6, a.DeviceType, abprod, crid, true, &name)) return refused;
    LibDebug("Fastboot file name: %s", name.c_str());
  }
  std::vector<uint8_t> bytes;
  CfbImage image;
  if (LoadImage(given, name, &bytes)) {
    LibDebug("Fast boot image file read failed during multi stage fastboot");
    return TAMSEL_STATUS_FILE_OPEN_FAILED;
  }
  if (uint32_t refused = RefuseImage(CfbParseImage(bytes, &image), true)) return refused;
  return MultiStageFastboot(a, bytes, image);
}

// ---- Legacy fastboot (generations below 5). ----

uint32_t HaltProcessor(const Adapter& a, const char* cpu) {
  if (strcmp(cpu, "ORU") == 0) return a.Write(REG_ORU_HALT, ORU_HALT) ? (Say("Failed to halt ORU.\n"), 1u) : 0u;
  if (strcmp(cpu, "VORN") == 0) return a.Write(REG_VORN_BPE_MODE, BPE_MODE_HALT) ? (Say("Failed to halt VORN\n"), 1u) : 0u;
  if (strcmp(cpu, "ZELL") == 0)
    return a.Write(REG_RSTCTRL_SOFT_RESET_0, SOFT_RESET_HALT_ZELL) ? (Say("Failed to halt ZELL\n"), 1u) : 0u;
  Say("Invalid cpu type. Cannot perform recovery.\n");
  return TAMSEL_STATUS_INVALID_PARAMETER;
}

uint32_t LegacyFastboot(const Adapter& a, const std::string& given) {
  std::string name = given;
  if (name.empty())
    if (uint32_t refused = niciRecoveryImageName(a.Generation, a.DeviceType, false, 0, true, &name)) return refused;
  // The whole file is read and bounded before the processors are halted.
  std::vector<uint8_t> bytes;
  if (LoadImage(given, name, &bytes)) {
    LibText(nullptr, 1, "Failed open recovery firmware image \"%s\"\n", name.c_str());
    return TAMSEL_STATUS_FILE_OPEN_FAILED;
  }
  uint32_t stat = 0;
  if (a.Read(REG_VORN_BPE_STAT, &stat)) {
    Say("Failed to read register VORN(bpe_stat).\n");
    return TAMSEL_STATUS_NIC_REG_READ_FAILURE;
  }
  for (const char* cpu : {"ORU", "VORN", "ZELL", "ORU"})
    if (uint32_t st = HaltProcessor(a, cpu)) return st == 1 ? TAMSEL_STATUS_NIC_REG_WRITE_FAILURE : st;
  if (a.Write(REG_VORN_FSTBOOT_PTR, VORN_FSTBOOT_POINTER)) {
    LibText(nullptr, 1, "Failed to write register value 0x%x into VORN(fstboot_ptr).\n", VORN_FSTBOOT_POINTER);
    return TAMSEL_STATUS_NIC_REG_WRITE_FAILURE;
  }
  Say("Performing fastboot. Please wait ...\n");
  std::vector<uint8_t> words((bytes.size() + 15) & ~size_t(3), 0);
  memcpy(words.data(), bytes.data(), bytes.size());
  uint32_t failedAt = 0, rc = 0;
  if (a.WriteBlock(VORN_IMAGE_MEMORY, words, &failedAt, &rc)) {
    LibText(nullptr, 1, "Failed block write of fastboot image at offset (0x%x).\n", failedAt);
    return TAMSEL_STATUS_NIC_REG_WRITE_FAILURE;
  }
  LibDebug("Writing a fast boot image at offset (0x%x) succeeded.\n", VORN_IMAGE_MEMORY);
  uint32_t por = 0, perst = 0;
  if (a.Read(REG_RSTCTRL_STICKY_BYTE_POR, &por) || a.Read(REG_RSTCTRL_STICKY_BYTE_PERST, &perst))
    return TAMSEL_STATUS_NIC_REG_READ_FAILURE;
  if (a.Write(REG_RSTCTRL_STICKY_BYTE_POR, por | STICKY_POR_BOOT_FROM_IMAGE) ||
      a.Write(REG_RSTCTRL_STICKY_BYTE_PERST, perst | STICKY_PERST_BOOT_FROM_IMAGE) ||
      a.Write(REG_VORN_BPE_MODE, BPE_MODE_BOOT_IMAGE))
    return TAMSEL_STATUS_NIC_REG_WRITE_FAILURE;
  bool running = false;
  if (uint32_t st = Poll(kLegacyBootWait, &running, [&](bool* done) {
        if (a.Read(REG_VORN_BPE_STAT, &stat)) return uint32_t(TAMSEL_STATUS_NIC_REG_READ_FAILURE);
        *done = ((stat >> BPE_STAT_STATE_SHIFT) & BPE_STAT_STATE_MASK) == BPE_STAT_RUNNING;
        return 0u;
      }))
    return st;
  if (!running) {
    uint32_t mode = 0;
    a.Read(REG_VORN_BPE_MODE, &mode);
    LibText(nullptr, 1, "\nFailed to update the %s recovery image.\n", name.c_str());
    LibText(nullptr, 1, "\nFastboot %s time out!! mode: 0x%x stat: 0x%x\n", name.c_str(), mode, stat);
    return TAMSEL_STATUS_FAILED;
  }
  LibText(nullptr, 1, "\nRecovery image %s updated successfully.\n", name.c_str());
  Host().SleepMs(1000);
  if (a.Write(REG_RSTCTRL_STICKY_BYTE_POR, por)) return TAMSEL_STATUS_NIC_REG_WRITE_FAILURE;
  Host().SleepMs(2);
  QrixSetMailboxActive(a.Device, true);
  uint8_t ver[QrixVerGetResponse::SIZE] = {};
  QrixInterfaceHandshake(a.Device, ver);
  const uint32_t reset = niciFirmwareReset(a.Device->ProductHandle);
  Say(reset == 0 ? "Firmware warm reset succeeded.\n" : "Firmware warm reset command failed.\n");
  return reset;
}

// ---- The adapter and its functions. ----

bool SameAdapter(const TamselDevice& a, const TamselDevice& b) {
  return a.Info.Segment == b.Info.Segment && a.Info.Bus == b.Info.Bus && a.InterfaceType == b.InterfaceType;
}

uint32_t DriversToFastbootReady(TamselDevice* selected) {
  DriverManagement* driver = Platform().Driver;
  if (!driver) return TAMSEL_STATUS_NIC_RECOVERY_FAILED;
  for (uint32_t h = 1; h <= TamselDeviceListCount(); ++h) {
    TamselDevice* d = TamselFindDevice(h);
    if (!d || !SameAdapter(*d, *selected)) continue;
    const char* name = d->InterfaceName.c_str();
    DriverValues in{DriverNumber("mode_to_set", DRV_MGMT_MODE_FB_RDY)}, out;
    uint32_t status = driver->InvokeMethod(d->InterfaceName, kHwClass, "DriverSetMode", in, out);
    if (status == DRIVER_METHOD_MISSING) {
      Say("Driver does not support adapter recovery.\n");
      return TAMSEL_STATUS_NIC_RECOVERY_NOT_SUPPORTED;
    }
    if (status != 0) {
      LibText(nullptr, 1, "Adapter recovery failed. Driver fastboot mode set failed for %s (status 0x%x).\n", name, status);
      return TAMSEL_STATUS_NIC_RECOVERY_FAILED;
    }
    bool ready = false;
    uint32_t queryFailed = 0;
    Poll(kDriverModeWait, &ready, [&](bool* done) {
      DriverValues none, mode;
      const uint32_t st = driver->InvokeMethod(d->InterfaceName, kHwClass, "DriverGetMode", none, mode);
      const DriverValue* v = FindDriverValue(mode, "mode");
      if (st != 0 || !v || v->IsArray) {
        queryFailed = st != 0 ? st : TAMSEL_STATUS_FAILED;
        return queryFailed;
      }
      *done = v->Number == DRV_MGMT_MODE_FB_RDY;
      return 0u;
    });
    if (queryFailed) {
      LibText(nullptr, 1, "niciWmiGetDriverMode failed with status 0x%x\n", queryFailed);
      return TAMSEL_STATUS_NIC_RECOVERY_FAILED;
    }
    if (!ready) {
      LibText(nullptr, 1, "Driver fastboot mode not reached within allotted time for %s.\n", name);
      return TAMSEL_STATUS_NIC_RECOVERY_FAILED;
    }
    LibDebug("Mode DRV_MGMT_MODE_FB_RDY successfully set for %s", name);
  }
  return 0;
}

bool AdapterOf(uint32_t handle, Adapter* a) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (!d) return false;
  a->Device = d;
  a->Generation = d->ChipGeneration;
  const NicBoardRow* board = nicFindBoard(d->Info.DeviceId);
  a->DeviceType = board ? board->FamilyCode : 0;
  return true;
}

// The recovery stages the update procedure runs.
struct Stages {
  std::string ImageFile;
};

uint32_t EnterStage(uint32_t handle, void* context) {
  return niciEnterRecovery(handle, static_cast<Stages*>(context)->ImageFile);
}
uint32_t CompleteStage(uint32_t handle, bool force, void*) { return niciCompleteRecovery(handle, force); }

// The mailbox switch of the device goes off when the recovery ends, however it ends.
class MailboxScope {
 public:
  explicit MailboxScope(TamselDevice* d) : d_(d) {}
  ~MailboxScope() { QrixSetMailboxActive(d_, false); }
  MailboxScope(const MailboxScope&) = delete;
  MailboxScope& operator=(const MailboxScope&) = delete;

 private:
  TamselDevice* d_;
};

}  // namespace

uint32_t niciRecoveryImageName(uint32_t generation, uint32_t deviceType, bool abprod, uint16_t crid, bool inRecovery,
                               std::string* name) {
  if (generation == 5) {
    *name = Printf("ar_a_0x20000360_sbl.signed.crid%04x.bin.fastboot", crid);
  } else if (generation >= 6) {
    if (!abprod) {
      *name = "ar2_a_0x20000040_sbl.bin.fastboot";
    } else if (crid == 0 || crid == 0x8001 || (crid == 1 && !inRecovery)) {
      *name = Printf("ar2_a_0x20000180_sbl.signed.crid%04x.bin.fastboot", crid);
    } else if (crid == 1) {
      *name = Printf("ar2_a_repave_sbl.signed.crid%04x.bin.fastboot", crid);
    } else {
      Say("    - ERROR : ABPROD board. Please use the signed fastboot image.\n");
      return TAMSEL_STATUS_NIC_FASTBOOT_FAILED;
    }
  } else if (deviceType == 4 || deviceType == 5) {
    *name = "tvq_a.bin";
  } else if (deviceType == 6) {
    *name = "qv_a.bin";
  } else {
    Say("Recovery is not supported for this device.\n");
    return TAMSEL_STATUS_NOT_SUPPORTED;
  }
  return 0;
}

uint32_t niciReadRecoveryImage(const std::string& name, std::vector<uint8_t>* bytes, std::string* used) {
  // The image folder first, then the current folder; a name with a folder in it is taken as it is.
  std::vector<std::string> candidates;
  if (name.find('/') == std::string::npos) {
    candidates.push_back(std::string(RECOVERY_IMAGE_FOLDER) + name);
    candidates.push_back(Host().CurrentDirectory() + "/" + name);
  } else {
    candidates.push_back(name);
  }
  for (const std::string& path : candidates) {
    int err = 0;
    const HostFileError e = HostReadConfigFile(path.c_str(), CFB_MAX_FILE_SIZE, bytes, &err);
    if (e == HostFileError::None) {
      *used = path;
      LibText(nullptr, 1, "    - Fastboot image file: %s\n", path.c_str());
      return 0;
    }
    if (e == HostFileError::Open && err == ENOENT) continue;
    // A file that is there but cannot be trusted ends the search: no other file stands in for it.
    LibText(nullptr, 1, "Fastboot image %s refused: %s\n", path.c_str(), HostFileErrorText(path.c_str(), e, err).c_str());
    return TAMSEL_STATUS_FILE_OPEN_FAILED;
  }
  LibText(nullptr, 1, "Failed open recovery firmware image \n");
  LibDebug("Fastboot image %s not found in %s or the current folder", name.c_str(), RECOVERY_IMAGE_FOLDER);
  return TAMSEL_STATUS_FILE_OPEN_FAILED;
}

uint32_t niciEnterRecovery(uint32_t handle, const std::string& imageFile) {
  Adapter a;
  if (!AdapterOf(handle, &a)) return TAMSEL_STATUS_INVALID_HANDLE;
  if (uint32_t st = DriversToFastbootReady(a.Device)) return st;
  uint32_t status = 0;
  if (a.Generation < 5) {
    status = UnlockRegisterProtection(a);
    if (status == 0) status = LegacyFastboot(a, imageFile);
  } else if (a.Generation == 5) {
    status = Generation5Fastboot(a, imageFile);
  } else {
    status = Generation6Fastboot(a, imageFile);
  }
  if (status == 0 && a.Generation >= 5) QrixSetMailboxActive(a.Device, true);
  if (status == 0) return 0;
  if (status == TAMSEL_STATUS_NIC_REG_WRITE_FAILURE) Say("\nregister write failure\n");
  // A fastboot that did not come through leaves the boot processor waiting for an image: it is
  // cleared and booted from the NVM again, so an adapter that ran before the attempt runs after it.
  if (a.Generation >= 5 && ClearFastbootRegisters(a) != 0) LibDebug("Clearing the fastboot registers failed");
  Say("\nFailed to enter into recovery mode. Cannot perform the device recovery.\n");
  return TAMSEL_STATUS_NIC_FASTBOOT_FAILED;
}

uint32_t niciCompleteRecovery(uint32_t handle, bool force) {
  Adapter a;
  if (!AdapterOf(handle, &a)) return TAMSEL_STATUS_INVALID_HANDLE;
  Say("Clearing Fastboot Registers...\n");
  Host().SleepMs(2000);
  if (a.Generation >= 5 && ResetRegisterAll(a) != 0) {
    Say("ClearFastbootRegs failed during Device Recovery\n");
    return TAMSEL_STATUS_NIC_RECOVERY_FAILED;
  }
  Say("Clearing Fastboot Registers Done.\n");
  Say("Checking the recovery status. Please wait a minute...\n");
  if (a.Generation >= 5) Host().SleepMs(5000);
  bool reset = a.Generation >= 5;
  if (!reset) {
    NvmOption o;
    o.Option = NVM_OPTION_SECURITY_SOC;
    o.Length = 8;
    o.NumberOfBytes = 1;
    if (TamselNicNvmOptionGetSetVariable(handle, &o) != 0) {
      LibText(nullptr, 1, "Failed to get the NVM option %s\n", "security_soc");
      return TAMSEL_STATUS_FAILED;
    }
    reset = o.Value[0] == 0;
  }
  if (reset) {
    if (niciFirmwareReset(handle) != 0) LibDebug("\nHotFwReset failed during Device Recovery, ignoring error\n");
    Host().SleepMs(5000);
  }
  // The firmware answers on its own channel again.
  QrixSetMailboxActive(a.Device, false);
  a.Device->Channel.HandshakeDone = false;
  uint8_t ver[QrixVerGetResponse::SIZE] = {};
  if (QrixInterfaceHandshake(a.Device, ver) == 0) {
    LibDebug("QRIX interface %d.%d.%d:FW v%d.%d.%d", ver[QrixVerGetResponse::INTERFACE_MAJOR],
             ver[QrixVerGetResponse::INTERFACE_MINOR], ver[QrixVerGetResponse::INTERFACE_UPDATE],
             ver[QrixVerGetResponse::FW_MAJOR], ver[QrixVerGetResponse::FW_MINOR], ver[QrixVerGetResponse::FW_BUILD]);
    LibDebug("\nPCI Device %04x:%02x:%x recovered successfully.\n", unsigned(a.Device->Info.Bus),
             unsigned(a.Device->Info.Device), unsigned(a.Device->Info.Function));
    return 0;
  }
  if (force) {
    Say("\nDevice recovery failed. Please check tamselnvm.log file for more details.\n");
  } else {
    Say("\nDevice recovery process failed. Please perform the DeviceNumber recovery with \"-force\" options.\n");
    Say("Syntax: velmar -PtrDevice=<DeviceNumber name> -recovery install <pkg file> -force.\n");
  }
  return TAMSEL_STATUS_NIC_RECOVERY_FAILED;
}

uint32_t TamselNicRecoverAdapter(uint32_t handle, const std::vector<std::string>& files, const UpdateOptions& options,
                                 const UpdateProgress* progress, const std::string& imageFile) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (!d) return TAMSEL_STATUS_NOT_NIC_FAMILY;
  MailboxScope mailbox(d);
  Stages stages;
  stages.ImageFile = imageFile;
  UpdateRecoveryStages hooks{EnterStage, CompleteStage, &stages};
  return TamselNicUpdateFirmware(handle, files, options, progress, &hooks);
}
