// Vital product data: image check, building, table reading and the VPD text file.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

#include "output/field_printer.h"
#include "tamsel_lib/hal/nic/nvm/nvm_vpd.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "unit/hal/nvm_fixtures.h"

using namespace nvmtest;

namespace {
// Skips the 4 version bytes that lead an item, so the check starts at the identifier tag. The item
// must hold at least 4 bytes, or the length would wrap.
uint32_t Verify(const std::vector<uint8_t>& item) { return vpdVerify(item.data() + 4, item.size() - 4); }

// The name goes in through the PRODUCT_NAME keyword, which fills ProductName and adds nothing to
// FieldCount. The other fields keep the order given, but a keyword given twice would replace its
// first value. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value.
VpdTable Table(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> fields) {
  VpdTable t;
  memset(&t, 0, sizeof t);
  EXPECT_EQ(0u, niciVpdTableSetField(&t, "PRODUCT_NAME", name.c_str()));
  for (const auto& f : fields) EXPECT_EQ(0u, niciVpdTableSetField(&t, f.first, f.second));
  return t;
}

// With itemDataLength 0 the image gets the size its table needs; another value is passed on as the
// room of an existing item. A failed build is reported with the builder's message, and whatever
// the image then holds is still returned.
std::vector<uint8_t> Build(const VpdTable& t, uint32_t itemDataLength = 0) {
  std::vector<uint8_t> image;
  std::string message;
  EXPECT_EQ(0u, createVpdImage(t, niciVpdImageTableSize(t, itemDataLength), 1, &image, &message)) << message;
  return image;
}

// length counts from the start of the item, version included, so 20 hands 16 bytes to the display.
// The default takes the whole item. A length under 4 would wrap in the subtraction.
std::string TextView(const std::vector<uint8_t>& item, size_t length = SIZE_MAX) {
  std::string out;
  niciVpdDisplay(item.data() + 4, std::min(length, item.size()) - 4, 0, &out);
  return out;
}

// The JSON view's "VPD" object, as a parsed document.
nlohmann::ordered_json JsonView(const std::vector<uint8_t>& item, size_t length = SIZE_MAX) {
  // Decoding and printing are separate steps here: the record is filled from the same bytes the
  // text view gets, then printed through the JSON printer, so both views can be compared on one
  // input.
  VpdRecord record;
  niciVpdDecode(item.data() + 4, std::min(length, item.size()) - 4, &record);
  JSON_NODE root = zclJsonNewObject("root", "");
  {
    JsonFieldPrinter json(&root);
    json.Begin("VPD");
    niciVpdPrint(record, 0, json);
  }
  std::string out;
  EXPECT_EQ(0u, zclJsonRender(&root, out));
  // The ordered JSON type keeps members in the order they were printed. The row comparison needs
  // that, as a sorting type would hide a difference in order.
  return nlohmann::ordered_json::parse(out)["VPD"];
}

// The rows of a level-0 text view as "resource/keyword" names, in the JSON view's terms.
std::vector<std::string> TextRows(const std::string& text) {
  std::vector<std::string> rows;
  std::string group;
  size_t start = 0;
  // Each line has to end in a newline, since the next start is taken as one past the newline
  // found.
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl - start);
    start = nl + 1;
    // Four leading spaces mark a field, and the two characters after them are its keyword. Under a
    // VPD-R heading, the line for PN becomes "VPD Resource Tag VPD-R/PN".
    if (line.compare(0, 4, "    ") == 0) {
      rows.push_back(group + "/" + line.substr(4, 2));
    } else if (line.compare(0, 22, "VPD Resource Tag VPD-R") == 0 || line.compare(0, 22, "VPD Resource Tag VPD-W") == 0) {
      // A resource heading only sets the prefix for the fields that follow. One without fields
      // adds no row, just as an empty object adds none in JsonRows.
      group = line.substr(0, 22);
    } else if (line.compare(0, 19, "VPD Resource Tag ID") == 0) {
      rows.push_back("VPD Resource Tag ID");
    } else if (line.compare(0, 20, "VPD Resource Tag ???") == 0) {
      rows.push_back("VPD Resource Tag ???");
    } else if (line.compare(0, 31, "VPD Resource Tag Invalid length") == 0) {
      // The JSON view files this message under the bare key "VPD Resource Tag", so the row takes
      // that name instead of the text.
      rows.push_back("VPD Resource Tag");
    }
  }
  return rows;
}

