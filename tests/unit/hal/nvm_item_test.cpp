// Directory records, item integrity checks and version extraction on in-memory items.
#include <gtest/gtest.h>

#include <cstring>

#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"
#include "tamsel_lib/hal/nic/nvm/nvm_item_check.h"
#include "tamsel_lib/hal/nic/nvm/nvm_listing.h"
#include "tamsel_lib/hal/nic/nvm/nvm_versions.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "unit/hal/nvm_fixtures.h"

using namespace nvmtest;

// The library parser needs just the 24 record bytes of the last entry inside the block, while the
// strict check wants the full stride. With 41 entries of 100 bytes the last record ends at 40 *
// 100 + 24 = 4024, which fits in 4096.
TEST(NvmDirectory, BlockGeometryLibraryAndCommandLineRules) {
  std::vector<uint8_t> block(4096, 0);
  NvmDirEntry entries[100];
  // 41 entries of 100 bytes: the last 24-byte record still fits the block.
  EXPECT_EQ(0u, niciNvmParseDirBlock(block.data(), block.size(), 41, 100, 100, entries));
  std::string message;
  // The same geometry fails here because 41 * 100 = 4100 is over 4096.
  EXPECT_EQ(1u, niciNvmCheckDirGeometryStrict(41, 100, &message));
  EXPECT_EQ("Nvm directory entrySize 100/count 41 incompatible with 4096 byte buffer", message);
  EXPECT_EQ(1u, niciNvmCheckDirGeometryStrict(0, 24, &message));
  EXPECT_EQ("Nvm get directory information failed. Number of Directories < 1", message);

  // One entry more starts at 41 * 100 = 4100, already past the block.
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_ITEMS_EXCEED_LIMIT, niciNvmParseDirBlock(block.data(), 4096, 42, 100, 100, entries));
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_ITEMS_EXCEED_LIMIT, niciNvmParseDirBlock(block.data(), 4096, 3, 0, 100, entries));
  // 101 records of 24 bytes take 2424 bytes and fit the block, so this refusal comes from the
  // caller's array of 100 entries.
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_ITEMS_EXCEED_LIMIT, niciNvmParseDirBlock(block.data(), 4096, 101, 24, 100, entries));
}

// The record is four little-endian u16 fields followed by four little-endian u32 fields, 24 bytes
// in all. Encoding the decoded entry must give back identical bytes, so a field that is moved or
// resized on one side alone fails here.
TEST(NvmDirectory, EntryWireLayoutRoundTrip) {
  const uint8_t wire[24] = {0x05, 0, 0x01, 0, 0x02, 0, 0x10, 0, 0x00, 0x20, 0, 0,
                            0x00, 0x10, 0, 0, 0x80, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
  NvmDirEntry e;
  niciNvmDecodeDirEntry(wire, &e);
  EXPECT_EQ(5, e.Type);
  EXPECT_EQ(1, e.Ordinal);
  EXPECT_EQ(2, e.Extension);
  EXPECT_EQ(0x10, e.Attribute);
  EXPECT_EQ(0x2000u, e.Offset);
  EXPECT_EQ(0x1000u, e.ItemLength);
  EXPECT_EQ(0x80u, e.DataLength);
  EXPECT_EQ(0x12345678u, e.CheckSum);
  uint8_t back[24];
  niciNvmEncodeDirEntry(e, back);
  EXPECT_EQ(0, memcmp(wire, back, 24));
  // A label is the type name, then ordinal and extension. Type 23 has no name, so the label falls
  // back to the bare number and the list name to "Unknown[23]".
  EXPECT_EQ("VPD:1.2", niciNvmItemLabel(e));
  e.Type = 23;
  EXPECT_EQ("23:1.2", niciNvmItemLabel(e));
  EXPECT_EQ("Unknown[23]", niciNvmDirTypeListName(23));
  EXPECT_EQ("Update ", niciNvmExtensionText(2));
  // 0x11 combines the no-checksum bit 0x01 and the trailer bit 0x10. Each word carries its own
  // trailing space, so texts can be joined without a separator.
  EXPECT_EQ("No-Chksum Trailer ", niciNvmAttributeText(0x11));
}

// Names match without regard to case. Having a display name does not make a type acceptable as
// input: the listing name and the parser are tested apart for code 112.
TEST(NvmDirectory, TypeNamesFromTheCommandLine) {
  uint16_t code = 0;
  EXPECT_EQ(0u, niciNvmDirTypeFromName("vpd", &code));
  EXPECT_EQ(5, code);
  EXPECT_EQ(0u, niciNvmDirTypeFromName("PTRACECAPTUREEGRESS", &code));
  EXPECT_EQ(111, code);
  // Code 112 has a name for listings but is not accepted as an item to read or write.
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND, niciNvmDirTypeFromName("antiRollback", &code));
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND, niciNvmDirTypeFromName("unused", &code));
  EXPECT_STREQ("antiRollback", niciNvmDirTypeName(112));
  EXPECT_EQ(nullptr, niciNvmDirTypeDescription(112));
}

