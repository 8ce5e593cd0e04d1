#pragma once
// Bounded little-endian access to byte buffers. Reads outside the buffer give 0 and writes
// outside it are dropped; callers that must know check the length first with Fits().
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sim {

inline bool Fits(size_t size, uint64_t offset, uint64_t length) {
  return offset <= size && length <= size - offset;
}

inline uint64_t GetLe(std::span<const uint8_t> b, size_t offset, size_t width) {
  if (!Fits(b.size(), offset, width)) return 0;
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= uint64_t(b[offset + i]) << (8 * i);
  return v;
}
inline uint8_t Get8(std::span<const uint8_t> b, size_t o) { return uint8_t(GetLe(b, o, 1)); }
inline uint16_t Get16(std::span<const uint8_t> b, size_t o) { return uint16_t(GetLe(b, o, 2)); }
inline uint32_t Get32(std::span<const uint8_t> b, size_t o) { return uint32_t(GetLe(b, o, 4)); }
inline uint64_t Get64(std::span<const uint8_t> b, size_t o) { return GetLe(b, o, 8); }

inline void PutLe(std::span<uint8_t> b, size_t offset, size_t width, uint64_t v) {
  if (!Fits(b.size(), offset, width)) return;
  for (size_t i = 0; i < width; ++i) b[offset + i] = uint8_t(v >> (8 * i));
}
inline void Put8(std::span<uint8_t> b, size_t o, uint64_t v) { PutLe(b, o, 1, v); }
inline void Put16(std::span<uint8_t> b, size_t o, uint64_t v) { PutLe(b, o, 2, v); }
inline void Put32(std::span<uint8_t> b, size_t o, uint64_t v) { PutLe(b, o, 4, v); }
inline void Put64(std::span<uint8_t> b, size_t o, uint64_t v) { PutLe(b, o, 8, v); }

// Copies the text into a fixed field of `width` bytes, NUL padded (truncated when longer).
inline void PutText(std::span<uint8_t> b, size_t offset, size_t width, const std::string& text) {
  if (!Fits(b.size(), offset, width)) return;
  for (size_t i = 0; i < width; ++i) b[offset + i] = i < text.size() ? uint8_t(text[i]) : 0;
}

std::string HexBytes(std::span<const uint8_t> b);
// Parses pairs of hex digits (blanks ignored); false on anything else.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& out);
uint32_t Crc32(std::span<const uint8_t> b);
// The CRC-32 of a followed by b, from the CRC of a and the CRC and length of b.
uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, size_t lengthB);

}  // namespace sim
