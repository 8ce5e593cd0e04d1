// The option catalogue: the rows whose facts other parts of the program rely on, and the look-ups
// by number, by the user's text, by chip, by value and by dependency.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "output/field_printer.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/nvm/nvm_option_catalogue.h"

namespace {

// Each constant is one bit of a row's ChipMask, not a generation number. Generations 2 and 4 share
// the bit named kGen1, as the ChipBitOfEachGeneration test shows.
constexpr uint32_t kGen1 = 0x01, kGen3 = 0x02, kGen5 = 0x04, kGen6 = 0x08;

// Dependency lists are fixed arrays in which 0 marks an empty slot; no option has the number 0.
// The order of the used slots is kept, because the comparisons below depend on it.
std::vector<uint16_t> Numbers(const uint16_t (&slots)[NVM_OPTION_DEPENDENCY_SLOTS]) {
  std::vector<uint16_t> out;
  for (uint16_t n : slots)
    if (n != 0) out.push_back(n);
  return out;
}

// Compares the whole mask instead of testing for a shared bit, because an option can have several
// rows for different chips: pci_gen has one for 0x07 and another for 0x18. Unlike the library
// look-up, this also finds withdrawn rows. Returns null when no row has exactly this mask.
const NvmOptionRow* RowWithMask(uint16_t option, uint32_t mask) {
  for (const NvmOptionRow& row : niciNvmOptionRows())
    if (row.Option == option && row.ChipMask == mask) return &row;
  return nullptr;
}

// Rows whose every field is fixed: the option get/set rules, the update procedure and other
// commands read them by number and rely on these facts.
TEST(NvmOptionCatalogue, FixedRowsCarryTheirFacts) {
  // By and On are the option numbers in DependedBy and DependedOn, without empty slots. Mask is
  // part of the key, so a row whose chip coverage changes is reported as missing instead of being
  // compared.
  struct Fixed {
    uint16_t Option;
    uint32_t Mask;
    const char* Name;
    uint16_t Dir, Bits;
    uint8_t Elem, Flags, Kind;
    uint32_t Min, Max, Activation;
    std::vector<uint16_t> By, On;
  };
  // Bits is the total width and Elem the width of one array element, with 0 for a plain value:
  // pf_pci_bar2_size has 12 / 4 = 3 elements. Options 101 and 944 appear twice, once for each chip
  // mask.
  const Fixed rows[] = {
      {1, 0x1F, "mac_address", 42, 64, 0, 0x09, 0, 0, 0, 2, {}, {}},
      {8, 0x1F, "led_mode", 41, 8, 0, 0x12, 1, 0, 0, 2, {}, {}},
      {24, 0x1C, "port_operation_mode", 40, 8, 0, 0x09, 1, 0, 0, 2, {201, 202, 209, 301}, {23}},
      {101, 0x07, "pci_gen", 40, 2, 0, 0x12, 1, 0, 0, 3, {}, {}},
      {101, 0x18, "pci_gen", 40, 4, 0, 0x12, 1, 0, 0, 3, {}, {}},
      {104, 0x1F, "pf_pci_bar2_size", 41, 12, 4, 0x09, 1, 1, 15, 2, {}, {}},
      {108, 0x1F, "max_num_pf_msix_vectors", 40, 10, 0, 0x09, 0, 1, 512, 2, {}, {}},
      {157, 0x1F, "mf_mode", 41, 5, 0, 0x09, 1, 0, 0, 2, {}, {}},
      {944, 0x01, "pf_for_host_mem_chdmp", 40, 5, 0, 0x09, 0, 0, 15, 2, {}, {929}},
      {944, 0x1C, "pf_for_host_mem_chdmp", 40, 5, 0, 0x09, 0, 0, 15, 2, {}, {929}},
      {1201, 0x1F, "nvm_lock_mode", 77, 2, 0, 0x12, 1, 0, 0, 2, {1202}, {}},
  };
  for (const Fixed& f : rows) {
    SCOPED_TRACE(f.Name);
    const NvmOptionRow* row = RowWithMask(f.Option, f.Mask);
    ASSERT_NE(nullptr, row);
    EXPECT_STREQ(f.Name, row->Name);
    EXPECT_EQ(f.Dir, row->DirType);
    EXPECT_EQ(f.Bits, row->NumBits);
    EXPECT_EQ(f.Elem, row->ElemNumBits);
    // Flags are compared as a whole byte, so adding a flag to one of these rows fails as surely as
    // losing one.
    EXPECT_EQ(f.Flags, row->Flags);
    EXPECT_EQ(f.Kind, row->Kind);
    EXPECT_EQ(f.Min, row->Min);
    EXPECT_EQ(f.Max, row->Max);
    EXPECT_EQ(f.Activation, row->Activation);
    EXPECT_EQ(f.By, Numbers(row->DependedBy));
    EXPECT_EQ(f.On, Numbers(row->DependedOn));
    // Related is tied down just for rows without dependencies; for the others its content is left
    // open.
    if (f.By.empty() && f.On.empty()) {
      EXPECT_TRUE(Numbers(row->Related).empty());
    }
  }
}

// A missing row or value table gives an empty map, so the caller's comparison fails instead of
// dereferencing null. A value listed twice collapses into one key, which then shows as a wrong
// size.
std::map<int32_t, std::string> Values(uint16_t option, uint32_t mask) {
  std::map<int32_t, std::string> out;
  const NvmOptionRow* row = RowWithMask(option, mask);
  if (row == nullptr || row->Values == nullptr) return out;
  for (uint32_t i = 0; i < row->Values->Count; ++i) out[row->Values->Values[i].Value] = row->Values->Values[i].Name;
  return out;
}

TEST(NvmOptionCatalogue, FixedValueTables) {
  // pci_gen values are one less than the generation they name. Gen5 is therefore 4, which does not
  // fit the 2-bit row and needs the 4-bit one.
  EXPECT_EQ((std::map<int32_t, std::string>{{0, "no lock"}, {1, "partial lock"}, {2, "full lock"}}), Values(1201, 0x1F));
  EXPECT_EQ((std::map<int32_t, std::string>{{0, "PCI Gen1"}, {1, "PCI Gen2"}, {2, "PCI Gen3"}, {3, "PCI Gen4"},
                                            {4, "PCI Gen5"}}),
            Values(101, 0x18));
  // Longer tables: their size and the names the other parts of the program print.
  const struct {
    uint16_t Option;
    uint32_t Mask;
    size_t Size;
    std::map<int32_t, std::string> Named;
  } tables[] = {
      {24, 0x1C, 15, {{0, "default"}, {5, "aggregate 2-to-1"}, {11, "enable MH breakout"}, {14, "breakout 1-to-4 2lane"}}},
      {8, 0x1F, 16, {{0, "Mac1"}, {4, "Mac2"}, {5, "Phy4"}, {15, "Phy12"}}},
      {104, 0x1F, 15, {{1, "64K"}, {8, "8M"}, {15, "1G"}}},
  };
  for (const auto& t : tables) {
    auto values = Values(t.Option, t.Mask);
    // The size has to be checked before the names, because values[value] inserts an empty string
    // for a missing key and would change the count.
    EXPECT_EQ(t.Size, values.size()) << t.Option;
    for (const auto& [value, name] : t.Named) EXPECT_EQ(name, values[value]) << t.Option;
  }

  // mf_mode knows ten modes and offers only Forced SF and NPAR1.0.
  const NvmOptionRow* mf = RowWithMask(157, 0x1F);
  ASSERT_NE(nullptr, mf);
  ASSERT_EQ(10u, mf->Values->Count);
  std::set<int32_t> shown;
  // Visibility separates the values offered to the user from those that are merely known.
  for (uint32_t i = 0; i < mf->Values->Count; ++i)
    if (mf->Values->Values[i].Visibility == NVM_OPTION_VALUE_SHOWN) shown.insert(mf->Values->Values[i].Value);
  EXPECT_EQ((std::set<int32_t>{1, 2}), shown);
  // Number to name works for hidden values too, so a setting already on the adapter can be
  // printed. Name to value accepts shown ones alone, which is why NPAR1.2 translates in one
  // direction and not in the other. Letter case is ignored.
  EXPECT_STREQ("NPAR1.2", niciNvmValueName(*mf, 9));
  EXPECT_EQ(nullptr, niciNvmValueByName(*mf, "npar1.2", kGen6));
  ASSERT_NE(nullptr, niciNvmValueByName(*mf, "FORCED sf", kGen6));
  EXPECT_EQ(1, niciNvmValueByName(*mf, "FORCED sf", kGen6)->Value);
}

// A mode's value is also its index in the table, so an entry inserted in the middle would shift
// the meaning of all later ones. The order of these names is part of what is tested.
TEST(NvmOptionCatalogue, NetworkPortModesAndTheirPortCounts) {
  const char* names[] = {"1x10G",       "2x10G",       "4x10G",  "1x25G",       "2x25G",       "1x40G",      "1x50G",
                         "2x10G_2x25G", "2x10G_1x50G", "1x100G", "2x50G",       "4x25G",       "2x100G",     "2x100G_PAM4",
                         "1x200G",      "1x100G_PAM4", "1x50G_PAM4", "2x50G_PAM4", "2x200G_PAM4"};
  // The loop indexes the library's table by the size of the local list, so the sizes must agree
  // before it runs.
  ASSERT_EQ(std::size(names), gNvmNetPortModeCount);
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(int32_t(i), gNvmNetPortModes[i].Value);
    EXPECT_STREQ(names[i], gNvmNetPortModes[i].Name);
  }
  // Mode 2 is 4x10G and gives 4. Mode 7 is 2x10G_2x25G and gives 2, not the sum of both groups.
  EXPECT_EQ(4u, niciNvmPortModePortCount(2));
  EXPECT_EQ(2u, niciNvmPortModePortCount(7));  // the number before the first "x"
  EXPECT_EQ(1u, niciNvmPortModePortCount(14));
  // The table has 19 modes, numbered 0 to 18, so 19 is the first value past the end. Both that and
  // a negative value count as no ports.
  EXPECT_EQ(0u, niciNvmPortModePortCount(19));
  EXPECT_EQ(0u, niciNvmPortModePortCount(-1));
}

