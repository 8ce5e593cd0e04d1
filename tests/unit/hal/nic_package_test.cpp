// POSIX-only: FIFOs and POSIX temporary folders.
#ifndef _WIN32
// Package files: reading, verification, properties, the adapter match, views and the writer.
// Packages are built here from the format itself (literal offsets), not from the library's
// layout constants, so a slip in either shows up as a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "nvm_fixtures.h"
#include "sim/sim_package.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/update/nic_package.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Takes a pointer and a length, where nvmtest::Crc starts at the front of a vector, so a range
// inside a built package can be checksummed. The start value 0 gives the plain zlib CRC-32.
uint32_t Crc(const uint8_t* p, size_t n) { return static_cast<uint32_t>(crc32(0L, p, static_cast<uInt>(n))); }

// One record to be written. The tests fill it by position, as in {1, 40, 0, 0, 0, 1024, data,
// "shared"}, so the order of the fields matters. ItemLength is chosen freely, while the data
// length and the checksum are taken from Data in Build; an empty Data makes a record without data.
struct Rec {
  uint8_t Directive = 0;
  uint16_t Type = 0, Ordinal = 0, Extension = 0, Attribute = 0;
  uint32_t ItemLength = 0;
  Bytes Data;
  std::string Description;
};

// A package as the format describes it: header, properties, "Man0" with D = 64 and F = 24,
// records, data each padded to 4, a 4-byte CRC trailer.
struct Pkg {
  // Written in the order they were added. Adding a type twice writes it twice, since nothing here
  // looks for duplicates.
  std::vector<std::pair<uint8_t, Bytes>> Props;
  // The index in this list is the record number that the checks report as failing.
  std::vector<Rec> Recs;

  // The text is stored without a closing zero; its length is carried by the property entry.
  static Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
  // Returns the package itself so that calls can be chained.
  Pkg& Prop(uint8_t type, const Bytes& value) {
    Props.emplace_back(type, value);
    return *this;
  }
  Pkg& Prop(uint8_t type, const std::string& value) { return Prop(type, Text(value)); }

  Bytes Build() const {
    Bytes stream;
    for (const auto& [t, v] : Props) {
      stream.push_back(t);
      stream.push_back(uint8_t(v.size()));
      stream.push_back(uint8_t(v.size() >> 8));
      stream.insert(stream.end(), v.begin(), v.end());
    }
    Bytes b(12, 0);
    b.reserve(12 + stream.size() + 20 + 88 * Recs.size());  // GCC 12 misreads the growth of a small vector
    memcpy(b.data(), "PKG0", 4);
    LePut32(b, 4, 4);
    LePut32(b, 8, uint32_t(12 + stream.size()));
    b.insert(b.end(), stream.begin(), stream.end());
    size_t man = b.size();
    b.resize(man + 20 + 88 * Recs.size(), 0);
    memcpy(b.data() + man, "Man0", 4);
    LePut32(b, man + 4, 20);
    LePut32(b, man + 8, uint32_t(Recs.size()));
    LePut32(b, man + 12, 64);
    LePut32(b, man + 16, 24);
    for (size_t i = 0; i < Recs.size(); ++i) {
      const Rec& r = Recs[i];
      size_t at = man + 20 + 88 * i;
      uint32_t location = 0;
      if (!r.Data.empty()) {
        location = uint32_t(b.size());
        b.insert(b.end(), r.Data.begin(), r.Data.end());
        b.resize((b.size() + 3) & ~size_t(3), 0);
      }
      b[at] = r.Directive;
      memcpy(b.data() + at + 1, r.Description.data(), std::min<size_t>(r.Description.size(), 63));
      LePut16(b, at + 64, r.Type);
      LePut16(b, at + 66, r.Ordinal);
      LePut16(b, at + 68, r.Extension);
      LePut16(b, at + 70, r.Attribute);
      LePut32(b, at + 72, location);
      LePut32(b, at + 76, r.ItemLength);
      LePut32(b, at + 80, uint32_t(r.Data.size()));
      LePut32(b, at + 84, r.Data.empty() ? 0 : Crc(r.Data.data(), r.Data.size()));
    }
    b.resize(b.size() + 4);
    Seal(b);
    return b;
  }
  // Puts the package CRC right again after a change to the bytes before the trailer.
  static void Seal(Bytes& b) { LePut32(b, b.size() - 4, Crc(b.data(), b.size() - 4)); }
  static size_t Manifest(const Bytes& b) { return LeGet32(b, 8); }
  static size_t Record(const Bytes& b, size_t i) { return Manifest(b) + 20 + 88 * i; }
};

// A repeatable pattern that depends on the seed: Filler(5, 1) gives 1, 32, 63, 94, 125. Different
// seeds give data with different contents.
Bytes Filler(size_t n, uint8_t seed) {
  Bytes d(n);
  for (size_t i = 0; i < n; ++i) d[i] = uint8_t(i * 31 + seed);
  return d;
}

