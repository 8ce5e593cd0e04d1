// Dump readers (hex text and binary image) and the decoder entry point's refusals.
#include <gtest/gtest.h>

#include "output/statuses.h"
#include "unit/module/module_images.h"
#include "unit/module/module_test_support.h"

using module_test::HexDumpText;
using module_test::Lines;

namespace {

// Checks how dump files become a map of 128-byte half pages, and when the readers and the decoder
// refuse their input. Bytes turns literal text into the byte vector that ModuleReadDump takes,
// since that reader accepts text and binary alike and tells them apart itself. Good dumps are
// checked by looking up bytes in the map, broken ones by status, reason and an empty map. The last
// tests fill a map by hand and go straight to the decoder.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

// Per-page sections with headers land on the same pages as the flat form.
TEST(ModuleDump, PageHeadersPlaceEachSection) {
  // Lines before the first header belong to the lower memory and page 00h. With headers present,
  // offsets may jump: page 11h goes from 0x0080 to 0x00f0, and pages may come out of number order.
  std::string text =
      "0x0000:  1e 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
      "0x0080:  1e 41 43 4d 45\n"
      "\n"
      "I2C address: 0x50\n"
      "Bank: 0x0\n"
      "Page: 0x11\n"
      "Offset\t\tValues\n"
      "------\t\t------\n"
      "0x0080:  01 02 03\n"
      "0x00f0:  aa bb cc dd ee ff 00 11 22 33 44 55 66 77 88 99\n"
      "Page: 0x01\n"
      "0x0084:  5a\n";
  ModulePageMap pages;
  std::string error;
  ASSERT_EQ(0u, ModuleReadHexDump(text, pages, error)) << error;
  const ModuleHalfPage* lower = pages.Find(ModuleLower());
  const ModuleHalfPage* p0 = pages.Find(ModuleUpper(0));
  const ModuleHalfPage* p11 = pages.Find(ModuleUpper(0x11));
  const ModuleHalfPage* p1 = pages.Find(ModuleUpper(0x01));
  // The pointers are dereferenced below, so a missing page has to end the test here.
  ASSERT_TRUE(lower && p0 && p11 && p1);
  EXPECT_EQ(0x1e, (*lower)[0]);
  EXPECT_EQ(0x41, (*p0)[1]);
  EXPECT_EQ(0x03, (*p11)[2]);
  // Indexes count from the start of the half page: 0x00ff - 0x80 = 127 for the last byte of that
  // line, and likewise 0x84 gives 4.
  EXPECT_EQ(0x99, (*p11)[127]);
  EXPECT_EQ(0x5a, (*p1)[4]);
  // A page the dump does not name is absent from the map, not present as zeros.
  EXPECT_EQ(nullptr, pages.Find(ModuleUpper(0x02)));
}

TEST(ModuleDump, SfpImageMapsTheSecondHalfToA2) {
  module_images::Image img = module_images::Sff8472Image();
  ModulePageMap pages;
  std::string error;
  ASSERT_EQ(0u, ModuleReadDump(img.Bytes, pages, error)) << error;
  ASSERT_NE(nullptr, pages.Find(ModuleLower(MODULE_I2C_A2)));
  // File offset 256 + 96 = 352 holds the high byte of the temperature 0xFE80. The next check rules
  // out the other reading, in which the second half would become page 01h.
  EXPECT_EQ(0xFE, (*pages.Find(ModuleLower(MODULE_I2C_A2)))[96]);
  EXPECT_EQ(nullptr, pages.Find(ModuleUpper(1)));
  // The same bytes as text are recognised as a hex dump.
  ModulePageMap fromText;
  ASSERT_EQ(0u, ModuleReadDump(Bytes(HexDumpText(img.Bytes)), fromText, error)) << error;
  EXPECT_EQ(pages.All(), fromText.All());
}

// The size, 512 bytes, equals that of an SFP image, so the identifier 0x18 in byte 0 is what
// selects the paged layout.
TEST(ModuleDump, PagedImageNumbersUpperPagesInOrder) {
  std::vector<uint8_t> image(128 * 4, 0);
  image[0] = 0x18;
  image[128 * 3 + 5] = 0x77;  // upper page 02h, byte 133
  ModulePageMap pages;
  std::string error;
  ASSERT_EQ(0u, ModuleReadBinaryImage(image, pages, error)) << error;
  ASSERT_NE(nullptr, pages.Find(ModuleUpper(2)));
  EXPECT_EQ(0x77, (*pages.Find(ModuleUpper(2)))[5]);
  // Pages that are all zeros count too: lower memory plus pages 00h, 01h and 02h.
  EXPECT_EQ(4u, pages.All().size());
}

TEST(ModuleDump, BrokenDumpsAreRefusedWithAReason) {
  std::string sfp512 = HexDumpText(module_images::Sff8472Image().Bytes);
  // Inputs are shaped so that one rule is hit. 640 bytes are five whole half pages, so only the
  // 512 limit can refuse them; the extra line on the SFP text makes 528 bytes, which 128 does not
  // divide.
  struct Case {
    const char* Name;
    std::vector<uint8_t> Input;
    uint32_t Status;
    const char* Reason;
  } cases[] = {
      {"empty", {}, TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, "empty"},
      {"partial page", std::vector<uint8_t>(200, 0x11), TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, "whole number"},
      {"sfp image too long", [] { auto b = std::vector<uint8_t>(640, 0); b[0] = 3; return b; }(),
       TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, "more than the 512"},
      {"paged image too long", [] { auto b = std::vector<uint8_t>(MODULE_DUMP_MAX_BINARY + 128, 0); b[0] = 0x18; return b; }(),
       TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, "more than"},
      {"title only", Bytes("Offset\t\tValues\n------\t\t------\n"), TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, "no bytes"},
      {"stray text", Bytes("0x0000: 03 04\nhello\n"), TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, "Line 2"},
      {"odd digit", Bytes("0x0000: 03 4\n"), TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, "Line 1"},
      {"17 bytes", Bytes("0x0000: 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f 10\n"),
       TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, "Line 1"},
      {"gap", Bytes("0x0000: 03 04\n0x0010: 00\n"), TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, "0x0002 was expected"},
      {"past the page", Bytes("Page: 1\n0x00ff: 01 02\n"), TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, "end of its page"},
      {"page above 255", Bytes("Page: 0x100\n0x0080: 01\n"), TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, "out of range"},
      {"other address", Bytes("I2C address: 0x52\n0x0000: 01\n"), TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, "0x52"},
      {"fault after good pages", Bytes("Page: 0\n0x0000: 18\nPage: 1\n0x0080: 01\nPage: 2\n0x0080: zz\n"),
       TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, "Line 6"},
      {"no lower memory", Bytes("Page: 3\n0x0080: 01\n"), TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, "no lower memory"},
      {"huge offset", Bytes("0xffffffffff: 01\n"), TAMSEL_STATUS_NIC_UNSUPPORTED_FILE_TYPE, "Line 1"},
      {"too much text", Bytes(std::string(MODULE_DUMP_MAX_TEXT + 1, ' ')), TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, "larger"},
      {"sfp text too long", Bytes(sfp512 + "0x0200: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"),
       TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, "whole number"},
  };
  for (const Case& c : cases) {
    ModulePageMap pages;
    pages.At(ModuleUpper(9))[0] = 1;  // a reader starts from an empty map
    std::string error;
    EXPECT_EQ(c.Status, ModuleReadDump(c.Input, pages, error)) << c.Name;
    EXPECT_NE(std::string::npos, error.find(c.Reason)) << c.Name << ": " << error;
    EXPECT_TRUE(pages.Empty()) << c.Name;
  }
}

TEST(ModuleDecode, RefusesUnknownModulesAndMissingMemory) {
  ModulePageMap empty;
  ModuleRows rows;
  EXPECT_EQ(TAMSEL_STATUS_NIC_RESOURCE_NOT_FOUND, ModuleDecode(empty, rows));

  for (uint8_t id : {0x00, 0x0E, 0x1A, 0x21, 0xFF}) {
    ModulePageMap pages;
    pages.At(ModuleLower())[0] = id;
    // Creates page 00h, so that the identifier is the only thing left to refuse.
    pages.At(ModuleUpper(0));
    EXPECT_EQ(TAMSEL_STATUS_NIC_UNSUPPORTED_DEVICE_ID, ModuleDecode(pages, rows)) << int(id);
    EXPECT_TRUE(rows.empty());
  }
  for (uint8_t id : {0x03, 0x04, 0x0C, 0x0D, 0x11, 0x18, 0x19, 0x1B, 0x1E, 0x1F, 0x20}) {
    EXPECT_NE(ModuleKind::Unsupported, ModuleKindOf(id)) << int(id);
  }
}

// A decoder sees only whole pages; a source that cannot give the upper page yields no rows
// rather than rows of zeros.
TEST(ModuleDecode, UnreadablePagesLeaveTheirRowsOut) {
  ModulePageMap pages;
  pages.At(ModuleLower())[0] = 0x03;
  ModuleRows rows;
  // Status 0 does not promise rows. Missing lower memory is an error, a missing upper page is not,
  // so callers must handle an empty list.
  EXPECT_EQ(0u, ModuleDecode(pages, rows));
  EXPECT_TRUE(rows.empty());
  EXPECT_TRUE(Lines(rows).empty());
}