std::vector<std::string> JsonRows(const nlohmann::ordered_json& vpd) {
  std::vector<std::string> rows;
  for (const auto& [key, value] : vpd.items()) {
    if (!value.is_object()) {
      rows.push_back(key.substr(0, key.find("??? at ") == std::string::npos ? key.size() : key.find(" at ")));
      continue;
    }
    // Member keys are used unshortened, so a decoded thermal record, keyed "TR (Thermal Record)",
    // would not match the two-letter name TextRows makes.
    for (const auto& member : value.items()) rows.push_back(key + "/" + member.key());
  }
  return rows;
}
}  // namespace

TEST(Vpd, CheckFindsEachFault) {
  std::vector<uint8_t> good = VpdItem();
  ASSERT_EQ(0u, Verify(good));
  // Counted from the back: 1 byte of end tag, 4 bytes of RV data and 3 bytes of RV header (two
  // letters and a length). The RV data therefore starts at rv + 3, and rv + 5 is its third byte.
  size_t rv = good.size() - 1 - 4 - 3;  // "RV" keyword position
  ASSERT_EQ('R', good[rv]);
  struct Case {
    const char* Name;
    std::vector<uint8_t> Item;
    uint32_t Expected;
  };
  // Each case changes its own copy of the good item, so one fault cannot leak into the next. Some
  // changes also upset the checksum, for example the control character in the name; the expected
  // status then fixes which fault is reported.
  auto with = [&](auto change) {
    std::vector<uint8_t> b = good;
    change(b);
    return b;
  };
  std::vector<Case> cases = {
      {"byte before the checksum changed", with([](auto& b) { b[12] ^= 1; }), TAMSEL_STATUS_NIC_INVALID_CHECKSUM},
      {"reserved RV byte set", with([&](auto& b) { b[rv + 5] = 1; }), TAMSEL_STATUS_NIC_VPD_UNEXPECTED_DATA},
      {"bytes after the end tag", with([](auto& b) { b.push_back(0); }), TAMSEL_STATUS_NIC_VPD_INVALID_END_TAG},
      {"no end tag", with([](auto& b) { b.pop_back(); }), TAMSEL_STATUS_NIC_VPD_END_TAG_NOT_FOUND},
      {"control character in the name", with([](auto& b) { b[8] = 0x01; }), TAMSEL_STATUS_NIC_INVALID_STRING},
      {"RV renamed", with([&](auto& b) { b[rv + 1] = 'X'; }), TAMSEL_STATUS_NIC_CHECKSUM_NOT_FOUND},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Expected, Verify(c.Item)) << c.Name;
}

