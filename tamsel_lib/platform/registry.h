#pragma once
// Registry access: values under the local machine's keys, e.g.
// "SYSTEM\CurrentControlSet\Control\Class\{4D36E972-...}\0007" or
// "SYSTEM\CurrentControlSet\Services\<service>". Key paths use backslashes and are compared
// without regard to letter case, as on the target host.
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t REGISTRY_OK = 0;
inline constexpr uint32_t REGISTRY_NOT_FOUND = 2;      // no such key or value
inline constexpr uint32_t REGISTRY_ACCESS_DENIED = 5;
inline constexpr uint32_t REGISTRY_WRONG_TYPE = 13;    // the value exists with another type

enum class RegistryValueType : uint32_t { String = 1, ExpandString = 2, Dword = 4 };

struct RegistryValue {
  RegistryValueType Type = RegistryValueType::String;
  std::string Text;     // String and ExpandString
  uint32_t Number = 0;  // Dword
};

class RegistryAccess {
 public:
  virtual ~RegistryAccess() = default;
  virtual uint32_t ReadValue(const std::string& keyPath, const std::string& valueName, RegistryValue& out) = 0;
  // Convenience forms: fail with REGISTRY_WRONG_TYPE when the value has another type.
  uint32_t ReadString(const std::string& keyPath, const std::string& valueName, std::string& out) {
    RegistryValue v;
    uint32_t st = ReadValue(keyPath, valueName, v);
    if (st != REGISTRY_OK) return st;
    if (v.Type == RegistryValueType::Dword) return REGISTRY_WRONG_TYPE;
    out = v.Text;
    return REGISTRY_OK;
  }
  uint32_t ReadDword(const std::string& keyPath, const std::string& valueName, uint32_t& out) {
    RegistryValue v;
    uint32_t st = ReadValue(keyPath, valueName, v);
    if (st != REGISTRY_OK) return st;
    if (v.Type != RegistryValueType::Dword) return REGISTRY_WRONG_TYPE;
    out = v.Number;
    return REGISTRY_OK;
  }
  virtual uint32_t WriteDword(const std::string& keyPath, const std::string& valueName, uint32_t value) = 0;
  // Names of the direct subkeys of keyPath, in order.
  virtual uint32_t EnumerateSubkeys(const std::string& keyPath, std::vector<std::string>& out) = 0;
};
