// POSIX-only: POSIX owners and modes of the helper driver file; the Windows check is the DACL walk of host_files_windows.
#ifndef _WIN32
// The helper-driver PCI scan against the simulated host: which functions it adds, BAR sizing,
// every way loading the driver can fail, the driver file checks, what the shutdown leaves behind,
// and that firmware requests never reach a scanned record.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/device/pci_scan.h"
#include "tamsel_lib/platform/helper_driver.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/platform.h"

namespace {

namespace fs = std::filesystem;

// The program seen as living in a folder of the test's choosing, with the driver file beside it.
class ProgramFolderHost : public LinuxForwardingHost {
 public:
  explicit ProgramFolderHost(std::string exe) : exe_(std::move(exe)) {}
  std::string ExecutablePath() override { return exe_; }

 private:
  std::string exe_;
};

class PciScan : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Ok()) << host_.Error();
    folder_ = fs::path(host_.Dir()) / "program";
    driverFile_ = folder_ / "sdrv" / "win" / "pexd.sys";
    fs::create_directories(driverFile_.parent_path());
    for (fs::path p = driverFile_.parent_path(); p != folder_.parent_path(); p = p.parent_path())
      chmod(p.c_str(), 0755);
    std::ofstream(driverFile_) << "kernel code";
    chmod(driverFile_.c_str(), 0644);
    programHost_ = std::make_unique<ProgramFolderHost>((folder_ / "velmar").string());
    SetHost(programHost_.get());
    ASSERT_EQ(TamselInitializeLibrary(), 0u);
  }
  void TearDown() override {
    TamselShutdownLibrary();
    SetHost(nullptr);
  }
  std::vector<TamselDevice*> Records() {
    std::vector<TamselDevice*> out;
    for (uint32_t h = 1; h <= TamselDeviceListCount(); ++h) out.push_back(TamselFindDevice(h));
    return out;
  }
  // A counting fault on a helper-driver call: its n is never reached.
  void Count(const char* method) {
    ASSERT_TRUE(host_.AddFault(std::string("adapter=* method=") + method + " when=nth n=1000000 action=transport status=1"));
  }
  uint32_t Seen(const char* method) {
    for (const auto& f : host_.Host().Faults())
      if (f.Method == method) return f.Seen;
    return 0xFFFFFFFF;
  }
  void SetPci(const std::string& adapter, size_t function, const std::string& column, uint64_t value) {
    host_.Adapter(adapter)->Tables["pci"].Set(function, column, value);
    ASSERT_TRUE(host_.Save());
  }

  sim::SimTestHost host_{"default"};
  fs::path folder_, driverFile_;
  std::unique_ptr<ProgramFolderHost> programHost_;
};

