// CMIS decoder: page 00h identification and module monitors; with paged memory the advertising
// page 01h, thresholds 02h, lane controls 10h, lane flags and monitors 11h, command data block
// capabilities and versatile diagnostics. Also the command data block answers.
#include "tamsel_lib/hal/nic/module/cmis.h"

#include <algorithm>

#include "tamsel_lib/hal/nic/module/module_fields.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

// Codes are the three-bit state already shifted down to bit 0, as ModuleStateRows passes it; 0, 6
// and 7 have no entry.
constexpr ModuleCodeText kModuleStates[] = {
    {1, "ModuleLowPwr"}, {2, "ModulePwrUp"}, {3, "ModuleReady"}, {4, "ModulePwrDn"}, {5, "ModuleFault"},
};

// A lane status row of page 11h and the page 01h bit that says the module reports it.
struct LaneStatus {
  const char* Label;
  size_t Byte;
  size_t Advertised;
  // Tests the page 01h byte only. The page 11h byte holds one bit per lane and is passed on whole.
  uint8_t Mask;
};

constexpr LaneStatus kLaneStatus[] = {
    {"Rx loss of signal", CMIS_RX_LOS, CMIS_RX_FLAGS_ADVERTISED, 0x02},
    {"Tx loss of signal", CMIS_TX_LOS, CMIS_TX_FLAGS_ADVERTISED, 0x02},
    {"Rx loss of lock", CMIS_RX_LOL, CMIS_RX_FLAGS_ADVERTISED, 0x04},
    {"Tx loss of lock", CMIS_TX_LOL, CMIS_TX_FLAGS_ADVERTISED, 0x04},
    {"Tx fault", CMIS_TX_FAULT, CMIS_TX_FLAGS_ADVERTISED, 0x01},
    {"Tx adaptive eq fault", CMIS_TX_ADAPT_EQ_FAULT, CMIS_TX_FLAGS_ADVERTISED, 0x08},
};

// Lane flag sets of page 11h, each shown when page 01h byte 160 advertises its monitor.
struct LaneFlagSet {
  ModuleQuantity Quantity;
  // First of a run of consecutive bytes, one per limit in kModuleLimits order; within a byte bit 0
  // is lane 1.
  size_t Flags;
  uint8_t Advertised;
};

// The order here is the display order, not the memory order: bias comes first although its flag
// bytes (143) follow those of tx power (139).
constexpr LaneFlagSet kLaneFlags[] = {
    {ModuleQuantity::Bias, CMIS_BIAS_FLAGS, CMIS_MON_BIAS},
    {ModuleQuantity::TxPower, CMIS_TX_POWER_FLAGS, CMIS_MON_TX_POWER},
    {ModuleQuantity::RxPower, CMIS_RX_POWER_FLAGS, CMIS_MON_RX_POWER},
};

// Display order of the page 02h thresholds.
constexpr std::pair<ModuleQuantity, size_t> kThresholds[] = {
    {ModuleQuantity::Bias, CMIS_TH_BIAS},
    {ModuleQuantity::TxPower, CMIS_TH_TX_POWER},
    {ModuleQuantity::Temperature, CMIS_TH_TEMPERATURE},
    {ModuleQuantity::Voltage, CMIS_TH_VOLTAGE},
    {ModuleQuantity::RxPower, CMIS_TH_RX_POWER},
};

// Entry i labels the counter at CMIS_HISTOGRAM_BINS + 4 * i. The decoder's loop takes its bound
// from this array and indexes kHistogramKeys with the same i, so the two must keep equal length
// and order.
constexpr const char* kHistogramBins[] = {
    "Below -5", "[-5,  5[", "[ 5, 15[", "[15, 25[", "[25, 35[", "[35, 45[",
    "[45, 55[", "[55, 65[", "[65, 75[", "[75, 85[", "Above 85",
};
constexpr const char* kHistogramKeys[] = {
    "Below -5C", "[-5, 5[ C",  "[5, 15[ C",  "[15, 25[ C", "[25, 35[ C", "[35, 45[ C",
    "[45, 55[ C", "[55, 65[ C", "[65, 75[ C", "[75, 85[ C", "Above 85C",
};

