#pragma once
// Queue, DCB and CoSQ requests as the program sees them: the port's queue configuration, the
// PFC, priority-to-queue and queue bandwidth queries, the DSCP table, the DCBX application
// structure, the queue capabilities, the ingress and egress CoSQ query and set, and the timed
// transmit pacing profile. Each layout is declared once, as named fields.
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// ---- Request types of this area (their rows: qos/qos_requests.cpp). ----
constexpr uint16_t QRIX_QUEUE_QPORTCFG = 0x0030;
constexpr uint16_t QRIX_QUEUE_PFCENABLE_QCFG = 0x0035;
constexpr uint16_t QRIX_QUEUE_PRI2COS_QCFG = 0x0037;
constexpr uint16_t QRIX_QUEUE_COS2BW_QCFG = 0x0039;
constexpr uint16_t QRIX_QUEUE_COS2BW_CFG = 0x003A;
constexpr uint16_t QRIX_QUEUE_DSCP2PRI_QCFG = 0x003C;
constexpr uint16_t QRIX_QUEUE_ADPTV_QOS_RX_FEATURE_QCFG = 0x0088;
constexpr uint16_t QRIX_QUEUE_ADPTV_QOS_RX_FEATURE_CFG = 0x0089;
constexpr uint16_t QRIX_QUEUE_ADPTV_QOS_TX_FEATURE_QCFG = 0x008A;
constexpr uint16_t QRIX_QUEUE_ADPTV_QOS_TX_FEATURE_CFG = 0x008B;
constexpr uint16_t QRIX_QUEUE_QCAPS = 0x008C;
constexpr uint16_t QRIX_TIMED_TX_PACING_PROFILE_QCFG = 0x01C3;

// QRIX_FUNC_QCAPS flags_ext2 (QrixFuncQcapsResponse::FLAGS_EXT2): timed transmit pacing.
constexpr uint32_t QRIX_FUNC_QCAPS_FLAGS_EXT2_TIMED_TX_PACING = 1u << 29;
// QRIX_FUNC_QCFG flags (QrixFuncQcfg::FLAGS): the host may configure ETS.
constexpr uint16_t QRIX_FUNC_QCFG_FLAGS_ETS_HOST_CONFIGURABLE = 0x0004;

constexpr size_t QOS_MAX_PRIORITIES = 8;
constexpr size_t QOS_MAX_QUEUES = 8;