// Ranges are half open: big covers 0x2000 up to but not including 0x5000, so an item starting at
// 0x5000 is a neighbour. The check must hold in both argument orders, because comparing just the
// end points of one item misses the case where it encloses the other.
TEST(NvmDirectory, OverlapIncludesAnItemInsideAnother) {
  NvmDirEntry big{5, 0, 0, 0, 0x2000, 0x3000, 0, 0};
  NvmDirEntry inside{6, 0, 0, 0, 0x3000, 0x100, 0, 0};
  NvmDirEntry after{7, 0, 0, 0, 0x5000, 0x100, 0, 0};
  NvmDirEntry deleted{0, 0, 0, 0, 0x3000, 0x100, 0, 0};
  EXPECT_TRUE(niciNvmEntriesOverlap(big, inside));
  EXPECT_TRUE(niciNvmEntriesOverlap(inside, big));
  EXPECT_FALSE(niciNvmEntriesOverlap(big, after));  // touching ends do not overlap
  // This entry has the same range as the one inside, but type 0 marks a free directory slot, which
  // occupies nothing.
  EXPECT_FALSE(niciNvmEntriesOverlap(big, deleted));
}

// 0xCBF43926 is the published check value for these nine digits; a change of polynomial, bit
// order, start value or final inversion would alter it.
TEST(NvmItemCheck, Crc32IsTheIeeeCheckValue) {
  const char* text = "123456789";
  EXPECT_EQ(0xCBF43926u, niciNvmCrc32(reinterpret_cast<const uint8_t*>(text), 9));
}

