#pragma once
// The PHY configuration of one port (QRIX_PORT_PHY_QCFG) as a decoded record, and the names of the
// speeds it supports. Option rules and the link command read the same record.
#include <cstdint>
#include <string>
#include <vector>

struct NicPortPhyConfig {
  uint8_t LinkState = 0;         // 0 down, 1 down with cable, 2 up, 3/4 no signal/lock, other no cable
  uint8_t SignalMode = 0;        // 0 NRZ, 1 PAM4-56, 2 PAM4-112
  uint8_t ActiveFec = 0;         // 1 CL74 ... 6 RS272 2xN, 15 none
  uint16_t LinkSpeed = 0;        // units of 100 Mbit/s
  uint8_t Pause = 0;             // 1 Tx, 2 Rx
  uint16_t SupportedSpeeds = 0;  // legacy mask
  uint16_t ForceLinkSpeed = 0;   // legacy form
  uint8_t AutoMode = 0;          // 1 to 4: autonegotiation on
  uint8_t AutoPause = 0;
  uint8_t PhyLoopback = 0;       // 1 local, 2 remote, 3 external
  uint8_t ModuleStatus = 0;
  uint32_t Preemphasis = 0;
  uint8_t MediaType = 0;         // 1 twisted pair
  uint8_t XcvrPkgType = 0;       // 1 internal
  uint16_t FecConfig = 0;        // supported/enabled bits
  uint8_t OptionFlags = 0;       // bit 2: the speeds2 mask is the one in use (QrixPortPhyQcfgResponse)
  uint8_t SupportedPam4Speeds = 0;
  uint8_t LinkDownReason = 0;    // 1 remote fault, 2 forced down by the OTP speed limit
  uint16_t SupportedSpeeds2 = 0;
  uint16_t ForceLinkSpeeds2 = 0;
  uint8_t ActiveLanes = 0;
  uint8_t FecLanes = 0;          // lanes with a FEC symbol error count (at most 8 are kept)
  uint32_t FecSymbolErrors[8] = {};
};

constexpr uint16_t NIC_PORT_OWN = 0xFFFF;  // the port of the function the request goes to

// Reads the configuration of the port (an index of the adapter's ports, or NIC_PORT_OWN).
uint32_t nicGetPortPhyConfig(uint32_t handle, uint16_t port, NicPortPhyConfig* config);

// The supported speeds by name ("1G", "25G", "100G_PAM4", ...): from the speeds2 mask when the
// port reports that form, else from the legacy and PAM4 masks. The names are those of the link
// speed options' values.
std::vector<std::string> nicPortSupportedSpeedNames(const NicPortPhyConfig& config);
