// MSI-X vector tables per PF and the multi-host allocation (see msix.h).
#include "sim/firmware/msix/msix.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/debug/debug_messages.h"
#include "sim/firmware/msix/msix_messages.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"

namespace sim {
namespace {

constexpr uint16_t QRIX_FW_SET_STRUCTURED_DATA = 0x00CA;

std::string StartColumn(size_t row) { return "start_" + std::to_string(row); }
std::string VectorsColumn(size_t row) { return "vectors_" + std::to_string(row); }

void SeedOption(SimAdapter& a, uint16_t option, uint16_t dims, uint16_t index, uint16_t bits, uint8_t value) {
  SimOptionKey k;
  k.OptionNum = option;
  k.Dimensions = dims;
  k.Index[0] = index;
  SimOptionValue v;
  v.Bits = bits;
  v.Current = {value};
  v.Default = v.Current;
  a.Options[k] = v;
}

struct Row {
  uint16_t Start;
  uint16_t Vectors;
};

// The first refusal of a PF's new rows, or 0.
struct Refusal {
  uint8_t Reason = 0;
  uint8_t Row = 0;
  uint16_t Low = 0;
  uint16_t High = 0;
};

Refusal Check(const SimAdapter& a, uint16_t pf, const Row (&rows)[FwMsixTableEntry::ROWS]) {
  auto refuse = [](uint8_t reason, size_t row, uint64_t low, uint64_t high) {
    return Refusal{reason, uint8_t(row), uint16_t(low), uint16_t(high)};
  };
  const SimTable& rules = a.Tables.count(MSIX_RULES_TABLE) ? a.Tables.at(MSIX_RULES_TABLE) : SimTable{};
  if (rules.Get(0, "refuse") != 0) {
    Refusal r{MSIX_REFUSE_OTHER, 0, 0, 0};
    const uint64_t status = rules.Get(0, "refuse_status");
    r.Low = uint16_t(status), r.High = uint16_t(status >> 16);
    return r;
  }
  if (pf >= a.Functions.size()) return refuse(MSIX_REFUSE_PF_RANGE, 0, 0, 0);
  const SimTable& t = a.Tables.at(MSIX_TABLE);
  const uint64_t vfs = t.Get(pf, "vf_count"), first = t.Get(pf, "first_vf"), max = t.Get(pf, "max_vectors");
  const uint64_t multiple = rules.Get(0, "vf_multiple", 4), configSize = rules.Get(0, "config_size", 1024);
  const uint64_t smallVf = rules.Get(0, "small_vf"), smallMax = rules.Get(0, "small_vf_max");
  if (vfs == 0) return refuse(MSIX_REFUSE_NO_VFS, 0, 0, 0);
  if (rows[0].Vectors == 0) return refuse(MSIX_REFUSE_FIRST_ROW_ZERO, 0, 0, 0);
  if (rows[0].Start != first) return refuse(MSIX_REFUSE_FIRST_VF, 0, first, 0);
  const uint64_t last = first + vfs - 1;
  // Rows after the first that hold nothing end the table.
  size_t used = 1;
  while (used < FwMsixTableEntry::ROWS && (rows[used].Start != 0 || rows[used].Vectors != 0)) ++used;
  for (size_t r = 0; r < used; ++r) {
    if (r > 0) {
      if (rows[r].Start < first || rows[r].Start > last) return refuse(MSIX_REFUSE_VF_RANGE, r, first, last);
      if (multiple != 0 && (rows[r].Start - first) % multiple != 0)
        return refuse(MSIX_REFUSE_NOT_MULTIPLE, r, multiple, 0);
      if (rows[r].Start < rows[r - 1].Start) return refuse(MSIX_REFUSE_NOT_ASCENDING, r, 0, 0);
    }
    if (smallVf != 0 && rows[r].Start - first < smallVf && rows[r].Vectors > smallMax)
      return refuse(MSIX_REFUSE_SMALL_VF, r, smallVf, smallMax);
    if (rows[r].Vectors > configSize) return refuse(MSIX_REFUSE_CONFIG_SIZE, r, configSize, 0);
  }
  uint64_t sum = 0;
  for (size_t r = 0; r < used; ++r) {
    const uint64_t end = r + 1 < used ? rows[r + 1].Start : last + 1;
    sum += uint64_t(rows[r].Vectors) * (end - rows[r].Start);
  }
  if (sum > max) return refuse(MSIX_REFUSE_SUM, used - 1, max, sum);
  return {};
}

void SetTable(FwExchange& ex) {
  namespace Q = FwSetStructuredDataRequest;
  namespace H = FwMsixTableHeader;
  namespace E = FwMsixTableEntry;
  if (Get(ex.Request, Q::STRUCTURE_ID) != H::ID || Get(ex.Request, Q::DATA_LEN) < FW_MSIX_SET_LENGTH)
    return ex.Fail(FW_ERR_INVALID_PARAMS);
  std::vector<uint8_t> record;
  if (!ex.DmaRead(Get(ex.Request, Q::HOST_ADDR), FW_MSIX_SET_LENGTH, record)) return;
  if (Get(record, H::STRUCTURE_ID) != H::ID || Get(record, H::COUNT) != 1) return ex.Fail(FW_ERR_INVALID_PARAMS);
  std::span<const uint8_t> entry = std::span<const uint8_t>(record).subspan(H::LENGTH, E::LENGTH);
  const uint16_t pf = uint16_t(Get(entry, E::PF));
  const size_t count = std::min<size_t>(Get(entry, E::ROW_COUNT), E::ROWS);
  Row rows[E::ROWS] = {};
  for (size_t r = 0; r < count; ++r) {
    auto row = entry.subspan(FwMsixTableRow::OFFSET + r * FwMsixTableRow::LENGTH, FwMsixTableRow::LENGTH);
    rows[r] = {uint16_t(Get(row, FwMsixTableRow::START_VF)), uint16_t(Get(row, FwMsixTableRow::VECTORS))};
  }
  SimAdapter& a = *ex.Adapter;
  const Refusal refusal = Check(a, pf, rows);
  if (refusal.Reason != 0) {
    ex.Fail(FW_ERR_INVALID_PARAMS);
    ex.Opaque1 = uint16_t(refusal.Reason | refusal.Row << 8);
    ex.Opaque0 = uint32_t(refusal.Low) | uint32_t(refusal.High) << 16;
    return;
  }
  SimTable& t = a.Tables[MSIX_TABLE];
  for (size_t r = 0; r < E::ROWS; ++r) {
    t.Set(pf, StartColumn(r), rows[r].Start);
    t.Set(pf, VectorsColumn(r), rows[r].Vectors);
  }
  ex.Host->MarkAdapter(a);
  ex.Respond(FW_HEADER_SIZE);
}

const FwRequestRow kRows[] = {
    {QRIX_FW_SET_STRUCTURED_DATA, "QRIX_FW_SET_STRUCTURED_DATA", FwSetStructuredDataRequest::MIN_LENGTH, SetTable, 5},
};

}  // namespace

void SimSeedMsix(SimAdapter& a) {
  if (a.Generation < 5) return;
  SimTable& rules = a.Tables[MSIX_RULES_TABLE];
  rules.Set(0, "vf_multiple", 4);
  rules.Set(0, "config_size", 1024);
  for (const char* column : {"small_vf", "small_vf_max", "refuse", "refuse_status"}) rules.Set(0, column, 0);
  SimTable& t = a.Tables[MSIX_TABLE];
  for (size_t pf = 0; pf < a.Functions.size(); ++pf) {
    t.Set(pf, "vf_count", 8);
    t.Set(pf, "first_vf", pf * 8);
    t.Set(pf, "max_vectors", 64);
    for (size_t r = 0; r < FwMsixTableEntry::ROWS; ++r) {
      t.Set(pf, StartColumn(r), r == 0 ? pf * 8 : 0);
      t.Set(pf, VectorsColumn(r), r == 0 ? 4 : 0);
    }
  }
}

void SimSeedMultiHost(SimAdapter& a, const uint8_t (&counts)[4]) {
  SeedOption(a, 666, 0, 0, 2, 1);
  SeedOption(a, 163, 1, 0, 5, 0);
  for (uint16_t ep = 0; ep < 4; ++ep) SeedOption(a, 163, 1, uint16_t(ep + 1), 5, counts[ep]);
}

void FwMsixTableAnswer(FwExchange& ex) {
  namespace Q = FwStructuredDataRequest;
  namespace H = FwMsixTableHeader;
  namespace E = FwMsixTableEntry;
  const SimAdapter& a = *ex.Adapter;
  auto it = a.Tables.find(MSIX_TABLE);
  if (it == a.Tables.end()) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const SimTable& t = it->second;
  const size_t asked = Get(ex.Request, Q::COUNT);
  const size_t count = std::min<size_t>({asked, t.Rows.size(), size_t(255)});
  const size_t length = H::LENGTH + count * E::LENGTH;
  if (Get(ex.Request, Q::DATA_LEN) < length) return ex.Fail(FW_ERR_INVALID_PARAMS);
  std::vector<uint8_t> data(length, 0);
  Put(data, H::STRUCTURE_ID, H::ID);
  Put(data, H::DATA_LEN, length);
  Put(data, H::VERSION, 1);
  Put(data, H::COUNT, count);
  for (size_t pf = 0; pf < count; ++pf) {
    auto entry = std::span<uint8_t>(data).subspan(H::LENGTH + pf * E::LENGTH, E::LENGTH);
    size_t rows = 0;
    for (size_t r = 0; r < E::ROWS; ++r) {
      auto row = entry.subspan(FwMsixTableRow::OFFSET + r * FwMsixTableRow::LENGTH, FwMsixTableRow::LENGTH);
      Put(row, FwMsixTableRow::START_VF, t.Get(pf, StartColumn(r)));
      Put(row, FwMsixTableRow::VECTORS, t.Get(pf, VectorsColumn(r)));
      if (r == 0 || t.Get(pf, StartColumn(r)) != 0 || t.Get(pf, VectorsColumn(r)) != 0) rows = r + 1;
    }
    Put(entry, E::PF, pf);
    Put(entry, E::ROW_COUNT, rows);
  }
  ex.RespondWithHostData(data);
}

std::span<const FwRequestRow> FwMsixRequests() { return kRows; }

}  // namespace sim
