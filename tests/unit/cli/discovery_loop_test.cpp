// The interactive loop against a console that fails: it must end instead of asking forever.
#include <gtest/gtest.h>

#include <cstring>

#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "unit/cli/capture_sinks.h"
#include "unit/output/test_host.h"

namespace {

TEST(InteractiveLoop, EndsWhenTheConsoleKeepsFailing) {
  CaptureSinks sinks;
  ScriptedHost host;
  zclReleaseDevices();
  NicDevice entry{};
  entry.DeviceFamily = DEVICE_FAMILY_ARDEN2;
  entry.PtrCommandTable = zclCommandTableFor(DEVICE_FAMILY_ARDEN2, ZCL_INTERFACE_TYPE_PCIE, 0x0B008002);
  std::strcpy(entry.ProductString, "TEST-ADAPTER");
  gPtrCurrentDevice = zclAddNicDevice(entry);
  // A good read in between starts the count again; three failures in a row end the loop.
  host.Fail();
  host.Fail();
  host.Say("");
  host.Fail();
  host.Fail();
  host.Fail();
  host.Say("quit");
  CLI_ARGUMENTS args{};
  EXPECT_EQ(zclRunInteractive(&args), ZCL_STATUS_INVALID_SYNTAX);
  EXPECT_EQ(host.Reads, 6);
  EXPECT_EQ(sinks.Text().find("TEST-ADAPTER> "), 0u) << sinks.Text();
  zclReleaseDevices();
}

}  // namespace
