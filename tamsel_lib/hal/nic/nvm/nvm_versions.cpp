#include "tamsel_lib/hal/nic/nvm/nvm_versions.h"

#include <cstdio>
#include <cstring>

#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/nvm/nvm_item_check.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

// Expansion-ROM image and its PCI data structure.
constexpr size_t ROM_PCIR_POINTER = 0x18;
constexpr size_t PCIR_IMAGE_LENGTH = 0x10;  // u16, 512-byte units
constexpr size_t PCIR_REVISION = 0x12;
constexpr size_t PCIR_CODE_TYPE = 0x14;
constexpr size_t PCIR_INDICATOR = 0x15;     // bit 7: last image
constexpr size_t PCIR_FCODE_MAJOR = 18;
constexpr size_t PCIR_FCODE_MINOR = 19;
constexpr size_t ROM_RECORD_SIZE = 8;

// Trailer area offsets of the expansion ROM's versions.
constexpr size_t MBA_BASE_VERSION = NVM_TRAILER_AREA_FIXED + 4;  // four big-endian u16
constexpr size_t MBA_EFI_VERSION = NVM_TRAILER_AREA_FIXED + 12;

void SetText(NvmVersion* v, const char* text, size_t n) {
  if (n > NVM_VERSION_TEXT_MAX - 1) n = NVM_VERSION_TEXT_MAX - 1;
  memset(v->Data, 0, sizeof v->Data);
  memcpy(v->Data, text, n);
  v->Format = NVM_VERSION_FORMAT_TEXT;
  v->Length = static_cast<uint32_t>(n);
}
void SetText(NvmVersion* v, const std::string& s) { SetText(v, s.data(), s.size()); }

void SetNumbers(NvmVersion* v, const uint16_t* n, size_t count) {
  memset(v->Data, 0, sizeof v->Data);
  for (size_t i = 0; i < count; ++i) LePut16(ByteSpan(v->Data, sizeof v->Data), 2 * i, n[i]);
  v->Format = NVM_VERSION_FORMAT_NUMBERS;
  v->Length = static_cast<uint32_t>(2 * count);
}

// Text of at most max bytes at off, up to its first NUL.
std::string FieldText(const uint8_t* d, size_t n, size_t off, size_t max) {
  if (off >= n) return {};
  size_t end = off + max < n ? off + max : n;
  size_t i = off;
  while (i < end && d[i] != 0) ++i;
  return std::string(reinterpret_cast<const char*>(d + off), i - off);
}

uint32_t FirmwareVersion(uint32_t kind, const uint8_t* d, size_t n, NvmVersion* v) {
  if (n < NVM_FW_HDR_MIN_LENGTH) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  if (kind > 1) return TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL;
  if (d[NVM_FW_HDR_FLAGS] & NVM_FW_FLAG_EXTENDED) {
    uint32_t ext = LeGet32(ConstByteSpan(d, n), NVM_FW_HDR_EXT_OFFSET);
    if (ext > n || n - ext < NVM_FW_EXT_MIN_ROOM) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
    if (kind == 0) {
      uint16_t num[4];
      for (size_t i = 0; i < 4; ++i) num[i] = LeGet16(ConstByteSpan(d, n), ext + NVM_FW_EXT_VERSION_NUM + 2 * i);
      SetNumbers(v, num, 4);
      return 0;
    }
    std::string t = FieldText(d, n, ext + NVM_FW_EXT_VERSION_TEXT, NVM_FW_EXT_VERSION_TEXT_LEN);
    if (t.empty()) return TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND;
    SetText(v, t);
    return 0;
  }
  if (kind == 0) {
    const size_t b = NVM_FW_HDR_VERSION_NUM;
    uint16_t num[4] = {d[b + 3], d[b + 2], d[b + 1], d[b]};
    SetNumbers(v, num, 4);
    return 0;
  }
  SetText(v, FieldText(d, n, NVM_FW_HDR_VERSION_TEXT, NVM_FW_HDR_VERSION_TEXT_LEN));
  return 0;
}

