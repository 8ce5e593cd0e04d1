// Decisions and decoders of the link command (see link_ops.h).
#include "commands/link/link_ops.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "commands/common/device_options.h"
#include "commands/common/zcl_device_list.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/module/module_memory.h"
#include "tamsel_lib/hal/nic/module/module_access.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/port/port_link.h"
#include "tamsel_lib/hal/nic/port/port_phy.h"
#include "tamsel_lib/hal/nic/port/port_stats.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"
#include "tamsel_lib/hal/nic/module/sff8472.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

using LSM = LinkSpeedMask;
// The fields are speed in Mb/s, a speed code, a support bit, a lane count and the mask the bit
// belongs to. A bit has meaning only together with its mask: 0x0008 is 1G in the Legacy mask but
// 40G over four lanes in the Second one. Rows of one speed must stay adjacent, because
// nicLinkChooseSpeed drops repeated speeds by comparing with the previous one. Within the Second
// rows, and within the Legacy and Pam4 rows together, a pair of speed and lanes occurs once.
const LinkSpeedRow kLinkSpeeds[23] = {
    {1000, 10, 0x0001, 1, LSM::Second},      {1000, 10, 0x0008, 1, LSM::Legacy},
    {10000, 100, 0x0002, 1, LSM::Second},    {10000, 100, 0x0040, 1, LSM::Legacy},
    {25000, 250, 0x0004, 1, LSM::Second},    {25000, 250, 0x0100, 1, LSM::Legacy},
    {40000, 400, 0x0008, 4, LSM::Second},    {40000, 400, 0x0200, 4, LSM::Legacy},
    {50000, 501, 0x0040, 1, LSM::Second},    {50000, 500, 0x0010, 2, LSM::Second},
    {50000, 500, 0x0400, 2, LSM::Legacy},    {50000, 500, 0x0001, 1, LSM::Pam4},
    {100000, 1002, 0x0400, 1, LSM::Second},  {100000, 1001, 0x0080, 2, LSM::Second},
    {100000, 1000, 0x0020, 4, LSM::Second},  {100000, 1000, 0x0800, 4, LSM::Legacy},
    {100000, 1000, 0x0002, 2, LSM::Pam4},    {200000, 2002, 0x0800, 2, LSM::Second},
    {200000, 2001, 0x0100, 4, LSM::Second},  {200000, 2000, 0x0004, 4, LSM::Pam4},
    {400000, 4002, 0x1000, 4, LSM::Second},  {400000, 4001, 0x0200, 8, LSM::Second},
    {800000, 8002, 0x2000, 8, LSM::Second},
};

