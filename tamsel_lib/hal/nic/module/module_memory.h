#pragma once
// Pluggable transceiver module memory: the pages a decoder reads, where they come from (the
// adapter through firmware reads, or a dump file), and the rows the decoders hand back.
//
// A module answers at I2C address 0xA0 (and, for the SFP family, 0xA2 for diagnostics; 8-bit
// address form). Bytes 0-127 of an address are its lower memory; bytes 128-255 show the upper
// page selected by bank and page. A decoder asks for pages as it needs them, so a flat module or
// one without optional features never has its other pages read.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

class FieldPrinter;

constexpr uint8_t MODULE_I2C_A0 = 0xA0;  // identification, control and (CMIS, SFF-8636) monitors
constexpr uint8_t MODULE_I2C_A2 = 0xA2;  // SFP diagnostics
constexpr size_t MODULE_HALF_PAGE = 128;
constexpr size_t MODULE_PAGE_VIEW = 256;
// Stands for the lower memory (bytes 0-127) where a page number is expected.
constexpr uint16_t MODULE_LOWER_PAGE = 0x100;

// One 128-byte area of module memory: the lower memory of an address, or one upper page.
struct ModulePageId {
  uint8_t Address = MODULE_I2C_A0;
  uint8_t Bank = 0;
  uint16_t Page = MODULE_LOWER_PAGE;  // 0-255, or MODULE_LOWER_PAGE
  auto operator<=>(const ModulePageId&) const = default;
};

inline ModulePageId ModuleLower(uint8_t address = MODULE_I2C_A0) { return {address, 0, MODULE_LOWER_PAGE}; }
inline ModulePageId ModuleUpper(uint8_t page, uint8_t address = MODULE_I2C_A0, uint8_t bank = 0) {
  return {address, bank, page};
}

using ModuleHalfPage = std::array<uint8_t, MODULE_HALF_PAGE>;

// Where module memory comes from. ReadPage fills all 128 bytes, or returns false when the area
// cannot be read (a page the module does not have, a failed read, a page missing from a dump).
class ModulePageSource {
 public:
  virtual ~ModulePageSource() = default;
  virtual bool ReadPage(const ModulePageId& id, ModuleHalfPage& out) = 0;
};

// Module memory held in memory: a dump file read back, or pages gathered from an adapter.
class ModulePageMap : public ModulePageSource {
 public:
  bool ReadPage(const ModulePageId& id, ModuleHalfPage& out) override;
  void Put(const ModulePageId& id, const ModuleHalfPage& bytes) { Pages[id] = bytes; }
  // Bytes 0-255 as a firmware read of one page returns them: lower memory, then upper page.
  void PutView(uint8_t address, uint8_t bank, uint8_t page, std::span<const uint8_t, MODULE_PAGE_VIEW> bytes);
  const ModuleHalfPage* Find(const ModulePageId& id) const;
  // The area, created as zeros when absent.
  ModuleHalfPage& At(const ModulePageId& id) { return Pages[id]; }
  bool Empty() const { return Pages.empty(); }
  const std::map<ModulePageId, ModuleHalfPage>& All() const { return Pages; }

 private:
  std::map<ModulePageId, ModuleHalfPage> Pages;
};

// The memory map standard a module follows, from its identifier byte (lower memory byte 0).
enum class ModuleKind : uint8_t { Unsupported, Sff8472, Sff8636, Cmis };
ModuleKind ModuleKindOf(uint8_t identifier);

// ---- Decoded rows ----

enum class ModuleRowStyle : uint8_t {
  Value,  // "%-42s : %s"
  Flag,   // "%-42s  : %s": alarm and warning flags
};

// One displayed row. The text line is the label and the value; the JSON member is keyed by Key
// (the label when empty) with JsonValue (the value when JsonSet is false). Rows that share a key
// become one JSON array under it.
struct ModuleRow {
  std::string Label;
  std::string Value;
  ModuleRowStyle Style = ModuleRowStyle::Value;
  std::string Key;
  std::string JsonValue;
  bool JsonSet = false;
  bool TextOnly = false;  // shown on screen, not in the JSON document

  const std::string& JsonKey() const { return Key.empty() ? Label : Key; }
  const std::string& JsonText() const { return JsonSet ? JsonValue : Value; }
  std::string TextLine() const;
};

using ModuleRows = std::vector<ModuleRow>;

// Decodes the module: its kind from lower memory byte 0 at 0xA0, then the rows of that standard.
// 0 with the rows; TAMSEL_STATUS_NIC_RESOURCE_NOT_FOUND when the lower memory cannot be read;
// TAMSEL_STATUS_NIC_UNSUPPORTED_DEVICE_ID for an identifier no decoder handles (rows empty).
// Rows whose page cannot be read are left out; the rest are still shown.
uint32_t ModuleDecode(ModulePageSource& source, ModuleRows& rows);

// The rows of one standard (the caller has chosen it).
void ModuleDecodeSff8472(ModulePageSource& source, ModuleRows& rows);
void ModuleDecodeSff8636(ModulePageSource& source, ModuleRows& rows);
void ModuleDecodeCmis(ModulePageSource& source, ModuleRows& rows);

// ---- CMIS command data block answers (the exchange itself runs in the command) ----

// Reply of command 0042h as read from page 9Fh bytes 134-167: whether command 0290h (thermal
// histogram) is supported. False when the reply is shorter than its flag byte.
constexpr uint8_t CMIS_CDB_FEATURES_OFFSET = 134;
constexpr size_t CMIS_CDB_FEATURES_LENGTH = 34;
bool ModuleCdbHistogramSupported(std::span<const uint8_t> reply);

// Reply of command 0290h as read from page 9Fh bytes 136-187: the thermal histogram rows.
// False (no rows) when the reply is shorter than 52 bytes.
constexpr uint8_t CMIS_CDB_HISTOGRAM_OFFSET = 136;
constexpr size_t CMIS_CDB_HISTOGRAM_LENGTH = 52;
bool ModuleDecodeThermalHistogram(std::span<const uint8_t> reply, ModuleRows& rows);

// Prints the rows: one text line each, or JSON members of the printer's current object (the
// caller opens "module_info"), a key shared by several rows as one array in row order.
void ModulePrintRows(const ModuleRows& rows, FieldPrinter& printer);
