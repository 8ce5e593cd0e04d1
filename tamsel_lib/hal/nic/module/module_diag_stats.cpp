#include "tamsel_lib/hal/nic/module/module_diag_stats.h"

#include <cmath>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

namespace R = ModuleDiagRecord;

// Markers of a value the module could not give.
bool Missing8(uint8_t v) { return v == 0xAD || v == 0xBE || v == 0xDE || v == 0xEF; }
bool Missing16(uint16_t v) { return v == 0xDEAD || v == 0xBEEF; }

struct Lines {
  std::vector<std::string>* Out;
  void Add(const std::string& s) { Out->push_back(s); }
  void Row(const char* label, const std::string& value) { Add(niciFormat("    %-28s : %s", label, value.c_str())); }
};

std::string Byte(uint8_t v, const char* format = "%u") {
  return Missing8(v) ? "N/A" : niciFormat(format, v);
}

const char* Named(std::span<const char* const> names, uint32_t v, const char* other) {
  return v < names.size() ? names[v] : other;
}

void Identity(ConstByteSpan r, Lines& out) {
  static const char* const kFormats[] = {"SFF-8472 legacy", "CMIS 4.0", "Abridged CMIS"};
  static const char* const kCauses[] = {"none", "TEC runaway", "data-mem corrupt", "prog-mem corrupt"};
  out.Add("Module Identity");
  const uint8_t type = LeGet8(r, R::MODULE_TYPE), format = LeGet8(r, R::FORMAT), cause = LeGet8(r, R::FAULT_CAUSE);
  out.Row("Module Type", Missing8(type) ? "N/A" : niciFormat("0x%02x (SFF-8024)", type));
  out.Row("SFF Format", Missing8(format) ? "N/A" : niciFormat("%u (%s)", format, Named(kFormats, format, "unknown")));
  out.Row("Connector Type", Byte(LeGet8(r, R::CONNECTOR), "0x%02x"));
  out.Row("Host Lane Count", Byte(LeGet8(r, R::HOST_LANES)));
  out.Row("Media Lane Count", Byte(LeGet8(r, R::MEDIA_LANES)));
  const uint8_t fault = LeGet8(r, R::MODULE_FAULT);
  out.Row("Module Fault", Missing8(fault) ? "N/A" : niciFormat("%u (non-zero = fault detected)", fault));
  out.Row("Fault Cause", Missing8(cause) ? "N/A" : niciFormat("%u (%s)", cause, Named(kCauses, cause, "none")));
}

void Status(ConstByteSpan r, Lines& out) {
  static const char* const kEnforcement[] = {"none", "tx-laser-off", "warning", "power-down"};
  static const char* const kPower[] = {"power-down", "power-up-start", "power-up-delay", "reset-delay", "power-on"};
  static const struct {
    const char* Label;
    uint32_t Bit;
  } kBits[] = {{"Module Detected", 2},    {"Current Fault", 3},         {"Dual Rate Support", 4},
               {"Diag Data Valid", 5},    {"Module Fault", 6},          {"Module Unsupported", 7},
               {"Module Ready", 8},       {"Module Reconfig Done", 9}};
  out.Add("Module Status");
  const uint32_t status = LeGet32(r, R::STATUS);
  if (status == 0xDEADBEEF) {
    out.Row("Status", "N/A");
    return;
  }
  out.Row("Enforcement State", kEnforcement[status & 0x3]);
  for (const auto& b : kBits) out.Row(b.Label, (status >> b.Bit) & 1 ? "yes" : "no");
  const uint32_t power = (status >> 10) & 0x7;
  out.Row("Power State", niciFormat("%s (%u)", Named(kPower, power, "unknown"), power));
  out.Row("Bad A0 Data", (status >> 16) & 1 ? "yes" : "no");
}

// Temperatures are signed: a module below 0 C must not read as about 255 C.
std::string Temperature(ConstByteSpan r, size_t at, bool valid, const char* unit) {
  const uint16_t raw = LeGet16(r, at);
  if (!valid || Missing16(raw)) return "N/A";
  return niciFormat("%.2f C%s", static_cast<int16_t>(raw) / 256.0, unit);
}

void Measurements(ConstByteSpan r, Lines& out) {
  out.Add("Real-time Measurements");
  const uint8_t valid = LeGet8(r, R::DATA_VALID);
  out.Row("Module Temperature", Temperature(r, R::TEMPERATURE, valid & 0x1, " (1/256 C per LSB)"));
  const uint16_t voltage = LeGet16(r, R::VOLTAGE);
  out.Row("Module Supply Voltage",
          !(valid & 0x8) || Missing16(voltage) ? "N/A" : niciFormat("%.3f V (0.1 mV per LSB)", voltage / 10000.0));
  out.Row("High Temp Alarm Threshold", Temperature(r, R::TEMP_HIGH_ALARM, valid & 0x4, ""));
  out.Row("High Temp Warn Threshold", Temperature(r, R::TEMP_HIGH_WARN, valid & 0x2, ""));
}

