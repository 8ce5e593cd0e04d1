// SFP family decoder: 0xA0 identification rows, then the 0xA2 diagnostics when implemented.
#include "tamsel_lib/hal/nic/module/sff8472.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "tamsel_lib/hal/nic/module/module_fields.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

// Each entry names one bit by its byte offset in the 0xA0 memory and its mask, so a byte can set
// several rows at once. IdentificationRows hands the table to w.Bits together with the 0xA0 view.
// Byte 8 also carries the two cable bits that later choose how byte 60 is read.
constexpr ModuleBitText kCompliance[] = {
    {3, 0x80, "10G Ethernet: 10G Base-ER [SFF-8472 rev10.4 onwards]"},
    {3, 0x40, "10G Ethernet: 10G Base-LRM"},
    {3, 0x20, "10G Ethernet: 10G Base-LR"},
    {3, 0x10, "10G Ethernet: 10G Base-SR"},
    {3, 0x08, "Infiniband: 1X SX"},
    {3, 0x04, "Infiniband: 1X LX"},
    {3, 0x02, "Infiniband: 1X Copper Active"},
    {3, 0x01, "Infiniband: 1X Copper Passive"},
    {4, 0x80, "ESCON: ESCON MMF, 1310nm LED"},
    {4, 0x40, "ESCON: ESCON SMF, 1310nm Laser"},
    {4, 0x20, "SONET: OC-192, short reach"},
    {4, 0x10, "SONET: SONET reach specifier bit 1"},
    {4, 0x08, "SONET: SONET reach specifier bit 2"},
    {4, 0x04, "SONET: OC-48, long reach"},
    {4, 0x02, "SONET: OC-48, intermediate reach"},
    {4, 0x01, "SONET: OC-48, short reach"},
    {5, 0x40, "SONET: OC-12, single mode, long reach"},
    {5, 0x20, "SONET: OC-12, single mode, inter. reach"},
    {5, 0x10, "SONET: OC-12, short reach"},
    {5, 0x04, "SONET: OC-3, single mode, long reach"},
    {5, 0x02, "SONET: OC-3, single mode, inter. reach"},
    {5, 0x01, "SONET: OC-3, short reach"},
    {6, 0x80, "Ethernet: BASE-PX"},
    {6, 0x40, "Ethernet: BASE-BX10"},
    {6, 0x20, "Ethernet: 100BASE-FX"},
    {6, 0x10, "Ethernet: 100BASE-LX/LX10"},
    {6, 0x08, "Ethernet: 1000BASE-T"},
    {6, 0x04, "Ethernet: 1000BASE-CX"},
    {6, 0x02, "Ethernet: 1000BASE-LX"},
    {6, 0x01, "Ethernet: 1000BASE-SX"},
    {7, 0x80, "FC: very long distance (V)"},
    {7, 0x40, "FC: short distance (S)"},
    {7, 0x20, "FC: intermediate distance (I)"},
    {7, 0x10, "FC: long distance (L)"},
    {7, 0x08, "FC: medium distance (M)"},
    {7, 0x04, "FC: Shortwave laser, linear Rx (SA)"},
    {7, 0x02, "FC: Longwave laser (LC)"},
    {7, 0x01, "FC: Electrical inter-enclosure (EL)"},
    {8, 0x80, "FC: Electrical intra-enclosure (EL)"},
    {8, 0x40, "FC: Shortwave laser w/o OFC (SN)"},
    {8, 0x20, "FC: Shortwave laser with OFC (SL)"},
    {8, 0x10, "FC: Longwave laser (LL)"},
    {8, 0x08, "Active Cable"},
    {8, 0x04, "Passive Cable"},
    {9, 0x80, "FC: Twin Axial Pair (TW)"},
    {9, 0x40, "FC: Twisted Pair (TP)"},
    {9, 0x20, "FC: Miniature Coax (MI)"},
    {9, 0x10, "FC: Video Coax (TV)"},
    {9, 0x08, "FC: Multimode, 62.5um (M6)"},
    {9, 0x04, "FC: Multimode, 50um (M5)"},
    {9, 0x01, "FC: Single Mode (SM)"},
    {10, 0x80, "FC: 1200 MBytes/sec"},
    {10, 0x40, "FC: 800 MBytes/sec"},
    {10, 0x20, "FC: 1600 MBytes/sec"},
    {10, 0x10, "FC: 400 MBytes/sec"},
    {10, 0x08, "FC: 3200 MBytes/sec"},
    {10, 0x04, "FC: 200 MBytes/sec"},
    {10, 0x01, "FC: 100 MBytes/sec"},
};

