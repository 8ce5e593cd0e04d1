// Core dump requests: the component list in pages, initiate, and retrieval in chunks.
#include <algorithm>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/sim_bytes.h"
#include "sim/sim_coredump.h"
#include "sim/firmware/debug/debug_messages.h"

namespace sim {
namespace {

constexpr uint64_t kDefaultPageEntries = 2;
constexpr uint64_t kMaxChunk = 0xFFFF;  // the response's data length is 16 bits

const SimTable* Segments(const FwExchange& ex) {
  auto it = ex.Adapter->Tables.find(COREDUMP_TABLE);
  return it == ex.Adapter->Tables.end() ? nullptr : &it->second;
}

uint64_t Pager(const FwExchange& ex, const char* column, uint64_t fallback) {
  auto it = ex.Adapter->Tables.find(COREDUMP_PAGER_TABLE);
  return it == ex.Adapter->Tables.end() ? fallback : it->second.Get(0, column, fallback);
}

// The row announced for (component, segment), or -1.
long FindSegment(const SimTable& t, uint64_t component, uint64_t segment) {
  for (size_t i = 0; i < t.Rows.size(); ++i)
    if (t.Get(i, COREDUMP_COMPONENT) == component && t.Get(i, COREDUMP_SEGMENT) == segment) return long(i);
  return -1;
}

// QRIX_DBG_COREDUMP_LIST: page n holds entries [n * per, (n + 1) * per); "more" while entries
// follow (always, when the pager is endless: then the pages repeat the list).
void CoredumpList(FwExchange& ex) {
  namespace Q = FwCoredumpListRequest;
  namespace R = FwCoredumpListResponse;
  namespace E = FwCoredumpEntry;
  const SimTable* t = Segments(ex);
  const size_t total = t ? t->Rows.size() : 0;
  const uint64_t capacity = Get(ex.Request, Q::BUFFER_LENGTH) / E::SIZE;
  const uint64_t per = std::min<uint64_t>(std::max<uint64_t>(Pager(ex, COREDUMP_PAGE_ENTRIES, kDefaultPageEntries), 1),
                                          capacity);
  const bool endless = Pager(ex, COREDUMP_ENDLESS, 0) != 0;
  const uint64_t page = Get(ex.Request, Q::SEQUENCE);
  if (per == 0) return ex.Fail(FW_ERR_INVALID_PARAMS);
  uint64_t first = page * per;
  if (endless && total) first %= total;
  const uint64_t count = first < total ? std::min<uint64_t>(per, total - first) : 0;
  std::vector<uint8_t> data(count * E::SIZE, 0);
  for (uint64_t k = 0; k < count; ++k) {
    const size_t row = size_t(first + k);
    std::span<uint8_t> e = std::span<uint8_t>(data).subspan(k * E::SIZE, E::SIZE);
    Put(e, E::COMPONENT_ID, t->Get(row, COREDUMP_COMPONENT));
    Put(e, E::SEGMENT_ID, t->Get(row, COREDUMP_SEGMENT));
    Put(e, E::MAX_INSTANCES, t->Get(row, COREDUMP_MAX_INSTANCES, 1));
    Put(e, E::VERSION_HI, t->Get(row, COREDUMP_VERSION_HI));
    Put(e, E::VERSION_LOW, t->Get(row, COREDUMP_VERSION_LOW));
    Put(e, E::SEG_FLAGS, t->Get(row, COREDUMP_SEG_FLAGS));
    Put(e, E::FW_FLAGS, t->Get(row, COREDUMP_FW_FLAGS));
    Put(e, E::SEGMENT_LEN, t->Get(row, COREDUMP_ANNOUNCED));
  }
  if (!data.empty() && !ex.DmaWrite(ex.HostAddress(), data)) return;
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::FLAGS, (endless && total) || first + count < total ? 1 : 0);
  Put(ex.Response, R::ENTRY_COUNT, count);
  Put(ex.Response, R::DATA_LENGTH, data.size());
}

// QRIX_DBG_COREDUMP_INITIATE: only announced segments can be collected.
void CoredumpInitiate(FwExchange& ex) {
  namespace Q = FwCoredumpInitiateRequest;
  const SimTable* t = Segments(ex);
  if (!t || FindSegment(*t, Get(ex.Request, Q::COMPONENT_ID), Get(ex.Request, Q::SEGMENT_ID)) < 0)
    return ex.Fail(FW_ERR_INVALID_PARAMS);
  ex.Respond(FW_HEADER_SIZE);
}

// QRIX_DBG_COREDUMP_RETRIEVE: chunk s of the segment's delivered bytes.
void CoredumpRetrieve(FwExchange& ex) {
  namespace Q = FwCoredumpRetrieveRequest;
  namespace R = FwCoredumpRetrieveResponse;
  const SimTable* t = Segments(ex);
  const uint64_t component = Get(ex.Request, Q::COMPONENT_ID), segment = Get(ex.Request, Q::SEGMENT_ID);
  const long row = t ? FindSegment(*t, component, segment) : -1;
  if (row < 0) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const uint64_t chunk = std::min({Pager(ex, COREDUMP_CHUNK, kMaxChunk), kMaxChunk,
                                   uint64_t(Get(ex.Request, Q::BUFFER_LENGTH))});
  if (chunk == 0) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const uint64_t length = t->Get(size_t(row), COREDUMP_LENGTH);
  const uint64_t start = uint64_t(Get(ex.Request, Q::SEQUENCE)) * chunk;
  if (start >= length && !(start == 0 && length == 0)) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const uint64_t n = std::min(chunk, length - start);
  std::vector<uint8_t> data(n);
  for (uint64_t k = 0; k < n; ++k) data[k] = SimCoredumpByte(uint32_t(component), uint32_t(segment), start + k);
  if (n && !ex.DmaWrite(ex.HostAddress(), data)) return;
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::FLAGS, start + n < length ? 1 : 0);
  Put(ex.Response, R::DATA_LENGTH, n);
}

