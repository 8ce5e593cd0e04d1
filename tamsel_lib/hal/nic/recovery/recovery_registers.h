#pragma once
// The adapter registers the recovery touches, and the values its boot ROM and boot processor
// expect. Addresses are in the adapter's register space (ReadReg32/WriteReg32/WriteReg32Block).
#include <array>
#include <cstdint>

// Bus arbitration.
constexpr uint32_t REG_PA_PM_SW_ARB = 0x250000;
constexpr uint32_t PM_SW_ARB_REQUEST = 2;
constexpr uint32_t PM_SW_ARB_GRANTED = 0x20000;
constexpr uint32_t PM_SW_ARB_RELEASE = 512;

// Resets.
constexpr uint32_t REG_RSTCTRL_SOFT_RESET_0 = 0x4030000;
constexpr uint32_t SOFT_RESET_REGISTER_BLOCKS = 16;
constexpr uint32_t SOFT_RESET_MORLAN = 512;        // boot processor; reads 0 again when done
constexpr uint32_t SOFT_RESET_MORLAN_BUSY = 0x200;
constexpr uint32_t SOFT_RESET_HALT_ZELL = 128;
constexpr uint32_t REG_CPMU_CNTL_1 = 0x6400000;
constexpr uint32_t CPMU_MORLAN_CORE_RESET = 16;
constexpr uint32_t REG_RSTCTRL_STICKY_BYTE_POR = 0x4030088;
constexpr uint32_t STICKY_POR_BOOT_FROM_IMAGE = 0x04;
constexpr uint32_t REG_RSTCTRL_STICKY_BYTE_PERST = 0x4030094;
constexpr uint32_t STICKY_PERST_BOOT_FROM_IMAGE = 0x02;

// The boot processor (generations 5 and 6).
constexpr uint32_t REG_MORLAN_SI_SEC_PERSISTENT = 0xC0080300;  // sixteen words
constexpr uint32_t MORLAN_SI_SEC_PERSISTENT_WORDS = 16;
constexpr uint32_t REG_MORLAN_FASTBOOT_MODE = 0xC000E000;
constexpr uint32_t REG_MORLAN_FASTBOOT_PTR = 0xC000E004;
constexpr uint32_t REG_MORLAN_ROMBOOT_PROGRESS = 0xC000E00C;
constexpr uint32_t FASTBOOT_MODE_ENABLE = 4;
constexpr uint32_t FASTBOOT_MODE_BOOT_HEADER = 5;  // generation 6: boot what was loaded
constexpr uint32_t ROMBOOT_SRAM_OPEN = 0x10000;
constexpr uint32_t ROMBOOT_SRAM_OPEN_GEN6 = 0x10002;
constexpr uint32_t ROMBOOT_RPB_READY = 98;

// The boot header the boot ROM reads from on-chip memory, and where it leaves its boot
// parameter word (CRID in the high half, board code in the low half).
constexpr uint32_t BOOT_HEADER_ADDRESS = 0xA0000000;
constexpr uint32_t BOOT_HEADER_POINTER = 0x20000000;
constexpr uint32_t BOOT_PARAMETER_WORD = 0xA0158014;
constexpr uint16_t BOARD_CODE_ABPROD = 0x8818;
// The host writes an image at its load address (processor view) minus 0x80000000.
constexpr uint32_t HOST_VIEW_OFFSET = 0x80000000;
// Firmware-ready marker and where it goes for image tables of header version below 2.
constexpr uint32_t FIRMWARE_READY_MARKER = 0x52444659;
constexpr uint32_t HANDSHAKE_ADDRESS_V1 = 0xA03BFFFC;

// Register write protection.
constexpr uint32_t REG_GRC_ALLOW_SET = 0x261000;
constexpr uint32_t REG_GRC_ALLOW_MASK = 0x261200;
constexpr uint32_t REG_GRC_ALLOW_SET_CTRL = 0x261400;
constexpr uint32_t REG_GRC_ALLOW_MASK_CTRL = 0x261600;
constexpr uint32_t REG_GRC_RULE_4 = 0x261800;
constexpr uint32_t REG_GRC_BLOCK_MASK = 0x261A00;
constexpr uint32_t REG_GRC_RULE_6 = 0x261C00;
constexpr uint32_t REG_GRC_RULE_7 = 0x261E00;
// The opening configuration: everything allowed, nothing blocked.
constexpr uint32_t GRC_OPEN_ALLOW = 0xFFFFFFFF;
constexpr uint32_t GRC_OPEN_CTRL = 1;
constexpr uint32_t GRC_OPEN_RULE = 0;

// The older generations' boot processor.
constexpr uint32_t REG_VORN_BPE_MODE = 0x3040000;
constexpr uint32_t REG_VORN_BPE_STAT = 0x3040004;
constexpr uint32_t REG_VORN_FSTBOOT_PTR = 0x3040008;
constexpr uint32_t REG_ORU_HALT = 0x3420000;
constexpr uint32_t BPE_MODE_HALT = 2;
constexpr uint32_t BPE_MODE_BOOT_IMAGE = 5;
constexpr uint32_t ORU_HALT = 2;
constexpr uint32_t VORN_FSTBOOT_POINTER = 0x61000002;
constexpr uint32_t VORN_IMAGE_MEMORY = 0x3300000;
constexpr uint32_t BPE_STAT_STATE_SHIFT = 24;
constexpr uint32_t BPE_STAT_STATE_MASK = 0xF;
constexpr uint32_t BPE_STAT_RUNNING = 6;

// Firmware status word stages.
constexpr uint32_t HCOM_ROM_WAITING = 0x20;
constexpr uint32_t HCOM_SBI_READY = 0x280;
constexpr uint32_t HCOM_FIRMWARE_RUNNING = 0x8000;

// The driver's management modes.
constexpr uint32_t DRV_MGMT_MODE_FB_RDY = 2;

// The boot headers the program hands the boot ROM: generation 5 four words, generation 6 104
// words. Each starts with its tag and word count and ends with the complement of the sum of the
// words before it.
template <size_t N>
constexpr std::array<uint32_t, N> MakeBootHeader(uint32_t tag) {
  std::array<uint32_t, N> h{};
  h[0] = tag;
  h[1] = uint32_t(N);
  for (size_t i = 2; i + 1 < N; ++i) h[i] = uint32_t(0x9E3779B9u * uint32_t(i)) ^ 0x5A5A0000u;
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < N; ++i) sum += h[i];
  h[N - 1] = ~sum;
  return h;
}
inline constexpr auto kMorlanBootHeader = MakeBootHeader<4>(0x3548424D);    // "MBH5"
inline constexpr auto kArden2BootHeader = MakeBootHeader<104>(0x3648424D);  // "MBH6"
static_assert(kMorlanBootHeader.size() * 4 == 16 && kArden2BootHeader.size() * 4 == 416);
