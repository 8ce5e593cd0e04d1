// QSFP family decoder: page 00h identification, lower memory status and monitors, page 03h
// thresholds (paged modules only).
#include "tamsel_lib/hal/nic/module/sff8636.h"

#include "tamsel_lib/hal/nic/module/module_fields.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

// Offsets of 128 and above address the upper page within the same view that holds lower memory at
// 0-127. The entries cover bytes 131-138, the same bytes printed raw as "Transceiver codes".
constexpr ModuleBitText kCompliance[] = {
    {131, 0x40, "10G Ethernet: 10GBASE-LRM"},
    {131, 0x20, "10G Ethernet: 10GBASE-LR"},
    {131, 0x10, "10G Ethernet: 10GBASE-SR"},
    {131, 0x08, "40G Ethernet: 40GBASE-CR4"},
    {131, 0x04, "40G Ethernet: 40GBASE-SR4"},
    {131, 0x02, "40G Ethernet: 40GBASE-LR4"},
    {131, 0x01, "40G Ethernet: 40G Active Cable (XLPPI)"},
    {132, 0x04, "SONET: OC 48, long reach"},
    {132, 0x02, "SONET: OC 48, intermediate reach"},
    {132, 0x01, "SONET: OC 48, short reach"},
    {133, 0x80, "SAS 24.0 Gbps"},
    {133, 0x40, "SAS 12.0 Gbps"},
    {133, 0x20, "SAS 6.0 Gbps"},
    {133, 0x10, "SAS 3.0 Gbps"},
    {134, 0x08, "Ethernet: 1000BASE-T"},
    {134, 0x04, "Ethernet: 1000BASE-CX"},
    {134, 0x02, "Ethernet: 1000BASE-LX"},
    {134, 0x01, "Ethernet: 1000BASE-SX"},
    {135, 0x80, "FC: very long distance (V)"},
    {135, 0x40, "FC: short distance (S)"},
    {135, 0x20, "FC: intermediate distance (I)"},
    {135, 0x10, "FC: long distance (L)"},
    {135, 0x08, "FC: medium distance (M)"},
    {135, 0x02, "FC: Longwave laser (LC)"},
    {135, 0x01, "FC: Electrical inter-enclosure (EL)"},
    {136, 0x80, "FC: Electrical intra-enclosure (EL)"},
    {136, 0x40, "FC: Shortwave laser w/o OFC (SN)"},
    {136, 0x20, "FC: Shortwave laser with OFC (SL)"},
    {136, 0x10, "FC: Longwave laser (LL)"},
    {137, 0x80, "FC: Twin Axial Pair (TW)"},
    {137, 0x40, "FC: Shielded Twisted Pair (TP)"},
    {137, 0x20, "FC: Miniature Coax (MI)"},
    {137, 0x10, "FC: Video Coax (TV)"},
    {137, 0x08, "FC: Multimode, 62.5um (M6)"},
    {137, 0x04, "FC: Multimode, 50um (M5)"},
    {137, 0x02, "FC: Multimode, 50um (OM3)"},
    {137, 0x01, "FC: Single Mode (SM)"},
    {138, 0x80, "FC: 1200 MBytes/sec"},
    {138, 0x40, "FC: 800 MBytes/sec"},
    {138, 0x20, "FC: 1600 MBytes/sec"},
    {138, 0x10, "FC: 400 MBytes/sec"},
    {138, 0x08, "FC: 3200 MBytes/sec"},
    {138, 0x04, "FC: 200 MBytes/sec"},
    {138, 0x01, "FC: 100 MBytes/sec"},
};

// Indexed by the top two bits of the extended identifier, so the table must keep exactly four
// entries in code order.
constexpr const char* kPowerClasses[] = {
    "1.5W max. Power consumption",
    "2.0W max. Power consumption",
    "2.5W max. Power consumption",
    "3.5W max. Power consumption",
};

// Codes 8 and above are absent; IdentificationRows turns the failed lookup into "Unallocated".
constexpr ModuleCodeText kRevisions[] = {
    {0, "Revision not specified"},   {1, "SFF-8436 Rev 4.8 or earlier"}, {2, "SFF-8436 Rev 4.8 or earlier"},
    {3, "SFF-8636 Rev 1.3 or earlier"}, {4, "SFF-8636 Rev 1.4"},         {5, "SFF-8636 Rev 1.5"},
    {6, "SFF-8636 Rev 2.0"},         {7, "SFF-8636 Rev 2.5/2.6/2.7"},
};