void ModuleAlarms(ConstByteSpan r, Lines& out) {
  static const char* const kTexts[16] = {
      "TX output power below low %s threshold",         "TX output power above high %s threshold",
      "TX bias current below low %s threshold",         "TX bias current above high %s threshold",
      "VCC supply voltage below low %s threshold",      "VCC supply voltage above high %s threshold",
      "Module temperature below low %s threshold",      "Module temperature above high %s threshold",
      nullptr,                                          nullptr,
      "TEC current below low %s threshold",             "TEC current exceeds high %s threshold",
      "Laser temp/wavelength below low %s threshold",   "Laser temp/wavelength exceeds high %s threshold",
      "Received optical power below low %s threshold",  "Received optical power exceeds high %s threshold",
  };
  out.Add("Module Alarm and Warning");
  const uint32_t flags = LeGet32(r, R::ALARM_FLAGS);
  bool any = false;
  for (uint32_t bit = 0; bit < 32; ++bit) {
    const char* text = kTexts[bit % 16];
    if (!((flags >> bit) & 1) || text == nullptr) continue;
    out.Add("    " + niciFormat(text, bit < 16 ? "alarm" : "warning"));
    any = true;
  }
  if (!any) out.Add("    No active alarms or warnings");
}

void LaneAlarms(ConstByteSpan r, Lines& out) {
  static const struct {
    const char* Name;
    size_t At;
  } kGroups[] = {{"Rx power", R::RX_POWER_LANES}, {"Tx bias", R::TX_BIAS_LANES}, {"Tx power", R::TX_POWER_LANES}};
  static const char* const kLimits[] = {"high alarm", "low alarm", "high warning", "low warning"};
  out.Add("Per-lane Alarm and Warning");
  for (const auto& g : kGroups) {
    bool any = false;
    for (size_t limit = 0; limit < 4; ++limit) {
      const uint8_t lanes = LeGet8(r, g.At + limit);
      for (uint32_t lane = 0; lane < 8; ++lane)
        if ((lanes >> lane) & 1) {
          out.Add(niciFormat("    Lane %u : %s %s", lane, g.Name, kLimits[limit]));
          any = true;
        }
    }
    if (!any) out.Add(niciFormat("    No %s alarms or warnings", g.Name));
  }
}

void LaneStatus(ConstByteSpan r, Lines& out) {
  static const char* const kMasks[] = {"Rx CDR loss of lock", "Tx CDR loss of lock", "Rx loss of signal",
                                       "Tx loss of signal",   "Tx fault",            "Tx adaptive EQ fault"};
  out.Add("Lane Status Flags");
  for (size_t m = 0; m < 6; ++m) {
    const uint8_t lanes = LeGet8(r, R::LANE_STATUS + m);
    for (uint32_t lane = 0; lane < 8; ++lane)
      if ((lanes >> lane) & 1) out.Add(niciFormat("    %-36s : Alarm", niciFormat("%s Lane %u", kMasks[m], lane).c_str()));
  }
  static const char* const kChanges[] = {"Tx failure", "Tx LOS", "Tx LOL", "Tx adaptive EQ failure", "Rx LOS", "Rx LOL"};
  out.Add("Status Change");
  const uint8_t change = LeGet8(r, R::STATUS_CHANGE);
  for (uint32_t bit = 0; bit < 6; ++bit) out.Row(kChanges[bit], (change >> bit) & 1 ? "YES" : "no");
}

std::string Lane16(ConstByteSpan r, size_t at, uint32_t lane, double scale, const char* format) {
  const uint16_t raw = LeGet16(r, at + 2 * lane);
  return Missing16(raw) ? "N/A" : niciFormat(format, raw * scale);
}

void LaneMeasurements(ConstByteSpan r, Lines& out) {
  out.Add("Per-lane Measurement");
  out.Add(niciFormat("    %-6s %-12s %-12s %-12s %-11s %-10s %s", "Lane", "Rx power", "Tx bias", "Tx power", "BER",
                     "SNR", "LTP"));
  for (uint32_t lane = 0; lane < R::LANES; ++lane) {
    const uint8_t b0 = LeGet8(r, R::BER + 2 * lane), b1 = LeGet8(r, R::BER + 2 * lane + 1);
    const double ber = niciModuleDiagBer(b0, b1);
    out.Add(niciFormat("    %-6u %-12s %-12s %-12s %-11s %-10s %s", lane,
                       Lane16(r, R::RX_POWER, lane, 1e-4, "%.3f mW").c_str(),
                       Lane16(r, R::TX_BIAS, lane, 2e-3, "%.3f mA").c_str(),
                       Lane16(r, R::TX_POWER, lane, 1e-4, "%.3f mW").c_str(),
                       ber == 0 ? "0" : niciFormat("%.3e", ber).c_str(),
                       Lane16(r, R::SNR, lane, 1 / 256.0, "%.2f dB").c_str(),
                       Lane16(r, R::LTP, lane, 1 / 256.0, "%.2f dB").c_str()));
  }
}

