// The supported speed names of a port's PHY configuration, in both mask forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/port/port_phy.h"

namespace {

std::string Names(const NicPortPhyConfig& c) {
  std::string s;
  for (const std::string& n : nicPortSupportedSpeedNames(c)) s += (s.empty() ? "" : ",") + n;
  return s;
}

TEST(PortPhy, SupportedSpeedNames) {
  struct Case {
    uint16_t Legacy;
    uint8_t Pam4;
    uint16_t Speeds2;
    uint8_t OptionFlags;
    const char* Names;
  } const kCases[] = {
      // Legacy form: the NRZ speeds, then PAM4, then 2.5G and 100M; the speeds2 mask is ignored.
      {0x0FFF, 0x07, 0x3FFF, 0x00, "1G,10G,25G,40G,50G,100G,50G_PAM4,100G_PAM4,200G_PAM4,2.5G,100M"},
      {0x006A, 0x00, 0x0000, 0x01, "1G,10G,2.5G,100M"},
      // Speeds2 form (option flag 0x04): only its own mask counts.
      {0x0FFF, 0x07, 0x3FFF, 0x04,
       "1G,10G,25G,40G,50G,100G,50G_PAM4,100G_PAM4,200G_PAM4,400G_PAM4,100G_PAM4_112,200G_PAM4_112,400G_PAM4_112,"
       "800G_PAM4_112"},
      {0x0FFF, 0x07, 0xC000, 0x04, ""},  // bits above 13 name nothing
  };
  for (const Case& c : kCases) {
    NicPortPhyConfig phy;
    phy.SupportedSpeeds = c.Legacy;
    phy.SupportedPam4Speeds = c.Pam4;
    phy.SupportedSpeeds2 = c.Speeds2;
    phy.OptionFlags = c.OptionFlags;
    EXPECT_EQ(c.Names, Names(phy)) << c.Legacy << " " << int(c.OptionFlags);
  }
}

}  // namespace
