// End-to-end tests of the qos command against the default simulated host: -i 1 is adapter0
// port 0 (generation 6: 8 priorities over 4 TCs, PFC on priority 3, a DSCP map, two DCBX
// application entries, pacing), -i 3 adapter1 port 0 (generation 5), -i 9 adapter3 port 0
// (generation 3, the oldest family: no CoSQ options).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

const std::string kGen6 = "1", kGen5 = "3", kGen3 = "9";

class QosCommand : public E2eDefaultHostTest {
 protected:
  E2eResult Qos(const std::vector<std::string>& words, const std::string& device = kGen6, bool json = false) const {
    std::vector<std::string> args = {"-i", device, "qos"};
    if (json) args.insert(args.begin(), "-j");
    args.insert(args.end(), words.begin(), words.end());
    return box.Run(args);
  }
  void Set(const std::vector<std::string>& keys) const {
    std::vector<std::string> args = {"set", "adapter0"};
    args.insert(args.end(), keys.begin(), keys.end());
    Sim(args);
  }
  // The requests of one type adapter0 received since the log was switched on.
  std::vector<std::string> Logged(const std::string& type) const {
    std::vector<std::string> out;
    std::istringstream in(box.RunSim({"log", "show"}).Out);
    for (std::string line; std::getline(in, line);)
      if (line.find("adapter0 ") == 0 && line.find("type=" + type + " ") != std::string::npos)
        out.push_back(line.substr(line.find("req=") + 4));
    return out;
  }
  // The option numbers of the option writes logged, in order.
  std::vector<unsigned> WrittenOptions() const {
    std::vector<unsigned> out;
    for (const std::string& req : Logged("0xfff2")) out.push_back(std::stoul(req.substr(54, 2) + req.substr(52, 2), nullptr, 16));
    return out;
  }
  // The current value of a port option of adapter0 as its state file holds it ("bits:hex").
  std::string Option(unsigned number, unsigned port = 0) const {
    std::ifstream in(box.SimDir + "/adapter0.state");
    const std::string key = "opt." + std::to_string(number) + ".1." + std::to_string(port) + ".0.0.0=";
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key, 0) == 0) return line.substr(key.size(), line.rfind(':') - key.size());
    return "(none)";
  }
  static bool Exit(const E2eResult& r, const std::string& status) {
    return r.ExitStatus != 0 && All(r).find("EXIT CODE : " + status) != std::string::npos;
  }
};