TEST(Vpd, BuiltImagesPassTheCheckAndReadBack) {
  // The TR value mixes a comma and spaces as separators on purpose: it must still come out as the
  // four bytes 12 34 0a 01.
  VpdTable t = Table("Dual Port 25G Adapter", {{"PN", "VX-2200"}, {"SN", "SN01"}, {"TR", "12, 34 0a 01"}});
  uint32_t size = niciVpdImageTableSize(t, 0);
  // The length is rounded down to a multiple of 4 and then raised by 4, so an aligned length grows
  // too: 61 gives 64, and 64 gives 68.
  EXPECT_EQ(((niciCalculateVitalProductDataInfoTotalLength(t) & ~3u) + 4), size);
  std::vector<uint8_t> image;
  std::string message;
  ASSERT_EQ(0u, createVpdImage(t, size, 1, &image, &message));
  // The table size leaves out the 4 version bytes, which is why the image is longer by 4.
  EXPECT_EQ(size + 4, image.size());
  EXPECT_EQ(0x78, image.back());
  EXPECT_EQ(0u, Verify(image));

  VpdTable back;
  std::string notes;
  ASSERT_EQ(0u, niciVpdParseImage(image.data(), image.size(), true, &back, &notes));
  EXPECT_STREQ("Dual Port 25G Adapter", back.ProductName);
  // RV is in the image but is not handed back as a field, so only PN, SN and TR are counted.
  ASSERT_EQ(3u, back.FieldCount);
  EXPECT_STREQ("TR", back.Fields[2].Keyword);
  ASSERT_EQ(4, back.Fields[2].DataLength);
  EXPECT_EQ(0x12, back.Fields[2].Data[0]);
  EXPECT_EQ(0x01, back.Fields[2].Data[3]);

  // A larger item keeps its size; the remaining room goes into RV.
  ASSERT_EQ(0u, createVpdImage(t, 200, 1, &image, &message));
  // The vector still held the first image, so the exact size also shows that the builder replaces
  // its content.
  EXPECT_EQ(204u, image.size());
  EXPECT_EQ(0u, Verify(image));
}

TEST(Vpd, BuildRefusesSizesThatDoNotFit) {
  // An 80-character name with a tiny table size: refused before anything is written.
  VpdTable t = Table(std::string(80, 'N'), {{"PN", "X"}});
  std::vector<uint8_t> image;
  std::string message;
  EXPECT_NE(0u, createVpdImage(t, 8, 1, &image, &message));
  EXPECT_EQ("vpdTableSize is too small !\n", message);
  EXPECT_TRUE(image.empty());
  // The name and the PN field take up roughly a hundred bytes, which would leave about 500 for RV.
  // A field's length is a single byte, so it cannot describe more than 255.
  EXPECT_NE(0u, createVpdImage(t, 600, 1, &image, &message));
  EXPECT_EQ("VPD file parsing error: remaining length at RV TAG exceeds 255\n", message);
}

TEST(Vpd, FieldValues) {
  VpdTable t = Table("A", {{"SN", "1"}});
  // 240 characters is the longest value taken. The refused 241 comes first, so the later count of
  // one field also covers a failed set.
  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_VALUE_TOO_LONG, niciVpdTableSetField(&t, "SN", std::string(241, 'x').c_str()));
  EXPECT_EQ(0u, niciVpdTableSetField(&t, "SN", std::string(240, 'x').c_str()));
  EXPECT_EQ(1u, t.FieldCount);  // replaced, not appended
  // YB takes hexadecimal bytes, and 1ff is 511, more than one byte can hold.
  EXPECT_EQ(TAMSEL_STATUS_INVALID_PARAMETER, niciVpdTableSetField(&t, "YB", "1ff"));
}

TEST(Vpd, ParseImageStopsOnUnknownKeywordsWhenAsked) {
  VpdTable t = Table("A", {{"PN", "1"}, {"ZZ", "2"}});
  std::vector<uint8_t> image;
  std::string message;
  ASSERT_EQ(0u, createVpdImage(t, niciVpdImageTableSize(t, 0), 1, &image, &message));
  VpdTable back;
  std::string notes;
  // The builder accepts ZZ, so only the reader's flag decides: true stops at the unknown keyword
  // with a note, false reads past it.
  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_INVALID_TAG, niciVpdParseImage(image.data(), image.size(), true, &back, &notes));
  EXPECT_EQ("Invalid VPD field found.\n", notes);
  EXPECT_EQ(0u, niciVpdParseImage(image.data(), image.size(), false, &back, &notes));
  // Offset 4 is the first tag after the version. With the VPD-R tag there instead of the
  // identifier tag, even the lenient reading fails.
  image[4] = 0x90;
  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_BAD_ID_TAG, niciVpdParseImage(image.data(), image.size(), false, &back, &notes));
}

