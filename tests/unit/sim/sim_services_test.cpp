// Device installation services, registry, network stack, helper driver and clock of the
// simulated host: what discovery reads for each function.
#include <gtest/gtest.h>

#include <set>

#include "sim/sim_ids.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/platform/devices.h"
#include "tamsel_lib/platform/helper_driver.h"
#include "tamsel_lib/platform/network.h"
#include "tamsel_lib/platform/registry.h"
#include "unit/sim/ptvb.h"

namespace {

// The character has to be a hex digit, as nothing here checks it. Both cases work: 'B' and 'b'
// give 11.
int Hex(char c) { return isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(c) - 'a' + 10); }
// Digits are taken from the left, each shifting the earlier ones up by four bits, so "1A" gives 1
// << 4 | 10 = 26. The at() call throws on an id that is too short instead of reading past its end.
uint32_t HexAt(const std::string& s, size_t from, size_t count) {
  uint32_t v = 0;
  for (size_t i = 0; i < count; ++i) v = v << 4 | Hex(s.at(from + i));
  return v;
}

TEST(SimServices, EveryFunctionIsAnAdapterDiscoveryCanTake) {
  sim::SimTestHost host("default");
  ASSERT_TRUE(host.Ok()) << host.Error();
  PlatformServices& p = Platform();
  ASSERT_EQ(p.Devices->Load(), 0u);
  std::vector<DeviceNode> nodes;
  ASSERT_EQ(p.Devices->EnumeratePresent(NETWORK_ADAPTER_CLASS_GUID, nodes), 0u);
  ASSERT_EQ(nodes.size(), host.InstanceNames().size());
  std::set<std::string> instanceNames;
  for (const auto& n : nodes) {
    // Ids at fixed positions counted from the first backslash.
    size_t b = n.InstanceId.find('\\');
    ASSERT_NE(b, std::string::npos);
    EXPECT_EQ(n.InstanceId.substr(0, b), "PCI");
    EXPECT_EQ(HexAt(n.InstanceId, b + 5, 4), sim::MAKER_NIC_VENDOR_ID);
    const sim::SimBoard* board = sim::FindBoard(uint16_t(HexAt(n.InstanceId, b + 14, 4)));
    ASSERT_NE(board, nullptr) << n.InstanceId;
    EXPECT_EQ(HexAt(n.InstanceId, b + 26, 4), board->SubsystemId);
    EXPECT_EQ(HexAt(n.InstanceId, b + 30, 4), sim::MAKER_NIC_VENDOR_ID);
    EXPECT_EQ(HexAt(n.InstanceId, b + 39, 2), board->Revision);
    EXPECT_EQ(n.InstanceId.at(b + 41), '\\');
    EXPECT_EQ(n.LegacyBusType, LEGACY_BUS_TYPE_PCI);
    EXPECT_TRUE(instanceNames.insert(n.FriendlyName).second) << "instance names are unique";

    std::string cls = "SYSTEM\\CurrentControlSet\\Control\\Class\\" + n.DriverKey;
    uint32_t characteristics = 0;
    ASSERT_EQ(p.Registry->ReadDword(cls, "Characteristics", characteristics), REGISTRY_OK);
    EXPECT_TRUE(characteristics & 0x4);
    std::string netCfg, image;
    ASSERT_EQ(p.Registry->ReadString(cls, "NetCfgInstanceId", netCfg), REGISTRY_OK);
    ASSERT_EQ(p.Registry->ReadString("system\\currentcontrolset\\services\\" + n.Service, "ImagePath", image),
              REGISTRY_OK);
    EXPECT_EQ(image.substr(image.rfind('\\') + 1), "zorxnd.sys");

    uint64_t h = 0;
    ASSERT_EQ(p.Network->OpenAdapterDevice("\\\\.\\Global\\" + netCfg, h), NETWORK_OK);
    std::vector<uint8_t> mac;
    ASSERT_EQ(p.Network->QueryOid(h, NDIS_OID_CURRENT_ADDRESS, mac), NETWORK_OK);
    EXPECT_EQ(mac.size(), 6u);
    std::vector<uint8_t> other;
    EXPECT_EQ(p.Network->QueryOid(h, 0x01020304, other), NETWORK_NOT_SUPPORTED);
    p.Network->CloseAdapterDevice(h);
    // The device address splits into device and function, the bus number into bus and segment.
    DriverValues out;
    ASSERT_EQ(p.Driver->InvokeMethod(n.FriendlyName, "KRVN_FuncInfo", "FuncQCfg", {}, out), 0u);
    const auto& resp = FindDriverValue(out, "buffer")->Bytes;
    EXPECT_EQ(std::vector<uint8_t>(resp.begin() + 16, resp.begin() + 22), mac);
    EXPECT_EQ(resp.at(24), n.BusNumber & 0xFF);
    EXPECT_EQ(resp.at(25), n.Address >> 16);
    EXPECT_EQ(resp.at(26), n.Address & 0xFFFF);
  }
  RegistryValue v;
  EXPECT_EQ(p.Registry->ReadValue("SYSTEM\\CurrentControlSet\\Services\\nothing", "ImagePath", v), REGISTRY_NOT_FOUND);
  std::vector<HostAdapterAddress> addresses;
  ASSERT_EQ(p.Network->ListAdapterAddresses(addresses), NETWORK_OK);
  EXPECT_EQ(addresses.size(), nodes.size());
}