// The offsets are absolute positions in 0xA0, covering the same two bytes that the "Option values"
// row prints in hex.
constexpr ModuleBitText kOptions[] = {
    {65, 0x02, "RX_LOS implemented"},
    {65, 0x04, "RX_LOS implemented, inverted"},
    {65, 0x08, "TX_FAULT implemented"},
    {65, 0x10, "TX_DISABLE implemented"},
    {65, 0x20, "RATE_SELECT implemented"},
    {65, 0x40, "Tunable transmitter technology"},
    {65, 0x80, "Receiver decision threshold implemented"},
    {64, 0x01, "Linear receiver output implemented"},
    {64, 0x02, "Power level 2 requirement"},
    {64, 0x20, "Power level 3 requirement"},
    {64, 0x04, "Cooled transceiver implemented"},
    {64, 0x08, "Retimer or CDR implemented"},
    {64, 0x10, "Paging implemented"},
};

// The codes have gaps, so each text is paired with its code and cannot be found by array position.
constexpr ModuleCodeText kRateIdentifiers[] = {
    {0x00, "unspecified"},
    {0x01, "4/2/1G Rate_Select & AS0/AS1"},
    {0x02, "8/4/2G Rx Rate_Select only"},
    {0x04, "8/4/2G Tx Rate_Select only"},
    {0x06, "8/4/2G Independent Rx & Tx Rate_select"},
    {0x08, "16/8/4G Rx Rate_select only"},
    {0x0A, "16/8/4G Independent Rx, Tx Rate_select"},
    {0x0C, "32/16/8G Independent Rx, Tx Rate_select"},
    {0x0E, "10/8G Rx and Tx Rate_Select controlling the CDRs"},
    {0x10, "64/32/16G Independent Rx, Tx Rate_select"},
};

// Where each quantity keeps its live value, thresholds and flag bits (high bit; low is the
// next lower bit).
struct Sff8472Quantity {
  ModuleQuantity Quantity;
  // Offset in 0xA2 of the first of the consecutive two-byte limits; limit i sits at Threshold + 2
  // * i.
  size_t Threshold;
  size_t AlarmByte;
  size_t WarningByte;
  // Used on both the alarm and the warning byte, so the two must share one layout. The low flag is
  // this mask shifted right by one, so 0x01 cannot be used here: its low mask would be zero.
  uint8_t HighMask;
};

// Display order of flags and thresholds.
constexpr Sff8472Quantity kQuantities[] = {
    {ModuleQuantity::Bias, SFF8472_TH_BIAS, SFF8472_ALARMS, SFF8472_WARNINGS, 0x08},
    {ModuleQuantity::TxPower, SFF8472_TH_TX_POWER, SFF8472_ALARMS, SFF8472_WARNINGS, 0x02},
    {ModuleQuantity::Temperature, SFF8472_TH_TEMPERATURE, SFF8472_ALARMS, SFF8472_WARNINGS, 0x80},
    {ModuleQuantity::Voltage, SFF8472_TH_VOLTAGE, SFF8472_ALARMS, SFF8472_WARNINGS, 0x20},
    {ModuleQuantity::RxPower, SFF8472_TH_RX_POWER, SFF8472_ALARMS_RX, SFF8472_WARNINGS_RX, 0x80},
};

// Externally calibrated modules store raw A/D values; the constants in 0xA2 turn them into
// the units of an internally calibrated module.
class Calibration {
 public:
  // Without a view the object acts as internally calibrated, so A2 is never dereferenced when
  // null. The pointer is not owned, and the view must outlive this object.
  Calibration(const ModulePageView* a2, bool external) : A2(a2), External(external && a2 != nullptr) {}

