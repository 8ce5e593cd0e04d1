// Cost of one firmware exchange through the channel: request framing, the QrixPtVb in buffer,
// the driver call and the out-buffer checks and copies. The driver answers at once, so the
// figures are the channel's own overhead per exchange. Counters: bytes the channel copied per
// exchange, and the sizes of the driver in and out buffers.
#include <benchmark/benchmark.h>

#include <memory>

#include "tamsel_lib/hal/nic/qrix_channel.h"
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

// An NVM read with one device-to-host buffer of the given size.
void BM_PassthroughDmaRead(benchmark::State& state) {
  Bench b;
  Bytes req(40, 0), resp(16, 0), data(static_cast<size_t>(state.range(0)), 0);
  const uint64_t before = QrixBytesCopied();
  for (auto _ : state) {
    uint32_t s = QrixSendDma(b.device, QRIX_NVM_READ, req.data(), 40, resp.data(), 16, 16, 1, data.data(),
                             static_cast<uint32_t>(data.size()));
    benchmark::DoNotOptimize(s);
  }
  Report(state, b, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PassthroughDmaRead)->Arg(4096)->Arg(65536);

// An NVM modify with one host-to-device buffer of the given size.
void BM_PassthroughDmaWrite(benchmark::State& state) {
  Bench b;
  Bytes req(40, 0), resp(16, 0), data(static_cast<size_t>(state.range(0)), 0x5A);
  const uint64_t before = QrixBytesCopied();
  for (auto _ : state) {
    uint32_t s = QrixSendDma(b.device, QRIX_NVM_MODIFY, req.data(), 40, resp.data(), 16, 16, 0, data.data(),
                             static_cast<uint32_t>(data.size()));
    benchmark::DoNotOptimize(s);
  }
  Report(state, b, before);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PassthroughDmaWrite)->Arg(4096)->Arg(65536);

}  // namespace

BENCHMARK_MAIN();
