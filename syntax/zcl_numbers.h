#pragma once
// Number helpers shared by the global option scan and the command option parser. Every reader
// refuses a value that does not fit in 32 bits instead of wrapping.
#include <cstdint>

// True when every character is a decimal digit; the empty text passes (callers that need a
// value check for emptiness themselves).
bool zclIsDecimalString(const char* text);

// Skips leading blanks, then reads decimal digits. Returns false (and stores 0) when another
// character follows, when no digit is present, or when the value exceeds 4294967295.
bool zclDecimalValue(const char* text, uint32_t* value);

// Optional "0x"/"0X", then 1 to 8 hexadecimal digits of either case. Returns false (and stores 0)
// for more digits, no digit, or any other character.
bool zclHexValue(const char* text, uint32_t* value);

// True when the text has 1 to 10 decimal digits and, with 10 digits, is not above "4294967295".
bool zclIsDecimalInRange(const char* text);

// True when, after an optional leading "0x", the text is non-empty and all hexadecimal digits.
bool zclIsHexText(const char* text);
