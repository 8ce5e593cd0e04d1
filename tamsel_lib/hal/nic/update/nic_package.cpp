#include "tamsel_lib/hal/nic/update/nic_package.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/nvm/nvm_item_check.h"
#include "tamsel_lib/hal/nic/nvm/nvm_versions.h"
#include "tamsel_lib/hal/nic/nvm/nvm_vpd.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/platform/host_files.h"

namespace {

struct DirectiveRow {
  const char* Name;
  const char* Short;
};
const DirectiveRow kDirectives[] = {
    {"Always-Install", "Install"},   {"Replace-If-Present", "Replace"}, {"Create-If-Absent", "Create"},
    {"Remove-If-Present", "Remove"}, {"Patch-If-Present", "Patch"},
};

struct PropertyRow {
  uint8_t Type;
  const char* Name;
};
const PropertyRow kProperties[] = {
    {1, "Package Description"},   {2, "Supported Device IDs"},    {3, "Minimum Chip Revision"},
    {4, "Maximum Chip Revision"}, {5, "Created By"},              {6, "Created On"},
    {7, "Updated By"},            {8, "Updated On"},              {9, "Package Version"},
    {10, "Subsystem Vendor ID"},  {11, "Subsystem ID"},           {12, "Created With"},
    {13, "Updated With"},         {14, "Original Description"},   {15, "Original Version"},
    {16, "Original Checksum"},    {20, "Requires Installed-Pkg"}, {21, "Require Onboard config"},
    {22, "Supported VRs"},        {23, "LivePatch Pkg"},
};

// Where the parts of a package lie once its header and manifest header are sound.
struct Layout {
  PackageHeader Header;
  PackageManifestHeader Manifest;
  uint64_t End;          // start of the trailer: the checked region is [0, End)
  uint64_t FirstRecord;  // package offset of record 0
  uint64_t Stride;       // D + F
  uint64_t RecordsEnd;   // end of the last record
};

uint32_t HeaderOf(ConstByteSpan pkg, PackageHeader* h) {
  if (pkg.size() < PKG_HEADER_SIZE) return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
  h->Magic = LeGet32(pkg, PKG_HDR_MAGIC);
  h->TrailerLength = LeGet32(pkg, PKG_HDR_TRAILER_LENGTH);
  h->ManifestOffset = LeGet32(pkg, PKG_HDR_MANIFEST_OFFSET);
  if (h->Magic != PKG_MAGIC) return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
  if (h->ManifestOffset < PKG_HEADER_SIZE || h->ManifestOffset > pkg.size() ||
      pkg.size() - h->ManifestOffset < h->TrailerLength)
    return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
  return 0;
}

uint32_t ManifestOf(ConstByteSpan pkg, const PackageHeader& h, PackageManifestHeader* m) {
  const uint64_t end = pkg.size() - h.TrailerLength;
  if (!LeFits(end, h.ManifestOffset, PKG_MANIFEST_SIZE)) return TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
  ConstByteSpan at = pkg.subspan(h.ManifestOffset);
  m->Magic = LeGet32(at, PKG_MAN_MAGIC);
  m->HeaderLength = LeGet32(at, PKG_MAN_HEADER_LENGTH);
  m->ItemCount = LeGet32(at, PKG_MAN_ITEM_COUNT);
  m->DescriptionLength = LeGet32(at, PKG_MAN_DESCRIPTION_LENGTH);
  m->FixedLength = LeGet32(at, PKG_MAN_FIXED_LENGTH);
  if (m->Magic != PKG_MANIFEST_MAGIC) return TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE;
  // Records start after the manifest header, never inside it.
  if (m->HeaderLength < PKG_MANIFEST_SIZE || !LeFits(end, h.ManifestOffset, m->HeaderLength))
    return TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
  return 0;
}

// Header, manifest header and the record area. A record needs the directive byte and the whole
// fixed field; the records of the count must lie before the trailer.
uint32_t LayoutOf(ConstByteSpan pkg, Layout* l) {
  uint32_t status = HeaderOf(pkg, &l->Header);
  if (status != 0) return status;
  status = ManifestOf(pkg, l->Header, &l->Manifest);
  if (status != 0) return status;
  const PackageManifestHeader& m = l->Manifest;
  l->End = pkg.size() - l->Header.TrailerLength;
  l->FirstRecord = uint64_t(l->Header.ManifestOffset) + m.HeaderLength;
  l->Stride = uint64_t(m.DescriptionLength) + m.FixedLength;
  l->RecordsEnd = l->FirstRecord;
  if (m.ItemCount == 0) return 0;
  if (m.DescriptionLength > pkg.size() || m.FixedLength > pkg.size() || l->Stride == 0 ||
      m.DescriptionLength < 1 || m.FixedLength < PKG_FIXED_FIELD || m.ItemCount > PKG_MAX_ITEMS ||
      l->FirstRecord > l->End)
    return TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
  l->RecordsEnd = l->FirstRecord + l->Stride * m.ItemCount;
  if (l->RecordsEnd > l->End) return TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
  return 0;
}

void DecodeRecord(ConstByteSpan pkg, const Layout& l, uint32_t index, PackageManifestItem* item) {
  const size_t at = size_t(l.FirstRecord + l.Stride * index);
  memset(item, 0, sizeof *item);
  item->Directive = pkg[at];
  const size_t text = std::min<size_t>(l.Manifest.DescriptionLength, PKG_DESCRIPTION_FIELD) - PKG_ITEM_DESCRIPTION;
  for (size_t i = 0; i < text && pkg[at + PKG_ITEM_DESCRIPTION + i] != 0; ++i)
    item->Description[i] = static_cast<char>(pkg[at + PKG_ITEM_DESCRIPTION + i]);
  niciNvmDecodeDirEntry(pkg.data() + at + l.Manifest.DescriptionLength, &item->Entry);
}

void ReadRecords(ConstByteSpan pkg, const Layout& l, std::vector<PackageManifestItem>* items) {
  items->resize(l.Manifest.ItemCount);
  for (uint32_t i = 0; i < l.Manifest.ItemCount; ++i) DecodeRecord(pkg, l, i, &(*items)[i]);
}

// Walks a bare stream: f(type, value, entry offset) for each whole entry until type 0, the end,
// or an entry that does not fit; returns where the walk stopped.
template <typename F>
size_t WalkStream(ConstByteSpan s, F f) {
  size_t pos = 0;
  while (pos < s.size()) {
    const uint8_t type = s[pos];
    if (type == PKG_PROP_END || s.size() - pos < PKG_PROP_VALUE) break;
    const size_t length = LeGet16(s, pos + PKG_PROP_LENGTH);
    if (s.size() - pos - PKG_PROP_VALUE < length) break;
    if (!f(type, s.subspan(pos + PKG_PROP_VALUE, length), pos)) break;
    pos += PKG_PROP_VALUE + length;
  }
  return pos;
}

std::string Text(ConstByteSpan value, size_t maxChars) {
  size_t n = std::min(value.size(), maxChars);
  if (n == 0) return std::string();
  const uint8_t* nul = static_cast<const uint8_t*>(memchr(value.data(), 0, n));
  if (nul != nullptr) n = size_t(nul - value.data());
  return std::string(reinterpret_cast<const char*>(value.data()), n);
}

bool PropertyU16(ConstByteSpan pkg, uint8_t type, uint16_t* value) {
  ConstByteSpan v;
  if (niciPkgFindProperty(pkg, type, &v) != 0 || v.size() != 2) return false;
  *value = LeGet16(v, 0);
  return true;
}

// A data region of the package and the CRC-32 of its bytes once computed.
struct Region {
  uint64_t Location, Length;
  int32_t Record;
  uint32_t Crc = 0;
  bool HasCrc = false;
};

uint32_t RegionCrc(ConstByteSpan pkg, Region* r) {
  if (!r->HasCrc) {
    r->Crc = niciNvmCrc32(pkg.data() + r->Location, size_t(r->Length));
    r->HasCrc = true;
  }
  return r->Crc;
}

// Every record's data within [RecordsEnd, End), regions either equal or apart. Regions come back
// sorted by location; regionOf[i] is record i's region (-1 without data).
uint32_t PlaceData(const Layout& l, const std::vector<PackageManifestItem>& items, std::vector<Region>* regions,
                   std::vector<int32_t>* regionOf, int32_t* failing) {
  for (size_t i = 0; i < items.size(); ++i) {
    const NvmDirEntry& e = items[i].Entry;
    if (e.DataLength == 0) continue;
    if (e.Offset < l.RecordsEnd || !LeFits(l.End, e.Offset, e.DataLength)) {
      *failing = int32_t(i);
      return TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
    }
    regions->push_back({e.Offset, e.DataLength, int32_t(i)});
  }
  std::sort(regions->begin(), regions->end(), [](const Region& a, const Region& b) {
    return std::tie(a.Location, a.Length, a.Record) < std::tie(b.Location, b.Length, b.Record);
  });
  // Equal regions share one entry.
  std::vector<Region> unique;
  regionOf->assign(items.size(), -1);
  for (const Region& r : *regions) {
    if (!unique.empty()) {
      const Region& prev = unique.back();
      if (r.Location == prev.Location && r.Length == prev.Length) {
        (*regionOf)[size_t(r.Record)] = int32_t(unique.size() - 1);
        continue;
      }
      if (r.Location < prev.Location + prev.Length) {
        *failing = std::max(r.Record, prev.Record);
        return TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
      }
    }
    unique.push_back(r);
    (*regionOf)[size_t(r.Record)] = int32_t(unique.size() - 1);
  }
  *regions = std::move(unique);
  return 0;
}

// CRC-32 of [0, End): the gaps between the regions are read here, the regions' own CRCs are
// combined in, so no byte is read twice.
uint32_t CheckedRegionCrc(ConstByteSpan pkg, const Layout& l, std::vector<Region>& regions) {
  uLong crc = crc32_z(0L, Z_NULL, 0);
  uint64_t pos = 0;
  for (Region& r : regions) {
    crc = crc32_z(crc, pkg.data() + pos, size_t(r.Location - pos));
    crc = crc32_combine(crc, RegionCrc(pkg, &r), static_cast<z_off_t>(r.Length));
    pos = r.Location + r.Length;
  }
  crc = crc32_z(crc, pkg.data() + pos, size_t(l.End - pos));
  return static_cast<uint32_t>(crc);
}

// A package may only require an installed version lower than its own, written the same way.
bool PrerequisiteSound(ConstByteSpan version, ConstByteSpan required) {
  return required.size() == version.size() && !version.empty() && memcmp(required.data(), version.data(), version.size()) < 0;
}

uint32_t VerifyProperties(ConstByteSpan pkg, const Layout& l) {
  const uint64_t manifest = l.Header.ManifestOffset;
  ConstByteSpan version, required;
  bool hasVersion = false, hasRequired = false;
  uint64_t pos = PKG_HEADER_SIZE;
  while (pos < manifest) {
    const uint8_t type = pkg[size_t(pos)];
    if (type == PKG_PROP_END) break;
    if (!LeFits(l.End, pos, PKG_PROP_VALUE)) return TAMSEL_STATUS_NIC_PKG_INVALID_PROP_STREAM;
    const uint64_t length = LeGet16(pkg, size_t(pos) + PKG_PROP_LENGTH);
    if (!LeFits(l.End, pos + PKG_PROP_VALUE, length)) return TAMSEL_STATUS_NIC_PKG_INVALID_PROP_STREAM;
    ConstByteSpan value = pkg.subspan(size_t(pos) + PKG_PROP_VALUE, size_t(length));
    if (type == PKG_PROP_VERSION && !hasVersion) version = value, hasVersion = true;
    if (type == PKG_PROP_REQUIRES_INSTALLED && !hasRequired) required = value, hasRequired = true;
    pos += PKG_PROP_VALUE + length;
  }
  if (pos > manifest) return TAMSEL_STATUS_NIC_PKG_INVALID_PROP_STREAM;
  if (hasVersion && hasRequired && !PrerequisiteSound(version, required))
    return TAMSEL_STATUS_NIC_PKG_INVALID_PREREQUISITE;
  return 0;
}


}  // namespace

