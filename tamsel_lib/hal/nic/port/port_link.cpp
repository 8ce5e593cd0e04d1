// The link requests of a port (see port_link.h).
#include "tamsel_lib/hal/nic/port/port_link.h"

#include <algorithm>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/module/module_access.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

uint32_t Send(uint32_t handle, uint16_t type, ByteSpan request, ByteSpan response) {
  TamselDevice* device = TamselFindDevice(handle);
  if (device == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  return QrixSend(device, type, request.data(), static_cast<uint16_t>(request.size()), response.data(),
                  static_cast<uint16_t>(response.size()), 0, nullptr, 0, nullptr);
}

// One exchange whose data the firmware writes into a host buffer of the caller.
uint32_t SendReading(uint32_t handle, uint16_t type, ByteSpan request, ByteSpan response, std::vector<uint8_t>* data) {
  TamselDevice* device = TamselFindDevice(handle);
  if (device == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  return QrixSendDma(device, type, request.data(), static_cast<uint16_t>(request.size()), response.data(),
                     static_cast<uint16_t>(response.size()), QRIX_HOST_ADDR.Offset, QRIX_DMA_DEVICE_TO_HOST,
                     data->data(), static_cast<uint32_t>(data->size()));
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
  uint8_t request[Q::SIZE] = {};
  uint8_t response[QRIX_PLAIN_RESPONSE_SIZE] = {};
  QrixPut(request, Q::FLAGS, cfg.Flags);
  QrixPut(request, Q::ENABLES, cfg.Enables);
  QrixPut(request, Q::PORT_ID, cfg.Port);
  QrixPut(request, Q::FORCE_LINK_SPEED, cfg.ForceLinkSpeed);
  QrixPut(request, Q::AUTO_MODE, cfg.AutoMode);
  QrixPut(request, Q::AUTO_LINK_SPEED_MASK, cfg.AutoLinkSpeedMask);
  QrixPut(request, Q::FORCE_PAM4_LINK_SPEED, cfg.ForcePam4LinkSpeed);
  QrixPut(request, Q::FORCE_LINK_SPEEDS2, cfg.ForceLinkSpeeds2);
  QrixPut(request, Q::AUTO_LINK_SPEEDS2_MASK, cfg.AutoLinkSpeeds2Mask);
  return Send(handle, QRIX_PORT_PHY_CFG, request, response);
}

uint32_t niciPortMacLoopback(uint32_t handle, uint16_t port, uint8_t* loopback) {
  uint8_t request[QrixPortMacQcfgRequest::SIZE] = {};
  uint8_t response[QrixPortMacQcfgResponse::SIZE] = {};
  QrixPut(request, QrixPortMacQcfgRequest::PORT_ID, port);
  uint32_t status = Send(handle, QRIX_PORT_MAC_QCFG, request, response);
  if (status == 0) *loopback = static_cast<uint8_t>(QrixGet(response, QrixPortMacQcfgResponse::LOOPBACK));
  return status;
}

uint32_t niciPortMadState(uint32_t handle, uint16_t port, NicMadState* state) {
  namespace R = QrixPortMadQcfgResponse;
  uint8_t request[QrixPortMadQcfgRequest::SIZE] = {};
  uint8_t response[R::SIZE] = {};
  QrixPut(request, QrixPortMadQcfgRequest::PORT_ID, port);
  uint32_t status = Send(handle, QRIX_PORT_PHY_MDIO_MAD_QCFG, request, response);
  if (status != 0) return status;
  state->Attempted = QrixGet(response, R::ATTEMPTED);
  state->Mode = static_cast<uint8_t>(QrixGet(response, R::MODE));
  state->State = static_cast<uint8_t>(QrixGet(response, R::STATE));
  return 0;
}

uint32_t niciPortPmEventLog(uint32_t handle, std::string* text) {
  namespace Q = QrixPortPmEventLogRequest;
  uint8_t request[Q::SIZE] = {};
  uint8_t response[QrixPortPmEventLogResponse::SIZE] = {};
  std::vector<uint8_t> buffer(Q::BUFFER_SIZE, 0);
  QrixPut(request, Q::BUFFER_LENGTH, Q::BUFFER_SIZE);
  uint32_t status = SendReading(handle, QRIX_PORT_PM_EVENT_LOG, request, response, &buffer);
  if (status != 0) return status;
  // The text ends at the length the firmware reports, at its first NUL, and one byte before the
  // buffer's end, whichever comes first.
  size_t length = std::min<size_t>(QrixGet(response, QrixPortPmEventLogResponse::TEXT_LENGTH), Q::BUFFER_SIZE - 1);
  length = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length), 0) - buffer.begin();
  text->assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(length));
  return 0;
}

