#include "sim/sim_bytes.h"

#include <zlib.h>

namespace sim {

std::string HexBytes(std::span<const uint8_t> b) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(b.size() * 2);
  for (uint8_t c : b) {
    s.push_back(digits[c >> 4]);
    s.push_back(digits[c & 15]);
  }
  return s;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Blanks may even split a pair, so "a b" gives one byte 0xab. On false, out still holds the bytes
// decoded before the bad character.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& out) {
  out.clear();
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == '\t') continue;
    int d = HexDigit(c);
    if (d < 0) return false;
    if (high < 0) {
      high = d;
    } else {
      out.push_back(uint8_t(high << 4 | d));
      high = -1;
    }
  }
  // A digit left without its partner makes the text invalid; empty text is valid.
  return high < 0;
}

// An empty buffer gives 0.
uint32_t Crc32(std::span<const uint8_t> b) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most uInt bytes per call.
  size_t done = 0;
  while (done < b.size()) {
    size_t n = b.size() - done;
    if (n > 0x40000000) n = 0x40000000;
    crc = crc32(crc, b.data() + done, uInt(n));
    done += n;
  }
  return uint32_t(crc);
}

uint32_t Crc32Combine(uint32_t crcA, uint32_t crcB, size_t lengthB) {
  return uint32_t(crc32_combine(crcA, crcB, z_off_t(lengthB)));
}

}  // namespace sim