TEST_F(PciScan, AddsEnabledSupportedFunctionsWithBar0) {
  // adapter1 function 1: memory, bus master and I/O all on (bits 0-2 = 7): not enabled as the
  // scan wants it. adapter2 function 0 reports the generic id, function 1 an id the scan does not
  // take. adapter3's device id is not one of the scan's.
  SetPci("adapter1", 1, "cfg_0x4", 0x00100007);
  const uint32_t vendorAndGeneric = uint32_t(TAMSEL_KRVN_GENERIC_NIC_DEVICE_ID) << 16 | TAMSEL_KRVN_VENDOR_ID;
  SetPci("adapter2", 0, "cfg_0x0", vendorAndGeneric);
  SetPci("adapter2", 1, "cfg_0x0", uint32_t(0x3C00) << 16 | TAMSEL_KRVN_VENDOR_ID);
  host_.Adapter("adapter2")->Functions[2].Enabled = false;
  ASSERT_TRUE(host_.Save());

  ASSERT_EQ(TamselReDiscoverDevices(TAMSEL_DISCOVERY_KIND_PCI, nullptr), 0u);
  struct Want {
    const char* adapter;
    size_t function;
  } want[] = {{"adapter0", 0}, {"adapter0", 1}, {"adapter1", 0}, {"adapter2", 3}};
  auto records = Records();
  ASSERT_EQ(records.size(), std::size(want));
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const sim::SimAdapter& a = *host_.Adapter(want[i].adapter);
    const sim::SimFunction& f = a.Functions[want[i].function];
    const TamselDevice& d = *records[i];
    EXPECT_EQ(d.Access, TamselAccess::HelperScan);
    EXPECT_EQ(d.Info.Bus, f.Bus);
    EXPECT_EQ(d.Info.Function, f.Function);
    EXPECT_EQ(d.Info.DeviceId, a.DeviceId);
    EXPECT_EQ(d.Info.SubsystemId, a.SubsysId);
    EXPECT_EQ(d.Info.SubsystemVendorId, a.SubsysVendorId);
    EXPECT_EQ(d.Info.RevisionId, a.Revision);
    EXPECT_EQ(d.Info.DiscoveryFlags & 0x21u, 0x21u);
    // BAR0 is a 64-bit memory BAR: entry 0 takes offsets 0x10 and 0x14, and sizing ends there.
    const TamselBarEntry& bar = d.Bars[0];
    EXPECT_EQ(bar.Memory, 1);
    EXPECT_EQ(bar.Is64Bit, 1);
    EXPECT_EQ(bar.ConfigOffset, 0x10u);
    EXPECT_EQ(bar.Size, 0x100000u);
    EXPECT_EQ(bar.Base, 0xE0000000u + (uint32_t(f.Bus) << 20) + (uint32_t(f.Function) << 16));
    EXPECT_NE(bar.Mapped, 0u);
    EXPECT_EQ(d.Bars[1].ConfigOffset, 0u);
    EXPECT_EQ(d.ConfigSpace[0x0A], 0x00);
    EXPECT_EQ(d.ConfigSpace[0x0B], 0x02);  // Ethernet controller
  }
  // The two functions of adapter0 are one adapter; adapter1 is the next.
  EXPECT_EQ(records[0]->Info.AdapterNumber, records[1]->Info.AdapterNumber);
  EXPECT_NE(records[1]->Info.AdapterNumber, records[2]->Info.AdapterNumber);
}

TEST_F(PciScan, SizesThirtyTwoBitAndIoBarsAndPutsTheirValuesBack) {
  SetPci("adapter0", 0, "cfg_0x10", 0xF0000000);  // 32-bit memory BAR0 of 128 KiB
  SetPci("adapter0", 0, "size_0x10", 0x20000);
  SetPci("adapter0", 0, "cfg_0x14", 0x0000E001);  // I/O BAR1 of 256 bytes
  SetPci("adapter0", 0, "size_0x14", 0x100);
  SetPci("adapter0", 0, "cfg_0x18", 0xD0000000);  // BAR2: beyond the sizing
  SetPci("adapter0", 0, "size_0x18", 0x1000);
  ASSERT_EQ(TamselReDiscoverDevices(TAMSEL_DISCOVERY_KIND_PCI, nullptr), 0u);
  const TamselDevice& d = *Records().at(0);
  EXPECT_EQ(d.Bars[0].Memory, 1);
  EXPECT_EQ(d.Bars[0].Is64Bit, 0);
  EXPECT_EQ(d.Bars[0].Size, 0x20000u);
  EXPECT_EQ(d.Bars[0].Base, 0xF0000000u);
  EXPECT_NE(d.Bars[0].Mapped, 0u);
  EXPECT_EQ(d.Bars[1].Memory, 0);
  EXPECT_EQ(d.Bars[1].Size, 0x100u);
  EXPECT_EQ(d.Bars[1].Base, 0xE000u);
  EXPECT_EQ(d.Bars[1].ConfigOffset, 0x14u);
  EXPECT_EQ(d.Bars[2].ConfigOffset, 0u);
  const auto& f = host_.Adapter("adapter0")->Functions[0];
  const TamselPciLocation loc{f.Bus, f.Device, f.Function, f.Segment};
  uint32_t v = 0;
  ASSERT_EQ(niciHelperConfigRead(loc, 0x10, &v), 0u);
  EXPECT_EQ(v, 0xF0000000u);
  ASSERT_EQ(niciHelperConfigRead(loc, 0x14, &v), 0u);
  EXPECT_EQ(v, 0x0000E001u);
}

