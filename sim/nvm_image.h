#pragma once
// The simulated flash image, its directory and the package format the firmware installs from:
// the stored formats as this firmware reads them, declared once as named offsets (little-endian).
//
//   0x0000  boot block
//   0x1000  directory block (4096 bytes): header, then the entries (entry length bytes each; the
//           first 24 are the entry below, the rest zero)
//   0x2000  items, each at a 4 KiB aligned offset; unused flash reads 0xFF
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

namespace NvmBootBlock {
inline constexpr size_t MAGIC = 0;       // u32 "KRVN"
inline constexpr size_t DIR_OFFSET = 4;  // u32
inline constexpr size_t DIR_BLOCK = 8;   // u32 directory block size
}  // namespace NvmBootBlock

namespace NvmDirHeader {
inline constexpr size_t MAGIC = 0;         // u32 "NDIR"
inline constexpr size_t COUNT = 4;         // u32 entries
inline constexpr size_t ENTRY_LENGTH = 8;  // u32
inline constexpr size_t SIZE = 16;
}  // namespace NvmDirHeader

namespace NvmDirEntry {
inline constexpr size_t TYPE = 0;         // u16, 0 = deleted
inline constexpr size_t ORDINAL = 2;      // u16
inline constexpr size_t EXTENSION = 4;    // u16
inline constexpr size_t ATTRIBUTE = 6;    // u16
inline constexpr size_t OFFSET = 8;       // u32 item offset in the flash
inline constexpr size_t ITEM_LENGTH = 12;  // u32 reserved length
inline constexpr size_t DATA_LENGTH = 16;  // u32
inline constexpr size_t CHECKSUM = 20;     // u32 CRC-32 of the data
inline constexpr size_t SIZE = 24;
}  // namespace NvmDirEntry

// Package: header, property stream, manifest with its item records, data, trailer (its last 4
// bytes, when it has at least 4, are the CRC-32 of everything before the trailer). A package
// file may come wrapped in a PLDM firmware update package header.
namespace PkgPldm {
inline constexpr size_t IDENTIFIER = 0;     // 16 bytes
inline constexpr size_t REVISION = 16;      // u8, 1
inline constexpr size_t HEADER_SIZE = 17;   // u16: the package starts here; CRC-32 of the rest at -4
inline constexpr size_t MIN_FILE = 36;
}  // namespace PkgPldm
inline constexpr uint8_t PKG_PLDM_ID[16] = {0xf0, 0x18, 0x87, 0x8c, 0xcb, 0x7d, 0x49, 0x43,
                                            0x98, 0x00, 0xa0, 0x2f, 0x05, 0x9a, 0xca, 0x02};

namespace PkgHeader {
inline constexpr size_t MAGIC = 0;            // u32 "PKG0"
inline constexpr size_t TRAILER_LENGTH = 4;   // u32
inline constexpr size_t MANIFEST_OFFSET = 8;  // u32 = 12 + property stream length
inline constexpr size_t SIZE = 12;
}  // namespace PkgHeader

// Property entries from offset 12 up to the manifest: type u8 (0 ends), length u16, value.
namespace PkgProperty {
inline constexpr size_t TYPE = 0;
inline constexpr size_t LENGTH = 1;
inline constexpr size_t VALUE = 3;
inline constexpr uint8_t DESCRIPTION = 1, DEVICE_IDS = 2, CREATED_BY = 5, CREATED_ON = 6, VERSION = 9,
                         SUBSYS_VENDOR_ID = 10, SUBSYS_ID = 11, CREATED_WITH = 12;
}  // namespace PkgProperty

// Item records of D + F bytes start at the manifest's header length.
namespace PkgManifest {
inline constexpr size_t MAGIC = 0;               // u32 "Man0"
inline constexpr size_t HEADER_LENGTH = 4;       // u32
inline constexpr size_t ITEM_COUNT = 8;          // u32
inline constexpr size_t DESCRIPTION_LENGTH = 12;  // u32 D (64 as written)
inline constexpr size_t FIXED_LENGTH = 16;       // u32 F (24 as written)
inline constexpr size_t SIZE = 20;
}  // namespace PkgManifest

// A record: the install directive at 0 and its description text in D, the fixed field in F.
namespace PkgRecord {
inline constexpr size_t DIRECTIVE = 0;    // u8
inline constexpr size_t DESCRIPTION = 1;  // NUL-padded text up to D
inline constexpr size_t D = 64;
inline constexpr size_t F = 24;
}  // namespace PkgRecord

namespace PkgFixedField {
inline constexpr size_t TYPE = 0;           // u16
inline constexpr size_t ORDINAL = 2;        // u16
inline constexpr size_t EXTENSION = 4;      // u16
inline constexpr size_t ATTRIBUTE = 6;      // u16
inline constexpr size_t DATA_LOCATION = 8;  // u32 offset in the package, 0 = no data
inline constexpr size_t ITEM_LENGTH = 12;   // u32
inline constexpr size_t DATA_LENGTH = 16;   // u32
inline constexpr size_t CRC = 20;           // u32 CRC-32 of the data
inline constexpr size_t SIZE = 24;
}  // namespace PkgFixedField
static_assert(PkgRecord::F == PkgFixedField::SIZE);

inline constexpr uint32_t PKG_MAGIC = 0x30474B50;  // "PKG0"
inline constexpr uint32_t PKG_MANIFEST_MAGIC = 0x306E614D;  // "Man0"

inline constexpr uint32_t NVM_BOOT_MAGIC = 0x4E56524B;  // "KRVN"
inline constexpr uint32_t NVM_DIR_MAGIC = 0x5249444E;   // "NDIR"
inline constexpr uint32_t NVM_DIR_OFFSET = 0x1000;
inline constexpr uint32_t NVM_DIR_BLOCK = 0x1000;
inline constexpr uint32_t NVM_DIR_HEADER = NvmDirHeader::SIZE;
inline constexpr uint32_t NVM_ITEMS_START = 0x2000;
inline constexpr uint32_t NVM_ITEM_ALIGN = 0x1000;
inline constexpr uint32_t NVM_ENTRY_SIZE = NvmDirEntry::SIZE;
inline constexpr uint16_t NVM_STAGING_TYPE = 2;  // the update staging area, (2, 0, 0)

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
// Flash position of directory entry `index`.
size_t NvmDirEntryPos(uint32_t index, uint32_t entryLength);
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
// Defragmentation: moves every live item down to the lowest free aligned offset, in offset
// order, and drops deleted entries. An item that runs past the flash or over another item gives
// OutOfRange and nothing is changed.
NvmResult NvmCompact(std::vector<uint8_t>& nvm);
// The length of the image up to its last byte that is not erased (0xFF), and at least to the end
// of every live item's data and the directory, in whole 4 KiB blocks. The state folder keeps only
// that much of a flash: the rest reads as erased.
size_t NvmUsedLength(std::span<const uint8_t> nvm);
// True when no live item other than entry `skip` has data in [offset, offset + length) and the
// range lies past the boot block and the directory: nothing in this image reads those bytes.
bool NvmRangeHoldsNoData(std::span<const uint8_t> nvm, uint64_t offset, uint64_t length,
                         uint32_t skip = UINT32_MAX);

}  // namespace sim