// Where a quantity keeps its flags (module values: one byte, bits 7-4; lane values: two bytes,
// four bits per lane, lane 1 in the high nibble) and its page 03h thresholds.
struct Sff8636Quantity {
  ModuleQuantity Quantity;
  // Offset of the first flag byte, in the page 00h view. A per-lane quantity also uses the byte
  // after it.
  size_t Flags;
  bool PerLane;
  // Offset in the page 03h view, unlike Flags, so the two must not be read from the same view.
  size_t Threshold;
};

// Display order of flags and thresholds.
constexpr Sff8636Quantity kQuantities[] = {
    {ModuleQuantity::Bias, SFF8636_BIAS_FLAGS, true, SFF8636_TH_BIAS},
    {ModuleQuantity::TxPower, SFF8636_TX_POWER_FLAGS, true, SFF8636_TH_TX_POWER},
    {ModuleQuantity::Temperature, SFF8636_TEMP_FLAGS, false, SFF8636_TH_TEMPERATURE},
    {ModuleQuantity::Voltage, SFF8636_VOLT_FLAGS, false, SFF8636_TH_VOLTAGE},
    {ModuleQuantity::RxPower, SFF8636_RX_POWER_FLAGS, true, SFF8636_TH_RX_POWER},
};

// Three decimals are needed to show the tolerance, which moves in steps of 0.005 nm.
std::string Nanometres(double value) { return niciFormat("%.3lfnm", value); }

// Combines the identifier byte of upper page 00h with the power control byte of lower memory.
// Three rows share one label and are told apart by the Key given to each after it is added.
void ExtendedIdentifierRows(const ModulePageView& p, ModuleRowWriter& w) {
  uint8_t ext = p.U8(SFF8636_EXT_ID);
  w.Add("Extended identifier", ModuleHex8(ext));
  const char* description = "Extended identifier description";
  // Shifting an 8-bit value right by 6 leaves 0-3, so the index cannot leave the table. An
  // identifier of 0xCC selects entry 3 (3.5W) and has both CDR bits set.
  w.Add(description, kPowerClasses[ext >> 6]).Key = "Extended Power identifier description";
  std::string cdr = std::string((ext & SFF8636_EXT_ID_TX_CDR) ? "CDR present in TX," : "No CDR in TX,") + " " +
                    ((ext & SFF8636_EXT_ID_RX_CDR) ? "CDR present in RX" : "No CDR in RX");
  w.Add(description, cdr).Key = "Extended CDR identifier description";
  w.Add(description, p.Bit(SFF8636_POWER_CONTROL, SFF8636_HIGH_POWER_CLASS) ? "High Power Class (> 3.5 W) enabled"
                                                                             : "High Power Class (> 3.5 W) not enabled")
      .Key = "Extended High Power identifier description";
  w.Add("Power set", ModuleOnOff(p.Bit(SFF8636_POWER_CONTROL, SFF8636_POWER_SET)));
  w.Add("Power override", ModuleOnOff(p.Bit(SFF8636_POWER_CONTROL, SFF8636_POWER_OVERRIDE)));
}

void TechnologyRows(const ModulePageView& p, ModuleRowWriter& w) {
  // The low nibble is dropped but the code stays in the high nibble, because SFF8636_TECH_COPPER
  // is defined in that position. Only the table lookup needs it shifted down: byte 0xA7 prints as
  // 0xa0 and is looked up as 0x0A.
  uint8_t tech = static_cast<uint8_t>(p.U8(SFF8636_DEVICE_TECH) & 0xF0);
  const char* text = ModuleCodeLookup(kModuleTransmitterTechnology, static_cast<uint8_t>(tech >> 4));
  w.Add("Transmitter technology", niciFormat("0x%02x (%s)", tech, text));
  // The same four bytes, 186-189, have two layouts. Copper cables store four one-byte attenuations
  // in them, while optical modules store a 16-bit wavelength and a 16-bit tolerance, so this test
  // must come before either is read.
  if (tech >= SFF8636_TECH_COPPER) {
    const char* labels[] = {"Attenuation at 2.5GHz", "Attenuation at 5.0GHz", "Attenuation at 7.0GHz",
                            "Attenuation at 12.9GHz"};
    for (size_t i = 0; i < 4; ++i) w.Add(labels[i], niciFormat("%udb", p.U8(SFF8636_WAVELENGTH + i)));
  } else {
    // A stored 17000 gives 17000 * 0.05 = 850.000nm, and a tolerance of 2000 gives 2000 * 0.005 =
    // 10.000nm.
    w.Add("Laser wavelength", Nanometres(p.U16(SFF8636_WAVELENGTH) * 0.05));
    w.Add("Laser wavelength tolerance", Nanometres(p.U16(SFF8636_WAVELENGTH_TOL) * 0.005));
  }
}

