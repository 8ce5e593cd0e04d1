// Fault sweep of the commands that change an adapter. A clean run records the firmware requests
// the command sends to the adapter; then, for k = 1, 2, ... until a run meets no fault, a fresh
// copy of the host fails the k-th of them (or, in the second pass, answers it with its bare 8-byte
// header; in the third, reports its driver method missing). Every run must end cleanly: no
// sanitizer report, a failure exits non-zero with a message, the NVM still verifies, and each
// checked item holds its old or its new content, never a mix. A writing command joins the sweep with one row.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/e2e_harness.h"
#include "sim/nvm_image.h"
#include "unit/hal/package_fixture.h"

namespace {

// -i 1 selects adapter0, an ARDEN2 adapter: its item writes go in 4 KiB chunks, so a write of a
// few KiB already takes several requests.
constexpr const char* kAdapter = "adapter0";

struct SweepRow {
  const char* Name;
  std::vector<std::vector<std::string>> Setup;  // runs that make the old state
  std::vector<std::string> Args;                // the command swept
  std::vector<uint16_t> Types;                  // items checked (ordinal 0, extension 0); empty: every item
  // Option keys of the adapter's state ("opt.<number>.<dims>.<i0>.<i1>.<i2>.<i3>") that must hold
  // their old values or their new ones together, never some of each.
  std::vector<std::string> Options = {};
  std::string Input = "";                                  // standard input of the command swept
  std::vector<std::vector<std::string>> SimSetup = {};      // velmar-sim runs before the old state is kept
};

const SweepRow kRows[] = {
    {"write over an existing item",
     {{"-i", "1", "nvm", "--dir_write", "-t", "webData", "-f", "old.bin"}},
     {"-i", "1", "nvm", "--dir_write", "-t", "webData", "-f", "new.bin"},
     {50}},
    {"write creating an item", {}, {"-i", "1", "nvm", "--dir_write", "-t", "webData", "-f", "new.bin"}, {50}},
    {"write of a file larger than the item", {}, {"-i", "1", "nvm", "--dir_write", "-t", "MBA", "-f", "new.bin"}, {6}},
    {"VPD text file", {}, {"-i", "1", "nvm", "--dir_write", "-t", "VPD", "-f", "vpd.txt"}, {5}},
    {"defragmentation", {}, {"-i", "1", "nvm", "--defrag"}, {}},
    {"module memory write",
     {},
     {"-i", "1", "cable", "--write_module_eeprom", "-p", "19", "-o", "200", "-v", "1,2,3"},
     {5}},
    {"module loopback", {}, {"-i", "1", "cable", "--module_loopback", "-t", "1", "--lane", "3"}, {5}},
    {"option set of several elements", {}, {"-i", "1", "nvm", "-s", "pf_pci_bar2_size", "--scope", "0", "-v", "3:2:1"},
     {}},
    {"factory defaults",
     {{"-i", "1", "nvm", "-s", "mf_mode", "--scope", "0", "-v", "2"}},
     {"-i", "1", "nvm", "--restore_factory_defaults", "--silent"},
     {}},
    // The package's item and the package log; the staging item is scratch space.
    {"firmware update", {}, {"-i", "1", "fw", "--update", "-y", "-f", "update.pkg"}, {50, 1}},
    // Counters live outside the NVM: the sweep checks that every failed step is reported.
    {"port counters clear", {}, {"-i", "1", "counters", "--clear"}, {}},
    // Port configuration: nothing in the NVM may change, whatever fails.
    {"link toggle", {}, {"-i", "1", "link", "--port_state", "2"}, {}},
    {"link forced speed",
     {},
     {"-i", "1", "link", "--port_speed", "-a", "off", "--speed", "100000", "--lanes", "2", "--fec", "4", "-t", "on"},
     {}},
    {"link precoding", {}, {"-i", "1", "link", "--precoding", "enable"}, {}},
    {"link FEC off", {}, {"-i", "1", "link", "--fec_force", "0"}, {}},
    {"link VDM configuration", {}, {"-i", "1", "link", "--vdm", "--cfg", "--sampling_period", "30", "--enable"}, {}},
    {"TX FIR set",
     {},
     {"-i", "1", "linkdiag", "--txfir", "--set", "-M", "NRZ", "-l", "3", "--pre1", "-4", "--pre2", "0", "--main", "90",
      "--post1", "-8", "--post2", "0", "--post3", "0", "--amp", "5"},
     {}},
    {"FDR start", {}, {"-i", "1", "linkdiag", "--fdrstat", "--start"}, {}},
    {"DSC dump of one level", {}, {"-i", "1", "linkdiag", "--dscdump", "--lane", "0", "--diag_level", "12", "-f", "d.dmp"}, {}},
    {"firmware reset", {}, {"-i", "1", "fw", "--reset"}, {}},
    {"live patch activation", {}, {"-i", "1", "fw", "--livepatch", "--activate", "common_fw"}, {}},
    // Per-PF resource options: a failure part way puts every PF back (or names it) and fails.
    {"resource shares of every PF",
     {},
     {"-i", "1", "resmgmt", "--all", "--set", "--min", "--bw", "40,40"},
     {},
     {"opt.804.1.0.0.0.0", "opt.804.1.1.0.0.0", "opt.805.1.0.0.0.0", "opt.805.1.1.0.0.0"}},
    {"resource profile",
     {{"-i", "1", "resmgmt", "--all", "--set", "--max", "--bw", "30,60"}},
     {"-i", "1", "resmgmt", "--all", "--set", "--profile", "--bw", "1"},
     {},
     {"opt.804.1.0.0.0.0", "opt.804.1.1.0.0.0", "opt.807.1.0.0.0.0", "opt.807.1.1.0.0.0", "opt.813.1.0.0.0.0",
      "opt.813.1.1.0.0.0"}},
    {"VF reservation strategy",
     {},
     {"-i", "1", "resmgmt", "--all", "--set", "-s", "minimal,minimal-static"},
     {},
     {"opt.813.1.0.0.0.0", "opt.813.1.1.0.0.0"}},
    // The MSI-X table of PF 0: row 0 takes 5 vectors, the rest is kept.
    {"MSI-X vector table", {}, {"-i", "1", "msix", "-m", "--set", "--pf", "0"}, {}, {}, "8\n\n5\n" + std::string(14, '\n')},
    {"multi-host PF allocation",
     {},
     {"-i", "1", "mh", "-p", "--set", "--ep0", "2", "--ep1", "0", "--ep2", "2", "--ep3", "0"},
     {},
     {"opt.163.1.1.0.0.0", "opt.163.1.2.0.0.0", "opt.163.1.3.0.0.0", "opt.163.1.4.0.0.0"},
     "",
     {{"set", "adapter0", "opt.666.0.0.0.0.0=2:01:01", "opt.163.1.0.0.0.0=5:00:00", "opt.163.1.1.0.0.0=5:01:01",
       "opt.163.1.2.0.0.0=5:01:01", "opt.163.1.3.0.0.0=5:01:01", "opt.163.1.4.0.0.0=5:01:01"}}},

    {"persistent ingress CoSQ set", {}, {"-i", "1", "qos", "--ingress", "--cosq", "--set", "--state", "7", "--mode",
     "16", "-p"}, {}, {"opt.821.1.0.0.0.0", "opt.847.1.0.0.0.0", "opt.848.1.0.0.0.0"}},
    {"persistent egress CoSQ set", {}, {"-i", "1", "qos", "--egress", "--cosq", "--set", "--state", "3", "-p"}, {},
     {"opt.822.1.0.0.0.0"}},
    {"congestion control set", {}, {"-i", "1", "ccparams", "--set", "-f", "cc.CFG"}, {}},
    // Traffic and time-sync settings live in the running firmware: every failed step is reported.
    {"tunnel VXLAN port add", {}, {"-i", "1", "tunnel", "--cfg", "--vxlan", "--add", "--type", "ipv6", "--dest_port", "4790"},
     {}},
    {"timesync PTP roles", {}, {"-i", "1", "timesync", "--ptp", "--set", "-p", "1", "-v", "1", "-P", "0"}, {}},
    {"timesync SyncE", {}, {"-i", "1", "timesync", "--synce", "--set", "-Q", "25MHz", "-C", "enable"}, {}},
    {"PCIe compliance mode", {}, {"-i", "1", "pcie", "--compliance", "--state", "1"}, {}},
    // The adapter is booted from its fastboot image, then the package goes in.
    {"recovery", {}, {"-i", "1", "fw", "--update", "-r", "-y", "-f", "update.pkg"}, {50}, {}, "",
     {{"clock", "on"},
      {"fastboot-image", kAdapter, "-o", "{work}/ar2_a_0x20000180_sbl.signed.crid8001.bin.fastboot"}}},
};

void PrintTo(const SweepRow& row, std::ostream* os) { *os << row.Name; }

// What one pass of the sweep saw.
struct SweepFigures {
  size_t Runs = 0, Failed = 0, FailedWithError = 0, Verified = 0;
};

using ItemKey = std::tuple<uint16_t, uint16_t, uint16_t>;
using ItemContents = std::map<ItemKey, std::string>;  // an item that does not exist has no key

class FaultSweep : public ::testing::TestWithParam<SweepRow> {
 protected:
  std::vector<uint8_t> Flash() const {
    std::ifstream f(box.SimDir + "/" + kAdapter + ".nvm", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  ItemContents Items(const std::vector<uint16_t>& types) const {
    std::vector<uint8_t> nvm = Flash();
    ItemContents out;
    uint32_t count = 0, entryLength = 0;
    if (sim::NvmDirectoryInfo(nvm, count, entryLength) != sim::NvmResult::Ok) return out;
    for (uint32_t i = 0; i < count; ++i) {
      sim::NvmEntry e;
      std::vector<uint8_t> data;
      if (sim::NvmGetEntry(nvm, i, e) != sim::NvmResult::Ok || e.Type == 0) continue;
      bool wanted = types.empty();
      for (uint16_t t : types) wanted = wanted || (t == e.Type && e.Ordinal == 0 && e.Extension == 0);
      if (!wanted) continue;
      sim::NvmItemData(nvm, i, data);
      out[{e.Type, e.Ordinal, e.Extension}] = std::string(data.begin(), data.end());
    }
    return out;
  }
  // The values of the option keys in the adapter's state ("" for a key it does not hold).
  std::vector<std::string> OptionValues(const std::vector<std::string>& keys) const {
    std::vector<std::string> values(keys.size());
    std::ifstream in(box.SimDir + "/" + kAdapter + ".state");
    for (std::string line; std::getline(in, line);)
      for (size_t i = 0; i < keys.size(); ++i)
        if (line.rfind(keys[i] + "=", 0) == 0) values[i] = line.substr(keys[i].size() + 1);
    return values;
  }
  void Restore(const std::string& from) const {
    std::filesystem::remove_all(box.SimDir);
    std::filesystem::copy(from, box.SimDir, std::filesystem::copy_options::recursive);
  }
  // The firmware request types the adapter received, in order.
  std::vector<std::string> AdapterRequests() const {
    std::vector<std::string> types;
    std::istringstream log(box.RunSim({"log", "show"}).Out);
    for (std::string line; std::getline(log, line);) {
      if (line.compare(0, strlen(kAdapter) + 1, std::string(kAdapter) + " ") != 0) continue;
      size_t at = line.find(" type=");
      if (at != std::string::npos) types.push_back(line.substr(at + 6, 6));
    }
    return types;
  }
  uint32_t FaultSeen() const {
    std::string list = box.RunSim({"fault", "list"}).Out;
    size_t at = list.find("seen=");
    return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(list.substr(at + 5)));
  }
  // Runs the sweep with `action` (the fault's action words) on every request in turn.
  void Sweep(const SweepRow& row, const std::vector<std::string>& action, SweepFigures* figures);

  E2eSandbox box;
};

std::string Describe(const ItemContents& items) {
  std::string s;
  for (const auto& [key, data] : items)
    s += std::to_string(std::get<0>(key)) + ":" + std::to_string(data.size()) + " bytes ";
  return s.empty() ? "no item" : s;
}

void FaultSweep::Sweep(const SweepRow& row, const std::vector<std::string>& action, SweepFigures* figures) {
  ASSERT_EQ(0, box.Run({"-i", "1", "nvm", "--verify"}).ExitStatus);  // creates the host
  box.WriteFile("old.bin", E2eRandomBytes(1, 10000));
  box.WriteFile("new.bin", E2eRandomBytes(2, 10000));
  {
    pkgtest::Layout update;
    update.Records.push_back({0, 50, 0, 0, 0, 0, pkgtest::Bytes(10000, 5)});
    const std::vector<uint8_t> pkg = pkgtest::Build(update);
    box.WriteFile("update.pkg", std::string(pkg.begin(), pkg.end()));
  }
  box.WriteFile("cc.CFG", "rtt = 20\ninit_cr = 512\n");
  box.WriteFile("vpd.txt", ";PN=\n;SN=\nProduct Name = s, \"Swept Adapter\"\nPN = s, SWEEP-1\nSN = s, SWEEP0001\n");
  for (auto args : row.SimSetup) {
    // "{work}" stands for the program's working folder.
    for (std::string& a : args)
      if (a.rfind("{work}", 0) == 0) a = box.WorkDir + a.substr(6);
    ASSERT_EQ(0, box.RunSim(args).ExitStatus);
  }
  for (const auto& args : row.Setup) ASSERT_EQ(0, box.Run(args).ExitStatus);
  const std::string baseline = box.Root + "/baseline";
  std::filesystem::copy(box.SimDir, baseline, std::filesystem::copy_options::recursive);
  const ItemContents before = Items(row.Types);
  const std::vector<std::string> optionsBefore = OptionValues(row.Options);

  // The clean run: what the command sends, and what the items hold when it succeeds.
  ASSERT_EQ(0, box.RunSim({"log", "on"}).ExitStatus);
  E2eResult clean = box.Run(row.Args, row.Input);
  const std::vector<std::string> requests = AdapterRequests();
  const ItemContents after = Items(row.Types);
  const std::vector<std::string> optionsAfter = OptionValues(row.Options);
  const bool refused = clean.ExitStatus != 0;  // a command refused as a whole changes nothing
  if (refused) {
    EXPECT_EQ(before, after);
  }
  ASSERT_FALSE(requests.empty());

  std::map<std::string, uint32_t> seen;
  for (size_t k = 0; k <= requests.size(); ++k) {
    Restore(baseline);
    std::string fault = "none";
    uint32_t nth = 0;
    if (k < requests.size()) {
      nth = ++seen[requests[k]];
      fault = requests[k] + " #" + std::to_string(nth);
      std::vector<std::string> add = {"fault", "add", std::string("adapter=") + kAdapter, "request=" + requests[k],
                                      "when=nth", "n=" + std::to_string(nth)};
      add.insert(add.end(), action.begin(), action.end());
      ASSERT_EQ(0, box.RunSim(add).ExitStatus);
    }
    SCOPED_TRACE(std::string(row.Name) + ", failed request " + std::to_string(k + 1) + " (" + fault + ")");
    E2eResult r = box.Run(row.Args, row.Input);
    const std::string all = r.Out + r.Err;
    ++figures->Runs;
    if (r.ExitStatus != 0) ++figures->Failed;
    if (r.ExitStatus != 0 && all.find("ERROR: ") != std::string::npos) ++figures->FailedWithError;
    EXPECT_EQ(0, r.Signal);
    EXPECT_EQ(std::string::npos, all.find("Sanitizer")) << all;
    EXPECT_EQ(std::string::npos, all.find("runtime error")) << all;
    if (nth != 0) {
      EXPECT_LE(nth, FaultSeen()) << "the fault did not fire: the requests differ from the clean run";
    }
    const ItemContents now = Items(row.Types);
    const std::vector<std::string> optionsNow = OptionValues(row.Options);
    if (r.ExitStatus == 0) {
      EXPECT_EQ(optionsNow, optionsAfter) << all;
    } else {
      EXPECT_TRUE(optionsNow == optionsBefore || optionsNow == optionsAfter) << "options hold part of the new settings\n"
                                                                             << all;
    }
    if (r.ExitStatus == 0) {
      EXPECT_FALSE(refused) << all;
      EXPECT_TRUE(now == after) << Describe(now) << "\n" << all;
    } else {
      EXPECT_NE(std::string::npos, all.find("ERROR: ")) << all;
      for (const auto& [key, data] : now) {
        auto old = before.find(key), fresh = after.find(key);
        bool oldOrNew = (old != before.end() && old->second == data) || (fresh != after.end() && fresh->second == data);
        EXPECT_TRUE(oldOrNew) << "item type " << std::get<0>(key) << " holds neither its old nor its new content\n"
                              << all;
      }
      for (const auto& [key, data] : before)
        EXPECT_TRUE(now.count(key) || !after.count(key)) << "item type " << std::get<0>(key) << " was lost";
    }
    E2eResult verify = box.Run({"-i", "1", "nvm", "--verify"});
    EXPECT_EQ(0, verify.ExitStatus) << verify.Out << verify.Err;
    if (verify.ExitStatus == 0) ++figures->Verified;
  }
}

void PrintFigures(const char* pass, const SweepRow& row, const SweepFigures& f) {
  std::printf("%s, %s: %zu runs, %zu failed (%zu with an ERROR line), NVM consistent after %zu\n", pass, row.Name,
              f.Runs, f.Failed, f.FailedWithError, f.Verified);
}

TEST_P(FaultSweep, EveryFailedRequestLeavesTheNvmConsistent) {
  SweepFigures figures;
  Sweep(GetParam(), {"action=fw_error", "error_code=0x2"}, &figures);
  PrintFigures("failed requests", GetParam(), figures);
}

// An answer that ends after its header: a command that reads a field of it fails as on a failed
// request; one that reads nothing of it goes on.
TEST_P(FaultSweep, EveryShortAnswerLeavesTheNvmConsistent) {
  SweepFigures figures;
  Sweep(GetParam(), {"action=short", "length=8"}, &figures);
  PrintFigures("short answers", GetParam(), figures);
}

// A request whose driver method is missing: the program's fallback carries that request once
// (never twice), so the command completes as in the clean run or fails with a message.
TEST_P(FaultSweep, EveryMissingMethodLeavesTheNvmConsistent) {
  SweepFigures figures;
  Sweep(GetParam(), {"action=missing"}, &figures);
  PrintFigures("missing methods", GetParam(), figures);
}

INSTANTIATE_TEST_SUITE_P(WritingCommands, FaultSweep, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SweepRow>& info) {
                           std::string name;
                           for (const char* c = info.param.Name; *c; ++c)
                             if (isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