// A typical package: version and device properties, a firmware image, a config block, a
// record without data.
Pkg Typical() {
  Pkg p;
  p.Prop(1, "Adapter firmware").Prop(9, "230.0.160.0").Prop(2, Bytes{0x50, 0x17, 0x51, 0x17});
  // The image ends in a CRC of its own, apart from the item checksum that Build puts in the
  // record, so this item can fail in two separate ways.
  p.Recs.push_back({0, 4, 0, 0, 0, 8192, nvmtest::FirmwareImage(5, 230, 0, 160, 0, "230.0.160.0", 512), "boot"});
  // 200 bytes of data in an item length of 1024. The two must differ for the case that lowers the
  // item length below the data length.
  p.Recs.push_back({1, 40, 0, 0, 0, 1024, Filler(200, 7), "shared"});
  // Ordinal 1, no data and length 0. Directive 3 is what makes the zero length acceptable: the
  // same record with directive 0 is refused.
  p.Recs.push_back({3, 41, 1, 0, 0, 0, {}, "gone"});
  return p;
}

// Lets a test leave out the failing index when only the status matters; the local then takes the
// value.
uint32_t Verify(const Bytes& b, int32_t* failing = nullptr) {
  int32_t f;
  return qelpkgVerify(b, failing ? failing : &f);
}

TEST(Package, TypicalPackageReadsAndVerifies) {
  Bytes b = Typical().Build();
  // Starts at a value the check would not report, so the -1 expected below must really have been
  // written.
  int32_t failing = 7;
  EXPECT_EQ(Verify(b, &failing), 0u);
  EXPECT_EQ(failing, -1);
  uint32_t count = 0;
  ASSERT_EQ(qelpkgGetItemCount(b, &count), 0u);
  EXPECT_EQ(count, 3u);
  std::vector<PackageManifestItem> items;
  // Starts at record 1 and asks for up to 10, more than are left. The result is the two remaining
  // records and no error.
  ASSERT_EQ(qelpkgGetItems(b, 1, 10, &items), 0u);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].Entry.Type, 40);
  EXPECT_EQ(items[0].Directive, 1);
  EXPECT_STREQ(items[0].Description, "shared");
  // The record without data reports offset 0.
  EXPECT_EQ(items[1].Entry.Offset, 0u);
  PackageManifestItem found;
  uint32_t index = 0;
  // The lookup goes by type, ordinal and extension together. Ordinal 1 finds record 2, and the
  // same type with ordinal 0 is not found.
  ASSERT_EQ(qelpkgFindItem(b, 41, 1, 0, &found, &index), 0u);
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(qelpkgFindItem(b, 41, 0, 0, &found), TAMSEL_STATUS_NIC_PKG_ITEM_NOT_FOUND);
  EXPECT_EQ(niciPkgPropertyText(b, 9), "230.0.160.0");
  // The property bytes 50 17 51 17 are two 16-bit numbers, low byte first.
  EXPECT_EQ(niciPkgSupportedDeviceIds(b), (std::vector<uint16_t>{0x1750, 0x1751}));
  EXPECT_FALSE(niciPkgIsLivePatch(b));
  PackageFileInfo info;
  ASSERT_EQ(niciQelPackageGetFileInformation(b, &info), 0u);
  EXPECT_EQ(info.Version, "230.0.160.0");
  EXPECT_EQ(info.Description, "Adapter firmware");
  char crc[16];
  // The reported checksum is the package CRC from the trailer, as eight upper-case hex digits
  // after 0x.
  snprintf(crc, sizeof crc, "0x%08X", LeGet32(b, b.size() - 4));
  EXPECT_EQ(info.Checksum, crc);
}

