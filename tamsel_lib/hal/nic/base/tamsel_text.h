#pragma once
// printf-style text building for the listings and views the library hands back as strings.
#include <string>
#include <vector>

// Appends the formatted text to out; nothing when out is null.
void niciAppendf(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The formatted text as a string.
std::string niciFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The lines of a text (a last line without its line end counts; no empty line after a final one).
std::vector<std::string> niciTextLines(const std::string& text);
