#pragma once
// Item integrity: CRC-32, the firmware image header, the component trailer and the per-family
// rules applied to an item read from the NVM or carried in a package.
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"

// IEEE 802.3 CRC-32 (zlib's crc32).
uint32_t niciNvmCrc32(const uint8_t* data, size_t length);

// Firmware image header ("BIN header") at the start of the firmware-image family.
constexpr uint32_t NVM_FW_HEADER_MAGIC = 0x1A56524Bu;  // "KRV" 0x1A
constexpr size_t NVM_FW_HDR_MAGIC = 0;
constexpr size_t NVM_FW_HDR_FLAGS = 4;
constexpr size_t NVM_FW_HDR_CODE_TYPE = 5;
constexpr size_t NVM_FW_HDR_DEVICE = 6;
constexpr size_t NVM_FW_HDR_MEDIA = 7;
constexpr size_t NVM_FW_HDR_VERSION_TEXT = 8;     // 16 bytes
constexpr size_t NVM_FW_HDR_VERSION_TEXT_LEN = 16;
constexpr size_t NVM_FW_HDR_EXT_OFFSET = 20;      // u32, with NVM_FW_FLAG_EXTENDED
constexpr size_t NVM_FW_HDR_VERSION_NUM = 24;     // build, update, minor, major
constexpr size_t NVM_FW_HDR_MIN_LENGTH = 28;
constexpr uint8_t NVM_FW_FLAG_EXTENDED = 0x10;
constexpr uint8_t NVM_FW_DEVICE = 19;
// Extended header fields, relative to its start.
constexpr size_t NVM_FW_EXT_VERSION_NUM = 6;      // four u16
constexpr size_t NVM_FW_EXT_VERSION_TEXT = 14;    // 32 bytes
constexpr size_t NVM_FW_EXT_VERSION_TEXT_LEN = 32;
constexpr size_t NVM_FW_EXT_MIN_ROOM = 64;        // bytes from its start to the image end

// Component trailer: the last 32 bytes of a trailer-carrying item.
constexpr size_t NVM_TRAILER_SIZE = 32;
constexpr size_t NVM_TRAILER_AREA_SIZE = 288;
constexpr size_t NVM_TRL_FLAGS = 0;
constexpr size_t NVM_TRL_VERSION_FORMAT = 2;
constexpr size_t NVM_TRL_VERSION_LENGTH = 3;
constexpr size_t NVM_TRL_VERSION_DATA = 4;  // 16 bytes
constexpr size_t NVM_TRL_VERSION_DATA_LEN = 16;
constexpr size_t NVM_TRL_DIR_TYPE = 20;
constexpr size_t NVM_TRL_TRAILER_LENGTH = 22;
constexpr size_t NVM_TRL_SIGNATURE = 24;    // "Trlr"
constexpr size_t NVM_TRL_CHECKSUM = 28;
// The fixed 32 bytes sit at the end of the 288-byte area.
constexpr size_t NVM_TRAILER_AREA_FIXED = NVM_TRAILER_AREA_SIZE - NVM_TRAILER_SIZE;

// Secure image headers.
constexpr uint32_t NVM_SECURE_HEADER_MAGIC = 0xA5A5A5A5u;
constexpr uint32_t NVM_AAI_HEADER_MAGIC = 0xD3D3D3D3u;
constexpr uint32_t NVM_SECURE_HEADER_SIGNATURE = 0x45F2D99Au;
constexpr size_t NVM_SECURE_HDR_SIGNATURE = 60;
constexpr size_t NVM_SECURE_HDR_VERSION = 56;
constexpr size_t NVM_SBI_HEADER_ALT_OFFSET = 256;
constexpr uint32_t NVM_SBI_MIN_ITEM_LENGTH = 320;

// Item families.
bool niciNvmIsFirmwareImage(uint32_t type);
bool niciNvmIsTrailerComponent(uint32_t type);
bool niciNvmHasVersionDetails(uint32_t type);
bool niciNvmIsSecureImage(uint32_t type);  // 62, 63, 88, 105

// True when data starts with the firmware header (magic and device 19).
bool niciNvmHasFirmwareHeader(const uint8_t* data, size_t length);

// Parses the trailer at the end of data; fills area (288 bytes) when given.
uint32_t niciNvmComponentTrailerParse(const uint8_t* data, size_t length, uint8_t* area);

// Integrity check of an item's first entry.DataLength bytes (data holds length bytes).
uint32_t niciVerifyItem(const NvmDirEntry& entry, const uint8_t* data, size_t length);
// The same with the CRC-32 of the DataLength bytes already known (null: computed here), so a
// caller that has it does not pass over large data again.
uint32_t niciVerifyItem(const NvmDirEntry& entry, const uint8_t* data, size_t length, const uint32_t* dataCrc);

// Every byte from DataLength up to ItemLength of an installed item must be erased (0xFF).
// item holds the ItemLength bytes read. On failure fills message and returns
// TAMSEL_STATUS_NIC_NVM_UNEXPECTED_DATA.
uint32_t niciNvmCheckUnusedBytes(const NvmDirEntry& entry, const uint8_t* item, size_t length, char* message,
                                 size_t messageCapacity);
