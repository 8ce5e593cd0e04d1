// COM ports: the names the system lists under HARDWARE\DEVICEMAP\SERIALCOMM, opened as
// "\\.\<name>" exclusively, with their line settings and time-outs.
#include "tamsel_lib/platform/windows/win_common.h"

#include "tamsel_lib/platform/windows/win_handles.h"
#include "tamsel_lib/platform/windows/windows_platform.h"

namespace {

using winplat::Narrow;
using winplat::Wide;

constexpr size_t kMaxPortName = 1024;

uint32_t SerialStatus(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME: return SERIAL_NOT_FOUND;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return SERIAL_ACCESS_DENIED;
    case ERROR_INVALID_HANDLE: return SERIAL_INVALID_HANDLE;
    default: return SERIAL_IO_FAILED;
  }
}

// A port name is one name of the device namespace ("COM3"), never a path: whatever the name's
// source, it cannot make this open another device or a file.
bool PlainPortName(const std::string& name) {
  if (name.empty() || name.size() > kMaxPortName) return false;
  for (char c : name)
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

class WindowsSerialPorts : public SerialPorts {
 public:
  uint32_t ListPorts(std::vector<std::string>& names) override {
    names.clear();
    HKEY key = nullptr;
    LSTATUS rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key);
    if (rc == ERROR_FILE_NOT_FOUND) return SERIAL_OK;  // no port at all
    if (rc != ERROR_SUCCESS) return SerialStatus(rc);
    for (DWORD index = 0;; ++index) {
      wchar_t valueName[256];
      DWORD nameLength = 256, type = 0;
      BYTE data[512];
      DWORD dataLength = sizeof data - sizeof(wchar_t);
      rc = RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type, data, &dataLength);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      if (rc == ERROR_MORE_DATA) continue;
      if (rc != ERROR_SUCCESS) break;
      if (type != REG_SZ) continue;
      std::wstring_view port(reinterpret_cast<const wchar_t*>(data), dataLength / sizeof(wchar_t));
      const size_t end = port.find(L'\0');
      if (end != std::wstring_view::npos) port = port.substr(0, end);
      if (!port.empty()) names.push_back(Narrow(port));
    }
    RegCloseKey(key);
    return SERIAL_OK;
  }

  uint32_t Open(const std::string& name, uint64_t& handle) override {
    handle = 0;
    if (!PlainPortName(name)) return SERIAL_NOT_FOUND;
    const std::wstring path = L"\\\\.\\" + Wide(name);
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return SerialStatus(GetLastError());
    if (GetFileType(h) != FILE_TYPE_CHAR) {  // a port is a character device, not a file or pipe
      CloseHandle(h);
      return SERIAL_NOT_FOUND;
    }
    handle = handles_.Add(h);
    return SERIAL_OK;
  }

  uint32_t Configure(uint64_t handle, const SerialPortSettings& s) override {
    HANDLE h = handles_.Find(handle);
    if (h == INVALID_HANDLE_VALUE) return SERIAL_INVALID_HANDLE;
    if (s.Parity > 2 || s.StopBits > 2 || s.DataBits < 5 || s.DataBits > 8) return SERIAL_IO_FAILED;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) return SerialStatus(GetLastError());
    dcb.BaudRate = s.BaudRate;
    dcb.ByteSize = s.DataBits;
    dcb.Parity = s.Parity == 0 ? NOPARITY : s.Parity == 1 ? ODDPARITY : EVENPARITY;
    dcb.StopBits = s.StopBits == 0 ? ONESTOPBIT : s.StopBits == 1 ? ONE5STOPBITS : TWOSTOPBITS;
    if (!SetCommState(h, &dcb)) return SerialStatus(GetLastError());
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = s.ReadIntervalTimeout;
    t.ReadTotalTimeoutMultiplier = s.ReadTotalTimeoutMultiplier;
    t.ReadTotalTimeoutConstant = s.ReadTotalTimeoutConstant;
    t.WriteTotalTimeoutMultiplier = s.WriteTotalTimeoutMultiplier;
    t.WriteTotalTimeoutConstant = s.WriteTotalTimeoutConstant;
    if (!SetCommTimeouts(h, &t)) return SerialStatus(GetLastError());
    if (!SetCommMask(h, EV_RXCHAR)) return SerialStatus(GetLastError());
    return SERIAL_OK;
  }

  uint32_t Purge(uint64_t handle) override {
    HANDLE h = handles_.Find(handle);
    if (h == INVALID_HANDLE_VALUE) return SERIAL_INVALID_HANDLE;
    if (!PurgeComm(h, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
      return SerialStatus(GetLastError());
    DWORD errors = 0;
    COMSTAT stat{};
    if (!ClearCommError(h, &errors, &stat)) return SerialStatus(GetLastError());
    return SERIAL_OK;
  }

  uint32_t Flush(uint64_t handle) override {
    HANDLE h = handles_.Find(handle);
    if (h == INVALID_HANDLE_VALUE) return SERIAL_INVALID_HANDLE;
    return FlushFileBuffers(h) ? SERIAL_OK : SerialStatus(GetLastError());
  }

  uint32_t Write(uint64_t handle, const uint8_t* data, size_t length, size_t& written) override {
    written = 0;
    HANDLE h = handles_.Find(handle);
    if (h == INVALID_HANDLE_VALUE) return SERIAL_INVALID_HANDLE;
    if (length > MAXDWORD || (length && !data)) return SERIAL_IO_FAILED;
    DWORD n = 0;
    if (!WriteFile(h, data, static_cast<DWORD>(length), &n, nullptr)) return SerialStatus(GetLastError());
    written = n;
    return SERIAL_OK;
  }

  uint32_t Read(uint64_t handle, uint8_t* data, size_t capacity, size_t& got) override {
    got = 0;
    HANDLE h = handles_.Find(handle);
    if (h == INVALID_HANDLE_VALUE) return SERIAL_INVALID_HANDLE;
    if (capacity > MAXDWORD || (capacity && !data)) return SERIAL_IO_FAILED;
    DWORD n = 0;
    if (!ReadFile(h, data, static_cast<DWORD>(capacity), &n, nullptr)) return SerialStatus(GetLastError());
    got = std::min<size_t>(n, capacity);
    return SERIAL_OK;
  }

  uint32_t Close(uint64_t handle) override { return handles_.Close(handle) ? SERIAL_OK : SERIAL_INVALID_HANDLE; }

 private:
  winplat::HandleTable handles_;
};

}  // namespace

std::unique_ptr<SerialPorts> MakeWindowsSerialPorts() { return std::make_unique<WindowsSerialPorts>(); }