const char* niciPkgDirectiveName(uint32_t d) { return d < std::size(kDirectives) ? kDirectives[d].Name : "Unknown"; }
const char* niciPkgDirectiveShortName(uint32_t d) { return d < std::size(kDirectives) ? kDirectives[d].Short : ""; }

const char* niciPkgPropertyName(uint32_t type) {
  for (const auto& row : kProperties)
    if (row.Type == type) return row.Name;
  return nullptr;
}

uint32_t niciPkgStripPldm(ConstByteSpan file, size_t* start) {
  *start = 0;
  if (file.size() < PKG_PLDM_MIN_FILE || memcmp(file.data(), PKG_PLDM_IDENTIFIER, sizeof PKG_PLDM_IDENTIFIER) != 0 ||
      file[PKG_PLDM_REVISION] != PKG_PLDM_FORMAT_REVISION)
    return 0;
  const size_t h = LeGet16(file, PKG_PLDM_HEADER_SIZE);
  if (h < 4 || h > file.size()) return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
  if (niciNvmCrc32(file.data(), h - 4) != LeGet32(file, h - 4)) return TAMSEL_STATUS_NIC_INVALID_CHECKSUM;
  *start = h;
  return 0;
}

uint32_t readPackageFile(const char* fileName, HostFileBuffer* file) {
  int err = 0;
  switch (HostReadInputFile(fileName, PKG_MAX_FILE_SIZE, file, &err)) {
    case HostFileError::None: return file->empty() ? TAMSEL_STATUS_NIC_INVALID_LENGTH : 0;
    case HostFileError::TooLarge: return TAMSEL_STATUS_NIC_INVALID_FILE_SIZE;
    case HostFileError::Read: return TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
    default: return TAMSEL_STATUS_FILE_OPEN_FAILED;
  }
}