// Totals guard the catalogue against rows that are lost, doubled or moved. There are 30 more rows
// than numbers because some options have a row for each chip group. The sums must agree: 195
// public + 439 internal rows = 634, and the five directory types add up to 634 as well.
TEST(NvmOptionCatalogue, Counts) {
  std::set<uint16_t> numbers, withdrawn;
  std::map<uint16_t, size_t> dirs;
  size_t publicRows = 0, internalRows = 0;
  for (const NvmOptionRow& row : niciNvmOptionRows()) {
    numbers.insert(row.Option);
    ++dirs[row.DirType];
    // Comparing the two tests for inequality demands exactly one of the flags: a row with both
    // fails, and so does one with neither.
    EXPECT_NE((row.Flags & NVM_OPTION_FLAG_PUBLIC) != 0, (row.Flags & NVM_OPTION_FLAG_INTERNAL) != 0) << row.Name;
    publicRows += (row.Flags & NVM_OPTION_FLAG_PUBLIC) != 0;
    internalRows += (row.Flags & NVM_OPTION_FLAG_INTERNAL) != 0;
    if (row.Flags & NVM_OPTION_FLAG_WITHDRAWN) withdrawn.insert(row.Option);
  }
  EXPECT_EQ(634u, gNvmOptionRowCount);
  EXPECT_EQ(604u, numbers.size());
  EXPECT_EQ(195u, publicRows);
  EXPECT_EQ(439u, internalRows);
  EXPECT_EQ((std::set<uint16_t>{698, 699, 928, 936}), withdrawn);
  EXPECT_EQ((std::map<uint16_t, size_t>{{40, 355}, {41, 172}, {42, 63}, {76, 41}, {77, 3}}), dirs);
  size_t entries = 0;
  for (size_t i = 0; i < gNvmOptionValueTableCount; ++i) entries += gNvmOptionValueTables[i].Count;
  EXPECT_EQ(80u, gNvmOptionValueTableCount);
  EXPECT_EQ(1003u, entries);
}

