// Package staging and installation of the library against the simulated adapter firmware,
// in-process: staging item sizing, the fragmentation retry, the firmware's errors as library
// statuses, and the OTP revision ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "sim/nvm_image.h"
#include "sim/sim_bytes.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/update/nvm_install.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "unit/hal/package_fixture.h"

namespace {

constexpr uint16_t kWebData = 50;

class NvmInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Ok()) << host.Error();
    TamselDeviceListReset();
    for (const char* name : {"adapter0", "adapter3"}) {
      auto d = std::make_unique<TamselDevice>();
      d->InterfaceName = host.InstanceNames(name).at(0);
      d->ChipGeneration = host.Adapter(name)->Generation;
      handles.push_back(TamselDeviceListAdd(std::move(d))->ProductHandle);
    }
    handle = handles[0];
  }
  void TearDown() override { TamselDeviceListRelease(); }

  std::vector<uint8_t>& Flash() { return host.Host().Nvm(*host.Adapter("adapter0")); }
  // The data of (type, 0, 0), or "absent".
  std::string Item(uint16_t type) {
    uint32_t index = 0;
    std::vector<uint8_t> data;
    if (sim::NvmFindItem(Flash(), type, 0, 0, index) != sim::NvmResult::Ok) return "absent";
    sim::NvmItemData(Flash(), index, data);
    return std::string(data.begin(), data.end());
  }
  uint32_t Install(const std::vector<uint8_t>& pkg, NvmInstallOutcome* outcome, uint32_t stagingRecord = 0) {
    uint32_t status = niciInstallPackage(handle, pkg.data(), uint32_t(pkg.size()), stagingRecord, 0, outcome);
    EXPECT_TRUE(host.Reload());
    return status;
  }
  std::vector<uint16_t> InstallFlags() {
    std::vector<uint16_t> flags;
    for (const auto& r : host.RequestLog())
      if (r.Type == 0xFFF3) flags.push_back(uint16_t(r.Bytes.at(20) | r.Bytes.at(21) << 8));
    return flags;
  }
  // Leaves free space only in holes: deletes the expansion ROM and fills the tail.
  void FragmentFlash() {
    auto& nvm = Flash();
    uint32_t count = 0, len = 0, index = 0, end = 0;
    sim::NvmDirectoryInfo(nvm, count, len);
    for (uint32_t i = 0; i < count; ++i) {
      sim::NvmEntry e;
      sim::NvmGetEntry(nvm, i, e);
      end = std::max(end, e.Offset + e.ItemLength);
    }
    end = (end + 0xFFF) & ~0xFFFu;
    ASSERT_EQ(sim::NvmResult::Ok, sim::NvmAddItem(nvm, 49, 0, 0, 0, {}, uint32_t(nvm.size() - end - 0x1000), index));
    ASSERT_EQ(sim::NvmResult::Ok, sim::NvmFindItem(nvm, 6, 0, 0, index));
    sim::NvmEntry mba;
    sim::NvmGetEntry(nvm, index, mba);
    mba.Type = 0;
    sim::NvmPutEntry(nvm, index, mba);
    host.Host().MarkNvm(*host.Adapter("adapter0"));
    ASSERT_TRUE(host.Save());
  }

  sim::SimTestHost host{"default"};
  std::vector<uint32_t> handles;
  uint32_t handle = 0;
};

pkgtest::Layout WebDataPackage(size_t size = 3000) {
  pkgtest::Layout s;
  s.Records.push_back({0, kWebData, 0, 0, 0, 0, pkgtest::Bytes(size, 1)});
  return s;
}

TEST_F(NvmInstall, StagesTheWholePackageAndTheFirmwareAppliesIt) {
  const std::vector<uint8_t> pkg = pkgtest::Build(WebDataPackage());
  host.EnableRequestLog(true);
  NvmInstallOutcome outcome;
  ASSERT_EQ(0u, Install(pkg, &outcome));
  EXPECT_EQ(std::string(pkg.begin(), pkg.end()), Item(2));
  const std::vector<uint8_t> data = pkgtest::Bytes(3000, 1);
  EXPECT_EQ(std::string(data.begin(), data.end()), Item(kWebData));
  EXPECT_EQ(1u, outcome.InstalledItems[0]);
  EXPECT_EQ(1, outcome.ResetRequired);
  EXPECT_EQ((std::vector<uint16_t>{0}), InstallFlags());
  // The staging item was made for the package, rounded up to whole 4 KiB steps.
  uint32_t index = 0;
  NvmDirEntry staging{};
  ASSERT_EQ(0u, niciNvmGetDirectoryEntry(handle, 2, 0, 0, &index, &staging));
  EXPECT_EQ(4096u, staging.ItemLength);
  EXPECT_EQ(1u, staging.Attribute);
  // The package log and the active version follow the package.
  std::string version;
  ASSERT_EQ(0u, niciNvmGetInstalledPackageVersion(handle, &version));
  EXPECT_EQ("231.0.1.0", version);
  EXPECT_EQ("231.0.1.0", host.Adapter("adapter0")->PackageVersion);
}