uint32_t readPackage(const char* fileName, NicPackage* package) {
  package->File.clear();
  package->Start = 0;
  uint32_t status = readPackageFile(fileName, &package->File);
  if (status == 0) status = niciPkgStripPldm(package->File, &package->Start);
  PackageHeader header;
  if (status == 0) status = HeaderOf(package->Bytes(), &header);
  if (status != 0) {
    LibDebug("Package '%s' read error: %s\n", fileName ? fileName : "", TamselStatusName(status).c_str());
    package->File.clear();
    package->Start = 0;
  }
  return status;
}

uint32_t qelpkgGetHeader(ConstByteSpan pkg, PackageHeader* header) { return HeaderOf(pkg, header); }

uint32_t qelpkgGetManifestHeader(ConstByteSpan pkg, PackageManifestHeader* manifest) {
  PackageHeader h;
  uint32_t status = HeaderOf(pkg, &h);
  return status != 0 ? status : ManifestOf(pkg, h, manifest);
}

uint32_t qelpkgGetItemCount(ConstByteSpan pkg, uint32_t* count) {
  Layout l;
  *count = 0;
  uint32_t status = LayoutOf(pkg, &l);
  if (status == 0) *count = l.Manifest.ItemCount;
  return status;
}

uint32_t qelpkgGetItems(ConstByteSpan pkg, uint32_t first, uint32_t count, std::vector<PackageManifestItem>* items) {
  Layout l;
  uint32_t status = LayoutOf(pkg, &l);
  if (status != 0) return status;
  for (uint64_t i = first; i < uint64_t(first) + count && i < l.Manifest.ItemCount; ++i) {
    PackageManifestItem item;
    DecodeRecord(pkg, l, uint32_t(i), &item);
    items->push_back(item);
  }
  return 0;
}

uint32_t qelpkgFindItem(ConstByteSpan pkg, uint16_t type, uint16_t ordinal, uint16_t extension,
                        PackageManifestItem* item, uint32_t* index) {
  Layout l;
  uint32_t status = LayoutOf(pkg, &l);
  if (status != 0) return status;
  for (uint32_t i = 0; i < l.Manifest.ItemCount; ++i) {
    PackageManifestItem r;
    DecodeRecord(pkg, l, i, &r);
    if (r.Entry.Type == type && r.Entry.Ordinal == ordinal && r.Entry.Extension == extension) {
      if (item != nullptr) *item = r;
      if (index != nullptr) *index = i;
      return 0;
    }
  }
  return TAMSEL_STATUS_NIC_PKG_ITEM_NOT_FOUND;
}

ConstByteSpan niciPkgPropertyStream(ConstByteSpan pkg) {
  PackageHeader h;
  if (HeaderOf(pkg, &h) != 0) return {};
  return pkg.subspan(PKG_HEADER_SIZE, h.ManifestOffset - PKG_HEADER_SIZE);
}

uint32_t niciPkgFindProperty(ConstByteSpan bytes, uint8_t type, ConstByteSpan* value) {
  PackageHeader h;
  ConstByteSpan stream = HeaderOf(bytes, &h) == 0 ? niciPkgPropertyStream(bytes) : bytes;
  bool found = false;
  WalkStream(stream, [&](uint8_t t, ConstByteSpan v, size_t) {
    if (t == type) *value = v, found = true;
    return !found;
  });
  return found ? 0 : TAMSEL_STATUS_NIC_PKG_ITEM_NOT_FOUND;
}

std::string niciPkgPropertyText(ConstByteSpan bytes, uint8_t type, size_t maxChars) {
  ConstByteSpan v;
  return niciPkgFindProperty(bytes, type, &v) == 0 ? Text(v, maxChars) : std::string();
}

std::vector<uint8_t> niciPkgPropertyTypes(ConstByteSpan stream) {
  std::vector<uint8_t> types;
  WalkStream(stream, [&](uint8_t t, ConstByteSpan, size_t) {
    types.push_back(t);
    return types.size() < PKG_PROP_MAX_COUNT;
  });
  return types;
}

size_t niciPkgPropertyStreamLength(ConstByteSpan stream) {
  return WalkStream(stream, [](uint8_t, ConstByteSpan, size_t) { return true; });
}

uint32_t niciPkgSetProperty(ByteSpan stream, uint8_t type, ConstByteSpan value, uint32_t* stored) {
  if (value.size() > PKG_PROP_MAX_LENGTH) return TAMSEL_STATUS_NIC_PKG_INVALID_PROP_LENGTH;
  if (type == PKG_PROP_END) return TAMSEL_STATUS_INVALID_PARAMETER;
  size_t at = 0, oldLength = 0;
  bool found = false;
  WalkStream(stream, [&](uint8_t t, ConstByteSpan v, size_t pos) {
    if (t == type) at = pos, oldLength = v.size(), found = true;
    return !found;
  });
  if (found && oldLength >= value.size()) {
    uint8_t* old = stream.data() + at + PKG_PROP_VALUE;
    memset(old, 0, oldLength);
    if (!value.empty()) memcpy(old, value.data(), value.size());
    if (stored != nullptr) *stored = uint32_t(oldLength);
    return 0;
  }
  size_t used = niciPkgPropertyStreamLength(stream);
  if (found) {
    const size_t next = at + PKG_PROP_VALUE + oldLength;
    memmove(stream.data() + at, stream.data() + next, used - next);
    memset(stream.data() + used - (next - at), 0, next - at);
    used -= next - at;
  }
  if (stream.size() - used < PKG_PROP_VALUE + value.size()) return TAMSEL_STATUS_NIC_INSUFFICIENT_SPACE;
  stream[used + PKG_PROP_TYPE] = type;
  LePut16(stream, used + PKG_PROP_LENGTH, uint16_t(value.size()));
  if (!value.empty()) memcpy(stream.data() + used + PKG_PROP_VALUE, value.data(), value.size());
  if (stored != nullptr) *stored = uint32_t(value.size());
  return 0;
}

