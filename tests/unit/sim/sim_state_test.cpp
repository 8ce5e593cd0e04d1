// The state folder: round trips across runs and refusal of damaged state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "sim/nvm_image.h"
#include "sim/sim_bytes.h"
#include "sim/sim_presets.h"
#include "sim/sim_store.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/platform/devices.h"
#include "unit/sim/ptvb.h"

using simtest::Dma;

namespace {

TEST(SimState, ChangesMadeThroughTheDriverSurviveANewRun) {
  sim::SimTestHost host("default");
  ASSERT_TRUE(host.Ok()) << host.Error();
  std::string fn = host.InstanceNames("adapter2").at(1);
  // Option write, register write, device disable.
  auto set = simtest::Request(0xFFF2, 40);
  // The 16-bit value at offset 26 is the option number, which the lookup after the reload uses
  // again.
  sim::Put16(set, 24, 32);
  sim::Put16(set, 26, 501);
  sim::Put16(set, 28, 1);
  std::vector<Dma> dma = {{16, 0, {0x78, 0x56, 0x34, 0x12}}};
  std::vector<uint8_t> resp;
  ASSERT_EQ(simtest::Exchange(fn, set, dma, resp), 0u);
  DriverValues out;
  ASSERT_EQ(Platform().Driver->InvokeMethod(fn, "KRVN_HwDeviceAccess", "WriteReg32",
                                            {DriverNumber("offset", 0x3100008), DriverNumber("value", 0x20)}, out),
            0u);
  std::vector<DeviceNode> nodes;
  ASSERT_EQ(Platform().Devices->EnumeratePresent(NETWORK_ADAPTER_CLASS_GUID, nodes), 0u);
  bool restart = true;
  // Just the first function in the list is disabled. After the reload, function 0 of adapter0 must
  // be off and function 1 still on, so the change applies to one function and not to its whole
  // adapter.
  ASSERT_EQ(Platform().Devices->ChangeState(nodes.at(0).InstanceId, DeviceStateChange::Disable,
                                            DeviceChangeScope::ConfigSpecific, restart),
            0u);

  // The test never calls Save itself. Whatever is found after this reload was written to the
  // folder by the driver and device calls on their own.
  ASSERT_TRUE(host.Reload());
  // The adapter is looked up after the reload, so the pointer refers to the newly loaded state.
  sim::SimAdapter* a = host.Adapter("adapter2");
  sim::SimOptionKey key;
  key.OptionNum = 501;
  key.Dimensions = 1;
  // The count is asserted first because operator[] on a missing key would insert an empty option.
  ASSERT_EQ(a->Options.count(key), 1u);
  EXPECT_EQ(a->Options[key].Current, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(a->Regs.at(0x3100008), 0x20u);
  EXPECT_FALSE(host.Adapter("adapter0")->Functions[0].Enabled);
  EXPECT_TRUE(host.Adapter("adapter0")->Functions[1].Enabled);
}

// A changed value under any key the writer emits must come back from a load and a save: a key
// written but not read (or read into the wrong field) changes the text on the way.
std::string Changed(const std::string& key, const std::string& v) {
  // An empty result tells the caller to leave this key alone.
  if (key == "format" || key == "name") return "";
  // Row counts follow the rows present (a one-row table would otherwise get "0").
  if (key == "function_count" || key.find(".rows") != std::string::npos) return "";
  // Flags and small counters are flipped between 0 and 1, so the changed value stays valid for
  // either kind.
  if (v == "0" || v == "1") return v == "0" ? "1" : "0";
  // A hex value becomes 0x0, or 0x1 if it was 0x0 already, which fits a field of any width.
  if (v.rfind("0x", 0) == 0) return v == "0x0" ? "0x1" : "0x0";
  // In a MAC address of 17 characters the last two are replaced. An ending of 07 becomes 11 and an
  // ending of a0 becomes 00, so the result always differs and stays well formed.
  if (v.size() == 17 && v[2] == ':') return v.substr(0, 15) + (v[15] == '0' ? "11" : "00");
  if (key.rfind("opt.", 0) == 0) return "8:5a:a5";
  // A whole byte is appended, as a single digit would leave an odd number of hex digits.
  if (key.rfind("bytes.", 0) == 0) return v + "ee";
  // A dotted value gets another first digit: 1.2 becomes 2.2 and 3.4 becomes 1.4.
  if (v.find('.') != std::string::npos) return (v[0] == '1' ? "2" : "1") + v.substr(1);
  return v + "x";
}

TEST(SimState, EveryKeyOfAnAdapterSurvivesLoadAndSave) {
  sim::SimHostState state;
  std::string err;
  ASSERT_TRUE(sim::BuildPreset("single", state, err)) << err;
  sim::SimAdapter& a = state.Adapters[0];
  // Missing methods, an extra table, a bytes entry and a register are added so that the writer
  // emits keys for them and the loop covers those keys as well.
  a.MissingMethods = {"KRVN_HwDeviceAccess.QrixPtVb", "KRVN_NVRAMAccess.Read"};
  a.Tables["qos"].Set(1, "min_bw", 40);
  a.Bytes["fw.0x00c1"] = {1, 2, 3};
  a.Regs[0x10] = 7;
  sim::KeyValues kv;
  sim::AdapterToKeyValues(a, kv);
  for (const auto& [key, value] : kv) {
    std::string v = Changed(key, value);
    if (v.empty() || v == value) continue;
    sim::KeyValues edited = kv;
    edited[key] = v;
    // Each round loads into a new adapter, so a value left from an earlier key cannot hide one
    // that was not read.
    sim::SimAdapter back;
    ASSERT_TRUE(sim::AdapterFromKeyValues(edited, back, err)) << key << "=" << v << ": " << err;
    sim::KeyValues again;
    sim::AdapterToKeyValues(back, again);
    // The whole maps are compared, not just the edited key, which also catches a value that was
    // read into another field.
    EXPECT_EQ(again, edited) << key << "=" << v;
  }
  // A key no reader knows is refused rather than dropped, and so is an older file.
  sim::KeyValues unknown = kv;
  unknown["link_colour"] = "0x1";
  sim::SimAdapter back;
  EXPECT_FALSE(sim::AdapterFromKeyValues(unknown, back, err));
  EXPECT_NE(err.find("link_colour"), std::string::npos) << err;
  sim::KeyValues older = kv;
  older.erase("format");
  EXPECT_FALSE(sim::AdapterFromKeyValues(older, back, err));
  // The message has to name the command that builds a new host, since a file without a format
  // cannot be loaded.
  EXPECT_NE(err.find("velmar-sim create"), std::string::npos) << err;
}

TEST(SimState, DamagedFilesAreRefused) {
  sim::SimTestHost host("single");
  ASSERT_TRUE(host.Ok()) << host.Error();
  std::string stateFile = host.Dir() + "/adapter0.state";
  std::string good;
  ASSERT_TRUE(sim::ReadTextFile(stateFile, good));
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"no name", "format=2\ngeneration=0x6\nfunction_count=1\n"},
      {"line without =", good + "garbage\n"},
      {"number too wide", good + "device_id=0x10000\n"},
      {"bad MAC", good + "base_mac=4a:52\n"},
      {"bad option", good + "opt.1.1.0.0.0.0=64:zz:00\n"},
      {"function count beyond 256", good + "function_count=300\n"},
      {"table row beyond its rows", good + "table.port.7.media=0x1\n"},
      {"table without rows", good + "table.nothing.0.min_bw=0x1\n"},
      {"bytes not hex", good + "bytes.fw.0x0027=xyz\n"},
      {"PCI function above 7", good + "func.1.function=0x8\n"},
      {"PCI device above 31", good + "func.1.device=0x20\n"},
      {"two functions at one PCI address", good + "func.1.function=0x0\n"},
      {"one instance name twice", good + "func.1.instance_name=" + host.InstanceNames().at(0) + "\n"},
  };
  for (const auto& c : cases) {
    std::ofstream(stateFile, std::ios::trunc) << c.text;
    sim::SimHost h;
    std::string err;
    EXPECT_EQ(h.Open(host.Dir(), err), sim::SIM_ERR_BAD_STATE) << c.what;
  }
  std::ofstream(stateFile, std::ios::trunc) << good;
  struct HostCase {
    const char* what;
    const char* hostState;
    const char* faults;
  } hostCases[] = {
      {"adapter name leaving the folder", "adapters=../etc\n", ""},
      {"adapter listed twice", "adapters=adapter0,adapter0\n", ""},
      {"fault naming an unknown adapter", "adapters=adapter0\n",
       "adapter=adapter9 request=0xfff1 when=every n=1 action=fw_error error_code=0x2 seen=0\n"},
  };
  for (const auto& c : hostCases) {
    std::ofstream(host.Dir() + "/host.state", std::ios::trunc) << c.hostState;
    std::ofstream(host.Dir() + "/faults.state", std::ios::trunc) << c.faults;
    sim::SimHost h;
    std::string err;
    EXPECT_EQ(h.Open(host.Dir(), err), sim::SIM_ERR_BAD_STATE) << c.what;
  }
  sim::SimHost h;
  std::string err;
  EXPECT_EQ(h.Open(host.Dir() + "/nothing-here", err), sim::SIM_ERR_NO_HOST);
}

