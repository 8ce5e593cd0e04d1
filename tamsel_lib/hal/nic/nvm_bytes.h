#pragma once
// Pointer-and-length forms of the bounded little-endian helpers (tamsel_bytes.h) for the NVM
// code, which walks items held as (data, length). A field that does not fit reads as absent.
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/tamsel_bytes.h"

inline bool nvmFits(size_t length, size_t offset, size_t width) { return LeFits(length, offset, width); }

template <typename T>
inline bool nvmGet(const uint8_t* data, size_t length, size_t offset, T* value) {
  if (data == nullptr) return false;
  return LeRead(ConstByteSpan(data, length), offset, *value);
}
inline bool nvmGetU8(const uint8_t* d, size_t n, size_t off, uint8_t* v) { return nvmGet(d, n, off, v); }
inline bool nvmGetU16(const uint8_t* d, size_t n, size_t off, uint16_t* v) { return nvmGet(d, n, off, v); }
inline bool nvmGetU32(const uint8_t* d, size_t n, size_t off, uint32_t* v) { return nvmGet(d, n, off, v); }
inline bool nvmGetU16Be(const uint8_t* d, size_t n, size_t off, uint16_t* v) {
  if (d == nullptr || !LeFits(n, off, 2)) return false;
  *v = static_cast<uint16_t>((d[off] << 8) | d[off + 1]);
  return true;
}
inline bool nvmPutU16(uint8_t* d, size_t n, size_t off, uint16_t v) { return LeWrite(ByteSpan(d, n), off, v); }
inline bool nvmPutU32(uint8_t* d, size_t n, size_t off, uint32_t v) { return LeWrite(ByteSpan(d, n), off, v); }
inline bool nvmPutU64(uint8_t* d, size_t n, size_t off, uint64_t v) { return LeWrite(ByteSpan(d, n), off, v); }
// For records whose whole extent the caller has already checked.
inline uint16_t nvmLe16(const uint8_t* p) { return LeGet16(ConstByteSpan(p, 2), 0); }
inline uint32_t nvmLe32(const uint8_t* p) { return LeGet32(ConstByteSpan(p, 4), 0); }