  uint16_t Apply(ModuleQuantity q, uint16_t raw) const {
    if (!External) return raw;
    switch (q) {
      case ModuleQuantity::RxPower: {
        double value = 0;
        for (size_t i = 0; i < 5; ++i) {
          float c = std::bit_cast<float>(A2->U32(SFF8472_CAL_RX_POWER4 + 4 * i));
          value += static_cast<double>(c) * std::pow(static_cast<double>(raw), static_cast<double>(4 - i));
        }
        return Clamp(value, 0, 65535);
      }
      case ModuleQuantity::Bias:
        return Linear(SFF8472_CAL_BIAS_SLOPE, raw, 0, 65535);
      case ModuleQuantity::TxPower:
        return Linear(SFF8472_CAL_TX_POWER_SLOPE, raw, 0, 65535);
      case ModuleQuantity::Voltage:
        return Linear(SFF8472_CAL_VOLTAGE_SLOPE, raw, 0, 65535);
      case ModuleQuantity::Temperature:
        // Signed reading, signed result.
        return static_cast<uint16_t>(Sff8472ExternalTemperature(static_cast<int16_t>(raw),
                                                                A2->U16(SFF8472_CAL_TEMPERATURE_SLOPE),
                                                                A2->S16(SFF8472_CAL_TEMPERATURE_SLOPE + 2)));
    }
    return raw;
  }

 private:
  static uint16_t Clamp(double value, double low, double high) {
    // Coefficients come from the module and may encode NaN or infinities of opposite sign that sum
    // to NaN. std::clamp would let NaN through, and converting it to an integer is undefined, so
    // it becomes 0. A lone infinity simply clamps to a bound.
    if (std::isnan(value)) return 0;
    double v = std::clamp(value, low, high);
    // The fraction is dropped, not rounded: 99.9 becomes 99.
    return static_cast<uint16_t>(static_cast<int32_t>(v));
  }
  // Expects the slope at slopeAt and the offset in the two bytes after it. For raw 1000, slope
  // 0x0180 (384, or 1.5) and offset -20, the result is 1000 * 384 / 256 - 20 = 1480.
  uint16_t Linear(size_t slopeAt, int32_t raw, int32_t low, int32_t high) const {
    int64_t slope = A2->U16(slopeAt);  // 1/256 units
    int64_t offset = A2->S16(slopeAt + 2);
    // The product needs 64 bits: 65535 * 65535 does not fit in int32_t. Multiplying before
    // dividing keeps the fractional part of the slope, and the division truncates toward zero for
    // negative temperatures too.
    int64_t value = static_cast<int64_t>(raw) * slope / 256 + offset;
    value = std::clamp<int64_t>(value, low, high);
    // A negative result, possible only when low is negative, keeps its two's complement low 16
    // bits.
    return static_cast<uint16_t>(static_cast<int32_t>(value));
  }
  const ModulePageView* A2;
  bool External;
};

}  // namespace

int16_t Sff8472ExternalTemperature(int16_t raw, uint16_t slope, int16_t offset) {
  int64_t value = static_cast<int64_t>(raw) * slope / 256 + offset;
  return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
}

