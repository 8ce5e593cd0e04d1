#pragma once
// Bounded little-endian access to byte buffers. Every read and write names the buffer with its
// size; an access that would leave the buffer fails (returns false, or 0 for the Get forms)
// instead of touching memory outside it. Firmware messages, driver buffers and NVM records are
// all read and written through these.
#include <cstddef>
#include <cstdint>
#include <span>

using ByteSpan = std::span<uint8_t>;
using ConstByteSpan = std::span<const uint8_t>;

inline bool LeFits(size_t size, size_t offset, size_t width) {
  return offset <= size && width <= size - offset;
}

template <typename T>
inline bool LeRead(ConstByteSpan buffer, size_t offset, T& value) {
  if (!LeFits(buffer.size(), offset, sizeof(T))) return false;
  uint64_t v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(buffer[offset + i]) << (8 * i);
  value = static_cast<T>(v);
  return true;
}

template <typename T>
inline bool LeWrite(ByteSpan buffer, size_t offset, T value) {
  if (!LeFits(buffer.size(), offset, sizeof(T))) return false;
  uint64_t v = static_cast<uint64_t>(value);
  for (size_t i = 0; i < sizeof(T); ++i) buffer[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  return true;
}

// Convenience forms for fields whose absence reads as 0 (the caller has checked the size, or a
// missing field means "not set").
inline uint8_t LeGet8(ConstByteSpan b, size_t off) { uint8_t v = 0; LeRead(b, off, v); return v; }
inline uint16_t LeGet16(ConstByteSpan b, size_t off) { uint16_t v = 0; LeRead(b, off, v); return v; }
inline uint32_t LeGet32(ConstByteSpan b, size_t off) { uint32_t v = 0; LeRead(b, off, v); return v; }
inline uint64_t LeGet64(ConstByteSpan b, size_t off) { uint64_t v = 0; LeRead(b, off, v); return v; }
// Fixed-width writes; false (nothing written) when the field does not fit.
inline bool LePut8(ByteSpan b, size_t off, uint8_t v) { return LeWrite(b, off, v); }
inline bool LePut16(ByteSpan b, size_t off, uint16_t v) { return LeWrite(b, off, v); }
inline bool LePut32(ByteSpan b, size_t off, uint32_t v) { return LeWrite(b, off, v); }
inline bool LePut64(ByteSpan b, size_t off, uint64_t v) { return LeWrite(b, off, v); }

// Option ROM headers carry a few big-endian 16-bit fields.
inline bool BeRead16(ConstByteSpan b, size_t off, uint16_t& value) {
  if (!LeFits(b.size(), off, 2)) return false;
  value = static_cast<uint16_t>((b[off] << 8) | b[off + 1]);
  return true;
}

// Reads an unsigned field of 1, 2, 4 or 8 bytes.
inline bool LeReadWidth(ConstByteSpan b, size_t off, size_t width, uint64_t& value) {
  if (width != 1 && width != 2 && width != 4 && width != 8) return false;
  if (!LeFits(b.size(), off, width)) return false;
  value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(b[off + i]) << (8 * i);
  return true;
}
inline bool LeWriteWidth(ByteSpan b, size_t off, size_t width, uint64_t value) {
  if (width != 1 && width != 2 && width != 4 && width != 8) return false;
  if (!LeFits(b.size(), off, width)) return false;
  for (size_t i = 0; i < width; ++i) b[off + i] = static_cast<uint8_t>(value >> (8 * i));
  return true;
}
