#include "tamsel_lib/hal/nic/base/tamsel_text.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

void AppendV(std::string* out, const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  int n = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (n <= 0) return;
  size_t start = out->size();
  out->resize(start + static_cast<size_t>(n) + 1);
  std::vsnprintf(out->data() + start, static_cast<size_t>(n) + 1, format, args);
  out->resize(start + static_cast<size_t>(n));
}

}  // namespace

void niciAppendf(std::string* out, const char* format, ...) {
  if (out == nullptr) return;
  va_list args;
  va_start(args, format);
  AppendV(out, format, args);
  va_end(args);
}

double niciScaleByPowerOfTen(double value, int exponent) {
  long double scaled = value;
  if (exponent >= 0) {
    long double power = 1;
    for (int i = 0; i < exponent && i < 400; ++i) power *= 10;
    return static_cast<double>(scaled * power);
  }
  const int k = exponent < -4000 ? 4000 : -exponent;
  // 5^k in steps that stay exact (5^27 < 2^64), then 2^-k, which only moves the exponent.
  for (int left = k; left > 0;) {
    const int step = left > 27 ? 27 : left;
    long double five = 1;
    for (int i = 0; i < step; ++i) five *= 5;
    scaled /= five;
    left -= step;
  }
  return static_cast<double>(std::ldexp(scaled, -k));
}

std::string niciFormat(const char* format, ...) {
  std::string text;
  va_list args;
  va_start(args, format);
  AppendV(&text, format, args);
  va_end(args);
  return text;
}

std::vector<std::string> niciTextLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    start = nl == std::string::npos ? text.size() : nl + 1;
  }
  return lines;
}
