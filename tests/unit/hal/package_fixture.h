#pragma once
// A small package builder for tests, written from the file format directly (header, property
// stream, manifest with 88-byte records, data padded to 4, CRC-32 trailer) and not through the
// program's reader or writer, so a slip on either side shows up as a failure.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pkgtest {

struct Record {
  uint8_t Directive = 0;
  uint16_t Type = 0, Ordinal = 0, Extension = 0, Attribute = 0;
  uint32_t ItemLength = 0;  // 0: the data length rounded up to 4
  std::vector<uint8_t> Data;
};

struct Layout {
  std::string Version = "231.0.1.0";
  std::string Description = "Test firmware package";
  std::vector<uint16_t> DeviceIds;  // property 2 when not empty
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> Extra;  // further properties
  std::vector<Record> Records;
};

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline uint32_t Crc(const uint8_t* p, size_t n) { return uint32_t(crc32(0L, p, uInt(n))); }

inline std::vector<uint8_t> Build(const Layout& s) {
  std::vector<uint8_t> props;
  auto prop = [&](uint8_t type, const void* value, size_t n) {
    props.push_back(type);
    props.push_back(uint8_t(n));
    props.push_back(uint8_t(n >> 8));
    const uint8_t* v = static_cast<const uint8_t*>(value);
    props.insert(props.end(), v, v + n);
  };
  if (!s.Description.empty()) prop(1, s.Description.data(), s.Description.size());
  if (!s.DeviceIds.empty()) {
    std::vector<uint8_t> ids;
    for (uint16_t id : s.DeviceIds) {
      ids.push_back(uint8_t(id));
      ids.push_back(uint8_t(id >> 8));
    }
    prop(2, ids.data(), ids.size());
  }
  if (!s.Version.empty()) prop(9, s.Version.data(), s.Version.size());
  for (const auto& [type, value] : s.Extra) prop(type, value.data(), value.size());
  props.push_back(0);

  const size_t manifest = 12 + props.size();
  const size_t records = manifest + 20;
  size_t data = records + 88 * s.Records.size();
  std::vector<uint8_t> b(data, 0);
  memcpy(b.data(), "PKG0", 4);
  Put32(b, 4, 4);
  Put32(b, 8, uint32_t(manifest));
  memcpy(b.data() + 12, props.data(), props.size());
  memcpy(b.data() + manifest, "Man0", 4);
  Put32(b, manifest + 4, 20);
  Put32(b, manifest + 8, uint32_t(s.Records.size()));
  Put32(b, manifest + 12, 64);
  Put32(b, manifest + 16, 24);
  for (size_t i = 0; i < s.Records.size(); ++i) {
    const Record& r = s.Records[i];
    size_t at = records + 88 * i;
    b[at] = r.Directive;
    Put16(b, at + 64, r.Type);
    Put16(b, at + 66, r.Ordinal);
    Put16(b, at + 68, r.Extension);
    Put16(b, at + 70, r.Attribute);
    Put32(b, at + 72, r.Data.empty() ? 0 : uint32_t(b.size()));
    Put32(b, at + 76, r.ItemLength ? r.ItemLength : uint32_t((r.Data.size() + 3) & ~size_t(3)));
    Put32(b, at + 80, uint32_t(r.Data.size()));
    Put32(b, at + 84, Crc(r.Data.data(), r.Data.size()));
    b.insert(b.end(), r.Data.begin(), r.Data.end());
    b.resize((b.size() + 3) & ~size_t(3), 0);
  }
  uint32_t crc = Crc(b.data(), b.size());
  b.resize(b.size() + 4);
  Put32(b, b.size() - 4, crc);
  return b;
}

// Plain data of n bytes that no item check looks into (a type without a format of its own).
inline std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> d(n);
  for (size_t i = 0; i < n; ++i) d[i] = uint8_t(seed + i * 7);
  return d;
}

}  // namespace pkgtest