TEST(Vpd, ParseImageTakesAnEmptyNameAndAnEmptyField) {
  // Neither passes the check, but the reader must take them without touching memory it lacks.
  const std::vector<uint8_t> image = {1, 0, 0, 0, 0x82, 0, 0, 0x90, 6, 0, 'P', 'N', 0, 'R', 'V', 0, 0x78};
  VpdTable back;
  std::string notes;
  ASSERT_EQ(0u, niciVpdParseImage(image.data(), image.size(), true, &back, &notes)) << notes;
  EXPECT_EQ(0, back.ProductNameLength);
  // The VPD-R length of 6 covers two 3-byte headers, PN and RV, both with zero data bytes. PN
  // still counts as a field; RV does not.
  ASSERT_EQ(1u, back.FieldCount);
  EXPECT_STREQ("PN", back.Fields[0].Keyword);
  EXPECT_EQ(0, back.Fields[0].DataLength);
}

TEST(Vpd, TextFile) {
  std::string header =
      "[VPD]\n"
      "; PN=Part number\n"
      ";SN = Serial number\n"
      "; V1=Vendor\n";
  // Spacing, quotes and indentation vary from line to line, and none of it may end up in the
  // stored values. The product name needs no declaration in the header, unlike the two-letter
  // keywords.
  std::string body =
      "Product Name = s , \"Dual Port Adapter\"\n"
      "PN = s, VX-2200\n"
      "  SN=s,SN0001   \n"
      "V1 = s\n";  // no value part: ignored
  VpdTable t;
  bool hasName = false;
  std::string message;
  ASSERT_EQ(0u, niciVpdParseTextFile(header + body, &t, &hasName, &message)) << message;
  EXPECT_TRUE(hasName);
  EXPECT_STREQ("Dual Port Adapter", t.ProductName);
  ASSERT_EQ(2u, t.FieldCount);
  EXPECT_STREQ("SN", t.Fields[1].Keyword);
  EXPECT_EQ(std::string("SN0001"), std::string(reinterpret_cast<char*>(t.Fields[1].Data), t.Fields[1].DataLength));

  // EC is a keyword the table itself accepts, but this header does not declare it, and that alone
  // makes the line invalid.
  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_WRITE_FAILED, niciVpdParseTextFile(header + "EC = s, A1\n", &t, &hasName, &message));
  EXPECT_EQ("NVM write failed for invalid field EC\n", message);

  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_WRITE_FAILED, niciVpdParseTextFile(header, &t, &hasName, &message));
  EXPECT_EQ("Invalid File. No VPD Fields found.\n", message);

  // The 21 lines repeat one keyword, so the limit of 20 counts lines in the file and not distinct
  // fields.
  std::string many = "; V1=\n";
  for (int i = 0; i < 21; ++i) many += "V1 = s, x\n";
  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_WRITE_FAILED, niciVpdParseTextFile(many, &t, &hasName, &message));
  EXPECT_EQ("VPD file has more tags than maximum (20).\n", message);
}

TEST(Vpd, DisplayLevels) {
  std::vector<uint8_t> item = VpdItem("Card");
  std::string out;
  niciVpdDisplay(item.data() + 4, item.size() - 4, 0, &out);
  EXPECT_EQ(
      "VPD Resource Tag ID \"Card\"\n"
      "VPD Resource Tag VPD-R \n"
      "    PN: \"VX-2200\"\n"
      "    SN: \"SN0001234\"\n"
      "VPD Resource Tag END \n",
      out);
  // Emptied so that the checks below look at level 2 output alone. At that level RV is listed as
  // well, and values are dumped in hex: 56 58 2D 32 32 30 30 is "VX-2200".
  out.clear();
  niciVpdDisplay(item.data() + 4, item.size() - 4, 2, &out);
  EXPECT_NE(std::string::npos, out.find("    VPD-R Field 3  'RV' (4   bytes): \n"));
  EXPECT_NE(std::string::npos, out.find("00000: 56 58 2D 32 32 30 30 "));
}