// Lane bias counts in 2 uA units times 1, 2 or 4 (page 01h byte 160 bits 4-3; 3 counts as 1).
uint32_t BiasMultiplier(const ModulePageView* p1) {
  // Thresholds are decoded even when page 01h could not be read, so a null page has to give a
  // usable factor.
  if (p1 == nullptr) return 1;
  // A byte of 0x0F gives 1 after the shift and mask, so the factor is 2; 0x17 gives 2, so the
  // factor is 4.
  switch ((p1->U8(CMIS_LANE_MONITORS) >> 3) & 0x03) {
    case 1:
      return 2;
    case 2:
      return 4;
    default:
      return 1;
  }
}

// The lane monitors page 01h byte 160 says the module implements.
uint8_t LaneMonitorsAdvertised(const ModulePageView& p1) {
  uint8_t shown = 0;
  if (p1.Bit(CMIS_LANE_MONITORS, CMIS_MON_BIAS)) shown |= ModuleRowWriter::LANE_BIAS;
  if (p1.Bit(CMIS_LANE_MONITORS, CMIS_MON_TX_POWER)) shown |= ModuleRowWriter::LANE_TX_POWER;
  if (p1.Bit(CMIS_LANE_MONITORS, CMIS_MON_RX_POWER)) shown |= ModuleRowWriter::LANE_RX_POWER;
  return shown;
}

std::string Metres(double value, const char* unit) { return niciFormat("%0.2f%s", value, unit); }

std::string FirmwareVersion(uint8_t major, uint8_t minor) {
  // Both bytes must be 0xFF; 255.3 is printed as an ordinary version. The all-zero pair is handled
  // by FirmwareRows, which leaves the row out.
  if (major == 0xFF && minor == 0xFF) return "Invalid";
  return niciFormat("%u.%u", major, minor);
}

// Page 00h rows up to the transmitter technology.
void PowerAndCableRows(const ModulePageView& p0, ModuleRowWriter& w) {
  ModuleIdentifierRow(w, p0.U8(CMIS_ID));
  // The field counts from zero, so a byte of 0xE0 holds 7 and is shown as class 8.
  w.Add("Power class", niciFormat("%u", (p0.U8(CMIS_POWER_CLASS) >> 5) + 1u));
  // One unit is 0.25 W, so the product is in hundredths of a watt: byte 50 gives 1250, printed as
  // 12.50W. Staying in integers keeps the two decimals exact.
  unsigned quarterWatts = p0.U8(CMIS_MAX_POWER) * 25u;
  w.Add("Max power", niciFormat("%u.%02uW", quarterWatts / 100, quarterWatts % 100));
  ModuleConnectorRow(w, p0.U8(CMIS_CONNECTOR));
  uint8_t length = p0.U8(CMIS_CABLE_LENGTH);
  static constexpr double kMultipliers[] = {0.1, 1, 10, 100};
  // 0xFF would decode as 63 x 100 m, so it is tested first and shown as an open-ended length.
  // Otherwise the top two bits pick the multiplier and cannot index past its four entries: 0x0F is
  // 15 x 0.1 = 1.50m, 0x45 is 5 x 1 = 5.00m.
  w.Add("Cable assembly length",
        length == 0xFF ? std::string("> 6.3km") : Metres((length & 0x3F) * kMultipliers[length >> 6], "m"));
}

void CdrRows(const ModulePageView& p1, ModuleRowWriter& w) {
  // These four rows show capabilities advertised by page 01h, not the present state of a lane.
  w.Add("Tx CDR bypass control", ModuleYesNo(p1.Bit(CMIS_TX_CDR, CMIS_CDR_BYPASS)));
  w.Add("Rx CDR bypass control", ModuleYesNo(p1.Bit(CMIS_RX_CDR, CMIS_CDR_BYPASS)));
  w.Add("Tx CDR", ModuleYesNo(p1.Bit(CMIS_TX_CDR, CMIS_CDR)));
  w.Add("Rx CDR", ModuleYesNo(p1.Bit(CMIS_RX_CDR, CMIS_CDR)));
}