TEST(NvmItemCheck, FamiliesAndTheirFaults) {
  // Each case builds an entry whose CRC matches Data, optionally damages one byte, and may then
  // renew the entry CRC. Renewing it lets the damage get past the entry check, so the item
  // family's own check has to report it.
  struct Case {
    const char* Name;
    uint16_t Type;
    std::vector<uint8_t> Data;
    uint16_t Attribute;
    int Corrupt;  // byte to flip after the entry CRC was taken, -1 none
    bool FixEntryCrc;
    uint32_t Expected;
  };
  std::vector<uint8_t> fw = FirmwareImage(5, 2, 1, 0, 7, "2.1.0.7");
  std::vector<uint8_t> fwWrongDevice = fw;
  fwWrongDevice[6] = 18;
  // The image is sealed again after the device byte changes; otherwise its own checksum would be
  // wrong too and the case would not isolate the device check.
  SealCrc(fwWrongDevice);
  std::vector<uint8_t> fwWrongCode = FirmwareImage(7, 1, 0, 0, 0, "x");  // code type 7 belongs in type 10
  std::vector<uint8_t> ccm = TrailerComponent(200, 19, 1, {1, 0, 2, 0});
  std::vector<uint8_t> ccmOtherType = TrailerComponent(200, 27, 1, {1, 0});
  std::vector<uint8_t> srt(128, 0);
  LePut32(srt, 0, 0xA5A5A5A5);
  // The SRT header has marker words at offsets 0 and 60. The SBI item carries the same header 256
  // bytes further in, so its second marker sits at 256 + 60 = 316, the byte damaged below.
  LePut32(srt, 60, 0x45F2D99A);
  std::vector<uint8_t> sbi(400, 0);
  LePut32(sbi, 256, 0xA5A5A5A5);
  LePut32(sbi, 316, 0x45F2D99A);
  std::vector<uint8_t> vpd = VpdItem();
  std::vector<uint8_t> vpdBad = vpd;
  // This change is made before Entry() takes its CRC, so the entry checksum agrees and the VPD's
  // internal checksum is what fails.
  vpdBad[10] ^= 1;
  std::vector<Case> cases = {
      {"firmware image", 4, fw, 0, -1, true, 0},
      {"firmware image in the patch type", 18, fw, 0, -1, true, 0},
      {"entry checksum mismatch", 4, fw, 0, 40, false, TAMSEL_STATUS_NIC_INVALID_CHECKSUM},
      {"image checksum mismatch", 4, fw, 0, 40, true, TAMSEL_STATUS_NIC_INVALID_CHECKSUM},
      {"wrong device byte", 4, fwWrongDevice, 0, -1, true, TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER},
      {"bad magic", 4, fw, 0, 0, true, TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE},
      {"code type in the wrong directory type", 4, fwWrongCode, 0, -1, true,
       TAMSEL_STATUS_NIC_NVM_INVALID_TYPE_PARAMETER},
      {"short firmware image", 4, std::vector<uint8_t>(20, 0), 0, -1, true, TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH},
      {"trailer component", 19, ccm, 0x10, -1, true, 0},
      {"trailer attribute missing", 19, ccm, 0, -1, true, TAMSEL_STATUS_NIC_NVM_TRAILER_NOT_FOUND},
      {"trailer for another type", 19, ccmOtherType, 0x10, -1, true, TAMSEL_STATUS_NIC_NVM_INVALID_TYPE_PARAMETER},
      {"trailer signature", 19, ccm, 0x10, int(ccm.size() - 8), true, TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE},
      {"SRT image is never checksummed by its entry", 62, srt, 0, -1, false, 0},
      {"SRT image without signature", 62, srt, 0, 61, false, TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE},
      {"SBI header at 256", 61, sbi, 0, -1, true, 0},
      {"SBI without signature", 61, sbi, 0, 316, true, TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE},
      {"VPD", 5, vpd, 0, -1, true, 0},
      {"VPD checksum", 5, vpdBad, 0, -1, true, TAMSEL_STATUS_NIC_INVALID_CHECKSUM},
      {"no-checksum attribute skips the CRC", 46, std::vector<uint8_t>(64, 1), 0x01, 3, false, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data = c.Data;
    // The entry must be built before the flip below, so that its CRC describes the undamaged
    // bytes. Taken afterwards, the stale-checksum case would pass verification.
    NvmDirEntry e = Entry(c.Type, data, c.Attribute);
    if (c.Corrupt >= 0) {
      // XOR with a single bit guarantees that the byte changes, whatever it held.
      data[c.Corrupt] ^= 0x40;
      if (c.FixEntryCrc) e.CheckSum = Crc(data, data.size());
    }
    EXPECT_EQ(c.Expected, niciVerifyItem(e, data.data(), data.size())) << c.Name;
  }
}

TEST(NvmItemCheck, LengthsFromTheDirectoryAreChecked) {
  std::vector<uint8_t> data(64, 0);
  NvmDirEntry e = Entry(46, data);
  // The item would reserve 32 bytes for 64 bytes of data.
  e.ItemLength = 32;
  EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, niciVerifyItem(e, data.data(), data.size()));
  e = Entry(46, data);
  e.DataLength = 65;  // more than the bytes handed in
  // Raising the item length to 128 makes 65 bytes of data plausible for the directory, leaving the
  // 64-byte buffer as the limit that is exceeded.
  e.ItemLength = 128;
  EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, niciVerifyItem(e, data.data(), data.size()));
}