// Each case damages a typical package in one way; the package CRC is put right afterwards
// unless the case is about it, so the check at fault is the one that answers.
TEST(Package, VerificationRefusesEachFault) {
  struct Case {
    const char* What;
    std::function<void(Pkg&)> Edit;      // on the description
    std::function<void(Bytes&)> Damage;  // on the bytes, then resealed
    uint32_t Status;
    int32_t Failing;
    bool Reseal = true;
  };
  // Position of byte off within record i. The offsets used below are 0 for the directive, 72 for
  // the data location, 76 for the item length, 80 for the data length and 84 for the item
  // checksum.
  const auto rec = [](Bytes& b, size_t i, size_t off) { return Pkg::Record(b, i) + off; };
  // Some numbers follow from the layout, with the manifest at 52, data from 336 and the trailer at
  // 1048. A first property of length 40 would end at 12 + 3 + 40 = 55, three bytes inside the
  // manifest. With a count of 40, records 0 to 10 end by 1040 and record 11 would end at 1128,
  // hence failing index 11. The overlap case moves record 1 to 344, inside record 0's 336 to 848.
  // The patch case also breaks the item checksum, so it shows that the directive is judged first.
  const Case cases[] = {
      {"wrong package checksum", nullptr, [](Bytes& b) { b[b.size() - 1] ^= 1; }, TAMSEL_STATUS_NIC_INVALID_CHECKSUM,
       -1, false},
      {"trailer length 0 needs no checksum", nullptr,
       [](Bytes& b) { LePut32(b, 4, 0), b[b.size() - 1] ^= 1; }, 0, -1, false},
      {"bad magic", nullptr, [](Bytes& b) { b[0] = 'X'; }, TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER, -1},
      {"manifest offset past the trailer", nullptr, [](Bytes& b) { LePut32(b, 8, uint32_t(b.size() - 2)); },
       TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER, -1},
      {"property running past the trailer", nullptr, [](Bytes& b) { LePut16(b, 13, 0xFFF0); },
       TAMSEL_STATUS_NIC_PKG_INVALID_PROP_STREAM, -1},
      {"property running into the manifest", nullptr, [](Bytes& b) { LePut16(b, 13, 40); },
       TAMSEL_STATUS_NIC_PKG_INVALID_PROP_STREAM, -1},
      {"required version equal to its own", [](Pkg& p) { p.Prop(20, "230.0.160.0"); }, nullptr,
       TAMSEL_STATUS_NIC_PKG_INVALID_PREREQUISITE, -1},
      {"required version higher", [](Pkg& p) { p.Prop(20, "230.0.160.1"); }, nullptr,
       TAMSEL_STATUS_NIC_PKG_INVALID_PREREQUISITE, -1},
      {"required version lower", [](Pkg& p) { p.Prop(20, "230.0.159.9"); }, nullptr, 0, -1},
      {"manifest magic", nullptr, [](Bytes& b) { b[Pkg::Manifest(b)] = 'X'; },
       TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE, -1},
      {"manifest header length inside the header", nullptr, [](Bytes& b) { LePut32(b, Pkg::Manifest(b) + 4, 8); },
       TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, -1},
      {"item count beyond the file", nullptr, [](Bytes& b) { LePut32(b, Pkg::Manifest(b) + 8, 0x00FFFFFF); },
       TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, -1},
      {"records running into the trailer", nullptr, [](Bytes& b) { LePut32(b, Pkg::Manifest(b) + 8, 40); },
       TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, 11},  // the first record that does not fit
      {"fixed field shorter than an entry", nullptr, [](Bytes& b) { LePut32(b, Pkg::Manifest(b) + 16, 8); },
       TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, -1},
      {"D and F both 0", nullptr, [](Bytes& b) { LePut32(b, Pkg::Manifest(b) + 12, 0), LePut32(b, Pkg::Manifest(b) + 16, 0); },
       TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, -1},
      {"data past the file", nullptr, [&](Bytes& b) { LePut32(b, rec(b, 1, 72), uint32_t(b.size() - 100)); },
       TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, 1},
      {"data length wrapping around", nullptr, [&](Bytes& b) { LePut32(b, rec(b, 1, 80), 0xFFFFFFF0); },
       TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, 1},
      {"data over the records", nullptr, [&](Bytes& b) { LePut32(b, rec(b, 1, 72), uint32_t(Pkg::Record(b, 0))); },
       TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, 1},
      {"data overlapping another item's", nullptr,
       [&](Bytes& b) { LePut32(b, rec(b, 1, 72), LeGet32(b, rec(b, 0, 72)) + 8); },
       TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST, 1},
      {"patch of a firmware image", nullptr, [&](Bytes& b) { b[rec(b, 0, 0)] = 4, b[rec(b, 0, 84)] ^= 1; },
       TAMSEL_STATUS_NIC_PKG_INVALID_DIRECTIVE, 0},
      {"zero length to install", nullptr, [&](Bytes& b) { b[rec(b, 2, 0)] = 0; },
       TAMSEL_STATUS_NIC_PKG_ZERO_LENGTH_ITEM, 2},
      {"length below data length", nullptr, [&](Bytes& b) { LePut32(b, rec(b, 1, 76), 100); },
       TAMSEL_STATUS_NIC_PKG_INVALID_DATA_LENGTH, 1},
      {"item checksum", nullptr, [&](Bytes& b) { b[rec(b, 1, 84)] ^= 1; }, TAMSEL_STATUS_NIC_INVALID_CHECKSUM, 1},
      {"firmware image with a bad last word", nullptr,
       [&](Bytes& b) {
         // Breaks the CRC inside the image and then corrects the item checksum over the changed
         // data. Without that correction the item checksum would fail first and the image's own
         // check would not be reached.
         size_t at = LeGet32(b, rec(b, 0, 72)), n = LeGet32(b, rec(b, 0, 80));
         b[at + n - 1] ^= 1;
         LePut32(b, rec(b, 0, 84), Crc(b.data() + at, n));
       },
       TAMSEL_STATUS_NIC_INVALID_CHECKSUM, 0},
      {"duplicate item", [](Pkg& p) { p.Recs.push_back({1, 40, 0, 0, 0, 1024, Filler(100, 9), ""}); }, nullptr,
       TAMSEL_STATUS_NIC_PKG_DUPLICATE_ITEM, 3},
      {"same item under another directive", [](Pkg& p) { p.Recs.push_back({2, 40, 0, 0, 0, 1024, Filler(100, 9), ""}); },
       nullptr, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Pkg p = Typical();
    // A case sets either Edit or Damage and leaves the other null, and calling an empty
    // std::function throws. Edit has to run before Build, and Damage works on the finished bytes.
    if (c.Edit) c.Edit(p);
    Bytes b = p.Build();
    if (c.Damage) c.Damage(b);
    // Cases that only edit the description are resealed as well, which changes nothing because
    // Build has already sealed them.
    if (c.Reseal) Pkg::Seal(b);
    int32_t failing = 99;
    // The second call only supplies the status name for the failure message.
    EXPECT_EQ(Verify(b, &failing), c.Status) << TamselStatusName(Verify(b));
    EXPECT_EQ(failing, c.Failing);
  }
}

// The counterpart of the overlap case above: two items may share exactly the same range, while a
// range that overlaps another only in part is refused.
TEST(Package, TwoRecordsMayNameTheSameData) {
  Bytes b = Typical().Build();
  // Record 2 becomes another instance of the config block, pointing at record 1's data.
  for (size_t off : {72u, 76u, 80u, 84u}) LePut32(b, Pkg::Record(b, 2) + off, LeGet32(b, Pkg::Record(b, 1) + off));
  // The record came with directive 3. It now installs data like the others, and as type 41 with
  // ordinal 1 it does not count as a duplicate of record 1.
  b[Pkg::Record(b, 2)] = 0;
  Pkg::Seal(b);
  EXPECT_EQ(Verify(b), 0u);
}

TEST(Package, PldmWrapperIsStrippedOnlyWithItsChecksum) {
  Bytes inner = Typical().Build();
  // The wrapper is 40 bytes: 16 bytes of identifier, a byte set to 1, its own length at 17, zeros,
  // and at 36 the CRC of the 36 bytes before it. The package follows directly.
  Bytes wrapped(40, 0);
  const uint8_t id[16] = {0xf0, 0x18, 0x87, 0x8c, 0xcb, 0x7d, 0x49, 0x43, 0x98, 0x00, 0xa0, 0x2f, 0x05, 0x9a, 0xca, 0x02};
  memcpy(wrapped.data(), id, 16);
  wrapped[16] = 1;
  LePut16(wrapped, 17, 40);
  LePut32(wrapped, 36, Crc(wrapped.data(), 36));
  wrapped.insert(wrapped.end(), inner.begin(), inner.end());

  std::string dir = Host().TempDirectory() + "/velmar-pkg-XXXXXX";
  // mkdtemp replaces the XXXXXX in place, so dir holds the real name from here on.
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  std::string file = dir + "/wrapped.pkg";
  ASSERT_TRUE(HostWriteOutputFile(file.c_str(), wrapped.data(), wrapped.size()));
  NicPackage pkg;
  ASSERT_EQ(readPackage(file.c_str(), &pkg), 0u);
  // Start is where the package begins in the file as read, and Bytes() gives the part from there,
  // without the wrapper.
  EXPECT_EQ(pkg.Start, 40u);
  EXPECT_EQ(Bytes(pkg.Bytes().begin(), pkg.Bytes().end()), inner);
  EXPECT_EQ(Verify(Bytes(pkg.Bytes().begin(), pkg.Bytes().end())), 0u);

  // The package behind the wrapper is still sound, so the refusal can come only from the wrapper's
  // checksum.
  wrapped[20] ^= 1;  // inside the wrapper's checked bytes
  ASSERT_TRUE(HostWriteOutputFile(file.c_str(), wrapped.data(), wrapped.size()));
  EXPECT_EQ(readPackage(file.c_str(), &pkg), TAMSEL_STATUS_NIC_INVALID_CHECKSUM);
  // The same object held a good package from the read before; a failed read must not leave that
  // one behind.
  EXPECT_TRUE(pkg.File.empty());

  const struct {
    const char* Name;
    Bytes Content;
    uint32_t Status;
  } files[] = {
      {"empty.pkg", {}, TAMSEL_STATUS_NIC_INVALID_LENGTH},
      {"short.pkg", Bytes{'P', 'K', 'G', '0'}, TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER},
  };
  for (const auto& f : files) {
    std::string path = dir + "/" + f.Name;
    ASSERT_TRUE(HostWriteOutputFile(path.c_str(), f.Content.data(), f.Content.size()));
    EXPECT_EQ(readPackage(path.c_str(), &pkg), f.Status) << f.Name;
  }
  EXPECT_EQ(readPackage((dir + "/missing.pkg").c_str(), &pkg), TAMSEL_STATUS_FILE_OPEN_FAILED);
  // A directory gets the same answer as a missing file.
  EXPECT_EQ(readPackage(dir.c_str(), &pkg), TAMSEL_STATUS_FILE_OPEN_FAILED);
  // A FIFO (which would block) and a device are not read; a file above the bound is refused
  // before any of it is read (a sparse file, so it takes no room).
  ASSERT_EQ(mkfifo((dir + "/fifo.pkg").c_str(), 0600), 0);
  EXPECT_EQ(readPackage((dir + "/fifo.pkg").c_str(), &pkg), TAMSEL_STATUS_FILE_OPEN_FAILED);
  EXPECT_EQ(readPackage("/dev/zero", &pkg), TAMSEL_STATUS_FILE_OPEN_FAILED);
  const std::string big = dir + "/big.pkg";
  ASSERT_TRUE(HostWriteOutputFile(big.c_str(), "PKG0", 4));
  // One byte above the limit, the smallest size that has to be refused.
  ASSERT_EQ(truncate(big.c_str(), off_t(PKG_MAX_FILE_SIZE) + 1), 0);
  EXPECT_EQ(readPackage(big.c_str(), &pkg), TAMSEL_STATUS_NIC_INVALID_FILE_SIZE);
  EXPECT_TRUE(pkg.File.empty());
  for (const char* name : {"wrapped.pkg", "empty.pkg", "short.pkg", "fifo.pkg", "big.pkg"})
    unlink((dir + "/" + name).c_str());
  // rmdir removes only an empty directory, so the files have to be unlinked first.
  rmdir(dir.c_str());
}

TEST(Package, PropertySetKeepsOrMovesTheEntry) {
  // The zeros after the last entry are free space. The buffer keeps its 32 bytes throughout, and
  // entries move only within it.
  Bytes stream(32, 0);
  uint32_t stored = 0;
  ASSERT_EQ(niciPkgSetPropertyText(stream, 9, "1.2.3.4", &stored), 0u);
  ASSERT_EQ(niciPkgSetPropertyText(stream, 1, "abc"), 0u);
  // Shorter: same place, old length kept, zero padded.
  ASSERT_EQ(niciPkgSetPropertyText(stream, 9, "9.9", &stored), 0u);
  // The stored length stays 7 although the new text has three characters; the reported value is
  // the length kept in the entry and not that of the text passed in.
  EXPECT_EQ(stored, 7u);
  EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 10), (Bytes{9, 7, 0, '9', '.', '9', 0, 0, 0, 0}));
  // Longer: removed and appended after "abc".
  ASSERT_EQ(niciPkgSetPropertyText(stream, 9, "10.20.30.40", &stored), 0u);
  EXPECT_EQ(stored, 11u);
  // The order shows the move: type 9 was set first and now stands behind type 1.
  EXPECT_EQ(niciPkgPropertyTypes(stream), (std::vector<uint8_t>{1, 9}));
  EXPECT_EQ(niciPkgPropertyText(stream, 9), "10.20.30.40");
  // "abc" takes 3 + 3 bytes and the version 3 + 11, 20 in all. Byte 20, checked next, must be zero
  // so that nothing of the older entries is left behind the last one.
  EXPECT_EQ(niciPkgPropertyStreamLength(stream), 6u + 14u);
  EXPECT_EQ(stream[20], 0);
  // The entry would need 3 + 21 = 24 bytes and only 12 are free.
  EXPECT_EQ(niciPkgSetPropertyText(stream, 5, "too long for the rest"), TAMSEL_STATUS_NIC_INSUFFICIENT_SPACE);
  // 0x10000 is one more than the 16-bit length field can hold. The value would not fit in the
  // stream either, so this also shows that the length is judged before the space.
  EXPECT_EQ(niciPkgSetProperty(stream, 5, Bytes(0x10000, 1)), TAMSEL_STATUS_NIC_PKG_INVALID_PROP_LENGTH);
  // Neither refused call has left a part of property 5 behind.
  EXPECT_EQ(niciPkgPropertyText(stream, 5), "");
}

