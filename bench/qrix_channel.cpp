// Cost of one firmware exchange through the channel: request framing, the QrixPtVb in buffer,
// the driver call and the out-buffer checks and copies. The Fake benchmarks use a driver that
// answers at once, so they show the channel's own overhead per exchange; the Sim benchmarks go
// through the simulated driver and firmware (state loaded once, kept in memory). Counters:
// bytes the channel copied per exchange, and the sizes of the driver in and out buffers.
#include <benchmark/benchmark.h>

#include <memory>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "unit/hal/fake_driver.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Bench {
  fake::Driver driver;
  fake::Installed installed{&driver};
  TamselDevice* device = nullptr;
  uint64_t inBytes = 0, outBytes = 0;

  Bench() {
    TamselDeviceListReset();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = "KRVN Ethernet #1";
    device = TamselDeviceListAdd(std::move(d));
    // A driver with a firmware that answers every request with a response of the offered
    // capacity and fills every device-to-host buffer.
    driver.Handler = [this](const fake::Call& c, DriverValues& out) -> uint32_t {
      const Bytes& in = fake::InBytes(c, "qrixptvb_in");
      fake::PtVbRequest r = fake::DecodeIn(in);
      uint64_t toHost = 0;
      for (const auto& e : r.Entries) toHost += e.Direction == 1 ? e.Length : 0;
      size_t capacity = fake::InNumber(c, "qrixptvb_out_length") - 28 - 12 * r.Entries.size() - toHost;
      Bytes ob = fake::EncodeOut(r, fake::Response(r.Type(), capacity), {});
      inBytes += in.size();
      outBytes += ob.size();
      out.push_back(DriverNumber("qrixptvb_out_length", ob.size()));
      out.push_back(DriverBytes("qrixptvb_out", std::move(ob)));
      return 0;
    };
  }
  ~Bench() { TamselDeviceListRelease(); }
};

void Report(benchmark::State& state, const Bench& b, uint64_t copiedBefore) {
  const double n = static_cast<double>(state.iterations());
  state.counters["copied_B"] = static_cast<double>(QrixBytesCopied() - copiedBefore) / n;
  state.counters["drv_in_B"] = static_cast<double>(b.inBytes) / n;
  state.counters["drv_out_B"] = static_cast<double>(b.outBytes) / n;
}

// A request without DMA: the handshake-sized exchange (24-byte request, 192-byte response).
void BM_PassthroughNoDma(benchmark::State& state) {
  Bench b;
  Bytes req(24, 0), resp(192, 0);
  const uint64_t before = QrixBytesCopied();
  for (auto _ : state) {
    uint32_t s = QrixSend(b.device, QRIX_VER_GET, req.data(), 24, resp.data(), 192, 0, nullptr, 0, nullptr);
    benchmark::DoNotOptimize(s);
  }
  Report(state, b, before);
}
BENCHMARK(BM_PassthroughNoDma);

// One request with one DMA buffer of state.range(0) bytes.
void PassthroughDma(benchmark::State& state, uint16_t requestType, uint32_t direction, uint8_t fill) {
  Bench b;
  Bytes req(40, 0), resp(16, 0), data(static_cast<size_t>(state.range(0)), fill);
  const uint64_t before = QrixBytesCopied();
  for (auto _ : state) {
    uint32_t s = QrixSendDma(b.device, requestType, req.data(), 40, resp.data(), 16, 16, direction, data.data(),
                             static_cast<uint32_t>(data.size()));
    benchmark::DoNotOptimize(s);
  }
  Report(state, b, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// An NVM read with one device-to-host buffer of the given size.
void BM_PassthroughDmaRead(benchmark::State& state) { PassthroughDma(state, QRIX_NVM_READ, 1, 0); }
BENCHMARK(BM_PassthroughDmaRead)->Arg(4096)->Arg(65536);

// An NVM modify with one host-to-device buffer of the given size.
void BM_PassthroughDmaWrite(benchmark::State& state) { PassthroughDma(state, QRIX_NVM_MODIFY, 0, 0x5A); }
BENCHMARK(BM_PassthroughDmaWrite)->Arg(4096)->Arg(65536);

// ---- Through the simulated driver and firmware ----

struct SimBench {
  sim::SimTestHost host{"single"};
  TamselDevice* device = nullptr;
  SimBench() {
    TamselDeviceListReset();
    auto d = std::make_unique<TamselDevice>();
    if (host.Ok()) d->InterfaceName = host.InstanceNames(host.AdapterNames().at(0)).at(0);
    device = TamselDeviceListAdd(std::move(d));
  }
  ~SimBench() { TamselDeviceListRelease(); }
};

void BM_SimHandshake(benchmark::State& state) {
  SimBench b;
  if (!b.host.Ok()) return state.SkipWithError(b.host.Error().c_str());
  const uint64_t before = QrixBytesCopied();
  for (auto _ : state) {
    uint32_t s = QrixInterfaceHandshake(b.device, nullptr);
    if (s != 0) return state.SkipWithError("handshake failed");
  }
  state.counters["copied_B"] = static_cast<double>(QrixBytesCopied() - before) / state.iterations();
}
BENCHMARK(BM_SimHandshake);

// Reads NVM option 1 (8 bytes) with one device-to-host DMA buffer.
void BM_SimOptionRead(benchmark::State& state) {
  SimBench b;
  if (!b.host.Ok()) return state.SkipWithError(b.host.Error().c_str());
  Bytes req(40, 0), resp(16, 0), value(8, 0);
  const uint64_t before = QrixBytesCopied();
  for (auto _ : state) {
    LeWrite<uint16_t>(ByteSpan(req), 24, 64);
    LeWrite<uint16_t>(ByteSpan(req), 26, 1);
    LeWrite<uint16_t>(ByteSpan(req), 28, 1);
    uint32_t s = QrixSendDma(b.device, QRIX_NVM_GET_VARIABLE, req.data(), 40, resp.data(), 16, 16, 1, value.data(), 8);
    if (s != 0) return state.SkipWithError("option read failed");
  }
  state.counters["copied_B"] = static_cast<double>(QrixBytesCopied() - before) / state.iterations();
}
BENCHMARK(BM_SimOptionRead);

}  // namespace

BENCHMARK_MAIN();