TEST_F(NvmInstall, StagingItemIsSizedAndGrownForThePackage) {
  NvmInstallOutcome outcome;
  // The package's own staging record asks for more than the package needs.
  ASSERT_EQ(0u, Install(pkgtest::Build(WebDataPackage(1000)), &outcome, 0x3000));
  uint32_t index = 0;
  NvmDirEntry staging{};
  ASSERT_EQ(0u, niciNvmGetDirectoryEntry(handle, 2, 0, 0, &index, &staging));
  EXPECT_EQ(0x3000u, staging.ItemLength);
  // A larger package than the item holds: created again at the new size.
  const std::vector<uint8_t> big = pkgtest::Build(WebDataPackage(20000));
  ASSERT_EQ(0u, Install(big, &outcome));
  ASSERT_EQ(0u, niciNvmGetDirectoryEntry(handle, 2, 0, 0, &index, &staging));
  EXPECT_EQ(0x5000u, staging.ItemLength);  // 20 KiB and its records, in whole 4 KiB steps
  EXPECT_EQ(big.size(), staging.DataLength);
  std::string out, err;
  EXPECT_EQ(0u, niciNvmVerify(handle, 0, 0, &out, &err)) << err;
}

// The firmware's CRC of the staging item follows every transfer, one that grows the item and one
// that writes a shorter package over a longer one, chunk by chunk.
TEST_F(NvmInstall, StagingItemChecksumFollowsEachTransfer) {
  for (size_t size : {200000, 140000}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> pkg = pkgtest::Build(WebDataPackage(size));
    NvmInstallOutcome outcome;
    ASSERT_EQ(0u, Install(pkg, &outcome));
    uint32_t index = 0;
    ASSERT_EQ(sim::NvmResult::Ok, sim::NvmFindItem(Flash(), 2, 0, 0, index));
    sim::NvmEntry e;
    sim::NvmGetEntry(Flash(), index, e);
    EXPECT_EQ(pkg.size(), e.DataLength);
    EXPECT_EQ(sim::Crc32(pkg), e.CheckSum);
  }
}

// ARDEN2 firmware takes a staged package only in 4 KiB chunks, into a staging item it created
// empty; the others get the item created with the first chunk and chunks of up to 64 KiB.
TEST_F(NvmInstall, Arden2StagesInSmallChunksIntoAnEmptyItem) {
  const std::vector<uint8_t> pkg = pkgtest::Build(WebDataPackage(100000));
  const struct {
    const char* Adapter;
    size_t Handle;
    bool Small;
  } kCases[] = {{"adapter0", 0, true}, {"adapter3", 1, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Adapter);
    handle = handles[c.Handle];
    QrixNicDevice(handle, nullptr)->Info.DeviceId = host.Adapter(c.Adapter)->DeviceId;
    host.EnableRequestLog(true);
    NvmInstallOutcome outcome;
    ASSERT_EQ(0u, Install(pkg, &outcome));
    uint32_t created = 0, largest = 0;
    size_t modifies = 0;
    for (const auto& r : host.RequestLog()) {
      if (r.Adapter != c.Adapter) continue;
      auto u32 = [&](size_t at) { return uint32_t(r.Bytes.at(at) | r.Bytes.at(at + 1) << 8 | r.Bytes.at(at + 2) << 16 | r.Bytes.at(at + 3) << 24); };
      if (r.Type == 0xFFFE && r.Bytes.at(24) == 2) created = u32(32);  // data length of the creation
      if (r.Type == 0xFFF4) largest = std::max(largest, u32(32)), ++modifies;
    }
    host.EnableRequestLog(false);
    if (c.Small) {
      EXPECT_EQ(0u, created);
      EXPECT_EQ(4096u, largest);
      EXPECT_EQ((pkg.size() + 4095) / 4096, modifies);
    } else {
      EXPECT_EQ(65536u, created);
      EXPECT_GT(largest, 4096u);
    }
    uint32_t index = 0;
    NvmDirEntry staging{};
    ASSERT_EQ(0u, niciNvmGetDirectoryEntry(handle, 2, 0, 0, &index, &staging));
    EXPECT_EQ(pkg.size(), staging.DataLength);
  }
}