TEST(Vpd, TextAndJsonViewsShowTheSameRows) {
  // A VPD-R resource whose declared length ends after its first field: the rest of its bytes
  // are resources of their own to both views.
  std::vector<uint8_t> shortR = VpdItem("Card");
  const size_t r = 4 + 3 + 4;  // VPD-R tag after the version and the identifier
  ASSERT_EQ(0x90, shortR[r]);
  // A 3-byte field header plus the 7 characters of "VX-2200" make 10. The resource then ends at
  // item offset 11 + 3 + 10 = 24, or 20 without the version, where the 'S' of "SN" (0x53) is read
  // as a tag. This is the offset in the JSON key checked below.
  shortR[r + 1] = 3 + 7;  // just the "PN" field
  shortR[r + 2] = 0;
  std::vector<uint8_t> shortName = VpdItem("Card");
  // This is the low byte of the name length, so the name claims at least 255 bytes.
  shortName[5] = 0xFF;  // the name runs past the item
  struct Case {
    const char* Name;
    std::vector<uint8_t> Item;
    size_t Length;
  } cases[] = {
      {"sound image", VpdItem("Card"), SIZE_MAX},
      {"VPD-R length ends before a field", shortR, SIZE_MAX},
      {"read-write resource", VpdItem("Card", true), SIZE_MAX},
      {"name runs past the item", shortName, SIZE_MAX},
      {"item cut inside a field", VpdItem("Card"), 20},
  };
  // The cut at 20 bytes falls inside the PN value, which starts at item offset 17, so 3 of its 7
  // characters remain. Only row names and their order are compared here; values are checked after
  // the loop.
  for (const Case& c : cases) {
    std::string text = TextView(c.Item, c.Length);
    EXPECT_EQ(TextRows(text), JsonRows(JsonView(c.Item, c.Length))) << c.Name << "\n" << text;
  }
  std::string text = TextView(shortR);
  EXPECT_EQ(0u, text.find("VPD Resource Tag ID \"Card\"\nVPD Resource Tag VPD-R \n    PN: \"VX-2200\"\n"
                          "VPD Resource Tag ??? Unknown: 0x53\n")) << text;
  nlohmann::ordered_json json = JsonView(shortR);
  EXPECT_EQ(nlohmann::ordered_json({{"PN", "VX-2200"}}), json["VPD Resource Tag VPD-R"]);
  EXPECT_EQ("Unknown: 0x53", json["VPD Resource Tag ??? at 20"]);
  EXPECT_NE(std::string::npos, TextView(VpdItem("Card", true)).find("VPD Resource Tag VPD-W \n    YZ: \"ab\"\n"));
}

TEST(Vpd, JsonViewDecodesTheThermalRecord) {
  // The bytes are read as a little-endian number, 0x00045321. From the low end, the hex digits 1,
  // 2 and 3 are the first three values, and the next two, 0x45, are 69 degrees.
  VpdTable t = Table("Card", {{"PN", "A1"}, {"TR", "21 53 04 00"}, {"SN", "9"}});
  nlohmann::ordered_json json = JsonView(Build(t));
  EXPECT_EQ("Card", json["VPD Resource Tag ID"]);
  const nlohmann::ordered_json& fields = json["VPD Resource Tag VPD-R"];
  EXPECT_EQ("A1", fields["PN"]);
  EXPECT_EQ("9", fields["SN"]);
  EXPECT_EQ(nlohmann::ordered_json({{"Raw Value", "0x00045321"},
                            {"AFI Level", "1"},
                            {"MaxTherm", "2"},
                            {"DTherm", "3"},
                            {"MaxAmbient", "69 degrees C"}}),
            fields["TR (Thermal Record)"]);
  // The text view shows the same field as its bytes.
  EXPECT_NE(std::string::npos, TextView(Build(t)).find("    TR: 21  53  04  00\n"));
  // With three bytes there is nothing to decode, so the key stays plain "TR" and the value becomes
  // a message.
  t = Table("Card", {{"TR", "1 2 3"}});
  EXPECT_EQ("Invalid (must be 4 bytes)", JsonView(Build(t))["VPD Resource Tag VPD-R"]["TR"]);
}

