/*
 * Fills byte vectors with synthetic item contents whose version fields follow from a four-byte
 * version. Each builder starts from a zeroed buffer and writes only the fields that matter, plus a
 * repeatable body pattern where there is one. Where a CRC is stored it is computed last over all
 * bytes before it, so changing such an item later means computing it again.
 */
#include "sim/nvm_items.h"

#include <cstdio>

#include "sim/sim_bytes.h"

namespace sim {
namespace {

constexpr size_t ROM_IMAGE_SIZE = 1024;
constexpr size_t PCIR_AT = 0x1C;

// Offsets are relative to `at`, including the pointer at 0x18, so the same code serves an image
// anywhere in the item. The length field counts 512-byte units, here 2.
void RomImage(std::vector<uint8_t>& d, size_t at, uint8_t codeType, uint16_t revision, bool last) {
  Put8(d, at, 0x55);
  Put8(d, at + 1, 0xAA);
  Put16(d, at + 0x18, PCIR_AT);
  PutText(d, at + PCIR_AT, 4, "PCIR");
  Put16(d, at + PCIR_AT + 0x10, ROM_IMAGE_SIZE / 512);
  Put16(d, at + PCIR_AT + 0x12, revision);
  Put8(d, at + PCIR_AT + 0x14, codeType);
  Put8(d, at + PCIR_AT + 0x15, last ? 0x80 : 0);
}

void PutBe16(std::vector<uint8_t>& d, size_t at, uint16_t v) {
  Put8(d, at, v >> 8);
  Put8(d, at + 1, v & 0xFF);
}

}  // namespace

std::vector<uint8_t> NvmExpansionRomItem(const uint8_t v[4], size_t size) {
  if (size < 2 * ROM_IMAGE_SIZE + 32) size = 2 * ROM_IMAGE_SIZE + 32;
  std::vector<uint8_t> d(size, 0);
  // PXE x.y.z: major in bits 12-15, minor in 8-11, build in 0-6.
  uint16_t pxe = uint16_t(((v[1] & 0x0F) << 12) | ((v[2] & 0x0F) << 8) | (v[3] & 0x7F));
  RomImage(d, 0, 0, pxe, false);
  RomImage(d, ROM_IMAGE_SIZE, 3, 0x1200, true);
  size_t t = size - 32;
  Put16(d, t, 0);
  Put8(d, t + 2, 1);
  Put8(d, t + 3, 8);
  PutBe16(d, t + 4, v[0]);
  PutBe16(d, t + 6, v[1]);
  PutBe16(d, t + 8, v[2]);
  PutBe16(d, t + 10, v[3]);
  PutBe16(d, t + 12, 1);  // EFI driver 1.2.0.0
  PutBe16(d, t + 14, 2);
  Put16(d, t + 20, 6);
  Put16(d, t + 22, 32);
  PutText(d, t + 24, 4, "Trlr");
  Put32(d, size - 4, Crc32(std::span<const uint8_t>(d).first(size - 4)));
  return d;
}

void NvmSetSecureImageVersion(std::vector<uint8_t>& image, const uint8_t v[4]) {
  Put32(image, 56, uint32_t(v[0]) << 24 | uint32_t(v[1]) << 16 | uint32_t(v[2]) << 8 | v[3]);
}

}  // namespace sim

namespace sim {

std::vector<uint8_t> NvmFirmwareImage(uint8_t codeType, const uint8_t ver[4], size_t size) {
  std::vector<uint8_t> d(size, 0);
  // Stops short of the last 4 bytes, which are kept for the CRC.
  for (size_t i = 32; i + 4 < size; ++i) d[i] = uint8_t(i * 7 + codeType);
  d[0] = 'K', d[1] = 'R', d[2] = 'V', d[3] = 0x1A;
  d[5] = codeType;
  d[6] = 19;  // device: this adapter family
  char text[17];
  snprintf(text, sizeof text, "%u.%u.%u.%u", ver[0], ver[1], ver[2], ver[3]);
  PutText(d, 8, 12, text);
  // Lowest part first, so a little-endian u32 read at 24 has the major version in its top byte.
  d[24] = ver[3], d[25] = ver[2], d[26] = ver[1], d[27] = ver[0];
  Put32(d, size - 4, Crc32(std::span<const uint8_t>(d).first(size - 4)));
  return d;
}

std::vector<uint8_t> NvmSecureImage(uint32_t seed, size_t size) {
  std::vector<uint8_t> d(size, 0);
  // The pattern starts after the header, so the version word at 56 stays zero until
  // NvmSetSecureImageVersion fills it.
  for (size_t i = 64; i < size; ++i) d[i] = uint8_t(i * 13 + seed);
  Put32(d, 0, 0xA5A5A5A5);
  Put32(d, 60, 0x45F2D99A);
  return d;
}

}  // namespace sim
