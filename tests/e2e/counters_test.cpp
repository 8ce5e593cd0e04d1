// End-to-end tests of the counters command against the default simulated host: -i 1 is a
// function of the newest family (long PCIe block, adaptive QoS and PFC timing), -i 9 one of the
// oldest (short PCIe block, neither optional block, no extended L2 statistics).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

const std::string kNewest = "1", kOldest = "9";

class Counters : public E2eDefaultHostTest {
 protected:
  E2eResult Cnt(const std::string& device, std::vector<std::string> words, bool json = false) const {
    words.insert(words.begin(), {"-i", device, "counters"});
    if (json) words.insert(words.begin(), "-j");
    return box.Run(words);
  }
  static size_t Rows(const std::string& out) {
    size_t n = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      n += line.find(" : ") != std::string::npos && line.compare(0, 9, "EXIT CODE") != 0;
    return n;
  }
};

TEST_F(Counters, OptionChecksRefuseBeforeAsking) {
  const struct {
    std::vector<std::string> Words;
    const char* Message;
    int Exit;
  } kCases[] = {
      {{}, "No command options specified.", 0x14},
      {{"-V"}, "counters command has invalid syntax.", 0x01},
      {{"--dir", "rx"}, "counters command has invalid syntax.", 0x01},
      {{"-p", "-c"}, "counters command has invalid syntax.", 0x01},
      {{"-c", "-V"}, "'-V' is supported only for '--pcie' option", 0x02},
      {{"-r", "--dir", "rx"}, "Invalid syntax. Invalid argument provided.", 0x05},
      {{"-P", "--dir", "RX"}, "The valid values are 'rx' or 'tx'.", 0x06},
  };
  Sim({"log", "on"});
  for (const auto& c : kCases) {
    std::string words;
    for (const auto& w : c.Words) words += w + " ";
    SCOPED_TRACE(words);
    E2eResult r = Cnt(kNewest, c.Words);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
  }
  EXPECT_EQ(std::string::npos, box.RunSim({"log", "show"}).Out.find("type=0x0015")) << "a request was sent";

  E2eResult help = Cnt(kNewest, {"-h"});
  EXPECT_EQ(0, help.ExitStatus);
  EXPECT_NE(std::string::npos, help.Out.find("     counters -P | --port [--dir <rx/tx>]\n")) << help.Out;
  EXPECT_NE(std::string::npos, help.Out.find("   EXAMPLES :\n     To display the PCIe counters\n         counters -p\n"))
      << help.Out;
  EXPECT_NE(std::string::npos, help.Out.find("     To display the L2 counters\n         counters --l2\n")) << help.Out;
}