TEST_F(NvmInstall, FragmentedNvmIsRetriedAllowedToDefragment) {
  NvmInstallOutcome outcome;
  // Staging first, so only the packaged item needs room.
  ASSERT_EQ(0u, Install(pkgtest::Build(WebDataPackage(100)), &outcome));
  FragmentFlash();
  host.EnableRequestLog(true);
  ASSERT_EQ(0u, Install(pkgtest::Build(WebDataPackage(5000)), &outcome));
  EXPECT_TRUE(outcome.Retried);
  EXPECT_EQ((std::vector<uint16_t>{0, 4}), InstallFlags());
  EXPECT_EQ(5000u, Item(kWebData).size());
  std::string out, err;
  EXPECT_EQ(0u, niciNvmVerify(handle, 0, 0, &out, &err)) << err;
}

// The firmware's refusals, each as the library status the fw command reports.
TEST_F(NvmInstall, FirmwareRefusalsBecomeLibraryStatuses) {
  const struct {
    const char* Fault;
    uint32_t Status;
  } kCases[] = {
      {"when=nth n=1 action=fw_error error_code=0x4 cmd_err=1", 0},  // one fragmentation: the retry succeeds
      {"when=every action=fw_error error_code=0x4 cmd_err=1", TAMSEL_STATUS_NIC_INSUFFICIENT_SPACE},
      {"when=every action=fw_error error_code=0x4 cmd_err=2", TAMSEL_STATUS_NIC_INSUFFICIENT_SPACE},
      {"when=every action=fw_error error_code=0x1 cmd_err=3", TAMSEL_STATUS_NIC_ANTI_ROLLBACK},
      {"when=every action=fw_error error_code=0x1 cmd_err=4", TAMSEL_STATUS_NIC_VR_UPDATE_UNSUPPORTED},
      {"when=every action=fw_error error_code=0x3", TAMSEL_STATUS_NIC_ADMIN_REQUIRED},
      {"when=every action=fw_error error_code=0x11", TAMSEL_STATUS_NIC_FW_UPDATE_RESOURCE_LOCKED},
      {"when=every action=fw_error error_code=0x2", TAMSEL_STATUS_NIC_FIRMWARE_UPDATE_FAILURE},
  };
  const std::vector<uint8_t> pkg = pkgtest::Build(WebDataPackage());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Fault);
    host.ClearFaults();
    ASSERT_TRUE(host.AddFault(std::string("adapter=adapter0 request=0xfff3 ") + c.Fault));
    NvmInstallOutcome outcome;
    uint32_t status = Install(pkg, &outcome);
    std::string message;
    EXPECT_EQ(c.Status, status == 0 ? 0 : niciInstallFailureStatus(status, &message));
    EXPECT_EQ(c.Status == TAMSEL_STATUS_NIC_FIRMWARE_UPDATE_FAILURE || c.Status == 0, message.empty()) << message;
  }
}

TEST_F(NvmInstall, FirmwareChecksTheStagedPackageItself) {
  // Anti-rollback: a package below the adapter's mandated minimum is refused by the firmware.
  host.Adapter("adapter0")->MinVersion[0] = 240;
  ASSERT_TRUE(host.Save());
  NvmInstallOutcome outcome;
  const std::string before = Item(kWebData);
  uint32_t status = Install(pkgtest::Build(WebDataPackage()), &outcome);
  std::string message;
  EXPECT_EQ(TAMSEL_STATUS_NIC_ANTI_ROLLBACK, niciInstallFailureStatus(status, &message));
  EXPECT_EQ(before, Item(kWebData));
  // A damaged package (its checksum no longer matches) installs nothing: a result, not an error.
  host.Adapter("adapter0")->MinVersion[0] = 0;
  ASSERT_TRUE(host.Save());
  std::vector<uint8_t> damaged = pkgtest::Build(WebDataPackage());
  damaged[damaged.size() / 2] ^= 0xFF;
  EXPECT_EQ(TAMSEL_STATUS_FAILED, Install(damaged, &outcome));
  EXPECT_NE(0, outcome.Result);
  EXPECT_EQ(before, Item(kWebData));
}

TEST_F(NvmInstall, OtpRevisionIdsOnSecureChipsOnly) {
  const uint16_t ids[4] = {0x1234, 3, 4, 5};
  std::copy(ids, ids + 4, host.Adapter("adapter0")->OtpRevisionIds);
  ASSERT_TRUE(host.Save());
  MfgOtpDetails otp;
  ASSERT_EQ(0u, niciQueryMfgOtpDetails(handle, &otp));
  EXPECT_EQ(0x1234, otp.SbiCrid);
  EXPECT_EQ(3, otp.SrtRevId);
  EXPECT_EQ(4, otp.CrtRevId);
  EXPECT_EQ(5, otp.SbiRevId);
  // adapter3 is an older chip without the request.
  EXPECT_EQ(TAMSEL_STATUS_NIC_OTP_QUERY_FAILED, niciQueryMfgOtpDetails(handles[1], &otp));
}

}  // namespace