uint32_t TrailerVersion(const uint8_t* area, NvmVersion* v) {
  const uint8_t* fixed = area + NVM_TRAILER_AREA_FIXED;
  uint32_t len = fixed[NVM_TRL_VERSION_LENGTH];
  if (len == 0) return TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND;
  if (len > NVM_TRL_VERSION_DATA_LEN) len = NVM_TRL_VERSION_DATA_LEN;
  memset(v->Data, 0, sizeof v->Data);
  memcpy(v->Data, fixed + NVM_TRL_VERSION_DATA, len);
  v->Format = fixed[NVM_TRL_VERSION_FORMAT];
  v->Length = len;
  return 0;
}

uint32_t ExpansionRomVersion(uint32_t kind, const uint8_t* d, size_t n, NvmVersion* v) {
  if (kind > 1) return TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL;
  if (n < NVM_TRAILER_AREA_SIZE) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  uint8_t area[NVM_TRAILER_AREA_SIZE];
  bool hasVersion = niciNvmComponentTrailerParse(d + n - NVM_TRAILER_AREA_SIZE, NVM_TRAILER_AREA_SIZE, area) == 0 &&
                    area[NVM_TRAILER_AREA_FIXED + NVM_TRL_VERSION_LENGTH] != 0;
  uint8_t records[NVM_VERSION_TEXT_MAX];
  int fcodeMajor = -1, fcodeMinor = -1;
  if (hasVersion) {
    uint16_t b[4], e[4];
    for (size_t i = 0; i < 4; ++i) {
      BeRead16(area, MBA_BASE_VERSION + 2 * i, b[i]);
      BeRead16(area, MBA_EFI_VERSION + 2 * i, e[i]);
    }
    char base[64];
    snprintf(base, sizeof base, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    if (kind == 0) {
      SetText(v, base, strlen(base));
      return 0;
    }
    niciNvmWalkRomImages(d, n, records, sizeof records / ROM_RECORD_SIZE, &fcodeMajor, &fcodeMinor);
    char text[NVM_VERSION_TEXT_MAX];
    if (fcodeMajor >= 0)
      snprintf(text, sizeof text, "PXE:%s,EFI:%d.%d.%d.%d,FCODE:%d.%d", base, e[0], e[1], e[2], e[3], fcodeMajor,
               fcodeMinor);
    else
      snprintf(text, sizeof text, "PXE:%s,EFI:%d.%d.%d.%d", base, e[0], e[1], e[2], e[3]);
    SetText(v, text, strlen(text));
    return 0;
  }
  // Without a trailer version only the image list is known.
  if (kind == 0) return TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND;
  size_t count = niciNvmWalkRomImages(d, n, records, sizeof records / ROM_RECORD_SIZE, &fcodeMajor, &fcodeMinor);
  if (count == 0) return TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND;
  memset(v->Data, 0, sizeof v->Data);
  memcpy(v->Data, records, count * ROM_RECORD_SIZE);
  v->Format = NVM_VERSION_FORMAT_ROM_IMAGES;
  v->Length = static_cast<uint32_t>(count * ROM_RECORD_SIZE);
  return 0;
}

// Two upper-case hex digits per byte.
void AppendHexBytes(std::string* out, const uint8_t* data, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) niciAppendf(out, "%02X", data[i]);
}

}  // namespace

size_t niciNvmWalkRomImages(const uint8_t* d, size_t n, uint8_t* records, size_t capacity, int* fcodeMajor,
                            int* fcodeMinor) {
  size_t count = 0, pos = 0;
  while (pos < n && count < capacity) {
    uint16_t pcir = 0, units = 0, revision = 0;
    uint8_t codeType = 0, indicator = 0;
    if (!LeFits(n, pos, 2) || d[pos] != 0x55 || d[pos + 1] != 0xAA) break;
    if (!LeRead(ConstByteSpan(d, n), pos + ROM_PCIR_POINTER, pcir)) break;
    size_t p = pos + pcir;
    if (!LeFits(n, p, PCIR_INDICATOR + 1) || memcmp(d + p, "PCIR", 4) != 0) break;
    LeRead(ConstByteSpan(d, n), p + PCIR_IMAGE_LENGTH, units);
    LeRead(ConstByteSpan(d, n), p + PCIR_REVISION, revision);
    LeRead(ConstByteSpan(d, n), p + PCIR_CODE_TYPE, codeType);
    LeRead(ConstByteSpan(d, n), p + PCIR_INDICATOR, indicator);
    uint8_t* r = records + count * ROM_RECORD_SIZE;
    memset(r, 0, ROM_RECORD_SIZE);
    r[0] = codeType;
    r[1] = static_cast<uint8_t>(((revision >> 12) & 0x0F) + ((revision & 0x80) ? 16 : 0));
    r[2] = static_cast<uint8_t>((revision >> 8) & 0x0F);
    r[3] = static_cast<uint8_t>(revision & 0x7F);
    ++count;
    if (codeType == 1 && fcodeMajor != nullptr && *fcodeMajor < 0) {
      uint8_t ma = 0, mi = 0;
      LeRead(ConstByteSpan(d, n), p + PCIR_FCODE_MAJOR, ma);
      LeRead(ConstByteSpan(d, n), p + PCIR_FCODE_MINOR, mi);
      *fcodeMajor = ma;
      *fcodeMinor = mi;
    }
    // A zero image length would never move the walk on.
    if ((indicator & 0x80) || units == 0) break;
    pos += static_cast<size_t>(units) * 512;
  }
  return count;
}

