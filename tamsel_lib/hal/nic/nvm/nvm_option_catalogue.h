#pragma once
// The NVM option catalogue: every configuration option the adapters keep in NVM, with its
// storage directory, width, array layout, access flags, value names, range, the chip bits of the
// adapters that have it, activation and dependencies, plus the network port mode names.
//
// The source is the data file commands/nvm/options/nvm_options.txt; a generator run by CMake turns
// it into the constant tables declared here and compiles them into this library (not into the
// command layer), because the library's option get/set looks rows up by number and must not
// reach upwards into commands/. The nvm command and every other caller use the same look-ups.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Directory types an option is stored in (NVM directory item types).
constexpr uint16_t NVM_OPTION_DIR_SHARED_CFG = 40;    // device scope ("DEVICE")
constexpr uint16_t NVM_OPTION_DIR_PORT_CFG = 41;      // per port ("PORT")
constexpr uint16_t NVM_OPTION_DIR_FUNC_CFG = 42;      // per function ("FUNCTION")
constexpr uint16_t NVM_OPTION_DIR_OOBM_CFG = 65;      // no row uses it; the walkers of the nvm command skip it
constexpr uint16_t NVM_OPTION_DIR_HCAPI_RM_CFG = 76;
constexpr uint16_t NVM_OPTION_DIR_SECURITY_CFG = 77;

// Row flags.
constexpr uint8_t NVM_OPTION_FLAG_PUBLIC = 0x01;     // the user may name it
constexpr uint8_t NVM_OPTION_FLAG_INTERNAL = 0x02;   // used by number inside the program only
constexpr uint8_t NVM_OPTION_FLAG_READ_WRITE = 0x08;
constexpr uint8_t NVM_OPTION_FLAG_READ_ONLY = 0x10;
constexpr uint8_t NVM_OPTION_FLAG_WITHDRAWN = 0x20;  // never found

// Value kinds.
constexpr uint8_t NVM_OPTION_KIND_PLAIN = 0;  // a number (or text)
constexpr uint8_t NVM_OPTION_KIND_LIST = 1;   // one of the listed values
constexpr uint8_t NVM_OPTION_KIND_BITS = 2;   // any combination of the listed bit values

// When a changed value takes effect.
constexpr uint32_t NVM_OPTION_ACTIVATION_NONE = 0;
constexpr uint32_t NVM_OPTION_ACTIVATION_HOT_RESET = 1;
constexpr uint32_t NVM_OPTION_ACTIVATION_REBOOT = 2;
constexpr uint32_t NVM_OPTION_ACTIVATION_COLD_REBOOT = 3;

constexpr size_t NVM_OPTION_DEPENDENCY_SLOTS = 10;  // 0 = unused slot
constexpr size_t NVM_OPTION_NAME_MAX = 63;          // characters, without the terminator
constexpr size_t NVM_OPTION_DESCRIPTION_MAX = 799;  // bytes, without the terminator
constexpr size_t NVM_OPTION_VALUE_NAME_MAX = 77;

// Visibility of a listed value.
constexpr uint32_t NVM_OPTION_VALUE_HIDDEN = 0;  // known (shown when read) but not offered
constexpr uint32_t NVM_OPTION_VALUE_SHOWN = 1;   // shown in help and accepted by name

struct NvmOptionValue {
  int32_t Value;
  const char* Name;
  uint32_t ChipMask;    // offered only to adapters whose chip bit is in it
  uint32_t Visibility;  // NVM_OPTION_VALUE_...
};

// A value-name table; several rows may share one.
struct NvmOptionValueTable {
  const char* Name;  // the table's name in the data file
  const NvmOptionValue* Values;
  uint32_t Count;
};

struct NvmOptionRow {
  uint16_t DirType;      // NVM_OPTION_DIR_...
  uint16_t NumBits;      // width of the whole value
  uint16_t Option;       // 1 to 1470
  uint8_t ElemNumBits;   // width of one array element; 0 for a scalar
  uint8_t Flags;         // NVM_OPTION_FLAG_...
  const NvmOptionValueTable* Values;  // null: no value names
  uint8_t Kind;          // NVM_OPTION_KIND_...
  uint32_t Min;
  uint32_t Max;          // Min 0 and Max 0: no range
  uint32_t ChipMask;
  const char* Name;
  uint32_t Activation;   // NVM_OPTION_ACTIVATION_...
  uint16_t DependedBy[NVM_OPTION_DEPENDENCY_SLOTS];
  uint16_t DependedOn[NVM_OPTION_DEPENDENCY_SLOTS];
  uint16_t Related[NVM_OPTION_DEPENDENCY_SLOTS];
  const char* Description;  // lines separated by LF
};