namespace {

// This flag decides which set of fields in the PHY configuration is read: SupportedSpeeds2 and
// ForceLinkSpeeds2 when set, otherwise SupportedSpeeds, SupportedPam4Speeds and ForceLinkSpeed.
bool UsesSecondForm(const NicPortPhyConfig& phy) {
  return (phy.OptionFlags & QrixPortPhyQcfgResponse::OPTION_FLAGS_SPEEDS2) != 0;
}

// The two forms exclude each other. A device with the second form matches Second rows only, even
// if its older masks hold bits, and a device without it never matches a Second row. This keeps
// equal bit values of different masks apart.
bool RowSupported(const NicPortPhyConfig& phy, const LinkSpeedRow& row) {
  if (UsesSecondForm(phy)) return row.Mask == LSM::Second && (phy.SupportedSpeeds2 & row.Bit);
  if (row.Mask == LSM::Legacy) return phy.SupportedSpeeds & row.Bit;
  if (row.Mask == LSM::Pam4) return phy.SupportedPam4Speeds & row.Bit;
  return false;
}

// ---- Texts of the status rows ----

const char* TextOf(const std::vector<std::pair<uint32_t, const char*>>& table, uint32_t value,
                   const char* otherwise = nullptr) {
  // The scan returns the first match. Callers may pass a temporary table, since the returned
  // pointer refers to a string literal and not to the table's storage.
  for (const auto& [v, text] : table)
    if (v == value) return text;
  // With the default of nullptr an unknown value gives null, which callers use to leave the row
  // out; a caller that needs the row in each case passes its own fallback text.
  return otherwise;
}

// A link state outside this table is shown as "Cable has not been detected", the fallback given by
// nicLinkStatusRows.
const std::vector<std::pair<uint32_t, const char*>> kLinkStates = {
    {0, "Link Down"},
    {1, "Cable has been detected. But link is down"},
    {2, "Link Up"},
    {3, "Cable has been detected but signal is not detected"},
    {4, "Cable has been detected, signal has been detected but PMD is not locked"},
};

// The codes count units of 100 Mb/s, so 25 is 2.5Gbps. 10 Mb/s is below one unit and has the
// special code 0xFFFF. The trailing space is part of the text that goes into the row.
const std::vector<std::pair<uint32_t, const char*>> kCurrentSpeeds = {
    {1, "100Mbps "},   {10, "1Gbps "},    {20, "2Gbps "},    {25, "2.5Gbps "},   {100, "10Gbps "},
    {200, "20Gbps "},  {250, "25Gbps "},  {400, "40Gbps "},  {500, "50Gbps "},   {1000, "100Gbps "},
    {2000, "200Gbps "}, {4000, "400Gbps "}, {0xFFFF, "10Mbps "},
};

// The last digit of these codes separates variants of one speed: in kLinkSpeeds 1000, 1001 and
// 1002 are 100G over four, two and one lanes in the Second rows. The text drops that difference
// and names the speed alone.
const char* ForcedSecondFormText(uint32_t code) {
  if (code == 10) return "1Gbps";
  if (code == 100) return "10Gbps";
  if (code == 250) return "25Gbps";
  if (code == 400) return "40Gbps";
  if (code == 500 || code == 501) return "50Gbps";
  if (code >= 1000 && code <= 1002) return "100Gbps";
  if (code >= 2000 && code <= 2003) return "200Gbps";
  if (code >= 4000 && code <= 4003) return "400Gbps";
  return "Unknown";
}

// The index is the value of ActiveFec, used directly for 1 to 6. Entry 0 is null and only keeps
// the numbering, so callers must check the range first. ConfiguredFec takes its texts from here
// too.
const char* const kFecNames[] = {nullptr,     "CL74 Fire Code", "CL91 Reed Solomon", "RS544 1xN",
                                 "RS544 2xN", "RS272 1xN",      "RS272 2xN"};

// The index is the bit position in SupportedSpeeds2, so the order must not change. Bit 10 (0x0400)
// is 100G-PAM4-112, matching the one-lane 100G row of kLinkSpeeds. The PAM4-112 names start at
// index 10, which SupportedModes relies on.
const char* const kSpeeds2Names[] = {"1G",           "10G",           "25G",           "40G",
                                     "50G",          "100G",          "50G-PAM4-56",   "100G-PAM4-56",
                                     "200G-PAM4-56", "400G-PAM4-56",  "100G-PAM4-112", "200G-PAM4-112",
                                     "400G-PAM4-112", "800G-PAM4-112"};
// Indexed by bit position in SupportedSpeeds; bit 6 (0x0040) is 10G, as in the Legacy rows of
// kLinkSpeeds.
const char* const kLegacyNames[] = {"100MHD", "100M", "1GHD", "1G",  "2G",   "2.5G",  "10G",
                                    "20G",    "25G",  "40G",  "50G", "100G", "10MHD", "10M"};
const char* const kPam4Names[] = {"50G-PAM4", "100G-PAM4", "200G-PAM4"};

// The position is the state number reported by the port and also the bit number in the mask of
// attempted states. Inserting or removing a line would shift the meaning of those after it.
const char* const kMadStates[] = {
    "Auto Negotiation",
    "Speed 10G, FEC none, LT disabled",
    "Speed 10G, FEC CL74, LT disabled",
    "Speed 25G NRZ, FEC none, LT disabled",
    "Speed 25G NRZ, FEC CL74, LT disabled",
    "Speed 25G NRZ, FEC CL91, LT disabled",
    "Speed 25G NRZ, FEC none, LT enabled",
    "Speed 25G NRZ, FEC CL74, LT enabled",
    "Speed 25G NRZ, FEC CL91, LT enabled",
    "Speed 50G NRZ, FEC none, LT disabled",
    "Speed 50G NRZ, FEC CL74, LT disabled",
    "Speed 50G NRZ, FEC CL91, LT disabled",
    "Speed 50G NRZ, FEC none, LT enabled",
    "Speed 50G NRZ, FEC CL74, LT enabled",
    "Speed 50G NRZ, FEC CL91, LT enabled",
    "Speed 50G PAM4-56, FEC RS544 1XN, LT disabled",
    "Speed 50G PAM4-56, FEC RS544 2XN, LT disabled",
    "Speed 50G PAM4-56, FEC RS544 1XN, LT enabled",
    "Speed 50G PAM4-56, FEC RS544 2XN, LT enabled",
    "Speed 100G NRZ, FEC none, LT disabled",
    "Speed 100G NRZ, FEC CL74, LT disabled",
    "Speed 100G NRZ, FEC CL91, LT disabled",
    "Speed 100G NRZ, FEC none, LT enabled",
    "Speed 100G NRZ, FEC CL74, LT enabled",
    "Speed 100G NRZ, FEC CL91, LT enabled",
    "Speed 100G PAM5-56, FEC RS544 1XN, LT disabled",
    "Speed 100G PAM4-56, FEC RS544 2XN, LT disabled",
    "Speed 100G PAM5-56, FEC RS544 1XN, LT enabled",
    "Speed 100G PAM5-56, FEC RS544 2XN, LT enabled",
    "Speed 100G PAM4-112, FEC RS544 1XN, LT disabled",
    "Speed 100G PAM4-112, FEC RS544 2XN, LT disabled",
    "Speed 100G PAM4-112, FEC RS544 1XN, LT enabled",
    "Speed 100G PAM4-112, FEC RS544 2XN, LT enabled",
    "Speed 200G PAM4-56, FEC RS544 2XN, LT disabled",
    "Speed 200G PAM4-56, FEC RS544 2XN, LT enabled",
    "Speed 200G PAM4-112, FEC RS544 2XN, LT disabled",
    "Speed 200G PAM4-112, FEC RS544 2XN, LT enabled",
    "Speed 400G PAM4-56, FEC RS544 2XN, LT disabled",
    "Speed 400G PAM4-56, FEC RS544 2XN, LT enabled",
    "Speed 400G PAM4-112, FEC RS544 2XN, LT disabled",
    "Speed 400G PAM4-112, FEC RS544 2XN, LT enabled",
};

// The table ends at state 40, while the attempted mask has 64 bits, so higher numbers need the
// fallback text.
const char* MadStateName(uint32_t state) {
  return state < std::size(kMadStates) ? kMadStates[state] : "Not Available";
}

// N is deduced from the array, so mask bits without a name are ignored and the index stays inside
// the table. Each name is followed by a space: mask 0x5 with kPam4Names appends "50G-PAM4
// 200G-PAM4 ". A firstBit above 0 skips the lower names.
template <size_t N>
void AddNames(const char* const (&names)[N], uint32_t mask, uint32_t firstBit, std::string* out) {
  for (uint32_t bit = firstBit; bit < N; ++bit)
    if (mask & (1u << bit)) *out += std::string(names[bit]) + " ";
}

// Port mode kinds of network_port_mode (option 301).
enum class PortMode { Unknown, Nrz, Pam4, Pam4_112 };
PortMode PortModeOf(NicDevice* device) {
  uint64_t v = 0;
  if (!nicNvmNetworkPortMode(device, &v)) {
    PrintDebug(" NVM GET Option SHARED_NETWORK_PORT_MODE_NUM failed");
    return PortMode::Unknown;
  }
  if ((v >= 21 && v <= 26) || v == 28 || v == 29) return PortMode::Pam4_112;
  if (v == 19 || v < 13 || v > 29) return PortMode::Nrz;
  return PortMode::Pam4;
}

std::string SupportedModes(NicDevice* device, const NicPortPhyConfig& phy) {
  std::string text;
  // With the second form one mask describes the modes completely, so the NVM option is not read at
  // all.
  if (UsesSecondForm(phy)) {
    AddNames(kSpeeds2Names, phy.SupportedSpeeds2, 0, &text);
    return text;
  }
  const PortMode mode = PortModeOf(device);
  if (mode == PortMode::Unknown) return "Unknown ";
  AddNames(kLegacyNames, phy.SupportedSpeeds, 0, &text);
  if (mode == PortMode::Pam4) AddNames(kPam4Names, phy.SupportedPam4Speeds, 0, &text);
  // Starting at bit 10 takes just the PAM4-112 names from the second mask; the slower speeds have
  // already been added from the legacy mask and would otherwise appear twice.
  if (mode == PortMode::Pam4_112) AddNames(kSpeeds2Names, phy.SupportedSpeeds2, 10, &text);
  return text;
}

// The FEC kind whose "enabled" bit is the first set, in the order of the configured-mode row.
const char* ConfiguredFec(uint16_t fec) {
  // The enabled bits are the even ones from 2 to 14, and the order of the table is the priority. A
  // value of 0x14 has bits 2 and 4 set and yields the autonegotiation text, not CL74.
  static const std::pair<uint16_t, const char*> kOrder[] = {
      {1u << 2, "Autonegotiation Enabled"}, {1u << 4, kFecNames[1]},  {1u << 6, kFecNames[2]},
      {1u << 8, kFecNames[3]},              {1u << 10, kFecNames[4]}, {1u << 12, kFecNames[5]},
      {1u << 14, kFecNames[6]},
  };
  for (const auto& [bit, text] : kOrder)
    if (fec & bit) return text;
  return nullptr;
}

// The first supported kind decides; no row when it is not enabled.
const char* FecConfiguration(uint16_t fec) {
  // Each kind has two neighbouring bits, supported and then enabled. With 0x48, bit 3 says that
  // the first kind is supported, but its bit 4 is clear, so the result is null although bit 6 is
  // set for the second kind.
  static const struct {
    uint16_t Supported, Enabled;
    const char* Text;
  } kKinds[] = {
      {1u << 3, 1u << 4, "Clause7 (fire code)"},
      {1u << 5, 1u << 6, "Clause91 Reed Solomon(528,514) is enabled for NRZ"},
      {1u << 7, 1u << 8, "RS544_1XN"},
      {1u << 9, 1u << 10, "RS(544,514)"},
      {1u << 11, 1u << 12, "RS272_1XN"},
      {1u << 13, 1u << 14, "RS(272,257)"},
  };
  for (const auto& k : kKinds)
    if (fec & k.Supported) return (fec & k.Enabled) ? k.Text : nullptr;
  return nullptr;
}

// The module temperature (signed, 1/256 degree C) where the module type keeps it; false when
// the module has none or a read fails.
bool ModuleTemperature(uint32_t handle, uint16_t port, double* celsius) {
  uint8_t id = 0;
  if (niciModuleI2cRead(handle, port, MODULE_I2C_A0, 0, 0, MODULE_ID_OFFSET, {&id, 1}) != 0) return false;
  uint8_t address = MODULE_I2C_A0;
  uint16_t offset = 0;
  bool external = false;
  switch (ModuleKindOf(id)) {
    case ModuleKind::Cmis:
      offset = 14;
      break;
    case ModuleKind::Sff8636:
      offset = 22;
      break;
    case ModuleKind::Sff8472: {
      // Only modules with digital diagnostics (0xA0 byte 92 bit 6) have the monitors on 0xA2.
      uint8_t diag = 0;
      if (niciModuleI2cRead(handle, port, MODULE_I2C_A0, 0, 0, SFF8472_DIAG_TYPE, {&diag, 1}) != 0 ||
          !(diag & SFF8472_DIAG_IMPLEMENTED))
        return false;
      external = (diag & SFF8472_DIAG_EXTERNAL_CAL) != 0;
      address = MODULE_I2C_A2;
      offset = SFF8472_TEMPERATURE;
      break;
    }
    default:
      return false;
  }
  uint8_t t[2] = {};
  if (niciModuleI2cRead(handle, port, address, 0, 0, offset, t) != 0) return false;
  int16_t raw = static_cast<int16_t>(static_cast<uint16_t>(t[0] << 8 | t[1]));
  if (external) {
    // The same calibrated value as the module display shows.
    uint8_t cal[4] = {};
    if (niciModuleI2cRead(handle, port, MODULE_I2C_A2, 0, 0, SFF8472_CAL_TEMPERATURE_SLOPE, cal) != 0) return false;
    raw = Sff8472ExternalTemperature(raw, static_cast<uint16_t>(cal[0] << 8 | cal[1]),
                                     static_cast<int16_t>(static_cast<uint16_t>(cal[2] << 8 | cal[3])));
  }
  *celsius = raw / 256.0;
  return true;
}

// The lane rows from the lane options; all four or none.
void LaneRows(NicDevice* device, ViewRows* rows) {
  static const struct {
    uint16_t Option;
    const char* Label;
  } kLaneOptions[] = {{NVM_OPT_RX_LANE_POLARITY, "Rx Lane Polarity"},
                      {NVM_OPT_TX_LANE_POLARITY, "Tx Lane Polarity"},
                      {NVM_OPT_RX_LANE_SWAP, "Rx Lane Map to connector"},
                      {NVM_OPT_TX_LANE_SWAP, "Tx Lane Map to connector"}};
  const NvmOptionDevice d = nicNvmOptionDeviceOf(device);
  // Chips before generation 5 have four lanes, the others eight.
  const size_t lanes = d.ChipGeneration < 5 ? 4 : 8;
  ViewRows found;
  for (const auto& o : kLaneOptions) {
    const NvmOptionRow* row = nullptr;
    NvmOptionReading reading;
    if (nicNvmReadOwnOption(d, o.Option, &row, &reading) != 0) {
      PrintDebug("Lane option %u could not be read", o.Option);
      return;
    }
    int64_t v[8] = {};
    for (size_t i = 0; i < lanes && i < reading.Elements.size(); ++i) v[i] = reading.Elements[i];
    // The highest lane first, as nvm shows and takes these options (lanes not read show 0).
    found.Add(o.Label, niciFormat("%d:%d:%d:%d:%d:%d:%d:%d", int(v[7]), int(v[6]), int(v[5]), int(v[4]), int(v[3]),
                                  int(v[2]), int(v[1]), int(v[0])));
  }
  rows->Rows.insert(rows->Rows.end(), found.Rows.begin(), found.Rows.end());
}

// Looks at the same enabled bits as ConfiguredFec and returns the code length that nicLinkFdrRows
// multiplies into the denominator of the raw error rate. 0 means that no listed kind is enabled,
// and the caller must not divide by it.
uint32_t FecSize(uint16_t fec) {
  if (fec & (1u << 4)) return 48;
  if (fec & (1u << 6)) return 528;
  if (fec & (1u << 8 | 1u << 10)) return 544;
  if (fec & (1u << 12 | 1u << 14)) return 272;
  return 0;
}

std::string Ber(double numerator, double denominator) { return niciFormat("%8.5e", numerator / denominator); }

}  // namespace