// The parser copies the trailer to the end of a fixed 288-byte area, so its closing fields have
// the same position for any trailer length. A 40-byte trailer starts at 288 - 40 = 248. The area
// starts uninitialised here, so the zeros in front must be written by the parser.
TEST(NvmItemCheck, TrailerAreaIsRightAligned) {
  std::vector<uint8_t> item = TrailerComponent(100, 19, 0, {'v', '1'}, 40);
  uint8_t area[288];
  ASSERT_EQ(0u, niciNvmComponentTrailerParse(item.data(), item.size(), area));
  for (size_t i = 0; i < 248; ++i) ASSERT_EQ(0, area[i]) << i;
  EXPECT_EQ(0, memcmp(area + 248, item.data() + item.size() - 40, 40));

  std::vector<uint8_t> tooLong = TrailerComponent(10, 19, 0, {}, 200);
  EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, niciNvmComponentTrailerParse(tooLong.data(), tooLong.size(), area));
  EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, niciNvmComponentTrailerParse(item.data(), 31, area));
}

// The data length is 16 and the item length 64, so bytes 16 to 63 are the unused tail. The value 1
// at offset 0 belongs to the data and must not be reported.
TEST(NvmItemCheck, UnusedBytesMustBeErased) {
  std::vector<uint8_t> item(64, 0xFF);
  item[0] = 1;
  NvmDirEntry e = Entry(46, std::vector<uint8_t>(16, 1));
  e.ItemLength = 64;
  char message[128];
  EXPECT_EQ(0u, niciNvmCheckUnusedBytes(e, item.data(), item.size(), message, sizeof message));
  item[40] = 0x00;
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_UNEXPECTED_DATA,
            niciNvmCheckUnusedBytes(e, item.data(), item.size(), message, sizeof message));
  // The offset is counted from the start of the item and printed in hexadecimal: 40 is 0x28.
  EXPECT_STREQ("Unused byte at offset 00000028 contains value: 0x00 (should be 0xFF)\n", message);
}

namespace {
// Failure gives an empty string, so callers expecting an error look at the status instead of the
// text.
std::string Version(uint16_t type, uint16_t attribute, uint32_t kind, const std::vector<uint8_t>& d,
                    uint32_t* status) {
  NvmVersion v;
  *status = niciNvmGetItemBufferVersion(type, attribute, kind, d.data(), d.size(), &v);
  return *status == 0 ? niciNvmFormatVersion(v) : std::string();
}
}  // namespace

// Kind 0 yields the numeric version, kind 1 the stored text with any suffix, and kind 2 is refused
// for this family. The image is edited below without being sealed again, so version extraction
// does not depend on a valid checksum.
TEST(NvmVersions, FirmwareImageKinds) {
  std::vector<uint8_t> fw = FirmwareImage(5, 2, 1, 3, 7, "2.1.3.7 rel");
  uint32_t s;
  EXPECT_EQ("2.1.3.7", Version(4, 0, 0, fw, &s));
  EXPECT_EQ("2.1.3.7 rel", Version(4, 0, 1, fw, &s));
  Version(4, 0, 2, fw, &s);
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL, s);

  // Extended header: four u16 numbers at +6 and a 32-byte text at +14.
  fw[4] = 0x10;
  LePut32(fw, 20, 100);
  LePut16(fw, 106, 220);
  LePut16(fw, 108, 1);
  LePut16(fw, 110, 33);
  LePut16(fw, 112, 4);
  memcpy(fw.data() + 114, "220.1.33.4", 11);
  EXPECT_EQ("220.1.33.4", Version(4, 0, 0, fw, &s));
  EXPECT_EQ("220.1.33.4", Version(4, 0, 1, fw, &s));
  // An extended header offset that leaves too little room is refused, not read past the end.
  LePut32(fw, 20, uint32_t(fw.size() - 10));
  // Ten bytes remain after that offset, but the four numbers end at 6 + 8 = 14.
  Version(4, 0, 0, fw, &s);
  EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, s);
}

