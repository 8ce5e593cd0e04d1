// The VPD item as the JSON view of nvm --view shows it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/nvm/nvm_vpd_json.h"
#include "tamsel_lib/hal/nic/nvm_vpd.h"

namespace {

// Builds VPD images from short field lists, parses them into a JSON node and searches the rendered
// text for the expected members. Image fills a VpdTable and has createVpdImage encode it,
// nicNvmViewParseVpdData reads the bytes back, and Render hangs the node under a root object to
// get text. The malformed cases start from a valid image and then change a byte or pass a shorter
// length.
std::vector<uint8_t> Image(std::initializer_list<std::pair<const char*, std::vector<uint8_t>>> fields) {
  VpdTable t;
  memset(&t, 0, sizeof t);
  niciVpdTableSetField(&t, "PRODUCT_NAME", "Card");
  for (const auto& f : fields) {
    // Three bytes are copied, so a keyword is two letters and its NUL. The length is kept in one
    // byte, which limits test data to 255 bytes.
    VpdField& v = t.Fields[t.FieldCount++];
    memcpy(v.Keyword, f.first, 3);
    v.DataLength = uint8_t(f.second.size());
    memcpy(v.Data, f.second.data(), f.second.size());
  }
  std::vector<uint8_t> image;
  std::string message;
  EXPECT_EQ(0u, createVpdImage(t, niciVpdImageTableSize(t, 0), 1, &image, &message));
  return image;
}

std::string Render(const JSON_NODE& node) {
  JSON_NODE root = zclJsonNewObject("root", "");
  zclJsonAddNode(&root, &node);
  std::string out;
  zclJsonRender(&root, out);
  return out;
}

}  // namespace

TEST(NvmVpdJson, FieldsAndThermalRecord) {
  // The TR bytes are little-endian and give 0x00045321. From the lowest bits up, the nibbles 1, 2
  // and 3 are the first three values, and the next eight bits, 0x45, are 69 degrees.
  std::vector<uint8_t> image = Image({{"PN", {'A', '1'}}, {"TR", {0x21, 0x53, 0x04, 0x00}}, {"SN", {'9'}}});
  JSON_NODE vpd = zclJsonNewObject("vpd", "VPD");
  ASSERT_EQ(0u, nicNvmViewParseVpdData(image.data(), image.size(), &vpd));
  std::string out = Render(vpd);
  EXPECT_NE(std::string::npos, out.find("\"VPD Resource Tag ID\": \"Card\"")) << out;
  EXPECT_NE(std::string::npos, out.find("\"PN\": \"A1\"")) << out;
  EXPECT_NE(std::string::npos, out.find("\"Raw Value\": \"0x00045321\"")) << out;
  EXPECT_NE(std::string::npos, out.find("\"AFI Level\": \"1\"")) << out;
  EXPECT_NE(std::string::npos, out.find("\"MaxTherm\": \"2\"")) << out;
  EXPECT_NE(std::string::npos, out.find("\"DTherm\": \"3\"")) << out;
  EXPECT_NE(std::string::npos, out.find("\"MaxAmbient\": \"69 degrees C\"")) << out;
  EXPECT_NE(std::string::npos, out.find("\"SN\": \"9\"")) << out;
}

TEST(NvmVpdJson, MalformedImages) {
  // A TR of the wrong size is reported in its value and does not fail the parse.
  std::vector<uint8_t> shortTr = Image({{"TR", {1, 2, 3}}});
  JSON_NODE vpd = zclJsonNewObject("vpd", "VPD");
  ASSERT_EQ(0u, nicNvmViewParseVpdData(shortTr.data(), shortTr.size(), &vpd));
  EXPECT_NE(std::string::npos, Render(vpd).find("\"TR\": \"Invalid (must be 4 bytes)\""));

  std::vector<uint8_t> image = Image({{"PN", {'A'}}});
  image[5] = 0xFF;  // the name length runs past the item
  JSON_NODE bad = zclJsonNewObject("vpd", "VPD");
  EXPECT_NE(0u, nicNvmViewParseVpdData(image.data(), image.size(), &bad));
  EXPECT_NE(0u, nicNvmViewParseVpdData(image.data(), 3, &bad));
  // A field whose length runs past the buffer stops the walk without reading past it.
  std::vector<uint8_t> cut = Image({{"PN", {'A', 'B', 'C', 'D'}}});
  JSON_NODE partial = zclJsonNewObject("vpd", "VPD");
  // A cut field still returns 0, unlike the bad name length above.
  EXPECT_EQ(0u, nicNvmViewParseVpdData(cut.data(), 16, &partial));
}
