#include "tamsel_lib/hal/nic/nvm/nvm_vpd.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "output/field_printer.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

// The fields of a VPD-R or VPD-W resource up to its closing keyword, within the data that is
// in the buffer.
void DecodeFields(const uint8_t* data, size_t end, VpdResourceRecord* r) {
  const char* closing = r->Name == VPD_NAME_VPD_R ? "RV" : "RW";
  size_t p = r->Offset + (r->Tag & 0x80 ? 3 : 1);
  while (p + 3 <= end) {
    size_t len = data[p + 2];
    if (data[p] == 0 && data[p + 1] == 0 && len == 0) {
      r->ZeroField = true;
      return;
    }
    VpdFieldRecord f{{static_cast<char>(data[p]), static_cast<char>(data[p + 1]), 0}, p, len, p + 3 + len > end, {}};
    if (!f.Overruns) f.Data.assign(data + p + 3, data + p + 3 + len);
    r->Fields.push_back(std::move(f));
    if (r->Fields.back().Overruns) return;
    p += 3 + len;
    if (memcmp(data + r->Fields.back().Offset, closing, 2) == 0) {
      r->Closed = true;
      return;
    }
  }
}

// Field checks of a decoded VPD-R (with its checksum) or VPD-W resource.
uint32_t CheckFields(const uint8_t* data, const VpdResourceRecord& r, bool checksum) {
  if (!r.Closed) {
    bool overrun = !r.Fields.empty() && r.Fields.back().Overruns;
    return r.ZeroField && !overrun ? TAMSEL_STATUS_NIC_VPD_ZERO_LENGTH_ITEM : TAMSEL_STATUS_NIC_CHECKSUM_NOT_FOUND;
  }
  const VpdFieldRecord& close = r.Fields.back();
  if (checksum) {
    if (close.Length == 0) return TAMSEL_STATUS_NIC_VPD_INVALID_LENGTH;
    uint8_t sum = 0;
    for (size_t i = 0; i <= close.Offset + 3; ++i) sum = static_cast<uint8_t>(sum + data[i]);
    if (sum != 0) return TAMSEL_STATUS_NIC_INVALID_CHECKSUM;
    for (size_t i = 1; i < close.Data.size(); ++i)
      if (close.Data[i] != 0) return TAMSEL_STATUS_NIC_VPD_UNEXPECTED_DATA;
  }
  for (size_t i = 0; i + 1 < r.Fields.size(); ++i) {
    if (r.Fields[i].Length == 0) return TAMSEL_STATUS_NIC_VPD_ZERO_LENGTH_ITEM;
    for (size_t j = 0; j < i; ++j)
      if (strcmp(r.Fields[i].Keyword, r.Fields[j].Keyword) == 0) return TAMSEL_STATUS_NIC_VPD_DUPLICATE_ITEM;
  }
  return 0;
}

bool AllPrintable(const std::vector<uint8_t>& v) {
  for (uint8_t c : v)
    if (c < 32 || c > 126) return false;
  return true;
}

// A value as the text view shows it: quoted when printable, else its bytes in hex.
std::string TextValue(const std::vector<uint8_t>& v) {
  if (AllPrintable(v)) return "\"" + std::string(v.begin(), v.end()) + "\"";
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) niciAppendf(&out, i ? "  %02X" : "%02X", v[i]);
  return out;
}

std::string Plain(const std::vector<uint8_t>& v, size_t max = SIZE_MAX) {
  return std::string(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(max, v.size())));
}

std::vector<std::string> HexDumpLines(const uint8_t* data, size_t length) {
  std::vector<std::string> lines;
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
    lines.push_back(line);
  }
  return lines;
}

void HexDump(const std::vector<uint8_t>& v, FieldPrinter& p) {
  for (const std::string& line : HexDumpLines(v.data(), v.size())) p.Text(line);
}

// Thermal record (b0-b3), decoded in the JSON view.
void PrintThermalRecord(const std::vector<uint8_t>& b, FieldPrinter& p) {
  if (b.size() != 4) {
    p.Row("TR", "Invalid (must be 4 bytes)");
    return;
  }
  p.Begin("TR (Thermal Record)");
  p.Row("Raw Value", niciFormat("0x%02X%02X%02X%02X", b[3], b[2], b[1], b[0]));
  p.Row("AFI Level", niciFormat("%u", b[0] & 0x0Fu));
  p.Row("MaxTherm", niciFormat("%u", b[0] >> 4u));
  p.Row("DTherm", niciFormat("%u", b[1] & 0x0Fu));
  // Bits 12-19 of the record: b1's high nibble is the low half, b2's low nibble the high half.
  p.Row("MaxAmbient", niciFormat("%u degrees C", static_cast<unsigned>((b[1] >> 4) | ((b[2] & 0x0F) << 4))));
  p.End();
}

