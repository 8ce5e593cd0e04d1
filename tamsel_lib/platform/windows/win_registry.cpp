// Registry values under the local machine's keys, read and written through the wide API.
#include "tamsel_lib/platform/windows/win_common.h"
#include "tamsel_lib/platform/windows/windows_platform.h"

namespace {

using winplat::Narrow;
using winplat::Wide;

uint32_t RegistryStatus(LSTATUS rc) {
  switch (rc) {
    case ERROR_SUCCESS: return REGISTRY_OK;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return REGISTRY_NOT_FOUND;
    case ERROR_ACCESS_DENIED: return REGISTRY_ACCESS_DENIED;
    default: return static_cast<uint32_t>(rc);
  }
}

class Key {
 public:
  ~Key() {
    if (key_) RegCloseKey(key_);
  }
  LSTATUS Open(const std::string& path, REGSAM access) {
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(path).c_str(), 0, access | KEY_WOW64_64KEY, &key_);
  }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// Registry texts need not end in a zero; stored zeros at the end are not part of the text.
std::string RegistryText(const std::vector<BYTE>& data) {
  std::wstring_view text(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
  return Narrow(text);
}

class WindowsRegistry : public RegistryAccess {
 public:
  uint32_t ReadValue(const std::string& keyPath, const std::string& valueName, RegistryValue& out) override {
    Key key;
    if (LSTATUS rc = key.Open(keyPath, KEY_QUERY_VALUE)) return RegistryStatus(rc);
    const std::wstring name = Wide(valueName);
    // The value may change between asking its size and reading it: ask again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
      DWORD type = 0, size = 0;
      LSTATUS rc = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, nullptr, &size);
      if (rc != ERROR_SUCCESS) return RegistryStatus(rc);
      if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_DWORD) return REGISTRY_WRONG_TYPE;
      std::vector<BYTE> data(size + sizeof(wchar_t));
      DWORD got = size;
      rc = RegQueryValueExW(key.Get(), name.c_str(), nullptr, &type, data.data(), &got);
      if (rc == ERROR_MORE_DATA) continue;
      if (rc != ERROR_SUCCESS) return RegistryStatus(rc);
      data.resize(got);
      out = RegistryValue();
      if (type == REG_DWORD) {
        if (got != sizeof(DWORD)) return REGISTRY_WRONG_TYPE;
        DWORD v = 0;
        memcpy(&v, data.data(), sizeof v);
        out.Type = RegistryValueType::Dword;
        out.Number = v;
      } else {
        out.Type = type == REG_SZ ? RegistryValueType::String : RegistryValueType::ExpandString;
        out.Text = RegistryText(data);
      }
      return REGISTRY_OK;
    }
    return RegistryStatus(ERROR_MORE_DATA);
  }

  uint32_t WriteDword(const std::string& keyPath, const std::string& valueName, uint32_t value) override {
    Key key;
    if (LSTATUS rc = key.Open(keyPath, KEY_SET_VALUE)) return RegistryStatus(rc);
    const DWORD v = value;
    return RegistryStatus(RegSetValueExW(key.Get(), Wide(valueName).c_str(), 0, REG_DWORD,
                                         reinterpret_cast<const BYTE*>(&v), sizeof v));
  }

  uint32_t EnumerateSubkeys(const std::string& keyPath, std::vector<std::string>& out) override {
    out.clear();
    Key key;
    if (LSTATUS rc = key.Open(keyPath, KEY_ENUMERATE_SUB_KEYS)) return RegistryStatus(rc);
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];  // key names have at most 255 characters
      DWORD length = 256;
      LSTATUS rc = RegEnumKeyExW(key.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (rc == ERROR_NO_MORE_ITEMS) return REGISTRY_OK;
      if (rc != ERROR_SUCCESS) return RegistryStatus(rc);
      out.push_back(Narrow(std::wstring_view(name, length)));
    }
  }
};

}  // namespace

std::unique_ptr<RegistryAccess> MakeWindowsRegistry() { return std::make_unique<WindowsRegistry>(); }
