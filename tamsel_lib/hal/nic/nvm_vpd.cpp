#include "tamsel_lib/hal/nic/nvm_vpd.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "tamsel_lib/hal/nic/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/tamsel_status.h"
#include "tamsel_lib/hal/nic/tamsel_text.h"

namespace {

// One resource header decoded at pos.
struct Resource {
  uint8_t Tag;
  uint8_t Name;
  size_t Data;    // start of its data
  size_t Length;  // its data length
};

// False when the header or the data runs past the buffer.
bool ReadResource(const uint8_t* data, size_t length, size_t pos, Resource* r) {
  if (pos >= length) return false;
  r->Tag = data[pos];
  if (r->Tag & 0x80) {
    uint16_t len = 0;
    if (!LeRead(ConstByteSpan(data, length), pos + 1, len)) return false;
    r->Name = r->Tag & 0x7F;
    r->Data = pos + 3;
    r->Length = len;
  } else {
    r->Name = (r->Tag >> 3) & 0x0F;
    r->Data = pos + 1;
    r->Length = r->Tag & 0x07;
  }
  return LeFits(length, r->Data, r->Length);
}

// Field checks of a VPD-R or VPD-W resource up to its closing keyword.
uint32_t CheckFields(const uint8_t* data, const Resource& r, const char* closing, bool checksum) {
  size_t pos = r.Data, end = r.Data + r.Length;
  size_t closeAt = 0;
  bool closed = false;
  while (pos + 3 <= end) {
    size_t len = data[pos + 2];
    if (pos + 3 + len > end) return TAMSEL_STATUS_NIC_CHECKSUM_NOT_FOUND;
    if (memcmp(data + pos, closing, 2) == 0) {
      closeAt = pos;
      closed = true;
      break;
    }
    pos += 3 + len;
  }
  if (!closed) return TAMSEL_STATUS_NIC_CHECKSUM_NOT_FOUND;
  size_t closeLen = data[closeAt + 2];
  if (checksum) {
    if (closeLen == 0) return TAMSEL_STATUS_NIC_VPD_INVALID_LENGTH;
    uint8_t sum = 0;
    for (size_t i = 0; i <= closeAt + 3; ++i) sum = static_cast<uint8_t>(sum + data[i]);
    if (sum != 0) return TAMSEL_STATUS_NIC_INVALID_CHECKSUM;
    for (size_t i = closeAt + 4; i < closeAt + 3 + closeLen; ++i)
      if (data[i] != 0) return TAMSEL_STATUS_NIC_VPD_UNEXPECTED_DATA;
  }
  for (size_t p = r.Data; p < closeAt; p += 3 + data[p + 2]) {
    if (data[p + 2] == 0) return TAMSEL_STATUS_NIC_VPD_ZERO_LENGTH_ITEM;
    for (size_t q = r.Data; q < p; q += 3 + data[q + 2])
      if (memcmp(data + p, data + q, 2) == 0) return TAMSEL_STATUS_NIC_VPD_DUPLICATE_ITEM;
  }
  return 0;
}

bool AllPrintable(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] < 32 || p[i] > 126) return false;
  return true;
}

void AppendValue(const uint8_t* p, size_t n, std::string* out) {
  if (AllPrintable(p, n)) {
    niciAppendf(out, "\"%.*s\"", static_cast<int>(n), reinterpret_cast<const char*>(p));
    return;
  }
  for (size_t i = 0; i < n; ++i) niciAppendf(out, i ? "  %02X" : "%02X", p[i]);
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

}  // namespace