// Widths and layouts that the option get/set rules, the update procedure and other commands
// (link, module, QoS, resources, multi-host, congestion control) rely on when they read an
// option by number.
TEST(NvmOptionCatalogue, LayoutsOtherCommandsReadByNumber) {
  // ChipBit is a single bit here, and the row is found the way the program finds it, so this also
  // covers which row wins for a chip. A mismatch would make callers decode the wrong number of
  // bits or read the wrong item.
  struct Layout {
    uint16_t Option;
    uint32_t ChipBit;
    uint16_t Dir, Bits;
    uint8_t Elem;
  };
  // Several options change shape with the chip. Option 302 is 32 bits in type 41 on kGen1 but 64
  // bits in type 40 on kGen6, that is 4 and then 8 elements of 8 bits. Option 602 keeps three
  // elements but narrows them from 16 to 8 bits.
  const Layout rows[] = {
      {161, kGen6, 40, 1, 0},   {506, kGen6, 42, 1, 0},   {163, kGen6, 40, 25, 5},  {301, kGen1, 40, 8, 0},
      {301, kGen6, 40, 8, 0},   {319, kGen5, 41, 8, 0},   {403, kGen5, 42, 12, 4},  {404, kGen5, 42, 8, 0},
      {406, kGen5, 42, 10, 0},  {512, kGen3, 42, 8, 0},   {603, kGen6, 40, 2048, 8}, {801, kGen5, 42, 28, 0},
      {802, kGen5, 42, 3, 0},   {804, kGen5, 42, 28, 0},  {805, kGen5, 42, 3, 0},   {807, kGen5, 42, 28, 0},
      {808, kGen5, 42, 3, 0},   {810, kGen5, 42, 28, 0},  {811, kGen5, 42, 3, 0},   {813, kGen5, 42, 8, 0},
      {821, kGen5, 41, 8, 0},   {822, kGen5, 41, 8, 0},   {847, kGen5, 41, 8, 0},   {848, kGen5, 41, 1, 0},
      {122, kGen5, 40, 32, 8},  {125, kGen5, 40, 32, 8},  {128, kGen5, 40, 32, 8},  {516, kGen6, 40, 32, 8},
      {123, kGen5, 42, 16, 8},  {126, kGen5, 42, 16, 8},  {129, kGen5, 40, 16, 8},  {951, kGen3, 41, 16, 8},
      {1200, kGen5, 40, 24, 8}, {1301, kGen6, 40, 256, 32}, {602, kGen1, 40, 48, 16}, {602, kGen5, 40, 24, 8},
      {302, kGen1, 41, 32, 8},  {302, kGen6, 40, 64, 8},  {958, kGen3, 41, 64, 16}, {958, kGen5, 40, 128, 16},
      {1401, kGen5, 41, 8, 0},  {1431, kGen6, 41, 22, 0}, {1449, kGen6, 41, 10, 0},
  };
  for (const Layout& l : rows) {
    SCOPED_TRACE(std::to_string(l.Option) + " chip " + std::to_string(l.ChipBit));
    const NvmOptionRow* row = niciNvmFindOptionRow(l.Option, l.ChipBit);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(l.Dir, row->DirType);
    EXPECT_EQ(l.Bits, row->NumBits);
    EXPECT_EQ(l.Elem, row->ElemNumBits);
  }
  // The generation 6 congestion control rows are absent on generation 5; the others serve both.
  EXPECT_EQ(nullptr, niciNvmFindOptionRow(1449, kGen5));
  EXPECT_NE(nullptr, niciNvmFindOptionRow(1448, kGen5));
  EXPECT_EQ(nullptr, niciNvmFindOptionRow(1401, kGen3));
  // A limit of 255 is checked here through a direct dereference, so option 675 must exist for
  // kGen5.
  EXPECT_EQ(255u, niciNvmFindOptionRow(675, kGen5)->Max);
}