TEST_F(PciScan, ScannedRecordsRefuseFirmwareRequests) {
  ASSERT_EQ(TamselReDiscoverDevices(TAMSEL_DISCOVERY_KIND_PCI, nullptr), 0u);
  host_.EnableRequestLog(true);
  TamselDevice* d = Records().at(0);
  // Discovery could not read its status register or its base MAC through the NIC driver.
  EXPECT_EQ(d->Info.HealthState, TAMSEL_HEALTH_NOT_OPERATIONAL);
  EXPECT_STREQ(d->Info.SerialNumber, "00-00-00-ff-fe-00-00-00");
  uint32_t status = 0;
  EXPECT_EQ(QrixNicDevice(d->ProductHandle, &status), nullptr);
  EXPECT_EQ(status, TAMSEL_STATUS_NO_MANAGEMENT_INSTANCE);
  uint8_t response[192] = {};
  EXPECT_EQ(QrixInterfaceHandshake(d, response), TAMSEL_STATUS_NO_MANAGEMENT_INSTANCE);
  uint8_t request[24] = {}, answer[176] = {};
  EXPECT_EQ(QrixSend(d, 0x00C1, request, sizeof request, answer, sizeof answer, 0, nullptr, 0, nullptr),
            TAMSEL_STATUS_NO_MANAGEMENT_INSTANCE);
  EXPECT_TRUE(host_.RequestLog().empty());
}

TEST_F(PciScan, EachLoadFailureEndsTheScanWithAnEmptyList) {
  struct Case {
    const char* name;
    const char* fault;  // nullptr: the file is changed instead
    void (*prepare)(const fs::path& file);
    uint32_t status;
  } cases[] = {
      {"file missing", nullptr, [](const fs::path& f) { fs::remove(f); }, TAMSEL_STATUS_FAILED},
      {"file others can write", nullptr, [](const fs::path& f) { chmod(f.c_str(), 0666); },
       TAMSEL_STATUS_HELPER_DRIVER_REFUSED},
      {"folder others can write", nullptr, [](const fs::path& f) { chmod(f.parent_path().c_str(), 0777); },
       TAMSEL_STATUS_HELPER_DRIVER_REFUSED},
      {"not a regular file", nullptr,
       [](const fs::path& f) {
         fs::remove(f);
         fs::create_directory(f);
       },
       TAMSEL_STATUS_HELPER_DRIVER_REFUSED},
      {"a link", nullptr,
       [](const fs::path& f) {
         fs::rename(f, f.string() + ".real");
         fs::create_symlink(f.string() + ".real", f);
       },
       TAMSEL_STATUS_HELPER_DRIVER_REFUSED},
      {"service manager cannot be opened", "method=PexdCreateService when=every action=transport status=5",
       nullptr, TAMSEL_STATUS_FAILED},
      {"start fails", "method=PexdStartService when=every action=transport status=2", nullptr,
       TAMSEL_STATUS_FAILED},
      {"device cannot be opened", "method=PexdOpenDevice when=every action=transport status=2", nullptr,
       TAMSEL_STATUS_FAILED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    host_.ClearFaults();
    SetUp();
    if (c.prepare) c.prepare(driverFile_);
    if (c.fault) {
      ASSERT_TRUE(host_.AddFault(std::string("adapter=* ") + c.fault));
    }
    EXPECT_EQ(niciHelperDriverLoad(), c.status);
    EXPECT_FALSE(niciHelperDriverLoaded());
    EXPECT_EQ(TamselReDiscoverDevices(TAMSEL_DISCOVERY_KIND_PCI, nullptr), TAMSEL_STATUS_NO_DEVICE_FOUND);
    EXPECT_EQ(TamselDeviceListCount(), 0u);
    // Nothing of this process stays installed.
    host_.ClearFaults();
    EXPECT_EQ(Platform().Helper->DeleteKernelService(HELPER_SERVICE_NAME), HELPER_SERVICE_DOES_NOT_EXIST);
    fs::remove_all(driverFile_.parent_path());
    fs::create_directories(driverFile_.parent_path());
    chmod(driverFile_.parent_path().c_str(), 0755);
  }
}

TEST_F(PciScan, FunctionFaultsSkipOnlyThatFunction) {
  struct Case {
    const char* name;
    const char* fault;
  } cases[] = {
      {"identity read fails", "method=PexdConfigRead request=0x0 when=every action=transport status=31"},
      {"identity reads all ones", "method=PexdConfigRead request=0x0 when=every action=opaque opaque0=0xffffffff"},
      {"command register read fails", "method=PexdConfigRead request=0x4 when=every action=transport status=31"},
      {"BAR0 read fails", "method=PexdConfigRead request=0x10 when=every action=transport status=31"},
      {"configuration space read fails", "method=PexdConfigRead request=0xfc when=every action=transport status=31"},
      {"BAR0 cannot be mapped", "method=PexdMap when=every action=transport status=31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    host_.ClearFaults();
    SetUp();
    ASSERT_TRUE(host_.AddFault(std::string("adapter=adapter0 ") + c.fault));
    ASSERT_EQ(TamselReDiscoverDevices(TAMSEL_DISCOVERY_KIND_PCI, nullptr), 0u);
    auto records = Records();
    // adapter0's two functions are gone; adapter1 (2) and adapter2 (4) remain.
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0]->Info.Bus, host_.Adapter("adapter1")->Functions[0].Bus);
  }
}

