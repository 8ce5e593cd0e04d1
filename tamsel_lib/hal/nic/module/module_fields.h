#pragma once
// Shared pieces of the module decoders: a cached view of the pages a decode reads, the
// renderings every standard uses (text fields, monitors, flags) and the row builder.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "tamsel_lib/hal/nic/module/module_memory.h"

// Bytes 0-255 of one page as a decoder addresses them: lower memory, then the upper page.
// Reads beyond the view give 0, so a computed offset can never leave it.
struct ModulePageView {
  std::array<uint8_t, MODULE_PAGE_VIEW> Bytes{};
  uint8_t U8(size_t offset) const { return offset < Bytes.size() ? Bytes[offset] : 0; }
  bool Bit(size_t offset, uint8_t mask) const { return (U8(offset) & mask) != 0; }
  uint16_t U16(size_t offset) const { return static_cast<uint16_t>((U8(offset) << 8) | U8(offset + 1)); }
  int16_t S16(size_t offset) const { return static_cast<int16_t>(U16(offset)); }
  uint32_t U32(size_t offset) const {
    return (static_cast<uint32_t>(U16(offset)) << 16) | U16(offset + 2);
  }
};

// Reads each area once per decode. Page() is null when the lower memory or that upper page
// cannot be read.
class ModuleReader {
 public:
  explicit ModuleReader(ModulePageSource& source) : Source(source) {}
  const ModulePageView* Page(uint8_t page, uint8_t address = MODULE_I2C_A0);
  // The lower memory alone (bytes 128-255 of the view read as zeros).
  const ModulePageView* Lower(uint8_t address = MODULE_I2C_A0);

 private:
  const ModuleHalfPage* Area(const ModulePageId& id);
  ModulePageSource& Source;
  std::map<ModulePageId, std::optional<ModuleHalfPage>> Areas;
  std::map<std::pair<uint8_t, uint16_t>, std::optional<ModulePageView>> Views;
};

// Code-to-text tables of the standards, kept as data.
struct ModuleCodeText {
  uint8_t Code;
  const char* Text;
};
// One compliance or option bit: byte offset within the view, mask, text.
struct ModuleBitText {
  uint8_t Offset;
  uint8_t Mask;
  const char* Text;
};

// The text of a code, or null when the table does not list it.
const char* ModuleCodeLookup(std::span<const ModuleCodeText> table, uint8_t code);
// "0x%02x (text)", "(reserved or unknown)" for an unlisted code.
std::string ModuleCodeValue(std::span<const ModuleCodeText> table, uint8_t code);

// ---- Renderings ----
std::string ModuleHex8(uint8_t value);
std::string ModuleHexBytes(const ModulePageView& page, size_t first, size_t count);
// Bytes first..last as characters up to the first NUL, not trimmed; a byte that is not
// printable ASCII shows as '.'.
std::string ModuleTextField(const ModulePageView& page, size_t first, size_t last);
std::string ModuleOui(const ModulePageView& page, size_t first);
// Signed 1/256 degrees C: "%s degrees C / %s degrees F".
std::string ModuleTemperature(int16_t raw);
// 100 uV units: "%d.%04d V".
std::string ModuleVoltage(uint16_t raw);
// Microamperes: "%d.%03d mA".
std::string ModuleBiasMicroamps(uint32_t microamps);
// 0.1 uW units: "%d.%04d mW / %s dBm".
std::string ModulePower(uint16_t raw);
const char* ModuleOnOff(bool on);
const char* ModuleYesNo(bool yes);
// "[ Yes, No, ... ]" for lanes 1..lanes from bit 0 up, or "None" when no bit is set.
std::string ModuleLaneFlags(uint8_t bits, uint32_t lanes);

// Which quantity a monitor, flag or threshold belongs to; the row labels follow from it.
enum class ModuleQuantity : uint8_t { Bias, TxPower, Temperature, Voltage, RxPower };
// Label stem: "Laser bias current", "Laser output power", "Module temperature",
// "Module voltage", "Laser rx power".
const char* ModuleQuantityName(ModuleQuantity q);
// A raw monitor or threshold value rendered for its quantity; bias in 2 uA units times the
// multiplier.
std::string ModuleQuantityValue(ModuleQuantity q, uint16_t raw, uint32_t biasMultiplier = 1);

