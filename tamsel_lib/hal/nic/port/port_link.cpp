// The link requests of a port (see port_link.h).
#include "tamsel_lib/hal/nic/port/port_link.h"

#include <algorithm>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/module/module_access.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

// One exchange whose data the firmware writes into a host buffer of the caller.
uint32_t SendReading(QrixExchange& ex, std::vector<uint8_t>* data) {
  return ex.SendDma(QRIX_HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, std::span<uint8_t>(*data));
}

// One cycle's counters from the FDR response, starting at the cycle's uncorrected count.
NicFdrCycle DecodeCycle(ConstByteSpan r, const QrixField& uncorrected, const QrixField& corrected,
                        const QrixField& symbols, const QrixField& histogram) {
  NicFdrCycle c;
  c.Uncorrected = QrixGet(r, uncorrected);
  c.Corrected = QrixGet(r, corrected);
  c.SymbolErrors = QrixGet(r, symbols);
  for (size_t k = 0; k < QrixPortFdrStatsResponse::HISTOGRAM_BINS; ++k) c.Histogram[k] = LeGet64(r, histogram.Offset + 8 * k);
  return c;
}

uint64_t Time36(ConstByteSpan r, const QrixField& low, const QrixField& high) {
  return QrixGet(r, low) | (QrixGet(r, high) & 0xF) << 32;
}

// A level past this size is taken for a firmware that never stops sending.
constexpr uint64_t kDscLevelMax = 64ull << 20;

}  // namespace

uint32_t niciPortPhyCfg(uint32_t handle, const NicPortPhyCfg& cfg) {
  namespace Q = QrixPortPhyCfgRequest;
  QrixExchange ex(handle, QRIX_PORT_PHY_CFG, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::FLAGS, cfg.Flags);
  ex.Put(Q::ENABLES, cfg.Enables);
  ex.Put(Q::PORT_ID, cfg.Port);
  ex.Put(Q::FORCE_LINK_SPEED, cfg.ForceLinkSpeed);
  ex.Put(Q::AUTO_MODE, cfg.AutoMode);
  ex.Put(Q::AUTO_LINK_SPEED_MASK, cfg.AutoLinkSpeedMask);
  ex.Put(Q::FORCE_PAM4_LINK_SPEED, cfg.ForcePam4LinkSpeed);
  ex.Put(Q::FORCE_LINK_SPEEDS2, cfg.ForceLinkSpeeds2);
  ex.Put(Q::AUTO_LINK_SPEEDS2_MASK, cfg.AutoLinkSpeeds2Mask);
  return ex.Send();
}

uint32_t niciPortMacLoopback(uint32_t handle, uint16_t port, uint8_t* loopback) {
  QrixExchange ex(handle, QRIX_PORT_MAC_QCFG, QrixPortMacQcfgRequest::SIZE, QrixPortMacQcfgResponse::SIZE);
  ex.Put(QrixPortMacQcfgRequest::PORT_ID, port);
  const uint32_t status = ex.Send();
  const uint8_t value = ex.Get8(QrixPortMacQcfgResponse::LOOPBACK);
  if (uint32_t result = ex.Result(status)) return result;
  *loopback = value;
  return 0;
}

uint32_t niciPortMadState(uint32_t handle, uint16_t port, NicMadState* state) {
  namespace R = QrixPortMadQcfgResponse;
  QrixExchange ex(handle, QRIX_PORT_PHY_MDIO_MAD_QCFG, QrixPortMadQcfgRequest::SIZE, R::SIZE);
  ex.Put(QrixPortMadQcfgRequest::PORT_ID, port);
  if (uint32_t status = ex.Send()) return status;
  NicMadState got;
  got.Attempted = ex.Get(R::ATTEMPTED);
  got.Mode = ex.Get8(R::MODE);
  got.State = ex.Get8(R::STATE);
  if (uint32_t status = ex.ReadStatus()) return status;
  *state = got;
  return 0;
}