// All of these rows come from the single page 00h view, including the revision, which sits in its
// lower half. None depends on whether the module is monitored or paged.
void IdentificationRows(const ModulePageView& p, ModuleRowWriter& w) {
  ModuleIdentifierRow(w, p.U8(SFF8636_ID));
  ExtendedIdentifierRows(p, w);
  ModuleConnectorRow(w, p.U8(SFF8636_CONNECTOR));
  w.Add("Transceiver codes", ModuleHexBytes(p, SFF8636_TRANSCEIVER, SFF8636_TRANSCEIVER_COUNT));
  w.Bits("Transceiver type", p, kCompliance);
  ModuleExtendedComplianceRow(w, p.U8(SFF8636_EXT_COMPLIANCE));
  w.Code("Encoding", kModuleEncodingsSff8636, p.U8(SFF8636_ENCODING));
  // Rates above 25.4 Gb/s do not fit the byte; 0xFF sends the reader to the extended rate.
  unsigned nominal = p.U8(SFF8636_BR_NOMINAL) == 0xFF ? p.U8(SFF8636_BR_NOMINAL_EXT) * 250u
                                                       : p.U8(SFF8636_BR_NOMINAL) * 100u;
  w.Add("BR, Nominal", niciFormat("%uMbps", nominal));
  w.Add("Rate Identifier", ModuleHex8(p.U8(SFF8636_RATE_ID)));
  w.Add("Length (SMF,km)", niciFormat("%ukm", p.U8(SFF8636_LENGTH_SMF_KM)));
  w.Add("Length (OM3 50um)", niciFormat("%um", p.U8(SFF8636_LENGTH_OM3) * 2u));
  w.Add("Length (OM2 50um)", niciFormat("%um", p.U8(SFF8636_LENGTH_OM2)));
  w.Add("Length (OM1 62.5um)", niciFormat("%um", p.U8(SFF8636_LENGTH_OM1)));
  w.Add("Length (Copper or Active cable)", niciFormat("%um", p.U8(SFF8636_LENGTH_COPPER)));
  TechnologyRows(p, w);
  w.Add("Vendor name", ModuleTextField(p, SFF8636_VENDOR_NAME, SFF8636_VENDOR_NAME_END));
  w.Add("Vendor OUI", ModuleOui(p, SFF8636_VENDOR_OUI));
  w.Add("Vendor PN", ModuleTextField(p, SFF8636_VENDOR_PN, SFF8636_VENDOR_PN_END));
  w.Add("Vendor rev", ModuleTextField(p, SFF8636_VENDOR_REV, SFF8636_VENDOR_REV_END));
  w.Add("Vendor SN", ModuleTextField(p, SFF8636_VENDOR_SN, SFF8636_VENDOR_SN_END));
  w.Add("Date code", ModuleTextField(p, SFF8636_DATE_CODE, SFF8636_DATE_CODE_END));
  const char* revision = ModuleCodeLookup(kRevisions, p.U8(SFF8636_REV_COMPLIANCE));
  // The lookup yields null for a code outside the table, which must be replaced before the text
  // reaches the row.
  w.Add("Revision Compliance", revision != nullptr ? revision : "Unallocated");
}

// A row is added only if the module's option bits say the signal is implemented, so an absent row
// means unsupported, not clear.
void StatusRows(const ModulePageView& p, ModuleRowWriter& w) {
  // Each status byte packs two four-lane groups. A loss of signal byte of 0x21 splits into 0x1 for
  // rx and 0x2 for tx.
  auto low = [&](size_t at) { return static_cast<uint8_t>(p.U8(at) & 0x0F); };
  auto high = [&](size_t at) { return static_cast<uint8_t>(p.U8(at) >> 4); };
  // One option bit covers both directions of loss of signal, while loss of lock below has a
  // separate bit for each.
  if (p.Bit(SFF8636_OPTIONS3, SFF8636_OPT_TX_LOS)) {
    w.Add("Rx loss of signal", ModuleLaneFlags(low(SFF8636_LOS), SFF8636_LANES));
    w.Add("Tx loss of signal", ModuleLaneFlags(high(SFF8636_LOS), SFF8636_LANES));
  }
  if (p.Bit(SFF8636_OPTIONS2, SFF8636_OPT_RX_LOL)) {
    w.Add("Rx loss of lock", ModuleLaneFlags(low(SFF8636_LOL), SFF8636_LANES));
  }
  if (p.Bit(SFF8636_OPTIONS2, SFF8636_OPT_TX_LOL)) {
    w.Add("Tx loss of lock", ModuleLaneFlags(high(SFF8636_LOL), SFF8636_LANES));
  }
  if (p.Bit(SFF8636_OPTIONS3, SFF8636_OPT_TX_FAULT)) {
    w.Add("Tx fault", ModuleLaneFlags(low(SFF8636_FAULT), SFF8636_LANES));
  }
  if (p.Bit(SFF8636_OPTIONS1, SFF8636_OPT_TX_ADAPT_EQ_FAULT)) {
    // Both nibbles of the fault byte concern tx: the low one holds faults and the high one
    // adaptive equaliser faults, each behind its own option bit.
    w.Add("Tx adaptive eq fault", ModuleLaneFlags(high(SFF8636_FAULT), SFF8636_LANES));
  }
}