namespace {

std::string ExtendedIdentifier(uint8_t v) {
  std::string text;
  if (v == 0) {
    text = "GBIC not specified / not MOD_DEF compliant";
  } else if (v == 4) {
    // Code 4 must be tested before the v <= 7 range, which would otherwise label it as a plain
    // MOD_DEF number. Code 5, for example, gives "0x05 (GBIC compliant with MOD_DEF 5)".
    text = "GBIC/SFP defined by 2-wire interface ID";
  } else if (v <= 7) {
    text = niciFormat("GBIC compliant with MOD_DEF %u", v);
  } else {
    text = "unknown";
  }
  return niciFormat("0x%02x (%s)", v, text.c_str());
}

// Codes 0 and 1 read the same for both cable kinds, while 4 has a meaning only for active cables;
// a passive cable with 4 prints "unknown".
std::string CableCompliance(uint8_t v, bool active) {
  const char* text = "unknown";
  if (v == 0) {
    text = "unspecified";
  } else if (v == 1) {
    text = "SFF-8431 appendix E";
  } else if (v == 4 && active) {
    text = "SFF-8431 limiting";
  }
  return niciFormat("0x%02x (%s) [SFF-8472 rev10.4 only]", v, text);
}

void IdentificationRows(const ModulePageView& a0, ModuleRowWriter& w) {
  ModuleIdentifierRow(w, a0.U8(SFF8472_ID));
  w.Add("Extended identifier", ExtendedIdentifier(a0.U8(SFF8472_EXT_ID)));
  ModuleConnectorRow(w, a0.U8(SFF8472_CONNECTOR));
  w.Add("Transceiver codes", ModuleHexBytes(a0, SFF8472_TRANSCEIVER, SFF8472_TRANSCEIVER_COUNT) + " " +
                                 ModuleHex8(a0.U8(SFF8472_EXT_COMPLIANCE)));
  w.Bits("Transceiver type", a0, kCompliance);
  ModuleExtendedComplianceRow(w, a0.U8(SFF8472_EXT_COMPLIANCE));
  w.Code("Encoding", kModuleEncodingsSff8472, a0.U8(SFF8472_ENCODING));
  unsigned nominal = a0.U8(SFF8472_BR_NOMINAL) * 100u;
  w.AddJson("BR, Nominal", niciFormat("%uMBd", nominal), "Nominal", niciFormat("%u MBd", nominal));
  unsigned brMax = a0.U8(SFF8472_BR_MAX);
  unsigned brMin = a0.U8(SFF8472_BR_MIN);
  w.AddJson("BR margin, max", niciFormat("%u%%", brMax), "Max Margin", niciFormat("%u %%", brMax));
  w.AddJson("BR margin, min", niciFormat("%u%%", brMin), "Min Margin", niciFormat("%u %%", brMin));
  w.Code("Rate identifier", kRateIdentifiers, a0.U8(SFF8472_RATE_ID));
  w.Add("Length (SMF,km)", niciFormat("%ukm", a0.U8(SFF8472_LENGTH_SMF_KM)));
  w.Add("Length (SMF)", niciFormat("%um", a0.U8(SFF8472_LENGTH_SMF) * 100u));
  w.Add("Length (50um)", niciFormat("%um", a0.U8(SFF8472_LENGTH_50UM) * 10u));
  w.Add("Length (62.5um)", niciFormat("%um", a0.U8(SFF8472_LENGTH_62_5UM) * 10u));
  w.Add("Length (Copper)", niciFormat("%um", a0.U8(SFF8472_LENGTH_COPPER)));
  w.Add("Length (OM3)", niciFormat("%um", a0.U8(SFF8472_LENGTH_OM3) * 10u));
  if (a0.Bit(SFF8472_FC_TECH, SFF8472_PASSIVE_CABLE)) {
    w.Add("Passive Cu cmplnce.", CableCompliance(a0.U8(SFF8472_WAVELENGTH), false)).Key = "Compliance";
  } else if (a0.Bit(SFF8472_FC_TECH, SFF8472_ACTIVE_CABLE)) {
    w.Add("Active Cu cmplnce.", CableCompliance(a0.U8(SFF8472_WAVELENGTH), true)).Key = "Compliance";
  } else {
    w.Add("Laser wavelength", niciFormat("%unm", a0.U16(SFF8472_WAVELENGTH))).Key = "Laser Wavelength";
  }
  w.Add("Vendor name", ModuleTextField(a0, SFF8472_VENDOR_NAME, SFF8472_VENDOR_NAME_END));
  w.Add("Vendor OUI", ModuleOui(a0, SFF8472_VENDOR_OUI));
  w.Add("Vendor PN", ModuleTextField(a0, SFF8472_VENDOR_PN, SFF8472_VENDOR_PN_END));
  w.Add("Vendor rev", ModuleTextField(a0, SFF8472_VENDOR_REV, SFF8472_VENDOR_REV_END));
  w.Add("Option values", ModuleHexBytes(a0, SFF8472_OPTIONS, 2));
  w.Bits("Option", a0, kOptions);
  w.Add("Vendor SN", ModuleTextField(a0, SFF8472_VENDOR_SN, SFF8472_VENDOR_SN_END));
  w.Add("Date code", ModuleTextField(a0, SFF8472_DATE_CODE, SFF8472_DATE_CODE_END));
  w.Add("Optical diagnostics support", ModuleYesNo(a0.Bit(SFF8472_DIAG_TYPE, SFF8472_DIAG_IMPLEMENTED))).Key =
      "Optical Diagnostics support";
}

// Call only when the diagnostics bit in a0 is set. Capability bits come from a0, while the
// readings, limits and calibration constants come from a2.
void DiagnosticRows(const ModulePageView& a0, const ModulePageView& a2, ModuleRowWriter& w) {
  Calibration cal(&a2, a0.Bit(SFF8472_DIAG_TYPE, SFF8472_DIAG_EXTERNAL_CAL));
  // Calibration must come before formatting, since ModuleQuantityValue is given the value in
  // internally calibrated units.
  auto live = [&](ModuleQuantity q, size_t at) { return ModuleQuantityValue(q, cal.Apply(q, a2.U16(at))); };
  bool flags = a0.Bit(SFF8472_ENHANCED, SFF8472_ENHANCED_FLAGS);
  w.Add("Module temperature", live(ModuleQuantity::Temperature, SFF8472_TEMPERATURE));
  w.Add("Module voltage", live(ModuleQuantity::Voltage, SFF8472_VOLTAGE));
  w.Add("Alarm/warning flags implemented", ModuleYesNo(flags));
  w.Add("Laser bias current", live(ModuleQuantity::Bias, SFF8472_BIAS));
  w.Add("Laser output power", live(ModuleQuantity::TxPower, SFF8472_TX_POWER));
  // The bit changes only the label; the reading is calibrated and formatted the same way in both
  // cases.
  w.Add(a0.Bit(SFF8472_DIAG_TYPE, SFF8472_DIAG_RX_AVERAGE) ? "Receiver signal average optical power"
                                                            : "Receiver signal OMA",
        live(ModuleQuantity::RxPower, SFF8472_RX_POWER));
  // This ends the threshold rows as well as the flag rows, so a module without the flags shows
  // live values only.
  if (!flags) return;
  for (const Sff8472Quantity& q : kQuantities) {
    std::string name = ModuleQuantityName(q.Quantity);
    // For bias, 0x08 gives a low mask of 0x04, applied to byte 112 for alarms and byte 116 for
    // warnings.
    uint8_t low = static_cast<uint8_t>(q.HighMask >> 1);
    w.Flag(name + " high alarm", a2.Bit(q.AlarmByte, q.HighMask));
    w.Flag(name + " low alarm", a2.Bit(q.AlarmByte, low));
    w.Flag(name + " high warning", a2.Bit(q.WarningByte, q.HighMask));
    w.Flag(name + " low warning", a2.Bit(q.WarningByte, low));
  }
  // A second pass over the table places every flag row ahead of the first threshold row.
  for (const Sff8472Quantity& q : kQuantities) {
    for (size_t i = 0; i < kModuleLimits.size(); ++i) {
      // Thresholds are calibrated like the live value of the same quantity. The order of
      // kModuleLimits must match the memory layout: for temperature, i = 2 reads offset 4, the
      // high warning.
      uint16_t raw = cal.Apply(q.Quantity, a2.U16(q.Threshold + 2 * i));
      w.Add(std::string(ModuleQuantityName(q.Quantity)) + " " + ModuleLimitName(kModuleLimits[i]) + " threshold",
            ModuleQuantityValue(q.Quantity, raw));
    }
  }
}

}  // namespace

// Identification comes first and decides whether 0xA2 is read at all. If 0xA0 cannot be had, no
// rows are added; if only 0xA2 fails, the identification rows remain and the diagnostics are left
// out. Both views are used together at the end, so a0 must stay valid across the second read.
void ModuleDecodeSff8472(ModulePageSource& source, ModuleRows& rows) {
  ModuleReader reader(source);
  ModuleRowWriter w(rows);
  const ModulePageView* a0 = reader.Page(0);
  if (a0 == nullptr) return;
  IdentificationRows(*a0, w);
  // Testing the bit here avoids an access to 0xA2 on modules that do not declare diagnostics.
  if (!a0->Bit(SFF8472_DIAG_TYPE, SFF8472_DIAG_IMPLEMENTED)) return;
  // The diagnostics live in the lower memory of 0xA2; its upper pages are user memory.
  const ModulePageView* a2 = reader.Lower(MODULE_I2C_A2);
  if (a2 != nullptr) DiagnosticRows(*a0, *a2, w);
}