// The options whose value list starts with the "string format" marker are exactly those the set
// operation parses by its own rules.
TEST(NvmOptionCatalogue, StringFormatRowsAreTheMultiPartOptions) {
  // This list may name more numbers than the catalogue holds, because the ranges are filled
  // without gaps. It is cut down to existing options before the comparison.
  std::set<uint16_t> expected = {2, 3, 516, 602, 603, 698, 699, 122, 123, 125, 126, 128, 129, 951, 1199, 1200};
  for (uint16_t n : {302, 303, 304, 305, 307, 958, 959, 960, 972, 973, 974, 976, 977, 978, 979, 980, 981}) expected.insert(n);
  for (uint16_t n = 1102; n <= 1150; ++n) expected.insert(n);
  for (uint16_t n = 1301; n <= 1320; ++n) expected.insert(n);
  std::set<uint16_t> found, numbers;
  for (const NvmOptionRow& row : niciNvmOptionRows()) {
    numbers.insert(row.Option);
    // The marker is looked for in the first value entry alone, so a table that carries it must
    // keep it at the front. One marked row is enough to count the option, whichever chip the row
    // is for.
    if (row.Values != nullptr && strcmp(row.Values->Values[0].Name, "string format") == 0) found.insert(row.Option);
  }
  std::set<uint16_t> present;
  for (uint16_t n : expected)
    if (numbers.count(n)) present.insert(n);
  // Equality works in both directions: a listed option that lost its marker fails, and so does a
  // marked one that is not in the list.
  EXPECT_EQ(present, found);
}

