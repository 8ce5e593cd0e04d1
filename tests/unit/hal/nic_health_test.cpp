// The readings of the health checkers that the library makes itself, against the simulated host.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/sim_state.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/nic_discovery.h"
#include "tamsel_lib/hal/nic/nic_health.h"
#include "tamsel_lib/hal/nic/tamsel_device.h"
#include "tamsel_lib/hal/nic/tamsel_status.h"

namespace {

TEST(NicHealth, PcieLinkDwordsKeepOnlyTheirFields) {
  // Neighbouring bits set everywhere: only speed (4 bits) and width (6 bits) count.
  NicPcieLink l = niciDecodePcieLinkDwords(0xFFFFFC00u | (8u << 4) | 3u, 0xFC00FFFFu | (4u << 20) | (2u << 16));
  EXPECT_EQ(l.MaxSpeed, 3);
  EXPECT_EQ(l.MaxWidth, 8);
  EXPECT_EQ(l.Speed, 2);
  EXPECT_EQ(l.Width, 4);
}

class HealthReadings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Ok()) << host.Error();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = host.InstanceNames("adapter0").at(0);
    d->ChipGeneration = host.Adapter("adapter0")->Generation;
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
  ASSERT_EQ(niciPcieLink(handle, &fallback), 0u);
  EXPECT_EQ(fallback.MaxWidth, first.MaxWidth);
  EXPECT_EQ(fallback.Speed, first.Speed);
  // Neither answers: a failure, with nothing in the link.
  ASSERT_TRUE(host.AddFault("adapter=adapter0 method=PCICfgRead32 when=every action=transport status=5"));
  NicPcieLink none;
  EXPECT_NE(niciPcieLink(handle, &none), 0u);
  EXPECT_EQ(none.MaxWidth + none.MaxSpeed + none.Width + none.Speed, 0);
}

TEST_F(HealthReadings, FirmwareDebugTrace) {
  std::string text;
  ASSERT_EQ(niciFirmwareDebugTrace(handle, NIC_DEBUG_TRACE_ERRORS, &text), 0u);
  EXPECT_EQ(text.find("<err>"), std::string::npos);
  EXPECT_EQ(text.find('\0'), std::string::npos);
  EXPECT_FALSE(text.empty());

  host.Adapter("adapter0")->Tables[sim::FW_TRACE_TABLE].Set(0, sim::FW_TRACE_ERRORS, 2);
  ASSERT_TRUE(host.Save());
  ASSERT_EQ(niciFirmwareDebugTrace(handle, NIC_DEBUG_TRACE_ERRORS, &text), 0u);
  EXPECT_NE(text.find("<err>"), std::string::npos);

  host.Adapter("adapter0")->Tables[sim::FW_TRACE_TABLE].Set(0, sim::FW_TRACE_ENABLED, 0);
  ASSERT_TRUE(host.Save());
  EXPECT_EQ(niciFirmwareDebugTrace(handle, NIC_DEBUG_TRACE_ERRORS, &text), TAMSEL_STATUS_NO_DEBUG_TRACE);

  ASSERT_TRUE(host.AddFault("adapter=adapter0 method=DbgFsRetrieveBuffer when=every action=transport status=5"));
  host.Adapter("adapter0")->Tables[sim::FW_TRACE_TABLE].Set(0, sim::FW_TRACE_ENABLED, 1);
  ASSERT_TRUE(host.Save());
  uint32_t status = niciFirmwareDebugTrace(handle, NIC_DEBUG_TRACE_ERRORS, &text);
  EXPECT_NE(status, 0u);
  EXPECT_NE(status, TAMSEL_STATUS_NO_DEBUG_TRACE);
}

TEST_F(HealthReadings, FirmwareStatusRegister) {
  uint32_t value = 0;
  ASSERT_EQ(niciReadFirmwareStatus(handle, &value), 0u);
  EXPECT_EQ(value & 0xFFFF, 0x8000u);
  EXPECT_EQ(niciReadFirmwareStatus(handle + 1000, &value), TAMSEL_STATUS_INVALID_HANDLE);
}

}  // namespace