uint32_t niciNvmVersionWindow(const NvmDirEntry& e, uint32_t kind, uint32_t* offset, uint32_t* length) {
  const uint32_t t = e.Type, n = e.DataLength;
  const bool trailer = (e.Attribute & NVM_ATTR_TRAILER) != 0;
  if (!niciNvmHasVersionDetails(t)) return TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL;
  *offset = 0;
  *length = n;
  if (niciNvmIsSecureImage(t)) {
    *length = n < 64 ? n : 64;
    return 0;
  }
  if (trailer && t == NVM_TYPE_MBA) return 0;
  if (t == NVM_TYPE_CCM && !trailer) {
    if (n < 19) return TAMSEL_STATUS_NIC_NVM_HEADER_NOT_FOUND;
    *length = 19;
    return 0;
  }
  if (t == NVM_TYPE_ISCSI_BOOT && !trailer) {
    if (kind == 0) {
      if (n < 16) return TAMSEL_STATUS_NIC_NVM_HEADER_NOT_FOUND;
      *length = 16;
      return 0;
    }
    return n < 8 ? TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH : 0;
  }
  if (trailer) {
    if (n < NVM_TRAILER_AREA_SIZE) return TAMSEL_STATUS_NIC_NVM_TRAILER_NOT_FOUND;
    if (kind == 0 || t == NVM_TYPE_CCM || t == NVM_TYPE_ISCSI_BOOT) {
      *offset = n - NVM_TRAILER_AREA_SIZE;
      *length = NVM_TRAILER_AREA_SIZE;
    }
    return 0;
  }
  return n < 8 ? TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH : 0;
}

uint32_t niciNvmGetItemBufferVersion(uint32_t t, uint16_t attribute, uint32_t kind, const uint8_t* d, size_t n,
                                     NvmVersion* v) {
  memset(v, 0, sizeof *v);
  if (d == nullptr) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  const bool trailer = (attribute & NVM_ATTR_TRAILER) != 0;
  if (niciNvmIsSecureImage(t)) {
    if (kind != 0) return TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL;
    uint32_t w = 0;
    if (!LeRead(ConstByteSpan(d, n), NVM_SECURE_HDR_VERSION, w)) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
    char text[32];
    snprintf(text, sizeof text, "%u.%u.%u.%u", w >> 24, (w >> 16) & 0xFF, (w >> 8) & 0xFF, w & 0xFF);
    SetText(v, text, strlen(text));
    return 0;
  }
  if (t == NVM_TYPE_PKG_LOG) {
    static const uint32_t kFields[] = {2, 3, 5, 1};
    if (kind > 3) return TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL;
    std::string text;
    uint32_t status = niciNvmPackageLogField(d, n, kFields[kind], false, 255, &text);
    if (status != 0) return status;
    SetText(v, text);
    return 0;
  }
  if (niciNvmIsFirmwareImage(t)) return FirmwareVersion(kind, d, n, v);
  if (t == NVM_TYPE_CCM && !trailer) {
    if (kind > 1) return TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL;
    if (n < 19) return TAMSEL_STATUS_NIC_NVM_HEADER_NOT_FOUND;
    if (kind == 0) {
      uint16_t num[4] = {d[16], d[17], d[18], 0};
      SetNumbers(v, num, 4);
      return 0;
    }
    std::string text = FieldText(d, n, 8, NVM_VERSION_TEXT_MAX - 3) + ".0";
    SetText(v, text);
    return 0;
  }
  if (t == NVM_TYPE_ISCSI_BOOT && !trailer) {
    if (kind > 1) return TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL;
    if (kind == 0) {
      if (n < 12) return TAMSEL_STATUS_NIC_NVM_HEADER_NOT_FOUND;
      uint16_t num[4] = {d[9], d[10], d[11], 0};
      SetNumbers(v, num, 4);
      return 0;
    }
    uint16_t at = 0;
    if (!LeRead(ConstByteSpan(d, n), 4, at) || at >= n) return TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND;
    SetText(v, FieldText(d, n, at, NVM_VERSION_TEXT_MAX - 1));
    return 0;
  }
  if (t == NVM_TYPE_MBA) return ExpansionRomVersion(kind, d, n, v);
  if (kind != 0) return TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL;
  uint8_t area[NVM_TRAILER_AREA_SIZE];
  uint32_t status = niciNvmComponentTrailerParse(d, n, area);
  if (status != 0) return status;
  return TrailerVersion(area, v);
}