uint32_t vpdVerify(const uint8_t* data, size_t length) {
  if (data == nullptr || length == 0) return TAMSEL_STATUS_NIC_VPD_END_TAG_NOT_FOUND;
  size_t pos = 0;
  Resource r;
  while (ReadResource(data, length, pos, &r)) {
    if (r.Name == VPD_NAME_END) return pos == length - 1 ? 0 : TAMSEL_STATUS_NIC_VPD_INVALID_END_TAG;
    if (r.Name == VPD_NAME_ID_STRING) {
      for (size_t i = 0; i < r.Length; ++i) {
        int c = data[r.Data + i];
        if (!(isalnum(c) || c == ' ' || ispunct(c))) return TAMSEL_STATUS_NIC_INVALID_STRING;
      }
    } else if (r.Name == VPD_NAME_VPD_R) {
      uint32_t status = CheckFields(data, r, "RV", true);
      if (status != 0) return status;
    } else if (r.Name == VPD_NAME_VPD_W) {
      uint32_t status = CheckFields(data, r, "RW", false);
      if (status != 0) return status;
    }
    pos = r.Data + r.Length;
  }
  return TAMSEL_STATUS_NIC_VPD_END_TAG_NOT_FOUND;
}

bool niciVpdKeywordAccepted(const char* k) {
  // RV is in the list, so niciVpdParseTextFile has to reject it separately. A two-character
  // keyword starting with V passes whatever its second character.
  static const char* const kKnown[] = {"PN", "EC", "MN", "SN", "YA", "FN", "CC", "FC", "YB", "TR", "RV"};
  if (k == nullptr || strlen(k) != 2) return false;
  if (k[0] == 'V') return true;
  for (const char* known : kKnown)
    if (strcmp(k, known) == 0) return true;
  return false;
}

bool niciVpdKeywordIsBinary(const char* k) { return strcmp(k, "YB") == 0 || strcmp(k, "TR") == 0; }

uint32_t niciCalculateVitalProductDataInfoTotalLength(const VpdTable& table) {
  uint32_t total = table.ProductNameLength + 6u;
  for (uint32_t i = 0; i < table.FieldCount && i < NIC_MAX_VPD_TAG; ++i) total += table.Fields[i].DataLength + 3u;
  return total + 6u;
}

uint32_t niciVpdImageTableSize(const VpdTable& table, uint32_t itemDataLength) {
  uint32_t required = niciCalculateVitalProductDataInfoTotalLength(table);
  // The 4 bytes taken off are the version word. An item of 20 bytes gives 16; if 30 are required,
  // the size becomes 28 + 4 = 32. A table that already fits keeps the item's size.
  uint32_t size = itemDataLength >= 4 ? itemDataLength - 4 : 0;
  if (size < required) size = (required & ~3u) + 4;
  return size;
}

uint32_t createVpdImage(const VpdTable& table, uint32_t tableSize, uint32_t version, std::vector<uint8_t>* image,
                        std::string* message) {
  // The size is checked before anything is written: a long name must not run past a small image.
  if (table.ProductNameLength > NIC_VPD_MAX_NAME || table.FieldCount > NIC_MAX_VPD_TAG ||
      tableSize < niciCalculateVitalProductDataInfoTotalLength(table)) {
    if (message) *message = "vpdTableSize is too small !\n";
    return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  }
  const uint32_t L = table.ProductNameLength;
  uint32_t fieldBytes = 0;
  for (uint32_t i = 0; i < table.FieldCount; ++i) fieldBytes += table.Fields[i].DataLength + 3u;
  const uint32_t R = tableSize - L - 10 - fieldBytes;
  if (R >= 256) {
    if (message) *message = "VPD file parsing error: remaining length at RV TAG exceeds 255\n";
    return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  }
  std::vector<uint8_t> img(static_cast<size_t>(tableSize) + 4, 0);
  size_t n = img.size(), p = 0;
  LePut32(ByteSpan(img.data(), n), p, version);
  p = VPD_IMG_ID_TAG;
  img[p++] = VPD_TAG_ID_STRING;
  LePut16(ByteSpan(img.data(), n), p, static_cast<uint16_t>(L));
  p += 2;
  memcpy(img.data() + p, table.ProductName, L);
  p += L;
  img[p++] = VPD_TAG_VPD_R;
  LePut16(ByteSpan(img.data(), n), p, static_cast<uint16_t>(tableSize - L - 7));
  p += 2;
  for (uint32_t i = 0; i < table.FieldCount; ++i) {
    const VpdField& f = table.Fields[i];
    img[p++] = static_cast<uint8_t>(f.Keyword[0]);
    img[p++] = static_cast<uint8_t>(f.Keyword[1]);
    img[p++] = f.DataLength;
    memcpy(img.data() + p, f.Data, f.DataLength);
    p += f.DataLength;
  }
  img[p++] = 'R';
  img[p++] = 'V';
  img[p++] = static_cast<uint8_t>(R);
  uint8_t sum = 0;
  for (size_t i = VPD_IMG_ID_TAG; i < p; ++i) sum = static_cast<uint8_t>(sum + img[i]);
  img[p++] = static_cast<uint8_t>(0u - sum);
  p += R - 1;  // reserved bytes stay zero
  img[p++] = VPD_TAG_END;
  if (p != n) {
    if (message) *message = "vpdTableSize is too small !\n";
    return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  }
  *image = std::move(img);
  return 0;
}

