#pragma once
// QoS of one port as the firmware holds it: the DCB parameters (IEEE 802.1Qaz ETS, PFC and the
// application priority table) gathered from the queue queries, the per-TC rate limits, the
// ingress and egress CoSQ parameters at run time or in NVM, and the timed transmit pacing
// profile. Decoded records only; nothing here prints.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/nvm_option_ids.h"
#include "tamsel_lib/hal/nic/qos/qos_messages.h"

constexpr uint8_t NIC_IEEE_TSA_STRICT = 0;
constexpr uint8_t NIC_IEEE_TSA_ETS = 2;

// The ETS record the DCB display is built from.
struct NicIeeeEts {
  uint8_t Willing = 0;
  uint8_t TcCount = 0;  // the port's configurable queues
  uint8_t Cbs = 0;
  uint8_t TcTxBandwidth[8] = {};
  uint8_t TcRxBandwidth[8] = {};
  uint8_t TcTsa[8] = {};  // NIC_IEEE_TSA_...
  uint8_t PrioTc[8] = {};
};

struct NicIeeePfc {
  uint8_t PfcCap = 0;
  uint8_t PfcEnable = 0;  // bit n: PFC on priority n
};

// Application selectors.
constexpr uint8_t NIC_DCB_APP_SEL_ETHERTYPE = 1;
constexpr uint8_t NIC_DCB_APP_SEL_TCP = 2;
constexpr uint8_t NIC_DCB_APP_SEL_UDP = 3;
constexpr uint8_t NIC_DCB_APP_SEL_ANY_PORT = 4;
constexpr uint8_t NIC_DCB_APP_SEL_DSCP = 5;
constexpr uint8_t NIC_DCB_APP_SEL_MPLS = 6;
constexpr size_t NIC_DCB_MAX_APPS = 128;

struct NicDcbApp {
  uint16_t Protocol = 0;
  uint8_t Selector = 0;
  uint8_t Priority = 0;
};

struct NicDcbParams {
  NicIeeeEts Ets;
  NicIeeePfc Pfc;
  std::vector<NicDcbApp> Apps;  // at most NIC_DCB_MAX_APPS
};

// One entry of the queue bandwidth query.
struct NicCos2BwEntry {
  uint8_t QueueId = 0;
  uint32_t MinBw = 0;
  uint32_t MaxBw = 0;
  uint8_t Tsa = 0;
  uint8_t PriLvl = 0;
  uint8_t BwWeight = 0;
};

// The port the handle's function serves (QRIX_FUNC_QCAPS).
uint32_t nicDCBGetPortIdx(uint32_t handle, uint16_t* port);

// Gathers the DCB parameters; the application table (DSCP entries, then the DCBX application
// structure) only when withApps is set. A failed DSCP or DCBX query only leaves those entries out.
uint32_t niciGetIEEQRIXCmd(uint32_t handle, bool withApps, NicDcbParams* params);

// The queue of each priority, and the eight queue bandwidth entries.
uint32_t niciQosQueryPri2Cos(uint32_t handle, uint16_t port, uint8_t (&queueIds)[8]);
uint32_t niciQosQueryCos2Bw(uint32_t handle, uint16_t port, NicCos2BwEntry (&entries)[8]);

// The rate limit of TC 0 to 7 in percent: the maximum bandwidth of the queue of the first
// priority in that TC (0 when none).
uint32_t niciQosTcRateLimits(uint32_t handle, const NicIeeeEts& ets, uint32_t (&rates)[8]);

// Whether the host may configure ETS (QRIX_FUNC_QCFG flags).
uint32_t niciQosEtsConfigurable(uint32_t handle, bool* configurable);

// ---- CoSQ ----
constexpr uint8_t NIC_COSQ_VALID_STATE = 0x01;
constexpr uint8_t NIC_COSQ_VALID_MODE = 0x02;
constexpr uint8_t NIC_COSQ_INGRESS = 0;
constexpr uint8_t NIC_COSQ_EGRESS = 1;

// NVM options of the persistent CoSQ parameters: NVM_OPT_RX_COSQ_ENABLE, NVM_OPT_TX_COSQ_ENABLE,
// NVM_OPT_COSQ_MODE and NVM_OPT_COSQ_MODE_VALID of the catalogue.

// Run-time refusals of a CoSQ set: base + the firmware's cmd_err (2 to 9).
constexpr uint32_t TAMSEL_QOS_INGRESS_REFUSAL_BASE = 0x0B00C000;
constexpr uint32_t TAMSEL_QOS_EGRESS_REFUSAL_BASE = 0x0B00C008;
constexpr uint8_t QOS_COSQ_FIRST_REFUSAL = 2;
constexpr uint8_t QOS_COSQ_LAST_REFUSAL = 9;

struct NicCosqParams {
  uint8_t Valid = 0;       // NIC_COSQ_VALID_...
  uint8_t State = 0;       // bit n: traffic class n enabled
  uint8_t Mode = 0;        // bit n: traffic class n lossless (ingress)
  uint8_t Persistent = 0;  // the NVM copy instead of the run-time state
  uint8_t Direction = NIC_COSQ_INGRESS;
};

// How a persistent set that failed part way left the NVM copy.
struct NicCosqSetOutcome {
  bool PartlyWritten = false;  // some options were written before the failure
  bool RestoreFailed = false;  // and at least one of them could not be put back
};

// State and (ingress) mode of the run-time state or of the NVM copy.
uint32_t niciGetAdptvQoSFTRParams(uint32_t handle, NicCosqParams* params);
// Sets them. The state must fit the queues the hardware can configure; a persistent set writes
// every option before one flush, and a failure part way puts the options already written back.
uint32_t niciSetAdptvQoSFTRParams(uint32_t handle, const NicCosqParams& params, NicCosqSetOutcome* outcome = nullptr);

// ---- Timed transmit pacing ----
// Whether the firmware offers the profile (QRIX_FUNC_QCAPS flags_ext2 bit 29).
uint32_t niciTimedTxPacingSupported(uint32_t handle, bool* supported);
// The 16-byte answer of the profile query into out (at least 16 bytes).
uint32_t niciQueryTTXPacingRateProfile(uint32_t handle, uint8_t* out, size_t outSize);