TEST_F(PciScan, ShutdownRemovesOnlyTheServiceThisProcessInstalled) {
  for (const char* m : {"PexdCreateService", "PexdStartService", "PexdStopService", "PexdDeleteService"}) Count(m);
  // A run that never scans never reaches the service manager.
  ASSERT_EQ(TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr), 0u);
  TamselShutdownLibrary();
  for (const char* m : {"PexdCreateService", "PexdStartService", "PexdStopService", "PexdDeleteService"})
    EXPECT_EQ(Seen(m), 0u) << m;

  // Installed here: gone after shutdown.
  ASSERT_EQ(TamselInitializeLibrary(), 0u);
  ASSERT_EQ(TamselReDiscoverDevices(TAMSEL_DISCOVERY_KIND_PCI, nullptr), 0u);
  TamselShutdownLibrary();
  EXPECT_EQ(Platform().Helper->StartKernelService(HELPER_SERVICE_NAME), HELPER_SERVICE_DOES_NOT_EXIST);

  // Installed and running before: used, and left running after shutdown.
  ASSERT_EQ(Platform().Helper->CreateKernelService(HELPER_SERVICE_NAME, HELPER_SERVICE_NAME, "C:\\other\\pexd.sys"),
            HELPER_OK);
  ASSERT_EQ(Platform().Helper->StartKernelService(HELPER_SERVICE_NAME), HELPER_OK);
  ASSERT_EQ(TamselInitializeLibrary(), 0u);
  ASSERT_EQ(TamselReDiscoverDevices(TAMSEL_DISCOVERY_KIND_PCI, nullptr), 0u);
  TamselShutdownLibrary();
  EXPECT_EQ(Platform().Helper->StartKernelService(HELPER_SERVICE_NAME), HELPER_SERVICE_ALREADY_RUNNING);

  // Installed but stopped before: started for the scan, and not removed.
  ASSERT_EQ(Platform().Helper->StopKernelService(HELPER_SERVICE_NAME), HELPER_OK);
  ASSERT_EQ(TamselInitializeLibrary(), 0u);
  ASSERT_EQ(TamselReDiscoverDevices(TAMSEL_DISCOVERY_KIND_PCI, nullptr), 0u);
  TamselShutdownLibrary();
  EXPECT_NE(Platform().Helper->DeleteKernelService(HELPER_SERVICE_NAME), HELPER_SERVICE_DOES_NOT_EXIST);
  ASSERT_EQ(TamselInitializeLibrary(), 0u);
}

}  // namespace
#endif  // _WIN32
