#pragma once
// The PHY configuration of one port (QRIX_PORT_PHY_QCFG) as a decoded record, and the names of the
// speeds it supports. Option rules and the link command read the same record.
#include <cstdint>
#include <string>
#include <vector>

struct NicPortPhyConfig {
  uint8_t LinkState = 0;         // 0 down, 1 down with cable, 2 up
  uint16_t LinkSpeed = 0;        // units of 100 Mbit/s
  uint16_t SupportedSpeeds = 0;  // legacy mask
  uint8_t ModuleStatus = 0;
  uint8_t MediaType = 0;         // 1 twisted pair
  uint8_t OptionFlags = 0;       // bit 2: the speeds2 mask is the one in use
  uint8_t SupportedPam4Speeds = 0;
  uint16_t SupportedSpeeds2 = 0;
};

constexpr uint16_t NIC_PORT_OWN = 0xFFFF;  // the port of the function the request goes to

// Reads the configuration of the port (an index of the adapter's ports, or NIC_PORT_OWN).
uint32_t nicGetPortPhyConfig(uint32_t handle, uint16_t port, NicPortPhyConfig* config);

// The supported speeds by name ("1G", "25G", "100G_PAM4", ...): from the speeds2 mask when the
// port reports that form, else from the legacy and PAM4 masks. The names are those of the link
// speed options' values.
std::vector<std::string> nicPortSupportedSpeedNames(const NicPortPhyConfig& config);
