#pragma once
// Firmware package files: reading (with the optional PLDM wrapper stripped), the header, the
// property stream, the manifest and its item records, verification, file information, the match
// against an adapter's identity, the description view, the item listing and the writer.
//
// A package, all fields little-endian:
//   0                 header: "PKG0", trailer length, manifest offset (= 12 + property stream)
//   12                property stream: type u8 (0 ends it), length u16, value
//   manifest offset   manifest header: "Man0", header length, item count, D, F
//   + header length   item records of D + F bytes: directive and description in D, the
//                     24-byte fixed field (an NVM directory entry, location for offset) in F
//   per record        item data, each at the location its record gives
//   end - trailer     trailer; when at least 4 bytes its last 4 are the CRC-32 of all before it
//
// Every reader checks each offset, length and count against the bytes it was given before use.
// The checked region of a package ends where its trailer starts; item data must lie in it after
// the item records, and the data of two records never overlap (two records may name the very
// same data).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"
#include "tamsel_lib/hal/nic/nvm/nvm_listing.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/platform/host_files.h"

// PLDM firmware update package wrapper.
constexpr uint8_t PKG_PLDM_IDENTIFIER[16] = {0xf0, 0x18, 0x87, 0x8c, 0xcb, 0x7d, 0x49, 0x43,
                                             0x98, 0x00, 0xa0, 0x2f, 0x05, 0x9a, 0xca, 0x02};
constexpr size_t PKG_PLDM_REVISION = 16;     // u8, 1
constexpr size_t PKG_PLDM_HEADER_SIZE = 17;  // u16 H; the package proper starts at H
constexpr size_t PKG_PLDM_MIN_FILE = 36;     // recognised only in a longer file
constexpr uint8_t PKG_PLDM_FORMAT_REVISION = 1;

// Header.
constexpr size_t PKG_HDR_MAGIC = 0;            // "PKG0"
constexpr size_t PKG_HDR_TRAILER_LENGTH = 4;   // u32
constexpr size_t PKG_HDR_MANIFEST_OFFSET = 8;  // u32
constexpr size_t PKG_HEADER_SIZE = 12;
constexpr uint32_t PKG_MAGIC = 0x30474B50u;    // "PKG0"

// Property stream entries.
constexpr size_t PKG_PROP_TYPE = 0;    // u8, 0 ends the stream
constexpr size_t PKG_PROP_LENGTH = 1;  // u16
constexpr size_t PKG_PROP_VALUE = 3;
constexpr size_t PKG_PROP_MAX_COUNT = 255;
constexpr size_t PKG_PROP_MAX_LENGTH = 0xFFFF;

// Manifest header.
constexpr size_t PKG_MAN_MAGIC = 0;               // "Man0"
constexpr size_t PKG_MAN_HEADER_LENGTH = 4;       // u32, offset of the first record
constexpr size_t PKG_MAN_ITEM_COUNT = 8;          // u32
constexpr size_t PKG_MAN_DESCRIPTION_LENGTH = 12;  // u32 D
constexpr size_t PKG_MAN_FIXED_LENGTH = 16;       // u32 F
constexpr size_t PKG_MANIFEST_SIZE = 20;
constexpr uint32_t PKG_MANIFEST_MAGIC = 0x306E614Du;  // "Man0"

// Item record as written (D = 64, F = 24).
constexpr size_t PKG_ITEM_DIRECTIVE = 0;          // u8
constexpr size_t PKG_ITEM_DESCRIPTION = 1;        // NUL-padded text
constexpr size_t PKG_ITEM_DESCRIPTION_SIZE = 63;
constexpr size_t PKG_ITEM_FIXED = 64;             // NvmDirEntry layout, location at the offset
constexpr size_t PKG_DESCRIPTION_FIELD = 64;      // D
constexpr size_t PKG_FIXED_FIELD = 24;            // F
constexpr size_t PKG_ITEM_SIZE = PKG_DESCRIPTION_FIELD + PKG_FIXED_FIELD;
static_assert(PKG_FIXED_FIELD == NVM_DIR_ENTRY_SIZE);
static_assert(PKG_ITEM_DESCRIPTION + PKG_ITEM_DESCRIPTION_SIZE == PKG_ITEM_FIXED);