// The log is text with one tab-separated line per package. The version comes from the last line
// that is not a patch, and the 0xFF fill after the text must not be taken for a line.
TEST(NvmVersions, PackageLogLastLineWithoutPatch) {
  std::string log =
      "Firmware Package\t224.1.60.0\tx\ty\tz\n"
      "Live Patch\t9.9.9.9\n"
      "UDCC Program\t7.7.7.7\n";
  std::vector<uint8_t> d(log.begin(), log.end());
  d.insert(d.end(), 16, 0xFF);
  uint32_t s;
  EXPECT_EQ("7.7.7.7", Version(1, 0, 0, d, &s));
  std::string text;
  // Fields count from 1, so 2 is the version and 5 the last column. These arguments select the
  // first line, not the last one used above.
  ASSERT_EQ(0u, niciNvmPackageLogField(d.data(), d.size(), 2, true, 23, &text));
  EXPECT_EQ("224.1.60.0", text);
  ASSERT_EQ(0u, niciNvmPackageLogField(d.data(), d.size(), 5, true, 23, &text));
  EXPECT_EQ("z", text);
  // The single line is a patch, so skipping it leaves no version to report.
  std::vector<uint8_t> onlyPatch = {'P', 'a', 't', 'c', 'h', '\t', '1', '\n'};
  Version(1, 0, 0, onlyPatch, &s);
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND, s);
}

TEST(NvmVersions, TrailerFormats) {
  uint32_t s;
  EXPECT_EQ("1.2.300", Version(7, 0x10, 0, TrailerComponent(300, 7, 1, {1, 0, 2, 0, 0x2C, 1}), &s));
  EXPECT_EQ("0x0A0B", Version(7, 0x10, 0, TrailerComponent(300, 7, 2, {0x0A, 0x0B}), &s));
  EXPECT_EQ("abc", Version(7, 0x10, 0, TrailerComponent(300, 7, 0, {'a', 'b', 'c'}), &s));
  EXPECT_EQ("??0102", Version(7, 0x10, 0, TrailerComponent(300, 7, 9, {1, 2}), &s));
  Version(7, 0x10, 0, TrailerComponent(300, 7, 1, {}), &s);
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND, s);
}

// The numbers start at byte 9, and the u16 at byte 4 gives the offset of the text. That offset
// comes from the item, so 0xFFF0 in a 64-byte item has to be refused before it is followed.
TEST(NvmVersions, IscsiTextOffsetIsBounded) {
  std::vector<uint8_t> d(64, 0);
  d[9] = 3;
  d[10] = 1;
  d[11] = 4;
  LePut16(d, 4, 40);
  memcpy(d.data() + 40, "iSCSI 3.1", 9);
  uint32_t s;
  EXPECT_EQ("3.1.4.0", Version(22, 0, 0, d, &s));
  EXPECT_EQ("iSCSI 3.1", Version(22, 0, 1, d, &s));
  LePut16(d, 4, 0xFFF0);
  Version(22, 0, 1, d, &s);
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND, s);
}