void TechnologyRows(const ModulePageView& p0, const ModulePageView* p1, ModuleRowWriter& w) {
  uint8_t tech = p0.U8(CMIS_MEDIA_TECH);
  w.Code("Transmitter technology", kModuleTransmitterTechnology, tech);
  // Copper cables describe themselves by attenuation on page 00h, so they need no paged memory.
  // Wavelengths sit on page 01h, so an optical module without that page gets only the technology
  // row.
  if (tech >= CMIS_TECH_COPPER) {
    const char* labels[] = {"Attenuation at 5GHz", "Attenuation at 7GHz", "Attenuation at 12.9GHz",
                            "Attenuation at 25.8GHz"};
    for (size_t i = 0; i < 4; ++i) w.Add(labels[i], niciFormat("%udb", p0.U8(CMIS_ATTENUATION + i)));
  } else if (p1 != nullptr) {
    // A raw value of 26200 is 1310.000nm here; the tolerance below has units ten times finer, so
    // 1300 there is 6.500nm.
    w.Add("Laser wavelength", niciFormat("%.3lfnm", p1->U16(CMIS_WAVELENGTH) * 0.05));
    w.Add("Laser wavelength tolerance", niciFormat("%.3lfnm", p1->U16(CMIS_WAVELENGTH_TOL) * 0.005));
  }
}

void FibreLengthRows(const ModulePageView& p1, ModuleRowWriter& w) {
  uint8_t smf = p1.U8(CMIS_LENGTH_SMF);
  // Any nonzero multiplier code counts as 1 km, zero as 0.1 km: 0x14 is 20 x 0.1 = 2.00km and 0x4A
  // is 10 x 1 = 10.00km.
  w.Add("Length (SMF)", Metres((smf & 0x3F) * ((smf >> 6) != 0 ? 1.0 : 0.1), "km")).TextOnly = true;
  w.Add("Length (OM5)", niciFormat("%um", p1.U8(CMIS_LENGTH_OM5) * 2u));
  w.Add("Length (OM4)", niciFormat("%um", p1.U8(CMIS_LENGTH_OM4) * 2u));
  w.Add("Length (OM3 50/125um)", niciFormat("%um", p1.U8(CMIS_LENGTH_OM3) * 2u));
  // OM2 counts single metres, unlike the three rows above, whose 2 m units reach 510 m.
  w.Add("Length (OM2 50/125um)", niciFormat("%um", p1.U8(CMIS_LENGTH_OM2)));
}

void VendorRows(const ModulePageView& p0, ModuleRowWriter& w) {
  // The _END constants name the last byte of a field, not the one after it: 129 to 144 is a
  // 16-byte name.
  w.Add("Vendor name", ModuleTextField(p0, CMIS_VENDOR_NAME, CMIS_VENDOR_NAME_END));
  w.Add("Vendor PN", ModuleTextField(p0, CMIS_VENDOR_PN, CMIS_VENDOR_PN_END));
  w.Add("Vendor rev", ModuleTextField(p0, CMIS_VENDOR_REV, CMIS_VENDOR_REV_END));
  w.Add("Vendor SN", ModuleTextField(p0, CMIS_VENDOR_SN, CMIS_VENDOR_SN_END));
  w.Add("Date code", ModuleTextField(p0, CMIS_DATE_CODE, CMIS_DATE_CODE_END));
  w.Add("Vendor OUI", ModuleOui(p0, CMIS_VENDOR_OUI));
  uint8_t revision = p0.U8(CMIS_REVISION);
  // Major and minor share the byte as two nibbles, so 0x52 reads "Rev. 5.2".
  w.Add("Revision compliance", niciFormat("Rev. %u.%u", revision >> 4, revision & 0x0Fu));
}