// The device ID names of the catalogue are the model names of the board table.
TEST(NvmOptionCatalogue, DeviceIdNamesFollowTheBoardTable) {
  // Option 5 uses device IDs as its values, so each entry can be looked up in the board table by
  // its value.
  const NvmOptionRow* row = niciNvmFindOptionRow(5, kGen6);
  ASSERT_NE(nullptr, row);
  ASSERT_NE(nullptr, row->Values);
  for (uint32_t i = 0; i < row->Values->Count; ++i) {
    const NvmOptionValue& v = row->Values->Values[i];
    const NicBoardRow* board = nicFindBoard(static_cast<uint16_t>(v.Value));
    ASSERT_NE(nullptr, board) << v.Name;
    EXPECT_STREQ(board->ModelName, v.Name);
    // The mask must equal the single bit of the board's generation, so a device ID is offered on
    // its own chip group and on no other.
    EXPECT_EQ(niciNvmChipBit(nicChipGeneration(static_cast<uint16_t>(v.Value))), v.ChipMask) << v.Name;
  }
}

TEST(NvmOptionLookup, ChipBitOfEachGeneration) {
  // The index is the generation number. Generations 1, 2 and 4 share bit 0x01, while 0, 7 and 8
  // have none.
  const uint32_t expected[] = {0, 0x01, 0x01, 0x02, 0x01, 0x04, 0x08, 0, 0};
  for (uint32_t gen = 0; gen < std::size(expected); ++gen) EXPECT_EQ(expected[gen], niciNvmChipBit(gen)) << gen;
  // The largest value checks that a generation outside the known range gives 0 and does not index
  // past a table.
  EXPECT_EQ(0u, niciNvmChipBit(0xFFFFFFFF));
}