uint32_t niciPkgSetPropertyText(ByteSpan stream, uint8_t type, const std::string& text, uint32_t* stored) {
  return niciPkgSetProperty(stream, type, ConstByteSpan(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                            stored);
}

uint32_t niciPkgChecksum(ConstByteSpan pkg, uint32_t* checksum) {
  PackageHeader h;
  uint32_t status = HeaderOf(pkg, &h);
  if (status != 0) return status;
  if (h.TrailerLength < 4) return TAMSEL_STATUS_NIC_PKG_INVALID_TRAILER;
  *checksum = LeGet32(pkg, pkg.size() - 4);
  return 0;
}

uint32_t qelpkgVerify(ConstByteSpan pkg, int32_t* failingItem) {
  int32_t unused;
  int32_t& failing = failingItem ? *failingItem : unused;
  failing = -1;
  Layout l;
  uint32_t status = HeaderOf(pkg, &l.Header);
  if (status != 0) return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
  l.End = pkg.size() - l.Header.TrailerLength;
  status = VerifyProperties(pkg, l);
  if (status != 0) return status;
  status = LayoutOf(pkg, &l);
  if (status != 0) {
    // Name the first record that does not fit when the count is at fault.
    if (status == TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST && l.Manifest.ItemCount > 0 && l.Stride > 0 &&
        l.FirstRecord <= l.End && l.Manifest.ItemCount <= PKG_MAX_ITEMS &&
        l.Manifest.FixedLength >= PKG_FIXED_FIELD && l.Manifest.DescriptionLength >= 1)
      failing = int32_t((l.End - l.FirstRecord) / l.Stride);
    return status == TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE ? status : TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST;
  }
  std::vector<PackageManifestItem> items;
  ReadRecords(pkg, l, &items);
  std::vector<Region> regions;
  std::vector<int32_t> regionOf;
  status = PlaceData(l, items, &regions, &regionOf, &failing);
  if (status != 0) return status;

  std::map<std::tuple<uint16_t, uint16_t, uint16_t>, size_t> firstOf;
  for (size_t i = 0; i < items.size(); ++i) {
    failing = int32_t(i);
    const PackageManifestItem& it = items[i];
    const NvmDirEntry& e = it.Entry;
    if (niciNvmHasVersionDetails(e.Type) && it.Directive == PKG_DIRECTIVE_PATCH)
      return TAMSEL_STATUS_NIC_PKG_INVALID_DIRECTIVE;
    if (it.Directive != PKG_DIRECTIVE_REMOVE && e.ItemLength == 0) return TAMSEL_STATUS_NIC_PKG_ZERO_LENGTH_ITEM;
    if (e.ItemLength < e.DataLength) return TAMSEL_STATUS_NIC_PKG_INVALID_DATA_LENGTH;
    if (e.DataLength != 0 && it.Directive != PKG_DIRECTIVE_PATCH) {
      Region& r = regions[size_t(regionOf[i])];
      const uint32_t crc = RegionCrc(pkg, &r);
      status = niciVerifyItem(e, pkg.data() + e.Offset, e.DataLength, &crc);
      if (status != 0) return status;
    }
    auto [first, added] = firstOf.emplace(std::make_tuple(e.Type, e.Ordinal, e.Extension), i);
    const PackageManifestItem& f = items[first->second];
    if (!added && f.Directive == it.Directive &&
        (f.Entry.Offset != e.Offset || f.Entry.ItemLength != e.ItemLength || f.Entry.DataLength != e.DataLength))
      return TAMSEL_STATUS_NIC_PKG_DUPLICATE_ITEM;
  }
  failing = -1;
  if (l.Header.TrailerLength <= 3) return 0;
  if (CheckedRegionCrc(pkg, l, regions) != LeGet32(pkg, pkg.size() - 4)) return TAMSEL_STATUS_NIC_INVALID_CHECKSUM;
  return 0;
}

uint32_t niciPkgVerifyFile(const char* fileName, int32_t* failingItem, NicPackage* package) {
  NicPackage local;
  NicPackage& pkg = package ? *package : local;
  if (failingItem != nullptr) *failingItem = -1;
  uint32_t status = readPackage(fileName, &pkg);
  return status != 0 ? status : qelpkgVerify(pkg.Bytes(), failingItem);
}

uint32_t niciQelPackageGetFileInformation(ConstByteSpan file, PackageFileInfo* info) {
  *info = PackageFileInfo{};
  if (file.data() == nullptr) return TAMSEL_STATUS_FAILED;
  size_t start = 0;
  uint32_t status = niciPkgStripPldm(file, &start);
  // This reader names a wrapper whose header size is out of range with a status of its own.
  if (status == TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER) return TAMSEL_STATUS_NIC_PKG_INFO_BAD_WRAPPER;
  if (status != 0) return status;
  ConstByteSpan pkg = file.subspan(start);
  if (pkg.size() < PKG_HEADER_SIZE) return TAMSEL_STATUS_NIC_PKG_INVALID_HEADER;
  if (LeGet32(pkg, PKG_HDR_MAGIC) != PKG_MAGIC) return TAMSEL_STATUS_NIC_PKG_BAD_MAGIC;
  PackageHeader h;
  status = HeaderOf(pkg, &h);
  if (status != 0) return status;
  info->Version = niciPkgPropertyText(pkg, PKG_PROP_VERSION);
  info->Description = niciPkgPropertyText(pkg, PKG_PROP_DESCRIPTION);
  info->Date = niciPkgPropertyText(pkg, PKG_PROP_UPDATED_ON);
  if (info->Date.empty()) info->Date = niciPkgPropertyText(pkg, PKG_PROP_CREATED_ON);
  struct {
    uint16_t Type;
    size_t MinData, Offset;
    bool* Has;
    uint16_t* Value;
  } ids[] = {
      {NVM_TYPE_SBI_IMAGE, PKG_SBI_MIN_DATA, PKG_SBI_CRID, &info->HasSbi, &info->SbiCrid},
      {NVM_TYPE_SBI_IMAGE, PKG_SBI_MIN_DATA, PKG_SBI_REVISION, &info->HasSbi, &info->SbiRevision},
      {NVM_TYPE_SRT_IMAGE, PKG_SECURE_MIN_DATA, PKG_SECURE_REVISION, &info->HasSrt, &info->SrtRevision},
      {NVM_TYPE_CRT_IMAGE, PKG_SECURE_MIN_DATA, PKG_SECURE_REVISION, &info->HasCrt, &info->CrtRevision},
  };
  for (auto& id : ids) {
    PackageManifestItem item;
    if (qelpkgFindItem(pkg, id.Type, 0, 0, &item) != 0) continue;
    const NvmDirEntry& e = item.Entry;
    if (e.DataLength < id.MinData || !LeFits(pkg.size(), e.Offset, e.DataLength)) continue;
    *id.Value = LeGet16(pkg, e.Offset + id.Offset);
    *id.Has = true;
  }
  if (h.TrailerLength <= 3) {
    LibDebug("niciQelPackageGetCheckSum : Invalid trailer length = %d\n", int(h.TrailerLength));
    return TAMSEL_STATUS_NIC_PKG_INVALID_TRAILER;
  }
  info->Checksum = niciFormat("0x%08X", LeGet32(pkg, pkg.size() - 4));
  return 0;
}

bool niciPkgIsLivePatch(ConstByteSpan pkg) {
  ConstByteSpan v;
  return niciPkgFindProperty(pkg, PKG_PROP_LIVE_PATCH, &v) == 0 && !v.empty();
}

std::vector<uint16_t> niciPkgSupportedDeviceIds(ConstByteSpan pkg) {
  std::vector<uint16_t> ids;
  ConstByteSpan v;
  if (niciPkgFindProperty(pkg, PKG_PROP_DEVICE_IDS, &v) != 0) return ids;
  for (size_t i = 0; i + 2 <= v.size(); i += 2) ids.push_back(LeGet16(v, i));
  return ids;
}

uint32_t niciPkgMatchDevice(ConstByteSpan pkg, const PackageDeviceIdentity& id) {
  ConstByteSpan v;
  if (niciPkgFindProperty(pkg, PKG_PROP_DEVICE_IDS, &v) == 0) {
    std::vector<uint16_t> ids = niciPkgSupportedDeviceIds(pkg);
    if (std::find(ids.begin(), ids.end(), id.DeviceId) == ids.end()) return TAMSEL_STATUS_NIC_UNSUPPORTED_DEVICE_ID;
  }
  uint8_t minRev = 0, maxRev = 255;
  if (niciPkgFindProperty(pkg, PKG_PROP_MIN_CHIP_REV, &v) == 0 && !v.empty()) minRev = v[0];
  if (niciPkgFindProperty(pkg, PKG_PROP_MAX_CHIP_REV, &v) == 0 && !v.empty()) maxRev = v[0];
  if (id.ChipRevision < minRev || id.ChipRevision > maxRev) return TAMSEL_STATUS_NIC_UNSUPPORTED_CHIP_REV;
  uint16_t want = 0;
  if (id.SubsysKnown && PropertyU16(pkg, PKG_PROP_SUBSYS_VENDOR_ID, &want) && want != id.SubsysVendorId)
    return TAMSEL_STATUS_NIC_UNSUPPORTED_SUBSYS_VENDOR;
  if (id.SubsysKnown && PropertyU16(pkg, PKG_PROP_SUBSYS_ID, &want) && want != id.SubsysId)
    return TAMSEL_STATUS_NIC_UNSUPPORTED_SUBSYS_ID;
  return 0;
}

// ---- Writer ----

namespace {

// The writer's image and trailer rules for one record (first pass).
uint32_t CheckWriterItem(PackageWriterItem& w, bool verify) {
  NvmDirEntry& e = w.Record.Entry;
  const uint8_t* data = w.Data.data();
  const size_t n = w.Data.size();
  if ((niciNvmHasVersionDetails(e.Type) || e.Type == NVM_TYPE_AAI_IMAGE) && w.Record.Directive == PKG_DIRECTIVE_PATCH)
    return TAMSEL_STATUS_NIC_PKG_INVALID_DIRECTIVE;
  if (verify && niciNvmIsFirmwareImage(e.Type)) {
    if (!niciNvmHasFirmwareHeader(data, n)) return TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE;
    if (n < 4 || niciNvmCrc32(data, n - 4) != LeGet32(w.Data, n - 4)) return TAMSEL_STATUS_NIC_INVALID_CHECKSUM;
  }
  if (niciNvmComponentTrailerParse(data, n, nullptr) != 0) {
    if (verify && (niciNvmIsTrailerComponent(e.Type) || e.Type == NVM_TYPE_AAI_IMAGE))
      return TAMSEL_STATUS_NIC_PKG_INVALID_TRAILER;
    if (e.Attribute & NVM_ATTR_TRAILER) return TAMSEL_STATUS_NIC_PKG_TRAILER_NOT_FOUND;
    return 0;
  }
  if (verify && niciNvmCrc32(data, n - 4) != LeGet32(w.Data, n - 4)) return TAMSEL_STATUS_NIC_INVALID_CHECKSUM;
  e.Attribute |= NVM_ATTR_TRAILER;
  return 0;
}

bool SkipsFirstPass(const PackageWriterItem& w) {
  const uint16_t t = w.Record.Entry.Type;
  return w.Record.Directive == PKG_DIRECTIVE_REMOVE || t == NVM_TYPE_SBI_IMAGE || t == NVM_TYPE_SRT_IMAGE ||
         t == NVM_TYPE_CRT_IMAGE || t == NVM_TYPE_CRT2_IMAGE || t == NVM_TYPE_SRT2_IMAGE;
}

uint64_t Pad4(uint64_t n) { return (n + 3) & ~uint64_t(3); }

}  // namespace

uint32_t niciPkgBuild(ConstByteSpan stream, std::vector<PackageWriterItem>& items, bool verify,
                      std::vector<uint8_t>* out, int32_t* failingItem) {
  int32_t unused;
  int32_t& failing = failingItem ? *failingItem : unused;
  failing = -1;
  out->clear();
  ConstByteSpan version, required;
  if (niciPkgFindProperty(stream, PKG_PROP_VERSION, &version) == 0 &&
      niciPkgFindProperty(stream, PKG_PROP_REQUIRES_INSTALLED, &required) == 0 && !PrerequisiteSound(version, required))
    return TAMSEL_STATUS_NIC_PKG_INVALID_PREREQUISITE;
  uint64_t count = 0, dataBytes = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    PackageWriterItem& w = items[i];
    if (w.Record.Entry.Type == 0) continue;
    ++count;
    dataBytes += Pad4(w.Data.size());
    if (SkipsFirstPass(w)) continue;
    uint32_t status = CheckWriterItem(w, verify);
    if (status != 0) {
      failing = int32_t(i);
      return status;
    }
  }
  const uint64_t dataStart = PKG_HEADER_SIZE + stream.size() + PKG_MANIFEST_SIZE + PKG_ITEM_SIZE * count;
  const uint64_t total = dataStart + dataBytes + 4;
  if (count > PKG_MAX_ITEMS || total > PKG_MAX_FILE_SIZE) return TAMSEL_STATUS_NIC_PKG_INVALID_LENGTH_PARAM;
  out->assign(size_t(total), 0);
  ByteSpan b(*out);
  LePut32(b, PKG_HDR_MAGIC, PKG_MAGIC);
  LePut32(b, PKG_HDR_TRAILER_LENGTH, 4);
  LePut32(b, PKG_HDR_MANIFEST_OFFSET, uint32_t(PKG_HEADER_SIZE + stream.size()));
  if (!stream.empty()) memcpy(b.data() + PKG_HEADER_SIZE, stream.data(), stream.size());
  const size_t manifest = PKG_HEADER_SIZE + stream.size();
  LePut32(b, manifest + PKG_MAN_MAGIC, PKG_MANIFEST_MAGIC);
  LePut32(b, manifest + PKG_MAN_HEADER_LENGTH, PKG_MANIFEST_SIZE);
  LePut32(b, manifest + PKG_MAN_ITEM_COUNT, uint32_t(count));
  LePut32(b, manifest + PKG_MAN_DESCRIPTION_LENGTH, PKG_DESCRIPTION_FIELD);
  LePut32(b, manifest + PKG_MAN_FIXED_LENGTH, PKG_FIXED_FIELD);
  size_t record = manifest + PKG_MANIFEST_SIZE;
  uint64_t data = dataStart;
  for (size_t i = 0; i < items.size(); ++i) {
    PackageWriterItem& w = items[i];
    NvmDirEntry& e = w.Record.Entry;
    if (e.Type == 0) continue;
    failing = int32_t(i);
    if (w.Record.Directive != PKG_DIRECTIVE_REMOVE && e.ItemLength == 0) return TAMSEL_STATUS_NIC_PKG_ZERO_LENGTH_ITEM;
    e.DataLength = uint32_t(w.Data.size());
    if (e.ItemLength < e.DataLength) return TAMSEL_STATUS_NIC_PKG_INVALID_DATA_LENGTH;
    if (w.Data.empty()) {
      e.Offset = 0;
      e.CheckSum = 0;
    } else {
      e.Offset = uint32_t(data);
      e.CheckSum = niciNvmCrc32(w.Data.data(), w.Data.size());
      memcpy(b.data() + data, w.Data.data(), w.Data.size());
      data += Pad4(w.Data.size());
    }
    b[record + PKG_ITEM_DIRECTIVE] = w.Record.Directive;
    const size_t text = strnlen(w.Record.Description, PKG_ITEM_DESCRIPTION_SIZE);
    memcpy(b.data() + record + PKG_ITEM_DESCRIPTION, w.Record.Description, text);
    niciNvmEncodeDirEntry(e, b.data() + record + PKG_ITEM_FIXED);
    record += PKG_ITEM_SIZE;
  }
  failing = -1;
  LePut32(b, size_t(data), niciNvmCrc32(b.data(), size_t(data)));
  return 0;
}