namespace {
// One expansion-ROM image of `units` 512-byte blocks.
void RomImage(std::vector<uint8_t>& b, size_t at, uint16_t units, uint8_t codeType, uint16_t revision, bool last) {
  // The image starts with 55 AA, and the u16 at 0x18 points to the PCIR structure at 0x40. Within
  // PCIR, 0x10 holds the length in 512-byte units, 0x12 the revision, 0x14 the code type and 0x15
  // the last-image flag. The buffer must reach at least 0x56 bytes past `at`.
  b[at] = 0x55;
  b[at + 1] = 0xAA;
  LePut16(b, at + 0x18, 0x40);
  memcpy(b.data() + at + 0x40, "PCIR", 4);
  LePut16(b, at + 0x40 + 0x10, units);
  LePut16(b, at + 0x40 + 0x12, revision);
  b[at + 0x40 + 0x14] = codeType;
  b[at + 0x40 + 0x15] = last ? 0x80 : 0;
}
}  // namespace

TEST(NvmVersions, ExpansionRomWalk) {
  // Two units make the first image 1024 bytes long, which is where the walk finds the second. For
  // 0x2185 the nibbles 2, 1 and 5 give major, minor and patch, and bit 7 of the low byte raises
  // the major to 2 + 16 = 18.
  std::vector<uint8_t> rom(2048 + 288, 0);
  RomImage(rom, 0, 2, 0, 0x2185, false);     // PXE 18.1.5 (bit 7 adds 16 to the major)
  RomImage(rom, 1024, 1, 3, 0x3402, true);   // EFI 3.4.2
  uint32_t s;
  EXPECT_EQ("PXE:18.1.5.0, EFI:3.4.2.0", Version(6, 0, 1, rom, &s));

  // An image length of 0 without the last-image flag ends the walk instead of looping.
  std::vector<uint8_t> stuck(1024 + 288, 0);
  RomImage(stuck, 0, 0, 0, 0x1000, false);
  EXPECT_EQ("PXE:1.0.0.0", Version(6, 0, 1, stuck, &s));

  // Without the 55 AA signature there is no first image to walk from.
  std::vector<uint8_t> none(1024, 0);
  Version(6, 0, 1, none, &s);
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND, s);
}

TEST(NvmVersions, ExpansionRomWithTrailerVersions) {
  std::vector<uint8_t> rom(2048, 0);
  RomImage(rom, 0, 1, 1, 0x1000, false);  // FCODE image, version bytes 18 and 19 of its PCIR
  // These two bytes overlay the revision that RomImage just wrote at PCIR + 0x12. FCODE reads them
  // as separate major and minor numbers, giving 4.7.
  rom[0x40 + 18] = 4;
  rom[0x40 + 19] = 7;
  RomImage(rom, 512, 1, 3, 0x2000, true);
  std::vector<uint8_t> trailer = {0, 220, 0, 1, 0, 3, 0, 9, 0, 5, 0, 6, 0, 0, 0, 0};  // big-endian u16s
  std::vector<uint8_t> item = TrailerComponent(0, 6, 1, trailer);
  std::vector<uint8_t> whole(rom);
  whole.insert(whole.end(), item.begin(), item.end());
  // The trailer was built on its own with an empty body, so the joined item is sealed again as a
  // whole.
  SealCrc(whole);
  uint32_t s;
  EXPECT_EQ("220.1.3.9", Version(6, 0x10, 0, whole, &s));
  EXPECT_EQ("PXE:220.1.3.9,EFI:5.6.0.0,FCODE:4.7", Version(6, 0x10, 1, whole, &s));
  Version(6, 0x10, 2, whole, &s);
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL, s);
}

