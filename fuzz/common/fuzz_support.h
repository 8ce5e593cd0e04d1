#pragma once
// What the fuzz targets share: a quiet process in a folder of its own, a host that never sleeps,
// a driver whose answers the target decides, and one device record for the library to talk to.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "tamsel_lib/platform/driver.h"

namespace fuzz {

// Once per process, before the first input (this is every target's LLVMFuzzerInitialize):
// standard output goes to /dev/null (unless VELMAR_FUZZ_VERBOSE is set), the current folder
// becomes a new temporary folder (so relative names in inputs land there), and the host's sleeps
// return at once with the tick count moved on instead. Then Prepare() runs.
void SetUp();
// What a target sets up once of its own; by default nothing.
void Prepare();

// Writes the bytes to a file of that name in the process's folder (or at that absolute path)
// and returns its path.
std::string WriteFile(const char* name, const uint8_t* data, size_t size);

// Aborts with the message: a broken property is a finding like a crash.
[[noreturn]] void Fail(const char* what);
inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// A driver whose every method call is answered by the callback (installed as the platform's
// driver for the object's lifetime).
class Driver : public DriverManagement {
 public:
  using Handler = std::function<uint32_t(const std::string& method, const DriverValues& in, DriverValues& out)>;
  explicit Driver(Handler handler);
  ~Driver() override;
  uint32_t InvokeMethod(const std::string&, const std::string&, const std::string& method, const DriverValues& in,
                        DriverValues& out) override;
  uint32_t ReadProperties(const std::string&, const std::string& className, DriverValues& out) override;

 private:
  Handler handler_;
};

// Starts a fresh library device list holding one NIC function (with that management instance
// name) and returns its ProductHandle.
uint32_t AddOneDevice(const std::string& instance = "KRVN Ethernet #1");

}  // namespace fuzz
