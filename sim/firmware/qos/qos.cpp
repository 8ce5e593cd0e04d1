// Queue and DCB requests, the CoSQ query and set with the firmware's rules, the timed transmit
// pacing profile and the dynamic congestion control sink. The state is described in
// qos_state.h.
#include "sim/firmware/qos/qos_state.h"

#include <algorithm>
#include <bit>
#include <string>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/debug/debug_messages.h"
#include "sim/firmware/qos/qos_messages.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"

namespace sim {

std::string QosDscpTable(size_t port) { return "qos_dscp_p" + std::to_string(port); }
std::string QosAppTable(size_t port) { return "qos_app_p" + std::to_string(port); }

namespace {

constexpr size_t QUEUES = 8;
constexpr uint8_t SERVICE_PROFILE_LOSSLESS = 1;

// CoSQ set refusals (cmd_err).
constexpr uint8_t COSQ_ERR_INTERFACES_UP = 2;
constexpr uint8_t COSQ_ERR_TOO_FEW = 3;
constexpr uint8_t COSQ_ERR_TOO_MANY = 4;
constexpr uint8_t COSQ_ERR_NOT_CONTIGUOUS = 5;
constexpr uint8_t COSQ_ERR_PRIORITY_MAPPED = 6;
constexpr uint8_t COSQ_ERR_PFC_PRIORITY = 7;
constexpr uint8_t COSQ_ERR_LOSSLESS_LAYOUT = 8;
constexpr uint8_t COSQ_ERR_TOO_MANY_LOSSLESS = 9;

// Dynamic congestion control refusals (cmd_err) and what the firmware takes.
constexpr uint8_t DYNCC_ERR_ARG_LENGTH = 1;
constexpr uint8_t DYNCC_ERR_CFG_LENGTH = 2;
constexpr uint8_t DYNCC_ERR_ARG_DATA = 3;
constexpr uint8_t DYNCC_ERR_CFG_DATA = 4;
constexpr size_t DYNCC_ARG_BUFFER = 40;
constexpr uint64_t DYNCC_CFG_BUFFER = 64 * 1024;
constexpr uint8_t DYNCC_ARG_VERSION = 1;                 // first byte of an argument block
constexpr uint8_t DYNCC_CFG_MAGIC[4] = {'D', 'C', 'C', 'T'};  // first bytes of the tables

std::string Col(const char* name, size_t i) { return name + std::to_string(i); }
std::string BwCol(size_t k, const char* field) { return "bw" + std::to_string(k) + "_" + field; }

SimTable& Qos(FwExchange& ex) { return ex.Adapter->Tables[QOS_TABLE]; }

// The port a request names; false (request failed) when the adapter has no such port.
bool PortOf(FwExchange& ex, uint64_t requested, size_t& port) {
  port = requested == 0xFFFF || requested == 0xFF ? ex.Function().Port : size_t(requested);
  if (port >= ex.Adapter->PortCount()) {
    ex.Fail(FW_ERR_INVALID_PARAMS);
    return false;
  }
  return true;
}

uint8_t MaxQueues(const SimTable& t, size_t port) { return uint8_t(std::min<uint64_t>(t.Get(port, "max_queues"), QUEUES)); }

void QueueQportcfg(FwExchange& ex) {
  namespace R = FwQueueQportcfgResponse;
  size_t port;
  if (!PortOf(ex, Get(ex.Request, FwQueueQportcfgRequest::PORT_ID), port)) return;
  const SimTable& t = Qos(ex);
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::MAX_CONFIGURABLE_QUEUES, t.Get(port, "max_queues"));
  for (size_t i = 0; i < QUEUES; ++i) {
    Put8(ex.Response, R::QUEUE_ID_0 + 2 * i, t.Get(port, Col("qid", i), 0xFF));
    Put8(ex.Response, R::SERVICE_PROFILE_0 + 2 * i, t.Get(port, Col("prof", i)));
  }
}

void QueuePfcenableQcfg(FwExchange& ex) {
  size_t port;
  if (!PortOf(ex, Get(ex.Request, FwQueuePortRequest::PORT_ID), port)) return;
  ex.Respond(FwQueuePfcenableQcfgResponse::LENGTH);
  Put(ex.Response, FwQueuePfcenableQcfgResponse::FLAGS, Qos(ex).Get(port, "pfc"));
}

void QueuePri2cosQcfg(FwExchange& ex) {
  size_t port;
  if (!PortOf(ex, Get(ex.Request, FwQueuePri2cosQcfgRequest::PORT_ID), port)) return;
  const SimTable& t = Qos(ex);
  ex.Respond(FwQueuePri2cosQcfgResponse::LENGTH);
  for (size_t p = 0; p < 8; ++p) Put8(ex.Response, FwQueuePri2cosQcfgResponse::PRI0_QUEUE_ID + p, t.Get(port, Col("pri", p)));
}

void QueueCos2bwQcfg(FwExchange& ex) {
  namespace R = FwQueueCos2bwQcfgResponse;
  size_t port;
  if (!PortOf(ex, Get(ex.Request, FwQueuePortRequest::PORT_ID), port)) return;
  const SimTable& t = Qos(ex);
  ex.Respond(R::LENGTH);
  for (size_t k = 0; k < QUEUES; ++k) {
    const size_t base = k * R::ENTRY_STRIDE;
    Put8(ex.Response, k == 0 ? R::QUEUE_ID_0 : R::QUEUE_ID_K + base, t.Get(port, BwCol(k, "qid"), 0xFF));
    Put32(ex.Response, R::MIN_BW + base, t.Get(port, BwCol(k, "min")));
    Put32(ex.Response, R::MAX_BW + base, t.Get(port, BwCol(k, "max")));
    Put8(ex.Response, R::TSA + base, t.Get(port, BwCol(k, "tsa")));
    Put8(ex.Response, R::PRI_LVL + base, t.Get(port, BwCol(k, "lvl")));
    Put8(ex.Response, R::BW_WEIGHT + base, t.Get(port, BwCol(k, "weight")));
  }
}

void QueueDscp2priQcfg(FwExchange& ex) {
  namespace Q = FwQueueDscp2priQcfgRequest;
  namespace R = FwQueueDscp2priQcfgResponse;
  size_t port;
  if (!PortOf(ex, Get(ex.Request, Q::PORT_ID), port)) return;
  const size_t size = Get(ex.Request, Q::BUFFER_SIZE);
  const SimTable& t = ex.Adapter->Tables[QosDscpTable(port)];
  const size_t count = std::min(t.Rows.size(), size / R::ENTRY_LENGTH);
  std::vector<uint8_t> data(count * R::ENTRY_LENGTH, 0);
  for (size_t i = 0; i < count; ++i) {
    data[3 * i] = uint8_t(t.Get(i, "dscp"));
    data[3 * i + 1] = uint8_t(t.Get(i, "mask", 63));
    data[3 * i + 2] = uint8_t(t.Get(i, "pri"));
  }
  if (!ex.DmaWrite(Get(ex.Request, Q::HOST_ADDR), data)) return;
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::ENTRY_CNT, count);
}

