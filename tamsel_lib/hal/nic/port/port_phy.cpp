// The PHY configuration of one port (see port_phy.h).
#include "tamsel_lib/hal/nic/port/port_phy.h"

#include <algorithm>

#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

struct SpeedBit {
  uint32_t Bit;
  const char* Name;
};

const SpeedBit kSpeeds2[] = {
    {1u << 0, "1G"},          {1u << 1, "10G"},          {1u << 2, "25G"},           {1u << 3, "40G"},
    {1u << 4, "50G"},         {1u << 5, "100G"},         {1u << 6, "50G_PAM4"},      {1u << 7, "100G_PAM4"},
    {1u << 8, "200G_PAM4"},   {1u << 9, "400G_PAM4"},    {1u << 10, "100G_PAM4_112"}, {1u << 11, "200G_PAM4_112"},
    {1u << 12, "400G_PAM4_112"}, {1u << 13, "800G_PAM4_112"},
};
const SpeedBit kLegacy[] = {{0x0008, "1G"}, {0x0040, "10G"}, {0x0100, "25G"},
                            {0x0200, "40G"}, {0x0400, "50G"}, {0x0800, "100G"}};
const SpeedBit kPam4[] = {{0x1, "50G_PAM4"}, {0x2, "100G_PAM4"}, {0x4, "200G_PAM4"}};
// Listed after the PAM4 speeds.
const SpeedBit kLegacySlow[] = {{0x0020, "2.5G"}, {0x0002, "100M"}};

template <size_t N>
void Add(const SpeedBit (&table)[N], uint32_t mask, std::vector<std::string>* names) {
  for (const SpeedBit& s : table)
    if (mask & s.Bit) names->push_back(s.Name);
}

}  // namespace

uint32_t nicGetPortPhyConfig(uint32_t handle, uint16_t port, NicPortPhyConfig* config) {
  namespace R = QrixPortPhyQcfgResponse;
  QrixExchange ex(handle, QRIX_PORT_PHY_QCFG, QrixPortPhyQcfgRequest::SIZE, R::SIZE);
  ex.Put(QrixPortPhyQcfgRequest::PORT_ID, port);
  if (uint32_t status = ex.Send()) return status;
  // Every field of the answer is read, up to the FEC lane count at its end.
  if (!ex.Require(QrixLastField(R::FIELDS))) return ex.ReadStatus();
  const ConstByteSpan r = ex.Resp();
  *config = {};
  config->LinkState = uint8_t(QrixGet(r, R::LINK));
  const uint8_t signalFec = uint8_t(QrixGet(r, R::SIGNAL_FEC));
  config->SignalMode = signalFec & 0x0F;
  config->ActiveFec = signalFec >> 4;
  config->LinkSpeed = uint16_t(QrixGet(r, R::LINK_SPEED));
  config->Pause = uint8_t(QrixGet(r, R::PAUSE));
  config->SupportedSpeeds = uint16_t(QrixGet(r, R::SUPPORT_SPEEDS));
  config->ForceLinkSpeed = uint16_t(QrixGet(r, R::FORCE_LINK_SPEED));
  config->AutoMode = uint8_t(QrixGet(r, R::AUTO_MODE));
  config->AutoPause = uint8_t(QrixGet(r, R::AUTO_PAUSE));
  config->PhyLoopback = uint8_t(QrixGet(r, R::PHY_LOOPBACK));
  config->ModuleStatus = uint8_t(QrixGet(r, R::MODULE_STATUS));
  config->Preemphasis = uint32_t(QrixGet(r, R::PREEMPHASIS));
  config->MediaType = uint8_t(QrixGet(r, R::MEDIA_TYPE));
  config->XcvrPkgType = uint8_t(QrixGet(r, R::XCVR_PKG_TYPE));
  config->FecConfig = uint16_t(QrixGet(r, R::FEC_CFG));
  config->OptionFlags = uint8_t(QrixGet(r, R::OPTION_FLAGS));
  config->SupportedPam4Speeds = uint8_t(QrixGet(r, R::SUPPORT_PAM4_SPEEDS));
  config->LinkDownReason = uint8_t(QrixGet(r, R::LINK_DOWN_REASON));
  config->SupportedSpeeds2 = uint16_t(QrixGet(r, R::SUPPORT_SPEEDS2));
  config->ForceLinkSpeeds2 = uint16_t(QrixGet(r, R::FORCE_LINK_SPEEDS2));
  config->ActiveLanes = uint8_t(QrixGet(r, R::ACTIVE_LANES));
  // The firmware may announce more lanes than the message has counts for.
  config->FecLanes = uint8_t(std::min<uint64_t>(QrixGet(r, R::FEC_LANES), R::FEC_SYMBOL_ERROR_LANES));
  for (size_t i = 0; i < R::FEC_SYMBOL_ERROR_LANES; ++i)
    config->FecSymbolErrors[i] = LeGet32(r, R::FEC_SYMBOL_ERRORS.Offset + 4 * i);
  return 0;
}

std::vector<std::string> nicPortSupportedSpeedNames(const NicPortPhyConfig& c) {
  std::vector<std::string> names;
  if (c.OptionFlags & QrixPortPhyQcfgResponse::OPTION_FLAGS_SPEEDS2) {
    Add(kSpeeds2, c.SupportedSpeeds2, &names);
    return names;
  }
  Add(kLegacy, c.SupportedSpeeds, &names);
  Add(kPam4, c.SupportedPam4Speeds, &names);
  Add(kLegacySlow, c.SupportedSpeeds, &names);
  return names;
}
