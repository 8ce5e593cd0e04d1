#pragma once
// The boot ROM's view of the adapter registers it acts on, and of what the host loads into it:
// the boot headers, the fastboot image file ("CFB") and the images the simulated ROM accepts.
#include <cstddef>
#include <cstdint>

namespace sim {

namespace BootRomRegs {
inline constexpr uint32_t PM_SW_ARB = 0x250000;
inline constexpr uint32_t ARB_REQUEST = 2, ARB_GRANTED = 0x20000, ARB_RELEASE = 512;
inline constexpr uint32_t SOFT_RESET_0 = 0x4030000;
inline constexpr uint32_t RESET_BLOCKS = 16, RESET_MORLAN = 512, HALT_ZELL = 128;
inline constexpr uint32_t CPMU_CNTL_1 = 0x6400000;
inline constexpr uint32_t STICKY_POR = 0x4030088, STICKY_POR_IMAGE = 0x04;
inline constexpr uint32_t STICKY_PERST = 0x4030094, STICKY_PERST_IMAGE = 0x02;
inline constexpr uint32_t FASTBOOT_MODE = 0xC000E000;
inline constexpr uint32_t FASTBOOT_PTR = 0xC000E004;
inline constexpr uint32_t ROMBOOT_PROGRESS = 0xC000E00C;
inline constexpr uint32_t MODE_ENABLE = 4, MODE_BOOT = 5;
inline constexpr uint32_t SRAM_OPEN = 0x10000, SRAM_OPEN_GEN6 = 0x10002, RPB_READY = 98;
inline constexpr uint32_t BOOT_HEADER = 0xA0000000, BOOT_HEADER_PTR = 0x20000000;
inline constexpr uint32_t BOOT_PARAMETER = 0xA0158014;
inline constexpr uint32_t HOST_VIEW = 0x80000000;  // host address = load address ^ HOST_VIEW
inline constexpr uint32_t READY_MARKER = 0x52444659;
inline constexpr uint32_t HANDSHAKE_V1 = 0xA03BFFFC;
inline constexpr uint32_t BPE_MODE = 0x3040000, BPE_STAT = 0x3040004, FSTBOOT_PTR = 0x3040008;
inline constexpr uint32_t BPE_HALT = 2, BPE_BOOT = 5, FSTBOOT_POINTER = 0x61000002;
inline constexpr uint32_t VORN_IMAGE = 0x3300000;
inline constexpr uint32_t BPE_STATE_HALTED = 1, BPE_STATE_RUNNING = 6, BPE_STATE_FAILED = 0xF;
inline constexpr uint32_t ROM_WAITING = 0x20, SBI_READY = 0x280, RUNNING = 0x8000, DEAD = 0xDEADDEAD;
inline constexpr uint16_t BOARD_ABPROD = 0x8818, BOARD_OTHER = 0x0001;
}  // namespace BootRomRegs

// Boot headers: tag, word count, filler, and the complement of the sum of the words before the
// last. Generation 5 takes 4 words, generation 6 104.
inline constexpr uint32_t BOOT_HEADER_TAG_GEN5 = 0x3548424D;
inline constexpr uint32_t BOOT_HEADER_TAG_GEN6 = 0x3648424D;

// The images the simulated ROM boots, as words at their host addresses:
//   first stage: "SBI1", generation | crid << 16 (crid 0xFFFF: any), firmware host address,
//                handshake address
//   firmware:    "FWI1", generation
//   legacy:      "LGC1" at the image memory, board family code
inline constexpr uint32_t SBI_MAGIC = 0x31494253;
inline constexpr uint32_t FW_MAGIC = 0x31495746;
inline constexpr uint32_t LEGACY_MAGIC = 0x3143474C;
inline constexpr uint16_t SBI_ANY_CRID = 0xFFFF;

namespace CfbFile {
inline constexpr size_t HEADER_SIZE = 100;
inline constexpr size_t COUNT = 4, VERSION = 6, ENTRIES = 12, ENTRY_SIZE = 20;
inline constexpr size_t FLAGS = 0, OFFSET = 4, LENGTH = 8, LOAD = 12, HANDSHAKE = 16;
}  // namespace CfbFile

// The boot ROM's state, row 0 of the adapter's "boot_rom" table.
inline constexpr const char* BOOT_ROM_TABLE = "boot_rom";
inline constexpr const char* BOOT_ROM_NVM_BAD = "nvm_bad";        // the firmware in the NVM does not start
inline constexpr const char* BOOT_ROM_BOARD = "board";            // board code (0: by generation)
inline constexpr const char* BOOT_ROM_FW_ADDRESS = "fw_address";  // where the running SBI finds the firmware
inline constexpr const char* BOOT_ROM_HANDSHAKE = "handshake";
inline constexpr const char* BOOT_ROM_FASTBOOTED = "fastbooted";  // runs a loaded image until the next reset
inline constexpr const char* BOOT_ROM_ACTIVE = "active";          // the ROM has acted since the firmware last ran

}  // namespace sim