void PrintFields(const VpdResourceRecord& r, const char* name, uint32_t detail, FieldPrinter& p) {
  const char* closing = r.Name == VPD_NAME_VPD_R ? "RV" : "RW";
  unsigned number = 0;
  for (const VpdFieldRecord& f : r.Fields) {
    if (f.Overruns) {
      std::string text = niciFormat("Invalid length (%u)", static_cast<unsigned>(f.Length));
      p.Row("Invalid length", niciFormat("%u", static_cast<unsigned>(f.Length)), &text);
      return;
    }
    if (detail == 0 && strcmp(f.Keyword, closing) == 0) return;
    if (detail >= 2) {
      p.Text(niciFormat("    %s Field %-2u '%.2s' (%-3u bytes): ", name, ++number, f.Keyword,
                        static_cast<unsigned>(f.Length)));
      HexDump(f.Data, p);
    } else if (p.Json() && strcmp(f.Keyword, "TR") == 0) {
      PrintThermalRecord(f.Data, p);
    } else {
      std::string text = niciFormat("    %.2s: ", f.Keyword) + TextValue(f.Data);
      p.Row(f.Keyword, Plain(f.Data), &text);
    }
  }
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

}  // namespace

void niciVpdDecode(const uint8_t* data, size_t length, VpdRecord* record) {
  record->Resources.clear();
  size_t pos = 0;
  while (data != nullptr && pos < length) {
    VpdResourceRecord r{};
    r.Tag = data[pos];
    r.Offset = pos;
    r.Available = length - pos;
    size_t start = 0;
    if (r.Tag & 0x80) {
      uint16_t len = 0;
      r.Header = LeRead(ConstByteSpan(data, length), pos + 1, len);
      r.Name = r.Tag & 0x7F;
      r.Length = len;
      start = pos + 3;
    } else {
      r.Header = true;
      r.Name = (r.Tag >> 3) & 0x0F;
      r.Length = r.Tag & 0x07;
      start = pos + 1;
    }
    r.Whole = r.Header && LeFits(length, start, r.Length);
    if (r.Header) {
      size_t end = std::min(length, start + r.Length);
      r.Data.assign(data + start, data + end);
      if (r.Name == VPD_NAME_VPD_R || r.Name == VPD_NAME_VPD_W) DecodeFields(data, end, &r);
    }
    record->Resources.push_back(std::move(r));
    const VpdResourceRecord& last = record->Resources.back();
    if (!last.Whole || last.Name == VPD_NAME_END) return;
    pos = start + last.Length;
  }
}

void niciVpdPrint(const VpdRecord& record, uint32_t detail, FieldPrinter& p) {
  for (const VpdResourceRecord& r : record.Resources) {
    std::string head = "VPD Resource Tag ";
    if (detail >= 1) niciAppendf(&head, "(%02X) ", r.Tag);
    if (!r.Whole) {
      std::string value = niciFormat("Invalid length (%u)", static_cast<unsigned>(r.Available));
      std::string text = head + value;
      p.Row("VPD Resource Tag", value, &text);
      return;
    }
    if (r.Name == VPD_NAME_ID_STRING) {
      std::string text = head + "ID " + TextValue(r.Data);
      p.Row("VPD Resource Tag ID", Plain(r.Data, NIC_VPD_MAX_NAME), &text);
    } else if (r.Name == VPD_NAME_END) {
      p.Text(head + "END ");
      return;
    } else if (r.Name == VPD_NAME_VPD_R || r.Name == VPD_NAME_VPD_W) {
      const char* name = r.Name == VPD_NAME_VPD_R ? "VPD-R" : "VPD-W";
      std::string text = head + name + " ";
      if (detail >= 1) niciAppendf(&text, "(%u bytes)", static_cast<unsigned>(r.Length));
      p.Begin(r.Name == VPD_NAME_VPD_R ? "VPD Resource Tag VPD-R" : "VPD Resource Tag VPD-W", &text);
      PrintFields(r, name, detail, p);
      p.End();
    } else {
      std::string value = niciFormat("Unknown: 0x%02X", r.Tag);
      std::string text = head + "??? " + value;
      // Several unknown resources may follow each other: the offset keeps their JSON keys apart.
      p.Row(niciFormat("VPD Resource Tag ??? at %zu", r.Offset).c_str(), value, &text);
      if (detail >= 2) HexDump(r.Data, p);
    }
  }
}