TEST(SimServices, UnloadedDriverAndForeignServiceShowAsSuch) {
  sim::SimTestHost host("single");
  ASSERT_TRUE(host.Ok()) << host.Error();
  auto& f = host.Adapter("adapter0")->Functions;
  // The edits are made in memory, then saved and loaded again, so the services below answer from
  // what the state folder holds.
  f[0].DriverLoaded = false;
  f[1].Service = "otherndis";
  // The id is copied out before the reload, so the later lines do not depend on the reference f.
  std::string guid = f[0].NetCfgInstanceId;
  ASSERT_TRUE(host.Save());
  ASSERT_TRUE(host.Reload());
  uint64_t h;
  // A function whose driver is not loaded keeps its identity but has no device to open, which
  // shows as a missing file.
  EXPECT_EQ(Platform().Network->OpenAdapterDevice("\\\\.\\Global\\" + guid, h),
            NETWORK_FILE_NOT_FOUND);
  std::string image;
  // A service name that is not the usual one still gets a service key, with an image path that
  // follows the name.
  ASSERT_EQ(Platform().Registry->ReadString("SYSTEM\\CurrentControlSet\\Services\\otherndis", "ImagePath", image), 0u);
  EXPECT_EQ(image.substr(image.rfind('\\') + 1), "otherndis.sys");
}

TEST(SimServices, HelperDriverAnswersConfigurationReadsOnceStarted) {
  sim::SimTestHost host("single");
  ASSERT_TRUE(host.Ok()) << host.Error();
  HelperDriver& d = *Platform().Helper;
  uint64_t h = 0;
  EXPECT_NE(d.OpenDevice(HELPER_DEVICE_PATH, h), HELPER_OK);
  ASSERT_EQ(d.CreateKernelService("pexd", "pexd", "C:\\x\\pexd.sys"), HELPER_OK);
  ASSERT_EQ(d.StartKernelService("pexd"), HELPER_OK);
  EXPECT_EQ(d.StartKernelService("pexd"), HELPER_SERVICE_ALREADY_RUNNING);
  ASSERT_EQ(d.OpenDevice(HELPER_DEVICE_PATH, h), HELPER_OK);
  const auto& f = host.Adapter("adapter0")->Functions[1];
  std::vector<uint8_t> in(32, 0), out(4, 0);
  sim::Put32(in, 4, f.Bus);
  sim::Put32(in, 8, f.Device);
  sim::Put32(in, 12, f.Function);
  uint32_t got = 0;
  ASSERT_EQ(d.DeviceControl(h, HELPER_IOCTL_CONFIG_READ, in, out, got), HELPER_OK);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(sim::Get32(out, 0), uint32_t(host.Adapter("adapter0")->DeviceId) << 16 | sim::MAKER_NIC_VENDOR_ID);
  sim::Put32(in, 4, 200);  // nothing on bus 200
  ASSERT_EQ(d.DeviceControl(h, HELPER_IOCTL_CONFIG_READ, in, out, got), HELPER_OK);
  EXPECT_EQ(sim::Get32(out, 0), 0xFFFFFFFFu);
}

TEST(SimServices, VirtualClockMakesSleepsFree) {
  sim::SimTestHost host("single");
  ASSERT_TRUE(host.Ok()) << host.Error();
  host.UseVirtualClock(true);
  uint64_t start = Host().TickMs();
  Host().SleepMs(3600 * 1000);
  // The virtual clock moves by exactly the time slept, here one hour, without the test waiting for
  // it.
  EXPECT_EQ(Host().TickMs() - start, 3600u * 1000u);
  // Register polls move the clock forward by themselves.
  DriverValues out;
  std::string fn = host.InstanceNames().at(0);
  // A loop that polls a register without sleeping would never reach its timeout if just sleeps
  // moved the clock, so a hundred reads must advance it too.
  uint64_t before = host.Host().VirtualMicros();
  for (int i = 0; i < 100; ++i)
    Platform().Driver->InvokeMethod(fn, "KRVN_HwDeviceAccess", "Bar0Read32", {DriverNumber("offset", 0x520)}, out);
  EXPECT_GT(host.Host().VirtualMicros(), before);
  host.UseVirtualClock(false);
  // The addresses are compared, so turning the clock off must put the real host object back in
  // place.
  EXPECT_EQ(&Host(), &LinuxHost());
}

}  // namespace
