// Vital product data: image check, building, table reading and the VPD text file.
#include <gtest/gtest.h>

#include <cstring>

#include "tamsel_lib/hal/nic/nvm_vpd.h"
#include "tamsel_lib/hal/nic/tamsel_status.h"
#include "unit/hal/nvm_fixtures.h"

using namespace nvmtest;

namespace {
uint32_t Verify(const std::vector<uint8_t>& item) { return vpdVerify(item.data() + 4, item.size() - 4); }

VpdTable Table(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> fields) {
  VpdTable t;
  memset(&t, 0, sizeof t);
  EXPECT_EQ(0u, niciVpdTableSetField(&t, "PRODUCT_NAME", name.c_str()));
  for (const auto& f : fields) EXPECT_EQ(0u, niciVpdTableSetField(&t, f.first, f.second));
  return t;
}
}  // namespace

TEST(Vpd, CheckFindsEachFault) {
  std::vector<uint8_t> good = VpdItem();
  ASSERT_EQ(0u, Verify(good));
  size_t rv = good.size() - 1 - 4 - 3;  // "RV" keyword position
  ASSERT_EQ('R', good[rv]);
  struct Case {
    const char* Name;
    std::vector<uint8_t> Item;
    uint32_t Expected;
  };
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
  VpdTable t = Table("Dual Port 25G Adapter", {{"PN", "VX-2200"}, {"SN", "SN01"}, {"TR", "12, 34 0a 01"}});
  uint32_t size = niciVpdImageTableSize(t, 0);
  EXPECT_EQ(((niciCalculateVitalProductDataInfoTotalLength(t) & ~3u) + 4), size);
  std::vector<uint8_t> image;
  std::string message;
  ASSERT_EQ(0u, createVpdImage(t, size, 1, &image, &message));
  EXPECT_EQ(size + 4, image.size());
  EXPECT_EQ(0x78, image.back());
  EXPECT_EQ(0u, Verify(image));

  VpdTable back;
  std::string notes;
  ASSERT_EQ(0u, niciVpdParseImage(image.data(), image.size(), true, &back, &notes));
  EXPECT_STREQ("Dual Port 25G Adapter", back.ProductName);
  ASSERT_EQ(3u, back.FieldCount);
  EXPECT_STREQ("TR", back.Fields[2].Keyword);
  ASSERT_EQ(4, back.Fields[2].DataLength);
  EXPECT_EQ(0x12, back.Fields[2].Data[0]);
  EXPECT_EQ(0x01, back.Fields[2].Data[3]);

  // A larger item keeps its size; the remaining room goes into RV.
  ASSERT_EQ(0u, createVpdImage(t, 200, 1, &image, &message));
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
  EXPECT_NE(0u, createVpdImage(t, 600, 1, &image, &message));
  EXPECT_EQ("VPD file parsing error: remaining length at RV TAG exceeds 255\n", message);
}

TEST(Vpd, FieldValues) {
  VpdTable t = Table("A", {{"SN", "1"}});
  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_VALUE_TOO_LONG, niciVpdTableSetField(&t, "SN", std::string(241, 'x').c_str()));
  EXPECT_EQ(0u, niciVpdTableSetField(&t, "SN", std::string(240, 'x').c_str()));
  EXPECT_EQ(1u, t.FieldCount);  // replaced, not appended
  EXPECT_EQ(TAMSEL_STATUS_INVALID_PARAMETER, niciVpdTableSetField(&t, "YB", "1ff"));
}

TEST(Vpd, ParseImageStopsOnUnknownKeywordsWhenAsked) {
  VpdTable t = Table("A", {{"PN", "1"}, {"ZZ", "2"}});
  std::vector<uint8_t> image;
  std::string message;
  ASSERT_EQ(0u, createVpdImage(t, niciVpdImageTableSize(t, 0), 1, &image, &message));
  VpdTable back;
  std::string notes;
  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_INVALID_TAG, niciVpdParseImage(image.data(), image.size(), true, &back, &notes));
  EXPECT_EQ("Invalid VPD field found.\n", notes);
  EXPECT_EQ(0u, niciVpdParseImage(image.data(), image.size(), false, &back, &notes));
  image[4] = 0x90;
  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_BAD_ID_TAG, niciVpdParseImage(image.data(), image.size(), false, &back, &notes));
}

TEST(Vpd, TextFile) {
  std::string header =
      "[VPD]\n"
      "; PN=Part number\n"
      ";SN = Serial number\n"
      "; V1=Vendor\n";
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

  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_WRITE_FAILED, niciVpdParseTextFile(header + "EC = s, A1\n", &t, &hasName, &message));
  EXPECT_EQ("NVM write failed for invalid field EC\n", message);

  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_WRITE_FAILED, niciVpdParseTextFile(header, &t, &hasName, &message));
  EXPECT_EQ("Invalid File. No VPD Fields found.\n", message);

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
  out.clear();
  niciVpdDisplay(item.data() + 4, item.size() - 4, 2, &out);
  EXPECT_NE(std::string::npos, out.find("    VPD-R Field 3  'RV' (4   bytes): \n"));
  EXPECT_NE(std::string::npos, out.find("00000: 56 58 2D 32 32 30 30 "));
}