// The four limits of a threshold or flag set, in the order the standards store them.
enum class ModuleLimit : uint8_t { HighAlarm, LowAlarm, HighWarning, LowWarning };
constexpr std::array<ModuleLimit, 4> kModuleLimits = {ModuleLimit::HighAlarm, ModuleLimit::LowAlarm,
                                                      ModuleLimit::HighWarning, ModuleLimit::LowWarning};
const char* ModuleLimitName(ModuleLimit l);  // "high alarm", ...

// Per-lane flag label: "Laser bias current high alarm   (Chan 1)",
// "Laser tx power low warning  (Channel 2)", "Laser rx power ..." (bias, tx power, rx power).
std::string ModuleLaneFlagLabel(ModuleQuantity q, ModuleLimit l, uint32_t lane);

// ---- Row building ----
class ModuleRowWriter {
 public:
  explicit ModuleRowWriter(ModuleRows& rows) : Rows(rows) {}
  ModuleRow& Add(std::string label, std::string value);
  // The row with another JSON key and value.
  ModuleRow& AddJson(std::string label, std::string value, std::string key, std::string jsonValue);
  ModuleRow& Flag(std::string label, bool on);
  // "0x%02x (text)" from a code table.
  ModuleRow& Code(std::string label, std::span<const ModuleCodeText> table, uint8_t code);
  // Four threshold rows ("<quantity> high alarm threshold", ...) from big-endian values at
  // offset, offset+2, offset+4, offset+6.
  void Thresholds(ModuleQuantity q, const ModulePageView& page, size_t offset, uint32_t biasMultiplier = 1);
  // Per-lane monitors, each from big-endian values two bytes apart: "Laser tx bias current
  // (Channel n)" for every lane, then "Transmit avg optical power", then "Rcvr signal avg
  // optical power" (or "Receiver signal OMA" when rxAverage is false).
  struct LaneMonitors {
    size_t Bias;
    size_t TxPower;
    size_t RxPower;
    uint32_t Lanes;
    bool RxAverage;
    uint32_t BiasMultiplier;
    uint8_t Shown;  // LANE_BIAS | LANE_TX_POWER | LANE_RX_POWER: the monitors the module has
  };
  static constexpr uint8_t LANE_BIAS = 0x01, LANE_TX_POWER = 0x02, LANE_RX_POWER = 0x04;
  static constexpr uint8_t LANE_ALL = LANE_BIAS | LANE_TX_POWER | LANE_RX_POWER;
  void LaneMonitorRows(const ModulePageView& page, const LaneMonitors& at);
  // One row per set bit of the table.
  void Bits(const char* label, const ModulePageView& page, std::span<const ModuleBitText> table);

 private:
  ModuleRows& Rows;
};

// Shared code tables (SFF-8024 and the standards that borrow its texts).
extern const std::span<const ModuleCodeText> kModuleIdentifiers;
extern const std::span<const ModuleCodeText> kModuleConnectors;
extern const std::span<const ModuleCodeText> kModuleEncodingsSff8472;
extern const std::span<const ModuleCodeText> kModuleEncodingsSff8636;
extern const std::span<const ModuleCodeText> kModuleExtendedCompliance;
// Media interface technology (SFF-8636 byte 147 high nibble, CMIS byte 212), by nibble value.
extern const std::span<const ModuleCodeText> kModuleTransmitterTechnology;

// "Identifier" and "Connector" rows, shared by every decoder.
void ModuleIdentifierRow(ModuleRowWriter& w, uint8_t identifier);
void ModuleConnectorRow(ModuleRowWriter& w, uint8_t connector);
// "Transceiver type" row for an SFF-8024 extended compliance code (none for 0).
void ModuleExtendedComplianceRow(ModuleRowWriter& w, uint8_t code);
