#pragma once
// The NVM directory as the host sees it: the 24-byte entry, the table of directory types, item
// labels and flag texts, and the checks applied to a directory block read from the firmware.
#include <cstddef>
#include <cstdint>
#include <string>

// One directory entry. On the wire: 24 bytes, little-endian, fields in this order.
struct NvmDirEntry {
  uint16_t Type;       // directory type code; 0 = deleted entry
  uint16_t Ordinal;    // instance among items of the same type
  uint16_t Extension;  // NVM_EXT_...
  uint16_t Attribute;  // NVM_ATTR_...
  uint32_t Offset;     // byte address of the item in the NVM
  uint32_t ItemLength; // bytes reserved
  uint32_t DataLength; // bytes of valid data
  uint32_t CheckSum;   // CRC-32 of the first DataLength bytes
};

// Wire offsets of NvmDirEntry.
constexpr size_t NVM_DIR_ENTRY_SIZE = 24;
constexpr size_t NVM_DIR_ENTRY_TYPE = 0;
constexpr size_t NVM_DIR_ENTRY_ORDINAL = 2;
constexpr size_t NVM_DIR_ENTRY_EXTENSION = 4;
constexpr size_t NVM_DIR_ENTRY_ATTRIBUTE = 6;
constexpr size_t NVM_DIR_ENTRY_OFFSET = 8;
constexpr size_t NVM_DIR_ENTRY_ITEM_LENGTH = 12;
constexpr size_t NVM_DIR_ENTRY_DATA_LENGTH = 16;
constexpr size_t NVM_DIR_ENTRY_CHECKSUM = 20;

constexpr uint16_t NVM_EXT_INACTIVE = 0x01;
constexpr uint16_t NVM_EXT_UPDATE = 0x02;
constexpr uint16_t NVM_ATTR_NO_CHECKSUM = 0x01;
constexpr uint16_t NVM_ATTR_PROP_STREAM = 0x02;
constexpr uint16_t NVM_ATTR_IPV4 = 0x04;
constexpr uint16_t NVM_ATTR_IPV6 = 0x08;
constexpr uint16_t NVM_ATTR_TRAILER = 0x10;

// Directory types the code refers to by number.
enum : uint16_t {
  NVM_TYPE_UNUSED = 0,
  NVM_TYPE_PKG_LOG = 1,
  NVM_TYPE_UPDATE = 2,
  NVM_TYPE_VORN_PATCH = 3,
  NVM_TYPE_VORN_BOOT = 4,
  NVM_TYPE_VPD = 5,
  NVM_TYPE_MBA = 6,
  NVM_TYPE_VORN_QRIX = 18,
  NVM_TYPE_CCM = 19,
  NVM_TYPE_ISCSI_BOOT = 22,
  NVM_TYPE_SYSTEM_CFG = 46,
  NVM_TYPE_SBI_IMAGE = 61,
  NVM_TYPE_SRT_IMAGE = 62,
  NVM_TYPE_CRT_IMAGE = 63,
  NVM_TYPE_CRASH_DMP_FW = 66,
  NVM_TYPE_SRT_LIVE_PATCH = 78,
  NVM_TYPE_CRT_LIVE_PATCH = 79,
  NVM_TYPE_FRU = 81,
  NVM_TYPE_CRT2_IMAGE = 88,
  NVM_TYPE_AAI_IMAGE = 90,
  NVM_TYPE_MAILBOX_ENTRY = 93,
  NVM_TYPE_SRT2_IMAGE = 105,
  NVM_TYPE_ANTI_ROLLBACK = 112,
};

// Directories never hold more than this many entries in one 4096-byte block read.
constexpr size_t NVM_DIR_BLOCK_SIZE = 4096;
constexpr uint32_t NVM_DIR_MAX_ENTRIES = 100;

struct NvmDirTypeRow {
  uint16_t Code;
  const char* Name;
  const char* Description;  // null when the type has none
};

// Name of a type code, or null when the code has no name.
const char* niciNvmDirTypeName(uint32_t code);
// Description, or null.
const char* niciNvmDirTypeDescription(uint32_t code);
// Command-line lookup: codes 1-111, name compared without regard to case. 0 or
// TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND.
uint32_t niciNvmDirTypeFromName(const char* name, uint16_t* code);
// The listing name: the type's name or "Unknown[%u]".
std::string niciNvmDirTypeListName(uint32_t code);
// "%s:%u.%x" or "%u:%u.%x" when the type has no name.
std::string niciNvmItemLabel(const NvmDirEntry& entry);
// "Inactive Update " / "No-Chksum Prop-Stream IPv4 IPv6 Trailer " texts of the set bits.
std::string niciNvmExtensionText(uint16_t extension);
std::string niciNvmAttributeText(uint16_t attribute);

void niciNvmDecodeDirEntry(const uint8_t* bytes, NvmDirEntry* entry);  // bytes: 24 readable
void niciNvmEncodeDirEntry(const NvmDirEntry& entry, uint8_t* bytes);  // bytes: 24 writable

// Library rule for a directory block: count entries of entryLength bytes at i * entryLength,
// the last 24-byte record inside the block. Copies them into entries (capacity maxEntries).
// TAMSEL_STATUS_NIC_NVM_ITEMS_EXCEED_LIMIT when count > maxEntries or the geometry does not fit.
uint32_t niciNvmParseDirBlock(const uint8_t* block, size_t blockLength, uint32_t count, uint32_t entryLength,
                              uint32_t maxEntries, NvmDirEntry* entries);

// The command line's stricter geometry rule; on failure fills message with its error text.
// Returns 0, or 1 with the message.
uint32_t niciNvmCheckDirGeometryStrict(uint32_t count, uint32_t entryLength, std::string* message);

// True when two used entries (non-zero type and length) share any byte of the NVM.
bool niciNvmEntriesOverlap(const NvmDirEntry& entry, const NvmDirEntry& other);

// Index of the first entry with this (type, ordinal, extension), or -1.
int niciNvmFindEntry(const NvmDirEntry* entries, uint32_t count, uint16_t type, uint16_t ordinal,
                     uint16_t extension);