void ModuleStateRows(const ModulePageView& p0, ModuleRowWriter& w) {
  // Bit 0 is not part of the state and is shifted out: a byte of 0x07 gives 3, ModuleReady.
  uint8_t state = static_cast<uint8_t>((p0.U8(CMIS_MODULE_STATE) >> 1) & 0x07);
  w.Code("Module State", kModuleStates, state);
  w.Add("LowPwrAllowRequestHW", ModuleOnOff(p0.Bit(CMIS_MODULE_CONTROL, CMIS_LOW_PWR_ALLOW_REQUEST_HW)));
  w.Add("LowPwrRequestSW", ModuleOnOff(p0.Bit(CMIS_MODULE_CONTROL, CMIS_LOW_PWR_REQUEST_SW)));
  w.Add("Module temperature", ModuleTemperature(p0.S16(CMIS_TEMPERATURE)));
  w.Add("Module voltage", ModuleVoltage(p0.U16(CMIS_VOLTAGE)));
}

void ModuleFlagRows(const ModulePageView& p0, ModuleRowWriter& w) {
  const ModuleQuantity quantities[] = {ModuleQuantity::Temperature, ModuleQuantity::Voltage};
  for (size_t q = 0; q < 2; ++q) {
    for (size_t i = 0; i < kModuleLimits.size(); ++i) {
      // Each quantity owns four bits of the same byte, so the factor 4 relies on kModuleLimits
      // having four entries. The third voltage limit (q = 1, i = 2) is bit 6, mask 0x40.
      w.Add(std::string(ModuleQuantityName(quantities[q])) + " " + ModuleLimitName(kModuleLimits[i]),
            ModuleOnOff(p0.Bit(CMIS_MODULE_FLAGS, static_cast<uint8_t>(1u << (4 * q + i)))));
    }
  }
}

void LaneFlagRows(const ModulePageView& p1, const ModulePageView& p11, ModuleRowWriter& w) {
  for (const LaneFlagSet& set : kLaneFlags) {
    if (!p1.Bit(CMIS_LANE_MONITORS, set.Advertised)) continue;
    for (uint32_t lane = 1; lane <= CMIS_LANES; ++lane) {
      for (size_t i = 0; i < kModuleLimits.size(); ++i) {
        // The limit selects the byte and the lane selects the bit: for tx power, i = 1 and lane 3
        // read byte 140 with mask 0x04.
        w.Add(ModuleLaneFlagLabel(set.Quantity, kModuleLimits[i], lane),
              ModuleOnOff(p11.Bit(set.Flags + i, static_cast<uint8_t>(1u << (lane - 1)))));
      }
    }
  }
}

void FirmwareRows(const ModulePageView& p0, const ModulePageView* p1, ModuleRowWriter& w) {
  uint8_t major = p0.U8(CMIS_ACTIVE_FW);
  uint8_t minor = p0.U8(CMIS_ACTIVE_FW + 1);
  // Version 0.0 yields no row at all, while 255.255 still yields one reading "Invalid". The
  // inactive version below follows the same rule.
  if (major != 0 || minor != 0) w.Add("Active firmware version", FirmwareVersion(major, minor));
  if (p1 != nullptr) {
    major = p1->U8(CMIS_INACTIVE_FW);
    minor = p1->U8(CMIS_INACTIVE_FW + 1);
    if (major != 0 || minor != 0) w.Add("Inactive firmware version", FirmwareVersion(major, minor));
  }
  w.Add("Datapath FW fault", ModuleHex8(p0.Bit(CMIS_FW_FAULT, CMIS_DATAPATH_FW_FAULT) ? 1 : 0));
  w.Add("Module FW fault", ModuleHex8(p0.Bit(CMIS_FW_FAULT, CMIS_MODULE_FW_FAULT) ? 1 : 0));
}

