// The readings of the health checkers that the library makes itself, against the simulated host.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/sim_state.h"
#include "sim/sim_stats.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/info/nic_health.h"
#include "tamsel_lib/hal/nic/port/port_stats.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

// The first dword holds the maximum speed in bits 0 to 3 and the maximum width in bits 4 to 9, so
// 0x83 at its low end is speed 3, width 8. The second holds the current speed in bits 16 to 19 and
// the width in bits 20 to 25. A mask one bit too wide would pick up a neighbouring 1 and change
// the result.
TEST(NicHealth, PcieLinkDwordsKeepOnlyTheirFields) {
  // Neighbouring bits set everywhere: only speed (4 bits) and width (6 bits) count.
  NicPcieLink l = niciDecodePcieLinkDwords(0xFFFFFC00u | (8u << 4) | 3u, 0xFC00FFFFu | (4u << 20) | (2u << 16));
  EXPECT_EQ(l.MaxSpeed, 3);
  EXPECT_EQ(l.MaxWidth, 8);
  EXPECT_EQ(l.Speed, 2);
  EXPECT_EQ(l.Width, 4);
}

// Gives each test its own simulated host and a device list holding one device, so faults and table
// changes do not carry over to the next test.
class HealthReadings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Ok()) << host.Error();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = host.InstanceNames("adapter0").at(0);
    // Copied from the simulated adapter so that the library's device and the simulator agree on
    // the chip.
    d->ChipGeneration = host.Adapter("adapter0")->Generation;
    // Emptied before the add, so that no device left from elsewhere is in the list. The handle
    // exists only once the device has been added.
    TamselDeviceListReset();
    handle = TamselDeviceListAdd(std::move(d))->ProductHandle;
  }
  void TearDown() override { TamselDeviceListRelease(); }

  sim::SimTestHost host{"single"};
  uint32_t handle = 0;
};

TEST_F(HealthReadings, PcieLinkFallsBackToTheConfigurationSpace) {
  NicPcieLink first;
  ASSERT_EQ(niciPcieLink(handle, &first), 0u);
  EXPECT_EQ(first.MaxWidth, 16);
  EXPECT_GE(first.MaxSpeed, 3);
  EXPECT_EQ(first.Width, first.MaxWidth);
  EXPECT_EQ(first.Speed, first.MaxSpeed);
  // The firmware refuses: the configuration space gives the same link.
  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0x0016 when=every action=fw_error error_code=2"));
  NicPcieLink fallback;
  // The faults stay in force and add up: here only the firmware refuses, and further down the
  // configuration space fails as well.
  ASSERT_EQ(niciPcieLink(handle, &fallback), 0u);
  EXPECT_EQ(fallback.MaxWidth, first.MaxWidth);
  EXPECT_EQ(fallback.Speed, first.Speed);
  // Neither answers: a failure, with nothing in the link.
  ASSERT_TRUE(host.AddFault("adapter=adapter0 method=PCICfgRead32 when=every action=transport status=5"));
  NicPcieLink none;
  EXPECT_NE(niciPcieLink(handle, &none), 0u);
  // Checks that a failed call leaves no half-read link behind.
  EXPECT_EQ(none.MaxWidth + none.MaxSpeed + none.Width + none.Speed, 0);
}

TEST_F(HealthReadings, FirmwareDebugTrace) {
  std::string text;
  ASSERT_EQ(niciFirmwareDebugTrace(handle, NIC_DEBUG_TRACE_ERRORS, &text), 0u);
  EXPECT_EQ(text.find("<err>"), std::string::npos);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_FALSE(text.empty());

  // Changes to a table reach the library's next call only after Save, so each change is followed
  // by one.
  host.Adapter("adapter0")->Tables[sim::FW_TRACE_TABLE].Set(0, sim::FW_TRACE_ERRORS, 2);
  ASSERT_TRUE(host.Save());
  ASSERT_EQ(niciFirmwareDebugTrace(handle, NIC_DEBUG_TRACE_ERRORS, &text), 0u);
  EXPECT_NE(text.find("<err>"), std::string::npos);

  host.Adapter("adapter0")->Tables[sim::FW_TRACE_TABLE].Set(0, sim::FW_TRACE_ENABLED, 0);
  ASSERT_TRUE(host.Save());
  // A trace that is switched off has a status of its own, so that a caller can tell it from a
  // failed read.
  EXPECT_EQ(niciFirmwareDebugTrace(handle, NIC_DEBUG_TRACE_ERRORS, &text), TAMSEL_STATUS_NO_DEBUG_TRACE);

  ASSERT_TRUE(host.AddFault("adapter=adapter0 method=DbgFsRetrieveBuffer when=every action=transport status=5"));
  // Tracing is switched on again, which leaves the transport fault as the only possible cause of
  // the failure below.
  host.Adapter("adapter0")->Tables[sim::FW_TRACE_TABLE].Set(0, sim::FW_TRACE_ENABLED, 1);
  ASSERT_TRUE(host.Save());
  uint32_t status = niciFirmwareDebugTrace(handle, NIC_DEBUG_TRACE_ERRORS, &text);
  EXPECT_NE(status, 0u);
  EXPECT_NE(status, TAMSEL_STATUS_NO_DEBUG_TRACE);
}

