// DCB parameters of a port from the queue queries, and the timed transmit pacing profile.
#include <algorithm>
#include <cstring>

#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "tamsel_lib/hal/nic/qos/qos_ops.h"

namespace {

constexpr uint16_t DMA_TO_HOST = 1;

// Every request of this file: the answer must hold the fields read.
uint32_t Finish(const QrixExchange& ex, uint32_t status) { return status != 0 ? status : ex.ReadStatus(); }

struct PortQueues {
  uint8_t MaxQueues = 0;
  uint8_t QueueId[QOS_MAX_QUEUES] = {};
  uint8_t Profile[QOS_MAX_QUEUES] = {};
};

uint32_t QueryPortQueues(uint32_t handle, uint16_t port, PortQueues* q) {
  namespace R = QrixQueueQportcfgResponse;
  QrixExchange ex(handle, QRIX_QUEUE_QPORTCFG, QrixQueueQportcfgRequest::SIZE, R::SIZE);
  ex.Put(QrixQueueQportcfgRequest::PORT_ID, port);
  uint32_t status = ex.Send();
  q->MaxQueues = ex.Get8(R::MAX_CONFIGURABLE_QUEUES);
  ConstByteSpan entries = ex.GetBytes(R::QUEUES);
  for (size_t i = 0; i < QOS_MAX_QUEUES && 2 * i + 1 < entries.size(); ++i) {
    q->QueueId[i] = entries[2 * i];
    q->Profile[i] = entries[2 * i + 1];
  }
  return Finish(ex, status);
}

// The TC a queue belongs to, or -1. Queues are numbered in order, a lossy RoCE CNP queue
// sharing the class of the queue before it.
int QueueToTc(const PortQueues& q, uint8_t queueId) {
  const size_t n = std::min<size_t>(q.MaxQueues, QOS_MAX_QUEUES);
  if (n == 0) return -1;
  uint8_t table[8] = {};
  for (size_t i = 0, c = 0; i < n; ++i) {
    table[c] = uint8_t(c);
    if (q.Profile[i] != QrixQueueQportcfgResponse::SERVICE_PROFILE_LOSSY_ROCE_CNP && c + 1 < 8) ++c;
  }
  for (size_t j = 0; j < n; ++j) {
    if (q.QueueId[j] != queueId) continue;
    for (int k = 0; k < 8; ++k)
      if (table[k] == j) return k;
  }
  return -1;
}

uint32_t QueryPfc(uint32_t handle, uint16_t port, uint8_t* bitmap) {
  QrixExchange ex(handle, QRIX_QUEUE_PFCENABLE_QCFG, QrixQueuePfcenableQcfgRequest::SIZE,
                  QrixQueuePfcenableQcfgResponse::SIZE);
  ex.Put(QrixQueuePfcenableQcfgRequest::PORT_ID, port);
  uint32_t status = ex.Send();
  *bitmap = ex.Get8(QrixQueuePfcenableQcfgResponse::FLAGS);
  return Finish(ex, status);
}

uint32_t FillEts(uint32_t handle, uint16_t port, const PortQueues& queues, NicIeeeEts* ets) {
  NicCos2BwEntry bw[8];
  uint32_t status = niciQosQueryCos2Bw(handle, port, bw);
  if (status != 0) {
    LibDebug("Failed to get the cos2bw configuration.");
    return status;
  }
  for (const NicCos2BwEntry& e : bw) {
    const int tc = QueueToTc(queues, e.QueueId);
    if (tc < 0) continue;
    if (e.Tsa != QrixQueueCos2bwQcfgResponse::TSA_SP) {
      ets->TcTxBandwidth[tc] = e.BwWeight;
      ets->TcTsa[tc] = NIC_IEEE_TSA_ETS;
    } else {
      ets->TcTsa[tc] = NIC_IEEE_TSA_STRICT;
    }
  }
  uint8_t prioQueue[8];
  status = niciQosQueryPri2Cos(handle, port, prioQueue);
  if (status != 0) {
    LibDebug("QRIX req_type 0x%x failed status 0x%x", QRIX_QUEUE_PRI2COS_QCFG, status);
    return status;
  }
  for (size_t p = 0; p < QOS_MAX_PRIORITIES; ++p) {
    const int tc = QueueToTc(queues, prioQueue[p]);
    if (tc >= 0) ets->PrioTc[p] = uint8_t(tc);
  }
  return 0;
}

// The DSCP entries of the port's DSCP table as applications of selector 5 (0 when the entry
// does not name one exact DSCP value).
void AppendDscpApps(uint32_t handle, uint16_t port, std::vector<NicDcbApp>* apps) {
  namespace E = QrixDscp2priEntry;
  std::vector<uint8_t> table(E::BUFFER_SIZE, 0);
  QrixExchange ex(handle, QRIX_QUEUE_DSCP2PRI_QCFG, QrixQueueDscp2priQcfgRequest::SIZE,
                  QrixQueueDscp2priQcfgResponse::SIZE);
  ex.Put(QrixQueueDscp2priQcfgRequest::PORT_ID, port & 0xFF);
  ex.Put(QrixQueueDscp2priQcfgRequest::BUFFER_SIZE, E::BUFFER_SIZE);
  uint32_t status = ex.SendDma(QrixQueueDscp2priQcfgRequest::HOST_ADDR, DMA_TO_HOST, table);
  const size_t count = ex.Get16(QrixQueueDscp2priQcfgResponse::ENTRY_CNT);
  status = Finish(ex, status);
  if (status != 0) {
    LibDebug("QRIX req_type 0x%x failed status 0x%x", QRIX_QUEUE_DSCP2PRI_QCFG, status);
    return;
  }
  // The buffer holds at most 64 entries, whatever the count says.
  for (size_t i = 0; i < std::min(count, E::MAX_ENTRIES); ++i) {
    if (apps->size() >= NIC_DCB_MAX_APPS) {
      LibDebug("niciGetIEEQRIXCmd: dcb_app overflow for DSCP, truncating");
      return;
    }
    ConstByteSpan entry = ConstByteSpan(table).subspan(i * E::SIZE, E::SIZE);
    NicDcbApp app;
    app.Protocol = uint8_t(QrixGet(entry, E::DSCP));
    app.Selector = QrixGet(entry, E::MASK) == E::MASK_EXACT ? NIC_DCB_APP_SEL_DSCP : 0;
    app.Priority = uint8_t(QrixGet(entry, E::PRI));
    apps->push_back(app);
  }
}

// The DCBX application structure's entries (protocol ids big-endian).
void AppendDcbxApps(uint32_t handle, std::vector<NicDcbApp>* apps) {
  namespace Q = QrixGetStructuredDataRequest;
  namespace T = QrixDcbxAppTable;
  namespace E = QrixDcbxAppEntry;
  std::vector<uint8_t> table(T::SIZE, 0);
  QrixExchange ex(handle, QRIX_FW_GET_STRUCTURED_DATA, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::DATA_LEN, T::SIZE);
  ex.Put(Q::STRUCTURE_ID, QRIX_STRUCT_HDR_STRUCT_ID_DCBX_APP);
  ex.Put(Q::SUBTYPE, T::SUBTYPE_HOST_OPERATIONAL);
  ex.Put(Q::COUNT, 0);
  uint32_t status = ex.SendDma(Q::HOST_ADDR, DMA_TO_HOST, table);
  if (status != 0) {
    LibDebug("QRIX req_type 0x%x failed status 0x%x", QRIX_FW_GET_STRUCTURED_DATA, status);
    return;
  }
  if (QrixGet(table, T::STRUCTURE_ID) != QRIX_STRUCT_HDR_STRUCT_ID_DCBX_APP) return;
  // Entries the header announces beyond the buffer are not there to read.
  const size_t count = std::min<size_t>(QrixGet(table, T::COUNT), E::MAX_ENTRIES);
  for (size_t i = 0; i < count; ++i) {
    if (apps->size() >= NIC_DCB_MAX_APPS) {
      LibDebug("niciGetIEEQRIXCmd: app_cnt overflow, truncating");
      return;
    }
    ConstByteSpan entry = ConstByteSpan(table).subspan(T::HEADER_SIZE + i * E::SIZE, E::SIZE);
    uint16_t protocol = 0;
    BeRead16(entry, E::PROTOCOL_ID.Offset, protocol);
    apps->push_back({protocol, uint8_t(QrixGet(entry, E::SELECTOR)), uint8_t(QrixGet(entry, E::PRIORITY))});
  }
}

}  // namespace