// Text is tried as a complete name or a complete decimal number. Leading zeros are accepted, but a
// sign, a space or trailing characters are not. 65537 must not be cut to 16 bits, where it would
// become 1 and select mac_address.
TEST(NvmOptionLookup, ResolveTheUsersText) {
  struct Case {
    const char* Text;
    uint32_t ChipBit;
    // The caller decides whether internal rows can be reached, so the same text "8" has two
    // different results below.
    NvmOptionCaller Caller;
    uint16_t Expected;  // 0: not found
  };
  const Case cases[] = {
      {"mac_address", kGen5, NVM_OPTION_CALLER_USER, 1},
      {"MAC_Address", kGen1, NVM_OPTION_CALLER_USER, 1},
      {"1", kGen6, NVM_OPTION_CALLER_USER, 1},
      {"0001", kGen6, NVM_OPTION_CALLER_USER, 1},
      {"1x", kGen6, NVM_OPTION_CALLER_USER, 0},
      {" 1", kGen6, NVM_OPTION_CALLER_USER, 0},
      {"+1", kGen6, NVM_OPTION_CALLER_USER, 0},
      {"mac_address ", kGen6, NVM_OPTION_CALLER_USER, 0},
      {"", kGen6, NVM_OPTION_CALLER_USER, 0},
      {"65537", kGen6, NVM_OPTION_CALLER_USER, 0},
      // led_mode is internal: its number serves the program's own callers, never the user, and
      // its name no one.
      {"8", kGen6, NVM_OPTION_CALLER_USER, 0},
      {"8", kGen6, NVM_OPTION_CALLER_INTERNAL, 8},
      {"led_mode", kGen6, NVM_OPTION_CALLER_INTERNAL, 0},
      // port_operation_mode exists from generation 5 on.
      {"port_operation_mode", kGen5, NVM_OPTION_CALLER_USER, 24},
      {"port_operation_mode", kGen3, NVM_OPTION_CALLER_USER, 0},
      // Withdrawn rows are found by nobody.
      {"error_injection_capability", kGen6, NVM_OPTION_CALLER_INTERNAL, 0},
      {"936", kGen6, NVM_OPTION_CALLER_INTERNAL, 0},
      {"msi_x_max_start_vf", kGen6, NVM_OPTION_CALLER_USER, 0},
      // A chip generation without a chip bit supports nothing.
      {"mac_address", niciNvmChipBit(0), NVM_OPTION_CALLER_INTERNAL, 0},
      {"1", niciNvmChipBit(7), NVM_OPTION_CALLER_INTERNAL, 0},
      // Chip bit 0x10 is carried by catalogue masks but never selected by an adapter.
      {"mac_address", 0x10, NVM_OPTION_CALLER_USER, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.Text + "' chip " + std::to_string(c.ChipBit));
    // Starting from a valid row proves that a failed look-up overwrites the pointer; starting from
    // null would hide a result left untouched.
    const NvmOptionRow* row = &gNvmOptionRows[0];  // must be cleared on failure
    uint32_t status = niciNvmResolveOption(c.Text, c.ChipBit, c.Caller, &row);
    if (c.Expected == 0) {
      EXPECT_EQ(NVM_CMD_STATUS_UNKNOWN_OPTION, status);
      EXPECT_EQ(nullptr, row);
    } else {
      ASSERT_EQ(0u, status);
      ASSERT_NE(nullptr, row);
      EXPECT_EQ(c.Expected, row->Option);
    }
  }
  // Null text is reported as an unknown option, the same as text that matches nothing.
  const NvmOptionRow* row = nullptr;
  EXPECT_EQ(NVM_CMD_STATUS_UNKNOWN_OPTION, niciNvmResolveOption(nullptr, kGen6, NVM_OPTION_CALLER_USER, &row));
}

