#include "sim/sim_package.h"

#include <algorithm>
#include <cstdio>

#include "sim/nvm_image.h"
#include "sim/nvm_items.h"
#include "sim/sim_bytes.h"

namespace sim {
namespace {

constexpr uint8_t DIRECTIVE_PATCH = 4;
// Bounds the record table, so (d + f) * count stays below 2^43 and cannot overflow 64 bits even
// with 32-bit lengths from the file.
constexpr uint32_t MAX_ITEMS = 1024;

// The property stream from 12 must end (type 0 or its last entry) at or before the manifest.
bool PropertiesSound(std::span<const uint8_t> pkg, uint64_t manifest, uint64_t end) {
  // The caller has checked that manifest lies within the file, so the type byte at any pos below
  // it can be read. An entry that crosses the manifest leaves the loop with pos > manifest and
  // fails.
  uint64_t pos = PkgHeader::SIZE;
  while (pos < manifest) {
    if (Get8(pkg, size_t(pos) + PkgProperty::TYPE) == 0) return true;
    if (!Fits(end, pos, PkgProperty::VALUE)) return false;
    pos += PkgProperty::VALUE + Get16(pkg, size_t(pos) + PkgProperty::LENGTH);
    if (pos > end) return false;
  }
  return pos <= manifest;
}

}  // namespace

// Fills items with views into pkg, not copies, so pkg must outlive them. On failure items may hold
// the records read so far; use it only when the result is true.
bool PkgRead(std::span<const uint8_t> pkg, std::vector<PkgItem>& items, int64_t& bad) {
  bad = -1;
  items.clear();
  if (pkg.size() < PkgHeader::SIZE || Get32(pkg, PkgHeader::MAGIC) != PKG_MAGIC) return false;
  const uint64_t trailer = Get32(pkg, PkgHeader::TRAILER_LENGTH), manifest = Get32(pkg, PkgHeader::MANIFEST_OFFSET);
  if (manifest < PkgHeader::SIZE || manifest > pkg.size() || pkg.size() - manifest < trailer) return false;
  const uint64_t end = pkg.size() - trailer;
  if (!PropertiesSound(pkg, manifest, end)) return false;
  if (!Fits(end, manifest, PkgManifest::SIZE) || Get32(pkg, size_t(manifest) + PkgManifest::MAGIC) != PKG_MANIFEST_MAGIC)
    return false;
  const uint64_t headerLength = Get32(pkg, size_t(manifest) + PkgManifest::HEADER_LENGTH);
  const uint64_t count = Get32(pkg, size_t(manifest) + PkgManifest::ITEM_COUNT);
  const uint64_t d = Get32(pkg, size_t(manifest) + PkgManifest::DESCRIPTION_LENGTH);
  const uint64_t f = Get32(pkg, size_t(manifest) + PkgManifest::FIXED_LENGTH);
  if (headerLength < PkgManifest::SIZE || !Fits(end, manifest, headerLength)) return false;
  const uint64_t first = manifest + headerLength;
  // With no records the two lengths do not matter; otherwise a record needs a directive byte and
  // all of the fixed fields read below.
  if (count > 0 && (d < 1 || f < PkgFixedField::SIZE || count > MAX_ITEMS)) return false;
  // The first record that does not fit before the trailer is the one at fault.
  for (uint64_t i = 0; i < count; ++i) {
    // bad is set before the tests of each record, so every early return in the loop names the
    // right one, and goes back to -1 after it.
    bad = int64_t(i);
    if (!Fits(end, first + (d + f) * i, d + f)) return false;
  }
  bad = -1;
  const uint64_t recordsEnd = first + (d + f) * count;
  struct Span {
    uint64_t At, Length;
    int64_t Record;
  };
  std::vector<Span> spans;
  for (uint64_t i = 0; i < count; ++i) {
    bad = int64_t(i);
    const size_t at = size_t(first + (d + f) * i), x = size_t(at + d);
    namespace F = PkgFixedField;
    PkgItem it;
    it.Directive = Get8(pkg, at + PkgRecord::DIRECTIVE);
    it.Type = Get16(pkg, x + F::TYPE);
    it.Ordinal = Get16(pkg, x + F::ORDINAL);
    it.Extension = Get16(pkg, x + F::EXTENSION);
    it.Attribute = Get16(pkg, x + F::ATTRIBUTE);
    it.ItemLength = Get32(pkg, x + F::ITEM_LENGTH);
    const uint64_t location = Get32(pkg, x + F::DATA_LOCATION), dataLength = Get32(pkg, x + F::DATA_LENGTH);
    if (it.Directive > DIRECTIVE_PATCH || it.Type == 0 || dataLength > it.ItemLength) return false;
    // A record without data, such as a removal, skips these tests: its location and CRC are
    // ignored and Data stays empty.
    if (dataLength != 0) {
      if (location < recordsEnd || !Fits(end, location, dataLength)) return false;
      it.Data = pkg.subspan(size_t(location), size_t(dataLength));
      if (Crc32(it.Data) != Get32(pkg, x + F::CRC)) return false;
      spans.push_back({location, dataLength, int64_t(i)});
    }
    items.push_back(it);
  }
  // Sorting by start, then length, puts identical ranges side by side, so comparing neighbours is
  // enough to find an overlap.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    return a.At != b.At ? a.At < b.At : a.Length < b.Length;
  });
  for (size_t i = 1; i < spans.size(); ++i) {
    const Span &p = spans[i - 1], &s = spans[i];
    // Records may share one identical range. Otherwise record 0 at 100 with length 50 and record 2
    // at 120 clash, since 120 < 150, and the later record, 2, is reported.
    if (s.At < p.At + p.Length && !(s.At == p.At && s.Length == p.Length)) {
      bad = std::max(s.Record, p.Record);
      return false;
    }
  }
  bad = -1;
  // Checked last, so a faulty record is named in preference to the package. The CRC covers the
  // bytes before the trailer, and a trailer under four bytes has no room for one.
  if (trailer >= 4 && Crc32(pkg.first(size_t(end))) != Get32(pkg, pkg.size() - 4)) return false;
  return true;
}