uint32_t niciPkgWriteFile(const char* fileName, ConstByteSpan stream, std::vector<PackageWriterItem>& items,
                          bool verify, int32_t* failingItem, std::string* fileError) {
  std::vector<uint8_t> bytes;
  uint32_t status = niciPkgBuild(stream, items, verify, &bytes, failingItem);
  if (status != 0) return status;
  HostOutputFile result;
  if (!HostWriteOutputFileOwnerOnly(fileName, bytes.data(), bytes.size(), &result)) {
    if (fileError != nullptr) *fileError = HostFileErrorText(result);
    return TAMSEL_STATUS_NIC_FILE_WRITE_FAILURE;
  }
  return 0;
}

// ---- Views ----

namespace {

// Version text of one kind from a record's data (which the caller has found within the package).
bool RecordVersion(ConstByteSpan data, const NvmDirEntry& e, uint32_t kind, std::string* text) {
  uint32_t offset = 0, length = 0;
  if (niciNvmVersionWindow(e, kind, &offset, &length) != 0 || !LeFits(data.size(), offset, length)) return false;
  NvmVersion v;
  if (niciNvmGetItemBufferVersion(e.Type, e.Attribute, kind, data.data() + offset, length, &v) != 0) return false;
  *text = niciNvmFormatVersion(v);
  return true;
}

std::string TypeShortName(uint16_t type) {
  const char* name = niciNvmDirTypeName(type);
  return name ? name : niciFormat("<%u>", type);
}

struct Describer {
  PackageDescription* View;
  void Row(const char* label, const std::string& value) {
    niciAppendf(&View->Text, "%-22s : %s\n", label, value.c_str());
    View->Fields.emplace_back(label, value);
  }
  void Sub(const char* label, const std::string& value) { niciAppendf(&View->Text, "%22s : %s\n", label, value.c_str()); }
};

// The firmware image header of a record's data (level 1 and above).
uint32_t DescribeBinHeader(ConstByteSpan d, Describer& out) {
  if (d.size() <= NVM_FW_HDR_MIN_LENGTH - 1) return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
  if (LeGet32(d, NVM_FW_HDR_MAGIC) != NVM_FW_HEADER_MAGIC) return TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE;
  const uint8_t flags = d[NVM_FW_HDR_FLAGS];
  std::string text;
  uint32_t num[4] = {d[NVM_FW_HDR_VERSION_NUM + 3], d[NVM_FW_HDR_VERSION_NUM + 2], d[NVM_FW_HDR_VERSION_NUM + 1],
                     d[NVM_FW_HDR_VERSION_NUM]};
  if (flags & NVM_FW_FLAG_EXTENDED) {
    const uint64_t ext = LeGet32(d, NVM_FW_HDR_EXT_OFFSET);
    if (!LeFits(d.size(), ext, NVM_FW_EXT_MIN_ROOM)) return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
    text = Text(d.subspan(size_t(ext) + NVM_FW_EXT_VERSION_TEXT, NVM_FW_EXT_VERSION_TEXT_LEN), NVM_FW_EXT_VERSION_TEXT_LEN);
    for (size_t i = 0; i < 4; ++i) num[i] = LeGet16(d, size_t(ext) + NVM_FW_EXT_VERSION_NUM + 2 * i);
  } else {
    text = Text(d.subspan(NVM_FW_HDR_VERSION_TEXT, NVM_FW_HDR_VERSION_TEXT_LEN), NVM_FW_HDR_VERSION_TEXT_LEN);
  }
  niciAppendf(&out.View->Text, "%22s\n", "BIN Header");
  out.Sub("Code Type", niciFormat("%u", d[NVM_FW_HDR_CODE_TYPE]));
  out.Sub("Device", niciFormat("%u", d[NVM_FW_HDR_DEVICE]));
  out.Sub("Media", niciFormat("%u", d[NVM_FW_HDR_MEDIA]));
  out.Sub("Flags", niciFormat("0x%02x", flags));
  if (!text.empty()) out.Sub("Version Str", text);
  out.Sub("Version Num", niciFormat("%u.%u.%u.%u", num[0], num[1], num[2], num[3]));
  return 0;
}

void DescribeRecord(ConstByteSpan pkg, uint32_t index, const PackageManifestItem& it, uint32_t detail,
                    Describer& out) {
  const NvmDirEntry& e = it.Entry;
  const char* description = niciNvmDirTypeDescription(e.Type);
  niciAppendf(&out.View->Text, "Item #%-3u %12s : %s (%u): %s\n", index + 1, "Type", TypeShortName(e.Type).c_str(),
              e.Type, description ? description : "");
  out.Sub("Ordinal", niciFormat("%u", e.Ordinal));
  out.Sub("Extension Flags", niciFormat("0x%04X %s", e.Extension, niciNvmExtensionText(e.Extension).c_str()));
  out.Sub("Attribute Flags", niciFormat("0x%04X %s", e.Attribute, niciNvmAttributeText(e.Attribute).c_str()));
  out.Sub("Location", niciFormat("%u bytes", e.Offset));
  out.Sub("Length", niciFormat("%u bytes", e.ItemLength));
  out.Sub("Data Length", niciFormat("%u bytes", e.DataLength));
  out.Sub("Checksum", niciFormat("0x%08X", e.CheckSum));
  out.Sub("Directive", niciFormat("%s (%u): %s", niciPkgDirectiveShortName(it.Directive), it.Directive,
                                  niciPkgDirectiveName(it.Directive)));
  if (it.Description[0] != 0 || detail >= 2) out.Sub("Item Description", it.Description);
}

}  // namespace

