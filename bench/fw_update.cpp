// Firmware update of a 32 MiB package into a simulated adapter through the library's update
// procedure (read, select, verify, stage into the staging item, install by the firmware), beside
// a plain copy of the same package file. Counters: bytes per second of each; the ratio of the
// two is the cost of the update path, simulator persistence included. Two adapters: one that
// takes the package in 64 KiB chunks (adapter1) and an ARDEN2 one (adapter0), whose firmware takes
// 4 KiB chunks, so that its figure is dominated by the cost of one request.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/update/fw_update.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "unit/hal/package_fixture.h"

namespace {

constexpr size_t kPackageItem = (32u << 20) - 4096;  // the package is 32 MiB with its records
constexpr uint32_t kFlashSize = 80u << 20;           // room for the staged package and the item

struct UpdateHost {
  sim::SimTestHost Host{"default"};
  uint32_t Handle = 0;
  std::string Package, Copy;
  size_t PackageBytes = 0;
  bool Ok = false;

  explicit UpdateHost(const char* adapter = "adapter1") {
    if (!Host.Ok()) return;
    sim::SimAdapter* a = Host.Adapter(adapter);
    Host.Host().Nvm(*a).resize(kFlashSize, 0xFF);
    a->NvramSize = kFlashSize;
    Host.Host().MarkNvm(*a);
    Host.Host().MarkAdapter(*a);
    if (!Host.Save()) return;
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = Host.InstanceNames(adapter).at(0);
    d->Info.DeviceId = a->DeviceId;
    d->Info.VendorId = a->VendorId;
    d->Info.SubsystemId = a->SubsysId;
    d->Info.SubsystemVendorId = a->SubsysVendorId;
    d->Info.RevisionId = a->Revision;
    TamselDeviceListReset();
    Handle = TamselDeviceListAdd(std::move(d))->ProductHandle;
    pkgtest::Layout layout;
    layout.Records.push_back({0, 50, 0, 0, 0, 0, pkgtest::Bytes(kPackageItem, 7)});
    std::vector<uint8_t> bytes = pkgtest::Build(layout);
    PackageBytes = bytes.size();
    Package = Host.Dir() + "/update.pkg";
    Copy = Host.Dir() + "/copy.pkg";
    std::ofstream(Package, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Ok = true;
  }
  ~UpdateHost() { TamselDeviceListRelease(); }
};

void FwUpdate32MiB(benchmark::State& state, const char* adapter) {
  UpdateHost h(adapter);
  if (!h.Ok) {
    state.SkipWithError("simulated host not created");
    return;
  }
  UpdateOptions o;
  o.Yes = 1;
  o.Force = 1;  // the same package every iteration
  for (auto _ : state) {
    uint32_t status = TamselNicUpdateFirmware(h.Handle, {h.Package}, o, nullptr);
    if (status != 0) {
      state.SkipWithError("update failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * h.PackageBytes));
}
void BM_FwUpdate32MiB(benchmark::State& state) { FwUpdate32MiB(state, "adapter1"); }
void BM_FwUpdate32MiBArden2(benchmark::State& state) { FwUpdate32MiB(state, "adapter0"); }
BENCHMARK(BM_FwUpdate32MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_FwUpdate32MiBArden2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_PlainCopyOfThePackage(benchmark::State& state) {
  UpdateHost h;
  if (!h.Ok) {
    state.SkipWithError("simulated host not created");
    return;
  }
  std::vector<char> buffer(h.PackageBytes);
  for (auto _ : state) {
    FILE* in = fopen(h.Package.c_str(), "rb");
    FILE* out = fopen(h.Copy.c_str(), "wb");
    bool ok = in && out && fread(buffer.data(), 1, buffer.size(), in) == buffer.size() &&
              fwrite(buffer.data(), 1, buffer.size(), out) == buffer.size();
    if (in) fclose(in);
    if (out) fclose(out);
    if (!ok) {
      state.SkipWithError("copy failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * h.PackageBytes));
}
BENCHMARK(BM_PlainCopyOfThePackage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