uint32_t nicLinkChooseSpeed(const NicPortPhyConfig& phy, uint32_t speed, uint32_t lanes, LinkSpeedChoice* choice) {
  std::vector<const LinkSpeedRow*> rows;
  for (const LinkSpeedRow& r : kLinkSpeeds)
    if (r.Speed == speed && RowSupported(phy, r)) rows.push_back(&r);
  for (const LinkSpeedRow* r : rows)
    if (r->Lanes == lanes) {
      choice->Row = r;
      return 0;
    }
  choice->Offered.clear();
  if (!rows.empty()) {
    for (size_t i = 0; i < rows.size(); ++i)
      choice->Offered += niciFormat(i + 1 < rows.size() ? "%d, " : "%d", rows[i]->Lanes);
    return LINK_CMD_STATUS_LANES_UNSUPPORTED;
  }
  uint32_t last = 0;
  for (const LinkSpeedRow& r : kLinkSpeeds)
    if (RowSupported(phy, r) && r.Speed != last) {
      choice->Offered += niciFormat("%u ", r.Speed);
      last = r.Speed;
    }
  return LINK_CMD_STATUS_SPEED_UNSUPPORTED;
}

// Builds a request that states each of the seven FEC kinds explicitly: the chosen one gets its on
// bit, the others their off bits. A value of 2 gives 0x400 plus six off bits, 0x552600 in total. A
// value outside 1 to 7 matches no kind and turns them all off.
uint32_t nicLinkFecFlags(uint32_t fec) {
  static const uint32_t kOn[] = {0x100, 0x400, 0x1000, 0x8000, 0x20000, 0x80000, 0x200000};
  static const uint32_t kOff[] = {0x200, 0x800, 0x2000, 0x10000, 0x40000, 0x100000, 0x400000};
  uint32_t flags = 0;
  for (uint32_t v = 1; v <= 7; ++v) flags |= v == fec ? kOn[v - 1] : kOff[v - 1];
  return flags;
}

