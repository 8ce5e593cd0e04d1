// The library's update procedure in-process against the simulated host: package selection among
// several files, the up-to-date comparison, configuration packages and the recovery switch.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "sim/nvm_image.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/fw_update.h"
#include "tamsel_lib/hal/nic/nvm_ops.h"
#include "tamsel_lib/hal/nic/nvm_store.h"
#include "tamsel_lib/hal/nic/tamsel_device.h"
#include "tamsel_lib/hal/nic/tamsel_status.h"
#include "unit/hal/package_fixture.h"

namespace {

TEST(FwUpdateVersions, UpToDateComparison) {
  const struct {
    const char* Nvm;
    const char* Package;
    bool UpToDate;
  } kCases[] = {
      {"224.1.102.0", "224.1.102.0", true},  // equal counts as up to date
      {"21.0.0.0", "19.1.0.0", false},       // the old numbering is older than 1..19
      {"201.5.0.0", "19.1.0.0", false},
      {"20.0.0.0", "19.1.0.0", true},
      {"230.0.155.0", "231.1.2.0", false},
      {"231.1.2.0", "230.0.155.0", true},
      {"230.0.155.1", "230.0.155.0", true},
      {"230.0.154.9", "230.0.155.0", false},
      {"230.1", "230.0.155.0", false},       // a short text is the older one
      {"", "230.0.155.0", false},
      {"230.0.155.0", "2.3", true},
      {"230.0.155", "230.0.155.0", true},    // a missing number reads as 0
  };
  for (const auto& c : kCases) EXPECT_EQ(c.UpToDate, niciNvmVersionAtLeast(c.Nvm, c.Package)) << c.Nvm << " vs " << c.Package;
}

class FwUpdateProcedure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Ok()) << host.Error();
    TamselDeviceListReset();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = host.InstanceNames("adapter0").at(0);
    d->ChipGeneration = host.Adapter("adapter0")->Generation;
    const sim::SimAdapter& a = *host.Adapter("adapter0");
    d->Info.DeviceId = a.DeviceId;
    d->Info.VendorId = a.VendorId;
    d->Info.SubsystemId = a.SubsysId;
    d->Info.SubsystemVendorId = a.SubsysVendorId;
    d->Info.RevisionId = a.Revision;
    handle = TamselDeviceListAdd(std::move(d))->ProductHandle;
    options.Yes = 1;
  }
  void TearDown() override { TamselDeviceListRelease(); }

  std::string Write(const std::string& name, const pkgtest::Spec& spec) {
    std::vector<uint8_t> b = pkgtest::Build(spec);
    std::string path = host.Dir() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return path;
  }
  static pkgtest::Spec Package(std::vector<uint16_t> ids, uint16_t type = 50) {
    pkgtest::Spec s;
    s.DeviceIds = std::move(ids);
    s.Records.push_back({0, type, 0, 0, 0, 0, pkgtest::Bytes(512, 3)});
    return s;
  }
  uint32_t Update(const std::vector<std::string>& files) {
    uint32_t status = TamselNicUpdateFirmware(handle, files, options, nullptr);
    EXPECT_TRUE(host.Reload());
    return status;
  }
  std::string InstalledVersion() {
    std::string v;
    niciNvmGetInstalledPackageVersion(handle, &v);
    return v;
  }

  sim::SimTestHost host{"default"};
  uint32_t handle = 0;
  UpdateOptions options;
};

TEST_F(FwUpdateProcedure, OneSuitablePackageAmongSeveralIsChosen) {
  const uint16_t own = host.Adapter("adapter0")->DeviceId;
  const std::string other1 = Write("other1.pkg", Package({0x1111}));
  const std::string other2 = Write("other2.pkg", Package({0x2222, 0x3333}));
  const std::string mine = Write("mine.pkg", Package({0x1111, own}));
  EXPECT_EQ(0u, Update({other1, mine, other2}));
  EXPECT_EQ("231.0.1.0", InstalledVersion());
  // Two that suit: the user must choose.
  options.Force = 1;
  const std::string also = Write("also.pkg", Package({own}));
  EXPECT_EQ(TAMSEL_STATUS_NIC_PKG_MULTIPLE_SUPPORTED, Update({mine, also}));
  // None that suits.
  EXPECT_EQ(TAMSEL_STATUS_NIC_PKG_NOT_APPLICABLE, Update({other1, other2}));
}

TEST_F(FwUpdateProcedure, ConfigurationPackageKeepsThePackageLogAndReportsItsOwnSuccess) {
  // A configuration package needs the staging item to exist already.
  const std::string cfg = Write("cfg.pkg", Package({}, 46));
  EXPECT_EQ(TAMSEL_STATUS_NIC_UPDATE_DIR_NOT_FOUND, Update({cfg}));
  ASSERT_EQ(0u, Update({Write("fw.pkg", Package({}))}));
  const std::string version = InstalledVersion();
  const uint32_t status = Update({cfg});
  EXPECT_EQ(TAMSEL_STATUS_NIC_CFG_PKG_UPDATED, status);
  EXPECT_TRUE(niciUpdateSucceeded(status));
  EXPECT_EQ(version, InstalledVersion());
  std::string out, err;
  EXPECT_EQ(0u, niciNvmVerify(handle, 0, 0, &out, &err)) << err;
}

TEST_F(FwUpdateProcedure, RecoverySwitchIsScopedToTheUpdate) {
  {
    UpdateRecoveryScope scope(handle);
    EXPECT_TRUE(niciNvmRecoveryMode(handle));
  }
  EXPECT_FALSE(niciNvmRecoveryMode(handle));
  options.Recovery = 1;
  host.EnableRequestLog(true);
  EXPECT_EQ(TAMSEL_STATUS_NIC_RECOVERY_NOT_SUPPORTED, Update({Write("fw.pkg", Package({}))}));
  EXPECT_FALSE(niciNvmRecoveryMode(handle));
  EXPECT_TRUE(host.RequestLog().empty());  // refused before anything reached the adapter
}

}  // namespace
