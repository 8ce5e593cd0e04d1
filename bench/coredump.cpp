// debug --coredump of a 64 MiB simulated dump through the library, the channel and the simulated
// driver and firmware into a core file, beside a plain copy of a 64 MiB file. Counters: bytes
// per second of each; their ratio is the cost of collecting a dump.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/sim_coredump.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/debug/coredump.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"

namespace {

constexpr uint64_t kDumpSize = 64ull << 20;
// 64 MiB over 4 segments gives 16 MiB each. The division leaves no remainder, so the segments add
// up to the kDumpSize that the byte rate is computed from.
constexpr int kSegments = 4;

struct DumpHost {
  sim::SimTestHost Host{"single"};
  uint32_t Handle = 0;
  std::string File;
  bool Ok = false;

  // Each early return leaves Ok false and Handle 0, so callers must test Ok before using the other
  // members.
  DumpHost() {
    if (!Host.Ok()) return;
    sim::SimAdapter* a = Host.Adapter("adapter0");
    sim::SimTable& t = a->Tables[sim::COREDUMP_TABLE];
    t.Rows.clear();
    for (int i = 0; i < kSegments; ++i) {
      t.Set(i, sim::COREDUMP_COMPONENT, 3 + i);
      t.Set(i, sim::COREDUMP_ANNOUNCED, kDumpSize / kSegments);
      t.Set(i, sim::COREDUMP_LENGTH, kDumpSize / kSegments);
    }
    Host.Host().MarkAdapter(*a);
    if (!Host.Save()) return;
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = Host.InstanceNames("adapter0").at(0);
    TamselDeviceListReset();
    Handle = TamselDeviceListAdd(std::move(d))->ProductHandle;
    File = Host.Dir() + "/dump.core";
    Ok = true;
  }
  // Runs after a failed constructor body too, since that returns early rather than throwing.
  ~DumpHost() { TamselDeviceListRelease(); }
};

void BM_CoreDumpThroughLibrary(benchmark::State& state) {
  DumpHost h;
  if (!h.Ok) {
    state.SkipWithError("simulated host not created");
    return;
  }
  CoreDumpRequest request;
  request.FileName = h.File.c_str();
  for (auto _ : state) {
    CoreDumpOutcome outcome;
    // A dump that skipped anything counts as a failure, because the rate below credits every
    // iteration with the full 64 MiB.
    if (niciRetrieveCoreDump(h.Handle, request, &outcome) != 0 || !outcome.Skipped.empty()) {
      state.SkipWithError("dump failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDumpSize));
}
// Rates are taken from wall-clock time, so time spent waiting on file I/O counts, not just CPU
// time.
BENCHMARK(BM_CoreDumpThroughLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: a 64 MiB file copied to another in 64 KiB reads and writes.
void BM_PlainCopyOfA64MiBFile(benchmark::State& state) {
  // Only the directory and the output path of the host are used here; the timed loop makes plain
  // system calls.
  DumpHost h;
  if (!h.Ok) {
    state.SkipWithError("simulated host not created");
    return;
  }
  const std::string source = h.Host.Dir() + "/source.bin";
  {
    std::vector<uint8_t> chunk(1 << 20);
    for (size_t k = 0; k < chunk.size(); ++k) chunk[k] = sim::SimCoredumpByte(3, 0, k);
    int fd = open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 64 writes of 1 MiB fill the source. A failed open or short write is not reported here: it
    // leaves fewer than kDumpSize bytes, which the check after the first copy catches.
    for (uint64_t done = 0; fd >= 0 && done < kDumpSize; done += chunk.size())
      if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) break;
    if (fd >= 0) close(fd);
  }
  std::vector<uint8_t> buffer(65536);
  for (auto _ : state) {
    int in = open(source.c_str(), O_RDONLY), out = open(h.File.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    uint64_t copied = 0;
    // A full copy takes 1024 passes of 64 KiB. A short write breaks out before copied advances, so
    // the total stays below kDumpSize.
    for (ssize_t n; in >= 0 && out >= 0 && (n = read(in, buffer.data(), buffer.size())) > 0; copied += n)
      if (write(out, buffer.data(), static_cast<size_t>(n)) != n) break;
    if (in >= 0) close(in);
    if (out >= 0) {
      // Flushing inside the loop charges each iteration for writing the data out, not just for
      // filling the page cache.
      fsync(out);
      close(out);
    }
    if (copied != kDumpSize) {
      state.SkipWithError("copy failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDumpSize));
}
BENCHMARK(BM_PlainCopyOfA64MiBFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