uint32_t niciSfpSidebandQcfg(uint32_t handle, uint16_t port, uint32_t* supported, uint32_t* state) {
  uint8_t request[QrixSfpSidebandQcfgRequest::SIZE] = {};
  uint8_t response[QrixSfpSidebandQcfgResponse::SIZE] = {};
  QrixPut(request, QrixSfpSidebandQcfgRequest::PORT_ID, port);
  uint32_t status = Send(handle, QRIX_PORT_SFP_SIDEBAND_QCFG, request, response);
  if (status != 0) return status;
  *supported = static_cast<uint32_t>(QrixGet(response, QrixSfpSidebandQcfgResponse::SUPPORTED));
  *state = static_cast<uint32_t>(QrixGet(response, QrixSfpSidebandQcfgResponse::STATE));
  return 0;
}

uint32_t niciVdmCfg(uint32_t handle, uint32_t samplePeriod, uint8_t enables, uint8_t flags) {
  namespace Q = QrixPortVdmCfgRequest;
  uint8_t request[Q::SIZE] = {};
  uint8_t response[QRIX_PLAIN_RESPONSE_SIZE] = {};
  QrixPut(request, Q::SAMPLE_PERIOD, samplePeriod);
  QrixPut(request, Q::ENABLES, enables);
  QrixPut(request, Q::FLAGS, flags);
  return Send(handle, QRIX_PORT_VDM_CFG, request, response);
}

uint32_t niciVdmQcfg(uint32_t handle, uint32_t* samplePeriod, uint8_t* flags) {
  uint8_t request[QRIX_PORT_VDM_QCFG_REQUEST_SIZE] = {};
  uint8_t response[QrixPortVdmQcfgResponse::SIZE] = {};
  uint32_t status = Send(handle, QRIX_PORT_VDM_QCFG, request, response);
  if (status != 0) return status;
  *samplePeriod = static_cast<uint32_t>(QrixGet(response, QrixPortVdmQcfgResponse::SAMPLE_PERIOD));
  *flags = static_cast<uint8_t>(QrixGet(response, QrixPortVdmQcfgResponse::FLAGS));
  return 0;
}

uint32_t niciVdmQstats(uint32_t handle, uint8_t type, uint16_t size, NicVdmStats* stats) {
  namespace Q = QrixPortVdmQstatsRequest;
  namespace R = QrixPortVdmQstatsResponse;
  if (size == 0 || size > Q::MAX_DATA) return TAMSEL_STATUS_INVALID_PARAMETER;
  uint8_t request[Q::SIZE] = {};
  uint8_t response[R::SIZE] = {};
  QrixPut(request, Q::DATA_SIZE, size);
  QrixPut(request, Q::DATA_TYPE, type);
  stats->Data.assign(size, 0);
  uint32_t status = SendReading(handle, QRIX_PORT_VDM_QSTATS, request, response, &stats->Data);
  if (status != 0) return status;
  stats->Data.resize(std::min<size_t>(QrixGet(response, R::DATA_LENGTH), size));
  stats->FineInterval = static_cast<uint16_t>(QrixGet(response, R::FINE_INTERVAL));
  stats->Timestamp = static_cast<uint32_t>(QrixGet(response, R::TIMESTAMP));
  stats->SampleNumber = static_cast<uint32_t>(QrixGet(response, R::SAMPLE_NUMBER));
  return 0;
}

