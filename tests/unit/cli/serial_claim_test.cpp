// The serial way in the command-line layer: the latency adjustment of USB serial bridges, and a
// serial-attached adapter claimed, listed and selected after a discovery of the serial port.
#include <gtest/gtest.h>

#include <string>

#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "unit/cli/capture_sinks.h"

namespace {

TEST(SerialLatency, OnlyTheBridgeOfTheSelectedPortIsSetToOne) {
  sim::SimTestHost host("default");
  ASSERT_TRUE(host.Ok()) << host.Error();
  struct Bridge {
    const char* adapter;
    const char* port;
    uint32_t latency;
  } bridges[] = {{"adapter0", "COM30", 16}, {"adapter1", "COM3", 16}, {"adapter2", "COM7", 0xFFFFFFFF}};
  for (const Bridge& b : bridges) {
    host.Adapter(b.adapter)->SerialPort = b.port;
    host.Adapter(b.adapter)->SerialLatency = b.latency;
  }
  ASSERT_TRUE(host.Save());
  CaptureSinks sinks;
  // com3 is COM3 (letter case aside), never COM30, which comes first.
  EXPECT_EQ(zclAdjustSerialLatency("com3"), 0u);
  EXPECT_EQ(host.Adapter("adapter1")->SerialLatency, 1u);
  EXPECT_EQ(host.Adapter("adapter0")->SerialLatency, 16u);
  EXPECT_EQ(zclAdjustSerialLatency("COM3"), 0u);  // already 1: nothing written
  EXPECT_EQ(host.Adapter("adapter1")->SerialLatency, 1u);
  // A bridge without the value is found but left alone; an unknown port is not found.
  EXPECT_EQ(zclAdjustSerialLatency("COM7"), 0u);
  EXPECT_EQ(host.Adapter("adapter2")->SerialLatency, 0xFFFFFFFFu);
  EXPECT_EQ(zclAdjustSerialLatency("COM4"), ZCL_STATUS_SERIAL_PORT_NOT_FOUND);
  EXPECT_EQ(zclAdjustSerialLatency("COM"), ZCL_STATUS_SERIAL_PORT_NOT_FOUND);
}

// POSIX-only: the simulated serial device answers on a pseudo-terminal.
#ifndef _WIN32
TEST(SerialClaim, AdapterOnTheSerialPortIsListedAndSelected) {
  sim::SimTestHost host("default");
  ASSERT_TRUE(host.Ok()) << host.Error();
  host.Adapter("adapter0")->SerialPort = "COM3";
  host.Adapter("adapter0")->SerialLatency = 16;
  ASSERT_TRUE(host.Save());
  ASSERT_EQ(zclLibraryStart(), 0u);
  CaptureSinks sinks;
  CLI_ARGUMENTS args{};
  args.DiscoveryType = DISCOVERY_TYPE_SERIAL;
  args.PtrSerialPort = "COM3";
  ASSERT_EQ(zclInitializeDiscovery(&args), 0u) << sinks.Text();
  // Only the serial device: the NIC driver's adapters are not enumerated on this way.
  ASSERT_EQ(zclGetDeviceCount(), 1u);
  ASSERT_EQ(gPtrCurrentDevice, zclGetDevice(0));
  EXPECT_EQ(gPtrCurrentDevice->DeviceFamily, DEVICE_FAMILY_ARDEN2);
  EXPECT_EQ(gPtrCurrentDevice->PtrCommandTable, static_cast<const ZCL_COMMAND*>(gCommandsSerial));
  EXPECT_EQ(gPtrCurrentDevice->PtrDeviceInfo->InterfaceType, 0x103u);
  EXPECT_EQ(host.Adapter("adapter0")->SerialLatency, 1u);  // the bridge was tuned first
  sinks.Clear();
  ASSERT_EQ(zclListDevices(false), 0u);
  EXPECT_NE(sinks.Text().find("  UART"), std::string::npos) << sinks.Text();
  zclReleaseDevices();
  zclLibraryStop();
}
#endif  // _WIN32

}  // namespace