// Each view on the screen and as its JSON object: the same rows, labels as the firmware's
// tables name them, optional blocks by family.
TEST_F(Counters, ViewsOnScreenAndInJson) {
  const struct {
    std::string Device;
    std::vector<std::string> Words;
    const char* Object;
    size_t Rows;
    std::vector<std::string> Present, Absent;
  } kCases[] = {
      // 32 extended rows, the adaptive QoS rows (4 classes reported), 24 PFC timing rows.
      {kNewest, {"-P"}, "Tx Port Statistics", 32 + 3 + 1 + 4 * 4 + 24,
       {"Tx pfc pri7 transitions", "Tx RoCE Enabled COS3", "PFC weighted time duration for pri7 (ns)"}, {}},
      {kNewest, {"-P", "--dir", "rx"}, "Rx Port Statistics", 61 + 3 + 2 + 6 * 4 + 24,
       {"Continuous roce pause events", "FEC symbol errors", "Rx PFC Enabled COS3", "Rx In-Use Memory COS3 (KiB)"},
       {"Rx Reserved memory COS4 (KiB)"}},
      {kOldest, {"-P", "--dir", "tx"}, "Tx Port Statistics", 32, {"Tx byte count on cos0"},
       {"Cell size (bytes)", "PFC min time duration for pri0 (ns)"}},
      {kNewest, {"-r"}, "RoCE Statistics", 46 + 35 + 10, {"Xp rq overflow error", "Rx dcn cnp packets ignored"}, {}},
      {kNewest, {"--l2"}, "L2 Statistics", 10 + 15, {"Clear sequence", "Tx bytes for broadcast"}, {}},
      {kOldest, {"--l2"}, "L2 Statistics", 10, {"Rx bytes for unicast"}, {"Rx TPA events"}},
      {kNewest, {"-p"}, "PCIe Counters", 97, {"Read latency all normal count value"}, {}},
      {kOldest, {"-p"}, "PCIe Counters", 12, {"Recovery Histogram"}, {"No of posted packets sent to the PCI-e"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Device + " " + c.Words[0] + " " + c.Object);
    E2eResult text = Cnt(c.Device, c.Words);
    ASSERT_EQ(0, text.ExitStatus) << All(text);
    EXPECT_EQ(c.Rows, Rows(text.Out)) << text.Out;
    E2eResult json = Cnt(c.Device, c.Words, true);
    ASSERT_EQ(0, json.ExitStatus) << All(json);
    const nlohmann::json object = Collection(json, c.Object);
    ASSERT_TRUE(object.is_object()) << json.Out;
    EXPECT_EQ(c.Rows, object.size()) << json.Out;
    const bool pcie = std::string(c.Object) == "PCIe Counters";
    for (const std::string& label : c.Present) {
      EXPECT_NE("(none)", Row(text.Out, label)) << label;
      // The PCIe keys are the labels as padded on the screen.
      const std::string key = pcie ? label + std::string(60 - label.size(), ' ') : label;
      EXPECT_TRUE(object.contains(key)) << key;
    }
    for (const std::string& label : c.Absent) EXPECT_EQ(std::string::npos, All(text).find(label)) << label;
  }
}

TEST_F(Counters, ScreenAndJsonDifferWhereTheLabelsDo) {
  E2eResult text = Cnt(kNewest, {"-P", "--dir", "rx"});
  // The screen keeps the block's order of names, not of offsets.
  EXPECT_LT(text.Out.find("Resume pause events"), text.Out.find("Continuous pause events")) << text.Out;
  text = Cnt(kNewest, {"-P"});
  EXPECT_NE("(none)", Row(text.Out, "Tx total memory available(KiB)")) << text.Out;
  EXPECT_TRUE(Collection(Cnt(kNewest, {"-P"}, true), "Tx Port Statistics").contains("Tx total memory available (KiB)"));
}

// Counters grow between two runs; a clear makes the next read start from zero.
TEST_F(Counters, CountersMoveAndClearToZero) {
  const std::string label = "Tx packets on cos0";
  const uint64_t first = std::stoull(Row(Cnt(kNewest, {"-P"}).Out, label));
  const uint64_t second = std::stoull(Row(Cnt(kNewest, {"-P"}).Out, label));
  EXPECT_GT(first, 0u);
  EXPECT_GT(second, first);

  E2eResult clear = Cnt(kNewest, {"-c"});
  ASSERT_EQ(0, clear.ExitStatus) << All(clear);
  EXPECT_NE(std::string::npos, clear.Out.find("Clearing port counters...\nPort counters cleared successfully.\n"));
  E2eResult after = Cnt(kNewest, {"-P", "--dir", "rx"});
  EXPECT_EQ("0", Row(after.Out, "Rx packets cos0")) << after.Out;
  EXPECT_EQ("0", Row(after.Out, "Total number of received bits")) << after.Out;
  EXPECT_EQ("1", Row(Cnt(kNewest, {"--l2"}).Out, "Clear sequence"));
  // The other port of the adapter keeps its counts.
  EXPECT_NE("0", Row(Cnt("2", {"-P"}).Out, label));
}

// A refusal on a shared port keeps its explanation; a firmware without the request says so
// instead of blaming the port; other failures are plain.
TEST_F(Counters, ClearFailuresAreToldApart) {
  const struct {
    const char* Name;
    std::vector<std::vector<std::string>> Setup;
    const char* Message;
    int Exit;
  } kCases[] = {
      {"NIC partitioning", {{"set", "adapter0", "opt.157.1.0.0.0.0=5:02:00"}},
       "1. The port is in shared mode i.e. NPAR is enabled or in multihost mode.", 0x0F},
      {"virtual functions",
       {{"set", "adapter0", "opt.401.0.0.0.0.0=1:01:00", "opt.404.1.0.0.0.0=8:08:00"}},
       "2. Active VFs are configured for the respective port.", 0x0F},
      {"request unknown to the firmware",
       {{"fault", "add", "adapter=adapter0", "request=0x0025", "action=fw_error", "error_code=0xffff"}},
       "the active firmware does not support clearing them.", 0x10},
      {"other firmware failure",
       {{"fault", "add", "adapter=adapter0", "request=0x0025", "action=fw_error", "error_code=0x2"}},
       "Failed to clear counters.", 0x08},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    Sim({"create"});
    for (const auto& words : c.Setup) Sim(words);
    E2eResult r = Cnt(kNewest, {"--clear"});
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_EQ(std::string::npos, All(r).find("cleared successfully")) << All(r);
  }
}

// A request whose carrying method is missing never reaches the firmware: the fallback sends it
// once, and the counters are cleared once.
TEST_F(Counters, ClearThroughTheFallbackClearsOnce) {
  auto clears = [&] {
    std::ifstream in(box.SimDir + "/adapter0.state");
    for (std::string line; std::getline(in, line);)
      if (line.rfind("table.port_stats.0.clears=", 0) == 0) return line.substr(line.find('=') + 1);
    return std::string("0");
  };
  const std::string before = clears();
  Sim({"fault", "add", "adapter=adapter0", "request=0x0025", "when=nth", "n=1", "action=missing"});
  E2eResult r = Cnt(kNewest, {"--clear"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(std::stoul(before, nullptr, 16) + 1, std::stoul(clears(), nullptr, 16)) << before << " -> " << clears();
}

// Optional blocks the function or port does not offer are left out without a word; the
// adaptive QoS request is not even sent.
TEST_F(Counters, BlocksOffByCapabilityAreLeftOut) {
  Sim({"set", "adapter0", "table.func_stats.0.adaptive_qos=0", "table.port.0.phy_caps=0x804"});
  Sim({"log", "on"});
  E2eResult r = Cnt(kNewest, {"-P"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(32u, Rows(r.Out)) << r.Out;
  EXPECT_EQ("", r.Err);
  const std::string log = box.RunSim({"log", "show"}).Out;
  EXPECT_EQ(std::string::npos, log.find("type=0x0265")) << log;
  EXPECT_EQ(std::string::npos, log.find("type=0x00ba")) << log;
}

TEST_F(Counters, FailedQueriesAreReportedNotShownAsZeros) {
  const struct {
    const char* Request;
    std::vector<std::string> Words;
    const char* Message;
    int Exit;
    size_t Rows;
  } kCases[] = {
      {"0x00b4", {"-P"}, "Failed to get the Tx port stats.", 0x0C, 0},
      {"0x00b4", {"-P", "--dir", "rx"}, "Failed to get the Rx port stats.", 0x0B, 0},
      {"0x0204", {"-p"}, "Get PcieCounters not successful", 0x07, 0},
      {"0x00e7", {"-r"}, "Failed to get the RoCE stats.", 0x0A, 0},
      // The RoCE rows already shown stay.
      {"0x0018", {"-r"}, "Failed to get the RoCE stats.", 0x0A, 46 + 35},
      {"0x0198", {"--l2"}, "Failed to get the L2 stats.", 0x0D, 10},
      // An optional block that fails leaves its rows out; the view still succeeds.
      {"0x0265", {"-P"}, nullptr, 0, 32 + 24},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.Request) + " " + c.Words[0]);
    Sim({"fault", "clear"});
    Sim({"fault", "add", "adapter=adapter0", std::string("request=") + c.Request, "action=fw_error", "error_code=0x2"});
    E2eResult r = Cnt(kNewest, c.Words);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_EQ(c.Rows, Rows(r.Out)) << r.Out;
    if (c.Message) {
      EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    }
  }
}

// -V decodes the histogram bytes, least significant first, each histogram numbered from 0.
TEST_F(Counters, PcieHistogramsDecoded) {
  Sim({"set", "adapter0", "table.pcie.0.ltssm_low=0x3fff01", "table.pcie.0.ltssm_high=0x20",
       "table.pcie.0.recovery=0xe0"});
  E2eResult r = Cnt(kNewest, {"-p", "-V"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("0X3FFF01", Row(r.Out, "LTSSM Histogram (Low 8 Bytes)"));
  EXPECT_NE(std::string::npos,
            r.Out.find("LTSSM Histogram Decoding (Low 8 Bytes) :\n    LTSSM_HIST_0 : L0\n    LTSSM_HIST_1 : "
                       "end_of_table\n    LTSSM_HIST_2 : 0X3F\n    LTSSM_HIST_3 : Rx L0s and Tx L0\n"))
      << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("LTSSM Histogram Decoding (High 8 Bytes) :\n    LTSSM_HIST_0 : Recovery.RcvrLock\n"));
  EXPECT_NE(std::string::npos, r.Out.find("Recovery Histogram Decoding :\n    RECOV_HIST_0 : Directed speed change\n"));

  const nlohmann::json pcie = Collection(Cnt(kNewest, {"-p", "-V"}, true), "PCIe Counters");
  EXPECT_EQ("0X3F", pcie["LTSSM Histogram Decoding (Low 8 Bytes)"]["LTSSM_HIST_2"]);
  EXPECT_EQ("Directed speed change", pcie["Recovery Histogram Decoding"]["RECOV_HIST_0"]);
  // Without -V there is no decoding.
  EXPECT_EQ(std::string::npos, Cnt(kNewest, {"-p"}).Out.find("LTSSM_HIST_0"));

  // The newest family with a short block filled shows the short view.
  Sim({"set", "adapter0", "table.pcie.0.filled=96"});
  EXPECT_EQ(12u, Rows(Cnt(kNewest, {"-p"}).Out));
}

// A driver without the passthrough method answers the PCIe query through its own method.
TEST_F(Counters, PcieThroughTheDriverMethod) {
  Sim({"set", "adapter0", "missing_methods=KRVN_HwDeviceAccess.QrixPtVb"});
  Sim({"log", "on"});
  E2eResult r = Cnt(kNewest, {"-p"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(97u, Rows(r.Out)) << r.Out;
  EXPECT_NE("0", Row(r.Out, "No of TLP Bytes Transmitted"));
  EXPECT_NE(std::string::npos, box.RunSim({"log", "show"}).Out.find("QueryPcieStats"));

  Sim({"set", "adapter0", "missing_methods=KRVN_HwDeviceAccess.QrixPtVb,KRVN_ExtendedStats.QueryPcieStats"});
  r = Cnt(kNewest, {"-p"});
  EXPECT_EQ(0x07, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Get PcieCounters not successful"));
}

}  // namespace
