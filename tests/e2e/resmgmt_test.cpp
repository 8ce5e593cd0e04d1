// End-to-end tests of the resmgmt command against a fresh simulated host: the command line's
// checks, each display, the value encoding in hundredths, the sum rules of each kind, the
// raised maximum, the profile, the generation gates, the RoCE checks, and sets that fail part
// way (access denied, a failed flush), after which every PF still holds its old values.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

// Device indexes of the default host: 1 and 2 adapter0 (ARDEN2, generation 6, two PFs), 3 and 4
// adapter1 (ARDEN, generation 5), 5 to 8 adapter2 (BELMOT with the TVQ chip, generation 4, four
// PFs), 9 and 10 adapter3 (CALDER+, generation 3).
const char* const kArden2 = "1";
const char* const kArden2Pf1 = "2";
const char* const kBelmot = "5";
const char* const kBelmotPf1 = "6";
const char* const kCalder = "9";

class Resmgmt : public E2eTest {
 protected:
  void SetUp() override { ASSERT_EQ(0, Res(kArden2, {"--pf", "--show", "--min"}).ExitStatus); }
  E2eResult Res(const char* device, std::vector<std::string> words, bool json = false) const {
    words.insert(words.begin(), {"-i", device, "resmgmt"});
    if (json) words.insert(words.begin(), "-j");
    return box.Run(words);
  }
  // Every setting of every PF of the device's adapter, as the displays show them.
  std::string Settings(const char* device) const {
    std::string s;
    for (const char* kind : {"--min", "--max", "-m", "-s", "-p"}) {
      E2eResult r = Res(device, {"--all", "--show", kind});
      EXPECT_EQ(0, r.ExitStatus) << All(r);
      s += r.Out;
    }
    return s;
  }
  // The "PF n = v" and "PF n: v" lines of a display.
  static std::vector<std::string> PfLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("PF ", 0) == 0) lines.push_back(line);
    return lines;
  }
  std::string StateLine(const char* adapter, const std::string& key) const {
    std::ifstream in(box.SimDir + "/" + adapter + ".state");
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "";
  }
};

TEST_F(Resmgmt, CommandLineChecks) {
  struct Case {
    std::vector<std::string> Words;
    const char* Message;
    int Exit;  // low byte of the status
    bool Help;
  } const kCases[] = {
      {{}, "No command options specified.", 0x14, true},
      {{"--show", "--min"}, "Command 'resmgmt' has invalid syntax.", 0x01, true},
      {{"--pf", "--all", "--show", "--min"}, "Command 'resmgmt' has invalid syntax.", 0x01, true},
      {{"--pf", "--min"}, "Invalid syntax. Either '--show' or '--set' must be specified.", 0x14, false},
      {{"--all", "--show", "--set", "--min"}, "Invalid syntax. Either '--show' or '--set' must be specified.", 0x14,
       false},
      {{"--all", "--set", "--profile"}, "Invalid syntax. '--set' requires either '--min'", 0x02, false},
      {{"--pf", "--set", "--bw", "5"}, "Invalid or unknown command specified.", 0x01, true},
      {{"--pf", "--show"}, "Invalid or unknown command specified.", 0x06, false},
      {{"--pf", "--show", "--bogus"}, "", 0x15, true},
  };
  for (const Case& c : kCases) {
    E2eResult r = Res(kArden2, c.Words);
    SCOPED_TRACE(::testing::PrintToString(c.Words));
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_EQ(c.Help, All(r).find("resmgmt --pf|--all --show") != std::string::npos) << All(r);
  }
  E2eResult help = Res(kArden2, {"--help"});
  EXPECT_EQ(0, help.ExitStatus);
  EXPECT_NE(std::string::npos, help.Out.find("resmgmt --all --profile --show")) << help.Out;
}

