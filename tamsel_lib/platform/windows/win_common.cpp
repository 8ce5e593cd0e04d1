#include "tamsel_lib/platform/windows/win_common.h"

#include <oleauto.h>

#include <climits>

namespace winplat {

std::wstring Wide(std::string_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty() || text.size() > INT_MAX) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

Bstr::Bstr(std::string_view text) : Bstr(Wide(text)) {}
Bstr::Bstr(const std::wstring& text) {
  if (text.size() <= UINT_MAX) b_ = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}
Bstr::~Bstr() { SysFreeString(b_); }

}  // namespace winplat
