// The VPD item as read from the adapter: check, the decoded resources printed at every detail
// level through both field printers, the older display, and the table reader. A VPD that passes
// the check and parses must rebuild into an image that passes the check too and parses back to
// the same table (name, every read-only field and the read-write area).
#include <cstring>
#include <string>
#include <vector>

#include "common/fuzz_support.h"
#include "output/field_printer.h"
#include "tamsel_lib/hal/nic/nvm/nvm_vpd.h"

namespace {

bool SameTable(const VpdTable& a, const VpdTable& b) {
  if (a.ProductNameLength != b.ProductNameLength || a.FieldCount != b.FieldCount) return false;
  if (std::memcmp(a.ProductName, b.ProductName, a.ProductNameLength) != 0) return false;
  for (uint32_t i = 0; i < a.FieldCount; ++i) {
    const VpdField& x = a.Fields[i];
    const VpdField& y = b.Fields[i];
    if (std::memcmp(x.Keyword, y.Keyword, 2) != 0 || x.DataLength != y.DataLength ||
        std::memcmp(x.Data, y.Data, x.DataLength) != 0)
      return false;
  }
  return a.WriteAreaLength == b.WriteAreaLength && std::memcmp(a.WriteArea, b.WriteArea, a.WriteAreaLength) == 0;
}

void PrintEveryWay(const uint8_t* resources, size_t length) {
  VpdRecord record;
  niciVpdDecode(resources, length, &record);
  for (uint32_t detail = 0; detail <= 2; ++detail) {
    std::string text;
    TextFieldPrinter textPrinter(&text);
    niciVpdPrint(record, detail, textPrinter);
    std::string old;
    niciVpdDisplay(resources, length, detail, &old);
  }
  // The JSON view exists at level 0 only.
  JSON_NODE root = zclJsonNewObject("vpd", "vpd");
  {
    JsonFieldPrinter jsonPrinter(&root);
    niciVpdPrint(record, 0, jsonPrinter);
  }
  std::string json;
  zclJsonRender(&root, json);
  zclJsonFree(&root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact-size copy so a read one byte past the item is caught.
  std::vector<uint8_t> item(data, data + size);
  const uint8_t* resources = size > 4 ? item.data() + 4 : nullptr;
  const size_t resourceLength = size > 4 ? size - 4 : 0;

  PrintEveryWay(resources, resourceLength);
  const bool verified = vpdVerify(resources, resourceLength) == 0;

  VpdTable strict, table;
  std::string notes;
  niciVpdParseImage(item.data(), item.size(), true, &strict, &notes);
  if (niciVpdParseImage(item.data(), item.size(), false, &table, &notes) != 0 || !verified) return 0;

  // Round trip: rebuild from the table, check, parse again.
  const uint32_t tableSize = niciCalculateVitalProductDataInfoTotalLength(table);
  std::vector<uint8_t> image;
  std::string message;
  fuzz::Check(createVpdImage(table, tableSize, NIC_VPD_IMAGE_VERSION, &image, &message) == 0,
              "a parsed VPD table cannot be rebuilt");
  fuzz::Check(vpdVerify(image.data() + 4, image.size() - 4) == 0, "a rebuilt VPD image fails its check");
  VpdTable again;
  fuzz::Check(niciVpdParseImage(image.data(), image.size(), false, &again, &notes) == 0,
              "a rebuilt VPD image does not parse");
  fuzz::Check(SameTable(table, again), "a rebuilt VPD image lost or changed a field");
  return 0;
}