TEST(Package, MatchTakesIdsRevisionsAndSubsystem) {
  // Device ids 0x1750 and 0x1751, chip revisions 2 to 5, subsystem vendor 0x1C28 and subsystem
  // 0x0201, with the 16-bit values stored low byte first.
  Bytes b = Pkg()
                .Prop(2, Bytes{0x50, 0x17, 0x51, 0x17})
                .Prop(3, Bytes{2})
                .Prop(4, Bytes{5})
                .Prop(10, Bytes{0x28, 0x1C})
                .Prop(11, Bytes{0x01, 0x02})
                .Build();
  // In order: vendor, device, subsystem vendor, subsystem, chip revision, and whether the
  // subsystem is known. Each case below changes a copy of this matching adapter. With the last
  // value false, a wrong subsystem id no longer counts against it.
  PackageDeviceIdentity good{0x1C28, 0x1751, 0x1C28, 0x0201, 3, true};
  const struct {
    const char* What;
    std::function<void(PackageDeviceIdentity&)> Change;
    uint32_t Status;
  } cases[] = {
      {"matching adapter", [](PackageDeviceIdentity&) {}, 0},
      {"other device id", [](PackageDeviceIdentity& i) { i.DeviceId = 0x1752; }, TAMSEL_STATUS_NIC_UNSUPPORTED_DEVICE_ID},
      {"chip revision below", [](PackageDeviceIdentity& i) { i.ChipRevision = 1; }, TAMSEL_STATUS_NIC_UNSUPPORTED_CHIP_REV},
      {"chip revision above", [](PackageDeviceIdentity& i) { i.ChipRevision = 6; }, TAMSEL_STATUS_NIC_UNSUPPORTED_CHIP_REV},
      {"other subsystem vendor", [](PackageDeviceIdentity& i) { i.SubsysVendorId = 1; },
       TAMSEL_STATUS_NIC_UNSUPPORTED_SUBSYS_VENDOR},
      {"other subsystem", [](PackageDeviceIdentity& i) { i.SubsysId = 1; }, TAMSEL_STATUS_NIC_UNSUPPORTED_SUBSYS_ID},
      {"subsystem unknown", [](PackageDeviceIdentity& i) { i.SubsysId = 1, i.SubsysKnown = false; }, 0},
  };
  for (const auto& c : cases) {
    PackageDeviceIdentity id = good;
    c.Change(id);
    EXPECT_EQ(niciPkgMatchDevice(b, id), c.Status) << c.What;
  }
  // Without properties every adapter matches.
  EXPECT_EQ(niciPkgMatchDevice(Pkg().Build(), {0x1C28, 0x9999, 1, 2, 200, true}), 0u);
}