// The position of a limit in kModuleLimits selects its bit, so that order must stay high alarm,
// low alarm, high warning, low warning. Reordering it would mislabel flags with no other sign.
void FlagRows(const ModulePageView& p, ModuleRowWriter& w) {
  for (const Sff8636Quantity& q : kQuantities) {
    if (!q.PerLane) {
      std::string name = ModuleQuantityName(q.Quantity);
      for (size_t i = 0; i < kModuleLimits.size(); ++i) {
        // Module-wide flags fill the high nibble from bit 7 down, so i = 0 tests 0x80 and i = 3
        // tests 0x10.
        w.Flag(name + " " + ModuleLimitName(kModuleLimits[i]), p.Bit(q.Flags, static_cast<uint8_t>(0x80 >> i)));
      }
      continue;
    }
    for (uint32_t lane = 1; lane <= SFF8636_LANES; ++lane) {
      // Two lanes share a byte, the odd one in the high nibble. Lane 3 of bias gives byte 11 + 1 =
      // 12 and shift 4, and its high warning (i = 2) has mask (0x08 >> 2) << 4 = 0x20.
      size_t byte = q.Flags + (lane - 1) / 2;
      unsigned shift = (lane % 2 == 1) ? 4 : 0;
      for (size_t i = 0; i < kModuleLimits.size(); ++i) {
        uint8_t mask = static_cast<uint8_t>((0x08 >> i) << shift);
        w.Flag(ModuleLaneFlagLabel(q.Quantity, kModuleLimits[i], lane), p.Bit(byte, mask));
      }
    }
  }
}

void MonitorRows(const ModulePageView& p, const ModulePageView* thresholds, ModuleRowWriter& w) {
  int16_t temperature = p.S16(SFF8636_TEMPERATURE);
  w.Add("Module temperature", ModuleTemperature(temperature));
  w.Add("Module voltage", ModuleVoltage(p.U16(SFF8636_VOLTAGE)));
  // A module without monitoring reports a temperature of exactly zero.
  if (temperature == 0) return;
  bool flags = p.Bit(SFF8636_DIAG_TYPE, SFF8636_DIAG_RX_AVERAGE);
  w.Add("Alarm/warning flags implemented", ModuleYesNo(flags));
  w.LaneMonitorRows(p, {SFF8636_BIAS, SFF8636_TX_POWER, SFF8636_RX_POWER, SFF8636_LANES,
                        p.Bit(SFF8636_DIAG_TYPE, SFF8636_DIAG_RX_AVERAGE), 1, ModuleRowWriter::LANE_ALL});
  if (flags) FlagRows(p, w);
  if (thresholds == nullptr) return;
  for (const Sff8636Quantity& q : kQuantities) w.Thresholds(q.Quantity, *thresholds, q.Threshold);
}

}  // namespace

// Page 00h supplies everything except the thresholds. If it cannot be had, no rows are added. Page
// 03h is requested only when its contents would be shown, and p0 must remain valid after that
// request because MonitorRows reads both.
void ModuleDecodeSff8636(ModulePageSource& source, ModuleRows& rows) {
  ModuleReader reader(source);
  ModuleRowWriter w(rows);
  const ModulePageView* p0 = reader.Page(0);
  if (p0 == nullptr) return;
  IdentificationRows(*p0, w);
  StatusRows(*p0, w);
  // A flat module has no page 03h: reading it would only give thresholds of zeros.
  bool flat = p0->Bit(SFF8636_STATUS, SFF8636_FLAT_MEM);
  // This repeats the zero temperature test in MonitorRows so that no page is fetched for rows that
  // would be skipped. The two tests need to stay in step.
  bool monitored = p0->S16(SFF8636_TEMPERATURE) != 0;
  // Flat, unmonitored and failed reads all reach MonitorRows as null, so it needs no separate
  // handling for each.
  const ModulePageView* p3 = flat || !monitored ? nullptr : reader.Page(SFF8636_THRESHOLD_PAGE);
  MonitorRows(*p0, p3, w);
}