void QueueQcaps(FwExchange& ex) {
  const SimTable& t = Qos(ex);
  const size_t port = ex.Function().Port;
  ex.Respond(FwQueueQcapsResponse::LENGTH);
  Put(ex.Response, FwQueueQcapsResponse::MAX_CONFIGURABLE_QUEUES, t.Get(port, "cosq_queues", t.Get(port, "max_queues")));
}

void CosqQcfg(FwExchange& ex, bool ingress) {
  const SimTable& t = Qos(ex);
  const size_t port = ex.Function().Port;
  ex.Respond(FwCosqQcfgResponse::LENGTH);
  Put(ex.Response, FwCosqQcfgResponse::STATE, t.Get(port, ingress ? "rx_state" : "tx_state"));
  if (ingress) Put(ex.Response, FwCosqQcfgResponse::MODE, t.Get(port, "rx_mode"));
}

// The TCs of the port's priorities: the position of each priority's queue in the port's queues.
uint32_t MappedTcs(const SimTable& t, size_t port, bool withPfcOnly) {
  uint32_t tcs = 0;
  const uint8_t n = MaxQueues(t, port);
  for (size_t p = 0; p < 8; ++p) {
    if (withPfcOnly && !((t.Get(port, "pfc") >> p) & 1)) continue;
    for (size_t i = 0; i < n; ++i)
      if (t.Get(port, Col("qid", i), 0xFF) == t.Get(port, Col("pri", p))) tcs |= 1u << i;
  }
  return tcs;
}

