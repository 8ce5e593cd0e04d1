// Port, function and PCIe statistics: the blocks, the port clear and its refusal on a shared
// port. Counters follow from the read counts of sim/sim_stats.h.
#include <algorithm>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/sim_modules.h"
#include "sim/sim_stats.h"
#include "sim/firmware/port/port_messages.h"

namespace sim {
namespace {

// Block identities, so each block's counters grow at rates of their own.
enum Block : uint32_t {
  kTx = 1, kRx, kExtTx, kExtRx, kPfcTx, kPfcRx, kRoce, kRoceExt, kFunc, kFuncExt, kPcie, kGeneric, kAdaptiveQos
};

// The steady growth per read of one counter slot.
uint64_t Rate(uint32_t block, size_t slot) { return 3 + (block * 131 + slot * 37) % 251; }

// Counts of one port or function, taken at the start of a read.
struct Reads {
  uint64_t Count = 0;
  const SimTable* Table = nullptr;
  size_t Row = 0;
  // A trouble keeps happening: by the time of a read it has happened once more, so even the
  // first read after a clear (or ever) shows it.
  uint64_t Per(const char* column) const { return (Count + 1) * Table->Get(Row, column); }
};

// The read count of a row, which this read then advances.
Reads TakeRead(FwExchange& ex, const char* table, size_t row) {
  SimTable& t = ex.Adapter->Tables[table];
  Reads r{t.Get(row, STATS_READS), &t, row};
  t.Set(row, STATS_READS, r.Count + 1);
  ex.Host->MarkAdapter(*ex.Adapter);
  return r;
}

// A block of u64 counters growing steadily, then the named slots set apart.
struct Slot {
  size_t Offset;
  uint64_t Value;
};
std::vector<uint8_t> Counters(uint32_t block, size_t size, uint64_t reads, std::initializer_list<Slot> apart = {}) {
  std::vector<uint8_t> b(size, 0);
  for (size_t at = 0; at + 8 <= size; at += 8) Put64(b, at, reads * Rate(block, at / 8));
  for (const Slot& s : apart) Put64(b, s.Offset, s.Value);
  return b;
}

// The port a request names: 0xFFFF is the caller's.
bool PortOf(FwExchange& ex, uint64_t requested, size_t& port) {
  port = requested == 0xFFFF ? ex.Function().Port : size_t(requested);
  if (port < ex.Adapter->PortCount()) return true;
  ex.Fail(FW_ERR_INVALID_PARAMS);
  return false;
}

// Writes a block into the host buffer named at `at` in the request, cut to `length`.
bool ToHost(FwExchange& ex, const FwField& at, const std::vector<uint8_t>& block, size_t length) {
  return ex.DmaWrite(Get(ex.Request, at), std::span<const uint8_t>(block).first(std::min(length, block.size())));
}

std::vector<uint8_t> TxBlock(uint64_t reads) { return Counters(kTx, FwPortQstatsRequest::TX_BLOCK, reads); }

std::vector<uint8_t> RxBlock(const Reads& r) {
  const uint64_t crc = r.Per(PORT_STATS_CRC_ERRORS);
  return Counters(kRx, FwPortQstatsRequest::RX_BLOCK, r.Count,
                  {{120, crc}, {408, crc}, {512, r.Per(PORT_STATS_DISCARDS)}});
}

std::vector<uint8_t> ExtRxBlock(const Reads& r) {
  const uint64_t discards = r.Per(PORT_STATS_DISCARDS), corrected = r.Per(PORT_STATS_FEC_CORRECTED);
  const uint64_t uncorrectable = r.Per(PORT_STATS_FEC_UNCORRECTABLE);
  std::vector<uint8_t> b = Counters(kExtRx, FwPortQstatsExtRequest::RX_BLOCK, r.Count,
                                    {{0, r.Table->Get(r.Row, PORT_STATS_LINK_DOWN)},
                                     {312, uncorrectable},
                                     {320, corrected * 10},
                                     {456, corrected},
                                     {464, uncorrectable},
                                     {480, corrected * 3 + uncorrectable * 16}});
  for (size_t c = 0; c < 8; ++c) {
    Put64(b, 328 + 8 * c, c == 0 ? discards * 1500 : 0);  // bytes
    Put64(b, 392 + 8 * c, c == 0 ? discards : 0);         // packets
  }
  return b;
}

void PortClrStats(FwExchange& ex) {
  size_t port;
  if (!PortOf(ex, Get(ex.Request, FwPortClrStatsRequest::PORT_ID), port)) return;
  SimAdapter& a = *ex.Adapter;
  // A shared port is refused: a multi-host or multi-root host, NIC partitioning (mf_mode 2, 3, 4
  // or 9) or virtual functions on one of its functions.
  auto option = [&](uint16_t number, uint16_t dims, uint16_t index) -> uint64_t {
    SimOptionKey k;
    k.OptionNum = number;
    k.Dimensions = dims;
    k.Index[0] = index;
    auto it = a.Options.find(k);
    if (it == a.Options.end()) return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < it->second.Current.size() && i < 8; ++i) v |= uint64_t(it->second.Current[i]) << (8 * i);
    return v;
  };
  const uint64_t mode = option(157, 1, uint16_t(port));
  bool shared = mode == 2 || mode == 3 || mode == 4 || mode == 9;
  for (size_t f = 0; f < a.Functions.size(); ++f) {
    if (a.Functions[f].Port != port) continue;
    shared = shared || (a.Functions[f].HostTypeFlags & 0x2020) != 0;
    shared = shared || (option(401, 0, 0) != 0 && option(404, 1, uint16_t(a.Functions[f].FunctionId - 1)) != 0);
  }
  if (shared) return ex.Fail(FW_ERR_UNSUPPORTED);
  SimTable& t = a.Tables[PORT_STATS_TABLE];
  t.Set(port, STATS_READS, 0);
  t.Set(port, PORT_STATS_CLEARS, t.Get(port, PORT_STATS_CLEARS) + 1);
  ex.Host->MarkAdapter(a);
  ex.Respond(FW_HEADER_SIZE);
}

void PortQstats(FwExchange& ex) {
  namespace Q = FwPortQstatsRequest;
  size_t port;
  if (!PortOf(ex, Get(ex.Request, Q::PORT_ID), port)) return;
  const Reads r = TakeRead(ex, PORT_STATS_TABLE, port);
  if (!ToHost(ex, Q::TX_ADDR, TxBlock(r.Count), Q::TX_BLOCK) || !ToHost(ex, Q::RX_ADDR, RxBlock(r), Q::RX_BLOCK)) return;
  ex.Respond(FW_HEADER_SIZE);
}

void PortQstatsExt(FwExchange& ex) {
  namespace Q = FwPortQstatsExtRequest;
  size_t port;
  if (!PortOf(ex, Get(ex.Request, Q::PORT_ID), port)) return;
  const uint64_t txSize = Get(ex.Request, Q::TX_SIZE), rxSize = Get(ex.Request, Q::RX_SIZE);
  if (txSize > Q::TX_BLOCK || rxSize > Q::RX_BLOCK || txSize + rxSize == 0) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const Reads r = TakeRead(ex, PORT_STATS_TABLE, port);
  if (txSize && !ToHost(ex, Q::TX_ADDR, Counters(kExtTx, Q::TX_BLOCK, r.Count), txSize)) return;
  if (rxSize && !ToHost(ex, Q::RX_ADDR, ExtRxBlock(r), rxSize)) return;
  ex.Respond(FW_HEADER_SIZE);
}

void PfcAdvQstats(FwExchange& ex) {
  namespace Q = FwPfcAdvQstatsRequest;
  size_t port;
  if (!PortOf(ex, Get(ex.Request, Q::PORT_ID), port)) return;
  if (!(ex.Adapter->Ports().Get(port, PORT_PHY_CAPS) & PORT_CAPS_PFC_ADV_STATS)) return ex.Fail(FW_ERR_UNSUPPORTED);
  const uint64_t size = Get(ex.Request, Q::BLOCK_SIZE);
  if (size == 0 || size > Q::BLOCK) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const Reads r = TakeRead(ex, PORT_STATS_TABLE, port);
  if (!ToHost(ex, Q::TX_ADDR, Counters(kPfcTx, Q::BLOCK, r.Count), size) ||
      !ToHost(ex, Q::RX_ADDR, Counters(kPfcRx, Q::BLOCK, r.Count), size))
    return;
  ex.Respond(Q::RESPONSE_LENGTH);
}

// Buffer memory of a port: fixed pools, the in-use cells move with the reads.
void AdaptiveQos(FwExchange& ex, bool tx) {
  namespace Q = FwAdaptiveQosQstatsRequest;
  const auto stats = ex.Adapter->Tables.find(FUNC_STATS_TABLE);
  if (stats != ex.Adapter->Tables.end() && stats->second.Get(ex.FunctionIndex, FUNC_STATS_ADAPTIVE_QOS, 1) == 0)
    return ex.Fail(FW_ERR_UNSUPPORTED);
  size_t port;
  if (!PortOf(ex, Get(ex.Request, Q::PORT_ID), port)) return;
  const size_t size = tx ? FwAdaptiveQosTxBlock::LENGTH : FwAdaptiveQosRxBlock::LENGTH;
  if (Get(ex.Request, Q::DATA_LEN) < size) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const Reads r = TakeRead(ex, PORT_STATS_TABLE, port);
  std::vector<uint8_t> b(size, 0);
  auto perCos = [&](const FwField& array, uint64_t base) {
    for (size_t c = 0; c < 8; ++c) PutLe(b, array.Offset + 2 * c, 2, base + 16 * c);
  };
  auto inUse = [&](const FwField& array) {
    for (size_t c = 0; c < 8; ++c) PutLe(b, array.Offset + 2 * c, 2, (r.Count * 7 + 13 * c) % 512);
  };
  if (tx) {
    namespace B = FwAdaptiveQosTxBlock;
    Put(b, B::SHARED_POOL, 3072), Put(b, B::TOTAL_MEMORY, 6144), Put(b, B::CELL_SIZE, 128);
    Put(b, B::COS_MASK, 0x0F), Put(b, B::ROCE_COS_MASK, 0x08);
    perCos(B::RESERVED, 64), perCos(B::SHARED, 768), perCos(B::SHARED_COMBINED, 1024), inUse(B::IN_USE);
  } else {
    namespace B = FwAdaptiveQosRxBlock;
    Put(b, B::SHARED_POOL, 4096), Put(b, B::TOTAL_MEMORY, 8192), Put(b, B::CELL_SIZE, 128);
    Put(b, B::COS_MASK, 0x0F), Put(b, B::PFC_COS_MASK, 0x08), Put(b, B::ROCE_COS_MASK, 0x08);
    perCos(B::RESERVED, 64), perCos(B::SHARED, 1024), perCos(B::SHARED_COMBINED, 1536);
    perCos(B::HEADROOM, 128), perCos(B::HEADROOM_COMBINED, 256), inUse(B::IN_USE);
  }
  if (ToHost(ex, Q::HOST_ADDR, b, size)) ex.Respond(FW_HEADER_SIZE);
}
void AdaptiveQosRx(FwExchange& ex) { AdaptiveQos(ex, false); }
void AdaptiveQosTx(FwExchange& ex) { AdaptiveQos(ex, true); }

// RoCE: traffic grows, the error counters stay 0 and four queue pairs are active.
void Roce(FwExchange& ex, bool ext) {
  namespace Q = FwRoceQstatsRequest;
  const size_t size = ext ? Q::EXT_BLOCK : Q::BLOCK;
  if (Get(ex.Request, Q::DATA_LEN) < size) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const Reads r = TakeRead(ex, FUNC_STATS_TABLE, ex.FunctionIndex);
  std::vector<uint8_t> b(size, 0);
  if (ext) {
    b = Counters(kRoceExt, size, r.Count);
    for (size_t at = 128; at < size; at += 8)
      if (at != 144 && at != 152 && at != 168 && at != 176) Put64(b, at, 0);  // drops, naks, cut packets
  } else {
    for (size_t qp = 0; qp < 4; ++qp) Put64(b, 8 * (40 + qp), 16 + 8 * qp);
  }
  if (ToHost(ex, Q::HOST_ADDR, b, size)) ex.Respond(FW_HEADER_SIZE);
}
void RoceQstats(FwExchange& ex) { Roce(ex, false); }
void RoceQstatsExt(FwExchange& ex) { Roce(ex, true); }

// The function a statistics request names (0xFFFF: the caller); its row in the function tables.
bool FunctionOf(FwExchange& ex, uint64_t fid, size_t& row) {
  if (fid == 0xFFFF) {
    row = ex.FunctionIndex;
    return true;
  }
  for (size_t f = 0; f < ex.Adapter->Functions.size(); ++f)
    if (ex.Adapter->Functions[f].FunctionId == fid) {
      row = f;
      return true;
    }
  ex.Fail(FW_ERR_INVALID_PARAMS);
  return false;
}

void FuncQstats(FwExchange& ex) {
  size_t f;
  if (!FunctionOf(ex, Get(ex.Request, FwFuncQstatsRequest::FID), f)) return;
  const bool roce = Get(ex.Request, FwFuncQstatsRequest::FLAGS) & 1;
  const Reads r = TakeRead(ex, FUNC_STATS_TABLE, f);
  namespace R = FwFuncQstatsResponse;
  ex.Respond(R::LENGTH);
  for (const FwField& field : R::FIELDS)
    if (field.Width == 8) Put(ex.Response, field, r.Count * Rate(roce ? kRoce : kFunc, field.Offset / 8));
  // Discards come only from the trouble a test sets; the drop counters stay 0.
  Put64(ex.Response, R::RX_DISCARD_PKTS, r.Per(FUNC_STATS_RING_DISCARDS));
  Put64(ex.Response, 32, 0), Put64(ex.Response, 40, 0), Put64(ex.Response, 104, 0);
  const size_t port = ex.Adapter->Functions[f].Port;
  Put8(ex.Response, R::CLEAR_SEQ, ex.Adapter->Tables[PORT_STATS_TABLE].Get(port, PORT_STATS_CLEARS) & 0xFF);
}

void FuncQstatsExt(FwExchange& ex) {
  size_t f;
  if (!FunctionOf(ex, Get(ex.Request, FwFuncQstatsExtRequest::FID), f)) return;
  const Reads r = TakeRead(ex, FUNC_STATS_TABLE, f);
  namespace R = FwFuncQstatsExtResponse;
  ex.Respond(R::LENGTH);
  for (const FwField& field : R::FIELDS) Put(ex.Response, field, r.Count * Rate(kFuncExt, field.Offset / 8));
  for (size_t errors : {40, 96, 168}) Put64(ex.Response, errors, 0);
}

// The PCIe block of the function: the short block on every chip, the long one from generation 6.
std::vector<uint8_t> PcieBlock(const Reads& r, const SimTable& t, size_t row) {
  namespace B = FwPcieStatsBlock;
  std::vector<uint8_t> b(B::LENGTH, 0);
  const uint64_t n = r.Count;
  const uint64_t errors = r.Per(PCIE_ERRORS);
  for (size_t i = 0; i < 3; ++i) Put64(b, 8 * i, errors * (i + 1));
  Put64(b, 24, 2);                                         // entered recovery twice, at link training
  for (size_t i = 4; i < 8; ++i) Put64(b, 8 * i, n * Rate(kPcie, i) * 4096);  // TLP and DLLP bytes
  Put64(b, 64, 1500);                                      // equalization time
  Put64(b, 72, t.Get(row, PCIE_LTSSM_LOW, 0x0000000122212001ull));  // Polling, Recovery states, L0
  Put64(b, 80, t.Get(row, PCIE_LTSSM_HIGH, 0));
  Put64(b, 88, t.Get(row, PCIE_RECOVERY, 0x000000000000E044ull));
  const bool low = t.Get(row, PCIE_LOW_CREDITS) != 0;
  for (size_t kind = 0; kind < 3; ++kind)
    for (size_t bucket = 0; bucket < 8; ++bucket) {
      // Buckets 0 to 2 count the times the credits ran near empty.
      const uint64_t v = bucket < 3 ? (low ? n * (bucket + 1) + 1 : 0) : n * Rate(kPcie, 12 + 8 * kind + bucket);
      PutLe(b, B::TL_CREDIT_HISTOGRAM.Offset + 4 * (8 * kind + bucket), 4, v & 0xFFFFFFFF);
    }
  for (size_t tag = 0; tag < 4; ++tag) PutLe(b, B::LATEST_READ_TIME.Offset + 4 * tag, 4, 2 + tag);
  PutLe(b, B::LONGEST_READ_TIME.Offset, 4, 9), PutLe(b, B::SHORTEST_READ_TIME.Offset, 4, 1);
  for (size_t h = 0; h < 8; ++h) {
    const uint64_t header = 0x4A00000100000000ull | (h << 8) | h;
    Put64(b, B::LATEST_READ_HEADER.Offset + 8 * h, header | 0x30);
    Put64(b, B::LONGEST_READ_HEADER.Offset + 8 * h, header | 0x90);
    Put64(b, B::SHORTEST_READ_HEADER.Offset + 8 * h, header | 0x10);
  }
  for (const FwField* latency : {&B::WRITE_LATENCY, &B::READ_LATENCY}) {
    for (size_t bucket = 0; bucket < 8; ++bucket)
      PutLe(b, latency->Offset + 4 * bucket, 4, (n * Rate(kPcie, 40 + bucket) >> bucket) & 0xFFFFFFFF);
    PutLe(b, latency->Offset + 32, 4, 1), PutLe(b, latency->Offset + 36, 4, 250);       // minimum, maximum
    PutLe(b, latency->Offset + 40, 4, n & 0xFFFFFFFF), PutLe(b, latency->Offset + 44, 4, (n * 40) & 0xFFFFFFFF);
    PutLe(b, latency->Offset + 48, 4, n & 0xFFFFFFFF);
  }
  for (size_t i = 0; i < 5; ++i) Put64(b, B::PACKETS_SENT.Offset + 8 * i, i == 3 ? 0 : n * Rate(kPcie, 60 + i));
  return b;
}

void PcieQstats(FwExchange& ex) {
  namespace Q = FwPcieQstatsRequest;
  const uint64_t asked = Get(ex.Request, Q::STATS_LEN);
  if (asked == 0) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const size_t kept = ex.Adapter->Generation >= 6 ? FwPcieStatsBlock::LENGTH : FwPcieStatsBlock::SHORT_LENGTH;
  const size_t written = std::min<size_t>(asked, kept);
  const Reads r = TakeRead(ex, PCIE_TABLE, ex.FunctionIndex);
  if (!ToHost(ex, Q::HOST_ADDR, PcieBlock(r, *r.Table, r.Row), written)) return;
  ex.Respond(FwPcieQstatsResponse::LENGTH);
  const uint64_t filled = r.Table->Get(r.Row, PCIE_FILLED);
  Put(ex.Response, FwPcieQstatsResponse::STATS_SIZE, filled ? filled : written);
}

// Generic statistics: flow control credits (low when the trouble is set) and context cache misses.
void GenericQstats(FwExchange& ex) {
  namespace Q = FwGenericQstatsRequest;
  namespace B = FwGenericStatsBlock;
  const uint64_t asked = Get(ex.Request, Q::DATA_LEN);
  if (asked == 0) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const Reads r = TakeRead(ex, PCIE_TABLE, ex.FunctionIndex);
  std::vector<uint8_t> b(B::LENGTH, 0);
  const bool low = r.Table->Get(r.Row, PCIE_LOW_CREDITS) != 0;
  for (size_t i = 0; i < 3; ++i) Put64(b, B::CREDITS + 8 * i, low ? 4 : 64);
  for (size_t i = 3; i < 6; ++i) Put64(b, B::CREDITS + 8 * i, low ? 8 : 256);
  for (size_t i = 0; i < 4; ++i) Put64(b, B::CACHE_MISSES + 8 * i, r.Per(PCIE_CACHE_MISSES) * (i + 1));
  if (ToHost(ex, Q::HOST_ADDR, b, std::min<size_t>(asked, B::LENGTH))) ex.Respond(FW_HEADER_SIZE);
}

const FwRequestRow kRows[] = {
    {QRIX_FUNC_QSTATS, "QRIX_FUNC_QSTATS", FwFuncQstatsRequest::MIN_LENGTH, FuncQstats},
    {QRIX_PORT_QSTATS, "QRIX_PORT_QSTATS", FwPortQstatsRequest::MIN_LENGTH, PortQstats},
    {QRIX_PORT_CLR_STATS, "QRIX_PORT_CLR_STATS", FwPortClrStatsRequest::MIN_LENGTH, PortClrStats},
    {QRIX_PORT_QSTATS_EXT, "QRIX_PORT_QSTATS_EXT", FwPortQstatsExtRequest::MIN_LENGTH, PortQstatsExt},
    {QRIX_PORT_PFC_ADV_QSTATS, "QRIX_PORT_PFC_ADV_QSTATS", FwPfcAdvQstatsRequest::MIN_LENGTH, PfcAdvQstats},
    {QRIX_ROCE_QSTATS, "QRIX_ROCE_QSTATS", FwRoceQstatsRequest::MIN_LENGTH, RoceQstats},
    {QRIX_ROCE_QSTATS_EXT, "QRIX_ROCE_QSTATS_EXT", FwRoceQstatsRequest::MIN_LENGTH, RoceQstatsExt},
    {QRIX_FUNC_QSTATS_EXT, "QRIX_FUNC_QSTATS_EXT", FwFuncQstatsExtRequest::MIN_LENGTH, FuncQstatsExt},
    {QRIX_PCIE_QSTATS, "QRIX_PCIE_QSTATS", FwPcieQstatsRequest::MIN_LENGTH, PcieQstats},
    {QRIX_STAT_GENERIC_QSTATS, "QRIX_STAT_GENERIC_QSTATS", FwGenericQstatsRequest::MIN_LENGTH, GenericQstats, 5},
    // The adaptive QoS statistics came with generation 5.
    {QRIX_ADPTV_QOS_RX_QSTATS, "QRIX_ADPTV_QOS_RX_QSTATS", FwAdaptiveQosQstatsRequest::MIN_LENGTH, AdaptiveQosRx, 5},
    {QRIX_ADPTV_QOS_TX_QSTATS, "QRIX_ADPTV_QOS_TX_QSTATS", FwAdaptiveQosQstatsRequest::MIN_LENGTH, AdaptiveQosTx, 5},
};

}  // namespace

std::span<const FwRequestRow> FwStatsRequests() { return kRows; }

void SimSeedStats(SimAdapter& a) {
  SimTable& ports = a.Ports();
  SimTable& stats = a.Tables[PORT_STATS_TABLE];
  for (size_t p = 0; p < a.PortCount(); ++p) {
    // A port that has run for a while; PFC timing from generation 5.
    stats.Set(p, STATS_READS, 1000 + 100 * p);
    stats.Set(p, PORT_STATS_CLEARS, 0);
    if (a.Generation >= 5) ports.Set(p, PORT_PHY_CAPS, ports.Get(p, PORT_PHY_CAPS) | PORT_CAPS_PFC_ADV_STATS);
  }
  for (size_t f = 0; f < a.Functions.size(); ++f) {
    a.Tables[FUNC_STATS_TABLE].Set(f, STATS_READS, 500 + 50 * f);
    a.Tables[FUNC_STATS_TABLE].Set(f, FUNC_STATS_ADAPTIVE_QOS, a.Generation >= 5 ? 1 : 0);
    a.Tables[PCIE_TABLE].Set(f, STATS_READS, 200 + 20 * f);
  }
}

}  // namespace sim