uint32_t nicDCBGetPortIdx(uint32_t handle, uint16_t* port) {
  QrixExchange ex(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  ex.Put(QrixFuncQcapsRequest::FID, 0xFFFF);
  uint32_t status = ex.Send();
  *port = ex.Get16(QrixFuncQcapsResponse::PORT_ID);
  const uint16_t fid = ex.Get16(QrixFuncQcapsResponse::FID);
  status = Finish(ex, status);
  if (status == 0) LibDebug("port_id = %d fid = %d", *port, fid);
  return status;
}

uint32_t niciQosQueryPri2Cos(uint32_t handle, uint16_t port, uint8_t (&queueIds)[8]) {
  namespace Q = QrixQueuePri2cosQcfgRequest;
  QrixExchange ex(handle, QRIX_QUEUE_PRI2COS_QCFG, Q::SIZE, QrixQueuePri2cosQcfgResponse::SIZE);
  ex.Put(Q::FLAGS, Q::FLAGS_INGRESS);
  ex.Put(Q::PORT_ID, port & 0xFF);
  uint32_t status = ex.Send();
  ConstByteSpan ids = ex.GetBytes(QrixQueuePri2cosQcfgResponse::PRI_QUEUE_IDS);
  for (size_t p = 0; p < 8; ++p) queueIds[p] = p < ids.size() ? ids[p] : 0;
  return Finish(ex, status);
}

uint32_t niciQosQueryCos2Bw(uint32_t handle, uint16_t port, NicCos2BwEntry (&entries)[8]) {
  namespace R = QrixQueueCos2bwQcfgResponse;
  QrixExchange ex(handle, QRIX_QUEUE_COS2BW_QCFG, QrixQueueCos2bwQcfgRequest::SIZE, R::SIZE);
  ex.Put(QrixQueueCos2bwQcfgRequest::PORT_ID, port);
  uint32_t status = ex.Send();
  for (size_t k = 0; k < 8; ++k) {
    const R::Entry f = R::EntryAt(k);
    entries[k] = {ex.Get8(f.QueueId), ex.Get32(f.MinBw), ex.Get32(f.MaxBw),
                  ex.Get8(f.Tsa),     ex.Get8(f.PriLvl), ex.Get8(f.BwWeight)};
  }
  return Finish(ex, status);
}

uint32_t niciGetIEEQRIXCmd(uint32_t handle, bool withApps, NicDcbParams* params) {
  LibDebug("QoS DCB is using QRIX path.");
  *params = {};
  uint16_t port = 0;
  uint32_t status = nicDCBGetPortIdx(handle, &port);
  if (status != 0) return status;
  PortQueues queues;
  status = QueryPortQueues(handle, port, &queues);
  if (status != 0) return status;
  params->Ets.TcCount = queues.MaxQueues;
  status = FillEts(handle, port, queues, &params->Ets);
  if (status != 0) return status;
  status = QueryPfc(handle, port, &params->Pfc.PfcEnable);
  if (status != 0) {
    *params = {};
    return status;
  }
  if (withApps) {
    AppendDscpApps(handle, port, &params->Apps);
    AppendDcbxApps(handle, &params->Apps);
  }
  return 0;
}

uint32_t niciQosTcRateLimits(uint32_t handle, const NicIeeeEts& ets, uint32_t (&rates)[8]) {
  std::fill(std::begin(rates), std::end(rates), 0u);
  uint16_t port = 0;
  uint32_t status = nicDCBGetPortIdx(handle, &port);
  if (status != 0) return status;
  uint8_t prioQueue[8];
  status = niciQosQueryPri2Cos(handle, port, prioQueue);
  if (status != 0) {
    LibDebug("Failed to query priority 2 cos queue cfg with status %d", status);
    return status;
  }
  NicCos2BwEntry bw[8];
  status = niciQosQueryCos2Bw(handle, port, bw);
  if (status != 0) {
    LibDebug("Failed to query cos 2 bw queue cfg with status %d", status);
    return status;
  }
  uint32_t prioRate[8] = {};
  for (size_t p = 0; p < 8; ++p)
    for (const NicCos2BwEntry& e : bw)
      if (e.QueueId == prioQueue[p]) {
        prioRate[p] = (e.MaxBw & QrixQueueCos2bwQcfgResponse::BW_VALUE_MASK) / 100;
        break;
      }
  for (size_t tc = 0; tc < 8; ++tc)
    for (size_t p = 0; p < 8; ++p)
      if (ets.PrioTc[p] == tc) {
        rates[tc] = prioRate[p];
        break;
      }
  return 0;
}

uint32_t niciQosEtsConfigurable(uint32_t handle, bool* configurable) {
  QrixExchange ex(handle, QRIX_FUNC_QCFG, QrixFuncQcfg::REQUEST_LENGTH, QrixFuncQcfg::RESPONSE_LENGTH);
  ex.Put(QrixFuncQcfg::FID, QrixFuncQcfg::FID_SELF);
  uint32_t status = ex.Send();
  *configurable = ex.Get16(QrixFuncQcfg::FLAGS) & QRIX_FUNC_QCFG_FLAGS_ETS_HOST_CONFIGURABLE;
  return Finish(ex, status);
}

uint32_t niciTimedTxPacingSupported(uint32_t handle, bool* supported) {
  QrixExchange ex(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  ex.Put(QrixFuncQcapsRequest::FID, 0xFFFF);
  uint32_t status = ex.Send();
  *supported = ex.Get32(QrixFuncQcapsResponse::FLAGS_EXT2) & QRIX_FUNC_QCAPS_FLAGS_EXT2_TIMED_TX_PACING;
  return Finish(ex, status);
}

uint32_t niciQueryTTXPacingRateProfile(uint32_t handle, uint8_t* out, size_t outSize) {
  if (QrixNicDevice(handle, nullptr) == nullptr || out == nullptr) {
    LibDebug("niciQueryTTXPacingRateProfile: NULL parameter");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  if (outSize < QrixTimedTxPacingProfileQcfgResponse::SIZE) return TAMSEL_STATUS_FAILED;
  QrixExchange ex(handle, QRIX_TIMED_TX_PACING_PROFILE_QCFG, QrixTimedTxPacingProfileQcfgRequest::SIZE,
                  QrixTimedTxPacingProfileQcfgResponse::SIZE);
  uint32_t status = ex.Send();
  ex.Get(QrixTimedTxPacingProfileQcfgResponse::PROFILE);
  status = Finish(ex, status);
  if (status == 0) std::copy_n(ex.Resp().begin(), QrixTimedTxPacingProfileQcfgResponse::SIZE, out);
  return status;
}
