// The serial-port path: the register reply parser, and discovery of a simulated adapter that
// answers on the far side of a real pseudo-terminal, with replies of every shape.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/device/serial_discovery.h"

namespace {

TEST(SerialReply, ValueIsTheTextAfterTheEchoUpToThePrompt) {
  const std::string cmd = "r80000000\r\n";  // 11 characters
  ASSERT_EQ(cmd.size(), 11u);
  struct Case {
    const char* name;
    std::string reply;
    uint32_t status;
    uint32_t value;
  } cases[] = {
      {"identity", cmd + "1a2b3c4d\r\n>", 0, 0x1A2B3C4D},
      {"echo and prompt alone", cmd + ">", 0, 0},
      {"echo alone", cmd, 0, 0},
      {"no prompt", cmd + "ff\r\n", 0, 0xFF},
      {"upper case digits", cmd + "ABCDEF01\r\n>", 0, 0xABCDEF01},
      {"text after the digits", cmd + "12zz\r\n>", 0, 0x12},
      {"shorter than the echo", cmd.substr(0, 6), TAMSEL_STATUS_FAILED, 0},
      {"nothing", "", TAMSEL_STATUS_FAILED, 0},
      {"another command's echo", "r80000008\r\n1\r\n>", TAMSEL_STATUS_FAILED, 0},
      {"garbage", "?#@ERR garbage\r\n$", TAMSEL_STATUS_FAILED, 0},
      {"beyond 32 bits", cmd + "123456789\r\n>", TAMSEL_STATUS_FAILED, 0},
      // Only 31 characters are kept: the last digit and the line end are not.
      {"longer than kept", cmd + "0000000000000000012\r\n>", 0, 0x1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An exact-size copy, so a read past the reply's end is a sanitizer report.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[c.reply.size() + 1]);
    std::memcpy(bytes.get(), c.reply.data(), c.reply.size());
    uint32_t value = 0xDEAD;
    EXPECT_EQ(hwUartParseRegisterReply(cmd, bytes.get(), c.reply.size(), &value), c.status);
    if (c.status == 0) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// POSIX-only: the simulated serial device answers on a pseudo-terminal.
#ifndef _WIN32
class SerialHost : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Ok()) << host_.Error();
    host_.Adapter("adapter0")->SerialPort = "COM3";
    ASSERT_TRUE(host_.Save());
    ASSERT_EQ(TamselInitializeLibrary(), 0u);
  }
  void TearDown() override { TamselShutdownLibrary(); }
  uint32_t Discover(const char* port) {
    TamselDiscoveryParams params{};
    std::snprintf(params.SerialPort, sizeof params.SerialPort, "%s", port);
    return TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_SERIAL, &params);
  }
  sim::SimTestHost host_{"single"};
};

TEST_F(SerialHost, AdapterOnThePortIsIdentifiedOverTheTerminal) {
  sim::SimAdapter& a = *host_.Adapter("adapter0");
  a.Regs[0x1234] = 0xCAFE;
  ASSERT_TRUE(host_.Save());
  ASSERT_EQ(Discover("com3"), 0u);  // port names ignore letter case
  ASSERT_EQ(TamselDeviceListCount(), 1u);
  TamselDeviceInfo info{};
  ASSERT_EQ(TamselGetDeviceInfo(0, sizeof info, &info), 0u);
  EXPECT_EQ(info.InterfaceType, TAMSEL_INTERFACE_TYPE_SERIAL);
  EXPECT_EQ(info.ProductFamily, TAMSEL_PRODUCT_FAMILY_NIC);
  EXPECT_EQ(info.DeviceId, a.DeviceId);
  EXPECT_EQ(info.VendorId, TAMSEL_KRVN_VENDOR_ID);
  EXPECT_EQ(info.RevisionId, a.Revision);
  EXPECT_EQ(info.DiscoveryFlags & 0x09u, 0x09u);
  EXPECT_STREQ(info.SerialPortName, "com3");
  // The connection stays open with the record: any register reads back over it.
  uint32_t value = 0;
  ASSERT_EQ(TamselSerialRegisterRead(1, 0x1234, &value), 0u);
  EXPECT_EQ(value, 0xCAFEu);
  ASSERT_EQ(TamselSerialRegisterRead(1, SERIAL_REG_BRIDGE_VERSION, &value), 0u);
  EXPECT_EQ(value, 0x02000000u);
  // Firmware requests have no way to it through the NIC driver.
  uint32_t status = 0;
  EXPECT_EQ(QrixNicDevice(1, &status), nullptr);
  EXPECT_EQ(status, TAMSEL_STATUS_NO_MANAGEMENT_INSTANCE);
}

