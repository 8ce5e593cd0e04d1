#include "common/fuzz_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/platform.h"

namespace fuzz {

namespace {

// Waits of the library (retries, polling) cost no real time under the fuzzer. The program's
// own executable is one that cannot be started: a search in an input would otherwise start the
// fuzzer itself once per command, and those runs would go on fuzzing after the target ends.
class NoSleepHost : public LinuxForwardingHost {
 public:
  uint64_t TickMs() override { return ticks_; }
  void SleepMs(uint32_t ms) override { ticks_ += ms; }
  std::string ExecutablePath() override { return "/nonexistent/velmar"; }

 private:
  uint64_t ticks_ = 1000;
};

std::string gFolder;

}  // namespace

__attribute__((weak)) void Prepare() {}

void SetUp() {
  if (!std::getenv("VELMAR_FUZZ_VERBOSE")) {
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      std::fflush(stdout);
      ::dup2(null, STDOUT_FILENO);
      ::close(null);
    }
  }
  // Inputs are written to a file for every run: a memory file system keeps that cheap (a file
  // rewritten in place on disk waits for its blocks at close). VELMAR_FUZZ_TMP names the parent.
  struct stat shm {};
  const char* parent = std::getenv("VELMAR_FUZZ_TMP");
  if (!parent) parent = ::stat("/dev/shm", &shm) == 0 && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = std::string(parent) + "/velmar-fuzz-XXXXXX";
  if (!::mkdtemp(pattern.data()) || ::chdir(pattern.c_str()) != 0) Fail("cannot make a folder of its own");
  gFolder = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
  });
  static NoSleepHost host;
  SetHost(&host);
}

std::string WriteFile(const char* name, const uint8_t* data, size_t size) {
  std::string path = name[0] == '/' ? std::string(name) : gFolder + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Fail("cannot write an input file");
  if (size && std::fwrite(data, 1, size, f) != size) Fail("cannot write an input file");
  std::fclose(f);
  return path;
}

void Fail(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

Driver::Driver(Handler handler) : handler_(std::move(handler)) {
  PlatformServices p = Platform();
  p.Driver = this;
  SetPlatform(p);
}

Driver::~Driver() {
  PlatformServices p = Platform();
  p.Driver = nullptr;
  SetPlatform(p);
}

uint32_t Driver::InvokeMethod(const std::string&, const std::string&, const std::string& method,
                              const DriverValues& in, DriverValues& out) {
  return handler_(method, in, out);
}

uint32_t Driver::ReadProperties(const std::string&, const std::string& className, DriverValues& out) {
  return handler_(className, DriverValues{}, out);
}

uint32_t AddOneDevice(const std::string& instance) {
  TamselDeviceListReset();
  auto d = std::make_unique<TamselDevice>();
  d->InterfaceName = instance;
  d->ChipGeneration = 5;
  return TamselDeviceListAdd(std::move(d))->ProductHandle;
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SetUp();
  fuzz::Prepare();
  return 0;
}