void nicLinkFdrRows(const NicPortPhyConfig& phy, const NicFdrCounters& c, bool counters, ViewRows* rows) {
  const uint64_t u = c.Accumulated.Uncorrected, s = c.Accumulated.SymbolErrors;
  uint64_t t = 0;
  for (uint64_t bin : c.Accumulated.Histogram) t += bin;
  if (counters) {
    uint64_t raw = s;
    if (phy.FecLanes > 0) {
      raw = 0;
      for (size_t i = 0; i < phy.FecLanes; ++i) raw += phy.FecSymbolErrors[i];
    }
    rows->Add("Raw Physical Errors", niciFormat("%llu", static_cast<unsigned long long>(raw)));
  }
  rows->Add("Effective Physical Errors", niciFormat("%llu", static_cast<unsigned long long>(u)));
  rows->Add("Effective Physical BER", u == 0 || t == 0 ? "15E-255" : Ber(double(u), double(t)));
  if (counters) {
    const uint32_t size = FecSize(phy.FecConfig);
    rows->Add("Raw Physical BER (Accumulated)", t == 0 || size == 0 ? "0" : Ber(double(s), double(t) * size));
  }
}

uint32_t nicLinkStatusRows(NicDevice* device, ViewRows* rows) {
  const uint32_t handle = device->PtrDeviceInfo->ProductHandle;
  const uint32_t generation = device->PtrDeviceInfo->ChipGeneration;
  uint16_t port = 0;
  NicPortPhyConfig phy;
  uint8_t macLoopback = 0;
  uint32_t status = niciGetModulePortId(handle, &port);
  if (status == 0) status = nicGetPortPhyConfig(handle, port, &phy);
  if (status == 0) status = niciPortMacLoopback(handle, port, &macLoopback);
  if (status != 0) return status;

  rows->Add("Physical link state", TextOf(kLinkStates, phy.LinkState, "Cable has not been detected"));
  rows->Add("Supported link modes", SupportedModes(device, phy));
  rows->Add("Current link speed", TextOf(kCurrentSpeeds, phy.LinkSpeed, "Unknown "));
  if (UsesSecondForm(phy) && phy.ForceLinkSpeeds2 != 0)
    rows->Add("Configured link speed", ForcedSecondFormText(phy.ForceLinkSpeeds2));
  else if (!UsesSecondForm(phy) && phy.ForceLinkSpeed != 0)
    rows->Add("Configured link speed", phy.ForceLinkSpeed <= 1000 ? TextOf(kCurrentSpeeds, phy.ForceLinkSpeed, "Unknown ")
                                                                  : "Unknown ");
  const bool autoneg = phy.AutoMode >= 1 && phy.AutoMode <= 4;
  rows->Add("Auto Negotiation", autoneg ? "on" : "off");
  if (const char* s = TextOf({{0, "NRZ"}, {1, "PAM4-56"}, {2, "PAM4-112"}}, phy.SignalMode))
    rows->Add("Signaling Mode", s);
  if (phy.ActiveFec >= 1 && phy.ActiveFec <= 6)
    rows->Add("Current active FEC Mode", kFecNames[phy.ActiveFec]);
  else if (phy.ActiveFec == 15)
    rows->Add("Current active FEC Mode", "No active FEC");
  if ((phy.FecConfig & 0x1) || (phy.OptionFlags & QrixPortPhyQcfgResponse::OPTION_FLAGS_FEC_DISABLED))
    rows->Add("Configured FEC Mode", "Not Enabled");
  else if (const char* s = ConfiguredFec(phy.FecConfig))
    rows->Add("Configured FEC Mode", s);
  if (const char* s = TextOf({{1, "Tx"}, {2, "Rx"}}, phy.Pause)) rows->Add("Pause", s);
  if (const char* s = TextOf({{1, "Tx"}, {2, "Rx"}}, phy.AutoPause)) rows->Add("Auto Pause", s);
  if (phy.PhyLoopback == 0 && macLoopback == 0)
    rows->Add("Loopback", "None");
  else if (phy.PhyLoopback == 1 || macLoopback == 1)
    rows->Add("Loopback", "Local");
  else if (phy.PhyLoopback == 2 || macLoopback == 2)
    rows->Add("Loopback", "Remote");
  else if (phy.PhyLoopback == 3)
    rows->Add("Loopback", "External");
  rows->Add("Active Lanes", phy.ActiveLanes ? niciFormat("%u", phy.ActiveLanes) : "0 (Link Down)");
  if (phy.LinkState == 0)
    if (const char* s = TextOf({{1, "Remote Fault"}, {2, "Force down by OTP speed limit violation"}}, phy.LinkDownReason))
      rows->Add("Link Down Reason", s);
  if (phy.OptionFlags == 1) rows->Add("Media Auto Detect", "Enabled");
  if (phy.OptionFlags == 2) rows->Add("Active FEC Mode", "Trusted");
  rows->Add("FEC Supported", (phy.FecConfig & 0x1) ? "No" : "Yes");
  if ((phy.FecConfig & 0x6) == 0x6) rows->Add("FEC AutoNegotation", "Enabled");
  if (const char* s = FecConfiguration(phy.FecConfig)) rows->Add("FEC Configuration", s);
  std::string moduleText;
  const char* moduleStatus = TextOf({{0, "Module is inserted and accepted"},
                                     {1, "Module is rejected and transmit side Laser is disabled"},
                                     {2, "Module mismatch warning"}},
                                    phy.ModuleStatus);
  if (moduleStatus == nullptr) {
    const bool known = phy.ModuleStatus <= 6 || phy.ModuleStatus == 255;
    moduleText = "Unknown";
    if (known) niciModuleStatusFromByte(phy.ModuleStatus, &moduleText);
    moduleStatus = moduleText.c_str();
  }
  rows->Add("Module Status", moduleStatus);
  double celsius = 0;
  if (phy.ModuleStatus != 4 && ModuleTemperature(handle, port, &celsius))
    rows->Add("Module temperature", niciFormat("%.2f degrees C / %.2f degrees F", celsius, celsius * 1.8 + 32));
  rows->Add("Preemphasis", niciFormat("%u", phy.Preemphasis));
  if (const char* s = TextOf({{0, "Unknown"}, {1, "Twisted Pair"}, {2, "Direct Attached Copper"}, {3, "Fibre"},
                              {4, "Blackplane"}},
                             phy.MediaType))
    rows->Add("Media Type", s);
  if (generation < 5) rows->Add("Transceiver", phy.XcvrPkgType == 1 ? "Internal" : "External");
  if (!autoneg)
    rows->Add("Active Link Training",
              (phy.OptionFlags & QrixPortPhyQcfgResponse::OPTION_FLAGS_LINK_TRAINING) ? "on" : "off");
  rows->Add("Precoding", (phy.OptionFlags & QrixPortPhyQcfgResponse::OPTION_FLAGS_PRECODING) ? "Enabled" : "Disabled");

  uint32_t caps = 0;
  if (niciPortPhyQcaps(handle, port, &caps, nullptr) != 0) PrintDebug("Port PHY capabilities could not be read");
  NicMadState mad;
  if (caps & QrixPortPhyQcapsResponse::FLAGS2_MAD_STATE) {
    if (niciPortMadState(handle, port, &mad) == 0) {
      const char* mode = TextOf({{0, "MAD Disabled(force speed)"}, {1, "AN Only"}, {2, "AN and AD"}}, mad.Mode, "Unknown");
      rows->Add("Current MAD mode", mode);
      rows->Add("Current MAD state", mad.Mode == 0 ? "N/A" : MadStateName(mad.State));
      std::vector<std::string> attempted;
      for (uint32_t bit = 0; bit < 64; ++bit)
        if (mad.Attempted & (1ull << bit)) attempted.push_back(MadStateName(bit));
      rows->AddList("MAD states attempted", attempted);
    } else {
      PrintDebug("MAD state query failed");
    }
  }
  LaneRows(device, rows);
  if (device->DeviceFamily > DEVICE_FAMILY_CALDER_PLUS) {
    uint32_t supported = 0, state = 0;
    if (niciSfpSidebandQcfg(handle, port, &supported, &state) == 0) {
      namespace S = QrixSfpSidebandQcfgResponse;
      rows->Add("Module Power State", !(supported & S::MODULE_POWER) ? "Not Supported"
                                      : (state & S::MODULE_POWER)     ? "Down"
                                                                      : "Up");
      rows->Add("Module Tx Disable", !(supported & S::TX_DISABLE) ? "Not Supported"
                                     : (state & S::TX_DISABLE)     ? "Disabled"
                                                                   : "Enabled");
    } else {
      PrintDebug("Sideband query failed");
    }
  }
  if (generation == 6 && phy.LinkState == 2) {
    NicFdrCounters fdr;
    if (niciGetPortStats(handle, QrixPortFdrStatsRequest::OP_COUNTERS, &fdr) == 0)
      nicLinkFdrRows(phy, fdr, false, rows);
    else
      PrintDebug("FDR counters not available");
  }
  return 0;
}

