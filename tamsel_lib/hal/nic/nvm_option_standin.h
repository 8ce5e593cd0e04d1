/*
 * Holds a constant table of NVM options and the inline lookups that work on it. A row ties an
 * option number to its directory, width, flags, value rules and the chips it applies to. A caller
 * turns the adapter generation into a chip bit, uses that bit to pick a row by number or by user
 * text, and then asks the row for value names or permitted bits. The lookups keep no state, and
 * the rows they hand out are pointers into constant data that need no freeing.
 */
#pragma once
// TEMPORARY: a few catalogue rows with the catalogue's interface, so option get/set can be built
// before the catalogue lands. Removed when the real catalogue is on main.
#include <strings.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

constexpr uint16_t NVM_OPTION_DIR_SHARED_CFG = 40;
constexpr uint16_t NVM_OPTION_DIR_PORT_CFG = 41;
constexpr uint16_t NVM_OPTION_DIR_FUNC_CFG = 42;
constexpr uint16_t NVM_OPTION_DIR_OOBM_CFG = 65;
constexpr uint16_t NVM_OPTION_DIR_HCAPI_RM_CFG = 76;
// The flags combine as bits: 0x09 in the table is public and read-write, 0x12 is internal and
// read-only, and 0x29 is 0x09 with the withdrawn bit added.
constexpr uint8_t NVM_OPTION_FLAG_PUBLIC = 0x01;
constexpr uint8_t NVM_OPTION_FLAG_INTERNAL = 0x02;
constexpr uint8_t NVM_OPTION_FLAG_READ_WRITE = 0x08;
constexpr uint8_t NVM_OPTION_FLAG_READ_ONLY = 0x10;
constexpr uint8_t NVM_OPTION_FLAG_WITHDRAWN = 0x20;
constexpr uint8_t NVM_OPTION_KIND_PLAIN = 0;
constexpr uint8_t NVM_OPTION_KIND_LIST = 1;
constexpr uint8_t NVM_OPTION_KIND_BITS = 2;
constexpr uint32_t NVM_OPTION_VALUE_SHOWN = 1;

// ChipMask limits a value to some chips. Visibility other than NVM_OPTION_VALUE_SHOWN hides it
// from lookup by name, yet niciNvmValueName still names it when it is read back.
struct NvmOptionValue {
  int32_t Value;
  const char* Name;
  uint32_t ChipMask;
  uint32_t Visibility;
};
struct NvmOptionValueTable {
  const char* Name;
  const NvmOptionValue* Values;
  uint32_t Count;
};
// ElemNumBits of 0 means a scalar; otherwise the row holds NumBits / ElemNumBits elements, so 12
// bits in elements of 4 make three. Min and Max both 0 mean that no range is set.
struct NvmOptionRow {
  uint16_t DirType;
  uint16_t NumBits;
  uint16_t Option;
  uint8_t ElemNumBits;
  uint8_t Flags;
  const NvmOptionValueTable* Values;
  uint8_t Kind;
  uint32_t Min, Max, ChipMask;
  const char* Name;
  uint32_t Activation;
};

inline constexpr NvmOptionValue kStandinEnableV[] = {{0, "Disabled", 0x1F, 1}, {1, "Enabled", 0x1F, 1}};
inline constexpr NvmOptionValue kStandinPciGenV[] = {{0, "PCI Gen1", 0x1F, 1}, {1, "PCI Gen2", 0x1F, 1},
                                                     {2, "PCI Gen3", 0x1F, 1}, {3, "PCI Gen4", 0x1C, 1},
                                                     {4, "PCI Gen5", 0x18, 1}};
inline constexpr NvmOptionValue kStandinMfV[] = {{0, "MF allowed", 0x1F, 0}, {1, "Forced SF", 0x1F, 1},
                                                 {2, "NPAR1.0", 0x1F, 1}, {3, "NPAR1.5", 0x1F, 0}};
inline constexpr NvmOptionValue kStandinSpeedV[] = {{1, "1G", 0x1F, 1}, {2, "10G", 0x1F, 1}, {4, "25G", 0x1F, 1},
                                                    {8, "40G", 0x1C, 1}, {16, "50G", 0x1C, 1}};