TEST(NvmOptionLookup, PciGenerationRowPerChip) {
  // Generation 6 gets the 4-bit row with Gen5; generation 5 the 2-bit row, where Gen4 is offered
  // (its value mask holds 0x04) and Gen5 is not; generation 3 gets neither.
  const NvmOptionRow* gen6 = niciNvmFindOptionRow(101, kGen6);
  const NvmOptionRow* gen5 = niciNvmFindOptionRow(101, kGen5);
  const NvmOptionRow* gen3 = niciNvmFindOptionRow(101, kGen3);
  ASSERT_TRUE(gen6 && gen5 && gen3);
  EXPECT_EQ(4, gen6->NumBits);
  EXPECT_EQ(2, gen5->NumBits);
  // Both chips share one row object, so what differs between them is decided by the mask of each
  // value: Gen4 is offered on generation 5 and not on generation 3.
  EXPECT_EQ(gen5, gen3);
  // These are the bits that the offered values occupy, not one bit for each value. Values 0 to 4
  // need 0x7, less than the row's 4 bits allow, and values 0 to 3 need 0x3.
  EXPECT_EQ(0x7u, niciNvmSupportedValueBits(*gen6, kGen6));
  EXPECT_EQ(0x3u, niciNvmSupportedValueBits(*gen5, kGen5));
  EXPECT_NE(nullptr, niciNvmValueByName(*gen6, "PCI Gen5", kGen6));
  EXPECT_EQ(nullptr, niciNvmValueByName(*gen5, "PCI Gen5", kGen5));
  EXPECT_NE(nullptr, niciNvmValueByName(*gen5, "pci gen4", kGen5));
  EXPECT_EQ(nullptr, niciNvmValueByName(*gen3, "PCI Gen4", kGen3));
  // No mask shares a bit with 0, so an unknown chip finds nothing.
  EXPECT_EQ(nullptr, niciNvmFindOptionRow(101, 0));
}

TEST(NvmOptionLookup, FindByNumberSkipsWithdrawnAndOtherChips) {
  // All four chip bits and the catalogue-only bit 0x10 are tried, so a withdrawn row cannot come
  // back through one of its masks.
  for (uint16_t withdrawn : {698, 699, 928, 936})
    for (uint32_t bit : {kGen1, kGen3, kGen5, kGen6, 0x10u}) EXPECT_EQ(nullptr, niciNvmFindOptionRow(withdrawn, bit));
  ASSERT_NE(nullptr, niciNvmFindOptionRow(944, kGen1));
  // Option 944 has rows for 0x01 and 0x1C, which leaves 0x02 uncovered. The look-up must report
  // that gap and not fall back to a neighbouring row.
  EXPECT_EQ(nullptr, niciNvmFindOptionRow(944, kGen3));
  EXPECT_EQ(0x1Cu, niciNvmFindOptionRow(944, kGen6)->ChipMask);
  EXPECT_EQ(nullptr, niciNvmFindOptionRow(0, kGen6));
  EXPECT_EQ(nullptr, niciNvmFindOptionRow(2000, kGen6));
}

// An option with several rows must have masks that do not overlap, or a chip would be shown the
// same number twice. The set catches this: insert() reports false for a number it already holds.
TEST(NvmOptionLookup, WalkServesEachNumberOncePerChip) {
  for (uint32_t bit : {kGen1, kGen3, kGen5, kGen6}) {
    std::set<uint16_t> seen;
    size_t visits = 0;
    niciNvmForEachOptionRow(bit, [&](const NvmOptionRow& row) {
      ++visits;
      EXPECT_TRUE(seen.insert(row.Option).second) << row.Name;
      EXPECT_NE(0u, row.ChipMask & bit);
      EXPECT_EQ(0, row.Flags & NVM_OPTION_FLAG_WITHDRAWN);
    });
    // The checks inside the callback prove nothing if it is never called, so at least one visit is
    // required.
    EXPECT_GT(visits, 0u);
  }
  size_t none = 0;
  niciNvmForEachOptionRow(0, [&](const NvmOptionRow&) { ++none; });
  EXPECT_EQ(0u, none);
}