uint32_t niciPortPmEventLog(uint32_t handle, std::string* text) {
  namespace Q = QrixPortPmEventLogRequest;
  QrixExchange ex(handle, QRIX_PORT_PM_EVENT_LOG, Q::SIZE, QrixPortPmEventLogResponse::SIZE);
  std::vector<uint8_t> buffer(Q::BUFFER_SIZE, 0);
  ex.Put(Q::BUFFER_LENGTH, Q::BUFFER_SIZE);
  if (uint32_t status = SendReading(ex, &buffer)) return status;
  // The text ends at the length the firmware reports, at its first NUL, and one byte before the
  // buffer's end, whichever comes first.
  const uint64_t reported = ex.Get(QrixPortPmEventLogResponse::TEXT_LENGTH);
  if (uint32_t status = ex.ReadStatus()) return status;
  size_t length = std::min<size_t>(reported, Q::BUFFER_SIZE - 1);
  length = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length), 0) - buffer.begin();
  text->assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
  return 0;
}

uint32_t niciSfpSidebandQcfg(uint32_t handle, uint16_t port, uint32_t* supported, uint32_t* state) {
  QrixExchange ex(handle, QRIX_PORT_SFP_SIDEBAND_QCFG, QrixSfpSidebandQcfgRequest::SIZE,
                  QrixSfpSidebandQcfgResponse::SIZE);
  ex.Put(QrixSfpSidebandQcfgRequest::PORT_ID, port);
  if (uint32_t status = ex.Send()) return status;
  const uint32_t got = ex.Get32(QrixSfpSidebandQcfgResponse::SUPPORTED);
  const uint32_t now = ex.Get32(QrixSfpSidebandQcfgResponse::STATE);
  if (uint32_t status = ex.ReadStatus()) return status;
  *supported = got;
  *state = now;
  return 0;
}

uint32_t niciVdmCfg(uint32_t handle, uint32_t samplePeriod, uint8_t enables, uint8_t flags) {
  namespace Q = QrixPortVdmCfgRequest;
  QrixExchange ex(handle, QRIX_PORT_VDM_CFG, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::SAMPLE_PERIOD, samplePeriod);
  ex.Put(Q::ENABLES, enables);
  ex.Put(Q::FLAGS, flags);
  return ex.Send();
}

uint32_t niciVdmQcfg(uint32_t handle, uint32_t* samplePeriod, uint8_t* flags) {
  QrixExchange ex(handle, QRIX_PORT_VDM_QCFG, QRIX_PORT_VDM_QCFG_REQUEST_SIZE, QrixPortVdmQcfgResponse::SIZE);
  if (uint32_t status = ex.Send()) return status;
  const uint32_t period = ex.Get32(QrixPortVdmQcfgResponse::SAMPLE_PERIOD);
  const uint8_t got = ex.Get8(QrixPortVdmQcfgResponse::FLAGS);
  if (uint32_t status = ex.ReadStatus()) return status;
  *samplePeriod = period;
  *flags = got;
  return 0;
}

uint32_t niciVdmQstats(uint32_t handle, uint8_t type, uint16_t size, NicVdmStats* stats) {
  namespace Q = QrixPortVdmQstatsRequest;
  namespace R = QrixPortVdmQstatsResponse;
  if (size == 0 || size > Q::MAX_DATA) return TAMSEL_STATUS_INVALID_PARAMETER;
  QrixExchange ex(handle, QRIX_PORT_VDM_QSTATS, Q::SIZE, R::SIZE);
  ex.Put(Q::DATA_SIZE, size);
  ex.Put(Q::DATA_TYPE, type);
  stats->Data.assign(size, 0);
  if (uint32_t status = SendReading(ex, &stats->Data)) return status;
  const uint64_t length = ex.Get(R::DATA_LENGTH);
  stats->FineInterval = ex.Get16(R::FINE_INTERVAL);
  stats->Timestamp = ex.Get32(R::TIMESTAMP);
  stats->SampleNumber = ex.Get32(R::SAMPLE_NUMBER);
  if (uint32_t status = ex.ReadStatus()) {
    stats->Data.clear();
    return status;
  }
  stats->Data.resize(std::min<size_t>(length, size));
  return 0;
}

