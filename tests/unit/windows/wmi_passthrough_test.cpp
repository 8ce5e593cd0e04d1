// The WMI translation layer end to end: the library runs against the simulated adapters, but every
// driver call crosses COM through an in-process namespace that checks what WMI checks (typed
// VARIANTs, SAFEARRAY byte arrays, escaped object paths, classes looked up before use) and turns
// the simulated driver's answers into HRESULTs and extended status objects.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/platform/platform.h"
#include "tamsel_lib/platform/windows/windows_platform.h"
#include "unit/windows/fake_wbem.h"

namespace {

constexpr uint32_t kWbemNotFound = 0x80041002;

struct Snapshot {
  std::vector<std::string> Rows;  // one text per listed function
  std::vector<std::string> Requests;  // what the firmware received, without per-run fields
};

class WmiPassthrough : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Ok()) << host_.Error();
    sim_ = Platform().Driver;
    ASSERT_NE(sim_, nullptr);
  }
  void TearDown() override {
    UseDriver(sim_);
    wmi_.reset();
    if (services_) services_->Release();
  }
  void UseDriver(DriverManagement* driver) {
    PlatformServices p = Platform();
    p.Driver = driver;
    SetPlatform(p);
  }
  DriverManagement& Wmi() {
    if (!wmi_) {
      services_ = fakewbem::NewServices(*sim_, fakewbem::DriverSchema(), counters_);
      wmi_ = MakeWmiDriverManagement(services_);
    }
    return *wmi_;
  }
  void ExpectCleanCrossings() {
    EXPECT_EQ(counters_.ExecOnUnknownClass, 0);
    EXPECT_EQ(counters_.BadPaths, 0);
    EXPECT_EQ(counters_.BadVariants, 0);
  }

  // Discovery with the installed driver: the listed functions and the requests they cost.
  Snapshot Discover() {
    Snapshot s;
    host_.ClearRequestLog();
    EXPECT_EQ(TamselInitializeLibrary(), 0u);
    EXPECT_EQ(TamselDiscoverDevices(TAMSEL_DISCOVERY_KIND_DEFAULT, nullptr), 0u);
    uint32_t count = 0;
    EXPECT_EQ(TamselGetDeviceCount(&count), 0u);
    for (uint32_t i = 0; i < count; ++i) {
      TamselDeviceInfo d{};
      EXPECT_EQ(TamselGetDeviceInfo(i, sizeof d, &d), 0u);
      char row[1024];
      snprintf(row, sizeof row, "%s|%s|%s|%s|%s|health=%x|adapter=%u|link=%u/%u|gen=%u|fw=%x", d.InterfaceName,
               d.SerialNumber, d.BaseMac, d.CurrentMac, d.PermanentMac, d.HealthState, d.AdapterNumber, d.LinkState,
               d.LinkSpeed, d.ChipGeneration, d.FirmwareVersion);
      s.Rows.push_back(row);
    }
    TamselShutdownLibrary();
    for (auto r : host_.RequestLog()) {
      // The sequence number and the response address change from run to run.
      for (size_t i : {4, 5, 8, 9, 10, 11, 12, 13, 14, 15})
        if (i < r.Bytes.size()) r.Bytes[i] = 0;
      std::string line = r.Adapter + " fn" + std::to_string(r.Function) + " " + r.Via + " ";
      for (uint8_t b : r.Bytes) line += std::to_string(b) + ",";
      for (const auto& data : r.HostData) line += " +" + std::to_string(data.size());
      s.Requests.push_back(line);
    }
    return s;
  }

  sim::SimTestHost host_{"default"};
  DriverManagement* sim_ = nullptr;
  fakewbem::Counters counters_;
  IWbemServices* services_ = nullptr;
  std::unique_ptr<DriverManagement> wmi_;
};