struct NvmPortModeName {
  int32_t Value;
  const char* Name;
};

// A RoCE congestion control parameter: its name in a ccparams CFG file and its catalogue row
// (a scalar port option; width, range and chip mask are the row's).
struct NvmCcParamRow {
  const char* Name;
  const NvmOptionRow* Row;
};

// The generated tables (rows in catalogue order, without an end row).
extern const NvmOptionRow gNvmOptionRows[];
extern const size_t gNvmOptionRowCount;
extern const NvmOptionValueTable gNvmOptionValueTables[];
extern const size_t gNvmOptionValueTableCount;
extern const NvmCcParamRow gNvmCcParamRows[];
extern const size_t gNvmCcParamRowCount;
extern const NvmPortModeName gNvmNetPortModes[];
extern const size_t gNvmNetPortModeCount;

inline std::span<const NvmOptionRow> niciNvmOptionRows() { return {gNvmOptionRows, gNvmOptionRowCount}; }
inline std::span<const NvmCcParamRow> niciNvmCcParamRows() { return {gNvmCcParamRows, gNvmCcParamRowCount}; }

// The chip bit of a chip generation code: 1, 2 and 4 give 0x01, 3 gives 0x02, 5 gives 0x04,
// 6 gives 0x08, anything else 0. Chip bit 0 supports no option anywhere (look-ups, the option
// table, listing and saving all come out empty): an adapter of an unknown generation is not
// offered options whose layout on it nobody knows.
uint32_t niciNvmChipBit(uint32_t chipGeneration);

// True when the row serves the chip bit: its mask holds the bit and it is not withdrawn.
bool niciNvmRowSupports(const NvmOptionRow& row, uint32_t chipBit);

// Every row the chip bit supports (niciNvmRowSupports), in catalogue order. Callers apply their
// own flag filters (public only for the option table, no internal or read-only rows for a saved
// script, ...).
template <typename Visit>
void niciNvmForEachOptionRow(uint32_t chipBit, Visit&& visit) {
  for (const NvmOptionRow& row : niciNvmOptionRows())
    if (niciNvmRowSupports(row, chipBit)) visit(row);
}

// The first row with the number that the chip bit supports, or null.
const NvmOptionRow* niciNvmFindOptionRow(uint16_t option, uint32_t chipBit);

// Who names the option: the user reaches public rows only; the program's own callers, which
// pass a number they chose, also reach internal rows by number.
enum NvmOptionCaller : uint32_t { NVM_OPTION_CALLER_USER = 0, NVM_OPTION_CALLER_INTERNAL = 1 };

// Resolves an option text: a name (without regard to case) or a whole decimal number. A matching
// row counts when the chip bit supports it and it is public (or internal, matched by number, for
// an internal caller); otherwise the walk goes on, so a later row with the same number can serve
// another chip bit. No row: traces the two unknown-option lines and returns
// NVM_CMD_STATUS_UNKNOWN_OPTION.
uint32_t niciNvmResolveOption(const char* text, uint32_t chipBit, NvmOptionCaller caller, const NvmOptionRow** row);

// The OR of the row's listed values offered to the chip bit (the acceptable bits of a bit-mask
// option).
uint32_t niciNvmSupportedValueBits(const NvmOptionRow& row, uint32_t chipBit);

// The name of a listed value, or null. Hidden values have names too (they show when read).
const char* niciNvmValueName(const NvmOptionRow& row, int32_t value);

// The listed value with that name (without regard to case) that is shown and offered to the chip
// bit, or null.
const NvmOptionValue* niciNvmValueByName(const NvmOptionRow& row, const char* name, uint32_t chipBit);

// The names of the options in one dependency field ("Depended By", "Depended On", "Related"),
// joined by a line break and 24 blanks, or "None" when the field is empty. A number without a
// row for the chip bit is named by its first row of any chip.
std::string niciNvmDependencyNames(const uint16_t (&numbers)[NVM_OPTION_DEPENDENCY_SLOTS], uint32_t chipBit);

// The scope word of a directory type: "PORT", "FUNCTION" or "DEVICE".
const char* niciNvmScopeWord(uint16_t dirType);

// The port count of a network port mode value: the number before "x" in its name; 0 when the
// value has no name.
uint32_t niciNvmPortModePortCount(int32_t portMode);

class FieldPrinter;
// The detailed help of a row (what `nvm --optionhelp` prints): name, number, scope, access,
// width and layout, values or range, activation, the three dependency lists and the description.
void niciNvmGetSetOptionsDetailedHelp(const NvmOptionRow& row, uint32_t chipBit, FieldPrinter& out);