uint32_t niciVpdParseImage(const uint8_t* image, size_t length, bool checkKeywords, VpdTable* table,
                           std::string* messages) {
  memset(table, 0, sizeof *table);
  uint8_t tag = 0;
  if (!LeRead(ConstByteSpan(image, length), VPD_IMG_ID_TAG, tag) || tag != VPD_TAG_ID_STRING) {
    niciAppendf(messages, "ID tag failed. Expected 0x%x, Read 0x%x\n", VPD_TAG_ID_STRING, tag);
    return TAMSEL_STATUS_NIC_VPD_BAD_ID_TAG;
  }
  uint16_t nameLength = 0;
  if (!LeRead(ConstByteSpan(image, length), VPD_IMG_NAME_LENGTH, nameLength) || !LeFits(length, VPD_IMG_NAME, nameLength)) {
    niciAppendf(messages, "VPD product name length exceeds buffer.\n");
    return TAMSEL_STATUS_NIC_VPD_BAD_ID_TAG;
  }
  uint16_t kept = nameLength > NIC_VPD_MAX_NAME ? NIC_VPD_MAX_NAME : nameLength;
  memcpy(table->ProductName, image + VPD_IMG_NAME, kept);
  table->ProductNameLength = kept;
  size_t p = VPD_IMG_NAME + nameLength;
  uint16_t rLength = 0;
  if (!LeRead(ConstByteSpan(image, length), p, tag) || tag != VPD_TAG_VPD_R || !LeRead(ConstByteSpan(image, length), p + 1, rLength)) {
    niciAppendf(messages, "VPD-R tag failed. Expected 0x%x, Read 0x%x\n", VPD_TAG_VPD_R, tag);
    return TAMSEL_STATUS_NIC_VPD_BAD_ID_TAG;
  }
  p += 3;
  size_t end = p + rLength < length ? p + rLength : length;
  while (p + 3 <= end) {
    char keyword[3] = {static_cast<char>(image[p]), static_cast<char>(image[p + 1]), 0};
    size_t len = image[p + 2];
    if (strcmp(keyword, "RV") == 0) break;
    if (checkKeywords && !niciVpdKeywordAccepted(keyword)) {
      niciAppendf(messages, "Invalid VPD field found.\n");
      return TAMSEL_STATUS_NIC_VPD_INVALID_TAG;
    }
    if (p + 3 + len > end) break;
    if (table->FieldCount == NIC_MAX_VPD_TAG) {
      niciAppendf(messages, "VPD tag count exceeds NIC_MAX_VPD_TAG, truncating\n");
      break;
    }
    VpdField& f = table->Fields[table->FieldCount++];
    memcpy(f.Keyword, keyword, 3);
    f.DataLength = static_cast<uint8_t>(len > NIC_VPD_MAX_DATA ? NIC_VPD_MAX_DATA : len);
    memcpy(f.Data, image + p + 3, f.DataLength);
    p += 3 + len;
  }
  return 0;
}