// Usable on a package that PkgRead would reject: the manifest offset is clamped to the file size,
// and the walk stops at the first entry that does not fit. Type 0 ends the stream, so it cannot be
// looked up.
std::string PkgPropertyText(std::span<const uint8_t> pkg, uint8_t type) {
  if (pkg.size() < PkgHeader::SIZE || Get32(pkg, PkgHeader::MAGIC) != PKG_MAGIC) return {};
  const uint64_t manifest = std::min<uint64_t>(Get32(pkg, PkgHeader::MANIFEST_OFFSET), pkg.size());
  uint64_t pos = PkgHeader::SIZE;
  while (Fits(manifest, pos, PkgProperty::VALUE) && Get8(pkg, size_t(pos) + PkgProperty::TYPE) != 0) {
    const uint64_t length = Get16(pkg, size_t(pos) + PkgProperty::LENGTH), value = pos + PkgProperty::VALUE;
    if (!Fits(manifest, value, length)) break;
    if (Get8(pkg, size_t(pos) + PkgProperty::TYPE) == type) {
      auto v = pkg.subspan(size_t(value), size_t(length));
      return std::string(v.begin(), std::find(v.begin(), v.end(), uint8_t(0)));
    }
    pos = value + length;
  }
  return {};
}

namespace {

constexpr uint16_t DIR_VORN_PATCH = 3, DIR_VORN_BOOT = 4, DIR_MBA = 6, DIR_VORN_QRIX = 18, DIR_SBI = 61,
                   DIR_SRT = 62, DIR_CRT = 63;
constexpr uint16_t DIR_SRT_LIVE_PATCH = 78, DIR_CRT_LIVE_PATCH = 79, DIR_VORN_LIVE_PATCH = 83;
constexpr uint16_t ATTR_TRAILER = 0x10;

// A live patch as the firmware takes it from the host: "KLP1", the version packed a.b.c.d
// (little-endian) and the code.
std::vector<uint8_t> LivePatchImage(const uint8_t v[4], uint8_t fill) {
  const uint8_t head[8] = {'K', 'L', 'P', '1', v[3], v[2], v[1], v[0]};
  std::vector<uint8_t> image(256, fill);
  std::copy(head, head + sizeof head, image.begin());
  return image;
}

struct BuildItem {
  uint8_t Directive;
  uint16_t Type;
  uint16_t Attribute;
  std::vector<uint8_t> Data;
  // Room the item takes in flash, not the size of Data; PkgRead refuses a record whose data is
  // longer.
  uint32_t ItemLength;
  const char* Description;
};

// Appends type, 16-bit little-endian length and value. Text gets no terminating NUL, as the length
// marks its end.
void PutProperty(std::vector<uint8_t>& s, uint8_t type, std::span<const uint8_t> value) {
  s.push_back(type);
  s.push_back(uint8_t(value.size()));
  s.push_back(uint8_t(value.size() >> 8));
  s.insert(s.end(), value.begin(), value.end());
}
void PutProperty(std::vector<uint8_t>& s, uint8_t type, const std::string& text) {
  PutProperty(s, type, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}
void PutProperty16(std::vector<uint8_t>& s, uint8_t type, uint16_t v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  PutProperty(s, type, b);
}

// Next multiple of to, which must not be zero: RoundUp(8193, 4096) is 12288.
uint32_t RoundUp(uint64_t n, uint64_t to) { return uint32_t((n + to - 1) / to * to); }

bool ParseVersion(const std::string& text, uint8_t v[4]) {
  unsigned n[4];
  char extra;
  if (sscanf(text.c_str(), "%u.%u.%u.%u%c", &n[0], &n[1], &n[2], &n[3], &extra) != 4 || n[0] > 255 || n[1] > 255 ||
      n[2] > 255 || n[3] > 255)
    return false;
  for (int i = 0; i < 4; ++i) v[i] = uint8_t(n[i]);
  return true;
}

}  // namespace

// Every error return comes before out is cleared, so a failed call leaves the caller's bytes as
// they were.
bool PkgBuildForAdapter(const SimAdapter& a, const PkgBuildOptions& o, std::vector<uint8_t>& out,
                        std::string& error) {
  uint8_t v[4] = {a.FwVersion[0], a.FwVersion[1], uint8_t(a.FwVersion[2] + 1), a.FwVersion[3]};
  if (!o.Version.empty() && !ParseVersion(o.Version, v)) {
    error = "--version needs four numbers 0-255, e.g. 230.0.156.0";
    return false;
  }
  uint8_t patch[4] = {};
  if (!o.LivePatch.empty() && !ParseVersion(o.LivePatch, patch)) {
    error = "--livepatch needs four numbers 0-255, e.g. 230.0.155.2";
    return false;
  }
  char version[32];
  snprintf(version, sizeof version, "%u.%u.%u.%u", v[0], v[1], v[2], v[3]);

  std::vector<uint8_t> stream;
  PutProperty(stream, PkgProperty::DESCRIPTION, "Korvane " + a.Model + " firmware package");
  PutProperty(stream, PkgProperty::VERSION, version);
  PutProperty16(stream, PkgProperty::DEVICE_IDS, a.DeviceId);
  PutProperty16(stream, PkgProperty::SUBSYS_VENDOR_ID, a.SubsysVendorId);
  PutProperty16(stream, PkgProperty::SUBSYS_ID, a.SubsysId);
  PutProperty(stream, PkgProperty::CREATED_BY, "velmar-sim");
  PutProperty(stream, PkgProperty::CREATED_ON, "2026-12-01 00:00:00Z");
  PutProperty(stream, PkgProperty::CREATED_WITH, "velmar-sim package");

  std::vector<BuildItem> items;
  if (a.Generation >= 5) {
    items.push_back({0, DIR_SBI, 0, NvmSecureImage(1, 8192), 16384, "Secure boot image"});
    items.push_back({0, DIR_SRT, 0, NvmSecureImage(2, 16384), 32768, "Secure runtime image"});
    items.push_back({0, DIR_CRT, 0, NvmSecureImage(3, 16384), 32768, "Common runtime image"});
    // Starts at 1 to pass over the secure boot image, which is given no version here.
    for (size_t i = 1; i < items.size(); ++i) NvmSetSecureImageVersion(items[i].Data, v);
  } else {
    items.push_back({0, DIR_VORN_BOOT, 0, NvmFirmwareImage(5, v, 8192), 16384, "Boot firmware"});
    items.push_back({0, DIR_VORN_PATCH, 0, NvmFirmwareImage(21, v, 4096), 8192, "Boot patch"});
    items.push_back({0, DIR_VORN_QRIX, 0, NvmFirmwareImage(5, v, 4096), 8192, "Management firmware"});
  }
  if (!o.LivePatch.empty()) {
    if (a.Generation >= 5) {
      items.push_back({0, DIR_CRT_LIVE_PATCH, 0, LivePatchImage(patch, 0xC1), 4096, "Common firmware live patch"});
      items.push_back({0, DIR_SRT_LIVE_PATCH, 0, LivePatchImage(patch, 0x5E), 4096, "Secure firmware live patch"});
    } else {
      items.push_back({0, DIR_VORN_LIVE_PATCH, 0, LivePatchImage(patch, 0xB0), 4096, "Firmware live patch"});
    }
  }
  items.push_back({0, DIR_MBA, ATTR_TRAILER, NvmExpansionRomItem(v, 4096), 8192, "Boot agent"});

  const uint64_t dataStart = PkgHeader::SIZE + stream.size() + PkgManifest::SIZE +
                             (PkgRecord::D + PkgRecord::F) * items.size();
  // Expected file size, counting four bytes for the trailer.
  uint64_t total = dataStart + 4;
  for (const auto& it : items) total += RoundUp(it.Data.size(), 4);
  if (o.Size > total) {
    // The main image grows by what is missing, in whole words so no padding is needed.
    BuildItem& main = items[a.Generation >= 5 ? 1 : 0];
    const uint64_t grown = main.Data.size() + RoundUp(o.Size - total, 4);
    if (grown > 0x3FFFFFFF) {
      error = "--size is too large";
      return false;
    }
    // The image is built anew at the larger size, so its version has to be set again. ItemLength
    // follows to stay at or above the data length: 20000 bytes give 20480.
    main.Data = a.Generation >= 5 ? NvmSecureImage(2, size_t(grown)) : NvmFirmwareImage(5, v, size_t(grown));
    if (a.Generation >= 5) NvmSetSecureImageVersion(main.Data, v);
    main.ItemLength = RoundUp(grown, 4096);
  }

  out.clear();
  out.resize(PkgHeader::SIZE);
  Put32(out, PkgHeader::MAGIC, PKG_MAGIC);
  Put32(out, PkgHeader::TRAILER_LENGTH, 4);
  Put32(out, PkgHeader::MANIFEST_OFFSET, PkgHeader::SIZE + stream.size());
  out.insert(out.end(), stream.begin(), stream.end());
  const size_t manifest = out.size();
  // All records are reserved as zeros before any data is appended, so their positions are fixed
  // and fields not written below, such as the ordinal, read 0.
  out.resize(manifest + PkgManifest::SIZE + (PkgRecord::D + PkgRecord::F) * items.size(), 0);
  Put32(out, manifest + PkgManifest::MAGIC, PKG_MANIFEST_MAGIC);
  Put32(out, manifest + PkgManifest::HEADER_LENGTH, PkgManifest::SIZE);
  Put32(out, manifest + PkgManifest::ITEM_COUNT, items.size());
  Put32(out, manifest + PkgManifest::DESCRIPTION_LENGTH, PkgRecord::D);
  Put32(out, manifest + PkgManifest::FIXED_LENGTH, PkgRecord::F);
  for (size_t i = 0; i < items.size(); ++i) {
    const BuildItem& it = items[i];
    const size_t at = manifest + PkgManifest::SIZE + (PkgRecord::D + PkgRecord::F) * i, x = at + PkgRecord::D;
    const size_t location = out.size();
    out.insert(out.end(), it.Data.begin(), it.Data.end());
    // Padding comes after the data and counts in neither its length nor its CRC.
    out.resize(RoundUp(out.size(), 4), 0);
    namespace F = PkgFixedField;
    Put8(out, at + PkgRecord::DIRECTIVE, it.Directive);
    PutText(out, at + PkgRecord::DESCRIPTION, PkgRecord::D - PkgRecord::DESCRIPTION - 1, it.Description);
    Put16(out, x + F::TYPE, it.Type);
    Put16(out, x + F::ATTRIBUTE, it.Attribute);
    Put32(out, x + F::DATA_LOCATION, location);
    Put32(out, x + F::ITEM_LENGTH, it.ItemLength);
    Put32(out, x + F::DATA_LENGTH, it.Data.size());
    Put32(out, x + F::CRC, Crc32(it.Data));
  }
  const auto seal = [&] {
    Put32(out, out.size() - 4, Crc32(std::span<const uint8_t>(out).first(out.size() - 4)));
  };
  out.resize(out.size() + 4, 0);
  // Header and manifest damage is done before sealing, so the package checksum still matches and
  // the check that fails is the intended one.
  switch (o.Corrupt) {
    case PkgCorruption::None: break;
    case PkgCorruption::Header: Put8(out, PkgHeader::MAGIC + 3, 'X'); break;
    case PkgCorruption::Manifest: {
      // The last record's data is said to run past the end of the file.
      const size_t x = manifest + PkgManifest::SIZE + (PkgRecord::D + PkgRecord::F) * (items.size() - 1) + PkgRecord::D;
      // Only four bytes lie between this location and the trailer, so PkgRead fails on the last
      // record, 3 in a generation 6 package without live patches.
      Put32(out, x + PkgFixedField::DATA_LOCATION, out.size() - 8);
      break;
    }
    case PkgCorruption::Crc: break;
  }
  seal();
  // Flipped after sealing: the records still pass and only the package checksum fails, with bad at
  // -1.
  if (o.Corrupt == PkgCorruption::Crc) out[out.size() - 1] ^= 0xFF;
  if (o.Pldm) {
    // Identifier, revision 1, header size, a zero time stamp, an 8-bit component bitmap, an empty
    // ASCII version string, then the CRC-32 of all before it.
    constexpr size_t H = 40;
    std::vector<uint8_t> w(H, 0);
    std::copy(std::begin(PKG_PLDM_ID), std::end(PKG_PLDM_ID), w.begin());
    Put8(w, PkgPldm::REVISION, 1);
    Put16(w, PkgPldm::HEADER_SIZE, H);
    Put16(w, 32, 8);
    Put8(w, 34, 1);
    Put32(w, H - 4, Crc32(std::span<const uint8_t>(w).first(H - 4)));
    // Locations inside the package still count from its own header, so in the wrapped file they
    // are 40 bytes short until the wrapper is taken off.
    out.insert(out.begin(), w.begin(), w.end());
  }
  return true;
}

}  // namespace sim