TEST(Package, WriterPlacesDataAndTheReaderAgrees) {
  // The two entries fill 20 of the 64 bytes. The writer keeps the zero rest as well, so the
  // manifest lies at 12 + 64 = 76.
  Bytes stream(64, 0);
  ASSERT_EQ(niciPkgSetPropertyText(stream, 9, "1.2.3.5"), 0u);
  // Property 20 is the required version and must be lower than the package's own in property 9;
  // the end of this test makes them equal and expects a refusal.
  ASSERT_EQ(niciPkgSetPropertyText(stream, 20, "1.2.3.4"), 0u);
  Bytes five = Filler(5, 1), eight = Filler(8, 2);
  std::vector<PackageWriterItem> items(4);
  // Item 2 has type 0, so the third record in the file is item 3, with type 42 and no data.
  const uint16_t types[] = {40, 41, 0, 42};
  const uint32_t lengths[] = {64, 64, 64, 64};
  const uint8_t directives[] = {0, 0, 0, 3};
  for (size_t i = 0; i < 4; ++i) {
    items[i].Record = {};
    items[i].Record.Directive = directives[i];
    items[i].Record.Entry.Type = types[i];
    items[i].Record.Entry.ItemLength = lengths[i];
  }
  items[0].Data = five;
  items[1].Data = eight;
  strcpy(items[1].Record.Description, "eight");
  Bytes out;
  int32_t failing = 5;
  ASSERT_EQ(niciPkgBuild(stream, items, true, &out, &failing), 0u);
  EXPECT_EQ(failing, -1);
  // x is 12 + 64 + 20 + 264 = 360, the end of the records. The first item's 5 bytes are padded to
  // 8, so the second starts at 368 and ends at 376, and with the trailer the file has 380 bytes.
  const size_t x = 12 + 64 + 20 + 3 * 88;  // a type-0 record is left out
  EXPECT_EQ(LeGet32(out, 12 + 64 + 8), 3u);
  EXPECT_EQ(LeGet32(out, 12 + 64 + 20 + 72), x);
  EXPECT_EQ(LeGet32(out, 12 + 64 + 20 + 88 + 72), x + 8);
  EXPECT_EQ(LeGet32(out, 12 + 64 + 20 + 176 + 72), 0u);
  EXPECT_EQ(Bytes(out.begin() + x + 5, out.begin() + x + 8), (Bytes{0, 0, 0}));
  EXPECT_EQ(out.size(), x + 16 + 4);
  EXPECT_EQ(LeGet32(out, out.size() - 4), Crc(out.data(), out.size() - 4));
  EXPECT_EQ(Verify(out), 0u);
  PackageManifestItem r;
  ASSERT_EQ(qelpkgFindItem(out, 41, 0, 0, &r), 0u);
  EXPECT_STREQ(r.Description, "eight");
  // The items were passed without a checksum; the writer computes it over the data alone.
  EXPECT_EQ(r.Entry.CheckSum, Crc(eight.data(), eight.size()));

  // The writer's own refusals name the record.
  const struct {
    const char* What;
    std::function<void(std::vector<PackageWriterItem>&)> Change;
    uint32_t Status;
    int32_t Failing;
  } refusals[] = {
      {"zero length", [](auto& v) { v[1].Record.Entry.ItemLength = 0; }, TAMSEL_STATUS_NIC_PKG_ZERO_LENGTH_ITEM, 1},
      {"data above length", [](auto& v) { v[1].Record.Entry.ItemLength = 4; }, TAMSEL_STATUS_NIC_PKG_INVALID_DATA_LENGTH, 1},
      {"patch of a versioned type", [](auto& v) { v[0].Record.Entry.Type = 4, v[0].Record.Directive = 4; },
       TAMSEL_STATUS_NIC_PKG_INVALID_DIRECTIVE, 0},
      {"firmware image without its header", [](auto& v) { v[0].Record.Entry.Type = 4; },
       TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE, 0},
      {"trailer component without a trailer", [](auto& v) { v[0].Record.Entry.Type = 6; },
       TAMSEL_STATUS_NIC_PKG_INVALID_TRAILER, 0},
      {"trailer flag without a trailer", [](auto& v) { v[0].Record.Entry.Attribute = 0x10; },
       TAMSEL_STATUS_NIC_PKG_TRAILER_NOT_FOUND, 0},
  };
  for (const auto& c : refusals) {
    // Every refusal starts from a fresh copy of the accepted list, so only the one change can be
    // the cause.
    std::vector<PackageWriterItem> changed = items;
    c.Change(changed);
    EXPECT_EQ(niciPkgBuild(stream, changed, true, &out, &failing), c.Status) << c.What;
    EXPECT_EQ(failing, c.Failing) << c.What;
  }
  Bytes same(64, 0);
  ASSERT_EQ(niciPkgSetPropertyText(same, 9, "1.2.3.4"), 0u);
  ASSERT_EQ(niciPkgSetPropertyText(same, 20, "1.2.3.4"), 0u);
  EXPECT_EQ(niciPkgBuild(same, items, true, &out, &failing), TAMSEL_STATUS_NIC_PKG_INVALID_PREREQUISITE);
}