// A file edited on another system may end its lines in carriage returns: they are no part of the
// value, so what is read writes back and reads the same.
TEST(SimState, CarriageReturnsEndTheLineNotTheValue) {
  sim::KeyValues kv, again;
  // The run of carriage returns before the line feed is dropped as a whole, while the space inside
  // the value is kept.
  ASSERT_TRUE(sim::ParseKeyValues("a=x\r\nb=Ethernet 2\r\r\r\n", kv));
  EXPECT_EQ("x", kv["a"]);
  EXPECT_EQ("Ethernet 2", kv["b"]);
  ASSERT_TRUE(sim::ParseKeyValues(sim::FormatKeyValues(kv), again));
  EXPECT_EQ(kv, again);
}

TEST(SimState, FlashImagesHoldASoundDirectory) {
  sim::SimHostState state;
  std::string err;
  ASSERT_TRUE(sim::BuildPreset("default", state, err)) << err;
  for (const auto& a : state.Adapters) {
    uint32_t count, len;
    ASSERT_EQ(sim::NvmDirectoryInfo(a.Nvm, count, len), sim::NvmResult::Ok);
    for (uint32_t i = 0; i < count; ++i) {
      sim::NvmEntry e;
      ASSERT_EQ(sim::NvmGetEntry(a.Nvm, i, e), sim::NvmResult::Ok);
      // An item may hold less data than the room set aside for it. The checksum covers the data
      // returned for the item, while the overlap check below uses the full item length.
      EXPECT_LE(e.DataLength, e.ItemLength);
      std::vector<uint8_t> data;
      ASSERT_EQ(sim::NvmItemData(a.Nvm, i, data), sim::NvmResult::Ok);
      EXPECT_EQ(sim::Crc32(data), e.CheckSum);
      // No two items overlap.
      for (uint32_t j = 0; j < i; ++j) {
        sim::NvmEntry o;
        sim::NvmGetEntry(a.Nvm, j, o);
        // One item must start at or after the end of the other. Items at 100 to 149 and 150 to 199
        // touch but do not overlap.
        EXPECT_TRUE(e.Offset >= o.Offset + o.ItemLength || o.Offset >= e.Offset + e.ItemLength);
      }
    }
    uint32_t index;
    EXPECT_EQ(sim::NvmFindItem(a.Nvm, 5, 0, 0, index), sim::NvmResult::Ok) << a.Name;
    EXPECT_EQ(sim::NvmFindItem(a.Nvm, 1, 0, 0, index), sim::NvmResult::Ok) << a.Name;
  }
}