uint32_t vpdVerify(const uint8_t* data, size_t length) {
  if (data == nullptr || length == 0) return TAMSEL_STATUS_NIC_VPD_END_TAG_NOT_FOUND;
  VpdRecord record;
  niciVpdDecode(data, length, &record);
  for (const VpdResourceRecord& r : record.Resources) {
    if (!r.Whole) break;
    if (r.Name == VPD_NAME_END) return r.Offset == length - 1 ? 0 : TAMSEL_STATUS_NIC_VPD_INVALID_END_TAG;
    if (r.Name == VPD_NAME_ID_STRING) {
      for (uint8_t c : r.Data)
        if (!(isalnum(c) || c == ' ' || ispunct(c))) return TAMSEL_STATUS_NIC_INVALID_STRING;
    } else if (r.Name == VPD_NAME_VPD_R || r.Name == VPD_NAME_VPD_W) {
      uint32_t status = CheckFields(data, r, r.Name == VPD_NAME_VPD_R);
      if (status != 0) return status;
    }
  }
  return TAMSEL_STATUS_NIC_VPD_END_TAG_NOT_FOUND;
}

bool niciVpdKeywordAccepted(const char* k) {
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
  return total + table.WriteAreaLength + 6u;
}

uint32_t niciVpdImageTableSize(const VpdTable& table, uint32_t itemDataLength) {
  uint32_t required = niciCalculateVitalProductDataInfoTotalLength(table);
  uint32_t size = itemDataLength >= 4 ? itemDataLength - 4 : 0;
  if (size < required) size = (required & ~3u) + 4;
  return size;
}