TEST(Package, WriterSetsTheTrailerFlagOfAComponentWithATrailer) {
  // A payload of 300 bytes followed by the 32-byte trailer, which names directory type 6, the same
  // type the record gets below.
  Bytes component = nvmtest::TrailerComponent(300, 6, 1, {1, 2, 3, 4});
  std::vector<PackageWriterItem> items(1);
  // Clears the attribute too, so the 0x10 found at the end was set by the writer.
  items[0].Record = {};
  items[0].Record.Entry.Type = 6;
  items[0].Record.Entry.ItemLength = 4096;
  items[0].Data = component;
  Bytes out;
  int32_t failing;
  // An empty property stream is accepted, and without versions there is no prerequisite to
  // compare.
  ASSERT_EQ(niciPkgBuild({}, items, true, &out, &failing), 0u);
  PackageManifestItem r;
  ASSERT_EQ(qelpkgFindItem(out, 6, 0, 0, &r), 0u);
  EXPECT_EQ(r.Entry.Attribute & 0x10, 0x10);
  EXPECT_EQ(Verify(out), 0u);
}

TEST(Package, ViewsShowThePackageAndItsRecords) {
  Pkg p = Typical();
  p.Prop(10, Bytes{0x28, 0x1C});
  Bytes b = p.Build();
  PackageDescription view;
  ASSERT_EQ(niciPkgDescribe(b, 1, -1, &view), 0u);
  // Each line is looked for anywhere in the text, not within one item. Items are numbered from 1
  // in the view, so "Item #1" is record 0, while the directive line with the value 1 belongs to
  // the "shared" record, the only one with that directive.
  for (const char* line : {"Package Version        : 230.0.160.0", "Supported Device IDs   : 1750 1751 ",
                           "Subsystem Vendor ID    : 1C28", "Manifest Items         : 3",
                           "Item #1           Type : vornBoot (4): Vorn Boot Firmware", "             Directive : Replace (1): Replace-If-Present",
                           "               Version : 230.0.160.0", "            BIN Header", "           Version Num : 230.0.160.0"})
    EXPECT_NE(view.Text.find(line), std::string::npos) << line << "\n" << view.Text;
  // The same facts are also returned as key and value pairs, and the version must be the same
  // there as in the text.
  bool hasVersion = false;
  for (const auto& [key, value] : view.Fields) hasVersion |= key == "Package Version" && value == "230.0.160.0";
  EXPECT_TRUE(hasVersion);
  // Level 0 without a filter stops after the package fields.
  PackageDescription brief;
  ASSERT_EQ(niciPkgDescribe(b, 0, 0, &brief), 0u);
  EXPECT_EQ(brief.Text.find("Item #"), std::string::npos);

  std::string list;
  std::vector<NvmListRecord> records;
  NvmListOptions o;
  o.Detail = 1;
  ASSERT_EQ(niciPkgListItems(b, o, &list, &records), 0u);
  // The record without data is listed as well.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].Version, "230.0.160.0, 230.0.160.0");  // kinds 0 and 1
  EXPECT_EQ(records[1].Description, "shared");
  EXPECT_NE(list.find("install_directive    item_description"), std::string::npos);
  EXPECT_NE(list.find(" Replace              shared"), std::string::npos) << list;
}