TEST(NvmOptionLookup, DependencyNames) {
  const NvmOptionRow* row = niciNvmFindOptionRow(24, kGen6);
  ASSERT_NE(nullptr, row);
  // 24 is the width of a help label with its colon and space. Continuation lines carry this indent
  // themselves, while the first name has none because it follows the label directly.
  const std::string pad(24, ' ');
  EXPECT_EQ("drv_speed_capability_mask\n" + pad + "firmware_speed_capability_mask_d0\n" + pad +
                "firmware_speed_capability_mask_d3\n" + pad + "network_port_mode",
            niciNvmDependencyNames(row->DependedBy, kGen6));
  EXPECT_EQ("port_operation_capability", niciNvmDependencyNames(row->DependedOn, kGen6));
  // An empty list gives the word None, so the help line is never left blank.
  EXPECT_EQ("None", niciNvmDependencyNames(niciNvmFindOptionRow(1, kGen6)->DependedBy, kGen6));
}

// The scope follows from the directory type: 41 belongs to a port and 42 to a function. 40 and 76
// both give DEVICE.
TEST(NvmOptionLookup, ScopeWords) {
  EXPECT_STREQ("PORT", niciNvmScopeWord(41));
  EXPECT_STREQ("FUNCTION", niciNvmScopeWord(42));
  EXPECT_STREQ("DEVICE", niciNvmScopeWord(40));
  EXPECT_STREQ("DEVICE", niciNvmScopeWord(76));
}

TEST(NvmOptionHelp, TextAlignsEveryValueAndName) {
  const NvmOptionRow* row = niciNvmFindOptionRow(24, kGen5);
  ASSERT_NE(nullptr, row);
  std::string text;
  // The printer keeps a pointer to this string and appends to it, so clearing the string between
  // calls is enough to reuse the printer.
  TextFieldPrinter out(&text);
  niciNvmGetSetOptionsDetailedHelp(*row, kGen5, out);
  const std::string pad(24, ' ');
  // Position 0 is required, so nothing may come before the option name, and the seven lines must
  // follow each other exactly. The later checks accept their text at any position, which leaves
  // room for changes in between.
  EXPECT_EQ(0u, text.find("Option Name           : port_operation_mode\n"
                          "Option Number         : 24\n"
                          "Scope                 : DEVICE\n"
                          "Access                : Read-Write\n"
                          "Width                 : 8 bits\n"
                          "Values                : 0 = default\n" +
                          pad + "1 = disable P4\n"))
      << text;
  EXPECT_NE(std::string::npos, text.find(pad + "14 = breakout 1-to-4 2lane\n"));
  EXPECT_NE(std::string::npos, text.find("Takes Effect After    : System reboot\n"));
  EXPECT_NE(std::string::npos, text.find("Depended By           : drv_speed_capability_mask\n" + pad +
                                         "firmware_speed_capability_mask_d0\n"));
  EXPECT_NE(std::string::npos, text.find("Depended On           : port_operation_capability\n"));
  EXPECT_NE(std::string::npos, text.find("Related               : None\n"));
  EXPECT_NE(std::string::npos, text.find("Description           : "));

  // An array shows its element layout; a range row its range; hidden values stay out.
  text.clear();
  // Option 104 has 12 bits in elements of 4, hence three elements and one x for each in the
  // format. The range of 1 to 15 applies to a single element.
  niciNvmGetSetOptionsDetailedHelp(*niciNvmFindOptionRow(104, kGen5), kGen5, out);
  EXPECT_NE(std::string::npos, text.find("Width                 : 3 elements of 4 bits\n"
                                         "Value Format          : x:x:x\n"));
  EXPECT_NE(std::string::npos, text.find("Range                 : 1 to 15\n"));
  text.clear();
  niciNvmGetSetOptionsDetailedHelp(*niciNvmFindOptionRow(157, kGen5), kGen5, out);
  // "Takes" directly after the second value proves that the list ends there; the other eight of
  // the ten known modes are hidden.
  EXPECT_NE(std::string::npos, text.find("Values                : 1 = Forced SF\n" + pad + "2 = NPAR1.0\nTakes"));
}

}  // namespace
