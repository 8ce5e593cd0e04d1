#include "tamsel_lib/hal/nic/nvm/nvm_item_check.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/nvm/nvm_vpd.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

bool InList(uint32_t type, const uint16_t* list, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (list[i] == type) return true;
  return false;
}

const uint16_t kFirmwareImages[] = {3, 4, 10, 11, 12, 13, 14, 15, 16, 17, 18, 58, 66};
const uint16_t kTrailerComponents[] = {6, 7, 8, 9, 19, 21, 22, 27};
const uint16_t kVersionTypes[] = {1,  3,  4,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                  21, 22, 27, 58, 61, 62, 63, 66, 88, 90, 105};
const uint16_t kSecureImages[] = {62, 63, 88, 105};
const uint16_t kNeverChecksummed[] = {62, 63, 78, 79};

// Firmware header code type -> the directory type it must sit in (0 = not checked).
struct CodeTypeRow {
  uint8_t CodeType;
  uint16_t DirType;
};
const CodeTypeRow kCodeTypes[] = {{5, 4},   {7, 10},  {15, 11}, {17, 12}, {18, 13},
                                  {19, 14}, {20, 15}, {21, 3},  {22, 66}};

bool TypeMatches(uint32_t expected, uint32_t type) {
  if (expected == NVM_TYPE_VORN_BOOT) return type == NVM_TYPE_VORN_BOOT || type == NVM_TYPE_VORN_QRIX;
  return expected == type;
}

uint32_t CheckItemType(uint32_t type, const uint8_t* data, size_t length) {
  if (length > NVM_FW_HDR_MIN_LENGTH && niciNvmHasFirmwareHeader(data, length)) {
    uint8_t code = data[NVM_FW_HDR_CODE_TYPE];
    for (const auto& row : kCodeTypes)
      if (row.CodeType == code && !TypeMatches(row.DirType, type)) return TAMSEL_STATUS_NIC_NVM_INVALID_TYPE_PARAMETER;
    return 0;
  }
  uint8_t area[NVM_TRAILER_AREA_SIZE];
  if (niciNvmComponentTrailerParse(data, length, area) != 0) return 0;
  uint16_t dirType = LeGet16(area, NVM_TRAILER_AREA_FIXED + NVM_TRL_DIR_TYPE);
  if (dirType != 0 && !TypeMatches(dirType, type)) return TAMSEL_STATUS_NIC_NVM_INVALID_TYPE_PARAMETER;
  return 0;
}

// Header at `at` must carry magic and the secure signature.
bool SecureHeaderAt(const uint8_t* data, size_t length, size_t at, uint32_t magic) {
  uint32_t m = 0, sig = 0;
  return LeRead(ConstByteSpan(data, length), at, m) && m == magic &&
         LeRead(ConstByteSpan(data, length), at + NVM_SECURE_HDR_SIGNATURE, sig) && sig == NVM_SECURE_HEADER_SIGNATURE;
}

uint32_t CheckSbiLike(const NvmDirEntry& entry, const uint8_t* data, size_t length, uint32_t magic) {
  if (entry.ItemLength < NVM_SBI_MIN_ITEM_LENGTH) return TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH;
  uint32_t m = 0;
  size_t at;
  if (LeRead(ConstByteSpan(data, length), NVM_SBI_HEADER_ALT_OFFSET, m) && m == magic)
    at = NVM_SBI_HEADER_ALT_OFFSET;
  else if (LeRead(ConstByteSpan(data, length), 0, m) && m == magic)
    at = 0;
  else
    return TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE;
  return SecureHeaderAt(data, length, at, magic) ? 0 : TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE;
}

// The CRC-32 of any bytes followed by their own CRC-32 (little-endian) is this constant, and only
// then: with the CRC of the whole data known, the last word is checked without a second pass.
constexpr uint32_t kCrcResidue = 0x2144DF1Cu;

bool LastWordIsCrc(const uint8_t* data, size_t length, const uint32_t* dataCrc) {
  if (length < 4) return false;
  if (dataCrc != nullptr) return *dataCrc == kCrcResidue;
  return niciNvmCrc32(data, length - 4) == LeGet32(ConstByteSpan(data, length), length - 4);
}

}  // namespace

uint32_t niciNvmCrc32(const uint8_t* data, size_t length) {
  return static_cast<uint32_t>(crc32_z(crc32_z(0L, Z_NULL, 0), data, length));
}

bool niciNvmIsFirmwareImage(uint32_t t) { return InList(t, kFirmwareImages, std::size(kFirmwareImages)); }
bool niciNvmIsTrailerComponent(uint32_t t) { return InList(t, kTrailerComponents, std::size(kTrailerComponents)); }
bool niciNvmHasVersionDetails(uint32_t t) { return InList(t, kVersionTypes, std::size(kVersionTypes)); }
bool niciNvmIsSecureImage(uint32_t t) { return InList(t, kSecureImages, std::size(kSecureImages)); }