TEST_F(HealthReadings, FirmwareStatusRegister) {
  uint32_t value = 0;
  ASSERT_EQ(niciReadFirmwareStatus(handle, &value), 0u);
  // Only the low 16 bits are compared; the upper half is left open.
  EXPECT_EQ(value & 0xFFFF, 0x8000u);
  EXPECT_EQ(niciReadFirmwareStatus(handle + 1000, &value), TAMSEL_STATUS_INVALID_HANDLE);
}

// The generic block: credits at their healthy level, then low; cache misses grow between reads
// only while the adapter has them.
TEST_F(HealthReadings, GenericStatistics) {
  NicGenericStats g;
  ASSERT_EQ(niciGetGenericStats(handle, &g), 0u);
  for (uint64_t c : g.HeaderCredits) EXPECT_GE(c, 10u);
  for (uint64_t c : g.DataCredits) EXPECT_GE(c, 16u);
  NicGenericStats again;
  ASSERT_EQ(niciGetGenericStats(handle, &again), 0u);
  // Two reads in a row must agree here, so that the growth seen later can be put down to
  // PCIE_CACHE_MISSES.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(again.CacheMisses[i], g.CacheMisses[i]);

  sim::SimTable& pcie = host.Adapter("adapter0")->Tables[sim::PCIE_TABLE];
  pcie.Set(0, sim::PCIE_LOW_CREDITS, 1);
  pcie.Set(0, sim::PCIE_CACHE_MISSES, 2);
  ASSERT_TRUE(host.Save());
  ASSERT_EQ(niciGetGenericStats(handle, &g), 0u);
  ASSERT_EQ(niciGetGenericStats(handle, &again), 0u);
  for (uint64_t c : g.HeaderCredits) EXPECT_LT(c, 10u);
  for (uint64_t c : g.DataCredits) EXPECT_LT(c, 16u);
  // again is the later of the two reads, so each of the four counters must have risen.
  for (size_t i = 0; i < 4; ++i) EXPECT_GT(again.CacheMisses[i], g.CacheMisses[i]) << i;

  // A firmware without the block: a failure, with nothing in the record.
  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0x0218 when=every action=fw_error error_code=0xffff"));
  EXPECT_EQ(niciGetGenericStats(handle, &g), TAMSEL_FW_STATUS_UNSUPPORTED);
  // g still held the previous reading, so zeros here show that the failing call clears the record.
  EXPECT_EQ(g.HeaderCredits[0] + g.DataCredits[2] + g.CacheMisses[3], 0u);
}

// The counters of trouble come from their own fields of the blocks, each set apart by the
// simulated adapter, and the TL credit counters only from the long PCIe block.
TEST_F(HealthReadings, TroubleCounters) {
  // The settings 3, 6 and 5 differ so that a counter read from the wrong field stands out.
  sim::SimAdapter& a = *host.Adapter("adapter0");
  a.Tables[sim::PORT_STATS_TABLE].Set(0, sim::PORT_STATS_CRC_ERRORS, 3);
  a.Tables[sim::PORT_STATS_TABLE].Set(0, sim::PORT_STATS_LINK_DOWN, 6);
  a.Tables[sim::FUNC_STATS_TABLE].Set(0, sim::FUNC_STATS_RING_DISCARDS, 5);
  a.Tables[sim::PCIE_TABLE].Set(0, sim::PCIE_LOW_CREDITS, 1);
  ASSERT_TRUE(host.Save());

  NicPortRxErrors rx;
  ASSERT_EQ(niciGetPortRxErrors(handle, &rx), 0u);
  EXPECT_GT(rx.FcsErrors, 0u);
  // The total may grow with each read, so the test asks for a multiple of 3 and not for a fixed
  // number.
  EXPECT_EQ(rx.FcsErrors % 3, 0u);
  // The ring discards set above must not turn up among the port's discards.
  EXPECT_EQ(rx.Discards, 0u);
  NicPortExtRxErrors link;
  ASSERT_EQ(niciGetPortExtRxErrors(handle, &link), 0u);
  EXPECT_EQ(link.LinkDownEvents, 6u);
  EXPECT_EQ(link.FecCorrected + link.FecUncorrectable, 0u);
  uint64_t ring = 0;
  ASSERT_EQ(niciRingDiscards(handle, &ring), 0u);
  EXPECT_GT(ring, 0u);
  EXPECT_EQ(ring % 5, 0u);

  NicPcieTrouble shortBlock, longBlock;
  ASSERT_EQ(niciPcieTrouble(handle, false, &shortBlock), 0u);
  ASSERT_EQ(niciPcieTrouble(handle, true, &longBlock), 0u);
  // Low credits alone must not count as physical, DLLP or TLP errors.
  EXPECT_EQ(longBlock.Physical + longBlock.Dllp + longBlock.Tlp, 0u);
  for (size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(shortBlock.TlCredits[i], 0u) << i;
    EXPECT_NE(longBlock.TlCredits[i], 0u) << i;
  }

  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0x0204 when=every action=fw_error error_code=2"));
  // Asking for the long block must report a refusal by the firmware and not pass as a reading
  // without trouble.
  EXPECT_NE(niciPcieTrouble(handle, true, &longBlock), 0u);
}

}  // namespace