TEST_F(QosCommand, WordCountAndCombinationRules) {
  const char* kInvalid = "Command 'qos' has invalid syntax.";
  const struct {
    std::vector<std::string> Words;
    const char* Message;  // null: the command runs
    const char* Status;
  } kCases[] = {
      {{"--ets", "--show"}, nullptr, nullptr},
      {{"--ets", "--show", "-p"}, kInvalid, "0C00B001"},
      {{"--ets"}, kInvalid, "0C00B001"},
      {{"--dscp2prio"}, nullptr, nullptr},
      {{"--dscp2prio", "--ets"}, kInvalid, "0C00B001"},
      {{"--dscp2prio", "--help"}, kInvalid, "0C00B001"},
      {{"--ingress", "--cosq", "--show"}, nullptr, nullptr},
      {{"--ingress", "--cosq", "--show", "-p"}, nullptr, nullptr},
      {{"--ingress", "--cosq", "--show", "--port", "1"}, kInvalid, "0C00B001"},
      {{"--ingress", "--show"}, kInvalid, "0C00B001"},
      {{"--ingress", "--cosq"}, kInvalid, "0C00B001"},
      {{"--ingress", "--cosq", "--show", "--set"}, kInvalid, "0C00B001"},
      {{"--ingress", "--cosq", "--show", "--state", "1"}, kInvalid, "0C00B001"},
      {{"--egress", "--cosq", "--set", "--mode", "3"}, kInvalid, "0C00B001"},
      {{"--ingress", "--cosq", "--set"},
       "Invalid user input. Please specify atleast one optional parameter \"--state\" or \"--mode\".", "0C00B068"},
      {{"--ingress", "--cosq", "--set", "--state", "256"},
       "Invalid cosq state. Max 8 traffic classes can be configured. The valid range is from 0 to 255.", "0C00B066"},
      {{"--ingress", "--cosq", "--set", "--mode", "256"}, "Invalid cosq mode. The valid range is from 0 to 255.",
       "0C00B067"},
      {{"-g"}, kInvalid, "0C00B001"},
      {{"-g", "--show"}, nullptr, nullptr},
      {{"-g", "--show", "--max", "3"}, kInvalid, "0C00B001"},
      {{}, "No command options specified.", nullptr},
  };
  Sim({"log", "on"});
  for (const auto& c : kCases) {
    std::string words;
    for (const auto& w : c.Words) words += w + " ";
    SCOPED_TRACE(words);
    E2eResult r = Qos(c.Words);
    if (c.Message == nullptr) {
      EXPECT_EQ(0, r.ExitStatus) << All(r);
      continue;
    }
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    if (c.Status != nullptr) {
      EXPECT_TRUE(Exit(r, c.Status)) << All(r);
    }
    // The invalid-syntax report carries the help text.
    if (c.Message == kInvalid) {
      EXPECT_NE(std::string::npos, r.Out.find("qos <-E|--ets> --show")) << r.Out;
    }
  }
  EXPECT_TRUE(Logged("0x0089").empty()) << "an ingress CoSQ set was sent";
  // Options of newer families are not there on older ones.
  EXPECT_NE(0, Qos({"--ingress", "--cosq", "--show"}, kGen3).ExitStatus);
  EXPECT_NE(0, Qos({"-g", "--show"}, kGen5).ExitStatus);
  EXPECT_EQ(0, Qos({"--ingress", "--cosq", "--show"}, kGen5).ExitStatus);
}

