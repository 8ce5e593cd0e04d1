#pragma once
// Small builders of NVM item images for the tests, written from the item formats directly (not
// through the library's own layout constants) so a layout slip shows up as a failure.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"

namespace nvmtest {

inline uint32_t Crc(const std::vector<uint8_t>& b, size_t n) {
  return static_cast<uint32_t>(crc32(0L, b.data(), static_cast<uInt>(n)));
}
// Makes the last four bytes the CRC-32 of everything before them.
inline void SealCrc(std::vector<uint8_t>& b) { LePut32(b, b.size() - 4, Crc(b, b.size() - 4)); }

// Firmware image: "KRV" 0x1A header, device 19, version numbers and text, CRC at the end.
inline std::vector<uint8_t> FirmwareImage(uint8_t codeType, uint8_t major, uint8_t minor, uint8_t update,
                                          uint8_t build, const std::string& text, size_t size = 256) {
  std::vector<uint8_t> b(size, 0x5A);
  b[0] = 'K';
  b[1] = 'R';
  b[2] = 'V';
  b[3] = 0x1A;
  b[4] = 0;
  b[5] = codeType;
  b[6] = 19;
  b[7] = 1;
  memset(b.data() + 8, 0, 16);
  memcpy(b.data() + 8, text.data(), text.size() < 16 ? text.size() : 16);
  b[24] = build;
  b[25] = update;
  b[26] = minor;
  b[27] = major;
  SealCrc(b);
  return b;
}

// Trailer-carrying component: payload, then the 32-byte trailer, CRC of all before the last 4.
inline std::vector<uint8_t> TrailerComponent(size_t payload, uint16_t dirType, uint8_t format,
                                             const std::vector<uint8_t>& version, uint16_t trailerLength = 32) {
  std::vector<uint8_t> b(payload + 32, 0x33);
  size_t t = payload;
  LePut16(b, t + 0, 0);
  b[t + 2] = format;
  b[t + 3] = uint8_t(version.size());
  memset(b.data() + t + 4, 0, 16);
  if (!version.empty()) memcpy(b.data() + t + 4, version.data(), version.size());
  LePut16(b, t + 20, dirType);
  LePut16(b, t + 22, trailerLength);
  memcpy(b.data() + t + 24, "Trlr", 4);
  SealCrc(b);
  return b;
}

// The read-write resource VpdItem adds on request: a "YZ" field and the "RW" field.
inline const std::vector<uint8_t> kVpdWriteArea = {0x91, 11, 0, 'Y', 'Z', 2, 'a', 'b', 'R', 'W', 3, 0, 0, 0};

// A sound VPD item: version 1, identifier "Dual Port Adapter", PN and SN, RV checksum, the
// read-write resource when asked for, end tag.
inline std::vector<uint8_t> VpdItem(const std::string& name = "Dual Port Adapter", bool writeArea = false) {
  // Room for the whole item up front: GCC 12 at -O3 misreads the growth of these small vectors
  // as writes out of bounds.
  std::vector<uint8_t> r;  // VPD-R data
  r.reserve(64);
  auto field = [&](const char* k, const std::string& v) {
    r.push_back(uint8_t(k[0]));
    r.push_back(uint8_t(k[1]));
    r.push_back(uint8_t(v.size()));
    r.insert(r.end(), v.begin(), v.end());
  };
  field("PN", "VX-2200");
  field("SN", "SN0001234");
  std::vector<uint8_t> b = {1, 0, 0, 0, 0x82, uint8_t(name.size()), 0};
  b.reserve(64 + name.size());
  b.insert(b.end(), name.begin(), name.end());
  size_t rvLen = 4;  // checksum + 3 reserved
  size_t rLen = r.size() + 3 + rvLen;
  b.push_back(0x90);
  b.push_back(uint8_t(rLen));
  b.push_back(uint8_t(rLen >> 8));
  b.insert(b.end(), r.begin(), r.end());
  b.push_back('R');
  b.push_back('V');
  b.push_back(uint8_t(rvLen));
  uint8_t sum = 0;
  for (size_t i = 4; i < b.size(); ++i) sum = uint8_t(sum + b[i]);
  b.push_back(uint8_t(0 - sum));
  b.insert(b.end(), rvLen - 1, 0);
  if (writeArea) b.insert(b.end(), kVpdWriteArea.begin(), kVpdWriteArea.end());
  b.push_back(0x78);
  return b;
}

inline NvmDirEntry Entry(uint16_t type, const std::vector<uint8_t>& data, uint16_t attribute = 0,
                         uint32_t itemLength = 0) {
  NvmDirEntry e{};
  e.Type = type;
  e.Attribute = attribute;
  e.DataLength = uint32_t(data.size());
  e.ItemLength = itemLength ? itemLength : uint32_t(data.size());
  e.CheckSum = Crc(data, data.size());
  e.Offset = 0x2000;
  return e;
}

}  // namespace nvmtest
