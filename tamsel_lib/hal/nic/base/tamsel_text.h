#pragma once
// printf-style text building for the listings and views the library hands back as strings.
#include <string>
#include <vector>

#include "output/messages.h"

// Appends the formatted text to out; nothing when out is null.
void niciAppendf(std::string* out, const char* format, ...) VELMAR_PRINTF(2, 3);
// The formatted text as a string.
std::string niciFormat(const char* format, ...) VELMAR_PRINTF(1, 2);
// value x 10^exponent without the C library's pow, whose last bits differ between systems: a
// power of ten up to 10^22 is exact in a double, and a negative one is a division by 5^-exponent
// (exact in a long double up to 5^27) and an exact scaling by 2^exponent. So the same bytes give
// the same digits on every system.
double niciScaleByPowerOfTen(double value, int exponent);
// The lines of a text (a last line without its line end counts; no empty line after a final one).
std::vector<std::string> niciTextLines(const std::string& text);