void CdbRows(const ModulePageView& p1, ModuleRowWriter& w) {
  uint8_t instances = p1.U8(CMIS_CDB_INSTANCES);
  unsigned rwLength = (p1.U8(CMIS_CDB_RW_LENGTH) + 1u) * 8u;
  w.Add("CDB instances", niciFormat("%u", instances >> 6));
  w.Add("CDB background mode", p1.Bit(CMIS_CDB_INSTANCES, CMIS_CDB_BACKGROUND) ? "Supported" : "Not supported");
  w.Add("CDB EPL pages", niciFormat("%u", instances & 0x0Fu));
  w.Add("CDB Maximum EPL RW length", niciFormat("%u", rwLength));
  w.Add("CDB Maximum LPL RW length", niciFormat("%u", std::min(rwLength, 128u)));
  w.Add("CDB trigger method", p1.Bit(CMIS_CDB_TRIGGER, CMIS_CDB_SINGLE_WRITE) ? "Single write" : "Multiple writes");
}

void OutputDisableRows(const ModulePageView& p10, ModuleRowWriter& w) {
  uint8_t bits = p10.U8(CMIS_OUTPUT_DISABLE);
  // Rows run from lane 8 down to lane 1, while bit 0 belongs to lane 1; the shift must follow the
  // lane number, not the row position.
  for (int lane = 8; lane >= 1; --lane) {
    w.Add(niciFormat("OutputDisableTx%d", lane), niciFormat("%d", (bits >> (lane - 1)) & 1));
  }
}

// The first descriptor of each observable type in the supported groups, and its sample's first
// byte.
void VdmRows(ModuleReader& reader, ModuleRowWriter& w) {
  const ModulePageView* control = reader.Page(CMIS_PAGE_VDM_CONTROL);
  if (control == nullptr) return;
  // The field stores the group count less one, so 0 to 3 become 1 to 4 groups, with descriptors on
  // pages 20h to 23h.
  uint8_t groups = static_cast<uint8_t>((control->U8(CMIS_VDM_GROUPS) & 0x03) + 1);
  const std::pair<uint8_t, const char*> observables[] = {
      {CMIS_VDM_RX_SNR, "Rx Signal to Noise Ratio (RxSNR)"},
      {CMIS_VDM_RX_LTP, "Rx Level Transition Parameter (RxLTP)"},
  };
  for (const auto& [type, label] : observables) {
    bool found = false;
    for (uint8_t g = 0; g < groups && !found; ++g) {
      const ModulePageView* descriptors = reader.Page(static_cast<uint8_t>(CMIS_PAGE_VDM_DESCRIPTORS + g));
      // An unreadable descriptor page ends the search for this observable; later groups are not
      // tried.
      if (descriptors == nullptr) break;
      // A descriptor is two bytes with the type in the second, so the scan visits odd offsets
      // only.
      for (size_t at = 129; at < MODULE_PAGE_VIEW && !found; at += 2) {
        if (descriptors->U8(at) != type) continue;
        // Set before the sample page is read: if that page is unreadable the row is dropped, and
        // no later descriptor of the same type is used instead.
        found = true;
        const ModulePageView* samples = reader.Page(static_cast<uint8_t>(CMIS_PAGE_VDM_SAMPLES + g));
        // A sample has the same offset in its page as its descriptor: a type found at 133 belongs
        // to the pair 132-133, so the sample's first byte is at 132.
        if (samples != nullptr) w.Add(label, ModuleHex8(samples->U8(at - 1)));
      }
    }
  }
}

}  // namespace

