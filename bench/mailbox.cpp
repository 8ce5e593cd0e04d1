// A 1 MiB raw NVM dump through the library over the register mailbox (word by word through
// CTRL/DATA) beside the same dump over the driver passthrough (one QrixPtVb call per chunk),
// against the same simulated adapter. Counters: bytes per second of each; the ratio of the two
// is what the mailbox costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"

namespace {

constexpr uint32_t kDumpSize = 1u << 20;

struct DumpHost {
  sim::SimTestHost Host{"single"};
  TamselDevice* Device = nullptr;
  std::string File;
  bool Ok = false;

  explicit DumpHost(QrixTransport transport) {
    if (!Host.Ok()) return;
    const std::string adapter = Host.AdapterNames().at(0);
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = Host.InstanceNames(adapter).at(0);
    d->ChipGeneration = Host.Adapter(adapter)->Generation;
    d->Channel.Transport = transport;
    TamselDeviceListReset();
    Device = TamselDeviceListAdd(std::move(d));
    File = Host.Dir() + "/dump.bin";
    Ok = true;
  }
  ~DumpHost() { TamselDeviceListRelease(); }
};

void Dump(benchmark::State& state, QrixTransport transport) {
  DumpHost h(transport);
  if (!h.Ok) {
    state.SkipWithError("simulated host not created");
    return;
  }
  for (auto _ : state) {
    if (niciNvmDumpOperations(h.Device->ProductHandle, h.File.c_str(), 0, kDumpSize, true) != 0) {
      state.SkipWithError("dump failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDumpSize);
}

void BM_NvmDumpOverDriverPassthrough(benchmark::State& state) { Dump(state, QrixTransport::Automatic); }
BENCHMARK(BM_NvmDumpOverDriverPassthrough)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NvmDumpOverRegisterMailbox(benchmark::State& state) { Dump(state, QrixTransport::RegisterMailbox); }
BENCHMARK(BM_NvmDumpOverRegisterMailbox)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
