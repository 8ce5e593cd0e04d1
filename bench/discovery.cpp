// Discovery over the 256-function "large" simulated host: enumeration, inspection, the option,
// register and firmware requests of every function, grouping and health. Counters: time per
// function, the functions found, and the process's peak resident memory after the runs.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"

namespace {

void BM_DiscoverLargeHost(benchmark::State& state) {
  sim::SimTestHost host("large");
  if (!host.Ok()) {
    state.SkipWithError(host.Error().c_str());
    return;
  }
  TamselInitializeLibrary();
  uint32_t functions = 0;
  for (auto _ : state) {
    uint32_t status = TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr);
    benchmark::DoNotOptimize(status);
    TamselGetDeviceCount(&functions);
  }
  TamselShutdownLibrary();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["functions"] = functions;
  state.counters["per_function"] = benchmark::Counter(static_cast<double>(state.iterations()) * functions,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["peak_rss_KiB"] = static_cast<double>(usage.ru_maxrss);
  state.counters["record_B"] = sizeof(TamselDevice);
}
BENCHMARK(BM_DiscoverLargeHost)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