uint32_t niciTxFirSet(uint32_t handle, uint8_t modulation, uint8_t laneMask, const int16_t (&c)[NIC_TX_FIR_COEFFICIENTS]) {
  namespace Q = QrixPortTxFirCfgRequest;
  uint8_t request[Q::SIZE] = {};
  uint8_t response[QRIX_PLAIN_RESPONSE_SIZE] = {};
  QrixPut(request, Q::MODULATION, modulation);
  QrixPut(request, Q::LANE_MASK, laneMask);
  // Word n holds c(2n) in its low half and c(2n+1) in its high half: little-endian, that is the
  // coefficients in order.
  for (size_t i = 0; i < NIC_TX_FIR_COEFFICIENTS; ++i)
    LePut16(request, Q::COEFFICIENTS.Offset + 2 * i, static_cast<uint16_t>(c[i]));
  return Send(handle, QRIX_PORT_TX_FIR_CFG, request, response);
}

uint32_t niciTxFirGet(uint32_t handle, uint8_t modulation, uint8_t lane, int16_t (&c)[NIC_TX_FIR_COEFFICIENTS]) {
  uint8_t request[QrixPortTxFirQcfgRequest::SIZE] = {};
  uint8_t response[QrixPortTxFirQcfgResponse::SIZE] = {};
  QrixPut(request, QrixPortTxFirQcfgRequest::MODULATION, modulation);
  QrixPut(request, QrixPortTxFirQcfgRequest::LANE, lane);
  uint32_t status = Send(handle, QRIX_PORT_TX_FIR_QCFG, request, response);
  if (status != 0) return status;
  for (size_t i = 0; i < NIC_TX_FIR_COEFFICIENTS; ++i)
    c[i] = static_cast<int16_t>(LeGet16(response, QrixPortTxFirQcfgResponse::COEFFICIENTS.Offset + 2 * i));
  return 0;
}

uint32_t niciGetPortStats(uint32_t handle, uint8_t operation, NicFdrCounters* counters) {
  namespace Q = QrixPortFdrStatsRequest;
  namespace R = QrixPortFdrStatsResponse;
  uint16_t port = 0;
  uint32_t status = niciGetModulePortId(handle, &port);
  if (status != 0) return status;
  uint8_t request[Q::SIZE] = {};
  uint8_t response[R::SIZE] = {};
  QrixPut(request, Q::PORT_ID, port);
  QrixPut(request, Q::OPERATION, operation);
  status = Send(handle, QRIX_PORT_FDR_STATS, request, response);
  if (status != 0 || operation != Q::OP_COUNTERS || counters == nullptr) return status;
  ConstByteSpan r(response);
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
  uint8_t request[Q::SIZE] = {};
  uint8_t response[R::SIZE] = {};
  QrixPut(request, Q::PORT_ID, port);
  QrixPut(request, Q::LEVEL, level);
  QrixPut(request, Q::LANE, lane);
  QrixPut(request, Q::FLAGS, Q::FLAGS_START);
  uint32_t status = Send(handle, QRIX_REQ_DSC_DUMP, request, response);
  if (status != 0) return status;
  *flags = static_cast<uint8_t>(QrixGet(response, R::FLAGS));
  *totalLength = static_cast<uint32_t>(QrixGet(response, R::LENGTH_LOW) | QrixGet(response, R::LENGTH_HIGH) << 16);
  return 0;
}

uint32_t nicRetrieveDscDump(uint32_t handle, uint16_t port, uint16_t lane, uint16_t level, uint32_t offset,
                            uint16_t flags, std::vector<uint8_t>* buffer, uint16_t size, uint32_t* chunk) {
  namespace Q = QrixDscDumpRequest;
  namespace R = QrixDscDumpResponse;
  uint8_t request[Q::SIZE] = {};
  uint8_t response[R::SIZE] = {};
  QrixPut(request, Q::BUFFER_SIZE, size);
  QrixPut(request, Q::DATA_OFFSET, offset);
  QrixPut(request, Q::PORT_ID, port);
  QrixPut(request, Q::LEVEL, level);
  QrixPut(request, Q::LANE, lane);
  QrixPut(request, Q::FLAGS, flags);
  uint32_t status;
  if (size == 0) {
    status = Send(handle, QRIX_REQ_DSC_DUMP, request, response);
  } else {
    buffer->assign(size, 0);
    status = SendReading(handle, QRIX_REQ_DSC_DUMP, request, response, buffer);
  }
  if (status != 0) return status;
  *chunk = std::min<uint32_t>(static_cast<uint32_t>(QrixGet(response, R::LENGTH_LOW)), size);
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