uint32_t niciVpdTableSetField(VpdTable* table, const char* keyword, const char* value) {
  size_t valueLength = strlen(value);
  if (valueLength > NIC_VPD_MAX_DATA) return TAMSEL_STATUS_NIC_VPD_VALUE_TOO_LONG;
  if (strcmp(keyword, "PRODUCT_NAME") == 0) {
    size_t kept = valueLength > NIC_VPD_MAX_NAME ? NIC_VPD_MAX_NAME : valueLength;
    memset(table->ProductName, 0, sizeof table->ProductName);
    memcpy(table->ProductName, value, kept);
    table->ProductNameLength = static_cast<uint16_t>(kept);
    return 0;
  }
  if (strlen(keyword) != 2) return TAMSEL_STATUS_NIC_VPD_INVALID_TAG;
  uint8_t data[NIC_VPD_MAX_DATA];
  size_t n = 0;
  if (niciVpdKeywordIsBinary(keyword)) {
    std::string words(value);
    for (char& c : words)
      if (c == ',') c = ' ';
    const char* s = words.c_str();
    while (*s) {
      while (*s == ' ' || *s == '\t') ++s;
      if (!*s) break;
      char* endp = nullptr;
      unsigned long byte = strtoul(s, &endp, 16);
      if (endp == s || byte > 0xFF || (*endp && *endp != ' ' && *endp != '\t')) return TAMSEL_STATUS_INVALID_PARAMETER;
      if (n == sizeof data) return TAMSEL_STATUS_NIC_VPD_VALUE_TOO_LONG;
      data[n++] = static_cast<uint8_t>(byte);
      s = endp;
    }
  } else {
    memcpy(data, value, valueLength);
    n = valueLength;
  }
  VpdField* field = nullptr;
  for (uint32_t i = 0; i < table->FieldCount; ++i)
    if (strcmp(table->Fields[i].Keyword, keyword) == 0) field = &table->Fields[i];
  if (field == nullptr) {
    if (table->FieldCount >= NIC_MAX_VPD_TAG) return TAMSEL_STATUS_NIC_VPD_WRITE_FAILED;
    field = &table->Fields[table->FieldCount++];
    memcpy(field->Keyword, keyword, 3);
  }
  field->DataLength = static_cast<uint8_t>(n);
  memcpy(field->Data, data, n);
  return 0;
}

uint32_t niciVpdParseTextFile(const std::string& text, VpdTable* table, bool* hasProductName, std::string* message) {
  struct Line {
    std::string Name, Value;
  };
  std::vector<Line> fields;
  std::vector<std::string> comments;
  std::string productName;
  bool haveName = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string raw = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? text.size() : nl + 1;
    if (raw.size() > 239) raw.resize(239);
    std::string line = Trim(raw);
    if (line.empty()) continue;
    if (line[0] == '#' || line[0] == ';' || line[0] == '[' || line[0] == ']') {
      if (line[0] == ';') comments.push_back(line.substr(1));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    size_t comma = line.find(',', eq + 1);
    if (comma == std::string::npos) continue;
    std::string name = Trim(line.substr(0, eq));
    std::string value = Trim(line.substr(comma + 1));
    if (name.empty() || Trim(line.substr(eq + 1, comma - eq - 1)).empty()) continue;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (name == "Product Name") {
      productName = value;
      haveName = true;
    } else {
      fields.push_back({name, value});
    }
  }
  if (fields.empty()) {
    *message = "Invalid File. No VPD Fields found.\n";
    return TAMSEL_STATUS_NIC_VPD_WRITE_FAILED;
  }
  // Dropping fields would silently lose vital product data, so an over-full file is refused.
  if (fields.size() > NIC_MAX_VPD_TAG) {
    char text2[96];
    snprintf(text2, sizeof text2, "VPD file has more tags than maximum (%d).\n", NIC_MAX_VPD_TAG);
    *message = text2;
    return TAMSEL_STATUS_NIC_VPD_WRITE_FAILED;
  }
  for (const Line& f : fields) {
    bool declared = false;
    for (const std::string& c : comments) {
      std::string d = Trim(c);
      if (d.compare(0, f.Name.size(), f.Name) == 0 && Trim(d.substr(f.Name.size())).compare(0, 1, "=") == 0)
        declared = true;
    }
    if (!declared || !niciVpdKeywordAccepted(f.Name.c_str()) || f.Name == "RV") {
      char text2[300];
      snprintf(text2, sizeof text2, "NVM write failed for invalid field %s\n", f.Name.c_str());
      *message = text2;
      return TAMSEL_STATUS_NIC_VPD_WRITE_FAILED;
    }
  }
  VpdTable t;
  memset(&t, 0, sizeof t);
  uint32_t status = haveName ? niciVpdTableSetField(&t, "PRODUCT_NAME", productName.c_str()) : 0;
  for (size_t i = 0; status == 0 && i < fields.size(); ++i)
    status = niciVpdTableSetField(&t, fields[i].Name.c_str(), fields[i].Value.c_str());
  if (status != 0) {
    char text2[300];
    snprintf(text2, sizeof text2, "NVM write failed for invalid field %s\n",
             fields.empty() ? "" : fields[0].Name.c_str());
    *message = text2;
    return status;
  }
  *table = t;
  *hasProductName = haveName;
  return 0;
}