TEST_F(Resmgmt, DisplaysOfEachKind) {
  E2eResult r = Res(kBelmot, {"--all", "--show", "--min", "--max"});  // the first kind given wins
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("resmgmt mode: Entire NIC device\nNumber of PFs in the NIC device: 4"));
  EXPECT_EQ(PfLines(r.Out), (std::vector<std::string>{"PF 0 = 25", "PF 1 = 25", "PF 2 = 25", "PF 3 = 25"}));
  r = Res(kBelmot, {"--all", "--show", "-m"});
  EXPECT_EQ(PfLines(r.Out)[0], "PF 0 = Not Configured");
  r = Res(kBelmot, {"--all", "--show", "-r"});
  EXPECT_EQ(PfLines(r.Out).size(), 4u) << All(r);
  r = Res(kBelmot, {"--all", "--show", "-p"});
  EXPECT_NE(std::string::npos, r.Out.find("Profile Type : Symmetric")) << All(r);
  r = Res(kBelmotPf1, {"--pf", "--show", "-s"});
  EXPECT_NE(std::string::npos, r.Out.find("resmgmt mode: only for the selected PF\nstrategy :\nPF 1: maximal\n"))
      << All(r);

  nlohmann::json json =
      nlohmann::json::parse(Res(kBelmot, {"--all", "--show", "--max"}, true).Out)["velmar"]["collections"]["resmgmt"];
  EXPECT_EQ(json["resmgmt mode"], "Entire NIC device");
  EXPECT_EQ(json["Number of PFs in the NIC device"], 4);
  EXPECT_EQ(json["PF 3"], "25");
  json = nlohmann::json::parse(Res(kArden2Pf1, {"--pf", "--show", "-p"}, true).Out)["velmar"]["collections"]["resmgmt"];
  EXPECT_EQ(json["resmgmt mode"], "Only for the selected PF");
  EXPECT_EQ(json["Profile Type"], "Symmetric");
}

// Shares are kept in hundredths: "12.5" is 12.50 %, not 12.05 %, and sums count them exactly.
TEST_F(Resmgmt, FractionsAreHundredths) {
  E2eResult r = Res(kArden2, {"--all", "--set", "--min", "--bw", "12.5,12.05"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Resource management settings are applied Successfully")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("A system cold boot is needed for configuration package update")) << r.Out;
  EXPECT_EQ(PfLines(Res(kArden2, {"--all", "--show", "--min"}).Out),
            (std::vector<std::string>{"PF 0 = 12.5", "PF 1 = 12.05"}));
  EXPECT_EQ(StateLine("adapter0", "opt.804.1.0.0.0.0"), "28:e2040000:88130000");  // 1250 (default 5000)
  EXPECT_EQ(StateLine("adapter0", "opt.804.1.1.0.0.0"), "28:b5040000:88130000");  // 1205
  // 12.50 and 87.5 make exactly 100; 50 and 50.5 make 100.5.
  EXPECT_EQ(0, Res(kArden2, {"--all", "--set", "--min", "--bw", "12.50,87.5"}).ExitStatus);
  EXPECT_EQ(PfLines(Res(kArden2, {"--all", "--show", "--min"}).Out),
            (std::vector<std::string>{"PF 0 = 12.5", "PF 1 = 87.5"}));
  r = Res(kArden2, {"--all", "--set", "--min", "--bw", "50,50.5"});
  EXPECT_EQ(8, r.ExitStatus);
  EXPECT_NE(std::string::npos,
            All(r).find("Total value provided should not exceed 100, please provide the correct values"))
      << All(r);
}

// Every refused set names its reason and leaves each PF as it was.
TEST_F(Resmgmt, RefusedSetsChangeNothing) {
  struct Case {
    const char* Device;
    std::vector<std::string> Words;
    const char* Message;
  } const kCases[] = {
      {kBelmot, {"--all", "--set", "--min", "--bw", "30,30"}, "Number of values do not match number of PFs."},
      {kArden2, {"--pf", "--set", "-m", "--bw", "1.5"}, "Decimal values not allowed for max_cmpl"},
      {kArden2, {"--pf", "--set", "--min", "--bw", "0"}, "Invalid input, Please enter values from 1 to 100"},
      {kArden2, {"--all", "--set", "--max", "--bw", "700,1"}, "Invalid input, Please enter values from 1 to 100"},
      {kArden2, {"--all", "--set", "--min", "--bw", "100.5,0.5"}, "Invalid input, Please enter values from 1 to 100"},
      {kArden2, {"--all", "--set", "--min", "--bw", "50,abc"}, "please enter valid number for instance 1"},
      {kArden2, {"--all", "--set", "--min", "--bw", "50,.5"}, "please enter valid number for instance 1"},
      {kArden2, {"--all", "--set", "--min", "--bw", "12.345,1"}, "please enter valid number for instance 0"},
      {kArden2, {"--all", "--set", "--min", "--bw", "10,,20"}, "Number of values do not match number of PFs."},
      {kArden2, {"--all", "--set", "-m", "--bw", "1000,1000"}, "Total value exceeds 1280, please provide the correct"},
      {kArden2, {"--all", "--set", "-m", "--bw", "1281,1"}, "Invalid input, Please enter values from 1 to 1280"},
      {kBelmot, {"--all", "--set", "-m", "--bw", "200,200,100,100"}, "Total value exceeds 512, please provide"},
      {kCalder, {"--pf", "--set", "-m", "--bw", "10"}, "Set resource failed, status=0x22"},
      {kArden2, {"--pf", "--set", "-r", "--bw", "10"}, "Setting value is not supported on this hardware."},
      {kArden2, {"--all", "--set", "-s", "maximal,fast"}, "Please specify the correct strategy"},
      {kArden2, {"--all", "--set", "-s", "maximal,Minimal"}, "Please specify the correct strategy"},
      {kArden2, {"--all", "--set", "-s", "maximal"}, "Number of values do not match number of PFs."},
  };
  const std::string arden2 = Settings(kArden2), belmot = Settings(kBelmot);
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.Words));
    E2eResult r = Res(c.Device, c.Words);
    EXPECT_EQ(8, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_EQ(std::string::npos, r.Out.find("applied Successfully")) << All(r);
  }
  EXPECT_EQ(arden2, Settings(kArden2));
  EXPECT_EQ(belmot, Settings(kBelmot));
}