TEST_F(QosCommand, DcbDisplayOfTheDefaultHost) {
  E2eResult r = Qos({"--ets", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const char* kLines[] = {
      "IEEE 8021QAZ ETS Configuration TLV:\n"
      "\t PRIO_MAP: 0:0 1:0 2:0 3:1 4:2 5:2 6:3 7:3 \n"
      "\t TC Bandwidth: 10% 50% 20% 20% \n"
      "\t TSA_MAP: 0:ets 1:ets 2:ets 3:ets \n"
      "IEEE 8021QAZ PFC TLV:\n"
      "\t PFC enabled: 3 \n"
      "IEEE 8021QAZ APP TLV:\n"
      "\t APP#0:\n\t  Priority: 3\n\t  Sel: 5\n\t  DSCP: 24\n \n",
      "\t APP#4:\n\t  Priority: 3\n\t  Sel: 3\n\t  UDP or DCCP: 4791\n \n"
      "\t APP#5:\n\t  Priority: 3\n\t  Sel: 1\n\t  Ethertype: 0x8915\n \n"
      "TC Rate Limit: 100% 100% 100% 50% 0% 0% 0% 0% \n",
  };
  for (const char* text : kLines) EXPECT_NE(std::string::npos, r.Out.find(text)) << r.Out;

  r = Qos({"--ets", "--show"}, kGen6, true);
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const auto getqos = Collections(r)["getqos"];
  EXPECT_EQ("0:0 1:0 2:0 3:1 4:2 5:2 6:3 7:3 ", getqos["IEEE 8021QAZ ETS Configuration TLV"]["PRIO_MAP"]);
  EXPECT_EQ("0:ets 1:ets 2:ets 3:ets ", getqos["IEEE 8021QAZ ETS Configuration TLV"]["TSA_MAP"]);
  EXPECT_EQ("3 ", getqos["IEEE 8021QAZ PFC TLV"]["PFC enabled"]);
  EXPECT_EQ("100% 100% 100% 50% 0% 0% 0% 0% ", getqos["TC Rate Limit"]);
}

TEST_F(QosCommand, DcbDisplayEdgeCases) {
  // No bandwidth, no PFC, a strict queue, an application of an unknown selector, and a DCBX
  // table announcing more entries than its buffer holds.
  std::vector<std::string> keys = {"table.qos.0.pfc=0", "table.qos.0.bw1_tsa=0", "table.qos.0.dcbx_count=20"};
  for (int k = 0; k < 4; ++k) keys.push_back("table.qos.0.bw" + std::to_string(k) + "_weight=0");
  for (int i = 2; i < 10; ++i) {
    const std::string row = "table.qos_app_p0." + std::to_string(i) + ".";
    keys.insert(keys.end(), {row + "protocol=" + std::to_string(100 + i), row + "selector=7", row + "priority=1"});
  }
  keys.push_back("table.qos_app_p0.rows=10");
  Set(keys);
  E2eResult r = Qos({"--ets", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("\t PFC enabled: none\n")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("\t TC Bandwidth: 0% 0% 0% 0% \n")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("\t TSA_MAP: 0:ets 1:strict 2:ets 3:ets \n")) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("TC Rate Limit")) << r.Out;
  // Four DSCP entries, then eight of the DCBX table: the buffer's capacity.
  EXPECT_NE(std::string::npos, r.Out.find("\t APP#11:\n\t  Priority: 1\n\t  Sel: 7\n \n")) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("APP#12")) << r.Out;
}

TEST_F(QosCommand, QueryFailures) {
  Sim({"fault", "add", "adapter=adapter0", "request=0x0035", "when=every", "action=fw_error", "error_code=0x2"});
  E2eResult r = Qos({"--ets", "--show"});
  EXPECT_TRUE(Exit(r, "0C00B016")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("getqos command failed.")) << All(r);
  r = Qos({"--dscp2prio"});
  EXPECT_TRUE(Exit(r, "0C00B03D")) << All(r);
  Sim({"fault", "clear"});
  // The rate limit needs two more queries.
  Sim({"fault", "add", "adapter=adapter0", "request=0x0037", "when=nth", "n=2", "action=fw_error", "error_code=0x2"});
  r = Qos({"--ets", "--show"});
  EXPECT_TRUE(Exit(r, "0C00B016")) << All(r);
  Sim({"fault", "clear"});
  // Without DSCP and DCBX entries there is no mapping to show.
  for (const char* type : {"request=0x003c", "request=0x00cb"})
    Sim({"fault", "add", "adapter=adapter0", type, "when=every", "action=fw_error", "error_code=0x2"});
  r = Qos({"--dscp2prio"});
  EXPECT_TRUE(Exit(r, "0C00B03C")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("DSCP to priority mapping not found.")) << All(r);
}

TEST_F(QosCommand, DscpToPriorityAsTextAndJson) {
  E2eResult r = Qos({"--dscp2prio"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos,
            r.Out.find("dscp2prio mapping:\n\t  priority:3 dscp:24,26\n\t  priority:5 dscp:46\n\t  priority:6 dscp:48"))
      << r.Out;
  r = Qos({"--dscp2prio"}, kGen6, true);
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const auto list = Collections(r)["dscp2prio"];
  ASSERT_EQ(3u, list.size()) << list.dump();
  // Each priority carries its DSCP values.
  EXPECT_EQ("24, 26", list[0]["priority 3 dscp"]["dscp"]) << list.dump();
  EXPECT_EQ("48", list[2]["priority 6 dscp"]["dscp"]) << list.dump();
}

TEST_F(QosCommand, CosqShowAtRunTimeAndPersistent) {
  Set({"table.qos.0.rx_state=0x3", "table.qos.0.rx_mode=0x2"});
  E2eResult r = Qos({"--ingress", "--cosq", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos,
            r.Out.find("\nReceive side CoSQ Information :\n\nTC   State      Mode      \n**   ******     *****     \n"
                       " 0   Enabled    Lossy     \n 1   Enabled    Lossless  \n 2   Disabled   Lossy     \n"))
      << r.Out;
  r = Qos({"--ingress", "--cosq", "--show"}, kGen6, true);
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("Lossless", Collections(r)["ingress"][1]["TC-1"]["Mode"]) << r.Out;
  r = Qos({"--egress", "--cosq", "--show", "-p"}, kGen6, true);
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const auto egress = Collections(r)["egress"];
  ASSERT_EQ(8u, egress.size()) << egress.dump();
  EXPECT_EQ("Enabled", egress[3]["TC-3"]["State"]);
  EXPECT_EQ("Disabled", egress[4]["TC-4"]["State"]);
  EXPECT_FALSE(egress[0]["TC-0"].contains("Mode"));
  Sim({"fault", "add", "adapter=adapter0", "request=0x0088", "when=every", "action=fw_error", "error_code=0xffff"});
  r = Qos({"--ingress", "--cosq", "--show"});
  EXPECT_TRUE(Exit(r, "0C00B06F")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Query ingressqos does not support by active firmware.")) << All(r);
}

TEST_F(QosCommand, CosqSetAtRunTimeFollowsTheFirmwaresRules) {
  Sim({"log", "on"});
  // Four configurable queues: any class from 4 up is refused before anything is sent, TCs 5-7
  // without TC 4 too.
  for (const char* state : {"31", "224"}) {
    E2eResult r = Qos({"--ingress", "--cosq", "--set", "--state", state});
    EXPECT_TRUE(Exit(r, "0C00B079")) << All(r);
    EXPECT_NE(std::string::npos, All(r).find("Failed to configure CoSQ. Because trying to configure more than hardware "
                                            "supported traffic classes.")) << All(r);
  }
  EXPECT_TRUE(Logged("0x0089").empty());
  E2eResult r = Qos({"--ingress", "--cosq", "--set", "--state", "15", "--mode", "16"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("ingressqos parameters configured successfully")) << r.Out;
  ASSERT_EQ(1u, Logged("0x0089").size());
  EXPECT_EQ("030000000f10", Logged("0x0089")[0].substr(32, 12));
  EXPECT_NE(std::string::npos, Qos({"--ingress", "--cosq", "--show"}).Out.find(" 4   Disabled   Lossless  \n"));

  const struct {
    std::vector<std::string> Words;
    std::vector<std::string> Keys;
    const char* Status;
    const char* Message;
  } kRefusals[] = {
      {{"--state", "15"}, {"table.qos.0.interfaces_up=1"}, "0C00B07A", "Cannot configure TCs with interfaces up."},
      {{"--state", "1"}, {}, "0C00B07B", "If RoCE is enabled the minimum is 3 TC's else the minimum is the one."},
      {{"--state", "13"}, {}, "0C00B07D", "Configured TCs are not contiguous."},
      {{"--state", "7"}, {}, "0C00B07E", "Cannot configure TC that has a priority mapping."},
      {{"--state", "7"}, {"table.qos.0.pfc=0xc0"}, "0C00B07F", "Cannot configure TC that has a priority with pfc enabled."},
      {{"--mode", "1"}, {}, "0C00B080", "A maximum of 4 TCs can be configured as lossless."},
      {{"--mode", "250"}, {}, "0C00B081", "Cannot configure more than 4 lossless TCs."},
  };
  for (const auto& c : kRefusals) {
    SCOPED_TRACE(c.Status);
    if (!c.Keys.empty()) Set(c.Keys);
    std::vector<std::string> words = {"--ingress", "--cosq", "--set"};
    words.insert(words.end(), c.Words.begin(), c.Words.end());
    r = Qos(words);
    EXPECT_TRUE(Exit(r, c.Status)) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    if (!c.Keys.empty()) Set({"table.qos.0.interfaces_up=0", "table.qos.0.pfc=0x8"});
  }
  // Egress: the same rules, its own codes; other failures are plain failures.
  r = Qos({"--egress", "--cosq", "--set", "--state", "13"});
  EXPECT_TRUE(Exit(r, "0C00B07D")) << All(r);
  Sim({"fault", "add", "adapter=adapter0", "request=0x008b", "when=every", "action=transport", "status=7"});
  r = Qos({"--egress", "--cosq", "--set", "--state", "15"});
  EXPECT_TRUE(Exit(r, "0C00B076")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Failed to set egressqos parameters.")) << All(r);
}

TEST_F(QosCommand, PersistentSetWritesTheOptionsAndPutsThemBackOnFailure) {
  Sim({"log", "on"});
  E2eResult r = Qos({"--ingress", "--cosq", "--set", "--state", "15", "--mode", "16", "-p"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("ingressqos parameters saved successfully. This configuration will be applied "
                                          "across the device.\nPlease reboot the host or power cycling the system for "
                                          "changes to take effect.")) << r.Out;
  EXPECT_EQ((std::vector<unsigned>{821, 847, 848}), WrittenOptions());
  EXPECT_EQ(1u, Logged("0xfff0").size()) << "one flush";
  EXPECT_EQ("8:10", Option(847));
  EXPECT_EQ("1:01", Option(848));
  Sim({"log", "clear"});
  ASSERT_EQ(0, Qos({"--ingress", "--cosq", "--set", "--state", "7", "-p"}).ExitStatus);
  EXPECT_EQ((std::vector<unsigned>{821}), WrittenOptions()) << "no mode: option 848 stays";
  Sim({"log", "clear"});
  ASSERT_EQ(0, Qos({"--egress", "--cosq", "--set", "--state", "3", "-p"}).ExitStatus);
  EXPECT_EQ((std::vector<unsigned>{822}), WrittenOptions());
  EXPECT_EQ("8:03", Option(822));
  r = Qos({"--ingress", "--cosq", "--show", "-p"});
  EXPECT_NE(std::string::npos, r.Out.find(" 2   Enabled    Lossy     \n 3   Disabled   Lossy     \n 4   Disabled   Lossless  "))
      << r.Out;

  // The second write fails: the first one is put back, the NVM copy keeps the old settings.
  Sim({"fault", "add", "adapter=adapter0", "request=0xfff2", "when=nth", "n=2", "action=fw_error", "error_code=0x2"});
  r = Qos({"--ingress", "--cosq", "--set", "--state", "3", "--mode", "2", "-p"});
  EXPECT_TRUE(Exit(r, "0C00B070")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Failed to persistent the ingressqos feature configuration.")) << All(r);
  EXPECT_EQ("8:07", Option(821));
  EXPECT_EQ("8:10", Option(847));
}

TEST_F(QosCommand, TimedTxPacingProfile) {
  E2eResult r = Qos({"-g", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Active timed tx pacing rate profile : 50 Gbps")) << r.Out;
  Set({"table.qos.0.pacing_profile=0"});
  r = Qos({"--timed_tx_pacing_rate_profile", "--show"}, kGen6, true);
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("60 Mbps", Collections(r)["Tx-Pacing-Rate-Profile"][0]["Active timed tx pacing rate profile"]) << r.Out;
  Set({"table.qos.0.pacing_profile=7"});
  EXPECT_NE(std::string::npos, Qos({"-g", "--show"}).Out.find(": Not applicable"));
  Set({"table.qos.0.pacing_capable=0"});
  r = Qos({"-g", "--show"});
  EXPECT_TRUE(Exit(r, "0C00B013")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Timed tx pacing rate profile does not support on this hardware.")) << All(r);
}

}  // namespace