const char* const kBinNames[R::FEC_BINS] = {"Uncorrectable", "EW0",  "EW1",  "EW2",  "EW3",  "EW4",  "EW5",
                                            "EW6",           "EW7",  "EW8",  "EW9",  "EW10", "EW11", "EW12",
                                            "EW13",          "EW14", "EW15", "EW16", "EW17"};

// One FEC symbol error weight reply body: capability bytes, nineteen 48-bit big-endian counters
// from byte 4, the pre-FEC BER sample at 118-119.
void Histogram(ConstByteSpan body, const char* title, Lines& out) {
  out.Add(niciFormat("=== %s ===", title));
  uint64_t counts[R::FEC_BINS] = {}, largest = 0;
  for (size_t bin = 0; bin < R::FEC_BINS; ++bin) {
    for (size_t b = 0; b < 6; ++b) counts[bin] = counts[bin] << 8 | LeGet8(body, 4 + 6 * bin + b);
    if (counts[bin] > largest) largest = counts[bin];
  }
  const double sample = niciModuleDiagBer(LeGet8(body, 118), LeGet8(body, 119));
  out.Add(niciFormat("  %-14s %s", "Pre-FEC BER", sample == 0 ? "0" : niciFormat("%.3e", sample).c_str()));
  if (largest == 0) {
    out.Add("  (all bins zero)");
    return;
  }
  for (size_t bin = 0; bin < R::FEC_BINS; ++bin) {
    // A 48-bit counter times 50 fits in 64 bits.
    const size_t bar = static_cast<size_t>(counts[bin] * 50 / largest);
    out.Add(niciFormat("  %-14s %20llu |%s", kBinNames[bin], static_cast<unsigned long long>(counts[bin]),
                       std::string(bar, '#').c_str()));
  }
}

void Fec(ConstByteSpan r, Lines& out) {
  const uint8_t txValid = LeGet8(r, R::TX_FEC_VALID), rxValid = LeGet8(r, R::RX_FEC_VALID);
  if (txValid == 0 && rxValid == 0) {
    LibDebug("  No valid data (*_valid=0). Unsupported command, module not ready, CDB failed, 0230h Start not "
             "accepted, or CMIS revision below 5.3.");
    return;
  }
  Histogram(r.subspan(R::TX_FEC_HISTOGRAM, R::FEC_HISTOGRAM_SIZE), "FEC Symbol Error Weight -- Tx media side decoder",
            out);
  Histogram(r.subspan(R::RX_FEC_HISTOGRAM, R::FEC_HISTOGRAM_SIZE), "FEC Symbol Error Weight -- Rx host side decoder",
            out);
  out.Add("FEC SEW cumulative totals");
  for (const auto& [title, at] : {std::pair{"  Tx media side decoder :", R::TX_FEC_TOTALS},
                                  std::pair{"  Rx host side decoder :", R::RX_FEC_TOTALS}}) {
    out.Add(title);
    for (size_t bin = 0; bin < R::FEC_BINS; ++bin)
      out.Add(niciFormat("  %-14s %20llu", kBinNames[bin], static_cast<unsigned long long>(LeGet64(r, at + 8 * bin))));
  }
}

}  // namespace

double niciModuleDiagBer(uint8_t b0, uint8_t b1) {
  if (b0 == 0 && b1 == 0) return 0;
  const int exponent = b0 >> 3;
  const uint32_t mantissa = (b0 & 0x7u) * 256 + b1;
  return niciScaleByPowerOfTen(mantissa / 2048.0, exponent - 24);
}

void niciModuleDiagStatsLines(std::span<const uint8_t> record, uint32_t dataLength, std::vector<std::string>* lines) {
  Lines out{lines};
  out.Add("Optical Module Diagnostic Statistics :");
  out.Add("====================================");
  out.Add("");
  if (dataLength == 0) {
    LibDebug("No DMA data returned (diag_data_len = 0).");
    out.Add("");
    return;
  }
  // Bytes beyond what the firmware filled (or beyond the record) read as zeros.
  std::vector<uint8_t> copy(R::SIZE, 0);
  for (size_t i = 0; i < record.size() && i < dataLength && i < R::SIZE; ++i) copy[i] = record[i];
  const ConstByteSpan r(copy);
  Identity(r, out);
  Status(r, out);
  Measurements(r, out);
  ModuleAlarms(r, out);
  LaneAlarms(r, out);
  LaneStatus(r, out);
  LaneMeasurements(r, out);
  Fec(r, out);
}