uint32_t niciTxFirSet(uint32_t handle, uint8_t modulation, uint8_t laneMask, const int16_t (&c)[NIC_TX_FIR_COEFFICIENTS]) {
  namespace Q = QrixPortTxFirCfgRequest;
  QrixExchange ex(handle, QRIX_PORT_TX_FIR_CFG, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::MODULATION, modulation);
  ex.Put(Q::LANE_MASK, laneMask);
  // Word n holds c(2n) in its low half and c(2n+1) in its high half: little-endian, that is the
  // coefficients in order.
  static_assert(Q::COEFFICIENTS.Width == 2 * NIC_TX_FIR_COEFFICIENTS);
  for (size_t i = 0; i < NIC_TX_FIR_COEFFICIENTS; ++i)
    LePut16(ex.Req(), Q::COEFFICIENTS.Offset + 2 * i, static_cast<uint16_t>(c[i]));
  return ex.Send();
}

uint32_t niciTxFirGet(uint32_t handle, uint8_t modulation, uint8_t lane, int16_t (&c)[NIC_TX_FIR_COEFFICIENTS]) {
  namespace R = QrixPortTxFirQcfgResponse;
  QrixExchange ex(handle, QRIX_PORT_TX_FIR_QCFG, QrixPortTxFirQcfgRequest::SIZE, R::SIZE);
  ex.Put(QrixPortTxFirQcfgRequest::MODULATION, modulation);
  ex.Put(QrixPortTxFirQcfgRequest::LANE, lane);
  if (uint32_t status = ex.Send()) return status;
  static_assert(R::COEFFICIENTS.Width == 2 * NIC_TX_FIR_COEFFICIENTS);
  if (!ex.Require(R::COEFFICIENTS)) return ex.ReadStatus();
  for (size_t i = 0; i < NIC_TX_FIR_COEFFICIENTS; ++i)
    c[i] = static_cast<int16_t>(LeGet16(ex.Resp(), R::COEFFICIENTS.Offset + 2 * i));
  return 0;
}

uint32_t niciGetPortStats(uint32_t handle, uint8_t operation, NicFdrCounters* counters) {
  namespace Q = QrixPortFdrStatsRequest;
  namespace R = QrixPortFdrStatsResponse;
  uint16_t port = 0;
  uint32_t status = niciGetModulePortId(handle, &port);
  if (status != 0) return status;
  QrixExchange ex(handle, QRIX_PORT_FDR_STATS, Q::SIZE, R::SIZE);
  ex.Put(Q::PORT_ID, port);
  ex.Put(Q::OPERATION, operation);
  status = ex.Send();
  if (status != 0 || operation != Q::OP_COUNTERS || counters == nullptr) return status;
  if (!ex.Require(QrixLastField(R::FIELDS))) return ex.ReadStatus();
  const ConstByteSpan r = ex.Resp();
  counters->StartNs = Time36(r, R::START_LOW, R::START_HIGH);
  counters->EndNs = Time36(r, R::END_LOW, R::END_HIGH);
  counters->Accumulated = DecodeCycle(r, R::UNCORRECTED, R::CORRECTED, R::SYMBOL_ERRORS, R::HISTOGRAM);
  counters->Last = DecodeCycle(r, R::LAST_UNCORRECTED, R::LAST_CORRECTED, R::LAST_SYMBOL_ERRORS, R::LAST_HISTOGRAM);
  return 0;
}

uint32_t nicStartDscDump(uint32_t handle, uint16_t port, uint16_t lane, uint16_t level, uint8_t* flags,
                         uint32_t* totalLength) {
  namespace Q = QrixDscDumpRequest;
  namespace R = QrixDscDumpResponse;
  QrixExchange ex(handle, QRIX_REQ_DSC_DUMP, Q::SIZE, R::SIZE);
  ex.Put(Q::PORT_ID, port);
  ex.Put(Q::LEVEL, level);
  ex.Put(Q::LANE, lane);
  ex.Put(Q::FLAGS, Q::FLAGS_START);
  if (uint32_t status = ex.Send()) return status;
  const uint8_t got = ex.Get8(R::FLAGS);
  const uint32_t total = static_cast<uint32_t>(ex.Get(R::LENGTH_LOW) | ex.Get(R::LENGTH_HIGH) << 16);
  if (uint32_t status = ex.ReadStatus()) return status;
  *flags = got;
  *totalLength = total;
  return 0;
}