// Discovery reads registers, NVM options, function and port configuration through the driver:
// through WMI it must list the same functions and send the firmware the same bytes, both with the
// passthrough method and with a driver that only has the per-request methods.
TEST_F(WmiPassthrough, DiscoveryThroughWmiMatchesTheDriverItself) {
  // An instance name with the two characters an object path must escape.
  auto names = host_.InstanceNames();
  ASSERT_FALSE(names.empty());
  const std::string odd = "Port \"A\" \\ 1";
  for (auto& a : host_.Host().State().Adapters) {
    for (auto& f : a.Functions)
      if (f.InstanceName == names[0]) f.InstanceName = odd;
  }
  ASSERT_TRUE(host_.Save());
  host_.EnableRequestLog(true);

  for (const char* fault : {"", "adapter=* method=QrixPtVb when=every action=missing"}) {
    SCOPED_TRACE(fault);
    host_.ClearFaults();
    if (*fault) {
      ASSERT_TRUE(host_.AddFault(fault));
    }
    UseDriver(sim_);
    const Snapshot direct = Discover();
    ASSERT_FALSE(direct.Rows.empty());
    ASSERT_FALSE(direct.Requests.empty());
    UseDriver(&Wmi());
    const Snapshot wmi = Discover();
    EXPECT_EQ(wmi.Rows, direct.Rows);
    EXPECT_EQ(wmi.Requests, direct.Requests);
    ExpectCleanCrossings();
  }
  bool sawOdd = false;
  for (const auto& i : counters_.Instances) sawOdd |= i == odd;
  EXPECT_TRUE(sawOdd);
}

TEST_F(WmiPassthrough, MissingMethodsRefusedInputsAndFailuresKeepTheirMeaning) {
  const std::string instance = host_.InstanceNames().at(0);
  const std::vector<uint8_t> shortBuffer = {1, 2, 3};
  struct Case {
    const char* Name;
    std::string Instance, Class, Method;
    DriverValues In;
    uint32_t Expect;
    bool Crosses;  // whether the call reaches ExecMethod
  } cases[] = {
      {"unknown class", instance, "KRVN_NoSuchClass", "Bar0Read32", {DriverNumber("offset", 0)},
       DRIVER_METHOD_MISSING, false},
      {"unknown method", instance, "KRVN_HwDeviceAccess", "NoSuchMethod", {}, DRIVER_METHOD_MISSING, false},
      {"driver lacks the method", instance, "KRVN_HwDeviceAccess", "QrixPt",
       {DriverNumber("msg_length", 16), DriverBytes("hw_msg", std::vector<uint8_t>(16))}, DRIVER_METHOD_MISSING,
       true},
      // The driver names the refused value; its position is the caller's, not the signature's.
      {"refused by the driver", instance, "KRVN_HwDeviceAccess", "QrixPtVb",
       {DriverBytes("qrixptvb_in", shortBuffer), DriverNumber("qrixptvb_in_length", 16),
        DriverNumber("qrixptvb_out_length", 64)},
       DRIVER_INPUT_REFUSED + 0, true},
      {"too wide for its type", instance, "KRVN_HwDeviceAccess", "Bar0Read32",
       {DriverNumber("offset", uint64_t(1) << 33)}, DRIVER_INPUT_REFUSED + 0, false},
      {"bytes for a number", instance, "KRVN_HwDeviceAccess", "Bar0Read32", {DriverBytes("offset", {1})},
       DRIVER_INPUT_REFUSED + 0, false},
      {"not in the signature", instance, "KRVN_HwDeviceAccess", "Bar0Read32",
       {DriverNumber("offset", 0x520), DriverNumber("bogus", 1)}, DRIVER_INPUT_REFUSED + 1, false},
      // A missing instance is a failed call, not a missing method (that would start a fallback).
      {"unknown instance", "No such adapter", "KRVN_HwDeviceAccess", "Bar0Read32", {DriverNumber("offset", 0x520)},
       kWbemNotFound, true},
  };
  // A method the simulated adapter lacks comes back from ExecMethod itself.
  ASSERT_TRUE(host_.AddFault("adapter=* method=QrixPt when=every action=missing"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const int before = counters_.ExecMethods;
    DriverValues out;
    EXPECT_EQ(Wmi().InvokeMethod(c.Instance, c.Class, c.Method, c.In, out), c.Expect);
    EXPECT_EQ(counters_.ExecMethods - before, c.Crosses ? 1 : 0);
    EXPECT_TRUE(out.empty());
  }
  ExpectCleanCrossings();

  // And a plain call brings its typed output back.
  DriverValues out;
  ASSERT_EQ(Wmi().InvokeMethod(instance, "KRVN_HwDeviceAccess", "Bar0Read32", {DriverNumber("offset", 0x520)}, out),
            0u);
  DriverValues direct;
  ASSERT_EQ(sim_->InvokeMethod(instance, "KRVN_HwDeviceAccess", "Bar0Read32", {DriverNumber("offset", 0x520)}, direct),
            0u);
  const DriverValue* value = FindDriverValue(out, "value");
  ASSERT_NE(value, nullptr);
  EXPECT_FALSE(value->IsArray);
  EXPECT_EQ(value->Number, FindDriverValue(direct, "value")->Number);
}

TEST_F(WmiPassthrough, PropertiesAreReadFromTheInstancePath) {
  const std::string instance = host_.InstanceNames().at(0);
  const std::string text = "Gr\xC3\xBC\xC3\x9F" "e: link flap at 10:00";  // UTF-8 through UTF-16 and back
  for (auto& a : host_.Host().State().Adapters) {
    for (auto& f : a.Functions)
      if (f.InstanceName == instance) a.DriverDebugText = text;
  }
  ASSERT_TRUE(host_.Save());

  DriverValues out;
  ASSERT_EQ(Wmi().ReadProperties(instance, "KRVN_Debug", out), 0u);
  const DriverValue* debug = FindDriverValue(out, "DebugText");
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(std::string(debug->Bytes.begin(), debug->Bytes.end()), text);

  ASSERT_EQ(Wmi().ReadProperties(instance, "KRVN_DeviceTemperature", out), 0u);
  const DriverValue* length = FindDriverValue(out, "raw_output_length");
  const DriverValue* raw = FindDriverValue(out, "raw_output");
  ASSERT_TRUE(length && raw);
  EXPECT_TRUE(raw->IsArray);
  EXPECT_EQ(length->Number, raw->Bytes.size());
  EXPECT_GT(raw->Bytes.size(), 0u);

  EXPECT_EQ(Wmi().ReadProperties(instance, "KRVN_NoSuchClass", out), DRIVER_METHOD_MISSING);
  EXPECT_EQ(Wmi().ReadProperties("No such adapter", "KRVN_Debug", out), kWbemNotFound);
  ExpectCleanCrossings();
}

TEST(WmiMethodPath, EscapesQuotesAndBackslashesAndKeepsToTheLimit) {
  struct Case {
    const char* Instance;
    const char* Path;
  } cases[] = {
      {"Ethernet 3", "KRVN_HwDeviceAccess.InstanceName=\"Ethernet 3\""},
      {"A \"B\"", "KRVN_HwDeviceAccess.InstanceName=\"A \\\"B\\\"\""},
      {"PCI\\VEN_1\\\\", "KRVN_HwDeviceAccess.InstanceName=\"PCI\\\\VEN_1\\\\\\\\\""},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_TRUE(WmiMethodPath("KRVN_HwDeviceAccess", c.Instance, path));
    EXPECT_EQ(path, c.Path);
  }
  // 1,024 bytes with the terminating zero: 1,023 characters of path at most.
  const size_t fixed = std::strlen("KRVN_HwDeviceAccess.InstanceName=\"\"");
  std::string path;
  EXPECT_TRUE(WmiMethodPath("KRVN_HwDeviceAccess", std::string(1023 - fixed, 'x'), path));
  EXPECT_FALSE(WmiMethodPath("KRVN_HwDeviceAccess", std::string(1024 - fixed, 'x'), path));
  // Escapes count: a name that fits only unescaped does not fit.
  EXPECT_FALSE(WmiMethodPath("KRVN_HwDeviceAccess", std::string(1023 - fixed - 1, 'x') + "\"", path));
}

}  // namespace
