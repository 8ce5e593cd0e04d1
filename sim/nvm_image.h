#pragma once
// The simulated flash image and its directory.
//
//   0x0000  boot block: "KRVN" magic, u32 directory offset, u32 directory block size, u32 0
//   0x1000  directory block (4096 bytes): u32 "NDIR" magic, u32 entry count, u32 entry length,
//           u32 0, then the entries (entry length bytes each; the first 24 are the entry
//           below, the rest zero)
//   0x2000  items, each at a 4 KiB aligned offset; unused flash reads 0xFF
//
// Directory entry (24 bytes): type u16, ordinal u16, extension u16, attribute u16, offset u32,
// item length u32, data length u32, CRC-32 of the first data-length bytes u32.
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

inline constexpr uint32_t NVM_BOOT_MAGIC = 0x4E56524B;  // "KRVN"
inline constexpr uint32_t NVM_DIR_MAGIC = 0x5249444E;   // "NDIR"
inline constexpr uint32_t NVM_DIR_OFFSET = 0x1000;
inline constexpr uint32_t NVM_DIR_BLOCK = 0x1000;
inline constexpr uint32_t NVM_DIR_HEADER = 16;
inline constexpr uint32_t NVM_ITEMS_START = 0x2000;
inline constexpr uint32_t NVM_ITEM_ALIGN = 0x1000;
inline constexpr uint32_t NVM_ENTRY_SIZE = 24;

struct NvmEntry {
  uint16_t Type = 0;
  uint16_t Ordinal = 0;
  uint16_t Extension = 0;
  uint16_t Attribute = 0;
  uint32_t Offset = 0;
  uint32_t ItemLength = 0;
  uint32_t DataLength = 0;
  uint32_t CheckSum = 0;
};

// Status of the image helpers.
enum class NvmResult : uint32_t { Ok = 0, BadImage, NoSuchEntry, DirectoryFull, NoSpace, OutOfRange };

// Erases `size` bytes and writes an empty directory with entries of `entryLength` bytes.
void NvmFormat(std::vector<uint8_t>& nvm, uint32_t size, uint32_t entryLength);
// Directory geometry; BadImage when the boot block or directory header is not sound.
NvmResult NvmDirectoryInfo(std::span<const uint8_t> nvm, uint32_t& count, uint32_t& entryLength);
NvmResult NvmGetEntry(std::span<const uint8_t> nvm, uint32_t index, NvmEntry& e);
NvmResult NvmPutEntry(std::span<uint8_t> nvm, uint32_t index, const NvmEntry& e);
// Appends an item (reusing a deleted entry when there is one); its item length is at least the
// data length, rounded up to 4 bytes. `index` receives the entry's position.
NvmResult NvmAddItem(std::vector<uint8_t>& nvm, uint16_t type, uint16_t ordinal, uint16_t extension,
                     uint16_t attribute, std::span<const uint8_t> data, uint32_t itemLength, uint32_t& index);
// Index of the first entry with that (type, ordinal, extension).
NvmResult NvmFindItem(std::span<const uint8_t> nvm, uint16_t type, uint16_t ordinal, uint16_t extension,
                      uint32_t& index);
// The data bytes of an entry (DataLength bytes).
NvmResult NvmItemData(std::span<const uint8_t> nvm, uint32_t index, std::vector<uint8_t>& out);

}  // namespace sim
