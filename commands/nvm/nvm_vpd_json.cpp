/*
 * Turns a raw VPD image into JSON nodes in one forward pass with a single offset. It reads the
 * product name, then the tag that opens the field list, then fields of a two-letter keyword, a
 * length byte and data until the keyword RV. Bounds are checked before the bytes are used. A fault
 * before the field list returns with no field object added, while one inside it still attaches the
 * fields gathered so far.
 */
#include "commands/nvm/nvm_vpd_json.h"

#include <cstdio>
#include <string>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/nvm_vpd.h"
#include "tamsel_lib/hal/nic/tamsel_status.h"

namespace {

// Input beyond this many bytes is ignored, so an item that crosses the limit is handled like one
// that runs past the buffer.
constexpr size_t kVpdJsonWindow = 1024;

// Thermal record: four bytes b0-b3.
void AddThermalRecord(JSON_NODE* parent, const uint8_t* b, size_t n) {
  // A wrong length yields a text row instead of an object, and the caller goes on with the next
  // field.
  if (n != 4) {
    zclJsonAddPair(parent, "TR", "TR", "Invalid (must be 4 bytes)");
    return;
  }
  JSON_NODE tr = zclJsonNewObject("TR", "TR (Thermal Record)");
  char text[64];
  // The bytes print from last to first, as a little-endian value: 12 34 56 78 shows as 0x78563412.
  snprintf(text, sizeof text, "0x%02X%02X%02X%02X", b[3], b[2], b[1], b[0]);
  zclJsonAddPair(&tr, "raw", "Raw Value", text);
  snprintf(text, sizeof text, "%u", b[0] & 0x0Fu);
  zclJsonAddPair(&tr, "afi", "AFI Level", text);
  snprintf(text, sizeof text, "%u", b[0] >> 4);
  zclJsonAddPair(&tr, "maxtherm", "MaxTherm", text);
  // b[1] serves two values. With b[1] = 0x5A and b[2] = 0x05, DTherm is 10 and MaxAmbient is 5 |
  // (5 << 4) = 85.
  snprintf(text, sizeof text, "%u", b[1] & 0x0Fu);
  zclJsonAddPair(&tr, "dtherm", "DTherm", text);
  // Bits 12-19 of the record: b1's high nibble is the low half, b2's low nibble the high half.
  snprintf(text, sizeof text, "%u degrees C", static_cast<unsigned>((b[1] >> 4) | ((b[2] & 0x0F) << 4)));
  zclJsonAddPair(&tr, "maxambient", "MaxAmbient", text);
  zclJsonAddNode(parent, &tr);
}

}  // namespace

uint32_t nicNvmViewParseVpdData(const uint8_t* data, size_t length, JSON_NODE* parent) {
  size_t n = length < kVpdJsonWindow ? length : kVpdJsonWindow;
  if (n < 4) {
    PrintError("VPD buffer too small.");
    return TAMSEL_STATUS_FAILED;
  }
  uint8_t tag = 0;
  if (!LeRead(ConstByteSpan(data, n), VPD_IMG_ID_TAG, tag) || tag != VPD_TAG_ID_STRING) {
    PrintError("ID tag failed. Expected 0x%x, Read 0x%x", VPD_TAG_ID_STRING, tag);
    return TAMSEL_STATUS_FAILED;
  }
  uint16_t nameLength = 0;
  if (!LeRead(ConstByteSpan(data, n), VPD_IMG_NAME_LENGTH, nameLength)) {
    PrintError("VPD buffer too short for product name length field.");
    return TAMSEL_STATUS_FAILED;
  }
  if (!LeFits(n, VPD_IMG_NAME, nameLength)) {
    PrintError("VPD product name length exceeds buffer.");
    return TAMSEL_STATUS_FAILED;
  }
  // Only the shown name is cut to the maximum; the offset below still advances by the full stored
  // length, or the next tag would be looked for inside the name.
  size_t kept = nameLength < NIC_VPD_MAX_NAME ? nameLength : NIC_VPD_MAX_NAME;
  std::string name(reinterpret_cast<const char*>(data + VPD_IMG_NAME), kept);
  zclJsonAddPair(parent, "vpdid", "VPD Resource Tag ID", name.c_str());
  size_t p = VPD_IMG_NAME + nameLength;
  tag = 0;
  if (!LeRead(ConstByteSpan(data, n), p, tag) || tag != VPD_TAG_VPD_R) {
    PrintError("VPD-R tag failed. Expected 0x%x, Read 0x%x", VPD_TAG_VPD_R, tag);
    return TAMSEL_STATUS_FAILED;
  }
  JSON_NODE fields = zclJsonNewObject("vpdr", "VPD Resource Tag VPD-R");
  // Skips the tag byte and two more bytes. The list is ended by RV or by a failed check, not by a
  // stored total.
  p += 3;
  uint32_t count = 0;
  while (true) {
    if (!LeFits(n, p, 3)) {
      PrintError("VPD buffer overrun reading tag header.");
      break;
    }
    char keyword[3] = {static_cast<char>(data[p]), static_cast<char>(data[p + 1]), 0};
    size_t len = data[p + 2];
    // Tested before the count, so a list of exactly NIC_MAX_VPD_TAG fields closed by RV ends
    // without an error.
    if (keyword[0] == 'R' && keyword[1] == 'V') break;
    if (count == NIC_MAX_VPD_TAG) {
      PrintError("VPD tag count exceeds maximum, stopping parse.");
      break;
    }
    if (!LeFits(n, p + 3, len)) {
      PrintError("VPD tag data length exceeds buffer, stopping parse.");
      break;
    }
    if (!niciVpdKeywordAccepted(keyword)) {
      PrintError("Invalid VPD field found.");
      zclJsonAddNode(parent, &fields);
      return TAMSEL_STATUS_NIC_VPD_INVALID_TAG;
    }
    if (keyword[0] == 'T' && keyword[1] == 'R') {
      AddThermalRecord(&fields, data + p + 3, len);
    } else {
      std::string value(reinterpret_cast<const char*>(data + p + 3), len);
      zclJsonAddPair(&fields, keyword, keyword, value.c_str());
    }
    ++count;
    p += 3 + len;
  }
  zclJsonAddNode(parent, &fields);
  return 0;
}