void ModuleDecodeCmis(ModulePageSource& source, ModuleRows& rows) {
  ModuleReader reader(source);
  ModuleRowWriter w(rows);
  const ModulePageView* p0 = reader.Page(0);
  if (p0 == nullptr) return;
  // A flat module has page 00h only; every row of another page is left out.
  bool paged = !p0->Bit(CMIS_MEMORY_MODEL, CMIS_FLAT_MEM);
  const ModulePageView* p1 = paged ? reader.Page(CMIS_PAGE_ADVERTISING) : nullptr;
  const ModulePageView* p11 = paged ? reader.Page(CMIS_PAGE_LANE_STATUS) : nullptr;

  PowerAndCableRows(*p0, w);
  if (p1 != nullptr) CdrRows(*p1, w);
  TechnologyRows(*p0, p1, w);
  if (p1 != nullptr) FibreLengthRows(*p1, w);
  VendorRows(*p0, w);
  if (p1 != nullptr && p11 != nullptr) {
    for (const LaneStatus& s : kLaneStatus) {
      if (p1->Bit(s.Advertised, s.Mask)) w.Add(s.Label, ModuleLaneFlags(p11->U8(s.Byte), CMIS_LANES));
    }
  }
  ModuleStateRows(*p0, w);
  if (p1 != nullptr && p11 != nullptr) {
    w.LaneMonitorRows(*p11, {CMIS_BIAS, CMIS_TX_POWER, CMIS_RX_POWER, CMIS_LANES,
                             p1->Bit(CMIS_RX_MONITORS, CMIS_RX_POWER_AVERAGE), BiasMultiplier(p1),
                             LaneMonitorsAdvertised(*p1)});
  }
  if (paged) ModuleFlagRows(*p0, w);
  if (p1 != nullptr && p11 != nullptr) LaneFlagRows(*p1, *p11, w);
  if (const ModulePageView* p2 = paged ? reader.Page(CMIS_PAGE_THRESHOLDS) : nullptr) {
    for (const auto& [quantity, offset] : kThresholds) w.Thresholds(quantity, *p2, offset, BiasMultiplier(p1));
  }
  FirmwareRows(*p0, p1, w);
  if (p1 == nullptr) return;
  CdbRows(*p1, w);
  if (p1->Bit(CMIS_CONTROLS_ADVERTISED, CMIS_OUTPUT_DISABLE_TX)) {
    if (const ModulePageView* p10 = reader.Page(CMIS_PAGE_LANE_CONTROL)) OutputDisableRows(*p10, w);
  }
  if (p1->Bit(CMIS_PAGES_ADVERTISED, CMIS_VDM_SUPPORTED)) VdmRows(reader, w);
}

bool ModuleCdbHistogramSupported(std::span<const uint8_t> reply) {
  // Field constants are page offsets, while the reply starts at CMIS_CDB_FEATURES_OFFSET, hence
  // the subtraction. A reply too short to hold the flag counts as unsupported.
  size_t at = CMIS_CDB_FEATURE_FLAGS - CMIS_CDB_FEATURES_OFFSET;
  return at < reply.size() && (reply[at] & 0x01) != 0;
}

bool ModuleDecodeThermalHistogram(std::span<const uint8_t> reply, ModuleRows& rows) {
  // The u32 helper below indexes without a check, so this test must stay ahead of it. A short
  // reply adds no rows.
  if (reply.size() < CMIS_CDB_HISTOGRAM_LENGTH) return false;
  auto u32 = [&](size_t pageOffset) {
    size_t at = pageOffset - CMIS_CDB_HISTOGRAM_OFFSET;
    // Counts are big-endian: 00 00 0E 10 is 3600. The casts come before the shifts because a byte
    // promotes to signed int, which a shift by 24 could overflow.
    return (static_cast<uint32_t>(reply[at]) << 24) | (static_cast<uint32_t>(reply[at + 1]) << 16) |
           (static_cast<uint32_t>(reply[at + 2]) << 8) | reply[at + 3];
  };
  ModuleRowWriter w(rows);
  w.Add("NHoursToNextWrite", niciFormat("%u hrs", reply[CMIS_HISTOGRAM_HOURS - CMIS_CDB_HISTOGRAM_OFFSET])).Key =
      "Thermal Histogram NHoursToNextWrite";
  w.Add("TotalSeconds", niciFormat("%u s", u32(CMIS_HISTOGRAM_TOTAL))).Key = "Thermal Histogram TotalSeconds";
  for (size_t i = 0; i < std::size(kHistogramBins); ++i) {
    // Counters are four bytes apart, so the eleventh bin (i = 10) is read at page offset 184.
    w.Add(niciFormat("Seconds %s degC", kHistogramBins[i]), niciFormat("%u s", u32(CMIS_HISTOGRAM_BINS + 4 * i)))
        .Key = std::string("Thermal Histogram Seconds ") + kHistogramKeys[i];
  }
  return true;
}
