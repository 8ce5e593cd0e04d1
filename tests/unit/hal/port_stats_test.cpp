// The PCIe rows come from the block out of offset order, with u32 fields widened; a row taken
// from the wrong place would still look plausible on the screen, so each is pinned here.
#include <gtest/gtest.h>

#include <vector>

#include "tamsel_lib/hal/nic/port/port_stats.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"

namespace {

TEST(PcieStatsRows, EachRowReadsItsField) {
  std::vector<uint8_t> block(QrixPcieStatsBlock::SIZE, 0);
  ByteSpan b(block);
  // Every u32 slot holds 0x1000 + its offset; u64 slots from 224 on and below 96 hold 0x2000 + offset.
  for (size_t at = 96; at < 224; at += 4) LePut32(b, at, 0x1000 + uint32_t(at));
  for (size_t at = 416; at < 472; at += 4) LePut32(b, at, 0x1000 + uint32_t(at));
  for (size_t at = 512; at < 568; at += 4) LePut32(b, at, 0x1000 + uint32_t(at));
  for (size_t at = 0; at < 96; at += 8) LePut64(b, at, 0x2000 + at);
  for (size_t at = 224; at < 416; at += 8) LePut64(b, at, 0x2000 + at);
  for (size_t at = 472; at < 512; at += 8) LePut64(b, at, 0x2000 + at);

  const std::vector<uint64_t> v = niciPcieStatsValues(block, true);
  ASSERT_EQ(NIC_PCIE_ROWS, v.size());
  const struct {
    size_t Row;
    uint64_t Value;
  } kRows[] = {
      {0, 0x2000},          {11, 0x2000 + 88},    // the short block
      {12, 0x2000 + 472},   {16, 0x2000 + 504},   // packets sent
      {17, 0x1000 + 208},   {18, 0x1000 + 212},   // longest, shortest read time
      {19, 0x1000 + 192},   {22, 0x1000 + 204},   // latest read time by tag
      {23, 0x2000 + 288},   {30, 0x2000 + 344},   // longest read headers
      {31, 0x2000 + 352},   {38, 0x2000 + 408},   // shortest
      {39, 0x2000 + 224},   {46, 0x2000 + 280},   // latest
      {47, 0x1000 + 96},    {55, 0x1000 + 128},   {63, 0x1000 + 160}, {70, 0x1000 + 188},  // TL credits
      {71, 0x1000 + 416},   {83, 0x1000 + 464},   // write latency
      {84, 0x1000 + 512},   {96, 0x1000 + 560},   // read latency
  };
  for (const auto& r : kRows) EXPECT_EQ(r.Value, v[r.Row]) << "row " << r.Row << " " << niciPcieRowLabel(r.Row);

  EXPECT_EQ(NIC_PCIE_SHORT_ROWS, niciPcieStatsValues(block, false).size());
  EXPECT_EQ("TL credit pd histogram counter for bucket0", niciPcieRowLabel(63));
  EXPECT_EQ("Read latency all normal count value", niciPcieRowLabel(96));
  EXPECT_EQ("0X0000000000002120", niciPcieRowValue(23, 0x2120));
  EXPECT_EQ("0X2120", niciPcieRowValue(9, 0x2120));
}

}  // namespace