uint32_t createVpdImage(const VpdTable& table, uint32_t tableSize, uint32_t version, std::vector<uint8_t>* image,
                        std::string* message) {
  // The size is checked before anything is written: a long name must not run past a small image.
  if (table.ProductNameLength > NIC_VPD_MAX_NAME || table.FieldCount > NIC_MAX_VPD_TAG ||
      table.WriteAreaLength > NIC_VPD_MAX_WRITE_AREA || tableSize < niciCalculateVitalProductDataInfoTotalLength(table)) {
    if (message) *message = "vpdTableSize is too small !\n";
    return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  }
  const uint32_t L = table.ProductNameLength;
  uint32_t fieldBytes = 0;
  for (uint32_t i = 0; i < table.FieldCount; ++i) fieldBytes += table.Fields[i].DataLength + 3u;
  const uint32_t W = table.WriteAreaLength;
  const uint32_t R = tableSize - L - 10 - fieldBytes - W;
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
  LePut16(ByteSpan(img.data(), n), p, static_cast<uint16_t>(tableSize - L - 7 - W));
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
  // The read-write area follows the read-only one unchanged (outside the RV checksum).
  memcpy(img.data() + p, table.WriteArea, W);
  p += W;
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
  VpdRecord record;
  if (length > VPD_IMG_ID_TAG) niciVpdDecode(image + VPD_IMG_ID_TAG, length - VPD_IMG_ID_TAG, &record);
  const std::vector<VpdResourceRecord>& res = record.Resources;
  if (res.empty() || res[0].Tag != VPD_TAG_ID_STRING) {
    niciAppendf(messages, "ID tag failed. Expected 0x%x, Read 0x%x\n", VPD_TAG_ID_STRING, res.empty() ? 0 : res[0].Tag);
    return TAMSEL_STATUS_NIC_VPD_BAD_ID_TAG;
  }
  if (!res[0].Whole) {
    niciAppendf(messages, "VPD product name length exceeds buffer.\n");
    return TAMSEL_STATUS_NIC_VPD_BAD_ID_TAG;
  }
  size_t kept = std::min<size_t>(res[0].Data.size(), NIC_VPD_MAX_NAME);
  // copy_n: an empty name or field has no data pointer to hand to memcpy.
  std::copy_n(res[0].Data.begin(), kept, table->ProductName);
  table->ProductNameLength = static_cast<uint16_t>(kept);
  if (res.size() < 2 || res[1].Tag != VPD_TAG_VPD_R || !res[1].Header) {
    niciAppendf(messages, "VPD-R tag failed. Expected 0x%x, Read 0x%x\n", VPD_TAG_VPD_R, res.size() < 2 ? 0 : res[1].Tag);
    return TAMSEL_STATUS_NIC_VPD_BAD_ID_TAG;
  }
  for (const VpdFieldRecord& f : res[1].Fields) {
    if (strcmp(f.Keyword, "RV") == 0) break;
    if (checkKeywords && !niciVpdKeywordAccepted(f.Keyword)) {
      niciAppendf(messages, "Invalid VPD field found.\n");
      return TAMSEL_STATUS_NIC_VPD_INVALID_TAG;
    }
    if (f.Overruns) break;
    if (table->FieldCount == NIC_MAX_VPD_TAG) {
      niciAppendf(messages, "VPD tag count exceeds NIC_MAX_VPD_TAG, truncating\n");
      break;
    }
    VpdField& t = table->Fields[table->FieldCount++];
    memcpy(t.Keyword, f.Keyword, 3);
    t.DataLength = static_cast<uint8_t>(std::min<size_t>(f.Data.size(), NIC_VPD_MAX_DATA));
    std::copy_n(f.Data.begin(), t.DataLength, t.Data);
  }
  // The read-write area is kept whole so that a rewrite of the read-only fields carries it over.
  for (size_t i = 2; i < res.size(); ++i) {
    const VpdResourceRecord& w = res[i];
    if (w.Name != VPD_NAME_VPD_W || !w.Whole || !(w.Tag & 0x80)) continue;
    size_t size = 3 + w.Length;
    if (size > NIC_VPD_MAX_WRITE_AREA) {
      niciAppendf(messages, "VPD-W resource of %zu bytes is larger than %u bytes.\n", size, NIC_VPD_MAX_WRITE_AREA);
      return TAMSEL_STATUS_NIC_INVALID_LENGTH;
    }
    memcpy(table->WriteArea, image + VPD_IMG_ID_TAG + w.Offset, size);
    table->WriteAreaLength = static_cast<uint16_t>(size);
    break;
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
  if (n == 0) return TAMSEL_STATUS_NIC_VPD_ZERO_LENGTH_ITEM;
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

namespace {

// Why a field value of a VPD text file was refused.
const char* FieldValueProblem(uint32_t status) {
  switch (status) {
    case TAMSEL_STATUS_NIC_VPD_ZERO_LENGTH_ITEM:
      return "the value is empty";
    case TAMSEL_STATUS_NIC_VPD_VALUE_TOO_LONG:
      return "the value is longer than 240 bytes";
    case TAMSEL_STATUS_INVALID_PARAMETER:
      return "the value is not a list of hexadecimal bytes";
    default:
      return "the value cannot be stored";
  }
}

}  // namespace

uint32_t niciVpdParseTextFile(const std::string& text, VpdTable* table, bool* hasProductName, std::string* message) {
  struct Line {
    std::string Name, Value;
  };
  std::vector<Line> fields;
  std::vector<std::string> comments;
  std::string productName;
  bool haveName = false;
  size_t start = 0;
  unsigned lineNumber = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    std::string raw = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? text.size() : nl + 1;
    ++lineNumber;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    // Cutting a long line would store a shortened value without a word, so it is refused.
    if (raw.size() > NIC_VPD_MAX_TEXT_LINE) {
      *message = niciFormat("VPD file line %u is longer than %zu characters.\n", lineNumber, NIC_VPD_MAX_TEXT_LINE);
      return TAMSEL_STATUS_NIC_VPD_WRITE_FAILED;
    }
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
    *message = niciFormat("VPD file has more tags than maximum (%d).\n", NIC_MAX_VPD_TAG);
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
      *message = niciFormat("NVM write failed for invalid field %s\n", f.Name.c_str());
      return TAMSEL_STATUS_NIC_VPD_WRITE_FAILED;
    }
  }
  VpdTable t;
  memset(&t, 0, sizeof t);
  uint32_t status = haveName ? niciVpdTableSetField(&t, "PRODUCT_NAME", productName.c_str()) : 0;
  if (status != 0) {
    *message = niciFormat("NVM write failed for invalid field Product Name: %s\n", FieldValueProblem(status));
    return status;
  }
  for (const Line& f : fields) {
    status = niciVpdTableSetField(&t, f.Name.c_str(), f.Value.c_str());
    if (status != 0) {
      *message = niciFormat("NVM write failed for invalid field %s: %s\n", f.Name.c_str(), FieldValueProblem(status));
      return status;
    }
  }
  *table = t;
  *hasProductName = haveName;
  return 0;
}

void niciVpdHexDump(const uint8_t* data, size_t length, std::string* out) {
  for (const std::string& line : HexDumpLines(data, length)) *out += line + "\n";
}

void niciVpdDisplay(const uint8_t* data, size_t length, uint32_t detail, std::string* out) {
  VpdRecord record;
  niciVpdDecode(data, length, &record);
  TextFieldPrinter text(out);
  niciVpdPrint(record, detail, text);
}
