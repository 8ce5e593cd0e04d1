// POSIX-only: POSIX temporary folders (mkdtemp).
#ifndef _WIN32
// Library discovery against simulated hosts: which functions are listed, how they are grouped
// into adapters, their serial numbers, health and MAC addresses, and the list queries.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/presets_discovery.h"
#include "sim/sim_host.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/platform/platform.h"

namespace {

// A discovery host in a temp folder, installed as the platform, with the library started.
class DiscoveryHost : public ::testing::Test {
 protected:
  void Open(const std::string& preset, const std::vector<sim::SimFault>& extraFaults = {}) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velmar-disc-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    sim::SimHostState state;
    std::vector<sim::SimFault> faults;
    std::string error;
    ASSERT_TRUE(sim::BuildDiscoveryPreset(preset, state, faults, error)) << error;
    faults.insert(faults.end(), extraFaults.begin(), extraFaults.end());
    ASSERT_EQ(sim::SimHost::Write(dir_, state, faults, error), sim::SIM_OK) << error;
    ASSERT_EQ(host_.Open(dir_, error), sim::SIM_OK) << error;
    previous_ = Platform();
    SetPlatform(host_.Services());
    ASSERT_EQ(TamselInitializeLibrary(), 0u);
  }
  void TearDown() override {
    TamselShutdownLibrary();
    SetPlatform(previous_);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::vector<TamselDeviceInfo> Devices() {
    std::vector<TamselDeviceInfo> out;
    uint32_t count = 0;
    if (TamselGetDeviceCount(&count) != 0) return out;
    for (uint32_t i = 0; i < count; ++i) {
      TamselDeviceInfo info{};
      EXPECT_EQ(TamselGetDeviceInfo(i, sizeof info, &info), 0u);
      out.push_back(info);
    }
    return out;
  }

  sim::SimHost host_;
  std::string dir_;
  PlatformServices previous_;
};

TEST_F(DiscoveryHost, GroupsFunctionsAndSkipsForeignDrivers) {
  // A failing status read on any later function of adapter0 would show as a not-operational
  // function: only the first function of an adapter reads it.
  sim::SimFault secondRead;
  secondRead.Adapter = "adapter0";
  secondRead.Method = "Bar0Read32";
  secondRead.When = sim::FaultWhen::From;
  secondRead.N = 2;
  secondRead.Action = sim::FaultAction::TransportStatus;
  secondRead.Status = 7;
  Open("discovery", {secondRead});
  ASSERT_EQ(TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr), 0u);
  auto d = Devices();
  // adapter2's functions are served by another driver and never listed.
  ASSERT_EQ(d.size(), 10u);
  for (uint32_t i = 0; i < d.size(); ++i) EXPECT_EQ(d[i].ProductHandle, i + 1);

  struct Expect {
    uint16_t bus;
    uint8_t first;
    uint32_t adapter;
    uint32_t health;
  } rows[] = {
      {3, 1, 1, TAMSEL_HEALTH_HEALTHY},  {3, 0, 1, TAMSEL_HEALTH_HEALTHY}, {3, 0, 1, TAMSEL_HEALTH_HEALTHY},
      {5, 1, 2, TAMSEL_HEALTH_HEALTHY},  {6, 1, 3, TAMSEL_HEALTH_HEALTHY},  // same serial, new bus
      {9, 1, 4, TAMSEL_HEALTH_NOT_OPERATIONAL},  // unknown id: no status register to trust, still listed
      {10, 1, 5, TAMSEL_HEALTH_HEALTHY}, {10, 0, 5, TAMSEL_HEALTH_HEALTHY},
      {11, 1, 6, TAMSEL_HEALTH_HEALTHY},  // degraded only shows in the detailed check
      {12, 1, 7, TAMSEL_HEALTH_NOT_OPERATIONAL},
  };
  for (size_t i = 0; i < d.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(d[i].Bus, rows[i].bus);
    EXPECT_EQ(d[i].FirstFunction, rows[i].first);
    EXPECT_EQ(d[i].AdapterNumber, rows[i].adapter);
    EXPECT_EQ(d[i].HealthState, rows[i].health);
    EXPECT_EQ(d[i].InterfaceType, 0x1006u);
    EXPECT_EQ(d[i].ProductFamily, 4u);
  }
  EXPECT_STREQ(d[0].SerialNumber, d[2].SerialNumber);
  EXPECT_STREQ(d[3].SerialNumber, d[4].SerialNumber);
  EXPECT_STRNE(d[0].SerialNumber, d[3].SerialNumber);
  EXPECT_EQ(d[5].DeviceId, 0x7F01);
  EXPECT_EQ(d[0].ChipGeneration, 6u);
  EXPECT_EQ(d[9].ChipGeneration, 3u);
  // Further functions take the first function's capabilities.
  EXPECT_NE(d[0].DevCapsCfg, 0u);
  EXPECT_EQ(d[1].DevCapsCfg, d[0].DevCapsCfg);
}