const FwRequestRow kRows[] = {
    {QRIX_DBG_COREDUMP_LIST, "QRIX_DBG_COREDUMP_LIST", FwCoredumpListRequest::MIN_LENGTH, CoredumpList},
    {QRIX_DBG_COREDUMP_INITIATE, "QRIX_DBG_COREDUMP_INITIATE", FwCoredumpInitiateRequest::MIN_LENGTH,
     CoredumpInitiate},
    {QRIX_DBG_COREDUMP_RETRIEVE, "QRIX_DBG_COREDUMP_RETRIEVE", FwCoredumpRetrieveRequest::MIN_LENGTH,
     CoredumpRetrieve},
};

}  // namespace

std::span<const FwRequestRow> FwCoredumpRequests() { return kRows; }

void SimSeedCoredump(SimAdapter& a) {
  struct Seed {
    uint16_t Component, Segment;
    uint8_t VersionHi, VersionLow, FwFlags;
    uint32_t Announced, Length;
  };
  // Two segments deliver another length than they announce (one more, one less).
  static const Seed kSeeds[] = {
      {3, 0, 1, 0, 0x01, 4096, 4096},     {3, 1, 1, 0, 0x01, 70000, 70000}, {5, 0, 2, 1, 0x00, 1000, 1024},
      {7, 0, 1, 2, 0x03, 131072, 100000}, {9, 2, 1, 0, 0x00, 512, 512},
  };
  SimTable& t = a.Tables[COREDUMP_TABLE];
  t.Rows.clear();
  for (size_t i = 0; i < std::size(kSeeds); ++i) {
    const Seed& s = kSeeds[i];
    t.Set(i, COREDUMP_COMPONENT, s.Component);
    t.Set(i, COREDUMP_SEGMENT, s.Segment);
    t.Set(i, COREDUMP_MAX_INSTANCES, 1);
    t.Set(i, COREDUMP_VERSION_HI, s.VersionHi);
    t.Set(i, COREDUMP_VERSION_LOW, s.VersionLow);
    t.Set(i, COREDUMP_SEG_FLAGS, 0);
    t.Set(i, COREDUMP_FW_FLAGS, s.FwFlags);
    t.Set(i, COREDUMP_ANNOUNCED, s.Announced);
    t.Set(i, COREDUMP_LENGTH, s.Length);
  }
  if (a.DriverDebugText.empty())
    a.DriverDebugText = "driver: " + a.Model + " link up; queues: 8 rx, 8 tx; recovery: none";
  std::vector<uint8_t>& ram = a.Bytes[HOST_RAM_CRASHDUMP];
  ram.resize(2048);
  for (size_t k = 0; k < ram.size(); ++k) ram[k] = uint8_t(0xC0 ^ k ^ (k >> 8));
}

}  // namespace sim