// Bounds of what a package may claim. No adapter's NVM holds more items than a few hundred, and
// no flash is near 1 GiB; a larger claim is a damaged or hostile file.
constexpr size_t PKG_MAX_FILE_SIZE = 0x40000000;
constexpr uint32_t PKG_MAX_ITEMS = 1024;
// Callers read at most this many records (the description view at most 64).
constexpr uint32_t PKG_LIST_MAX_ITEMS = 100;
constexpr uint32_t PKG_VIEW_MAX_ITEMS = 64;

// Secure image revision ids in the item data.
constexpr size_t PKG_SBI_CRID = 282;
constexpr size_t PKG_SBI_REVISION = 274;
constexpr size_t PKG_SBI_MIN_DATA = 320;
constexpr size_t PKG_SECURE_REVISION = 26;  // SRT and CRT images
constexpr size_t PKG_SECURE_MIN_DATA = 64;

enum PackagePropertyType : uint8_t {
  PKG_PROP_END = 0,
  PKG_PROP_DESCRIPTION = 1,
  PKG_PROP_DEVICE_IDS = 2,
  PKG_PROP_MIN_CHIP_REV = 3,
  PKG_PROP_MAX_CHIP_REV = 4,
  PKG_PROP_CREATED_BY = 5,
  PKG_PROP_CREATED_ON = 6,
  PKG_PROP_UPDATED_BY = 7,
  PKG_PROP_UPDATED_ON = 8,
  PKG_PROP_VERSION = 9,
  PKG_PROP_SUBSYS_VENDOR_ID = 10,
  PKG_PROP_SUBSYS_ID = 11,
  PKG_PROP_CREATED_WITH = 12,
  PKG_PROP_UPDATED_WITH = 13,
  PKG_PROP_ORIGINAL_DESCRIPTION = 14,
  PKG_PROP_ORIGINAL_VERSION = 15,
  PKG_PROP_ORIGINAL_CHECKSUM = 16,
  PKG_PROP_REQUIRES_INSTALLED = 20,
  PKG_PROP_REQUIRE_ONBOARD_CFG = 21,
  PKG_PROP_SUPPORTED_VRS = 22,
  PKG_PROP_LIVE_PATCH = 23,
};

enum PackageDirective : uint8_t {
  PKG_DIRECTIVE_INSTALL = 0,  // Always-Install
  PKG_DIRECTIVE_REPLACE = 1,  // Replace-If-Present
  PKG_DIRECTIVE_CREATE = 2,   // Create-If-Absent
  PKG_DIRECTIVE_REMOVE = 3,   // Remove-If-Present
  PKG_DIRECTIVE_PATCH = 4,    // Patch-If-Present
};

// "Always-Install" and the like, or "Unknown".
const char* niciPkgDirectiveName(uint32_t directive);
// "Install" and the like, or "" for an unknown code.
const char* niciPkgDirectiveShortName(uint32_t directive);
// "Package Description" and the like, or null for a type without a name.
const char* niciPkgPropertyName(uint32_t type);

struct PackageHeader {
  uint32_t Magic;
  uint32_t TrailerLength;
  uint32_t ManifestOffset;
};

struct PackageManifestHeader {
  uint32_t Magic;
  uint32_t HeaderLength;
  uint32_t ItemCount;
  uint32_t DescriptionLength;  // D
  uint32_t FixedLength;        // F
};

// One item record. Entry.Offset is the location of the data in the package (0 = no data).
struct PackageManifestItem {
  uint8_t Directive;
  char Description[PKG_ITEM_DESCRIPTION_SIZE + 1];  // NUL-terminated
  NvmDirEntry Entry;
};

// A package file read whole. Bytes() is the package proper: a PLDM wrapper is left out.
struct NicPackage {
  HostFileBuffer File;
  size_t Start = 0;
  ConstByteSpan Bytes() const { return ConstByteSpan(File).subspan(Start); }
};

