/*
 * Loads a firmware package into memory, strips an optional outer header, and reads the package's
 * properties, item records and item data out of the byte vector. readPackage comes first, because
 * the other functions expect the bytes to begin at the package's own PKG0 header. No parsed state
 * is kept: each of them derives the layout again from the bytes it is given, so offsets are always
 * checked against that same vector. pkgVerify ties the parts together by walking the records,
 * checking their data and then the checksum over the package.
 */
#include "tamsel_lib/hal/nic/fw_update_package.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/nvm_dir.h"
#include "tamsel_lib/hal/nic/nvm_item_check.h"
#include "tamsel_lib/hal/nic/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/tamsel_status.h"
#include "tamsel_lib/platform/host_files.h"

namespace {

constexpr size_t PKG_FILE_MAX = size_t(1) << 30;  // larger than any adapter's flash
constexpr size_t HEADER_SIZE = 12;
constexpr size_t MANIFEST_SIZE = 20;
constexpr size_t FIXED_FIELD = 24;
constexpr uint8_t PLDM_ID[16] = {0xf0, 0x18, 0x87, 0x8c, 0xcb, 0x7d, 0x49, 0x43,
                                 0x98, 0x00, 0xa0, 0x2f, 0x05, 0x9a, 0xca, 0x02};

// zlib takes its length as uInt, which can be narrower than size_t, so the data is fed in steps of
// at most 1 GiB. Empty input gives 0.
uint32_t Crc(const uint8_t* p, size_t n) {
  uLong c = crc32(0L, Z_NULL, 0);
  while (n > 0) {
    uInt step = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
    c = crc32(c, p, step);
    p += step;
    n -= step;
  }
  return static_cast<uint32_t>(c);
}

// Comparing with size - offset instead of adding keeps huge values from wrapping. With size 100
// and offset 90, length 10 fits and 11 does not; length 0 at offset 100 fits.
bool Fits(size_t size, uint64_t offset, uint64_t length) { return offset <= size && length <= size - offset; }

struct Layout {
  uint32_t Trailer = 0, Manifest = 0;
  size_t End = 0;  // package length minus trailer
};

uint32_t Header(const std::vector<uint8_t>& p, Layout* l) {
  if (p.size() < HEADER_SIZE || memcmp(p.data(), "PKG0", 4) != 0) return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
  l->Trailer = LeGet32(p, 4);
  l->Manifest = LeGet32(p, 8);
  // The order matters: the manifest offset must be known to lie within the file before it is
  // subtracted from the size. The last test keeps the trailer from reaching back past the
  // manifest's start, so End is never below Manifest.
  if (l->Manifest < HEADER_SIZE || l->Manifest > p.size() || p.size() - l->Manifest < l->Trailer)
    return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
  l->End = p.size() - l->Trailer;
  return 0;
}

}  // namespace

uint32_t readPackage(const std::string& file, std::vector<uint8_t>* bytes) {
  bytes->clear();
  int err = 0;
  HostFileError e = HostReadInputFile(file.c_str(), PKG_FILE_MAX, bytes, &err);
  uint32_t status = 0;
  // A file that does not exist gets the same status as an empty one; other open failures stay
  // distinct from read failures.
  if (e == HostFileError::Open && err == ENOENT) status = TAMSEL_STATUS_NIC_INVALID_LENGTH;
  else if (e == HostFileError::Open || e == HostFileError::IsFolder || e == HostFileError::NotRegular) status = TAMSEL_STATUS_FILE_OPEN_FAILED;
  else if (e != HostFileError::None) status = TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
  else if (bytes->empty()) status = TAMSEL_STATUS_NIC_INVALID_LENGTH;
  // The size test comes first so that the identifier, the byte at 16 and the length at 17 can be
  // read.
  if (status == 0 && bytes->size() > 35 && memcmp(bytes->data(), PLDM_ID, 16) == 0 && (*bytes)[16] == 1) {
    size_t h = LeGet16(*bytes, 17);
    // The outer header's last four bytes hold the CRC of what precedes them: with h = 200, bytes 0
    // to 195 are summed and compared with the value at 196. Rejecting h below 4 keeps h - 4 from
    // wrapping. The header is then erased, since record locations count from PKG0.
    if (h < 4 || h > bytes->size()) status = TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
    else if (Crc(bytes->data(), h - 4) != LeGet32(*bytes, h - 4)) status = TAMSEL_STATUS_NIC_INVALID_CHECKSUM;
    else bytes->erase(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(h));
  }
  Layout l;
  if (status == 0) status = Header(*bytes, &l);
  if (status != 0) {
    LibDebug("Package '%s' read error: %s\n", file.c_str(), TamselStatusName(status).c_str());
    // A failed read leaves the caller an empty vector, not a partly accepted package.
    bytes->clear();
  }
  return status;
}

