// End-to-end tests of show --recommendations against the simulated host: every checker quiet on
// the default host and firing once the adapter is put into its condition, checkers whose query
// fails, --pcie and -V, JSON runs, devices that do not offer the checkers, and a controller that
// is not operational.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

using Words = std::vector<std::string>;

// The blocks of a run by checker number: the lines from a checker's heading to the next heading.
std::map<int, std::vector<std::string>> Blocks(const std::string& out) {
  std::map<int, std::vector<std::string>> blocks;
  std::istringstream in(out);
  int current = 0;
  for (std::string line; std::getline(in, line);) {
    const std::string heading = "   Checker #";
    if (line.rfind(heading, 0) == 0) current = std::stoi(line.substr(heading.size()));
    if (current != 0) blocks[current].push_back(line);
  }
  // The empty lines before the next heading belong to no block.
  for (auto& [number, lines] : blocks)
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return blocks;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

std::string Condition(const std::string& text) { return "     Condition #1: " + text; }

const std::string kErrorLine = "   Error: Failed to get the recommendations for this checker.";

class Recommendations : public E2eTest {
 protected:
  void SetUp() override { Sim({"create"}); }
  E2eResult Run(const Words& words, const char* index = "1") const {
    Words args = {"-i", index, "show"};
    args.insert(args.end(), words.begin(), words.end());
    return box.Run(args);
  }
};

// Each checker's condition on the default host, where nothing is wrong.
TEST_F(Recommendations, EveryCheckerIsQuietOnTheDefaultHost) {
  E2eResult r = Run({"-r"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // The report opens with its own line, the first one printed.
  EXPECT_EQ(r.Out.find_first_not_of('\n'), r.Out.find("Checking NIC status...\n\n   Checker #1: ")) << r.Out;
  const auto blocks = Blocks(r.Out);
  const std::map<int, std::string> quiet = {
      {1, "The ethernet link is up and the active link speed is the maxmimum supported link speed."},
      {2, "Module is inserted and accepted"},
      {3, "Link down events are nominal."},
      {4, "The NIC has no receive side corrected blocks, uncorrectable FEC blocks and FCS errors"},
      {5, "The NIC has no receive discards"},
      {6, "The NIC has no receive discard packets"},
      {7, "Firmware is healthy"},
      {8, "All the actively running firmware images are synchronized with the backup slot"},
      {9, "The NIC firmware error recovery counter is zero."},
      {10, "The NIC active firmware has no errors."},
      {11, "The current NIC nvm configuration is a default configuration."},
      {12, "PCIe link width is optimal"},
      {13, "PCIe link speed is optimal"},
      {14, "There are no PCIe errors."},
      {15, "PCIe flow control credits are below a certain threshold"},
      {16, "The Context cache memory utilized by the NIC indicates no cache misses"},
  };
  ASSERT_EQ(16u, blocks.size()) << r.Out;
  for (const auto& [number, condition] : quiet) {
    SCOPED_TRACE(number);
    const std::vector<std::string>& block = blocks.at(number);
    EXPECT_TRUE(HasLine(block, Condition(condition))) << Joined(block);
    // Checker 1 also reports the port's mode; every other quiet checker recommends nothing.
    if (number != 1) {
      EXPECT_TRUE(HasLine(block, "       No recommendation.")) << Joined(block);
    }
  }
  // The port is not in auto-detect mode: its speed, FEC and link training settings are named.
  EXPECT_TRUE(HasLine(blocks.at(1), "     Condition #2: The NIC port is not using 'autodetect' mode")) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("<speed_configuration>")) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("       a) ")) << "detail lines only with -V";
}

// Each condition a checker detects, made by the simulated adapter's state, and what it prints.
TEST_F(Recommendations, EachCheckerFiresOnItsCondition) {
  const struct {
    const char* Name;
    std::vector<Words> Setup;  // velmar-sim commands
    int Checker;               // number in the full run
    std::string Line;          // a line of the checker's block
  } cases[] = {
      {"link down", {{"set", "adapter0", "table.port.0.link_state=0"}}, 1,
       Condition("The Ethernet link is down or the cable is not detected.")},
      {"slower link", {{"set", "adapter0", "table.port.0.link_speed=1000"}}, 1,
       Condition("The ethernet link is up, but the active link speed is less than maximum supported link speed.")},
      {"auto-detect", {{"set", "adapter0", "table.port.0.option_flags=0x5"}}, 1,
       "     Condition #2: The NIC port is configured to use 'autodetect' mode"},
      {"module missing", {{"module", "adapter0", "0", "--remove"}}, 2, Condition("Module is not detected.")},
      {"module over current", {{"set", "adapter0", "table.port.0.module_status=5"}}, 2,
       Condition("Module is powered down because of over current fault.")},
      {"link toggling", {{"set", "adapter0", "table.port_stats.0.link_down_events=5"}}, 3,
       Condition("The link has transitioned from 'up' to 'down' 5 times")},
      {"FCS errors", {{"set", "adapter0", "table.port_stats.0.crc_errors=3"}}, 4, ""},
      {"corrected FEC blocks", {{"set", "adapter0", "table.port_stats.0.fec_corrected=2"}}, 4, ""},
      {"buffer discards", {{"set", "adapter0", "table.port_stats.0.discards=7"}}, 5, ""},
      {"ring discards", {{"set", "adapter0", "table.func_stats.0.ring_discards=4"}}, 6, ""},
      {"images out of sync", {{"set", "adapter0", "health_word=0x2"}}, 8,
       Condition("The firmware image in the primary slot differs from the backup image")},
      {"error recoveries", {{"set", "adapter0", "bar0.0x000001cc=3"}}, 9,
       Condition("The firmware has crashed and collected debug information.")},
      {"firmware crash recorded", {{"set", "adapter0", "table.crash.rows=1", "table.crash.0.time=1767323045"}}, 9,
       Condition("The firmware has crashed and collected debug information.")},
      {"errors in the trace", {{"set", "adapter0", "table.fw_trace.rows=1", "table.fw_trace.0.errors=2"}}, 10,
       Condition("The NIC active firmware has errors.")},
      {"no trace kept", {{"set", "adapter0", "table.fw_trace.rows=1", "table.fw_trace.0.enabled=0"}}, 10,
       "   Error: Failed to get the recommendations for this checker. Please enable the debug logging in the NVM "
       "for a given function."},
      {"non-default option", {{"set", "adapter0", "opt.602.1.1.0.0.0=8:05:04"}}, 11,
       Condition("The current NIC nvm configuration has non default configuration.")},
      {"fewer lanes", {{"set", "adapter0", "table.pcie.0.width=8"}}, 12, Condition("PCIe link width is downgraded")},
      {"slower PCIe link", {{"set", "adapter0", "table.pcie.0.speed=3"}}, 13, Condition("PCIe link speed is downgraded")},
      {"PCIe errors", {{"set", "adapter0", "table.pcie.0.errors=1"}}, 14, Condition("There are PCIe errors.")},
      {"low credits", {{"set", "adapter0", "table.pcie.0.low_credits=1"}}, 15,
       Condition("The PCIe flow control credits between the NIC and host are low")},
      {"cache misses", {{"set", "adapter0", "table.pcie.0.cache_misses=1"}}, 16,
       Condition("The Context cache memory utilized by the NIC indicates that there are cache misses")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    E2eSandbox fresh;
    ASSERT_EQ(0, fresh.RunSim({"create"}).ExitStatus);
    for (const Words& setup : c.Setup) {
      E2eResult s = fresh.RunSim(setup);
      ASSERT_EQ(0, s.ExitStatus) << All(s);
    }
    E2eResult r = fresh.Run({"-i", "1", "show", "-r"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    const auto blocks = Blocks(r.Out);
    ASSERT_EQ(1u, blocks.count(c.Checker)) << r.Out;
    const std::vector<std::string>& block = blocks.at(c.Checker);
    if (c.Line.empty()) {
      // Counts vary with the reads: any condition but the quiet one, with a recommendation.
      EXPECT_FALSE(HasLine(block, "       No recommendation.")) << Joined(block);
      continue;
    }
    // The condition, and unless it is an error line, a recommendation that says what to do.
    size_t at = 0;
    while (at < block.size() && block[at] != c.Line) ++at;
    ASSERT_LT(at, block.size()) << Joined(block);
    if (c.Line.rfind("   Error", 0) == 0) continue;
    while (at < block.size() && block[at].rfind("     Recommendation for condition #", 0) != 0) ++at;
    ASSERT_LT(at + 1, block.size()) << Joined(block);
    EXPECT_NE("       No recommendation.", block[at + 1]) << Joined(block);
  }
}

// Counts go into the condition lines, the raw values into -V's detail lines.
TEST_F(Recommendations, CountsAndDetailLines) {
  Sim({"set", "adapter0", "table.port_stats.0.crc_errors=3", "table.func_stats.0.ring_discards=4",
       "table.port_stats.0.link_down_events=4"});
  E2eResult r = Run({"-r", "-V"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto blocks = Blocks(r.Out);
  // Four link down events are still nominal.
  EXPECT_TRUE(HasLine(blocks[3], Condition("Link down events are nominal."))) << r.Out;
  EXPECT_TRUE(HasLine(blocks[3], "       a) link_down_events : 4")) << r.Out;
  // Each read of the statistics advances them: the condition and its details agree.
  std::string fcs;
  for (const std::string& l : blocks[4])
    if (l.rfind("       a) rx_fcs_err_frames           : ", 0) == 0) fcs = l.substr(l.find(": ") + 2);
  ASSERT_FALSE(fcs.empty()) << r.Out;
  EXPECT_NE("0", fcs);
  EXPECT_TRUE(HasLine(blocks[4], Condition("The NIC has " + fcs + " FCS errors and 0 uncorrectable FEC blocks")))
      << r.Out;
  EXPECT_TRUE(HasLine(blocks[7], "       a) Firmware health status register value : 0x8000")) << r.Out;
  EXPECT_TRUE(HasLine(blocks[9], "       a) error_recovery_counter   : 0")) << r.Out;
  EXPECT_TRUE(HasLine(blocks[9], "       b) Error recovery timeStamp : Not Available")) << r.Out;
  EXPECT_TRUE(HasLine(blocks[12], "       a) NIC is capable of 16 lanes and is using 16 lanes")) << r.Out;
  // The newest family also shows the TL credit counters.
  EXPECT_TRUE(HasLine(blocks[15], "       PCIe TL credits: ")) << r.Out;
  EXPECT_TRUE(HasLine(blocks[15], "         a) pcie_tl_credit_nph_htg[0]     = 0")) << r.Out;
  EXPECT_TRUE(HasLine(blocks[16], "       d) cache_miss_count_cfcm_delta  = 0")) << r.Out;

  // Recoveries are counted and the last crash shows its time; a link that is down has no cache
  // misses to look at.
  Sim({"set", "adapter0", "table.crash.rows=1", "table.crash.0.time=1767323045", "table.port.0.link_state=0",
       "bar0.0x000001cc=2"});
  r = Run({"-r", "-V"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  blocks = Blocks(r.Out);
  EXPECT_TRUE(HasLine(blocks[9], "       a) error_recovery_counter   : 2")) << r.Out;
  EXPECT_TRUE(HasLine(blocks[9], "       b) Error recovery timeStamp : 2026-01-02 03:04:05 UTC")) << r.Out;
  EXPECT_TRUE(HasLine(blocks[16], "       a) Physical Link is Down. So no recommendations for this checker."))
      << r.Out;

  // An older family keeps no TL credit counters.
  r = Run({"-r", "--pcie", "-V"}, "3");
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("       PCIe credits: \n")) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("PCIe TL credits")) << r.Out;
}

TEST_F(Recommendations, PcieAloneIsNumberedFromOne) {
  Sim({"set", "adapter0", "table.pcie.0.width=4"});
  E2eResult r = Run({"-r", "--pcie"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  std::vector<std::string> headings;
  for (const auto& [number, block] : Blocks(r.Out)) headings.push_back(block.front());
  EXPECT_EQ((std::vector<std::string>{"   Checker #1: PCIe Lanes used", "   Checker #2: PCIe Link speed",
                                      "   Checker #3: PCIe Errors", "   Checker #4: PCIe Flow Control Credits",
                                      "   Checker #5: Context Cache Misses"}),
            headings)
      << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("       The NIC is capable of linking at 16 lanes but has only linked at 4 "
                                          "lanes.\n"))
      << r.Out;
}

// A checker whose query fails says it could not check, and the run goes on.
TEST_F(Recommendations, FailedQueriesAreFailuresToCheck) {
  const struct {
    Words Fault;
    std::vector<int> Checkers;
    const char* VerboseLine;  // of the first checker
  } cases[] = {
      {{"request=0x0027"}, {1, 2, 16}, "Failed to get the details from the firmware to show the link details."},
      {{"request=0x0023"}, {4, 5}, "Failed to get the details from the firmware to show the MAC and PHY counters."},
      {{"request=0x00b4"}, {3, 4}, "Failed to get the details from the firmware to show the link details."},
      {{"request=0x0018"}, {6}, "Failed to get the details from the firmware to show the ring discards."},
      // A failed health check says nothing about the images: not "synchronized".
      {{"request=0x00c2"}, {8}, "Failed to get the details from the firmware to show the firmware synchronization status."},
      {{"request=0xff1d"}, {9}, "Failed to get the details from the firmware to show the firmware error recovery counter."},
      {{"request=0x000c"}, {9}, "Failed to get the details from the firmware to show the firmware error recovery counter."},
      {{"method=DbgfsBufferInfo", "action=transport", "status=5"}, {10},
       "Failed to get the details from the firmware to show the firmware error."},
      {{"request=0xfff1"}, {11},
       "Failed to get the details from the firmware to show the recommendations for non default nvm configuration."},
      {{"request=0x0204"}, {14, 15}, "Failed to get the pcie stats to show the PCIe Errors."},
      {{"request=0x0218"}, {15, 16}, "Failed to get the generic qstats to show the flow control credits."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fault[0]);
    Sim({"fault", "clear"});
    Words add = {"fault", "add", "adapter=adapter0", "when=every"};
    add.insert(add.end(), c.Fault.begin(), c.Fault.end());
    if (c.Fault.size() == 1) add.insert(add.end(), {"action=fw_error", "error_code=2"});
    Sim(add);
    E2eResult r = Run({"-r", "-V"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    const auto blocks = Blocks(r.Out);
    ASSERT_EQ(16u, blocks.size()) << r.Out;
    for (int checker : c.Checkers) {
      const std::vector<std::string>& block = blocks.at(checker);
      EXPECT_TRUE(HasLine(block, kErrorLine)) << checker << "\n" << Joined(block);
      EXPECT_FALSE(HasLine(block, "     Recommendation for condition #1:")) << checker << "\n" << Joined(block);
    }
    EXPECT_TRUE(HasLine(blocks.at(c.Checkers[0]), c.VerboseLine)) << Joined(blocks.at(c.Checkers[0]));
  }
  // The option texts of checker 1 stand in for settings that cannot be read.
  Sim({"fault", "clear"});
  Sim({"fault", "add", "adapter=adapter0", "request=0xfff1", "when=every", "action=fw_error", "error_code=2"});
  E2eResult r = Run({"-r"});
  EXPECT_NE(std::string::npos, r.Out.find("at speed <speed_configuration>, using")) << r.Out;
  // Neither the firmware nor the configuration space gives the PCIe link: both link checkers fail.
  Sim({"fault", "clear"});
  Sim({"fault", "add", "adapter=adapter0", "request=0x0016", "when=every", "action=fw_error", "error_code=2"});
  Sim({"fault", "add", "adapter=adapter0", "method=PCICfgRead32", "when=every", "action=transport", "status=5"});
  r = Run({"-r", "--pcie"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const auto blocks = Blocks(r.Out);
  EXPECT_EQ((std::vector<std::string>{"   Checker #1: PCIe Lanes used", "", kErrorLine}), blocks.at(1)) << r.Out;
  EXPECT_TRUE(HasLine(blocks.at(2), kErrorLine)) << r.Out;
  EXPECT_TRUE(HasLine(blocks.at(3), Condition("There are no PCIe errors."))) << r.Out;
}

// Firmware that stops answering during the run: checker 7 says so and the run ends there.
TEST_F(Recommendations, FirmwareThatStopsEndsTheRun) {
  const struct {
    const char* Register;
    const char* Condition;
  } cases[] = {
      {"0x8001", "The NIC firmware is not in opertional state."},
      {"0x1", "Firmware init failure"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Register);
    E2eSandbox fresh;
    ASSERT_EQ(0, fresh.RunSim({"create"}).ExitStatus);
    // The function statistics of checker 6 are the last answer the firmware gives.
    ASSERT_EQ(0, fresh.RunSim({"fault", "add", "adapter=adapter0", "request=0x0018", "when=nth", "n=1", "action=crash",
                               std::string("opaque0=") + c.Register})
                     .ExitStatus);
    E2eResult r = fresh.Run({"-i", "1", "show", "-r", "-V"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    const auto blocks = Blocks(r.Out);
    ASSERT_EQ(7u, blocks.size()) << r.Out;
    EXPECT_TRUE(HasLine(blocks.at(6), Condition("The NIC has no receive discard packets"))) << r.Out;
    EXPECT_TRUE(HasLine(blocks.at(7), Condition(c.Condition))) << r.Out;
    EXPECT_TRUE(HasLine(blocks.at(7), std::string("       a) Firmware health status register value : ") + c.Register))
        << r.Out;
  }
}

// A controller found not operational gets the fixed report of its firmware alone.
TEST_F(Recommendations, ControllerNotOperational) {
  Sim({"set", "adapter0", "bar0.0x00000520=0x0"});
  E2eResult r = Run({"-r", "-V"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Checking NIC status...\n\n   Checker #1: Firmware operational status\n\n" +
                           Condition("The NIC firmware is not in opertional state.\n\n") +
                           "     Recommendation for condition #1:\n"))
      << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("velmar --dev <device_name> debug --coredump")) << r.Out;
  EXPECT_EQ(1u, Blocks(r.Out).size()) << r.Out;
  r = box.Run({"-j", "-i", "1", "show", "--recommendations"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(std::string::npos, r.Out.find("Checker")) << r.Out;
  r = Run({"-r", "--pcie"});
  EXPECT_EQ(0x01, r.ExitStatus) << All(r);  // low byte of 0x0C012001
  EXPECT_NE(std::string::npos, All(r).find("Invalid command. Use -h|--help to see the syntax description.")) << All(r);

  // The oldest family does not offer the report.
  Sim({"set", "adapter3", "reg.0x03100008=0x0"});
  r = Run({"-r"}, "9");
  EXPECT_EQ(0x01, r.ExitStatus) << All(r);  // low byte of 0x0C001001
  EXPECT_NE(std::string::npos, All(r).find("This command is not supported on this adapter.")) << All(r);
  EXPECT_EQ(std::string::npos, r.Out.find("Checker")) << r.Out;
}

TEST_F(Recommendations, JsonRunsAndDevicesWithoutTheCheckers) {
  // A JSON run prints no checker and no "show" object, and the document stays whole.
  E2eResult r = box.Run({"-j", "-i", "1", "show", "-r"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const size_t brace = r.Out.find('{');
  ASSERT_NE(std::string::npos, brace) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.substr(0, brace).find_first_not_of(" \n")) << r.Out;
  const auto doc = nlohmann::json::parse(r.Out.substr(brace));
  EXPECT_EQ("0x0", doc.at("velmar").at("status").at("exit-code")) << r.Out;
  EXPECT_FALSE(doc.at("velmar").contains("collections") && doc.at("velmar").at("collections").contains("show"))
      << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("Checker")) << r.Out;

  // Chips before generation 5 have nothing for the checkers to read.
  for (const char* index : {"5", "9"}) {
    SCOPED_TRACE(index);
    r = Run({"-r"}, index);
    EXPECT_EQ(0x07, r.ExitStatus) << All(r);  // low byte of 0x0C012007
    EXPECT_NE(std::string::npos, All(r).find("option '--recommendations' is not supported on this device.")) << All(r);
    EXPECT_EQ(std::string::npos, r.Out.find("Checking NIC status")) << r.Out;
  }
  // --pcie and -V belong to -r.
  for (const Words& words : {Words{"--health", "--pcie"}, Words{"-V"}, Words{"-r", "-n"}}) {
    r = Run(words);
    EXPECT_EQ(0x01, r.ExitStatus) << words[0] << All(r);
    EXPECT_NE(std::string::npos, All(r).find("show command has invalid syntax.")) << All(r);
  }
}

}  // namespace
