// POSIX-only: POSIX file ownership and modes.
#ifndef _WIN32
// Records of the helper-driver PCI scan in the command-line layer: claimed, listed and selected
// like the records found through the NIC driver.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/platform/host.h"
#include "unit/cli/capture_sinks.h"

namespace {

namespace fs = std::filesystem;

class ProgramFolderHost : public LinuxForwardingHost {
 public:
  explicit ProgramFolderHost(std::string exe) : exe_(std::move(exe)) {}
  std::string ExecutablePath() override { return exe_; }

 private:
  std::string exe_;
};

TEST(ScanClaim, ScannedFunctionsAreListedAndSelectedByPciLocation) {
  sim::SimTestHost host("default");
  ASSERT_TRUE(host.Ok()) << host.Error();
  const fs::path folder = fs::path(host.Dir()) / "program", file = folder / "sdrv" / "win" / "pexd.sys";
  fs::create_directories(file.parent_path());
  for (fs::path p = file.parent_path(); p != folder.parent_path(); p = p.parent_path()) chmod(p.c_str(), 0755);
  std::ofstream(file) << "kernel code";
  chmod(file.c_str(), 0644);
  ProgramFolderHost program((folder / "velmar").string());
  SetHost(&program);
  ASSERT_EQ(zclLibraryStart(), 0u);
  CaptureSinks sinks;

  ASSERT_EQ(TamselReDiscoverDevices(TAMSEL_DISCOVERY_KIND_PCI, nullptr), 0u);
  const sim::SimFunction& wanted = host.Adapter("adapter1")->Functions[1];
  CLI_ARGUMENTS args{};
  args.DiscoveryType = DISCOVERY_TYPE_PCI;
  args.PciSegment = wanted.Segment;
  args.PciBus = wanted.Bus;
  args.PciDevice = wanted.Device;
  args.PciFunction = wanted.Function;
  ASSERT_EQ(zclClaimAndSelect(&args), 0u) << sinks.Text();
  // Two functions of adapter0 and adapter1 and four of adapter2; adapter3's chip is not scanned.
  EXPECT_EQ(zclGetDeviceCount(), 8u);
  ASSERT_NE(gPtrCurrentDevice, nullptr);
  EXPECT_EQ(gPtrCurrentDevice, zclGetDevice(3));
  // Their firmware cannot be reached: not operational, with the reduced command table.
  EXPECT_EQ(gPtrCurrentDevice->PtrDeviceInfo->HealthState, TAMSEL_HEALTH_NOT_OPERATIONAL);
  EXPECT_EQ(gPtrCurrentDevice->PtrCommandTable, zclCommandTableFor(gPtrCurrentDevice->DeviceFamily, 0x1006,
                                                                    TAMSEL_HEALTH_NOT_OPERATIONAL));

  sinks.Clear();
  ASSERT_EQ(zclListDevices(false), 0u);
  char pci[32];
  std::snprintf(pci, sizeof pci, "%04X:%02X:%02X.%X", wanted.Segment, wanted.Bus, wanted.Device, wanted.Function);
  EXPECT_NE(sinks.Text().find("Card not in operational state"), std::string::npos) << sinks.Text();
  EXPECT_NE(sinks.Text().find(pci), std::string::npos) << sinks.Text();

  zclReleaseDevices();
  zclLibraryStop();
  SetHost(nullptr);
}

}  // namespace
#endif  // _WIN32