TEST_F(DiscoveryHost, RecordsAddressesAndSerialNumbers) {
  Open("discovery");
  ASSERT_EQ(TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr), 0u);
  auto d = Devices();
  ASSERT_EQ(d.size(), 10u);
  const sim::SimAdapter* a0 = host_.FindAdapter("adapter0");
  ASSERT_NE(a0, nullptr);
  const uint8_t* m = a0->BaseMac;
  char serial[64], base[32], current[32], driverMac[32];
  snprintf(serial, sizeof serial, "%02x-%02x-%02x-ff-fe-%02x-%02x-%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
  snprintf(base, sizeof base, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
  const uint8_t* f1 = a0->Functions[1].Mac;
  snprintf(current, sizeof current, "%02X:%02X:%02X:%02X:%02X:%02X", f1[0], f1[1], f1[2], f1[3], f1[4], f1[5]);
  snprintf(driverMac, sizeof driverMac, "%02x-%02x-%02x-%02x-%02x-%02x", f1[0], f1[1], f1[2], f1[3], f1[4], f1[5]);
  EXPECT_STREQ(d[1].SerialNumber, serial);
  EXPECT_STREQ(d[1].BaseMac, base);
  EXPECT_STREQ(d[1].CurrentMac, current);  // from the firmware once the function is known healthy
  EXPECT_STREQ(d[1].PermanentMac, driverMac);
  EXPECT_EQ(d[1].Function, 1);
  EXPECT_STREQ(d[1].InterfaceName, a0->Functions[1].InstanceName.c_str());
  EXPECT_EQ(d[1].LinkState, 2);
  EXPECT_GT(d[1].LaneSignallingRate, 0.0);
  // An unreadable base MAC option gives the zero serial number, no base MAC and the mark.
  EXPECT_STREQ(d[6].SerialNumber, "00-00-00-ff-fe-00-00-00");
  EXPECT_STREQ(d[7].SerialNumber, "00-00-00-ff-fe-00-00-00");
  EXPECT_STREQ(d[6].BaseMac, "");
  EXPECT_NE(d[6].DiscoveryFlags & TAMSEL_DISC_FLAG_IDENTITY_UNREAD, 0u);
  EXPECT_EQ(d[0].DiscoveryFlags & TAMSEL_DISC_FLAG_IDENTITY_UNREAD, 0u);
  // A function whose firmware is down keeps the driver's dashed current MAC.
  EXPECT_NE(std::string(d[9].CurrentMac).find('-'), std::string::npos);
  EXPECT_STREQ(niciSerialSlot(0), d[0].SerialNumber);
  EXPECT_STREQ(niciSerialSlot(400), "");
}

TEST_F(DiscoveryHost, DetailedCheckMarksTheDegradedAdapter) {
  Open("discovery");
  ASSERT_EQ(TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr), 0u);
  auto d = Devices();
  ASSERT_EQ(d.size(), 10u);
  uint32_t health = 0;
  ASSERT_EQ(TamselNicRefreshHealth(&d[8].ProductHandle, &health), 0u);
  EXPECT_EQ(health, TAMSEL_HEALTH_DEGRADED);
  ASSERT_EQ(TamselNicRefreshHealth(&d[0].ProductHandle, &health), 0u);
  EXPECT_EQ(health, TAMSEL_HEALTH_HEALTHY);
  TamselDeviceInfo info{};
  ASSERT_EQ(TamselGetDeviceInfo(8, sizeof info, &info), 0u);
  EXPECT_EQ(info.HealthState, TAMSEL_HEALTH_DEGRADED);  // stays degraded
}