TEST(SimPresets, HostsHaveTheirAdvertisedShape) {
  struct Case {
    const char* preset;
    size_t adapters, generations, families, functions, minFunctionsPerAdapter;
  } cases[] = {
      {"default", 4, 4, 4, 10, 2},
      {"single", 1, 1, 1, 2, 2},
      {"large", 64, 4, 5, 256, 4},
  };
  for (const auto& c : cases) {
    sim::SimHostState state;
    std::string err;
    ASSERT_TRUE(sim::BuildPreset(c.preset, state, err)) << c.preset << ": " << err;
    EXPECT_EQ(state.Adapters.size(), c.adapters) << c.preset;
    // Sets count distinct values, so adapters that share a generation or family add one entry
    // between them.
    std::set<uint32_t> generations, families;
    // This set is declared outside the adapter loop, so instance names have to be unique across
    // the whole host and not just within one adapter.
    std::set<std::string> instances;
    size_t functions = 0;
    for (const auto& a : state.Adapters) {
      generations.insert(a.Generation);
      families.insert(a.FamilyCode);
      EXPECT_GE(a.Functions.size(), c.minFunctionsPerAdapter) << c.preset << " " << a.Name;
      functions += a.Functions.size();
      for (const auto& f : a.Functions) EXPECT_TRUE(instances.insert(f.InstanceName).second) << f.InstanceName;
    }
    EXPECT_EQ(generations.size(), c.generations) << c.preset;
    EXPECT_EQ(families.size(), c.families) << c.preset;
    EXPECT_EQ(functions, c.functions) << c.preset;
  }
}

}  // namespace