TEST_F(SerialHost, InBandFlagsNeedTheSecondGenerationAndTheMakersVendor) {
  struct Case {
    uint16_t vendor, device;
    uint32_t flags;
  } cases[] = {
      {TAMSEL_KRVN_VENDOR_ID, NIC_ARDEN2_FIRST_DEVICE_ID - 1, 0},
      {TAMSEL_KRVN_VENDOR_ID, NIC_ARDEN2_FIRST_DEVICE_ID, 0x09},
      {TAMSEL_KRVN_BRIDGE_VENDOR_ID, NIC_ARDEN2_FIRST_DEVICE_ID, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    host_.Adapter("adapter0")->VendorId = c.vendor;
    host_.Adapter("adapter0")->DeviceId = c.device;
    ASSERT_TRUE(host_.Save());
    ASSERT_EQ(Discover("COM3"), 0u);
    TamselDeviceInfo info{};
    ASSERT_EQ(TamselGetDeviceInfo(0, sizeof info, &info), 0u);
    EXPECT_EQ(info.DiscoveryFlags & 0x09u, c.flags);
    EXPECT_EQ(info.DeviceId, c.flags ? c.device : 0);
  }
}

TEST_F(SerialHost, RepliesOfEveryShapeEndTheDiscoveryCleanly) {
  struct Case {
    const char* name;
    const char* fault;
    uint32_t status;   // of the discovery
    uint32_t flags;    // of the record, when one is added
  } cases[] = {
      {"garbage", "method=SerialReply when=every action=opaque opaque0=2", 0, 0},
      {"silence", "method=SerialReply when=every action=empty", 0, 0},
      {"shorter than the echo", "method=SerialReply when=every action=short length=5", 0, 0},
      {"without prompt", "method=SerialReply when=every action=opaque opaque0=1", 0, 0x09},
      {"first identity read lost", "method=SerialReply when=nth n=1 action=empty", 0, 0x09},
      {"reads fail", "method=SerialRead when=every action=transport status=31", 0, 0},
      {"short write", "method=SerialWrite when=every action=short length=3", 0, 0},
      {"port cannot be opened", "method=SerialOpen when=every action=transport status=5",
       TAMSEL_STATUS_NO_DEVICE_FOUND, 0},
      {"port cannot be configured", "method=SerialConfigure when=every action=transport status=31",
       TAMSEL_STATUS_NO_DEVICE_FOUND, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_.ClearFaults();
    ASSERT_TRUE(host_.AddFault(std::string("adapter=* ") + c.fault));
    EXPECT_EQ(Discover("COM3"), c.status);
    if (c.status != 0) continue;
    TamselDeviceInfo info{};
    ASSERT_EQ(TamselGetDeviceInfo(0, sizeof info, &info), 0u);
    EXPECT_EQ(info.InterfaceType, TAMSEL_INTERFACE_TYPE_SERIAL);
    EXPECT_EQ(info.DiscoveryFlags & 0x09u, c.flags);
  }
  host_.ClearFaults();
  // A port nobody answers on.
  EXPECT_EQ(Discover("COM30"), TAMSEL_STATUS_NO_DEVICE_FOUND);
  EXPECT_EQ(Discover(""), TAMSEL_STATUS_NO_DEVICE_FOUND);
}

#endif  // _WIN32

}  // namespace