// Port queue configuration query: the queues of the port and their service profiles.
namespace QrixQueueQportcfgRequest {
inline constexpr QrixField PORT_ID{"port_id", 20, 2};
inline constexpr QrixField FIELDS[] = {PORT_ID};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixQueueQportcfgRequest

namespace QrixQueueQportcfgResponse {
inline constexpr QrixField MAX_CONFIGURABLE_QUEUES{"max_configurable_queues", 8, 1};
// Queue i: its id at 15 + 2i, its service profile at 16 + 2i.
inline constexpr QrixField QUEUES{"queue_id_service_profile", 15, 2 * QOS_MAX_QUEUES};
inline constexpr QrixField FIELDS[] = {MAX_CONFIGURABLE_QUEUES, QUEUES};
constexpr size_t SIZE = 168;
constexpr uint8_t SERVICE_PROFILE_LOSSY_ROCE_CNP = 2;  // shares its class with the queue before it
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixQueueQportcfgResponse

// PFC enable query: bit n, PFC on priority n.
namespace QrixQueuePfcenableQcfgRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField FIELDS[] = {PORT_ID};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixQueuePfcenableQcfgRequest

namespace QrixQueuePfcenableQcfgResponse {
inline constexpr QrixField FLAGS{"flags", 8, 1};
inline constexpr QrixField FIELDS[] = {FLAGS};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixQueuePfcenableQcfgResponse

// Priority-to-queue query.
namespace QrixQueuePri2cosQcfgRequest {
inline constexpr QrixField FLAGS{"flags", 16, 4};
inline constexpr QrixField PORT_ID{"port_id", 20, 1};
inline constexpr QrixField FIELDS[] = {FLAGS, PORT_ID};
constexpr size_t SIZE = 24;
constexpr uint32_t FLAGS_INGRESS = 2;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixQueuePri2cosQcfgRequest

namespace QrixQueuePri2cosQcfgResponse {
inline constexpr QrixField PRI_QUEUE_IDS{"pri_queue_ids", 8, QOS_MAX_PRIORITIES};  // priority 0 first
inline constexpr QrixField FIELDS[] = {PRI_QUEUE_IDS};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixQueuePri2cosQcfgResponse

// Queue bandwidth query: eight entries. Entry 0 has its queue id at 8 and its other fields from
// 12; entry k = 1..7 has its queue id at 11 + 12k and its fields from 12 + 12k.
namespace QrixQueueCos2bwQcfgRequest {
inline constexpr QrixField PORT_ID{"port_id", 16, 2};
inline constexpr QrixField FIELDS[] = {PORT_ID};
constexpr size_t SIZE = 24;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixQueueCos2bwQcfgRequest

namespace QrixQueueCos2bwQcfgResponse {
struct Entry {
  QrixField QueueId, MinBw, MaxBw, Tsa, PriLvl, BwWeight;
};
constexpr Entry EntryAt(size_t k) {
  const size_t base = 12 * k;
  return {{"queue_id", k == 0 ? size_t(8) : 11 + base, 1}, {"min_bw", 12 + base, 4}, {"max_bw", 16 + base, 4},
          {"tsa_assign", 20 + base, 1}, {"pri_lvl", 21 + base, 1}, {"bw_weight", 22 + base, 1}};
}
constexpr size_t SIZE = 112;
constexpr uint32_t BW_VALUE_MASK = 0x0FFFFFFF;  // bits 27-0; the rest is scale and unit
constexpr uint8_t TSA_SP = 0;                   // strict priority; anything else is ETS
static_assert(EntryAt(QOS_MAX_QUEUES - 1).BwWeight.End() <= SIZE);
inline constexpr QrixField FIELDS[] = {EntryAt(0).QueueId, EntryAt(0).MinBw, EntryAt(0).MaxBw, EntryAt(0).Tsa,
                                       EntryAt(0).PriLvl,  EntryAt(0).BwWeight, EntryAt(1).QueueId, EntryAt(7).BwWeight};
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixQueueCos2bwQcfgResponse

// QRIX_QUEUE_DSCP2PRI_QCFG: the DSCP table into a host buffer of 3-byte entries.
namespace QrixQueueDscp2priQcfgRequest {
inline constexpr QrixField HOST_ADDR{"dest_data_addr", 16, 8};
inline constexpr QrixField PORT_ID{"port_id", 24, 1};
inline constexpr QrixField BUFFER_SIZE{"dest_data_buffer_size", 26, 2};
inline constexpr QrixField FIELDS[] = {HOST_ADDR, PORT_ID, BUFFER_SIZE};
constexpr size_t SIZE = 32;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixQueueDscp2priQcfgRequest

namespace QrixQueueDscp2priQcfgResponse {
inline constexpr QrixField ENTRY_CNT{"entry_cnt", 8, 2};
inline constexpr QrixField FIELDS[] = {ENTRY_CNT};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixQueueDscp2priQcfgResponse

// One entry of the DSCP table.
namespace QrixDscp2priEntry {
inline constexpr QrixField DSCP{"dscp", 0, 1};
inline constexpr QrixField MASK{"mask", 1, 1};
inline constexpr QrixField PRI{"pri", 2, 1};
inline constexpr QrixField FIELDS[] = {DSCP, MASK, PRI};
constexpr size_t SIZE = 3;
constexpr size_t BUFFER_SIZE = 192;
constexpr size_t MAX_ENTRIES = BUFFER_SIZE / SIZE;
constexpr uint8_t MASK_EXACT = 63;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixDscp2priEntry

// The DCBX application table that QRIX_FW_GET_STRUCTURED_DATA returns for structure 0x0421
// (request layout: QrixGetStructuredDataRequest).
constexpr uint16_t QRIX_STRUCT_HDR_STRUCT_ID_DCBX_APP = 0x0421;
namespace QrixDcbxAppTable {
inline constexpr QrixField STRUCTURE_ID{"struct_id", 0, 2};
inline constexpr QrixField COUNT{"count", 5, 1};
inline constexpr QrixField FIELDS[] = {STRUCTURE_ID, COUNT};
constexpr size_t HEADER_SIZE = 16;
constexpr size_t SIZE = 80;
constexpr uint16_t SUBTYPE_HOST_OPERATIONAL = 0x0300;
static_assert(QrixFieldsFit(FIELDS, HEADER_SIZE));
}  // namespace QrixDcbxAppTable

namespace QrixDcbxAppEntry {
inline constexpr QrixField PROTOCOL_ID{"protocol_id", 0, 2};  // big-endian
inline constexpr QrixField SELECTOR{"protocol_selector", 2, 1};
inline constexpr QrixField PRIORITY{"priority", 3, 1};
inline constexpr QrixField FIELDS[] = {PROTOCOL_ID, SELECTOR, PRIORITY};
constexpr size_t SIZE = 8;
constexpr size_t MAX_ENTRIES = (QrixDcbxAppTable::SIZE - QrixDcbxAppTable::HEADER_SIZE) / SIZE;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixDcbxAppEntry

// Queue capabilities query (the request is the bare header).
namespace QrixQueueQcapsResponse {
inline constexpr QrixField MAX_CONFIGURABLE_QUEUES{"max_configurable_queues", 16, 1};
inline constexpr QrixField FIELDS[] = {MAX_CONFIGURABLE_QUEUES};
constexpr size_t SIZE = 32;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixQueueQcapsResponse

// Ingress (receive side) CoSQ query and set.
namespace QrixAdptvQosRxFeatureQcfgResponse {
inline constexpr QrixField STATE{"enable_state", 8, 1};  // bit n: traffic class n enabled
inline constexpr QrixField MODE{"mode", 9, 1};           // bit n: traffic class n lossless
inline constexpr QrixField FIELDS[] = {STATE, MODE};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixAdptvQosRxFeatureQcfgResponse

namespace QrixAdptvQosRxFeatureCfgRequest {
inline constexpr QrixField ENABLES{"enables", 16, 4};
inline constexpr QrixField STATE{"enable_state", 20, 1};
inline constexpr QrixField MODE{"mode", 21, 1};
inline constexpr QrixField FIELDS[] = {ENABLES, STATE, MODE};
constexpr size_t SIZE = 24;
constexpr uint32_t ENABLES_STATE = 1u << 0;
constexpr uint32_t ENABLES_MODE = 1u << 1;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixAdptvQosRxFeatureCfgRequest

// Egress (transmit side) CoSQ query and set.
namespace QrixAdptvQosTxFeatureQcfgResponse {
inline constexpr QrixField STATE{"enable_state", 8, 1};
inline constexpr QrixField FIELDS[] = {STATE};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixAdptvQosTxFeatureQcfgResponse

namespace QrixAdptvQosTxFeatureCfgRequest {
inline constexpr QrixField ENABLES{"enables", 16, 4};
inline constexpr QrixField STATE{"enable_state", 20, 1};
inline constexpr QrixField FIELDS[] = {ENABLES, STATE};
constexpr size_t SIZE = 24;
constexpr uint32_t ENABLES_STATE = 1u << 0;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixAdptvQosTxFeatureCfgRequest

// Timed transmit pacing rate profile query.
namespace QrixTimedTxPacingProfileQcfgRequest {
constexpr size_t SIZE = 24;
}  // namespace QrixTimedTxPacingProfileQcfgRequest

namespace QrixTimedTxPacingProfileQcfgResponse {
inline constexpr QrixField PROFILE{"profile", 10, 1};  // 0 60 Mbps, 1 50 Gbps
inline constexpr QrixField FIELDS[] = {PROFILE};
constexpr size_t SIZE = 16;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixTimedTxPacingProfileQcfgResponse
