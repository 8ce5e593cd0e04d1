// The Windows backend against the system's own services on a host without the maker's driver,
// adapters or helper driver (a plain Windows install, or wine): what the program reports then,
// and the registry, device, service and port calls it makes on the way.
#include "tamsel_lib/platform/windows/win_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "tamsel_lib/platform/platform.h"
#include "tamsel_lib/platform/windows/windows_platform.h"
#include "unit/cli/capture_sinks.h"

namespace {

using winplat::Wide;

constexpr const char* kDiscoveryFailed = "Discovery failed. Unable to discover any supported device(s).";

class SystemServices : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = Platform();
    WindowsInstallPlatform();
  }
  void TearDown() override { SetPlatform(previous_); }

  // Runs the program's discovery with a selector and returns what it printed.
  std::string Discover(CLI_ARGUMENTS& args, uint32_t& status) {
    CaptureSinks sinks;
    EXPECT_EQ(zclLibraryStart(), 0u);
    status = zclInitializeDiscovery(&args);
    zclReleaseDevices();
    zclLibraryStop();
    return sinks.Text();
  }

  PlatformServices previous_;
};

bool SetValue(HKEY key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
  return RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}
bool SetText(HKEY key, const wchar_t* name, const std::wstring& text, DWORD type = REG_SZ) {
  return SetValue(key, name, type, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)));
}
bool SetDword(HKEY key, const wchar_t* name, DWORD value) { return SetValue(key, name, REG_DWORD, &value, 4); }

// A key under the local machine, created for a test and deleted with everything under it.
class ScratchKey {
 public:
  explicit ScratchKey(std::string path) : path_(std::move(path)) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, Wide(path_).c_str());
    ok_ = RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(path_).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_,
                          nullptr) == ERROR_SUCCESS;
  }
  ~ScratchKey() {
    if (key_) RegCloseKey(key_);
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, Wide(path_).c_str());
  }
  ScratchKey(const ScratchKey&) = delete;
  ScratchKey& operator=(const ScratchKey&) = delete;
  bool Ok() const { return ok_; }
  HKEY Get() const { return key_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  HKEY key_ = nullptr;
  bool ok_ = false;
};

TEST_F(SystemServices, WithoutTheDriverDiscoveryFailsWithTheSelectorNamed) {
  struct Case {
    const char* Name;
    uint32_t Type;
    const char* Expect;  // the line before the general one, or null
  } cases[] = {
      {"no selector", DISCOVERY_TYPE_NONE, nullptr},
      {"pci", DISCOVERY_TYPE_PCI, "ERROR: Unable to locate the given PCI location '0001:03:00.1'\n"},
      {"interface", DISCOVERY_TYPE_ETHERNET, "ERROR: Unable to locate the given Interface 'Ethernet 9'\n"},
      {"mac", DISCOVERY_TYPE_MAC, "ERROR: Unable to locate the given MACAddress '00:1B:21:0A:0B:0C'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CLI_ARGUMENTS args{};
    args.DiscoveryType = c.Type;
    args.PciSegment = 1;
    args.PciBus = 3;
    args.PciFunction = 1;
    std::snprintf(args.InterfaceName, sizeof args.InterfaceName, "Ethernet 9");
    const uint8_t mac[6] = {0x00, 0x1B, 0x21, 0x0A, 0x0B, 0x0C};
    std::memcpy(args.MacAddress, mac, 6);
    uint32_t status = 0;
    const std::string text = Discover(args, status);
    EXPECT_NE(status, 0u);
    EXPECT_EQ(text, std::string(c.Expect ? c.Expect : "") + "ERROR: " + kDiscoveryFailed + "\n");
  }
}

// A network adapter served by another vendor's driver is enumerated with its properties but
// never listed by the program.
TEST_F(SystemServices, AnAdapterOfAForeignDriverIsSeenButNotListed) {
  const std::string instance = "PCI\\VEN_8086&DEV_10D3&SUBSYS_A01F8086&REV_00\\4&1D4E5B3&0&00E0";
  const std::string classKey = std::string("SYSTEM\\CurrentControlSet\\Control\\Class\\") +
                               NETWORK_ADAPTER_CLASS_GUID + "\\0917";
  ScratchKey device("SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_8086&DEV_10D3&SUBSYS_A01F8086&REV_00\\4&1D4E5B3&0&00E0");
  ScratchKey cls(classKey);
  ScratchKey service("SYSTEM\\CurrentControlSet\\Services\\frgnnd");
  ASSERT_TRUE(device.Ok() && cls.Ok() && service.Ok()) << "the fixture needs administrator rights";
  ASSERT_TRUE(SetText(device.Get(), L"ClassGUID", Wide(NETWORK_ADAPTER_CLASS_GUID)));
  ASSERT_TRUE(SetText(device.Get(), L"Class", L"Net"));
  ASSERT_TRUE(SetText(device.Get(), L"DeviceDesc", L"Foreign Gigabit Adapter"));
  ASSERT_TRUE(SetText(device.Get(), L"Driver", Wide(std::string(NETWORK_ADAPTER_CLASS_GUID) + "\\0917")));
  ASSERT_TRUE(SetText(device.Get(), L"Service", L"frgnnd"));
  ASSERT_TRUE(SetDword(device.Get(), L"ConfigFlags", 0));
  ASSERT_TRUE(SetDword(cls.Get(), L"Characteristics", 0x84));
  ASSERT_TRUE(SetText(cls.Get(), L"NetCfgInstanceId", L"{6C1C8F4A-2B7E-4D0A-9A51-1F2E3D4C5B6A}"));
  ASSERT_TRUE(SetText(service.Get(), L"ImagePath", L"\\SystemRoot\\System32\\drivers\\frgnnd.sys", REG_EXPAND_SZ));

  DeviceInstallServices* devices = Platform().Devices;
  ASSERT_EQ(devices->Load(), DEVICES_OK);
  std::vector<DeviceNode> nodes;
  ASSERT_EQ(devices->EnumeratePresent(NETWORK_ADAPTER_CLASS_GUID, nodes), DEVICES_OK);
  const DeviceNode* node = nullptr;
  for (const auto& n : nodes)
    if (_stricmp(n.InstanceId.c_str(), instance.c_str()) == 0) node = &n;
  ASSERT_NE(node, nullptr) << nodes.size() << " network adapters enumerated";
  EXPECT_EQ(node->Description, "Foreign Gigabit Adapter");
  EXPECT_EQ(_stricmp(node->DriverKey.c_str(), (std::string(NETWORK_ADAPTER_CLASS_GUID) + "\\0917").c_str()), 0);
  EXPECT_EQ(node->Service, "frgnnd");
  EXPECT_EQ(_stricmp(node->ClassGuid.c_str(), NETWORK_ADAPTER_CLASS_GUID), 0);

  // What discovery reads of it next.
  RegistryAccess* registry = Platform().Registry;
  uint32_t characteristics = 0;
  EXPECT_EQ(registry->ReadDword(classKey, "Characteristics", characteristics), REGISTRY_OK);
  EXPECT_EQ(characteristics, 0x84u);
  RegistryValue image;
  ASSERT_EQ(registry->ReadValue(service.Path(), "ImagePath", image), REGISTRY_OK);
  EXPECT_EQ(image.Type, RegistryValueType::ExpandString);
  EXPECT_EQ(image.Text, "\\SystemRoot\\System32\\drivers\\frgnnd.sys");

  CLI_ARGUMENTS args{};
  uint32_t status = 0;
  EXPECT_EQ(Discover(args, status), std::string("ERROR: ") + kDiscoveryFailed + "\n");
  EXPECT_NE(status, 0u);
}

// The namespace has no class of the maker's driver: every call is a missing method, found by
// looking the class up (an ExecMethod on an unknown class is never sent).
TEST_F(SystemServices, TheDriversClassesAreMissingMethods) {
  DriverManagement* driver = Platform().Driver;
  DriverValues out;
  EXPECT_EQ(driver->InvokeMethod("Ethernet 1", "KRVN_HwDeviceAccess", "QrixPtVb",
                                 {DriverNumber("qrixptvb_in_length", 16), DriverNumber("qrixptvb_out_length", 64),
                                  DriverBytes("qrixptvb_in", std::vector<uint8_t>(16))},
                                 out),
            DRIVER_METHOD_MISSING);
  EXPECT_EQ(driver->InvokeMethod("Ethernet 1", "KRVN_NVRAMAccess", "GetNvmLastError", {}, out),
            DRIVER_METHOD_MISSING);
  EXPECT_EQ(driver->ReadProperties("Ethernet 1", "KRVN_Debug", out), DRIVER_METHOD_MISSING);
  EXPECT_TRUE(out.empty());
}

TEST_F(SystemServices, TheHelperDriverServiceIsCreatedAndDeleted) {
  HelperDriver* helper = Platform().Helper;
  helper->StopKernelService(HELPER_SERVICE_NAME);
  helper->DeleteKernelService(HELPER_SERVICE_NAME);  // left over from an earlier run

  char folder[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
  const std::string file = std::string(folder) + "sdrv\\win\\pexd.sys";  // not there
  ASSERT_EQ(helper->CreateKernelService(HELPER_SERVICE_NAME, HELPER_SERVICE_NAME, file), HELPER_OK);
  EXPECT_EQ(helper->CreateKernelService(HELPER_SERVICE_NAME, HELPER_SERVICE_NAME, file), HELPER_SERVICE_EXISTS);
  // Without its file the driver cannot start (the number differs between systems).
  EXPECT_NE(helper->StartKernelService(HELPER_SERVICE_NAME), HELPER_OK);
  EXPECT_NE(helper->StopKernelService(HELPER_SERVICE_NAME), HELPER_OK);
  uint64_t handle = 0;
  EXPECT_EQ(helper->OpenDevice(HELPER_DEVICE_PATH, handle), HELPER_FILE_NOT_FOUND);
  EXPECT_EQ(helper->DeleteKernelService(HELPER_SERVICE_NAME), HELPER_OK);
  EXPECT_EQ(helper->DeleteKernelService(HELPER_SERVICE_NAME), HELPER_SERVICE_DOES_NOT_EXIST);
  EXPECT_EQ(helper->StartKernelService(HELPER_SERVICE_NAME), HELPER_SERVICE_DOES_NOT_EXIST);

  const std::string text = helper->ErrorText(HELPER_SERVICE_DOES_NOT_EXIST);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.back(), '\n');
  // A handle the helper never opened is refused, not passed to the system.
  std::vector<uint8_t> in(32), out(4);
  uint32_t returned = 7;
  EXPECT_EQ(helper->DeviceControl(0x1234, HELPER_IOCTL_CONFIG_READ, in, out, returned), HELPER_INVALID_HANDLE);
  EXPECT_EQ(returned, 0u);
}

TEST_F(SystemServices, AMissingPortOrAdapterDeviceIsNotFound) {
  SerialPorts* serial = Platform().Serial;
  uint64_t handle = 0;
  // A name is a port of the device namespace, never a path to something else.
  for (const char* name : {"COM200", "..\\C:\\Windows\\win.ini", "C:\\Windows\\win.ini", "", "COM1/x"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(serial->Open(name, handle), SERIAL_NOT_FOUND);
  }
  std::vector<std::string> ports;
  EXPECT_EQ(serial->ListPorts(ports), SERIAL_OK);
  SerialPortSettings settings;
  EXPECT_EQ(serial->Configure(0x1234, settings), SERIAL_INVALID_HANDLE);
  EXPECT_EQ(serial->Close(0x1234), SERIAL_INVALID_HANDLE);

  NetworkStack* network = Platform().Network;
  EXPECT_EQ(network->OpenAdapterDevice("\\\\.\\Global\\{6C1C8F4A-2B7E-4D0A-9A51-1F2E3D4C5B6A}", handle),
            NETWORK_FILE_NOT_FOUND);
  std::vector<uint8_t> answer;
  EXPECT_EQ(network->QueryOid(0x1234, NDIS_OID_CURRENT_ADDRESS, answer), NETWORK_INVALID_HANDLE);
  std::vector<HostAdapterAddress> adapters;
  EXPECT_EQ(network->ListAdapterAddresses(adapters), NETWORK_OK);
}

TEST_F(SystemServices, RegistryValuesKeepTheirTypesAndTexts) {
  ScratchKey key("SOFTWARE\\VelmarBackendTest");
  ASSERT_TRUE(key.Ok());
  ASSERT_TRUE(SetText(key.Get(), L"PortName", L"COM3"));
  ASSERT_TRUE(SetText(key.Get(), L"Path", L"%SystemRoot%\\x", REG_EXPAND_SZ));
  ASSERT_TRUE(SetText(key.Get(), L"Name", L"Gr\u00fc\u00dfe"));
  ASSERT_TRUE(SetDword(key.Get(), L"LatencyTimer", 16));
  const BYTE blob[3] = {1, 2, 3};
  ASSERT_TRUE(SetValue(key.Get(), L"Blob", REG_BINARY, blob, 3));
  // Stored without its terminating zero.
  ASSERT_TRUE(SetValue(key.Get(), L"Bare", REG_SZ, L"abc", 3 * sizeof(wchar_t)));
  HKEY sub = nullptr;
  for (const wchar_t* name : {L"0001", L"0000"}) {
    ASSERT_EQ(RegCreateKeyExW(key.Get(), name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(sub);
  }

  RegistryAccess* registry = Platform().Registry;
  struct Case {
    const char* Name;
    uint32_t Status;
    RegistryValueType Type;
    const char* Text;
    uint32_t Number;
  } cases[] = {
      {"PortName", REGISTRY_OK, RegistryValueType::String, "COM3", 0},
      {"Path", REGISTRY_OK, RegistryValueType::ExpandString, "%SystemRoot%\\x", 0},
      {"Name", REGISTRY_OK, RegistryValueType::String, "Gr\xC3\xBC\xC3\x9F" "e", 0},
      {"Bare", REGISTRY_OK, RegistryValueType::String, "abc", 0},
      {"LatencyTimer", REGISTRY_OK, RegistryValueType::Dword, "", 16},
      {"Blob", REGISTRY_WRONG_TYPE, RegistryValueType::String, "", 0},
      {"Absent", REGISTRY_NOT_FOUND, RegistryValueType::String, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RegistryValue v;
    ASSERT_EQ(registry->ReadValue(key.Path(), c.Name, v), c.Status);
    if (c.Status != REGISTRY_OK) continue;
    EXPECT_EQ(v.Type, c.Type);
    EXPECT_EQ(v.Text, c.Text);
    EXPECT_EQ(v.Number, c.Number);
  }
  // Key paths are compared without regard to case, as the system does.
  std::string text;
  EXPECT_EQ(registry->ReadString("software\\velmarbackendtest", "PortName", text), REGISTRY_OK);
  EXPECT_EQ(registry->ReadString(key.Path() + "\\Nope", "PortName", text), REGISTRY_NOT_FOUND);

  uint32_t latency = 0;
  EXPECT_EQ(registry->WriteDword(key.Path(), "LatencyTimer", 1), REGISTRY_OK);
  EXPECT_EQ(registry->ReadDword(key.Path(), "LatencyTimer", latency), REGISTRY_OK);
  EXPECT_EQ(latency, 1u);
  // Writing never creates the key it writes into.
  EXPECT_EQ(registry->WriteDword(key.Path() + "\\Nope", "LatencyTimer", 1), REGISTRY_NOT_FOUND);

  std::vector<std::string> subkeys;
  EXPECT_EQ(registry->EnumerateSubkeys(key.Path(), subkeys), REGISTRY_OK);
  std::sort(subkeys.begin(), subkeys.end());
  EXPECT_EQ(subkeys, (std::vector<std::string>{"0000", "0001"}));
}

}  // namespace
