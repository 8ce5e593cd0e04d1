// The VPD text file of a --dir_write: a file that parses must build an image that passes the
// same check as a VPD read from the adapter, with the file's fields in it. The one refusal left
// to the write path is a product name with characters an identifier string may not hold: the
// image must then fail the check for exactly that reason, so the write refuses it.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "common/fuzz_support.h"
#include "tamsel_lib/hal/nic/nvm/nvm_vpd.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

bool NameAllowed(const VpdTable& table) {
  for (uint16_t i = 0; i < table.ProductNameLength; ++i) {
    const int c = static_cast<unsigned char>(table.ProductName[i]);
    if (!(std::isalnum(c) || c == ' ' || std::ispunct(c))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  VpdTable table;
  bool hasName = false;
  std::string message;
  if (niciVpdParseTextFile(text, &table, &hasName, &message) != 0) return 0;
  fuzz::Check(table.FieldCount > 0 && table.FieldCount <= NIC_MAX_VPD_TAG, "field count out of range");

  const uint32_t tableSize = niciCalculateVitalProductDataInfoTotalLength(table);
  std::vector<uint8_t> image;
  fuzz::Check(createVpdImage(table, tableSize, NIC_VPD_IMAGE_VERSION, &image, &message) == 0,
              "a parsed VPD text file cannot be built into an image");
  fuzz::Check(image.size() == tableSize + 4u, "image size differs from the table size");
  const uint32_t check = vpdVerify(image.data() + 4, image.size() - 4);
  if (!NameAllowed(table)) {
    fuzz::Check(check == TAMSEL_STATUS_NIC_INVALID_STRING, "a product name the check must refuse got through");
    return 0;
  }
  fuzz::Check(check == 0, "an image built from a VPD text file fails its check");
  VpdTable back;
  std::string notes;
  fuzz::Check(niciVpdParseImage(image.data(), image.size(), true, &back, &notes) == 0,
              "an image built from a VPD text file does not parse");
  fuzz::Check(back.FieldCount == table.FieldCount, "an image built from a VPD text file lost a field");
  for (uint32_t i = 0; i < table.FieldCount; ++i)
    fuzz::Check(back.Fields[i].DataLength == table.Fields[i].DataLength &&
                    std::memcmp(back.Fields[i].Data, table.Fields[i].Data, table.Fields[i].DataLength) == 0,
                "an image built from a VPD text file changed a field");
  return 0;
}