// The firmware's rules for a new TC state: interfaces down, at least 1 TC (3 with RoCE), no
// more than it has, TCs 0..n-1 without a gap, and no TC left out that priorities use.
uint8_t StateRefusal(const SimTable& t, size_t port, uint32_t state) {
  if (t.Get(port, "interfaces_up")) return COSQ_ERR_INTERFACES_UP;
  const int count = std::popcount(state);
  if (count < (t.Get(port, "roce") ? 3 : 1)) return COSQ_ERR_TOO_FEW;
  if (count > int(t.Get(port, "cosq_queues", t.Get(port, "max_queues")))) return COSQ_ERR_TOO_MANY;
  if ((state & (state + 1)) != 0) return COSQ_ERR_NOT_CONTIGUOUS;
  if (MappedTcs(t, port, true) & ~state) return COSQ_ERR_PFC_PRIORITY;
  if (MappedTcs(t, port, false) & ~state) return COSQ_ERR_PRIORITY_MAPPED;
  return 0;
}

// Lossless TCs: never 0 or 2, at most four.
uint8_t ModeRefusal(uint32_t mode) {
  if (mode & 0x05) return COSQ_ERR_LOSSLESS_LAYOUT;
  if (std::popcount(mode) > 4) return COSQ_ERR_TOO_MANY_LOSSLESS;
  return 0;
}