uint32_t nicRetrieveDscDump(uint32_t handle, uint16_t port, uint16_t lane, uint16_t level, uint32_t offset,
                            uint16_t flags, std::vector<uint8_t>* buffer, uint16_t size, uint32_t* chunk) {
  namespace Q = QrixDscDumpRequest;
  namespace R = QrixDscDumpResponse;
  QrixExchange ex(handle, QRIX_REQ_DSC_DUMP, Q::SIZE, R::SIZE);
  ex.Put(Q::BUFFER_SIZE, size);
  ex.Put(Q::DATA_OFFSET, offset);
  ex.Put(Q::PORT_ID, port);
  ex.Put(Q::LEVEL, level);
  ex.Put(Q::LANE, lane);
  ex.Put(Q::FLAGS, flags);
  uint32_t status;
  if (size == 0) {
    status = ex.Send();
  } else {
    buffer->assign(size, 0);
    status = SendReading(ex, buffer);
  }
  if (status != 0) return status;
  const uint32_t length = ex.Get32(R::LENGTH_LOW);
  if ((status = ex.ReadStatus()) != 0) return status;
  *chunk = std::min<uint32_t>(length, size);
  return 0;
}

namespace {

// One level gathered whole: the start, then retrieves until a short chunk.
uint32_t DscLevel(uint32_t handle, uint16_t port, uint16_t lane, uint16_t level, std::vector<uint8_t>* data) {
  uint8_t startFlags = 0;
  uint32_t total = 0;
  uint32_t status = nicStartDscDump(handle, port, lane, level, &startFlags, &total);
  if (status != 0) {
    LibDebug("DSC Dump Start Failed %u for DiagLevel %u", status, level);
    return status;
  }
  uint16_t flags = (startFlags & 0x1) ? 6 : 0;
  uint16_t size = static_cast<uint16_t>(QrixDscDumpRequest::CHUNK);
  std::vector<uint8_t> chunk;
  do {
    uint32_t length = 0;
    status = nicRetrieveDscDump(handle, port, lane, level, static_cast<uint32_t>(data->size()), flags, &chunk, size,
                                &length);
    if (status != 0) {
      LibDebug("DSC Dump Retrieve Failed %u for DiagLevel %u", status, level);
      return status;
    }
    if (data->size() + length > kDscLevelMax) return TAMSEL_STATUS_FAILED;
    data->insert(data->end(), chunk.begin(), chunk.begin() + length);
    if (!(flags & 0x4)) flags &= static_cast<uint16_t>(~0x2);
    if (length < size) {
      flags &= static_cast<uint16_t>(~0x4);
      size = 0;
    }
  } while (flags & 0x2);
  LibDebug("transferred %zu bytes", data->size());
  return 0;
}

}  // namespace

uint32_t niciDscDump(uint32_t handle, uint16_t lane, uint16_t level, NicDscSink* sink, NicDscOutcome* outcome) {
  if (level > NIC_DSC_MAX_LEVEL && level != NIC_DSC_ALL_LEVELS) {
    LibDebug("Invalid diag level = 0x%x", level);
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  const bool all = level == NIC_DSC_ALL_LEVELS;
  const uint16_t first = all ? 0 : level, last = all ? NIC_DSC_MAX_LEVEL : level;
  uint32_t result = 0;
  for (uint16_t l = first; l <= last; ++l) {
    uint16_t port = 0;
    uint32_t status = niciGetModulePortId(handle, &port);
    std::vector<uint8_t> data;
    if (status == 0) status = DscLevel(handle, port, lane, l, &data);
    if (status != 0) {
      outcome->Failures.push_back({l, status});
      if (result == 0) result = status;
      continue;
    }
    if (!data.empty() && !sink->Write(data.data(), data.size())) {
      outcome->WriteFailed = true;
      return TAMSEL_STATUS_FAILED;
    }
    outcome->Collected.push_back(l);
    outcome->Bytes += data.size();
  }
  return result;
}
