// Recovery of a generation 5 adapter whose firmware does not start (drivers to fastboot-ready,
// the boot ROM and its image download, defragmentation, the package installation and the
// completion) on the simulated clock, beside a plain update of the same package on the same
// adapter. Counters: the simulated seconds one recovery waits; the ratio of the two real times
// is what the fastboot adds to an update.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sim/firmware/recovery/boot_rom.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/recovery/recovery.h"
#include "unit/hal/package_fixture.h"

namespace {

struct RecoveryHost {
  sim::SimTestHost Host{"default"};
  uint32_t Handle = 0;
  std::string Package, Image;
  bool Ok = false;

  RecoveryHost() {
    if (!Host.Ok()) return;
    Host.UseVirtualClock(true);
    sim::SimAdapter* a = Host.Adapter("adapter1");
    std::vector<uint8_t> image;
    std::string name, error;
    if (!sim::SimBuildFastbootImage(*a, "", image, name, error)) return;
    Image = Write(name, image);
    pkgtest::Layout layout;
    layout.Version = "226.0.150.0";
    layout.Records.push_back({0, 50, 0, 0, 0, 0, pkgtest::Bytes(64 << 10, 7)});
    Package = Write("update.pkg", pkgtest::Build(layout));
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = Host.InstanceNames("adapter1").at(0);
    d->ChipGeneration = a->Generation;
    d->Info.DeviceId = a->DeviceId;
    d->Info.VendorId = a->VendorId;
    d->Info.SubsystemId = a->SubsysId;
    d->Info.SubsystemVendorId = a->SubsysVendorId;
    d->Info.RevisionId = a->Revision;
    TamselDeviceListReset();
    Handle = TamselDeviceListAdd(std::move(d))->ProductHandle;
    Ok = true;
  }
  ~RecoveryHost() { TamselDeviceListRelease(); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = Host.Dir() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  // The firmware in the NVM no longer starts.
  bool Break() {
    if (!Host.Reload()) return false;
    Host.Adapter("adapter1")->Bar0[0x520] = 0xDEADDEAD;
    Host.Adapter("adapter1")->Tables.erase("boot_rom");
    return Host.Save();
  }
};

void BM_RecoveryGeneration5(benchmark::State& state) {
  RecoveryHost h;
  if (!h.Ok) {
    state.SkipWithError("simulated host not created");
    return;
  }
  UpdateOptions o;
  o.Recovery = 1;
  o.Yes = 1;
  uint64_t simulated = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!h.Break()) {
      state.SkipWithError("adapter not broken");
      break;
    }
    state.ResumeTiming();
    const uint64_t start = h.Host.Host().VirtualMicros();
    if (TamselNicRecoverAdapter(h.Handle, {h.Package}, o, nullptr, h.Image) != 0) {
      state.SkipWithError("recovery failed");
      break;
    }
    simulated += h.Host.Host().VirtualMicros() - start;
  }
  state.counters["simulated_s"] = benchmark::Counter(double(simulated) / 1e6 / double(state.iterations()));
}
BENCHMARK(BM_RecoveryGeneration5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_PlainUpdateGeneration5(benchmark::State& state) {
  RecoveryHost h;
  if (!h.Ok) {
    state.SkipWithError("simulated host not created");
    return;
  }
  UpdateOptions o;
  o.Yes = 1;
  o.Force = 1;  // the same package every iteration
  for (auto _ : state) {
    if (TamselNicUpdateFirmware(h.Handle, {h.Package}, o, nullptr) != 0) {
      state.SkipWithError("update failed");
      break;
    }
  }
}
BENCHMARK(BM_PlainUpdateGeneration5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