void CosqCfg(FwExchange& ex, bool ingress) {
  namespace Q = FwCosqCfgRequest;
  SimTable& t = Qos(ex);
  const size_t port = ex.Function().Port;
  const uint64_t enables = Get(ex.Request, Q::ENABLES);
  const bool setState = enables & 1, setMode = ingress && (enables & 2);
  const uint32_t state = uint32_t(Get(ex.Request, Q::STATE)), mode = uint32_t(Get(ex.Request, Q::MODE));
  if (!setState && !setMode) return ex.Fail(FW_ERR_INVALID_PARAMS);
  if (uint8_t err = setState ? StateRefusal(t, port, state) : 0) return ex.Fail(FW_ERR_INVALID_PARAMS, err);
  if (uint8_t err = setMode ? ModeRefusal(mode) : 0) return ex.Fail(FW_ERR_INVALID_PARAMS, err);
  if (setState) t.Set(port, ingress ? "rx_state" : "tx_state", state);
  if (setMode) t.Set(port, "rx_mode", mode);
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

void RxQcfg(FwExchange& ex) { CosqQcfg(ex, true); }
void TxQcfg(FwExchange& ex) { CosqQcfg(ex, false); }
void RxCfg(FwExchange& ex) { CosqCfg(ex, true); }
void TxCfg(FwExchange& ex) { CosqCfg(ex, false); }

void TimedTxPacing(FwExchange& ex) {
  const SimTable& t = Qos(ex);
  const size_t port = ex.Function().Port;
  if (!t.Get(port, "pacing_capable")) return ex.Fail(FW_ERR_UNSUPPORTED);
  ex.Respond(FwTimedTxPacingResponse::LENGTH);
  Put(ex.Response, FwTimedTxPacingResponse::PROFILE, t.Get(port, "pacing_profile"));
}

// Dynamic congestion control: the argument block travels in the request, the tables in a host
// buffer. Both are checked by size and content and kept as they came.
void DynamicCc(FwExchange& ex) {
  namespace Q = FwDynamicCcRequest;
  SimAdapter& a = *ex.Adapter;
  SimTable& t = a.Tables[DYNCC_TABLE];
  const uint64_t argLen = Get(ex.Request, Q::ARG_LEN), cfgLen = Get(ex.Request, Q::CFG_LEN);
  if (argLen > DYNCC_ARG_BUFFER) return ex.Fail(FW_ERR_INVALID_PARAMS, DYNCC_ERR_ARG_LENGTH);
  if (cfgLen > t.Get(0, "cfg_limit", DYNCC_CFG_BUFFER)) return ex.Fail(FW_ERR_INVALID_PARAMS, DYNCC_ERR_CFG_LENGTH);
  std::vector<uint8_t> args(ex.Request.begin() + Q::ARGS.Offset, ex.Request.begin() + Q::ARGS.Offset + argLen);
  if (argLen > 0 && args[0] != DYNCC_ARG_VERSION) return ex.Fail(FW_ERR_INVALID_PARAMS, DYNCC_ERR_ARG_DATA);
  std::vector<uint8_t> cfg;
  if (cfgLen > 0) {
    if (!ex.DmaRead(Get(ex.Request, Q::CFG_HOST_ADDR), cfgLen, cfg)) return;
    if (cfg.size() < sizeof DYNCC_CFG_MAGIC || !std::equal(std::begin(DYNCC_CFG_MAGIC), std::end(DYNCC_CFG_MAGIC), cfg.begin()))
      return ex.Fail(FW_ERR_INVALID_PARAMS, DYNCC_ERR_CFG_DATA);
  }
  t.Set(0, "calls", t.Get(0, "calls") + 1);
  t.Set(0, "arg_len", argLen);
  t.Set(0, "cfg_len", cfgLen);
  a.Bytes["dyncc.args"] = args;
  a.Bytes["dyncc.cfg"] = cfg;
  ex.Host->MarkAdapter(a);
  ex.Respond(FW_HEADER_SIZE);
}

const FwRequestRow kRows[] = {
    {QRIX_QUEUE_QPORTCFG, "port queue configuration query", FwQueueQportcfgRequest::MIN_LENGTH, QueueQportcfg},
    {QRIX_QUEUE_PFCENABLE_QCFG, "PFC enable query", FwQueuePortRequest::MIN_LENGTH, QueuePfcenableQcfg},
    {QRIX_QUEUE_PRI2COS_QCFG, "priority-to-queue query", FwQueuePri2cosQcfgRequest::MIN_LENGTH, QueuePri2cosQcfg},
    {QRIX_QUEUE_COS2BW_QCFG, "queue bandwidth query", FwQueuePortRequest::MIN_LENGTH, QueueCos2bwQcfg},
    {QRIX_QUEUE_DSCP2PRI_QCFG, "QRIX_QUEUE_DSCP2PRI_QCFG", FwQueueDscp2priQcfgRequest::MIN_LENGTH, QueueDscp2priQcfg},
    {QRIX_QUEUE_QCAPS, "queue capabilities query", FW_HEADER_SIZE, QueueQcaps},
    {QRIX_QUEUE_ADPTV_QOS_RX_FEATURE_QCFG, "ingress CoSQ query", FW_HEADER_SIZE, RxQcfg},
    {QRIX_QUEUE_ADPTV_QOS_RX_FEATURE_CFG, "ingress CoSQ set", FwCosqCfgRequest::MIN_LENGTH, RxCfg},
    {QRIX_QUEUE_ADPTV_QOS_TX_FEATURE_QCFG, "egress CoSQ query", FW_HEADER_SIZE, TxQcfg},
    {QRIX_QUEUE_ADPTV_QOS_TX_FEATURE_CFG, "egress CoSQ set", FwCosqCfgRequest::MIN_LENGTH, TxCfg},
    {QRIX_TIMED_TX_PACING_PROFILE_QCFG, "timed transmit pacing profile query", FW_HEADER_SIZE, TimedTxPacing, 5},
    {QRIX_DYNAMIC_CC_CFG, "dynamic congestion control", FwDynamicCcRequest::MIN_LENGTH, DynamicCc, 5},
};

void SeedOption(SimAdapter& a, uint16_t option, uint16_t port, uint16_t bits, uint64_t value) {
  SimOptionKey k;
  k.OptionNum = option;
  k.Dimensions = 1;
  k.Index[0] = port;
  SimOptionValue v;
  v.Bits = bits;
  v.Current.assign((bits + 7) / 8, 0);
  for (size_t i = 0; i < v.Current.size(); ++i) v.Current[i] = uint8_t(value >> (8 * i));
  v.Default = v.Current;
  a.Options[k] = std::move(v);
}

}  // namespace

std::span<const FwRequestRow> FwQosRequests() { return kRows; }