uint32_t niciPkgDescribe(ConstByteSpan pkg, uint32_t detail, int32_t typeFilter, PackageDescription* view) {
  Describer out{view};
  PackageHeader h;
  uint32_t status = HeaderOf(pkg, &h);
  if (status != 0) return status;
  ConstByteSpan stream = niciPkgPropertyStream(pkg);
  out.Row("Package File Length", niciFormat("%zu bytes", pkg.size()));
  if (detail >= 1) {
    out.Row("Trailer Length", niciFormat("%X bytes", h.TrailerLength));
    out.Row("Property Stream Length", niciFormat("%zu bytes", stream.size()));
  }
  if (!stream.empty() && detail >= 1) {
    const size_t used = niciPkgPropertyStreamLength(stream);
    out.Row("Property Stream Data", niciFormat("%zu bytes", used));
    std::vector<uint8_t> types = niciPkgPropertyTypes(stream);
    out.Row("Properties", niciFormat("%zu", types.size()));
    if (detail >= 2) {
      uint32_t n = 0;
      WalkStream(stream, [&](uint8_t t, ConstByteSpan v, size_t pos) {
        niciAppendf(&view->Text, "Property #%-3u %8s : %u\n", n++, "Type", t);
        niciAppendf(&view->Text, "%22s : %zu bytes\n", "Length", v.size());
        niciAppendf(&view->Text, "%22s : ", "Value");
        // A value that runs to the very end of the stream is not dumped.
        if (pos + PKG_PROP_VALUE + v.size() < stream.size())
          for (uint8_t byte : v) niciAppendf(&view->Text, "%02X ", byte);
        view->Text += "\n";
        return n < PKG_PROP_MAX_COUNT;
      });
    }
  }
  const auto text = [&](uint8_t type, const char* label) {
    ConstByteSpan v;
    if (niciPkgFindProperty(pkg, type, &v) == 0) out.Row(label, Text(v, v.size()));
  };
  const auto number = [&](uint8_t type, const char* label, size_t width, const char* format, bool nonZero) {
    ConstByteSpan v;
    uint64_t value = 0;
    if (niciPkgFindProperty(pkg, type, &v) != 0 || !LeReadWidth(v, 0, width, value)) return;
    if (width > 1 && v.size() != width) return;
    if (!nonZero || value != 0) out.Row(label, niciFormat(format, unsigned(value)));
  };
  text(PKG_PROP_DESCRIPTION, "Package Description");
  text(PKG_PROP_VERSION, "Package Version");
  uint32_t checksum = 0;
  if (niciPkgChecksum(pkg, &checksum) == 0) out.Row("Package Checksum", niciFormat("0x%08X", checksum));
  number(PKG_PROP_ORIGINAL_CHECKSUM, "Original Checksum", 4, "0x%08X", false);
  text(PKG_PROP_ORIGINAL_DESCRIPTION, "Original Description");
  text(PKG_PROP_ORIGINAL_VERSION, "Original Version");
  text(PKG_PROP_CREATED_BY, "Created By");
  text(PKG_PROP_CREATED_ON, "Created On");
  text(PKG_PROP_CREATED_WITH, "Created With");
  text(PKG_PROP_UPDATED_BY, "Updated By");
  text(PKG_PROP_UPDATED_ON, "Updated On");
  text(PKG_PROP_UPDATED_WITH, "Updated With");
  text(PKG_PROP_REQUIRES_INSTALLED, "Requires Installed-Pkg");
  ConstByteSpan ids;
  if (niciPkgFindProperty(pkg, PKG_PROP_DEVICE_IDS, &ids) == 0) {
    std::string list;
    for (uint16_t id : niciPkgSupportedDeviceIds(pkg)) niciAppendf(&list, "%04X ", id);
    out.Row("Supported Device IDs", list);
  }
  number(PKG_PROP_SUBSYS_VENDOR_ID, "Subsystem Vendor ID", 2, "%04X", false);
  number(PKG_PROP_SUBSYS_ID, "Subsystem ID", 2, "%04X", false);
  number(PKG_PROP_MIN_CHIP_REV, "Minimum Chip Revision", 1, "%02X", false);
  number(PKG_PROP_MAX_CHIP_REV, "Maximum Chip Revision", 1, "%02X", false);
  text(PKG_PROP_SUPPORTED_VRS, "Supported VRs");
  number(PKG_PROP_REQUIRE_ONBOARD_CFG, "Require Onboard config", 1, "%u", true);
  number(PKG_PROP_LIVE_PATCH, "LivePatch Pkg", 1, "%u", true);

  Layout l;
  status = LayoutOf(pkg, &l);
  if (status != 0) return status;
  if (detail >= 1) out.Row("Manifest Offset", niciFormat("%u bytes", h.ManifestOffset));
  out.Row("Manifest Items", niciFormat("%u", l.Manifest.ItemCount));
  if (l.Manifest.ItemCount > PKG_VIEW_MAX_ITEMS) return TAMSEL_STATUS_FAILED;
  if (typeFilter == 0 && detail == 0) return 0;
  for (uint32_t i = 0; i < l.Manifest.ItemCount; ++i) {
    PackageManifestItem it;
    DecodeRecord(pkg, l, i, &it);
    const NvmDirEntry& e = it.Entry;
    if (typeFilter > 0 && e.Type != uint32_t(typeFilter)) continue;
    DescribeRecord(pkg, i, it, detail, out);
    if (!LeFits(pkg.size(), e.Offset, e.DataLength)) return TAMSEL_STATUS_NIC_PKG_INVALID_DATA_LENGTH;
    ConstByteSpan data = pkg.subspan(e.Offset, e.DataLength);
    static const char* const kKinds[] = {"Version", "Secondary Version"};
    for (uint32_t kind = 0; kind < 2; ++kind) {
      std::string v;
      if (e.DataLength != 0 && RecordVersion(data, e, kind, &v)) out.Sub(kKinds[kind], v);
    }
    if (detail < 1 || e.DataLength == 0) continue;
    if (it.Directive == PKG_DIRECTIVE_PATCH) {
      view->Log += "{text}\n" + Text(data, data.size()) + "\n{/text}\n";
    } else if (niciNvmIsFirmwareImage(e.Type)) {
      status = DescribeBinHeader(data, out);
      if (status != 0)
        niciAppendf(&view->Errors, "Item #%u BIN Header: %s\n", i + 1, TamselStatusName(status).c_str());
    } else if (e.Type == NVM_TYPE_VPD && data.size() > 4) {
      niciAppendf(&view->Text, "VPD Image Version: %x\n", LeGet32(data, 0));
      niciVpdDisplay(data.data() + 4, data.size() - 4, detail, &view->Text);
    }
  }
  return 0;
}