inline constexpr NvmOptionValue kStandinPortModeV[] = {{0, "1x10G", 0x1F, 1}, {1, "2x10G", 0x1F, 1},
                                                       {2, "4x10G", 0x1F, 1}, {4, "2x25G", 0x1F, 1},
                                                       {12, "2x100G", 0x1F, 1}, {18, "2x200G_PAM4", 0x1F, 1}};
inline constexpr NvmOptionValueTable kStandinEnable{"enable", kStandinEnableV, 2};
inline constexpr NvmOptionValueTable kStandinPciGen{"pci_gen", kStandinPciGenV, 5};
inline constexpr NvmOptionValueTable kStandinMf{"mf", kStandinMfV, 4};
inline constexpr NvmOptionValueTable kStandinSpeed{"speed", kStandinSpeedV, 5};
inline constexpr NvmOptionValueTable kStandinPortMode{"port_mode", kStandinPortModeV, 6};

// An option may have several rows when its width differs by chip, as long as their chip masks
// don't overlap. pci_gen is 2 bits wide under mask 0x07 and 4 bits wide under 0x18, where the
// value 4 needs a third bit.
inline constexpr NvmOptionRow kStandinRows[] = {
    {42, 64, 1, 0, 0x09, nullptr, 0, 0, 0, 0x1F, "mac_address", 2},
    {41, 8, 8, 0, 0x12, nullptr, 1, 0, 0, 0x1F, "led_mode", 2},
    {40, 2, 101, 0, 0x12, &kStandinPciGen, 1, 0, 0, 0x07, "pci_gen", 3},
    {40, 4, 101, 0, 0x12, &kStandinPciGen, 1, 0, 0, 0x18, "pci_gen", 3},
    {41, 12, 104, 4, 0x09, nullptr, 0, 1, 15, 0x1F, "pf_pci_bar2_size", 2},
    {40, 10, 108, 0, 0x09, nullptr, 0, 1, 512, 0x1F, "max_num_pf_msix_vectors", 2},
    {41, 5, 157, 0, 0x09, &kStandinMf, 1, 0, 0, 0x1F, "mf_mode", 2},
    {41, 16, 201, 0, 0x09, &kStandinSpeed, 2, 0, 0, 0x1F, "drv_speed_capability_mask", 2},
    {40, 8, 301, 0, 0x12, &kStandinPortMode, 1, 0, 0, 0x1F, "network_port_mode", 2},
    {42, 8, 404, 0, 0x09, nullptr, 0, 0, 128, 0x1F, "number_of_vfs_per_pf", 2},
    {40, 1, 401, 0, 0x09, &kStandinEnable, 1, 0, 0, 0x1F, "enable_sriov", 2},
    {40, 256, 603, 8, 0x09, nullptr, 0, 0, 0, 0x1F, "factory_cfg_name", 2},
    {40, 32, 936, 0, 0x29, &kStandinEnable, 1, 0, 0, 0x1F, "error_injection_capability", 2},
    {40, 8, 938, 0, 0x09, nullptr, 0, 0, 0, 0x1F, "cos_precedence_order", 2},
    {40, 32, 1467, 0, 0x09, nullptr, 0, 0, 0x7FFFFFFF, 0x1F, "l2_max_burst", 2},
    {40, 128, 960, 16, 0x09, nullptr, 0, 0, 0, 0x1C, "nrz_txfir_post_coefs", 2},
};

inline std::span<const NvmOptionRow> niciNvmOptionRows() { return kStandinRows; }

// Generations 1, 2 and 4 share one bit. An unknown generation gives 0, which niciNvmRowSupports
// refuses for every row.
inline uint32_t niciNvmChipBit(uint32_t generation) {
  switch (generation) {
    case 1: case 2: case 4: return 0x01;
    case 3: return 0x02;
    case 5: return 0x04;
    case 6: return 0x08;
    default: return 0;
  }
}