void FwDcbxAppAnswer(FwExchange& ex) {
  namespace T = FwDcbxAppTable;
  const size_t length = Get(ex.Request, FwStructuredDataRequest::DATA_LEN);
  if (length < T::HEADER) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const size_t port = ex.Function().Port;
  const SimTable& apps = ex.Adapter->Tables[QosAppTable(port)];
  const size_t fits = (length - T::HEADER) / T::ENTRY_LENGTH;
  std::vector<uint8_t> table(length, 0);
  Put(table, T::STRUCTURE_ID, T::ID);
  // The header may announce more entries than the buffer holds (dcbx_count).
  Put(table, T::COUNT, Qos(ex).Get(port, "dcbx_count", apps.Rows.size()));
  for (size_t i = 0; i < apps.Rows.size() && i < fits; ++i) {
    const size_t at = T::HEADER + i * T::ENTRY_LENGTH;
    const uint64_t protocol = apps.Get(i, "protocol");
    table[at] = uint8_t(protocol >> 8);
    table[at + 1] = uint8_t(protocol);
    table[at + 2] = uint8_t(apps.Get(i, "selector"));
    table[at + 3] = uint8_t(apps.Get(i, "priority"));
  }
  ex.RespondWithHostData(table);
}

void SimSeedQos(SimAdapter& a) {
  SimTable& t = a.Tables[QOS_TABLE];
  // Priorities 0-2 on TC 0, 3 (RoCE, PFC) on TC 1, 4-5 on TC 2, 6-7 on TC 3.
  static constexpr uint8_t kPriQueue[8] = {0, 0, 0, 1, 2, 2, 3, 3};
  static constexpr uint8_t kWeight[4] = {10, 50, 20, 20};
  static constexpr uint32_t kMaxBw[4] = {10000, 10000, 10000, 5000};  // hundredths of a percent: TC 3 at 50%
  for (size_t port = 0; port < a.PortCount(); ++port) {
    t.Set(port, "max_queues", 4);
    for (size_t i = 0; i < 4; ++i) {
      t.Set(port, Col("qid", i), i);
      t.Set(port, Col("prof", i), i == 1 ? SERVICE_PROFILE_LOSSLESS : 0);
      t.Set(port, BwCol(i, "qid"), i);
      t.Set(port, BwCol(i, "max"), kMaxBw[i]);
      t.Set(port, BwCol(i, "tsa"), 1);
      t.Set(port, BwCol(i, "weight"), kWeight[i]);
    }
    for (size_t p = 0; p < 8; ++p) t.Set(port, Col("pri", p), kPriQueue[p]);
    t.Set(port, "pfc", 1u << 3);
    t.Set(port, "roce", 1);
    t.Set(port, "rx_state", 0x0F);
    t.Set(port, "rx_mode", 0x02);
    t.Set(port, "tx_state", 0x0F);
    t.Set(port, "pacing_capable", a.Generation >= 6 ? 1 : 0);
    t.Set(port, "pacing_profile", 1);
    SimTable& dscp = a.Tables[QosDscpTable(port)];
    static constexpr uint8_t kDscp[][2] = {{24, 3}, {26, 3}, {46, 5}, {48, 6}};
    for (size_t i = 0; i < std::size(kDscp); ++i) {
      dscp.Set(i, "dscp", kDscp[i][0]);
      dscp.Set(i, "mask", 63);
      dscp.Set(i, "pri", kDscp[i][1]);
    }
    // RoCE v2 on its UDP port and RoCE v1 by its Ethertype, both on priority 3.
    SimTable& apps = a.Tables[QosAppTable(port)];
    apps.Set(0, "protocol", 4791);
    apps.Set(0, "selector", 3);
    apps.Set(0, "priority", 3);
    apps.Set(1, "protocol", 0x8915);
    apps.Set(1, "selector", 1);
    apps.Set(1, "priority", 3);
    // The persistent CoSQ parameters match the running ones.
    SeedOption(a, 821, uint16_t(port), 8, 0x0F);
    SeedOption(a, 822, uint16_t(port), 8, 0x0F);
    SeedOption(a, 847, uint16_t(port), 8, 0x02);
    SeedOption(a, 848, uint16_t(port), 1, 1);
    // Congestion control: a tuned round trip and initial rate.
    if (a.Generation >= 5) {
      SeedOption(a, 1454, uint16_t(port), 10, 16);
      SeedOption(a, 1433, uint16_t(port), 14, 1024);
    }
  }
}

}  // namespace sim