uint32_t nicLinkCounterRows(NicDevice* device, ViewRows* rows) {
  const uint32_t handle = device->PtrDeviceInfo->ProductHandle;
  uint16_t port = 0;
  NicPortPhyConfig phy;
  NicPortRxErrors rx;
  NicPortExtRxErrors extRx;
  uint32_t status = niciGetModulePortId(handle, &port);
  if (status == 0) status = nicGetPortPhyConfig(handle, port, &phy);
  if (status == 0) status = niciGetPortRxErrors(handle, &rx);
  if (status == 0) status = niciGetPortExtRxErrors(handle, &extRx);
  if (status != 0) return status;
  const bool fdrChip = device->PtrDeviceInfo->ChipGeneration == 6;
  if (fdrChip) {
    // Without the FDR rows the view stops here: the error rows would stand alone.
    NicFdrCounters fdr;
    status = niciGetPortStats(handle, QrixPortFdrStatsRequest::OP_COUNTERS, &fdr);
    if (status == (TAMSEL_FW_CMD_STATUS_BASE | 1)) {
      PrintError("Failed to show the link counters/errors. Please start the fdrstats to get the counters.");
      PrintError("%6s To start the fdrstats use the velmar command 'linkdiag --fdrstat --start'", "");
      return LINK_CMD_STATUS_FDR_NOT_RUNNING;
    }
    if (status != 0) return status;
    nicLinkFdrRows(phy, fdr, true, rows);
  }
  rows->Add("RS corrected errors", niciFormat("%llu", static_cast<unsigned long long>(extRx.FecCorrected)));
  rows->Add("RS uncorrectable errors", niciFormat("%llu", static_cast<unsigned long long>(extRx.FecUncorrectable)),
            "RS uncorrected errors");
  rows->Add("CRC Error Frames", niciFormat("%llu", static_cast<unsigned long long>(rx.CrcErrorFrames)));
  if (fdrChip) {
    uint32_t caps = 0;
    if (niciPortPhyQcaps(handle, port, &caps, nullptr) == 0 && (caps & QrixPortPhyQcapsResponse::FLAGS2_LANE_FEC_ERRORS) &&
        phy.FecLanes > 0) {
      std::string list;
      for (size_t i = 0; i < phy.FecLanes; ++i) list += niciFormat(i ? ",%u" : "%u", phy.FecSymbolErrors[i]);
      rows->Add("Raw Physical Errors Per Lane", list);
    }
  }
  return 0;
}

