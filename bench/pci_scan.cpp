// The full helper-driver PCI scan (16 segments x 256 buses x 32 devices x 8 functions, over a
// million configuration reads) of the default simulated host, beside the enumeration of the same
// host through the NIC driver. Counters: configuration reads per second of the scan and the
// records each way found.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/platform/host.h"

namespace {

// The program seen in a folder of the state folder, with a driver file beside it.
class ProgramFolderHost : public LinuxForwardingHost {
 public:
  explicit ProgramFolderHost(std::string exe) : exe_(std::move(exe)) {}
  std::string ExecutablePath() override { return exe_; }

 private:
  std::string exe_;
};

struct ScanHost {
  sim::SimTestHost Sim{"default"};
  std::unique_ptr<ProgramFolderHost> Program;
  bool Ready() {
    if (!Sim.Ok()) return false;
    namespace fs = std::filesystem;
    fs::path folder = fs::path(Sim.Dir()) / "program";
    fs::path file = folder / "sdrv" / "win" / "pexd.sys";
    fs::create_directories(file.parent_path());
    for (fs::path p = file.parent_path(); p != folder.parent_path(); p = p.parent_path()) chmod(p.c_str(), 0755);
    std::ofstream(file) << "kernel code";
    chmod(file.c_str(), 0644);
    Program = std::make_unique<ProgramFolderHost>((folder / "velmar").string());
    SetHost(Program.get());
    return true;
  }
  ~ScanHost() { SetHost(nullptr); }
};

void BM_PciScanFull(benchmark::State& state) {
  ScanHost host;
  if (!host.Ready()) {
    state.SkipWithError(host.Sim.Error().c_str());
    return;
  }
  TamselInitializeLibrary();
  uint32_t found = 0;
  for (auto _ : state) {
    // Each run starts as the program does: no list, driver not loaded (loading it is measured).
    state.PauseTiming();
    TamselShutdownLibrary();
    TamselInitializeLibrary();
    state.ResumeTiming();
    uint32_t status = TamselReDiscoverDevices(TAMSEL_DISCOVERY_KIND_PCI, nullptr);
    benchmark::DoNotOptimize(status);
    TamselGetDeviceCount(&found);
  }
  TamselShutdownLibrary();
  state.counters["records"] = found;
  state.counters["config_reads"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 16 * 256 * 32 * 8, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PciScanFull)->Unit(benchmark::kMillisecond);

// The baseline: the same host enumerated through the NIC driver.
void BM_NicDriverEnumeration(benchmark::State& state) {
  ScanHost host;
  if (!host.Ready()) {
    state.SkipWithError(host.Sim.Error().c_str());
    return;
  }
  TamselInitializeLibrary();
  uint32_t found = 0;
  for (auto _ : state) {
    uint32_t status = TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr);
    benchmark::DoNotOptimize(status);
    TamselGetDeviceCount(&found);
  }
  TamselShutdownLibrary();
  state.counters["records"] = found;
}
BENCHMARK(BM_NicDriverEnumeration)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