// The window is the part of an item that must be read to extract its version. Header-based items
// need a few bytes at the start, trailer-based ones the last 288: for 1000 bytes of data that is
// offset 1000 - 288 = 712. Data shorter than the needed header or trailer is refused, as with 200
// bytes and a trailer.
TEST(NvmVersions, WindowsForEachFamily) {
  struct Case {
    uint16_t Type, Attribute;
    uint32_t DataLength, Kind;
    uint32_t Status, Offset, Length;
  };
  const Case cases[] = {
      {62, 0, 4096, 0, 0, 0, 64},
      {6, 0x10, 4096, 1, 0, 0, 4096},
      {19, 0x10, 4096, 1, 0, 4096 - 288, 288},
      {19, 0, 100, 0, 0, 0, 19},
      {19, 0, 10, 0, TAMSEL_STATUS_NIC_NVM_HEADER_NOT_FOUND, 0, 0},
      {22, 0, 100, 0, 0, 0, 16},
      {22, 0, 100, 1, 0, 0, 100},
      {7, 0x10, 200, 0, TAMSEL_STATUS_NIC_NVM_TRAILER_NOT_FOUND, 0, 0},
      {7, 0x10, 1000, 0, 0, 712, 288},
      {4, 0, 4, 0, TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH, 0, 0},
      {46, 0, 100, 0, TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL, 0, 0},
  };
  for (const Case& c : cases) {
    NvmDirEntry e{c.Type, 0, 0, c.Attribute, 0, c.DataLength, c.DataLength, 0};
    uint32_t off = 0, len = 0;
    uint32_t status = niciNvmVersionWindow(e, c.Kind, &off, &len);
    EXPECT_EQ(c.Status, status) << c.Type;
    // Offset and length are compared on success alone, as a failed call promises nothing about
    // them.
    if (status == 0) {
      EXPECT_EQ(c.Offset, off) << c.Type;
      EXPECT_EQ(c.Length, len) << c.Type;
    }
  }
}

namespace {
uint32_t FakeVersions(void*, uint32_t, const NvmDirEntry& e, uint32_t kind, std::string* text) {
  if (e.Type != 4 || kind > 1) return TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL;
  *text = kind == 0 ? "2.1.3.7" : "rel";
  return 0;
}
}  // namespace

// The type 0 slot is skipped and takes no number, so the third entry is listed as item 1. Totals
// add the listed entries: 2048 + 256 = 2304 bytes of data in 4096 + 512 = 4608 bytes of item
// space.
TEST(NvmListing, LinesRecordsAndTotals) {
  NvmDirEntry entries[] = {
      {4, 0, 0, 0, 0x2000, 0x1000, 0x800, 0xDEADBEEF},
      {0, 0, 0, 0, 0, 0, 0, 0},
      {23, 1, 2, 0x10, 0x3000, 0x200, 0x100, 0x1},
  };
  NvmListOptions o;
  o.Detail = 1;
  o.Totals = true;
  std::string out;
  std::vector<NvmListRecord> records;
  niciNvmFormatListing(entries, 3, o, FakeVersions, nullptr, &out, &records);
  std::string expected =
      "item type                   ord.ext    data/length  attr version                                 \n"
      "   0 vornBoot                 0.0      2048/4096    0000 2.1.3.7, rel                            \n"
      "   1 Unknown[23]              1.2       256/512     0010                                         \n"
      "                          ---------------\n"
      "                             2304/4608\n";
  EXPECT_EQ(expected, out);
  ASSERT_EQ(2u, records.size());
  EXPECT_EQ("vornBoot", records[0].Name);
  // Records keep the padding of the printed columns, so the spaces are part of the expected
  // values.
  EXPECT_EQ("  0.0   ", records[0].OrdExt);
  EXPECT_EQ("   2048/4096   ", records[0].Lengths);
  EXPECT_EQ("DEADBEEF", records[0].CheckSum);
  EXPECT_EQ("Vorn Boot Firmware", records[0].Description);

  // Tab output has no heading, item number or padding. Detail 3 adds checksum, offset and
  // description, and the null last argument shows that records are optional.
  o = NvmListOptions{};
  o.Tab = true;
  o.Detail = 3;
  o.TypeFilter = 4;
  out.clear();
  niciNvmFormatListing(entries, 3, o, FakeVersions, nullptr, &out, nullptr);
  EXPECT_EQ("vornBoot\t0\t0\t2048\t4096\t0\t2.1.3.7, rel\tDEADBEEF\t2000\tVorn Boot Firmware\n", out);
}