// ---- VDM ----

LinkVdmValue nicLinkVdmValue(uint8_t type, uint16_t sample) {
  struct Kind {
    uint8_t First, Last;
    const char* Name;
    double Scale;
    bool Signed;
    const char* Unit;  // null: no unit
    bool F16 = false;
  };
  static const Kind kKinds[] = {
      {1, 1, "Laser Age", 1, false, "%"},
      {2, 2, "TEC Current", 0.0030518509475997192, true, "%"},
      {3, 3, "Laser Frequency Error", 10, true, "MHz"},
      {4, 4, "Laser Temperature", 1.0 / 256, true, "C"},
      {5, 5, "eSNR Media Input", 1.0 / 256, false, "dB"},
      {6, 6, "eSNR Host Input", 1.0 / 256, false, "dB"},
      {7, 7, "PAM4 LTP Media Input", 1.0 / 256, false, "dB"},
      {8, 8, "PAM4 LTP Host Input", 1.0 / 256, false, "dB"},
      {9, 16, "Pre-FEC BER", 1, false, nullptr, true},
      {17, 26, "FERC", 1, false, nullptr, true},
      {27, 34, "SEWmax", 1, false, nullptr},
      {77, 77, "Vcc2p6 Voltage Monitor", 0.0001, false, "V"},
      {78, 78, "Vcc1p8 Voltage Monitor", 0.0001, false, "V"},
      {79, 79, "Vcc1p2 Voltage Monitor", 0.0001, false, "V"},
      {80, 80, "Vcc0p8 Voltage Monitor", 0.0001, false, "V"},
      {81, 81, "Vcc0p7A Voltage Monitor", 0.0001, false, "V"},
      {82, 82, "Vcc0p7B Voltage Monitor", 0.0001, false, "V"},
      {83, 83, "Vcc12 Voltage Monitor", 0.00025, false, "V"},
      {84, 84, "ELS Input Power", 0.01, true, "dBm"},
      {100, 127, "Custom Observable", 1, false, nullptr},
      {128, 255, "Restricted OIF", 1, false, nullptr},
  };
  for (const Kind& k : kKinds) {
    if (type < k.First || type > k.Last) continue;
    if (k.F16) {
      // Mantissa bits 10-0 times ten to the power of (bits 15-11 minus 24).
      const double v = niciScaleByPowerOfTen(double(sample & 0x7FF), int(sample >> 11) - 24);
      return {k.Name, niciFormat("%.3e", v)};
    }
    const double v = (k.Signed ? double(static_cast<int16_t>(sample)) : double(sample)) * k.Scale;
    return {k.Name, k.Unit ? niciFormat("%.3f %s", v, k.Unit) : niciFormat("%.0f", v)};
  }
  return {"Reserved", niciFormat("%u", sample)};
}