std::string niciNvmFormatVersion(const NvmVersion& v) {
  std::string out;
  char piece[64];
  const uint32_t len = v.Length < NVM_VERSION_TEXT_MAX ? v.Length : NVM_VERSION_TEXT_MAX;
  switch (v.Format) {
    case NVM_VERSION_FORMAT_TEXT: {
      size_t n = 0;
      while (n < len && v.Data[n] != 0) ++n;
      out.assign(reinterpret_cast<const char*>(v.Data), n);
      break;
    }
    case NVM_VERSION_FORMAT_NUMBERS:
      for (uint32_t i = 0; 2 * i + 1 < len; ++i) {
        snprintf(piece, sizeof piece, "%s%u", i ? "." : "", LeGet16(v.Data, 2 * i));
        out += piece;
      }
      break;
    case NVM_VERSION_FORMAT_BYTES:
      out = "0x";
      AppendHexBytes(&out, v.Data, len);
      break;
    case NVM_VERSION_FORMAT_ROM_IMAGES:
      for (uint32_t i = 0; i + 8 <= len; i += 8) {
        const uint8_t* r = v.Data + i;
        char code[8];
        const char* name = r[0] == 0 ? "PXE" : r[0] == 1 ? "FCODE" : r[0] == 3 ? "EFI" : nullptr;
        if (name == nullptr) {
          snprintf(code, sizeof code, "%u", r[0]);
          name = code;
        }
        snprintf(piece, sizeof piece, "%s%s:%u.%u.%u.0", i ? ", " : "", name, r[1], r[2], r[3]);
        out += piece;
      }
      break;
    default:
      out = "??";
      AppendHexBytes(&out, v.Data, len);
      break;
  }
  if (out.size() > NVM_VERSION_TEXT_MAX - 1) out.resize(NVM_VERSION_TEXT_MAX - 1);
  return out;
}

uint32_t niciNvmPackageLogField(const uint8_t* d, size_t n, uint32_t field, bool skipUdcc, size_t maxChars,
                                std::string* text) {
  // Erased flash (0xFF) and NUL padding after the last line are not part of the log.
  while (n > 0 && (d[n - 1] == 0 || d[n - 1] == 0xFF)) --n;
  std::string log(reinterpret_cast<const char*>(d), n);
  bool found = false;
  std::string result;
  size_t start = 0;
  while (start < log.size()) {
    size_t nl = log.find('\n', start);
    std::string line = log.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    start = nl == std::string::npos ? log.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::string fields[8];
    size_t count = 0, s = 0;
    while (count < 8) {
      size_t tab = line.find('\t', s);
      fields[count++] = line.substr(s, tab == std::string::npos ? std::string::npos : tab - s);
      if (tab == std::string::npos) break;
      s = tab + 1;
    }
    if (fields[0].find("Patch") != std::string::npos) continue;
    if (skipUdcc && fields[0].find("UDCC Program") != std::string::npos) continue;
    found = true;
    result = field >= 1 && field <= count ? fields[field - 1] : std::string();
  }
  if (!found) return TAMSEL_STATUS_NIC_NVM_VERSION_INFO_NOT_FOUND;
  if (result.size() > maxChars) result.resize(maxChars);
  *text = result;
  return 0;
}