// Reads a package file (a regular file of at most PKG_MAX_FILE_SIZE bytes), strips the wrapper
// and checks the header. 25 (TAMSEL_STATUS_FILE_OPEN_FAILED) when it cannot be opened or is not a
// regular file, TAMSEL_STATUS_NIC_INVALID_LENGTH when empty, TAMSEL_STATUS_NIC_INVALID_FILE_SIZE
// when too large, TAMSEL_STATUS_NIC_FILE_READ_FAILURE on a failed read, else the wrapper's or
// header's status. Traces "Package '%s' read error: %s".
uint32_t readPackage(const char* fileName, NicPackage* package);
// The read alone (the same read statuses), for a reader that checks the header itself.
uint32_t readPackageFile(const char* fileName, HostFileBuffer* file);

// The wrapper of a file: *start is where the package proper starts (0 without a wrapper).
// TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER for a header size out of range,
// TAMSEL_STATUS_NIC_INVALID_CHECKSUM for a wrong wrapper checksum.
uint32_t niciPkgStripPldm(ConstByteSpan file, size_t* start);

uint32_t qelpkgGetHeader(ConstByteSpan pkg, PackageHeader* header);
uint32_t qelpkgGetManifestHeader(ConstByteSpan pkg, PackageManifestHeader* manifest);
// The item count after the header and manifest checks (count, D, F and the record area sound).
uint32_t qelpkgGetItemCount(ConstByteSpan pkg, uint32_t* count);
// Records first .. first + count - 1, bounded by the item count, appended to *items.
uint32_t qelpkgGetItems(ConstByteSpan pkg, uint32_t first, uint32_t count, std::vector<PackageManifestItem>* items);
// The first record of (type, ordinal, extension); *index (optional) its position.
// TAMSEL_STATUS_NIC_PKG_ITEM_NOT_FOUND when there is none.
uint32_t qelpkgFindItem(ConstByteSpan pkg, uint16_t type, uint16_t ordinal, uint16_t extension,
                        PackageManifestItem* item, uint32_t* index = nullptr);

// Properties. Lookup takes a whole package (the stream is bytes 12 .. manifest offset) or a bare
// stream; the first entry of the type wins. TAMSEL_STATUS_NIC_PKG_ITEM_NOT_FOUND when absent.
uint32_t niciPkgFindProperty(ConstByteSpan bytes, uint8_t type, ConstByteSpan* value);
// Text of a property (at most maxChars characters, cut at a NUL); empty when absent.
std::string niciPkgPropertyText(ConstByteSpan bytes, uint8_t type, size_t maxChars = 255);
// The types of a bare stream in order, at most PKG_PROP_MAX_COUNT.
std::vector<uint8_t> niciPkgPropertyTypes(ConstByteSpan stream);
// The property stream of a package (bytes 12 .. manifest offset); empty when the header is bad.
ConstByteSpan niciPkgPropertyStream(ConstByteSpan pkg);
// Writer side, on a stream buffer whose unused bytes are zero: sets type to value. A longer old
// value is overwritten in place (zero-padded, its length kept); a shorter one is removed and the
// value appended. *stored: the value length now in the stream.
// TAMSEL_STATUS_NIC_PKG_INVALID_PROP_LENGTH, TAMSEL_STATUS_NIC_INSUFFICIENT_SPACE.
uint32_t niciPkgSetProperty(ByteSpan stream, uint8_t type, ConstByteSpan value, uint32_t* stored = nullptr);
uint32_t niciPkgSetPropertyText(ByteSpan stream, uint8_t type, const std::string& text, uint32_t* stored = nullptr);
// Bytes of the stream used (up to and without the terminating type 0).
size_t niciPkgPropertyStreamLength(ConstByteSpan stream);

// The u32 in the last 4 bytes (TAMSEL_STATUS_NIC_PKG_INVALID_TRAILER when the trailer is shorter).
uint32_t niciPkgChecksum(ConstByteSpan pkg, uint32_t* checksum);

// Full check of a package: header, property stream, prerequisite, manifest, the place of every
// record and its data, each record's rules and item check, and the package checksum.
// *failingItem: the record at fault, -1 when the failure is not an item's.
uint32_t qelpkgVerify(ConstByteSpan pkg, int32_t* failingItem);