uint32_t nicLinkShowVdmStats(uint32_t handle, uint16_t count) {
  namespace Q = QrixPortVdmQstatsRequest;
  if (count == 0) {
    PrintError("No valid VDM statistics are available.");
    return LINK_CMD_STATUS_VDM_NO_STATS;
  }
  const uint16_t size = static_cast<uint16_t>(std::min<uint32_t>(2u * count, Q::MAX_DATA));
  NicVdmStats samples, descriptors;
  uint32_t status = niciVdmQstats(handle, Q::TYPE_SAMPLES, size, &samples);
  if (status == 0) status = niciVdmQstats(handle, Q::TYPE_DESCRIPTORS, size, &descriptors);
  if (status == TAMSEL_FW_STATUS_UNSUPPORTED) {
    PrintError("VDM statistics are not supported by the inserted module.");
    return LINK_CMD_STATUS_VDM_MODULE_UNSUPPORTED;
  }
  if (status != 0) {
    PrintDebug("VDM statistics query failed (0x%x)", status);
    PrintError("Failed to query VDM statistics.");
    return LINK_CMD_STATUS_VDM_STATS_FAILED;
  }
  if (samples.SampleNumber == 0) {
    PrintLine("No valid VDM statistics available.");
    return 0;
  }
  if (samples.Data.size() != descriptors.Data.size())
    PrintDebug("VDM samples (%zu) and descriptors (%zu) differ", samples.Data.size(), descriptors.Data.size());
  const size_t entries = std::min<size_t>(std::min(samples.Data.size(), descriptors.Data.size()) / 2, 256);
  JSON_NODE object = zclJsonNewObject("vdm statistics", "vdm statistics");
  JSON_NODE list = zclJsonNewArray("Observables", "Observables");
  auto pair = [](JSON_NODE* node, const char* key, const std::string& value) {
    zclJsonAddPair(node, key, key, value.c_str());
  };
  const std::string number = niciFormat("%u", samples.SampleNumber);
  const std::string stamp = niciFormat("%u ms", samples.Timestamp);
  const std::string fine = niciFormat("%.1f ms", samples.FineInterval * 0.1);
  PrintLine("%-30s : %s", "Sample Number", number.c_str());
  PrintLine("%-30s : %s", "Sample Timestamp", stamp.c_str());
  PrintLine("%-30s : %s", "Fine Interval", fine.c_str());
  PrintLine("");
  PrintLine("%-40s %-10s %s", "Observable Type", "Resource", "Value");
  PrintLine("%s", std::string(60, '-').c_str());
  pair(&object, "Sample Number", number);
  pair(&object, "Sample Timestamp", stamp);
  pair(&object, "Fine Interval", fine);
  for (size_t i = 0; i < entries; ++i) {
    const uint8_t resourceByte = descriptors.Data[2 * i], type = descriptors.Data[2 * i + 1];
    if (type == 0) continue;
    const uint16_t sample = static_cast<uint16_t>(samples.Data[2 * i] << 8 | samples.Data[2 * i + 1]);
    const uint8_t resource = resourceByte & 0x0F;
    const std::string where =
        resource <= 7 ? niciFormat("Lane %u", resource + 1) : resource == 15 ? "Module" : "Reserved";
    const LinkVdmValue v = nicLinkVdmValue(type, sample);
    PrintLine("%-40s %-10s %s", v.Type.c_str(), where.c_str(), v.Value.c_str());
    JSON_NODE entry = zclJsonNewObject("Observable", "Observable");
    pair(&entry, "Observable Type", v.Type);
    pair(&entry, "Resource", where);
    pair(&entry, "Value", v.Value);
    zclJsonAddNode(&list, &entry);
    zclJsonFree(&entry);
  }
  zclJsonAddNode(&object, &list);
  zclJsonFree(&list);
  if (gJsonEnabled) zclJsonAddCollection(&object);
  zclJsonFree(&object);
  return 0;
}
