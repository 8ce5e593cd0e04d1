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
  ASSERT_EQ(Platform().Devices->ChangeState(nodes.at(0).InstanceId, DeviceStateChange::Disable,
                                            DeviceChangeScope::ConfigSpecific, restart),
            0u);

  ASSERT_TRUE(host.Reload());
  sim::SimAdapter* a = host.Adapter("adapter2");
  sim::SimOptionKey key;
  key.OptionNum = 501;
  key.Dimensions = 1;
  ASSERT_EQ(a->Options.count(key), 1u);
  EXPECT_EQ(a->Options[key].Current, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(a->Regs.at(0x3100008), 0x20u);
  EXPECT_FALSE(host.Adapter("adapter0")->Functions[0].Enabled);
  EXPECT_TRUE(host.Adapter("adapter0")->Functions[1].Enabled);
}

TEST(SimState, EveryAdapterFieldRoundTripsThroughText) {
  sim::SimHostState state;
  std::string err;
  ASSERT_TRUE(sim::BuildPreset("default", state, err)) << err;
  for (auto& a : state.Adapters) {
    a.MissingMethods = {"KRVN_HwDeviceAccess.QrixPtVb", "KRVN_NVRAMAccess.Read"};
    a.HealthWord = 0x22;
    a.MinVersion[2] = 7;
    a.Functions[0].DriverLoaded = false;
    a.Ports[0].ModuleStatus = 5;
    sim::KeyValues kv;
    sim::AdapterToKeyValues(a, kv);
    sim::KeyValues parsed;
    ASSERT_TRUE(sim::ParseKeyValues(sim::FormatKeyValues(kv), parsed));
    sim::SimAdapter back;
    ASSERT_TRUE(sim::AdapterFromKeyValues(parsed, back, err)) << err;
    sim::KeyValues again;
    sim::AdapterToKeyValues(back, again);
    EXPECT_EQ(again, kv) << a.Name;
  }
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
      {"no name", "generation=0x6\nfunction_count=1\nport_count=1\n"},
      {"line without =", good + "garbage\n"},
      {"number too wide", good + "device_id=0x10000\n"},
      {"bad MAC", good + "base_mac=4a:52\n"},
      {"bad option", good + "opt.1.1.0.0.0.0=64:zz:00\n"},
      {"function count beyond 256", good + "function_count=300\n"},
  };
  for (const auto& c : cases) {
    std::ofstream(stateFile, std::ios::trunc) << c.text;
    sim::SimHost h;
    std::string err;
    EXPECT_NE(h.Open(host.Dir(), err), sim::SIM_OK) << c.what;
  }
  std::ofstream(host.Dir() + "/host.state", std::ios::trunc) << "adapters=../etc\n";
  sim::SimHost h;
  std::string err;
  EXPECT_EQ(h.Open(host.Dir(), err), sim::SIM_ERR_BAD_STATE);
  EXPECT_EQ(h.Open(host.Dir() + "/nothing-here", err), sim::SIM_ERR_NO_HOST);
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
      EXPECT_LE(e.DataLength, e.ItemLength);
      std::vector<uint8_t> data;
      ASSERT_EQ(sim::NvmItemData(a.Nvm, i, data), sim::NvmResult::Ok);
      EXPECT_EQ(sim::Crc32(data), e.CheckSum);
      // No two items overlap.
      for (uint32_t j = 0; j < i; ++j) {
        sim::NvmEntry o;
        sim::NvmGetEntry(a.Nvm, j, o);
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
    std::set<uint32_t> generations, families;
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