TEST(Vpd, TextFileFaultsNameTheLineOrFieldAtFault) {
  const std::string declared = ";PN=\n;SN=\n;YB=\n";
  struct Case {
    const char* Name;
    std::string Body;
    uint32_t Status;
    std::string Message;
  } cases[] = {
      {"empty value", "PN = s, A\nSN = s,\n", TAMSEL_STATUS_NIC_VPD_ZERO_LENGTH_ITEM,
       "NVM write failed for invalid field SN: the value is empty\n"},
      {"binary field without bytes", "PN = s, A\nYB = s,  , \n", TAMSEL_STATUS_NIC_VPD_ZERO_LENGTH_ITEM,
       "NVM write failed for invalid field YB: the value is empty\n"},
      {"binary field not in hex", "PN = s, A\nYB = s, 1 zz\n", TAMSEL_STATUS_INVALID_PARAMETER,
       "NVM write failed for invalid field YB: the value is not a list of hexadecimal bytes\n"},
      {"line over 239 characters", "PN = s, A\nSN = s, " + std::string(240 - 8, 'x') + "\n",
       TAMSEL_STATUS_NIC_VPD_WRITE_FAILED, "VPD file line 5 is longer than 239 characters.\n"},
  };
  // The prefix "SN = s, " is 8 characters, so 232 more make a line of 240, one over the limit. The
  // value itself is under the 240 allowed for a field, so only the line length can be the cause.
  for (const Case& c : cases) {
    VpdTable t;
    bool hasName = false;
    std::string message;
    EXPECT_EQ(c.Status, niciVpdParseTextFile(declared + c.Body, &t, &hasName, &message)) << c.Name;
    EXPECT_EQ(c.Message, message) << c.Name;
  }
  // A line of exactly 239 characters (a CR before its line end not counted) keeps its whole value.
  std::string value(239 - 8, 'x');
  VpdTable t;
  bool hasName = false;
  std::string message;
  ASSERT_EQ(0u, niciVpdParseTextFile(declared + "SN = s, " + value + "\r\n", &t, &hasName, &message)) << message;
  EXPECT_EQ(value, std::string(reinterpret_cast<char*>(t.Fields[0].Data), t.Fields[0].DataLength));
}

TEST(Vpd, ReadWriteResourceSurvivesARebuild) {
  std::vector<uint8_t> item = VpdItem("Card", true);
  ASSERT_EQ(0u, Verify(item));
  VpdTable t;
  std::string notes;
  ASSERT_EQ(0u, niciVpdParseImage(item.data(), item.size(), true, &t, &notes)) << notes;
  ASSERT_EQ(kVpdWriteArea.size(), t.WriteAreaLength);
  // The new field makes VPD-R longer and so moves the write area behind it, which must keep its
  // bytes all the same.
  ASSERT_EQ(0u, niciVpdTableSetField(&t, "EC", "B2"));
  // In the item's own size and in the size a new item gets.
  for (uint32_t room : {static_cast<uint32_t>(item.size()), 0u}) {
    std::vector<uint8_t> rebuilt = Build(t, room);
    EXPECT_EQ(0u, Verify(rebuilt)) << room;
    auto at = std::search(rebuilt.begin(), rebuilt.end(), kVpdWriteArea.begin(), kVpdWriteArea.end());
    // The write area has to sit directly before the one-byte end tag. If it were missing, the
    // search would return the end and the comparison would fail.
    EXPECT_EQ(rebuilt.end() - 1 - static_cast<std::ptrdiff_t>(kVpdWriteArea.size()), at) << room;
  }
}