// A withdrawn row counts as unsupported even when its chip mask matches, so neither lookup below
// returns it.
inline bool niciNvmRowSupports(const NvmOptionRow& row, uint32_t chipBit) {
  return chipBit != 0 && (row.ChipMask & chipBit) && !(row.Flags & NVM_OPTION_FLAG_WITHDRAWN);
}

// Returns the first row with this number that the chip supports. For option 101, generation 5 (bit
// 0x04) gets the 2-bit row and generation 6 (bit 0x08) the 4-bit one.
inline const NvmOptionRow* niciNvmFindOptionRow(uint16_t option, uint32_t chipBit) {
  for (const auto& r : kStandinRows)
    if (r.Option == option && niciNvmRowSupports(r, chipBit)) return &r;
  return nullptr;
}

enum NvmOptionCaller : uint32_t { NVM_OPTION_CALLER_USER = 0, NVM_OPTION_CALLER_INTERNAL = 1 };

// Accepts a name in either letter case or a decimal option number. Rows without the public flag
// are passed over, so "pci_gen" and "101" both end in the error status with *row null.
inline uint32_t niciNvmResolveOption(const char* text, uint32_t chipBit, NvmOptionCaller, const NvmOptionRow** row) {
  *row = nullptr;
  bool digits = text && *text != 0 && strspn(text, "0123456789") == strlen(text);
  for (const auto& r : kStandinRows) {
    bool match = strcasecmp(r.Name, text) == 0 || (digits && strtoul(text, nullptr, 10) == r.Option);
    if (match && niciNvmRowSupports(r, chipBit) && (r.Flags & NVM_OPTION_FLAG_PUBLIC)) {
      *row = &r;
      return 0;
    }
  }
  return 0x0C00706A;
}

// Ignores chip and visibility on purpose of lookup by value: whatever the adapter holds gets its
// name if the table has one. Null means there is no table or no entry.
inline const char* niciNvmValueName(const NvmOptionRow& row, int32_t value) {
  if (!row.Values) return nullptr;
  for (uint32_t i = 0; i < row.Values->Count; ++i)
    if (row.Values->Values[i].Value == value) return row.Values->Values[i].Name;
  return nullptr;
}

inline const NvmOptionValue* niciNvmValueByName(const NvmOptionRow& row, const char* name, uint32_t chipBit) {
  if (!row.Values) return nullptr;
  for (uint32_t i = 0; i < row.Values->Count; ++i) {
    const NvmOptionValue& v = row.Values->Values[i];
    if ((v.ChipMask & chipBit) && v.Visibility == NVM_OPTION_VALUE_SHOWN && strcasecmp(v.Name, name) == 0) return &v;
  }
  return nullptr;
}

// ORs the values this chip supports into one mask, for options of the bits kind. The speed table
// gives 0x07 on chip bit 0x01 and 0x1F on chip bit 0x04.
inline uint32_t niciNvmSupportedValueBits(const NvmOptionRow& row, uint32_t chipBit) {
  uint32_t bits = 0;
  if (row.Values)
    for (uint32_t i = 0; i < row.Values->Count; ++i)
      if (row.Values->Values[i].ChipMask & chipBit) bits |= uint32_t(row.Values->Values[i].Value);
  return bits;
}

inline const char* niciNvmScopeWord(uint16_t dirType) {
  return dirType == 41 ? "PORT" : dirType == 42 ? "FUNCTION" : "DEVICE";
}

// Maps a port mode value to its number of ports. An unlisted value gives 0, which
// niciNvmResolveScope reports as a failed port mode check.
inline uint32_t niciNvmPortModePortCount(int32_t value) {
  static const struct { int32_t V; uint32_t N; } kModes[] = {
      {0, 1}, {1, 2}, {2, 4}, {3, 1}, {4, 2}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 1},
      {10, 2}, {11, 4}, {12, 2}, {13, 2}, {14, 1}, {15, 1}, {16, 1}, {17, 2}, {18, 2}};
  for (auto m : kModes)
    if (m.V == value) return m.N;
  return 0;
}
