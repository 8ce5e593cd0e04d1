#pragma once
// Driver management interface: the NIC driver's management classes (one instance per adapter
// PCI function), called by method name with named input and output values, as the driver
// exposes them. The library builds and reads the values; the platform only carries them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A method argument or result: a number, or a byte array (IsArray).
struct DriverValue {
  std::string Name;
  uint64_t Number = 0;
  std::vector<uint8_t> Bytes;
  bool IsArray = false;
};
using DriverValues = std::vector<DriverValue>;

inline DriverValue DriverNumber(std::string name, uint64_t value) {
  DriverValue v;
  v.Name = std::move(name);
  v.Number = value;
  return v;
}
inline DriverValue DriverBytes(std::string name, std::vector<uint8_t> bytes) {
  DriverValue v;
  v.Name = std::move(name);
  v.Bytes = std::move(bytes);
  v.IsArray = true;
  return v;
}
// The value of that name, or nullptr.
inline const DriverValue* FindDriverValue(const DriverValues& values, std::string_view name) {
  for (const auto& v : values)
    if (v.Name == name) return &v;
  return nullptr;
}

// Returned by InvokeMethod when the class or method is not provided by the installed driver.
constexpr uint32_t DRIVER_METHOD_MISSING = 255;
// Returned by InvokeMethod, plus the 0-based position of the value in `in`, when the driver did
// not accept that input value (so the caller can say which one).
constexpr uint32_t DRIVER_INPUT_REFUSED = 0x00010000;
constexpr uint32_t DRIVER_INPUT_POSITION_MASK = 0xFF;

// The input value a DRIVER_INPUT_REFUSED status names, or nullptr for any other status.
inline const DriverValue* RefusedDriverInput(uint32_t status, const DriverValues& in) {
  if ((status & ~DRIVER_INPUT_POSITION_MASK) != DRIVER_INPUT_REFUSED) return nullptr;
  const size_t position = status & DRIVER_INPUT_POSITION_MASK;
  return position < in.size() ? &in[position] : nullptr;
}

class DriverManagement {
 public:
  virtual ~DriverManagement() = default;
  // Runs `methodName` of `className` on the instance named `instanceName`. 0 on success,
  // DRIVER_METHOD_MISSING when the method is absent, DRIVER_INPUT_REFUSED + position when an input
  // value was not accepted, any other value when the call failed.
  virtual uint32_t InvokeMethod(const std::string& instanceName, const std::string& className,
                                const std::string& methodName, const DriverValues& in, DriverValues& out) = 0;
  // Reads the properties of `className` on that instance into `out`. Same return values.
  virtual uint32_t ReadProperties(const std::string& instanceName, const std::string& className,
                                  DriverValues& out) = 0;
};