void niciVpdHexDump(const uint8_t* data, size_t length, std::string* out) {
  for (size_t row = 0; row < length; row += 16) {
    std::string line;
    niciAppendf(&line, "%05lx: ", static_cast<unsigned long>(row));
    size_t n = length - row < 16 ? length - row : 16;
    for (size_t i = 0; i < n; ++i) {
      niciAppendf(&line, "%02X ", data[row + i]);
      if (i == 7) line += "- ";
    }
    if (line.size() < 57) line.append(57 - line.size(), ' ');
    line += "  : ";
    for (size_t i = 0; i < n; ++i) {
      uint8_t c = data[row + i];
      line += (c >= 32 && c <= 126) ? static_cast<char>(c) : '.';
    }
    *out += line + "\n";
  }
}

void niciVpdDisplay(const uint8_t* data, size_t length, uint32_t detail, std::string* out) {
  size_t pos = 0;
  Resource r;
  while (pos < length) {
    bool whole = ReadResource(data, length, pos, &r);
    niciAppendf(out, "VPD Resource Tag ");
    if (detail >= 1) niciAppendf(out, "(%02X) ", data[pos]);
    if (!whole) {
      niciAppendf(out, "Invalid length (%u)\n", static_cast<unsigned>(length - pos));
      return;
    }
    if (r.Name == VPD_NAME_ID_STRING) {
      niciAppendf(out, "%s ", "ID");
      AppendValue(data + r.Data, r.Length, out);
      niciAppendf(out, "\n");
    } else if (r.Name == VPD_NAME_END) {
      niciAppendf(out, "%s \n", "END");
      return;
    } else if (r.Name == VPD_NAME_VPD_R || r.Name == VPD_NAME_VPD_W) {
      const char* name = r.Name == VPD_NAME_VPD_R ? "VPD-R" : "VPD-W";
      const char* closing = r.Name == VPD_NAME_VPD_R ? "RV" : "RW";
      niciAppendf(out, "%s ", name);
      if (detail >= 1) niciAppendf(out, "(%u bytes)", static_cast<unsigned>(r.Length));
      niciAppendf(out, "\n");
      size_t p = r.Data, end = r.Data + r.Length;
      unsigned number = 0;
      while (p + 3 <= end) {
        size_t len = data[p + 2];
        if (data[p] == 0 && data[p + 1] == 0 && len == 0) break;
        if (p + 3 + len > end) {
          niciAppendf(out, "Invalid length (%u)\n", static_cast<unsigned>(len));
          break;
        }
        bool closingField = memcmp(data + p, closing, 2) == 0;
        if (detail == 0 && closingField) break;
        if (detail >= 2) {
          niciAppendf(out, "    %s Field %-2u '%.2s' (%-3u bytes): \n", name, ++number,
                  reinterpret_cast<const char*>(data + p), static_cast<unsigned>(len));
          niciVpdHexDump(data + p + 3, len, out);
        } else {
          niciAppendf(out, "    %.2s: ", reinterpret_cast<const char*>(data + p));
          AppendValue(data + p + 3, len, out);
          niciAppendf(out, "\n");
        }
        p += 3 + len;
        if (closingField) break;
      }
    } else {
      niciAppendf(out, "%s ", "???");
      niciAppendf(out, "Unknown: 0x%02X\n", data[pos]);
      if (detail >= 2) niciVpdHexDump(data + r.Data, r.Length, out);
    }
    pos = r.Data + r.Length;
  }
}
