// The recovery in-process on the simulated clock: every wait of a recovery runs on it, so the
// seconds the procedure waits show as simulated time while the run itself takes milliseconds.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "sim/firmware/recovery/boot_rom.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/recovery/recovery.h"
#include "unit/hal/package_fixture.h"

namespace {

class Recovery : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Ok()) << host.Error();
    host.UseVirtualClock(true);
    sim::SimAdapter& a = *host.Adapter("adapter1");  // generation 5
    a.Bar0[0x520] = 0xDEADDEAD;
    ASSERT_TRUE(host.Save());
    std::vector<uint8_t> image;
    std::string name, error;
    ASSERT_TRUE(sim::SimBuildFastbootImage(a, "", image, name, error)) << error;
    imagePath = Write(name, image);
    pkgtest::Layout p;
    p.Version = "226.0.150.0";
    p.Records.push_back({0, 50, 0, 0, 0, 0, pkgtest::Bytes(512, 3)});
    packagePath = Write("new.pkg", pkgtest::Build(p));
    TamselDeviceListReset();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = host.InstanceNames("adapter1").at(0);
    d->ChipGeneration = a.Generation;
    d->Info.DeviceId = a.DeviceId;
    d->Info.VendorId = a.VendorId;
    d->Info.SubsystemId = a.SubsysId;
    d->Info.SubsystemVendorId = a.SubsysVendorId;
    d->Info.RevisionId = a.Revision;
    device = TamselDeviceListAdd(std::move(d));
  }
  void TearDown() override { TamselDeviceListRelease(); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = host.Dir() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  sim::SimTestHost host{"default"};
  TamselDevice* device = nullptr;
  std::string imagePath, packagePath;
};

TEST_F(Recovery, WaitsRunOnTheSimulatedClock) {
  UpdateOptions o;
  o.Recovery = 1;
  o.Yes = 1;
  const uint64_t start = host.Host().VirtualMicros();
  ASSERT_EQ(0u, TamselNicRecoverAdapter(device->ProductHandle, {packagePath}, o, nullptr, imagePath));
  const uint64_t seconds = (host.Host().VirtualMicros() - start) / 1000000;
  // The procedure's own waits on generation 5 come to about 14 s (the boot processor resets, the
  // clearing, the completion's 2 s and 5 s and the 5 s after the reset); each request the firmware
  // does not answer before the fastboot costs the driver's time-out on top.
  EXPECT_GE(seconds, 14u);
  EXPECT_LE(seconds, 45u);
  EXPECT_FALSE(QrixMailboxActive(device));
  ASSERT_TRUE(host.Reload());
  EXPECT_EQ("226.0.150.0", host.Adapter("adapter1")->PackageVersion);
}

}  // namespace
