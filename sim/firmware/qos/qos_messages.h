#pragma once
// The simulated firmware's view of the queue and DCB requests, the CoSQ query and set, the
// timed transmit pacing profile and the dynamic congestion control request.
#include <cstddef>
#include <cstdint>

#include "sim/firmware/channel/channel_messages.h"

namespace sim {

inline constexpr uint16_t QRIX_QUEUE_QPORTCFG = 0x0030;
inline constexpr uint16_t QRIX_QUEUE_PFCENABLE_QCFG = 0x0035;
inline constexpr uint16_t QRIX_QUEUE_PRI2COS_QCFG = 0x0037;
inline constexpr uint16_t QRIX_QUEUE_COS2BW_QCFG = 0x0039;
inline constexpr uint16_t QRIX_QUEUE_DSCP2PRI_QCFG = 0x003C;
inline constexpr uint16_t QRIX_QUEUE_ADPTV_QOS_RX_FEATURE_QCFG = 0x0088;
inline constexpr uint16_t QRIX_QUEUE_ADPTV_QOS_RX_FEATURE_CFG = 0x0089;
inline constexpr uint16_t QRIX_QUEUE_ADPTV_QOS_TX_FEATURE_QCFG = 0x008A;
inline constexpr uint16_t QRIX_QUEUE_ADPTV_QOS_TX_FEATURE_CFG = 0x008B;
inline constexpr uint16_t QRIX_QUEUE_QCAPS = 0x008C;
inline constexpr uint16_t QRIX_TIMED_TX_PACING_PROFILE_QCFG = 0x01C3;
inline constexpr uint16_t QRIX_DYNAMIC_CC_CFG = 0x025E;

namespace FwQueueQportcfgRequest {
inline constexpr FwField PORT_ID{"port_id", 20, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwQueueQportcfgRequest

namespace FwQueueQportcfgResponse {
inline constexpr FwField MAX_CONFIGURABLE_QUEUES{"max_configurable_queues", 8, 1};
inline constexpr FwField QUEUES{"queue_id_service_profile", 15, 16};
inline constexpr size_t QUEUE_ID_0 = 15;         // queue i: id at 15 + 2i
inline constexpr size_t SERVICE_PROFILE_0 = 16;  // and its service profile at 16 + 2i
inline constexpr FwField FIELDS[] = {MAX_CONFIGURABLE_QUEUES, QUEUES};
inline constexpr size_t LENGTH = 168;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwQueueQportcfgResponse

// 0x0035 and 0x0039 name the port at 16.
namespace FwQueuePortRequest {
inline constexpr FwField PORT_ID{"port_id", 16, 2};
inline constexpr FwField FIELDS[] = {PORT_ID};
inline constexpr size_t MIN_LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwQueuePortRequest

namespace FwQueuePfcenableQcfgResponse {
inline constexpr FwField FLAGS{"flags", 8, 1};
inline constexpr FwField FIELDS[] = {FLAGS};
inline constexpr size_t LENGTH = 16;
}  // namespace FwQueuePfcenableQcfgResponse

namespace FwQueuePri2cosQcfgRequest {
inline constexpr FwField FLAGS{"flags", 16, 4};
inline constexpr FwField PORT_ID{"port_id", 20, 1};
inline constexpr FwField FIELDS[] = {FLAGS, PORT_ID};
inline constexpr size_t MIN_LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwQueuePri2cosQcfgRequest

namespace FwQueuePri2cosQcfgResponse {
inline constexpr size_t PRI0_QUEUE_ID = 8;  // priorities 0 to 7, one byte each
inline constexpr size_t LENGTH = 24;
}  // namespace FwQueuePri2cosQcfgResponse

// Eight entries: entry 0's queue id at 8, entry k's (k >= 1) at 11 + 12k; the rest of entry k
// from 12 + 12k: min u32, max u32, tsa u8, priority level u8, weight u8.
namespace FwQueueCos2bwQcfgResponse {
inline constexpr size_t QUEUE_ID_0 = 8;
inline constexpr size_t ENTRY_STRIDE = 12;
inline constexpr size_t QUEUE_ID_K = 11;
inline constexpr size_t MIN_BW = 12;
inline constexpr size_t MAX_BW = 16;
inline constexpr size_t TSA = 20;
inline constexpr size_t PRI_LVL = 21;
inline constexpr size_t BW_WEIGHT = 22;
inline constexpr size_t LENGTH = 112;
}  // namespace FwQueueCos2bwQcfgResponse

namespace FwQueueDscp2priQcfgRequest {
inline constexpr FwField HOST_ADDR{"dest_data_addr", 16, 8};
inline constexpr FwField PORT_ID{"port_id", 24, 1};
inline constexpr FwField BUFFER_SIZE{"dest_data_buffer_size", 26, 2};
inline constexpr FwField FIELDS[] = {HOST_ADDR, PORT_ID, BUFFER_SIZE};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwQueueDscp2priQcfgRequest

namespace FwQueueDscp2priQcfgResponse {
inline constexpr FwField ENTRY_CNT{"entry_cnt", 8, 2};
inline constexpr FwField FIELDS[] = {ENTRY_CNT};
inline constexpr size_t ENTRY_LENGTH = 3;  // dscp, mask, priority
inline constexpr size_t LENGTH = 16;
}  // namespace FwQueueDscp2priQcfgResponse

// Structure 0x0421 (QRIX_FW_GET_STRUCTURED_DATA): the DCBX application table.
namespace FwDcbxAppTable {
inline constexpr FwField STRUCTURE_ID{"struct_id", 0, 2};
inline constexpr FwField COUNT{"count", 5, 1};
inline constexpr size_t HEADER = 16;
inline constexpr size_t ENTRY_LENGTH = 8;  // protocol id u16 big-endian, selector, priority
inline constexpr uint16_t ID = 0x0421;
}  // namespace FwDcbxAppTable

namespace FwQueueQcapsResponse {
inline constexpr FwField MAX_CONFIGURABLE_QUEUES{"max_configurable_queues", 16, 1};
inline constexpr FwField FIELDS[] = {MAX_CONFIGURABLE_QUEUES};
inline constexpr size_t LENGTH = 32;
}  // namespace FwQueueQcapsResponse

namespace FwCosqQcfgResponse {
inline constexpr FwField STATE{"enable_state", 8, 1};
inline constexpr FwField MODE{"mode", 9, 1};  // ingress only
inline constexpr FwField FIELDS[] = {STATE, MODE};
inline constexpr size_t LENGTH = 16;
}  // namespace FwCosqQcfgResponse

namespace FwCosqCfgRequest {
inline constexpr FwField ENABLES{"enables", 16, 4};  // bit 0 state, bit 1 mode (ingress)
inline constexpr FwField STATE{"enable_state", 20, 1};
inline constexpr FwField MODE{"mode", 21, 1};
inline constexpr FwField FIELDS[] = {ENABLES, STATE, MODE};
inline constexpr size_t MIN_LENGTH = 24;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwCosqCfgRequest

namespace FwTimedTxPacingResponse {
inline constexpr FwField PROFILE{"profile", 10, 1};
inline constexpr FwField FIELDS[] = {PROFILE};
inline constexpr size_t LENGTH = 16;
}  // namespace FwTimedTxPacingResponse

// QRIX_FUNC_QCAPS flags_ext2 bit 29: the timed transmit pacing profile is offered.
inline constexpr uint32_t FW_QCAPS_EXT2_TIMED_TX_PACING = 1u << 29;

namespace FwDynamicCcRequest {
inline constexpr FwField ARGS{"args", 16, 40};
inline constexpr FwField ARG_LEN{"arg_len", 56, 4};
inline constexpr FwField CFG_LEN{"cfg_len", 60, 4};
inline constexpr FwField CFG_HOST_ADDR{"cfg_host_addr", 64, 8};
inline constexpr FwField FIELDS[] = {ARGS, ARG_LEN, CFG_LEN, CFG_HOST_ADDR};
inline constexpr size_t MIN_LENGTH = 72;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwDynamicCcRequest

}  // namespace sim
