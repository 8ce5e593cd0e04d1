#pragma once
// UTF-8 inside the program, UTF-16 at the Win32 boundary. Only the Windows files use these.
#include <cstdint>
#include <string>

std::wstring HostWide(const std::string& utf8);
std::string HostUtf8(const wchar_t* utf16, size_t length);
inline std::string HostUtf8(const std::wstring& utf16) { return HostUtf8(utf16.data(), utf16.size()); }
// errno for a Win32 error code (EIO for one without a closer match).
int HostErrnoOf(uint32_t win32Error);
