#pragma once
// The link requests of a port beyond its PHY state (port_phy.h): the PHY configuration (state,
// speed, FEC, link training, precoding), the MAC loopback, media auto detect, the port module
// event log, the sideband pins, VDM, TX FIR coefficients, FEC data recording (FDR) and the SerDes
// DSC dump. Decoded records in, decoded records out; nothing here prints.
#include <cstdint>
#include <string>
#include <vector>

// ---- PHY configuration ----

// One QRIX_PORT_PHY_CFG (QrixPortPhyCfgRequest has the flag and enable bits).
struct NicPortPhyCfg {
  uint32_t Flags = 0;
  uint32_t Enables = 0;
  uint16_t Port = 0;
  uint16_t ForceLinkSpeed = 0;
  uint8_t AutoMode = 0;
  uint16_t AutoLinkSpeedMask = 0;
  uint16_t ForcePam4LinkSpeed = 0;
  uint16_t ForceLinkSpeeds2 = 0;
  uint16_t AutoLinkSpeeds2Mask = 0;
};
uint32_t niciPortPhyCfg(uint32_t handle, const NicPortPhyCfg& cfg);

// The MAC loopback of the port (QRIX_PORT_MAC_QCFG).
uint32_t niciPortMacLoopback(uint32_t handle, uint16_t port, uint8_t* loopback);

struct NicMadState {
  uint64_t Attempted = 0;  // bit n: state n was tried
  uint8_t Mode = 0;        // 0 disabled (forced speed), 1 autonegotiation only, 2 with auto detect
  uint8_t State = 0;
};
uint32_t niciPortMadState(uint32_t handle, uint16_t port, NicMadState* state);

// The port module event log of the caller's port, at most 8191 characters of text.
uint32_t niciPortPmEventLog(uint32_t handle, std::string* text);

// The sideband pins: which the port has and their state (QrixSfpSidebandQcfgResponse bits).
uint32_t niciSfpSidebandQcfg(uint32_t handle, uint16_t port, uint32_t* supported, uint32_t* state);

// ---- VDM ----

uint32_t niciVdmCfg(uint32_t handle, uint32_t samplePeriod, uint8_t enables, uint8_t flags);
uint32_t niciVdmQcfg(uint32_t handle, uint32_t* samplePeriod, uint8_t* flags);

struct NicVdmStats {
  std::vector<uint8_t> Data;  // what the firmware wrote (two bytes per observable)
  uint16_t FineInterval = 0;  // 0.1 ms
  uint32_t Timestamp = 0;     // ms
  uint32_t SampleNumber = 0;
};
// One read of samples or descriptors (QrixPortVdmQstatsRequest::TYPE_...) into a buffer of
// `size` bytes (at most 512); the data length the firmware reports is held to that buffer.
uint32_t niciVdmQstats(uint32_t handle, uint8_t type, uint16_t size, NicVdmStats* stats);

// ---- TX FIR ----

constexpr uint32_t NIC_TX_FIR_COEFFICIENTS = 8;
uint32_t niciTxFirSet(uint32_t handle, uint8_t modulation, uint8_t laneMask, const int16_t (&c)[NIC_TX_FIR_COEFFICIENTS]);
uint32_t niciTxFirGet(uint32_t handle, uint8_t modulation, uint8_t lane, int16_t (&c)[NIC_TX_FIR_COEFFICIENTS]);

// ---- FEC data recording ----

struct NicFdrCycle {
  uint64_t Uncorrected = 0;
  uint64_t Corrected = 0;
  uint64_t SymbolErrors = 0;
  uint64_t Histogram[17] = {};  // codewords by number of symbol errors
};
struct NicFdrCounters {
  uint64_t StartNs = 0;  // 36-bit nanosecond times
  uint64_t EndNs = 0;
  NicFdrCycle Accumulated;
  NicFdrCycle Last;
};
// Sends the FDR operation (QrixPortFdrStatsRequest::OP_...) for the caller's port (its id from
// QRIX_FUNC_QCAPS); counters (may be null for the other operations) receive a read.
uint32_t niciGetPortStats(uint32_t handle, uint8_t operation, NicFdrCounters* counters);

// ---- DSC dump ----

constexpr uint16_t NIC_DSC_ALL_LEVELS = 0xFFFF;
constexpr uint16_t NIC_DSC_MAX_LEVEL = 12;
// Where the dump goes: complete levels only, in level order.
class NicDscSink {
 public:
  virtual ~NicDscSink() = default;
  virtual bool Write(const uint8_t* bytes, size_t length) = 0;
};
struct NicDscLevelFailure {
  uint16_t Level;
  uint32_t Status;
};
struct NicDscOutcome {
  std::vector<uint16_t> Collected;            // levels written to the sink
  std::vector<NicDscLevelFailure> Failures;   // levels that could not be collected
  uint64_t Bytes = 0;
  bool WriteFailed = false;                   // the sink refused bytes: the run stopped there
};
// The message steps: the start says whether data is there and its total length; a retrieve
// copies up to `size` bytes from `offset` and returns the chunk length.
uint32_t nicStartDscDump(uint32_t handle, uint16_t port, uint16_t lane, uint16_t level, uint8_t* flags,
                         uint32_t* totalLength);
uint32_t nicRetrieveDscDump(uint32_t handle, uint16_t port, uint16_t lane, uint16_t level, uint32_t offset,
                            uint16_t flags, std::vector<uint8_t>* buffer, uint16_t size, uint32_t* chunk);
// Dumps one level (0..12) or every level (NIC_DSC_ALL_LEVELS) of the lane. Each level is gathered
// whole before it reaches the sink, so a level that fails part way leaves nothing of itself; with
// every level a failed level is recorded and the next one is tried. The status is 0 when every
// level asked for was collected, else the status of the first failure.
uint32_t niciDscDump(uint32_t handle, uint16_t lane, uint16_t level, NicDscSink* sink, NicDscOutcome* outcome);