// The simulator writes and checks packages with code of its own; both sides must agree on every
// package either writes, sound or damaged.
TEST(Package, SimulatorAndProgramAgreeOnEachOthersPackages) {
  sim::SimTestHost host("default");
  for (const std::string& name : host.AdapterNames()) {
    SCOPED_TRACE(name);
    const sim::SimAdapter& a = *host.Adapter(name);
    const struct {
      sim::PkgCorruption Corrupt;
      bool Pldm;
      uint32_t Status;
    } kinds[] = {
        {sim::PkgCorruption::None, false, 0},
        {sim::PkgCorruption::None, true, 0},
        {sim::PkgCorruption::Crc, false, TAMSEL_STATUS_NIC_INVALID_CHECKSUM},
        {sim::PkgCorruption::Manifest, false, TAMSEL_STATUS_NIC_PKG_INVALID_MANIFEST},
        {sim::PkgCorruption::Header, true, TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER},
    };
    // The damaged header is tried inside a wrapper, where stripping must still succeed: the
    // wrapper is judged by its own checksum, and the fault shows only when the package is
    // verified.
    for (const auto& k : kinds) {
      sim::PkgBuildOptions o;
      o.Corrupt = k.Corrupt;
      o.Pldm = k.Pldm;
      o.Version = "231.1.2.3";
      Bytes file;
      std::string error;
      ASSERT_TRUE(sim::PkgBuildForAdapter(a, o, file, error)) << error;
      // Starts at 99 so that the 0 expected for an unwrapped file must have been written by the
      // call.
      size_t start = 99;
      ASSERT_EQ(niciPkgStripPldm(file, &start), 0u);
      EXPECT_EQ(start, k.Pldm ? 40u : 0u);
      Bytes pkg(file.begin() + long(start), file.end());
      EXPECT_EQ(Verify(pkg), k.Status) << int(k.Corrupt);
      std::vector<sim::PkgItem> items;
      int64_t bad;
      EXPECT_EQ(sim::PkgRead(pkg, items, bad), k.Status == 0) << int(k.Corrupt);
      // A damaged package has nothing more to compare once both sides have refused it.
      if (k.Status != 0) continue;
      EXPECT_EQ(niciPkgPropertyText(pkg, 9), "231.1.2.3");
      EXPECT_EQ(niciPkgMatchDevice(pkg, {a.VendorId, a.DeviceId, a.SubsysVendorId, a.SubsysId, a.Revision, true}), 0u);
      // Relies on the simulator's package not listing the id one above the adapter's own.
      EXPECT_EQ(niciPkgMatchDevice(pkg, {a.VendorId, uint16_t(a.DeviceId + 1), a.SubsysVendorId, a.SubsysId, 0, true}),
                TAMSEL_STATUS_NIC_UNSUPPORTED_DEVICE_ID);
    }
  }
  // The program's writer output passes the simulator's check, and its damaged forms do not.
  Bytes out = Typical().Build();
  std::vector<sim::PkgItem> items;
  int64_t bad;
  ASSERT_TRUE(sim::PkgRead(out, items, bad));
  EXPECT_EQ(items.size(), 3u);
  // Moves record 1's data 8 bytes into record 0's, to 344 within 336 to 848. Sealing afterwards
  // keeps the package CRC right, so the overlap is the fault that the simulator must find and pin
  // on record 1.
  LePut32(out, Pkg::Record(out, 1) + 72, LeGet32(out, Pkg::Record(out, 0) + 72) + 8);
  Pkg::Seal(out);
  EXPECT_FALSE(sim::PkgRead(out, items, bad));
  EXPECT_EQ(bad, 1);
}

}  // namespace
#endif  // _WIN32