uint32_t pkgReadRecords(const std::vector<uint8_t>& p, std::vector<PackageRecord>* records) {
  records->clear();
  Layout l;
  if (uint32_t s = Header(p, &l)) return s;
  if (!Fits(l.End, l.Manifest, MANIFEST_SIZE)) return TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
  if (memcmp(p.data() + l.Manifest, "Man0", 4) != 0) return TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE;
  const uint64_t headerLength = LeGet32(p, l.Manifest + 4), count = LeGet32(p, l.Manifest + 8);
  const uint64_t d = LeGet32(p, l.Manifest + 12), f = LeGet32(p, l.Manifest + 16);
  // Each manifest entry is d leading bytes followed by f bytes of fields. The fields read below
  // end at x + 23, hence the minimum for f; a larger f is accepted and its extra bytes are
  // skipped.
  if (!Fits(l.End, l.Manifest, headerLength) || f < FIXED_FIELD || d + f > p.size())
    return TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
  // Rejects an impossible count before any record is stored. With d = 8 and f = 24, ten records
  // need 320 bytes before the trailer.
  if (count * (d + f) > l.End) return TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
  uint64_t at = uint64_t(l.Manifest) + headerLength;
  for (uint32_t i = 0; i < count; ++i, at += d + f) {
    if (!Fits(l.End, at, d + f)) return TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
    const size_t x = static_cast<size_t>(at + d);
    PackageRecord r;
    r.Index = i;
    r.Directive = p[static_cast<size_t>(at)];
    r.Type = LeGet16(p, x);
    r.Ordinal = LeGet16(p, x + 2);
    r.Extension = LeGet16(p, x + 4);
    r.Attribute = LeGet16(p, x + 6);
    r.Location = LeGet32(p, x + 8);
    r.Length = LeGet32(p, x + 12);
    r.DataLength = LeGet32(p, x + 16);
    r.CheckSum = LeGet32(p, x + 20);
    records->push_back(r);
  }
  return 0;
}

bool pkgProperty(const std::vector<uint8_t>& p, uint8_t type, std::vector<uint8_t>* value) {
  Layout l;
  if (Header(p, &l) != 0) return false;
  size_t at = HEADER_SIZE;
  // Properties fill the space between the fixed header and the manifest, each as a type byte, a
  // 16-bit length and the value. A property at 12 with length 5 has its value at 15 to 19, and the
  // next starts at 20. Type 0 ends the search.
  while (at + 3 <= l.Manifest) {
    const uint8_t t = p[at];
    const uint16_t length = LeGet16(p, at + 1);
    if (t == 0 || !Fits(l.Manifest, at + 3, length)) return false;
    if (t == type) {
      value->assign(p.begin() + static_cast<std::ptrdiff_t>(at + 3), p.begin() + static_cast<std::ptrdiff_t>(at + 3 + length));
      return true;
    }
    at += 3 + size_t(length);
  }
  return false;
}

bool pkgFindRecord(const std::vector<uint8_t>& p, uint16_t type, uint16_t ordinal, uint16_t extension,
                   PackageRecord* record) {
  // The first match in manifest order wins. An unreadable manifest looks the same as no match, and
  // *record is then left untouched.
  std::vector<PackageRecord> records;
  if (pkgReadRecords(p, &records) != 0) return false;
  for (const PackageRecord& r : records)
    if (r.Type == type && r.Ordinal == ordinal && r.Extension == extension) {
      *record = r;
      return true;
    }
  return false;
}

bool pkgRecordData(const std::vector<uint8_t>& p, const PackageRecord& r, std::vector<uint8_t>* data) {
  Layout l;
  // Bounded by End, so trailer bytes can't be handed out as item data.
  if (Header(p, &l) != 0 || !Fits(l.End, r.Location, r.DataLength)) return false;
  data->assign(p.begin() + r.Location, p.begin() + r.Location + r.DataLength);
  return true;
}

// On failure, *item is the index of the offending record, or -1 when the fault concerns the
// package as a whole.
uint32_t pkgVerify(const std::vector<uint8_t>& p, int32_t* item) {
  *item = -1;
  Layout l;
  if (uint32_t s = Header(p, &l)) return s;
  std::vector<PackageRecord> records;
  if (uint32_t s = pkgReadRecords(p, &records)) return s == TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE ? s : TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
  for (const PackageRecord& r : records) {
    *item = static_cast<int32_t>(r.Index);
    // Only directive 3 may have a zero Length.
    if (r.Directive != 3 && r.Length == 0) return TAMSEL_STATUS_NIC_PKG_ZERO_LENGTH_ITEM;
    if (r.Length < r.DataLength) return TAMSEL_STATUS_NIC_PKG_INVALID_DATA_LENGTH;
    if (r.DataLength != 0) {
      if (!Fits(l.End, r.Location, r.DataLength)) return TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
      // Directive 4 data must still lie inside the package, but its content does not go through
      // niciVerifyItem.
      if (r.Directive != 4) {
        NvmDirEntry e{r.Type, r.Ordinal, r.Extension, r.Attribute, r.Location, r.Length, r.DataLength, r.CheckSum};
        if (uint32_t s = niciVerifyItem(e, p.data() + r.Location, r.DataLength)) return s;
      }
    }
  }
  *item = -1;
  // The checksum is the trailer's last four bytes and covers everything before the trailer: in a
  // 1000-byte package with a 4-byte trailer, bytes 0 to 995. A trailer shorter than four bytes
  // carries no checksum, and the package passes without this test.
  if (l.Trailer > 3 && Crc(p.data(), l.End) != LeGet32(p, p.size() - 4)) return TAMSEL_STATUS_NIC_INVALID_CHECKSUM;
  return 0;
}
