// Verification of a 256 MiB package file (read whole, every record and its data checked, the
// package CRC) beside zlib's crc32 over the same file read in 1 MiB blocks. Counters: bytes per
// second of each; their ratio is what verification costs over one checksum pass.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sim/sim_package.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/update/nic_package.h"
#include "tamsel_lib/platform/host_files.h"

namespace {

constexpr uint64_t kPackageSize = 256ull << 20;

struct PackageFile {
  sim::SimTestHost Host{"default"};
  std::string Path;
  size_t Size = 0;
  bool Ok = false;

  PackageFile() {
    if (!Host.Ok()) return;
    sim::PkgBuildOptions o;
    o.Size = kPackageSize;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!sim::PkgBuildForAdapter(*Host.Adapter("adapter0"), o, bytes, error)) return;
    Path = Host.Dir() + "/big.pkg";
    Size = bytes.size();
    Ok = HostWriteOutputFile(Path.c_str(), bytes.data(), bytes.size());
  }
};

PackageFile& File() {
  static PackageFile file;
  return file;
}

void BM_VerifyPackageFile(benchmark::State& state) {
  PackageFile& f = File();
  if (!f.Ok) {
    state.SkipWithError("package not written");
    return;
  }
  for (auto _ : state) {
    int32_t failing;
    if (niciPkgVerifyFile(f.Path.c_str(), &failing) != 0) {
      state.SkipWithError("package does not verify");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.Size));
}
BENCHMARK(BM_VerifyPackageFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Crc32OfTheFile(benchmark::State& state) {
  PackageFile& f = File();
  if (!f.Ok) {
    state.SkipWithError("package not written");
    return;
  }
  std::vector<uint8_t> block(1 << 20);
  for (auto _ : state) {
    int fd = open(f.Path.c_str(), O_RDONLY);
    uLong crc = crc32(0L, Z_NULL, 0);
    ssize_t n;
    while ((n = read(fd, block.data(), block.size())) > 0) crc = crc32_z(crc, block.data(), size_t(n));
    close(fd);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.Size));
}
BENCHMARK(BM_Crc32OfTheFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
