#include "tamsel_lib/hal/nic/port/port_stats.h"

#include <algorithm>
#include <array>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"

namespace {

// A failed exchange is traced by its request name.
uint32_t Traced(const QrixExchange& ex, uint32_t status) {
  if (status != 0) LibDebug("%s (0x%04x) failed with status 0x%x", QrixRequestTypeName(ex.Type()), ex.Type(), status);
  return status;
}

QrixExchange Qcaps(TamselDevice* device, uint32_t* status) {
  QrixExchange ex(device, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  ex.Put(QrixFuncQcapsRequest::FID, 0xFFFF);
  *status = Traced(ex, ex.Send());
  return ex;
}

uint32_t PortOf(TamselDevice* device, uint16_t* port) {
  uint32_t status = 0;
  const QrixExchange caps = Qcaps(device, &status);
  const uint16_t id = caps.Get16(QrixFuncQcapsResponse::PORT_ID);
  status = caps.Result(status);
  if (status == 0) *port = id;
  return status;
}

// One request with a Tx and an Rx host buffer; the one the caller wants is kept.
uint32_t SendTwoBlocks(QrixExchange& ex, uint16_t txAt, std::vector<uint8_t>& tx, uint16_t rxAt,
                       std::vector<uint8_t>& rx) {
  NicQrixMultiDmaEntry entries[2] = {
      {tx.data(), static_cast<uint32_t>(tx.size()), txAt, QRIX_DMA_DEVICE_TO_HOST},
      {rx.data(), static_cast<uint32_t>(rx.size()), rxAt, QRIX_DMA_DEVICE_TO_HOST},
  };
  return Traced(ex, ex.SendMultiDma(entries));
}

void Fresh(std::vector<uint8_t>* block, size_t size) { block->assign(size, 0); }

// The whole response for a caller that reads it as a block: copied out only when the answer
// reaches `last` (the caller's buffer stays zero otherwise).
uint32_t CopyAnswer(const QrixExchange& ex, uint32_t status, const QrixField& last, uint8_t* out) {
  if (status == 0 && !ex.Require(last)) status = ex.ReadStatus();
  if (status == 0) std::copy(ex.Resp().begin(), ex.Resp().end(), out);
  return status;
}

}  // namespace

uint32_t niciStatsPortId(uint32_t handle, uint16_t* port) {
  uint32_t status;
  TamselDevice* device = QrixNicDevice(handle, &status);
  return device ? PortOf(device, port) : status;
}

uint32_t niciAdaptiveQosStatsSupported(uint32_t handle, bool* supported) {
  *supported = false;
  uint32_t status;
  TamselDevice* device = QrixNicDevice(handle, &status);
  if (!device) return status;
  const QrixExchange caps = Qcaps(device, &status);
  const uint64_t flags = caps.Get(QrixFuncQcapsResponse::FLAGS_EXT3);
  status = caps.Result(status);
  if (status == 0) *supported = flags & QrixFuncQcapsResponse::FLAGS_EXT3_ADAPTIVE_QOS_STATS;
  return status;
}

uint32_t niciClearPortCounters(uint32_t handle) {
  uint32_t status;
  TamselDevice* device = QrixNicDevice(handle, &status);
  if (!device) return status;
  uint16_t port = 0;
  if ((status = PortOf(device, &port)) != 0) return status;
  QrixExchange ex(device, QRIX_PORT_CLR_STATS, QrixPortClrStatsRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(QrixPortClrStatsRequest::PORT_ID, port);
  return Traced(ex, ex.Send());
}

uint32_t niciQueryPortStats(uint32_t handle, std::vector<uint8_t>* block, uint32_t direction) {
  if (!block) return TAMSEL_STATUS_FAILED;
  namespace Q = QrixPortQstatsRequest;
  const bool tx = direction == NIC_STATS_DIR_TX;
  Fresh(block, tx ? Q::TX_BLOCK_SIZE : Q::RX_BLOCK_SIZE);
  uint32_t status;
  TamselDevice* device = QrixNicDevice(handle, &status);
  if (!device) return status;
  uint16_t port = 0;
  if ((status = PortOf(device, &port)) != 0) return status;
  QrixExchange ex(device, QRIX_PORT_QSTATS, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::PORT_ID, port);
  std::vector<uint8_t> txBlock(Q::TX_BLOCK_SIZE, 0), rxBlock(Q::RX_BLOCK_SIZE, 0);
  status = SendTwoBlocks(ex, Q::TX_ADDR.Offset, txBlock, Q::RX_ADDR.Offset, rxBlock);
  if (status == 0) *block = tx ? std::move(txBlock) : std::move(rxBlock);
  return status;
}

uint32_t niciGetPortRxErrors(uint32_t handle, NicPortRxErrors* errors) {
  static_assert(NicPortRxStats::CRC_ERROR_FRAMES + 8 <= QrixPortQstatsRequest::RX_BLOCK_SIZE);
  if (!errors) return TAMSEL_STATUS_FAILED;
  *errors = NicPortRxErrors{};
  std::vector<uint8_t> rx;
  const uint32_t status = niciQueryPortStats(handle, &rx, NIC_STATS_DIR_RX);
  if (status != 0) return status;
  errors->FcsErrors = LeGet64(rx, NicPortRxStats::FCS_ERROR_FRAMES);
  errors->CrcErrorFrames = LeGet64(rx, NicPortRxStats::CRC_ERROR_FRAMES);
  errors->Discards = LeGet64(rx, NicPortRxStats::STAT_DISCARD);
  return 0;
}

uint32_t niciGetPortExtRxErrors(uint32_t handle, NicPortExtRxErrors* errors) {
  static_assert(NicPortExtRxStats::FEC_UNCORRECTABLE_BLOCKS + 8 <= QrixPortQstatsExtRequest::RX_BLOCK_SIZE);
  if (!errors) return TAMSEL_STATUS_FAILED;
  *errors = NicPortExtRxErrors{};
  std::vector<uint8_t> extRx;
  const uint32_t status = niciGetPortStatsExt(handle, &extRx, NIC_PORT_STATS_EXT_RX);
  if (status != 0) return status;
  errors->LinkDownEvents = LeGet64(extRx, NicPortExtRxStats::LINK_DOWN_EVENTS);
  errors->FecCorrected = LeGet64(extRx, NicPortExtRxStats::FEC_CORRECTED_BLOCKS);
  errors->FecUncorrectable = LeGet64(extRx, NicPortExtRxStats::FEC_UNCORRECTABLE_BLOCKS);
  return 0;
}

uint32_t niciGetPFCAdvStats(uint32_t handle, std::vector<uint8_t>* block, uint16_t port, uint32_t kind) {
  if (!block || (kind != NIC_PORT_STATS_PFC_ADV_TX && kind != NIC_PORT_STATS_PFC_ADV_RX)) return TAMSEL_STATUS_FAILED;
  namespace Q = QrixPfcAdvQstatsRequest;
  Fresh(block, Q::BLOCK);
  uint32_t status;
  TamselDevice* device = QrixNicDevice(handle, &status);
  if (!device) return status;
  QrixExchange caps(device, QRIX_PORT_PHY_QCAPS, QrixPortPhyQcapsRequest::SIZE, QrixPortPhyQcapsResponse::SIZE);
  caps.Put(QrixPortPhyQcapsRequest::PORT_ID, port);
  status = Traced(caps, caps.Send());
  const uint64_t flags = caps.Get(QrixPortPhyQcapsResponse::FLAGS2);
  if ((status = caps.Result(status)) != 0) return status;
  if (!(flags & QrixPortPhyQcapsResponse::FLAGS2_PFC_ADV_STATS)) {
    LibDebug("niciGetPFCAdvStats: Port PFC Adv stats not supported. Flags: 0x%x", static_cast<uint32_t>(flags));
    return NIC_STATS_NOT_SUPPORTED;
  }
  QrixExchange ex(device, QRIX_PORT_PFC_ADV_QSTATS, Q::SIZE, Q::RESPONSE_SIZE);
  ex.Put(Q::PORT_ID, port);
  ex.Put(Q::BLOCK_SIZE, Q::BLOCK);
  std::vector<uint8_t> tx(Q::BLOCK, 0), rx(Q::BLOCK, 0);
  status = SendTwoBlocks(ex, Q::TX_ADDR.Offset, tx, Q::RX_ADDR.Offset, rx);
  if (status == 0) *block = kind == NIC_PORT_STATS_PFC_ADV_TX ? std::move(tx) : std::move(rx);
  return status;
}

uint32_t niciGetPortStatsExt(uint32_t handle, std::vector<uint8_t>* block, uint32_t kind) {
  if (!block) return TAMSEL_STATUS_FAILED;
  uint32_t status;
  TamselDevice* device = QrixNicDevice(handle, &status);
  if (!device) return status;
  switch (kind) {
    case NIC_PORT_STATS_EXT_TX:
    case NIC_PORT_STATS_EXT_RX: {
      namespace Q = QrixPortQstatsExtRequest;
      const bool tx = kind == NIC_PORT_STATS_EXT_TX;
      Fresh(block, tx ? Q::TX_BLOCK_SIZE : Q::RX_BLOCK_SIZE);
      uint16_t port = 0;
      if ((status = PortOf(device, &port)) != 0) return status;
      QrixExchange ex(device, QRIX_PORT_QSTATS_EXT, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
      ex.Put(Q::PORT_ID, port);
      ex.Put(Q::TX_SIZE, tx ? Q::TX_BLOCK_SIZE : 0);
      ex.Put(Q::RX_SIZE, tx ? 0 : Q::RX_BLOCK_SIZE);
      std::vector<uint8_t> txBlock(Q::TX_BLOCK_SIZE, 0), rxBlock(Q::RX_BLOCK_SIZE, 0);
      status = SendTwoBlocks(ex, Q::TX_ADDR.Offset, txBlock, Q::RX_ADDR.Offset, rxBlock);
      if (status == 0) *block = tx ? std::move(txBlock) : std::move(rxBlock);
      return status;
    }
    case NIC_PORT_STATS_ADPTV_QOS_TX:
    case NIC_PORT_STATS_ADPTV_QOS_RX: {
      const bool tx = kind == NIC_PORT_STATS_ADPTV_QOS_TX;
      const char* name = tx ? "niciGetAdptvQosTxStats" : "niciGetAdptvQosRxStats";
      const size_t size = tx ? QrixAdaptiveQosTxBlock::SIZE : QrixAdaptiveQosRxBlock::SIZE;
      Fresh(block, size);
      const QrixExchange caps = Qcaps(device, &status);
      const uint64_t flags = caps.Get(QrixFuncQcapsResponse::FLAGS_EXT3);
      const uint16_t port = caps.Get16(QrixFuncQcapsResponse::PORT_ID);
      if ((status = caps.Result(status)) != 0) return status;
      if (!(flags & QrixFuncQcapsResponse::FLAGS_EXT3_ADAPTIVE_QOS_STATS)) {
        LibDebug("%s: adaptive QoS stats not supported", name);
        return NIC_STATS_NOT_SUPPORTED;
      }
      namespace Q = QrixAdaptiveQosQstatsRequest;
      QrixExchange ex(device, tx ? QRIX_ADPTV_QOS_TX_QSTATS : QRIX_ADPTV_QOS_RX_QSTATS, Q::SIZE,
                      QRIX_PLAIN_RESPONSE_SIZE);
      ex.Put(Q::DATA_LEN, size);
      ex.Put(Q::PORT_ID, port);
      status = Traced(ex, ex.SendDma(Q::HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, std::span<uint8_t>(*block)));
      if (status != 0) {
        LibDebug("%s failed (0x%x)", name, status);
        Fresh(block, size);
      }
      return status;
    }
    case NIC_PORT_STATS_PFC_ADV_TX:
    case NIC_PORT_STATS_PFC_ADV_RX: {
      uint16_t port = 0;
      Fresh(block, QrixPfcAdvQstatsRequest::BLOCK);
      if ((status = PortOf(device, &port)) != 0) return status;
      return niciGetPFCAdvStats(handle, block, port, kind);
    }
    default:
      LibDebug("niciGetPortStatsExt: unknown kind %u", kind);
      return TAMSEL_STATUS_INVALID_PARAMETER;
  }
}

namespace {

uint32_t RoceStats(uint32_t handle, std::vector<uint8_t>* block, uint16_t type, uint32_t size, const char* name) {
  if (!block) {
    LibDebug("%s: NULL output buffer.", name);
    return TAMSEL_STATUS_FAILED;
  }
  Fresh(block, size);
  uint32_t status;
  TamselDevice* device = QrixNicDevice(handle, &status);
  if (!device) return status;
  namespace Q = QrixRoceQstatsRequest;
  QrixExchange ex(device, type, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::DATA_LEN, size);
  status = Traced(ex, ex.SendDma(Q::HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, std::span<uint8_t>(*block)));
  if (status != 0) Fresh(block, size);
  return status;
}

}  // namespace

uint32_t niciGetRoCEStats(uint32_t handle, std::vector<uint8_t>* block) {
  return RoceStats(handle, block, QRIX_ROCE_QSTATS, QrixRoceQstatsRequest::BLOCK_SIZE, "niciGetRoCEStats");
}

uint32_t niciGetRoCEStatsExt(uint32_t handle, std::vector<uint8_t>* block) {
  return RoceStats(handle, block, QRIX_ROCE_QSTATS_EXT, QrixRoceQstatsRequest::EXT_BLOCK_SIZE, "niciGetRoCEStatsExt");
}

uint32_t niciGetFuncQStats(uint32_t handle, uint8_t* out, size_t outSize, uint8_t flags) {
  constexpr size_t kSize = QrixFuncQstatsResponse::SIZE;
  if (!out || outSize < kSize) {
    LibDebug("niciGetFuncQStats: buffer too small (%zu < %zu)", out ? outSize : 0, kSize);
    return TAMSEL_STATUS_FAILED;
  }
  std::fill_n(out, kSize, uint8_t{0});
  uint32_t status;
  TamselDevice* device = QrixNicDevice(handle, &status);
  if (!device) return status;
  QrixExchange ex(device, QRIX_FUNC_QSTATS, QrixFuncQstatsRequest::SIZE, kSize);
  ex.Put(QrixFuncQstatsRequest::FID, 0xFFFF);
  ex.Put(QrixFuncQstatsRequest::FLAGS, flags);
  return CopyAnswer(ex, Traced(ex, ex.Send()), QrixLastField(QrixFuncQstatsResponse::FIELDS), out);
}

uint32_t niciGetFuncQStatsExt(uint32_t handle, uint8_t* out, size_t outSize, uint8_t flags, uint16_t parameter) {
  constexpr size_t kSize = QrixFuncQstatsExtResponse::SIZE;
  if (!out || outSize < kSize) {
    LibDebug("niciGetFuncQStatsExt: buffer too small (%zu < %zu)", out ? outSize : 0, kSize);
    return TAMSEL_STATUS_FAILED;
  }
  std::fill_n(out, kSize, uint8_t{0});
  uint32_t status;
  TamselDevice* device = QrixNicDevice(handle, &status);
  if (!device) return status;
  QrixExchange ex(device, QRIX_FUNC_QSTATS_EXT, QrixFuncQstatsExtRequest::SIZE, kSize);
  ex.Put(QrixFuncQstatsExtRequest::FID, 0xFFFF);
  ex.Put(QrixFuncQstatsExtRequest::FLAGS, flags);
  ex.Put(QrixFuncQstatsExtRequest::PARAMETER, parameter);
  return CopyAnswer(ex, Traced(ex, ex.Send()), QrixLastField(QrixFuncQstatsExtResponse::FIELDS), out);
}

uint32_t niciGetPcieStats(uint32_t handle, uint16_t length, std::vector<uint8_t>* block, uint16_t* filled) {
  *filled = 0;
  if (!block || length == 0 || length > QrixPcieStatsBlock::SIZE) return TAMSEL_STATUS_INVALID_PARAMETER;
  Fresh(block, length);
  uint8_t request[QrixPcieQstatsRequest::SIZE] = {};
  uint8_t response[QrixPcieQstatsResponse::SIZE] = {};
  QrixPut(request, QrixPcieQstatsRequest::STATS_LEN, length);
  NicQrixPassthrough p{};
  p.QrixRequestType = QRIX_PCIE_QSTATS;
  p.RequestBuffer = request;
  p.RequestLength = sizeof request;
  p.ResponseBuffer = response;
  p.ResponseLength = sizeof response;
  p.DmaOffset = QrixPcieQstatsRequest::HOST_ADDR.Offset;
  p.DmaBuffer = block->data();
  p.DmaLength = length;
  p.DmaIndicationCount = 1;
  p.DmaDirection = QRIX_DMA_DEVICE_TO_HOST;
  uint32_t status = TamselNicQrixPassthrough(&handle, &p);
  if (status != 0) {
    LibDebug("qrix_pcie_qstats command failed with status %d\n", status);
    Fresh(block, length);
    return status;
  }
  if (LeGet16(ConstByteSpan(response), QrixResponseHeader::RESP_LEN) < QrixPcieQstatsResponse::STATS_SIZE.End()) {
    LibDebug("qrix_pcie_qstats answer is short");
    Fresh(block, length);
    return TAMSEL_STATUS_SHORT_RESPONSE;
  }
  *filled = static_cast<uint16_t>(QrixGet(response, QrixPcieQstatsResponse::STATS_SIZE));
  LibDebug("ptrQrixResp->pcie_stat_size = %d", *filled);
  return 0;
}

// ---- Display rows ----

namespace {

struct U64Row {
  const char* Label;
  uint16_t Offset;
};

void AddU64(NicCounterRows* rows, const std::string& label, ConstByteSpan block, size_t offset) {
  rows->push_back({label, label, niciFormat("%llu", static_cast<unsigned long long>(LeGet64(block, offset)))});
}

template <size_t N>
void AddU64Rows(NicCounterRows* rows, const U64Row (&table)[N], ConstByteSpan block) {
  for (const U64Row& r : table) AddU64(rows, r.Label, block, r.Offset);
}

// The per-priority rows of the extended blocks: bytes and packets per COS, then the PFC duration
// and transitions of each priority.
void CosAndPfcRows(NicCounterRows* rows, ConstByteSpan block, const char* bytes, const char* packets, size_t bytesAt,
                   size_t packetsAt, const char* dir, size_t pfcAt) {
  for (int c = 0; c < 8; ++c) AddU64(rows, niciFormat("%s%d", bytes, c), block, bytesAt + 8 * c);
  for (int c = 0; c < 8; ++c) AddU64(rows, niciFormat("%s%d", packets, c), block, packetsAt + 8 * c);
  for (int p = 0; p < 8; ++p) {
    AddU64(rows, niciFormat("%s pfc pri%d duration", dir, p), block, pfcAt + 16 * p);
    AddU64(rows, niciFormat("%s pfc pri%d transitions", dir, p), block, pfcAt + 16 * p + 8);
  }
}

void ExtTxRows(ConstByteSpan b, NicCounterRows* rows) {
  CosAndPfcRows(rows, b, "Tx byte count on cos", "Tx packets on cos", 0, 64, "Tx", 128);
}

void ExtRxRows(ConstByteSpan b, NicCounterRows* rows) {
  static const U64Row kHead[] = {{"Link down events", 0},
                                 {"Resume pause events", 16},
                                 {"Continuous pause events", 8},
                                 {"Continuous roce pause events", 24},
                                 {"Resume roce pause events", 32}};
  static const U64Row kMiddle[] = {{"Total number of received bits", 296},
                                   {"Rx buffer passed threshold", 304},
                                   {"Uncorrected symbol errors post-FEC", 312},
                                   {"Corrected bit active FEC", 320}};
  static const U64Row kTail[] = {{"FEC corrected blocks", 456},
                                 {"FEC uncorrectable blocks", 464},
                                 {"Rx filter miss", 472},
                                 {"FEC symbol errors", 480}};
  AddU64Rows(rows, kHead, b);
  CosAndPfcRows(rows, b, "Rx Bytes cos", "Rx packets cos", 40, 104, "Rx", 168);
  AddU64Rows(rows, kMiddle, b);
  for (int c = 0; c < 8; ++c) AddU64(rows, niciFormat("Rx discards byte cos%d", c), b, 328 + 8 * c);
  for (int c = 0; c < 8; ++c) AddU64(rows, niciFormat("Rx discards packets cos%d", c), b, 392 + 8 * c);
  AddU64Rows(rows, kTail, b);
}

void PfcAdvRows(ConstByteSpan b, NicCounterRows* rows) {
  static const char* const kKinds[] = {"min", "max", "weighted"};
  for (int k = 0; k < 3; ++k)
    for (int p = 0; p < 8; ++p)
      AddU64(rows, niciFormat("PFC %s time duration for pri%d (ns)", kKinds[k], p), b, 64 * k + 8 * p);
}

// Memory in cells, shown in KiB.
std::string Kib(uint64_t cells, uint8_t cellSize) { return niciFormat("%0.2f", cells * double(cellSize) / 1024.0); }

void AddMemoryPass(NicCounterRows* rows, ConstByteSpan b, const QrixField& array, uint8_t cosMask, uint8_t cellSize,
                   const char* format) {
  for (int c = 0; c < 8; ++c)
    if (cosMask & (1u << c)) {
      const std::string label = niciFormat(format, c);
      rows->push_back({label, label, Kib(LeGet16(b, array.Offset + 2 * c), cellSize)});
    }
}

void MaskRows(NicCounterRows* rows, uint8_t mask, const char* format) {
  for (int c = 0; c < 8; ++c)
    if (mask & (1u << c)) {
      const std::string label = niciFormat(format, c);
      rows->push_back({label, label, "1"});
    }
}

void AdaptiveQosRxRows(ConstByteSpan b, NicCounterRows* rows) {
  namespace B = QrixAdaptiveQosRxBlock;
  const uint8_t cell = static_cast<uint8_t>(QrixGet(b, B::CELL_SIZE));
  const uint8_t cos = static_cast<uint8_t>(QrixGet(b, B::COS_MASK));
  rows->push_back({"Rx shared pool memory (KiB)", "Rx shared pool memory (KiB)", Kib(QrixGet(b, B::SHARED_POOL), cell)});
  rows->push_back(
      {"Rx total memory available (KiB)", "Rx total memory available (KiB)", Kib(QrixGet(b, B::TOTAL_MEMORY), cell)});
  rows->push_back({"Cell size (bytes)", "Cell size (bytes)", niciFormat("%d", cell)});
  MaskRows(rows, static_cast<uint8_t>(QrixGet(b, B::PFC_COS_MASK)), "Rx PFC Enabled COS%d");
  MaskRows(rows, static_cast<uint8_t>(QrixGet(b, B::ROCE_COS_MASK)), "Rx RoCE Optimized COS%d");
  AddMemoryPass(rows, b, B::RESERVED, cos, cell, "Rx Reserved memory COS%d (KiB)");
  AddMemoryPass(rows, b, B::SHARED, cos, cell, "Rx Shared memory COS%d (KiB)");
  AddMemoryPass(rows, b, B::SHARED_COMBINED, cos, cell, "Rx Shared Combined memory COS%d (KiB)");
  AddMemoryPass(rows, b, B::HEADROOM, cos, cell, "Rx Headroom memory COS%d (KiB)");
  AddMemoryPass(rows, b, B::HEADROOM_COMBINED, cos, cell, "Rx Headroom Combined memory COS%d (KiB)");
  AddMemoryPass(rows, b, B::IN_USE, cos, cell, "Rx In-Use Memory COS%d (KiB)");
}

void AdaptiveQosTxRows(ConstByteSpan b, NicCounterRows* rows) {
  namespace B = QrixAdaptiveQosTxBlock;
  const uint8_t cell = static_cast<uint8_t>(QrixGet(b, B::CELL_SIZE));
  const uint8_t cos = static_cast<uint8_t>(QrixGet(b, B::COS_MASK));
  rows->push_back({"Tx shared pool memory (KiB)", "Tx shared pool memory (KiB)", Kib(QrixGet(b, B::SHARED_POOL), cell)});
  // The screen label lacks the blank before the unit; the JSON key has it.
  rows->push_back(
      {"Tx total memory available(KiB)", "Tx total memory available (KiB)", Kib(QrixGet(b, B::TOTAL_MEMORY), cell)});
  rows->push_back({"Cell size (bytes)", "Cell size (bytes)", niciFormat("%d", cell)});
  MaskRows(rows, static_cast<uint8_t>(QrixGet(b, B::ROCE_COS_MASK)), "Tx RoCE Enabled COS%d");
  AddMemoryPass(rows, b, B::RESERVED, cos, cell, "Tx Reserved memory COS%d (KiB)");
  AddMemoryPass(rows, b, B::SHARED, cos, cell, "Tx Shared memory COS%d (KiB)");
  AddMemoryPass(rows, b, B::SHARED_COMBINED, cos, cell, "Tx Shared Combined memory COS%d (KiB)");
  AddMemoryPass(rows, b, B::IN_USE, cos, cell, "Tx In-Use Memory COS%d (KiB)");
}

}  // namespace

void niciPortStatsExtRows(uint32_t kind, ConstByteSpan block, NicCounterRows* rows) {
  switch (kind) {
    case NIC_PORT_STATS_EXT_TX: return ExtTxRows(block, rows);
    case NIC_PORT_STATS_EXT_RX: return ExtRxRows(block, rows);
    case NIC_PORT_STATS_ADPTV_QOS_TX: return AdaptiveQosTxRows(block, rows);
    case NIC_PORT_STATS_ADPTV_QOS_RX: return AdaptiveQosRxRows(block, rows);
    case NIC_PORT_STATS_PFC_ADV_TX:
    case NIC_PORT_STATS_PFC_ADV_RX: return PfcAdvRows(block, rows);
    default: return;
  }
}

void niciRoceStatsRows(ConstByteSpan block, NicCounterRows* rows) {
  static const char* const kLabels[] = {
      "Timeouts in retransmission",    "Sequence errors naks rcvd",     "Max retry exceeded",
      "Number of rnr naks rcvd",       "Missing response packets",      "Unrecoverable error",
      "Bad response error",            "local qp operational error",    "local protection error",
      "Memory mgmt operational error", "Remote invalid request error",  "Remote access error",
      "Remote operational error",      "duplicate request",             "Resource exceed max",
      "Resource length mismatch",      "Resource exceeds wqe",          "Resource opcode error",
      "Resource rx invalid rkey",      "Resource rx domain error",      "Resource rx no permission",
      "Resource rx range error",       "Resource tx invalid rkey",      "Resource tx domain error",
      "Resource tx no permission",     "Resource tx range error",       "Resource irrq overflow",
      "Resource unsupported opcode",   "Resource unaligned atomic",     "Resource remote invalidate error",
      "Resource memory error",         "Resource srq error",            "Resource completion error",
      "Resource invalid duplicate rkey", "Resource wqe format error",   "Resource cq load error",
      "Resource srq load error",       "Resource tx pci error",         "Resource rx pci error",
      "Resource oos drop count",       "Active qp count p0",            "Active qp count p1",
      "Active qp count p2",            "Active qp count p3",            "Xp sq overflow error",
      "Xp rq overflow error",
  };
  static_assert(std::size(kLabels) * 8 == QrixRoceQstatsRequest::BLOCK_SIZE);
  for (size_t i = 0; i < std::size(kLabels); ++i) AddU64(rows, kLabels[i], block, 8 * i);
}

void niciRoceStatsExtRows(ConstByteSpan block, NicCounterRows* rows) {
  static const U64Row kRows[] = {
      {"Tx atomic request packets", 0},
      {"Tx read request packets", 8},
      {"Tx read response packets", 16},
      {"Tx write request packets", 24},
      {"Tx send request packets", 32},
      {"Tx RoCE packets", 40},
      {"Tx RoCE header and payload bytes", 48},
      {"Rx atomic request packets", 56},
      {"Rx read request packets", 64},
      {"Rx read response packets", 72},
      {"Rx write request packets", 80},
      {"Rx send request packets", 88},
      {"Rx RoCE packets", 96},
      {"Rx RoCE bytes", 104},
      {"Rx RoCE good packets", 112},
      {"Rx RoCE good bytes", 120},
      {"Rx drops lack of buffers", 128},
      {"Rx out of sequence packets", 136},
      {"Tx cnp packets", 144},
      {"Rx cnp packets", 152},
      {"Rx ecn marked packets", 160},
      {"Tx cnp bytes", 168},
      {"Rx cnp bytes", 176},
      {"HW sequence error naks rcvd", 184},
      {"Rx dcn payload cut packets", 224},
      {"Tx packets bypassed transmit engine", 232},
      {"HW rnr naks received", 192},
      {"HW missing response packets", 200},
      {"HW retransmission timeouts", 208},
      {"HW duplicate read/atomic requests", 216},
      {"Tx dcn cnp packets", 240},
      {"Rx dcn cnp packets", 248},
      {"Rx payload cut packets", 256},
      {"Rx payload cut packets ignored", 264},
      {"Rx dcn cnp packets ignored", 272},
  };
  AddU64Rows(rows, kRows, block);
}

void niciFuncQStatsRows(ConstByteSpan response, NicCounterRows* rows) {
  namespace R = QrixFuncQstatsResponse;
  static const U64Row kRows[] = {
      {"Tx unicast packets", R::TX_UCAST_PKTS.Offset},     {"Tx broadcast packets", R::TX_BCAST_PKTS.Offset},
      {"Tx discard packets", R::TX_DISCARD_PKTS.Offset},   {"Tx dropped packets", R::TX_DROP_PKTS.Offset},
      {"Tx bytes for unicast", R::TX_UCAST_BYTES.Offset},  {"Rx unicast packets", R::RX_UCAST_PKTS.Offset},
      {"Rx discard packets", R::RX_DISCARD_PKTS.Offset},   {"Rx dropped packets", R::RX_DROP_PKTS.Offset},
      {"Rx bytes for unicast", R::RX_UCAST_BYTES.Offset},
  };
  AddU64Rows(rows, kRows, response);
  rows->push_back({"Clear sequence", "Clear sequence", niciFormat("%d", static_cast<int>(QrixGet(response, R::CLEAR_SEQ)))});
}

void niciFuncQStatsExtRows(ConstByteSpan response, NicCounterRows* rows) {
  namespace R = QrixFuncQstatsExtResponse;
  static const U64Row kRows[] = {
      {"Rx multicast packets", R::RX_MCAST_PKTS.Offset},
      {"Rx broadcast packets", R::RX_BCAST_PKTS.Offset},
      {"Rx packets with errors", R::RX_ERROR_PKTS.Offset},
      {"Rx bytes for multicast", R::RX_MCAST_BYTES.Offset},
      {"Rx bytes for broadcast", R::RX_BCAST_BYTES.Offset},
      {"Rx TPA eligible packets", R::RX_TPA_ELIGIBLE_PKT.Offset},
      {"Rx TPA eligible bytes", R::RX_TPA_ELIGIBLE_BYTES.Offset},
      {"Rx TPA packets", R::RX_TPA_PKT.Offset},
      {"Rx TPA bytes", R::RX_TPA_BYTES.Offset},
      {"Rx TPA errors", R::RX_TPA_ERRORS.Offset},
      {"Rx TPA events", R::RX_TPA_EVENTS.Offset},
      {"Tx multicast packets", R::TX_MCAST_PKTS.Offset},
      {"Tx packets with errors", R::TX_ERROR_PKTS.Offset},
      {"Tx bytes for multicast", R::TX_MCAST_BYTES.Offset},
      {"Tx bytes for broadcast", R::TX_BCAST_BYTES.Offset},
  };
  AddU64Rows(rows, kRows, response);
}

// ---- PCIe ----

namespace {

// Where each row's value sits in the block, and its width (4: a u32 widened).
struct PcieSource {
  uint16_t Offset;
  uint8_t Width;
};

std::array<PcieSource, NIC_PCIE_ROWS> PcieSources() {
  namespace B = QrixPcieStatsBlock;
  std::array<PcieSource, NIC_PCIE_ROWS> s{};
  for (size_t r = 0; r < 12; ++r) s[r] = {uint16_t(B::COUNTERS.Offset + 8 * r), 8};
  for (size_t r = 0; r < 5; ++r) s[12 + r] = {uint16_t(B::PACKETS_SENT.Offset + 8 * r), 8};
  s[17] = {uint16_t(B::LONGEST_READ_TIME.Offset), 4};
  s[18] = {uint16_t(B::SHORTEST_READ_TIME.Offset), 4};
  for (size_t t = 0; t < 4; ++t) s[19 + t] = {uint16_t(B::LATEST_READ_TIME.Offset + 4 * t), 4};
  for (size_t h = 0; h < 8; ++h) {
    s[23 + h] = {uint16_t(B::LONGEST_READ_HEADER.Offset + 8 * h), 8};
    s[31 + h] = {uint16_t(B::SHORTEST_READ_HEADER.Offset + 8 * h), 8};
    s[39 + h] = {uint16_t(B::LATEST_READ_HEADER.Offset + 8 * h), 8};
  }
  for (size_t b = 0; b < 24; ++b) s[47 + b] = {uint16_t(B::TL_CREDIT_HISTOGRAM.Offset + 4 * b), 4};
  for (size_t i = 0; i < 13; ++i) {
    s[71 + i] = {uint16_t(B::WRITE_LATENCY.Offset + 4 * i), 4};
    s[84 + i] = {uint16_t(B::READ_LATENCY.Offset + 4 * i), 4};
  }
  return s;
}

std::vector<std::string> PcieLabels() {
  std::vector<std::string> l = {"Physical Layer Receiver Errors",
                                "DLLP CRC Errors",
                                "TLP LCRC Sequence Number Errors",
                                "No of times LTSSM Entered Recovery State",
                                "No of TLP Bytes Transmitted",
                                "No of TLP Bytes Received",
                                "No of DLLP Bytes Transmitted",
                                "No of DLLP Bytes Received",
                                "Equalization Time",
                                "LTSSM Histogram (Low 8 Bytes)",
                                "LTSSM Histogram (High 8 Bytes)",
                                "Recovery Histogram"};
  for (const char* kind : {"posted", "non-posted", "other", "blocked", "completion"})
    l.push_back(niciFormat("No of %s packets sent to the PCI-e", kind));
  l.push_back("Longest read completion time (in micro secs)");
  l.push_back("Shortest read completion time (in micro secs)");
  for (int t = 0; t < 4; ++t) l.push_back(niciFormat("Latest read completion time for tag%d (in micro secs)", t));
  for (const char* which : {"Longest", "Shortest", "Latest"})
    for (int t = 0; t < 4; ++t)
      for (const char* half : {"Low", "High"})
        l.push_back(niciFormat("%s read completion header for tag%d(%s 8 Bytes)", which, t, half));
  for (const char* kind : {"nph", "ph", "pd"})
    for (int b = 0; b < 8; ++b) l.push_back(niciFormat("TL credit %s histogram counter for bucket%d", kind, b));
  for (const char* dir : {"Write", "Read"}) {
    for (int b = 0; b < 8; ++b) l.push_back(niciFormat("%s latency histogram data counter for bucket%d", dir, b));
    for (const char* v : {"minimum data value", "maximum data value", "event counter value", "accumulator value"})
      l.push_back(niciFormat("%s latency histogram %s", dir, v));
    l.push_back(niciFormat("%s latency all normal count value", dir));
  }
  return l;
}

struct CodeText {
  int Code;
  const char* Text;
};

// Lists of (code, text) closed by -1, searched in order.
const CodeText kLtssmStates[] = {
    {0x00, "Rx L0s and Tx L0"},
    {0x01, "L0"},
    {0x02, "L1"},
    {0x03, "L2"},
    {0x04, "Rx L0s and Tx L0s"},
    {0x05, "Rx L0 and Tx L0s"},
    {0x09, "Polling.Active"},
    {0x0A, "Polling.Configuration"},
    {0x0C, "Polling.Compliance"},
    {0x10, "Configuration.Link (link and lane number configuration)"},
    {0x11, "Configuration.Linkiwidth.accept"},
    {0x12, "Configuration.Lanenum.wait"},
    {0x13, "Confguration.lanenum.accept"},
    {0x14, "Confguration.complete"},
    {0x15, "Configuration.Idle"},
    {0x20, "Recovery.RcvrLock"},
    {0x21, "Recovery.RcvrCfg"},
    {0x22, "Recovery.Idle"},
    {0x23, "Recovery.Speed"},
    {0x24, "Recovery.EQ_Phase0"},
    {0x25, "Recovery.EQ_Phase1"},
    {0x26, "Recovery.EQ_Phase2"},
    {0x27, "Recovery.EQ_Phase3"},
    {0x40, "Disable"},
    {0x43, "Reset"},
    {0x47, "Loopback.Entry"},
    {0x48, "Loopback.Active"},
    {0x49, "Loopback.Exit"},
    {0x4C, "Loopback.Master.Entry"},
    {0x4D, "Loopback.Master.Active"},
    {0x4E, "Loopback.Master.Exit"},
    {0x80, "Detect.Quiet"},
    {0x81, "Detect.Active"},
    {0x82, "Detect.Wait"},
    {0x83, "Detect.Active2"},
    {0xFF, "end_of_table"},
    {-1, nullptr},
};

const CodeText kRecoveryReasons[] = {
    {0x01, "From L0s, received a retrain request from a higher layer (DLL registers)"},
    {0x02, "From L0s, received a training sequence from the link partner"},
    {0x04, "From L0s, timed out in L0s.FTS (no Skip Ordered Set within N_FTS timeout)"},
    {0x41, "From L0, lanes are uncorrectably skewed"},
    {0x42, "From L0, unexpected loss of signal (electrical idle without EIOS)"},
    {0x44, "From L0, received a retrain request from a higher layer"},
    {0x48, "From L0, received a training sequence"},
    {0x50, "From L0, received a training sequence"},
    {0x81, "Request to send loopback bits to link partner (far-end loopback request)"},
    {0x82, "Unused in EP/RC"},
    {0x84, "Request for LTSSM to go to Disabled state (through Recovery) - RC only"},
    {0x88, "Request for LTSSM to go to Hot Reset state (through Recovery) - RC only"},
    {0xC1, "Exit from L1 to Recovery"},
    {0xC2, "L0 inferred electrical idle condition met without an EIOS"},
    {0xC4, "Transition from Configuration.Idle to Recovery.RcvrLock"},
    {0xC8, "Transition from Recovery.Idle to Recovery.RcvrLock"},
    {0xD0, "Unused in x1 configuration"},
    {0xE0, "Directed speed change"},
    {0xFF, "end_of_table"},
    {-1, nullptr},
};

std::string CodeName(const CodeText* table, uint8_t code) {
  for (; table->Code != -1; ++table)
    if (table->Code == code) return table->Text;
  return niciFormat("0X%02X", code);
}

}  // namespace

std::vector<uint64_t> niciPcieStatsValues(ConstByteSpan block, bool longForm) {
  static const std::array<PcieSource, NIC_PCIE_ROWS> kSources = PcieSources();
  std::vector<uint64_t> values(longForm ? NIC_PCIE_ROWS : NIC_PCIE_SHORT_ROWS, 0);
  for (size_t r = 0; r < values.size(); ++r) {
    uint64_t v = 0;
    if (LeReadWidth(block, kSources[r].Offset, kSources[r].Width, v)) values[r] = v;
  }
  return values;
}

const std::string& niciPcieRowLabel(size_t row) {
  static const std::vector<std::string> kLabels = PcieLabels();
  static const std::string kNone;
  return row < kLabels.size() ? kLabels[row] : kNone;
}

std::string niciPcieRowValue(size_t row, uint64_t value) {
  const auto v = static_cast<unsigned long long>(value);
  if (row >= QrixPcieStatsBlock::LTSSM_HISTOGRAM_LOW && row <= QrixPcieStatsBlock::RECOVERY_HISTOGRAM)
    return niciFormat("0X%llX", v);
  if (row >= 23 && row <= 46) return niciFormat("0X%016llX", v);
  return niciFormat("%llu", v);
}

std::vector<std::pair<std::string, std::string>> niciPcieHistogramDecode(uint64_t value, bool recovery) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int k = 0; k < 8; ++k) {
    const uint8_t byte = static_cast<uint8_t>(value >> (8 * k));
    out.emplace_back(niciFormat("%s_%d", recovery ? "RECOV_HIST" : "LTSSM_HIST", k),
                     CodeName(recovery ? kRecoveryReasons : kLtssmStates, byte));
  }
  return out;
}
