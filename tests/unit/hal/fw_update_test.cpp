// The library's update procedure in-process against the simulated host: package selection among
// several files, the up-to-date comparison, configuration packages and the recovery switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "sim/nvm_image.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/update/fw_update.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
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

// Runs the whole update against one hand-built device, without discovery. GoogleTest builds a new
// fixture for each test, so installed packages, injected faults and changed options never reach
// the next test.
class FwUpdateProcedure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Ok()) << host.Error();
    TamselDeviceListReset();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = host.InstanceNames("adapter0").at(0);
    d->ChipGeneration = host.Adapter("adapter0")->Generation;
    const sim::SimAdapter& a = *host.Adapter("adapter0");
    // The PCI ids come from the simulated adapter, so a package that lists that adapter's device
    // id suits this device.
    d->Info.DeviceId = a.DeviceId;
    d->Info.VendorId = a.VendorId;
    d->Info.SubsystemId = a.SubsysId;
    d->Info.SubsystemVendorId = a.SubsysVendorId;
    d->Info.RevisionId = a.Revision;
    // The list takes ownership of the device; the tests keep only its handle, which is valid until
    // TearDown releases the list.
    handle = TamselDeviceListAdd(std::move(d))->ProductHandle;
    options.Yes = 1;
  }
  void TearDown() override { TamselDeviceListRelease(); }

  // The temporary stream closes at the end of its statement, so the file is complete before the
  // path is returned. Writing the same name again replaces the earlier content.
  std::string Write(const std::string& name, const pkgtest::Layout& layout) {
    std::vector<uint8_t> b = pkgtest::Build(layout);
    std::string path = host.Dir() + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    return path;
  }
  // An empty id list does not rule the adapter out: fw.pkg below is built that way and installs.
  static pkgtest::Layout Package(std::vector<uint16_t> ids, uint16_t type = 50) {
    pkgtest::Layout s;
    s.DeviceIds = std::move(ids);
    s.Records.push_back({0, type, 0, 0, 0, 0, pkgtest::Bytes(512, 3)});
    return s;
  }
  // Reloads the host after the update, even a refused one, so later checks through host see the
  // state the update left.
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
  // The matching id is second in its list and the file is passed between two others, so looking at
  // only the first id, or taking the first or last file, would fail here.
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
  // Success has its own status here, so callers must ask niciUpdateSucceeded instead of comparing
  // with 0.
  EXPECT_EQ(TAMSEL_STATUS_NIC_CFG_PKG_UPDATED, status);
  EXPECT_TRUE(niciUpdateSucceeded(status));
  EXPECT_EQ(version, InstalledVersion());
  std::string out, err;
  EXPECT_EQ(0u, niciNvmVerify(handle, 0, 0, &out, &err)) << err;
}

TEST_F(FwUpdateProcedure, RecoverySwitchIsScopedToTheUpdate) {
  {
    // Recovery mode lasts as long as this object; the closing brace ends it.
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

// A secure image as the item check accepts it, with its revision ids.
std::vector<uint8_t> SecureImage(size_t size, std::vector<std::pair<size_t, uint16_t>> ids) {
  // The fill comes first, so the words and ids written afterwards replace its bytes. Each id is a
  // byte offset and a 16-bit value, and the offset must leave two bytes before the end.
  std::vector<uint8_t> d = pkgtest::Bytes(size, 1);
  pkgtest::Put32(d, 0, 0xA5A5A5A5);
  pkgtest::Put32(d, 60, 0x45F2D99A);
  for (const auto& [at, v] : ids) pkgtest::Put16(d, at, v);
  return d;
}

TEST_F(FwUpdateProcedure, DowngradeChecksAndWhatTheySayWhenTheyCannotRun) {
  sim::SimAdapter& a = *host.Adapter("adapter0");
  const uint16_t minimum[4] = {231, 0, 0, 0};
  std::copy(minimum, minimum + 4, a.MinVersion);
  // The order differs from secure() and kCases, which take crid, SBI, SRT, CRT. The first row's 5,
  // 3, 4 therefore equals 3, 4, 5 here.
  const uint16_t otp[4] = {0x1234, 3, 4, 5};  // SBI crid, SRT, CRT, SBI revision ids
  std::copy(otp, otp + 4, a.OtpRevisionIds);
  ASSERT_TRUE(host.Save());

  // Every call rewrites secure.pkg, so a returned path must be used before the next call. The
  // first image carries both the crid and the SBI revision.
  auto secure = [&](uint16_t crid, uint16_t sbi, uint16_t srt, uint16_t crt, const std::string& version) {
    pkgtest::Layout layout;
    layout.Version = version;
    layout.Records.push_back({0, 61, 0, 0, 0, 0, SecureImage(512, {{282, crid}, {274, sbi}})});
    layout.Records.push_back({0, 62, 0, 0, 0, 0, SecureImage(128, {{26, srt}})});
    layout.Records.push_back({0, 63, 0, 0, 0, 0, SecureImage(128, {{26, crt}})});
    return Write("secure.pkg", layout);
  };
  // Equal or higher revisions pass. Row three fails both checks: 230 is below 231 whatever
  // follows, and CRT 3 is below 4. Row four shows the crid is no minimum: 0x4321 is higher than
  // 0x1234 and still fails. Row five fails on SBI 4 against 5 alone.
  const struct {
    uint16_t Crid, Sbi, Srt, Crt;
    const char* Version;
    uint32_t MinimumCheck, OtpCheck;
  } kCases[] = {
      {0x1234, 5, 3, 4, "231.0.0.0", 0, 0},
      {0x1234, 6, 9, 9, "231.2.0.0", 0, 0},
      {0x1234, 5, 3, 3, "230.9.9.9", TAMSEL_STATUS_NIC_ANTI_ROLLBACK, TAMSEL_STATUS_NIC_ANTI_ROLLBACK},
      {0x4321, 5, 3, 4, "231.0.0.0", 0, TAMSEL_STATUS_NIC_ANTI_ROLLBACK},
      {0x1234, 4, 3, 4, "231.0.0.0", 0, TAMSEL_STATUS_NIC_ANTI_ROLLBACK},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Version);
    const std::string file = secure(c.Crid, c.Sbi, c.Srt, c.Crt, c.Version);
    EXPECT_EQ(c.MinimumCheck, niciCheckMinimumVersion(handle, file));
    EXPECT_EQ(c.OtpCheck, niciCheckOtpRevisions(handle, file));
  }

  // Checks that cannot run pass, and say so where the user sees it.
  testing::internal::CaptureStdout();
  EXPECT_EQ(0u, niciCheckMinimumVersion(handle, secure(0x1234, 5, 3, 4, "")));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find(
                                   "WARNING: Anti-rollback check could not run (the package has no version)"));
  // The fault hits every such request from here on, so this case comes last.
  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0x0208 when=every action=fw_error error_code=0x2"));
  testing::internal::CaptureStdout();
  // These ids would fail a working check, so 0 can only mean that it did not run.
  EXPECT_EQ(0u, niciCheckOtpRevisions(handle, secure(0x4321, 0, 0, 0, "231.0.0.0")));
  EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find(
                                   "WARNING: OTP revision check could not run (querying manufacturing OTP failed)"));
}

}  // namespace
