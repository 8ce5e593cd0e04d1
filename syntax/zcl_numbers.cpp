/*
 * Checks and converts number words one character at a time. The converters set the result to 0
 * before looking at the text, so a refused word leaves 0 behind.
 */
#include "syntax/zcl_numbers.h"

#include <cstddef>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool zclIsDecimalString(const char* text) {
  if (!text) return false;
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

bool zclDecimalValue(const char* text, uint32_t* value) {
  if (value) *value = 0;
  if (!text) return false;
  const char* p = text;
  while (*p == ' ') ++p;
  if (!*p) return false;
  uint64_t v = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    // Tested after each digit, so v stays small enough that the next 64-bit multiplication cannot
    // wrap, however long the word is.
    if (v > 0xFFFFFFFFull) return false;
  }
  if (value) *value = static_cast<uint32_t>(v);
  return true;
}

bool zclHexValue(const char* text, uint32_t* value) {
  if (value) *value = 0;
  if (!text) return false;
  const char* p = text;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
  uint32_t v = 0;
  int digits = 0;
  for (; *p; ++p) {
    int d = HexDigit(*p);
    // Leading zeros count towards the eight digits: "000000001" is refused.
    if (d < 0 || ++digits > 8) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  if (digits == 0) return false;
  if (value) *value = v;
  return true;
}

bool zclIsDecimalInRange(const char* text) {
  if (!text) return false;
  size_t n = 0;
  for (const char* p = text; *p; ++p, ++n)
    if (*p < '0' || *p > '9' || n >= 10) return false;
  if (n == 0) return false;
  if (n < 10) return true;
  static const char kMax[] = "4294967295";
  // Strings of equal length compare like their numbers, so the first different digit decides:
  // 4294967300 fails at its eighth digit, 3 against 2.
  for (size_t i = 0; i < 10; ++i) {
    if (text[i] < kMax[i]) return true;
    if (text[i] > kMax[i]) return false;
  }
  return true;
}

bool zclIsHexText(const char* text) {
  if (!text) return false;
  const char* p = text;
  if (p[0] == '0' && p[1] == 'x') p += 2;
  if (!*p) return false;
  for (; *p; ++p)
    if (HexDigit(*p) < 0) return false;
  return true;
}
