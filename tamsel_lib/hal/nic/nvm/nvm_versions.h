#pragma once
// Version details of NVM items: which bytes of an item hold them, how they are extracted for a
// version kind (0-3), and how each version format reads as text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"

enum NvmVersionFormat : uint32_t {
  NVM_VERSION_FORMAT_TEXT = 0,
  NVM_VERSION_FORMAT_NUMBERS = 1,    // 16-bit numbers, dotted
  NVM_VERSION_FORMAT_BYTES = 2,      // "0x" and the bytes
  NVM_VERSION_FORMAT_ROM_IMAGES = 3, // 8-byte expansion-ROM image records
};

constexpr size_t NVM_VERSION_TEXT_MAX = 128;

struct NvmVersion {
  uint32_t Format;
  uint32_t Length;                     // bytes used in Data
  uint8_t Data[NVM_VERSION_TEXT_MAX];  // text, little-endian u16 numbers, bytes or records
};

// The window of the item (DataLength bytes) to read for this kind: *offset and *length.
uint32_t niciNvmVersionWindow(const NvmDirEntry& entry, uint32_t kind, uint32_t* offset, uint32_t* length);

// Extracts the version of the given kind from the window read for it.
uint32_t niciNvmGetItemBufferVersion(uint32_t type, uint16_t attribute, uint32_t kind, const uint8_t* window,
                                     size_t length, NvmVersion* version);

// The text of a version in its format (at most 127 characters).
std::string niciNvmFormatVersion(const NvmVersion& version);

// Field `field` (1-based, TAB separated) of the last package-log line whose field 1 contains
// neither "Patch" nor, when skipUdcc, "UDCC Program". At most maxChars characters are kept.
uint32_t niciNvmPackageLogField(const uint8_t* data, size_t length, uint32_t field, bool skipUdcc, size_t maxChars,
                                std::string* text);

// Expansion-ROM image walk: up to capacity 8-byte records. Returns the record count (0 = none).
size_t niciNvmWalkRomImages(const uint8_t* data, size_t length, uint8_t* records, size_t capacity,
                            int* fcodeMajor, int* fcodeMinor);