uint32_t niciPkgDescribeFile(const char* fileName, uint32_t detail, int32_t typeFilter, PackageDescription* view) {
  NicPackage package;
  uint32_t status = readPackage(fileName, &package);
  if (status != 0) {
    niciAppendf(&view->Errors, "Package '%s' read error: %s\n", fileName, TamselStatusName(status).c_str());
    return status;
  }
  return niciPkgDescribe(package.Bytes(), detail, typeFilter, view);
}

uint32_t niciPkgListItems(ConstByteSpan pkg, const NvmListOptions& o, std::string* out,
                          std::vector<NvmListRecord>* records) {
  Layout l;
  uint32_t status = LayoutOf(pkg, &l);
  if (status != 0) return status;
  const int versionWidth = o.Detail >= 1 ? 40 : 16;
  std::string text;
  if (!o.Tab && o.Header) {
    niciAppendf(&text, "item %-*s ord.ext    data/length  attr %-*s", 22, "type", versionWidth, "version");
    if (o.Detail >= 2) text += "  chksum ";
    if (o.Detail >= 1) text += " install_directive    item_description";
    text += "\n";
  }
  const uint32_t count = std::min(l.Manifest.ItemCount, PKG_LIST_MAX_ITEMS);
  uint32_t number = 0;
  for (uint32_t i = 0; i < count; ++i) {
    PackageManifestItem it;
    DecodeRecord(pkg, l, i, &it);
    const NvmDirEntry& e = it.Entry;
    if (!niciNvmListSelects(e, o.TypeFilter)) continue;
    std::string versions;
    if (!LeFits(pkg.size(), e.Offset, e.DataLength)) {
      LibDebug("item %u has invalid location/length (loc=0x%x len=0x%x flen=0x%x), skipping version parse\n", i,
               e.Offset, e.DataLength, unsigned(pkg.size()));
    } else if (e.DataLength != 0) {
      for (uint32_t kind = 0; kind <= o.Detail; ++kind) {
        std::string v;
        if (!RecordVersion(pkg.subspan(e.Offset, e.DataLength), e, kind, &v)) break;
        versions += (versions.empty() ? "" : ", ") + v;
      }
    }
    const std::string name = TypeShortName(e.Type);
    if (o.Tab) {
      niciAppendf(&text, "%u\t%s\t%d\t%hX\t%u\t%u\t%hX\t%s", number, name.c_str(), e.Ordinal, e.Extension, e.DataLength,
                  e.ItemLength, e.Attribute, versions.c_str());
      if (o.Detail >= 2) niciAppendf(&text, "\t%08X", e.CheckSum);
      if (o.Detail >= 1) niciAppendf(&text, "\t%s\t%s", niciPkgDirectiveShortName(it.Directive), it.Description);
    } else {
      niciAppendf(&text, "%4u %-*s ", number, 22, name.c_str());
      niciAppendf(&text, " %3d.%-4hX%7u/%-7u %04hX", e.Ordinal, e.Extension, e.DataLength, e.ItemLength, e.Attribute);
      niciAppendf(&text, " %-*s", versionWidth, versions.c_str());
      if (o.Detail >= 2) niciAppendf(&text, " %08X", e.CheckSum);
      if (o.Detail >= 1) niciAppendf(&text, " %-20s %s", niciPkgDirectiveShortName(it.Directive), it.Description);
    }
    text += "\n";
    ++number;
    if (records != nullptr) {
      NvmListRecord r;
      r.Name = name.substr(0, 24);
      r.OrdExt = niciFormat("%3d.%-4hX", e.Ordinal, e.Extension);
      r.Lengths = niciFormat("%7u/%-7u", e.DataLength, e.ItemLength);
      r.Attribute = niciFormat("%04hX", e.Attribute);
      r.Version = versions;
      r.CheckSum = niciFormat("%08X", e.CheckSum);
      r.Offset = niciFormat("%08X", e.Offset);
      r.Description = it.Description;
      records->push_back(r);
    }
  }
  if (!o.Quiet && out != nullptr) *out += text;
  return 0;
}