// A minimum above the PF's maximum raises the maximum, a maximum below the minimum lowers it.
TEST_F(Resmgmt, CrossedBoundsFollow) {
  E2eResult r = Res(kArden2, {"--all", "--set", "--min", "--bw", "60,40"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Warning : Minimum value is greater than Maximum for instance 0,\n"
                                          "          Max value will be changed to Min\n"))
      << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("instance 1")) << r.Out;
  EXPECT_EQ(PfLines(Res(kArden2, {"--all", "--show", "--max"}).Out),
            (std::vector<std::string>{"PF 0 = 60", "PF 1 = 50"}));
  r = Res(kArden2, {"--all", "--set", "--max", "--bw", "30,50"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Warning : Maximum value is lesser than Minimum for instance 0,\n"
                                          "          Min value will be changed to Max\n"))
      << r.Out;
  EXPECT_EQ(PfLines(Res(kArden2, {"--all", "--show", "--min"}).Out),
            (std::vector<std::string>{"PF 0 = 30", "PF 1 = 40"}));
}

TEST_F(Resmgmt, ProfileFollowsStrategyAndShares) {
  // The selected PF alone gets the strategy, by the same PF number the displays use.
  E2eResult r = Res(kBelmotPf1, {"--pf", "--set", "--strategy", "minimal"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(std::string::npos, r.Out.find("cold boot")) << "no advice for this board family\n" << r.Out;
  EXPECT_EQ(PfLines(Res(kBelmot, {"--all", "--show", "-s"}).Out),
            (std::vector<std::string>{"PF 0: maximal", "PF 1: minimal", "PF 2: maximal", "PF 3: maximal"}));
  EXPECT_NE(std::string::npos, Res(kBelmot, {"--all", "--show", "-p"}).Out.find("Profile Type : Asymmetric"));
  ASSERT_EQ(0, Res(kBelmot, {"--all", "--set", "--min", "--bw", "10,20,30,40"}).ExitStatus);
  // Symmetric again: every share 25, every strategy maximal, the RoCE share too on this chip;
  // "--bw" is no kind of its own here.
  r = Res(kBelmot, {"--all", "--set", "--profile", "--bw", "1"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, Res(kBelmot, {"--pf", "--show", "-p"}).Out.find("Profile Type : Symmetric"));
  for (const char* kind : {"--min", "--max", "-r"})
    EXPECT_EQ(PfLines(Res(kBelmot, {"--all", "--show", kind}).Out),
              (std::vector<std::string>{"PF 0 = 25", "PF 1 = 25", "PF 2 = 25", "PF 3 = 25"}))
        << kind;
  EXPECT_EQ(PfLines(Res(kBelmot, {"--all", "--show", "-s"}).Out),
            (std::vector<std::string>{"PF 0: maximal", "PF 1: maximal", "PF 2: maximal", "PF 3: maximal"}));
  // --pf sets the selected function by its PF number and shows it by the same number.
  ASSERT_EQ(0, Res(kArden2Pf1, {"--pf", "--set", "--min", "--bw", "40"}).ExitStatus);
  EXPECT_EQ(PfLines(Res(kArden2Pf1, {"--pf", "--show", "--min"}).Out), (std::vector<std::string>{"PF 1 = 40"}));
  EXPECT_EQ(PfLines(Res(kArden2, {"--all", "--show", "--min"}).Out),
            (std::vector<std::string>{"PF 0 = 50", "PF 1 = 40"}));
}

TEST_F(Resmgmt, RoceShareNeedsRdmaOnEachPf) {
  EXPECT_EQ(6, Res(kArden2, {"--pf", "--show", "--roce_max"}).ExitStatus);
  EXPECT_NE(std::string::npos,
            All(Res(kArden2, {"--pf", "--show", "-r"})).find("Getting --roce_max value is not supported"));
  Sim({"set", "adapter2", "opt.506.1.2.0.0.0=1:00:00"});
  EXPECT_EQ(PfLines(Res(kBelmot, {"--all", "--show", "-r"}).Out),
            (std::vector<std::string>{"PF 0 = 25", "PF 1 = 25", "PF 3 = 25"}));
  // Fewer values than PFs cover the first PFs; a PF without RDMA among them is refused.
  ASSERT_EQ(0, Res(kBelmot, {"--all", "--set", "-r", "--bw", "40,60"}).ExitStatus);
  EXPECT_EQ(PfLines(Res(kBelmot, {"--all", "--show", "-r"}).Out),
            (std::vector<std::string>{"PF 0 = 40", "PF 1 = 60", "PF 3 = 25"}));
  E2eResult r = Res(kBelmot, {"--all", "--set", "-r", "--bw", "10,10,10"});
  EXPECT_EQ(8, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Set resource failed, status=0xb008900")) << All(r);
  r = Res(kBelmot, {"--all", "--set", "-r", "--bw", "60,50"});
  EXPECT_NE(std::string::npos, All(r).find("Total value provided should not exceed 100")) << All(r);
  Sim({"set", "adapter2", "opt.161.0.0.0.0.0=1:00:00"});
  r = Res(kBelmot, {"--all", "--show", "-r"});
  EXPECT_EQ(6, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("No PF rdma capable, please set rdma_capable option(161/506) first"));
}

// A set that fails part way ends in an error and leaves no PF changed.
TEST_F(Resmgmt, FailedWritesAndFlushesPutThePfsBack) {
  const std::string before = Settings(kArden2);
  Sim({"set", "adapter0", "table.resmgmt.0.deny_set=1"});
  E2eResult r = Res(kArden2, {"--pf", "--set", "--min", "--bw", "40"});
  EXPECT_EQ(8, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("access denied while setting nvm option: \"Dynamic Minimum Type\"[805]"))
      << All(r);
  Sim({"set", "adapter0", "table.resmgmt.0.deny_set=0", "table.resmgmt.0.deny_get=1"});
  r = Res(kArden2, {"--all", "--show", "--max"});
  EXPECT_EQ(6, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Could not access nvm option: \"Dynamic Maximum Value\"[807]")) << All(r);
  Sim({"set", "adapter0", "table.resmgmt.0.deny_get=0"});
  EXPECT_EQ(before, Settings(kArden2));

  // The second PF's flush fails: the first PF, already flushed, is put back too.
  Sim({"fault", "add", "adapter=adapter0", "request=0xFFF0", "when=nth", "n=2", "action=fw_error", "error_code=1"});
  r = Res(kArden2, {"--all", "--set", "-s", "minimal,minimal"});
  EXPECT_EQ(8, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Set Strategy failed")) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("PF 0: the previous settings were put back.")) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("PF 1: the previous settings were put back.")) << All(r);
  Sim({"fault", "clear"});
  EXPECT_EQ(before, Settings(kArden2));

  // A flush that never works: the PFs cannot be committed back either, and say so.
  Sim({"set", "adapter0", "table.resmgmt.0.flush_fails=1"});
  r = Res(kArden2, {"--all", "--set", "--profile", "--bw", "1"});
  EXPECT_EQ(9, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Set profile type failed")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("PF 0: the previous settings could not be put back")) << All(r);
  EXPECT_EQ(std::string::npos, All(r).find("applied Successfully")) << All(r);
}

// Functions of two adapters whose serial numbers read the same are still two adapters.
TEST_F(Resmgmt, AllStaysOnOneAdapter) {
  const std::string mac = StateLine("adapter0", "opt.1.1.0.0.0.0");
  ASSERT_FALSE(mac.empty());
  Sim({"set", "adapter1", "opt.1.1.0.0.0.0=" + mac});
  E2eResult r = Res(kArden2, {"--all", "--set", "--min", "--bw", "40,40"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Number of PFs in the NIC device: 2")) << r.Out;
  EXPECT_EQ(PfLines(Res("3", {"--all", "--show", "--min"}).Out),
            (std::vector<std::string>{"PF 0 = 50", "PF 1 = 50"}));
}

}  // namespace