TEST_F(DiscoveryHost, ListQueriesCheckTheirArguments) {
  uint32_t count = 0;
  TamselDeviceInfo info{};
  // Not started yet.
  EXPECT_EQ(TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr), TAMSEL_STATUS_NOT_INITIALIZED);
  EXPECT_EQ(TamselGetDeviceCount(&count), TAMSEL_STATUS_NOT_INITIALIZED);
  Open("pair");
  EXPECT_EQ(TamselGetDeviceCount(&count), TAMSEL_STATUS_LIST_EMPTY);
  ASSERT_EQ(TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr), 0u);
  EXPECT_EQ(TamselGetDeviceCount(nullptr), TAMSEL_STATUS_MISSING_BUFFER);
  ASSERT_EQ(TamselGetDeviceCount(&count), 0u);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(TamselGetDeviceInfo(0, sizeof info - 1, &info), TAMSEL_STATUS_INFO_SIZE_MISMATCH);
  EXPECT_EQ(TamselGetDeviceInfo(2, sizeof info, &info), TAMSEL_STATUS_INDEX_BEYOND_LIST);
  EXPECT_EQ(TamselGetDeviceInfo(0, sizeof info, nullptr), TAMSEL_STATUS_MISSING_BUFFER);
}

TEST_F(DiscoveryHost, NoAdapterMeansNoDevice) {
  Open("pair");
  for (auto& a : host_.State().Adapters)
    for (auto& f : a.Functions) f.DriverLoaded = false;  // the driver's device objects are absent
  EXPECT_EQ(TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr), TAMSEL_STATUS_NO_DEVICE_FOUND);
  uint32_t count = 7;
  EXPECT_EQ(TamselGetDeviceCount(&count), TAMSEL_STATUS_LIST_EMPTY);
  EXPECT_EQ(count, 0u);
}

TEST_F(DiscoveryHost, AdapterFunctionsCanBeDisabledAndEnabled) {
  Open("discovery");
  SetHost(&host_.ClockHost());  // the waits after each change take no real time
  ASSERT_EQ(TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr), 0u);
  auto d = Devices();
  ASSERT_EQ(d.size(), 10u);
  sim::SimAdapter* a0 = host_.FindAdapter("adapter0");
  ASSERT_NE(a0, nullptr);
  // adapter0: three functions on bus 3, found by their location.
  EXPECT_EQ(TamselNicSetAdapterFunctionsState(&d[0].ProductHandle, 3, false), 0u);
  for (const auto& f : a0->Functions) EXPECT_FALSE(f.Enabled);
  EXPECT_EQ(TamselNicSetAdapterFunctionsState(&d[0].ProductHandle, 2, true), 0u);
  EXPECT_TRUE(a0->Functions[0].Enabled);
  EXPECT_TRUE(a0->Functions[1].Enabled);
  EXPECT_FALSE(a0->Functions[2].Enabled);
  // A disabled function's driver object is gone, so discovery no longer lists it.
  ASSERT_EQ(TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr), 0u);
  EXPECT_EQ(Devices().size(), 9u);
  SetHost(nullptr);
}

TEST_F(DiscoveryHost, FunctionsBeyondTheSerialSlotsAreListedButNotCompleted) {
  Open("crowded");
  ASSERT_EQ(TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr), 0u);
  auto d = Devices();
  ASSERT_EQ(d.size(), 260u);
  // The 256th function still has a slot of its own.
  EXPECT_STREQ(d[255].SerialNumber, d[252].SerialNumber);
  EXPECT_EQ(d[255].HealthState, TAMSEL_HEALTH_HEALTHY);
  EXPECT_EQ(d[255].AdapterNumber, 64u);
  // Later ones get no serial number, no health and no adapter number.
  for (size_t i = 256; i < d.size(); ++i) {
    EXPECT_STREQ(d[i].SerialNumber, "") << i;
    EXPECT_EQ(d[i].HealthState, TAMSEL_HEALTH_NOT_OPERATIONAL) << i;
    EXPECT_EQ(d[i].AdapterNumber, 0u) << i;
  }
  EXPECT_STREQ(niciSerialSlot(255), d[255].SerialNumber);
  EXPECT_STREQ(niciSerialSlot(256), "");
}

}  // namespace
#endif  // _WIN32