// readPackage and qelpkgVerify of a file; *package (optional) keeps the bytes read.
uint32_t niciPkgVerifyFile(const char* fileName, int32_t* failingItem, NicPackage* package = nullptr);

// What fw and show print about a package file (wrapper included in `file`).
struct PackageFileInfo {
  std::string Version;      // property 9
  std::string Description;  // property 1
  std::string Date;         // property 8, else 6
  std::string Checksum;     // "0x%08X"
  bool HasSbi = false, HasSrt = false, HasCrt = false;
  uint16_t SbiCrid = 0, SbiRevision = 0, SrtRevision = 0, CrtRevision = 0;
};
// TAMSEL_STATUS_NIC_PKG_INVALID_HEADER (fewer than 12 bytes), TAMSEL_STATUS_NIC_PKG_BAD_MAGIC,
// TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER, TAMSEL_STATUS_NIC_PKG_INVALID_TRAILER, or the
// wrapper's status (a damaged wrapper header gives 0x0B003014).
uint32_t niciQelPackageGetFileInformation(ConstByteSpan file, PackageFileInfo* info);

// True when property 23 is present and not empty.
bool niciPkgIsLivePatch(ConstByteSpan pkg);

// The supported PCI device IDs (property 2), in order; empty for a configuration package.
std::vector<uint16_t> niciPkgSupportedDeviceIds(ConstByteSpan pkg);

// An adapter's identity as the match needs it.
struct PackageDeviceIdentity {
  uint16_t VendorId = 0;
  uint16_t DeviceId = 0;
  uint16_t SubsysVendorId = 0;
  uint16_t SubsysId = 0;
  uint8_t ChipRevision = 0;
  bool SubsysKnown = true;  // false: the subsystem IDs are not compared
};
// Whether the package applies to the adapter: device ID among the supported ones (when listed),
// chip revision within the bounds (0 and 255 by default), subsystem IDs equal when the package
// names them. 0, or TAMSEL_STATUS_NIC_UNSUPPORTED_DEVICE_ID, _CHIP_REV, _SUBSYS_VENDOR, _SUBSYS_ID.
uint32_t niciPkgMatchDevice(ConstByteSpan pkg, const PackageDeviceIdentity& identity);

// The description view of a package: screen text, log-only text ({text} blocks) and the
// package-level fields for the JSON document (label, value) in screen order.
struct PackageDescription {
  std::string Text;
  std::string Log;
  std::string Errors;
  std::vector<std::pair<std::string, std::string>> Fields;
};
// detail 0-3; typeFilter 0 = no records at level 0, -1 = every record, else records of that type.
uint32_t niciPkgDescribe(ConstByteSpan pkg, uint32_t detail, int32_t typeFilter, PackageDescription* view);
// The same for a file; a read failure adds "Package '%s' read error: %s" to view->Errors.
uint32_t niciPkgDescribeFile(const char* fileName, uint32_t detail, int32_t typeFilter, PackageDescription* view);

// The item listing of a package (at most PKG_LIST_MAX_ITEMS records; options.TypeFilter as for a
// directory listing, options.Tab for the tab form). Records as for the directory listing.
uint32_t niciPkgListItems(ConstByteSpan pkg, const NvmListOptions& options, std::string* out,
                          std::vector<NvmListRecord>* records);

// Writer. Records with type 0 are left out; Record.Entry.Offset and CheckSum are filled in.
struct PackageWriterItem {
  PackageManifestItem Record;
  ConstByteSpan Data;
};
// Builds the package bytes in memory: header, stream, manifest, records, data padded to 4 bytes,
// 4-byte CRC trailer. verify applies the image and trailer checks to the items.
uint32_t niciPkgBuild(ConstByteSpan stream, std::vector<PackageWriterItem>& items, bool verify,
                      std::vector<uint8_t>* out, int32_t* failingItem);
// Builds and writes the file as a whole (temporary name, then rename): a failure leaves no partial
// file and keeps an existing one. TAMSEL_STATUS_NIC_FILE_WRITE_FAILURE when it cannot be written.
uint32_t niciPkgWriteFile(const char* fileName, ConstByteSpan stream, std::vector<PackageWriterItem>& items,
                          bool verify, int32_t* failingItem, std::string* fileError = nullptr);