bool niciNvmHasFirmwareHeader(const uint8_t* data, size_t length) {
  uint32_t magic = 0;
  return LeRead(ConstByteSpan(data, length), NVM_FW_HDR_MAGIC, magic) && magic == NVM_FW_HEADER_MAGIC &&
         length > NVM_FW_HDR_DEVICE && data[NVM_FW_HDR_DEVICE] == NVM_FW_DEVICE;
}

uint32_t niciNvmComponentTrailerParse(const uint8_t* data, size_t length, uint8_t* area) {
  if (data == nullptr || length < NVM_TRAILER_SIZE) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  const uint8_t* fixed = data + length - NVM_TRAILER_SIZE;
  if (memcmp(fixed + NVM_TRL_SIGNATURE, "Trlr", 4) != 0) return TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE;
  size_t trailerLength = LeGet16(ConstByteSpan(fixed, NVM_TRAILER_SIZE), NVM_TRL_TRAILER_LENGTH);
  if (trailerLength < NVM_TRAILER_SIZE || trailerLength > length) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  if (area != nullptr) {
    size_t kept = trailerLength < NVM_TRAILER_AREA_SIZE ? trailerLength : NVM_TRAILER_AREA_SIZE;
    memset(area, 0, NVM_TRAILER_AREA_SIZE);
    memcpy(area + NVM_TRAILER_AREA_SIZE - kept, data + length - kept, kept);
  }
  return 0;
}

uint32_t niciVerifyItem(const NvmDirEntry& entry, const uint8_t* data, size_t length) {
  return niciVerifyItem(entry, data, length, nullptr);
}

uint32_t niciVerifyItem(const NvmDirEntry& entry, const uint8_t* data, size_t length, const uint32_t* dataCrc) {
  const uint32_t t = entry.Type;
  if (entry.DataLength > entry.ItemLength) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  if (entry.DataLength > length || (data == nullptr && entry.DataLength != 0)) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  const size_t n = entry.DataLength;

  if (!InList(t, kNeverChecksummed, std::size(kNeverChecksummed)) && !(entry.Attribute & NVM_ATTR_NO_CHECKSUM) &&
      (dataCrc != nullptr ? *dataCrc : niciNvmCrc32(data, n)) != entry.CheckSum)
    return TAMSEL_STATUS_NIC_INVALID_CHECKSUM;

  if (t == NVM_TYPE_SBI_IMAGE) return CheckSbiLike(entry, data, n, NVM_SECURE_HEADER_MAGIC);
  if (t == NVM_TYPE_AAI_IMAGE) return CheckSbiLike(entry, data, n, NVM_AAI_HEADER_MAGIC);
  if (niciNvmIsSecureImage(t))
    return SecureHeaderAt(data, n, 0, NVM_SECURE_HEADER_MAGIC) ? 0 : TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE;

  if (niciNvmIsFirmwareImage(t)) {
    if (n < 32) return TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH;
    if (LeGet32(ConstByteSpan(data, n), NVM_FW_HDR_MAGIC) != NVM_FW_HEADER_MAGIC) return TAMSEL_STATUS_NIC_NVM_INVALID_SIGNATURE;
    if (data[NVM_FW_HDR_DEVICE] != NVM_FW_DEVICE) return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
    if (!LastWordIsCrc(data, n, dataCrc)) return TAMSEL_STATUS_NIC_INVALID_CHECKSUM;
    LibDebug("WARNING: Firmware image accepted using CRC-32 integrity check only; cryptographic (RSA) signature "
             "verification is disabled in this build (NIC_NVM_RSA_SIG_VERIFICATION not defined).\n");
    return CheckItemType(t, data, n);
  }

  if (niciNvmIsTrailerComponent(t)) {
    if (!(entry.Attribute & NVM_ATTR_TRAILER)) return TAMSEL_STATUS_NIC_NVM_TRAILER_NOT_FOUND;
    uint32_t status = niciNvmComponentTrailerParse(data, n, nullptr);
    if (status != 0) return status;
    if (!LastWordIsCrc(data, n, dataCrc)) return TAMSEL_STATUS_NIC_INVALID_CHECKSUM;
    return CheckItemType(t, data, n);
  }

  if (t == NVM_TYPE_VPD) {
    if (n <= 4) return TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH;
    return vpdVerify(data + 4, n - 4);
  }
  return 0;
}

uint32_t niciNvmCheckUnusedBytes(const NvmDirEntry& entry, const uint8_t* item, size_t length, char* message,
                                 size_t messageCapacity) {
  size_t end = entry.ItemLength < length ? entry.ItemLength : length;
  for (size_t i = entry.DataLength; i < end; ++i) {
    if (item[i] != 0xFF) {
      snprintf(message, messageCapacity, "Unused byte at offset %08X contains value: 0x%02X (should be 0x%02X)\n",
               static_cast<unsigned>(i), item[i], 0xFF);
      return TAMSEL_STATUS_NIC_NVM_UNEXPECTED_DATA;
    }
  }
  return 0;
}
