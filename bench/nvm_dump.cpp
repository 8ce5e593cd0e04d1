// Raw NVM dump of a 32 MiB simulated flash through the library, the channel and the simulated
// driver and firmware, beside a plain copy of the same bytes into a file. Counters: bytes per
// second of each; the ratio of the two is the cost of the request path.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"

namespace {

constexpr uint32_t kFlashSize = 32u << 20;

struct DumpHost {
  sim::SimTestHost Host{"default"};
  uint32_t Handle = 0;
  std::string File;
  bool Ok = false;

  DumpHost() {
    if (!Host.Ok()) return;
    sim::SimAdapter* a = Host.Adapter("adapter0");
    std::vector<uint8_t>& nvm = Host.Host().Nvm(*a);
    size_t old = nvm.size();
    nvm.resize(kFlashSize, 0xFF);
    for (size_t i = old; i < nvm.size(); i += 4096) nvm[i] = static_cast<uint8_t>(i >> 12);
    a->NvramSize = kFlashSize;
    Host.Host().MarkNvm(*a);
    Host.Host().MarkAdapter(*a);
    if (!Host.Save()) return;
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = Host.InstanceNames("adapter0").at(0);
    TamselDeviceListReset();
    Handle = TamselDeviceListAdd(std::move(d))->ProductHandle;
    File = Host.Dir() + "/dump.bin";
    Ok = true;
  }
  ~DumpHost() { TamselDeviceListRelease(); }
};

void BM_NvmDumpThroughLibrary(benchmark::State& state) {
  DumpHost h;
  if (!h.Ok) {
    state.SkipWithError("simulated host not created");
    return;
  }
  for (auto _ : state) {
    uint32_t status = niciNvmDumpOperations(h.Handle, h.File.c_str(), 0, 0, false);
    if (status != 0) {
      state.SkipWithError("dump failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFlashSize);
}
BENCHMARK(BM_NvmDumpThroughLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainCopyOfTheFlash(benchmark::State& state) {
  DumpHost h;
  if (!h.Ok) {
    state.SkipWithError("simulated host not created");
    return;
  }
  const std::vector<uint8_t>& nvm = h.Host.Host().Nvm(*h.Host.Adapter("adapter0"));
  std::vector<uint8_t> buffer(nvm.size());
  for (auto _ : state) {
    memcpy(buffer.data(), nvm.data(), nvm.size());
    FILE* f = fopen(h.File.c_str(), "wb");
    if (f == nullptr || fwrite(buffer.data(), 1, buffer.size(), f) != buffer.size()) {
      if (f) fclose(f);
      state.SkipWithError("write failed");
      break;
    }
    fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFlashSize);
}
BENCHMARK(BM_PlainCopyOfTheFlash)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
