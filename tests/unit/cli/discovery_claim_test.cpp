// POSIX-only: POSIX folders and modes (mkdtemp, chmod).
#ifndef _WIN32
// Claiming discovered functions in-process: which ones become NicDevice entries, their families,
// product strings and command tables, and the PF count of an adapter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "sim/presets_discovery.h"
#include "sim/sim_host.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/platform/platform.h"
#include "unit/cli/capture_sinks.h"

namespace {

class ClaimedDevices : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmar-claim-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    std::string error;
    ASSERT_EQ(sim::CreateDiscoveryHost(dir_, "discovery", error), 0u) << error;
    ASSERT_EQ(host_.Open(dir_, error), sim::SIM_OK) << error;
    previous_ = Platform();
    SetPlatform(host_.Services());
    ASSERT_EQ(zclLibraryStart(), 0u);
  }
  void TearDown() override {
    zclReleaseDevices();
    zclLibraryStop();
    SetPlatform(previous_);
    std::filesystem::remove_all(dir_);
  }
  sim::SimHost host_;
  std::string dir_;
  PlatformServices previous_;
};

TEST_F(ClaimedDevices, SupportedFunctionsGetTheirFamilyAndTable) {
  CaptureSinks sinks;
  CLI_ARGUMENTS args{};
  ASSERT_EQ(zclInitializeDiscovery(&args), 0u) << sinks.Text();
  EXPECT_EQ(gPtrCurrentDevice, nullptr);
  // Ten functions found; the one with an unsupported device id is not claimed.
  ASSERT_EQ(zclGetDeviceCount(), 9u);
  struct Expect {
    uint32_t family;
    const char* product;
    const ZCL_COMMAND* table;
  } rows[] = {
      {DEVICE_FAMILY_ARDEN2, "KN-A6200", gCommandsFamily1004},
      {DEVICE_FAMILY_ARDEN2, "KN-A6200", gCommandsFamily1004},
      {DEVICE_FAMILY_ARDEN2, "KN-A6200", gCommandsFamily1004},
      {DEVICE_FAMILY_ARDEN, "KN-A5200", gCommandsFamily1003},
      {DEVICE_FAMILY_ARDEN, "KN-A5200", gCommandsFamily1003},
      {DEVICE_FAMILY_ARDEN2, "KN-A6100", gCommandsFamily1004},
      {DEVICE_FAMILY_ARDEN2, "KN-A6100", gCommandsFamily1004},
      {DEVICE_FAMILY_ARDEN, "KN-A5400", gCommandsFamily1003},
      {DEVICE_FAMILY_CALDER_PLUS, "KN-C3210T", gCommandsNotOperational},
  };
  for (uint32_t i = 0; i < zclGetDeviceCount(); ++i) {
    SCOPED_TRACE(i);
    const NicDevice* d = zclGetDevice(i);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DeviceFamily, rows[i].family);
    EXPECT_STREQ(d->ProductString, rows[i].product);
    EXPECT_EQ(d->PtrCommandTable, rows[i].table);
  }
  EXPECT_EQ(zclGetDevice(9), nullptr);
}

TEST_F(ClaimedDevices, PfCountFollowsTheSerialNumber) {
  CaptureSinks sinks;
  CLI_ARGUMENTS args{};
  ASSERT_EQ(zclInitializeDiscovery(&args), 0u);
  EXPECT_EQ(zclGetPfCount(zclGetDevice(0)), 3u);
  // One serial number across two buses: still the same adapter's functions.
  EXPECT_EQ(zclGetPfCount(zclGetDevice(4)), 2u);
  // Functions without a readable serial number would count together with those of other
  // adapters (the option-read failures and the function whose firmware does not run): their
  // count is unknown instead.
  EXPECT_EQ(zclGetPfCount(zclGetDevice(5)), 0u);
  EXPECT_EQ(zclGetPfCount(zclGetDevice(7)), 1u);
  EXPECT_EQ(zclGetPfCount(nullptr), 0u);
}

TEST_F(ClaimedDevices, SelectionByMacNeedsTheFirmwareForm) {
  CaptureSinks sinks;
  CLI_ARGUMENTS args{};
  args.DiscoveryType = DISCOVERY_TYPE_MAC;
  const uint8_t mac[6] = {0x4A, 0x52, 0x56, 0x00, 0x05, 0x00};
  std::memcpy(args.MacAddress, mac, 6);
  ASSERT_EQ(zclInitializeDiscovery(&args), 0u) << sinks.Text();
  ASSERT_NE(gPtrCurrentDevice, nullptr);
  EXPECT_EQ(gPtrCurrentDevice, zclGetDevice(7));
  EXPECT_EQ(gPtrCurrentDevice->DisplayIndex, 8u);
}

}  // namespace
#endif  // _WIN32
