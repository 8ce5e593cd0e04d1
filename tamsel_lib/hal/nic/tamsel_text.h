#pragma once
// printf-style text building for the listings and views the library hands back as strings.
#include <string>

// Appends the formatted text to out; nothing when out is null.
void niciAppendf(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The formatted text as a string.
std::string niciFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
