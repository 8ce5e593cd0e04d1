// End-to-end tests of the timesync command against the default simulated host: -i 1 is adapter0
// (generation 6, SyncE, two PFs: PF 0 with VFs from 0x80, four active, PF 1 with VFs from 0x90,
// two active), -i 3 adapter1 (generation 5, no SyncE), -i 9 adapter3 (generation 3, no PTP
// extended parameters).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

const std::string kGen6 = "1", kGen5 = "3", kGen3 = "9";

class TimesyncCommand : public E2eDefaultHostTest {
 protected:
  E2eResult Timesync(const std::string& words, const std::string& device = kGen6, bool json = false) const {
    std::vector<std::string> all;
    if (json) all.push_back("-j");
    all.insert(all.end(), {"-i", device, "timesync"});
    std::istringstream in(words);
    for (std::string w; in >> w;) all.push_back(w);
    return box.Run(all);
  }
  static bool Has(const E2eResult& r, const std::string& text) { return All(r).find(text) != std::string::npos; }
  static bool Exit(const E2eResult& r, const std::string& code) { return r.ExitStatus != 0 && Has(r, "EXIT CODE : " + code); }
  // The hex bytes of the requests of one type adapter0 received since the log was switched on.
  std::vector<std::string> Logged(const std::string& type) const {
    std::vector<std::string> out;
    std::istringstream in(box.RunSim({"log", "show"}).Out);
    for (std::string line; std::getline(in, line);)
      if (line.find("adapter0 ") == 0 && line.find("type=" + type) != std::string::npos)
        out.push_back(line.substr(line.find("req=") + 4));
    return out;
  }
  static unsigned Le(const std::string& hex, size_t offset, size_t width) {
    unsigned v = 0;
    for (size_t i = 0; i < width; ++i) v |= std::stoul(hex.substr(2 * (offset + i), 2), nullptr, 16) << (8 * i);
    return v;
  }
  // The value of a "   <label padded> : value" row of the PTP view, or "(none)".
  static std::string PtpRow(const E2eResult& r, const std::string& label) {
    std::istringstream in(r.Out);
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, 3 + label.size(), "   " + label) == 0 && line.size() > 48 && line[3 + label.size()] == ' ')
        return line.substr(48);
    return "(none)";
  }
};

TEST_F(TimesyncCommand, ValidationRefusesBeforeAnythingIsSent) {
  const struct {
    const char* Words;
    const char* Message;
    const char* Exit;
  } kCases[] = {
      {"--show", "timesync command has invalid syntax.", "0C011001"},
      {"--dutycycle --period 100", "timesync command has invalid syntax.", "0C011001"},
      {"--dutycycle --period 1e3 --up 100", "Invalid '--period' value. Value must be an integer and units should be in nanoseconds.", "0C011002"},
      {"--dutycycle --period 100 --up 5ns", "Invalid '--up' value. Value must be an integer", "0C011003"},
      {"--dutycycle --period 4294967296 --up 1", "Invalid '--period' value. The valid range is from 0 to 4294967295", "0C011002"},
      {"--dutycycle --period 4294967295 --up 99999999999", "Invalid '--up' value. The valid range", "0C011003"},
      {"--dutycycle --period 50 --up 100", "Invalid configuration. '--period' value should be larger than 'up' value.", "0C011004"},
      {"--dll -s 5 -q 0", "Invalid '-source' value. Value must be an integer and the valid range is from 0 to 4.", "0C011005"},
      {"--dll -s 0 -q 4", "Invalid '-frequency' value.", "0C011006"},
      {"--dll -s 0", "timesync command has invalid syntax.", "0C011001"},
      {"--ptp --show --set", "timesync command has invalid syntax.", "0C011001"},
      // --show takes no other word, so it meets --set only as invalid syntax.
      {"--ptp --set --show -p 1", "timesync command has invalid syntax.", "0C011001"},
      {"--ptp -p 1", "At lease one of Operations needs to be set", "0C011008"},
      {"--ptp --set -P 1 -V 2", "timesync command has invalid syntax.", "0C011001"},
      {"--ptp --set -p 10000", "Function ID must be less than 0x10000.", "0C011009"},
      {"--ptp --set -p 1 -V 2", "Primary PF ID with Secondary VF ID combination is not valid.", "0C01100A"},
      {"--synce --show --set -Q 25MHz", "timesync command has invalid syntax.", "0C011001"},
      {"--synce --set", "timesync command has invalid syntax.", "0C011001"},
      {"--tsio -t 4 -u none --state 1", "Invalid value. '--tsio_function_pin' should in between 0 to 3.", "0C01100C"},
      {"--tsio -u none --state 1", "Invalid syntax. '--tsio_function_pin' is a mandatory argument.", "0C01100D"},
      {"--tsio -t 1 --state 1", "Invalid syntax. '--pin_usage_string' is a mandatory argument.", "0C01100E"},
      {"--tsio -t 1 -u none", "Invalid syntax. '--state' is a mandatory argument.", "0C01100F"},
      // A word that names no usage is refused instead of turning the pin's function off.
      {"--tsio -t 1 -u PPS_OUT --state 1", "Invalid value for '--pin_usage_string'.", "0C011010"},
      {"--tsio -t 1 -u ppsout --state 1", "\"synce_secondary_clock_out\"", "0C011010"},
  };
  Sim({"log", "on"});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Words);
    E2eResult r = Timesync(c.Words);
    EXPECT_TRUE(Has(r, c.Message)) << All(r);
    EXPECT_TRUE(Exit(r, c.Exit)) << All(r);
  }
  for (const char* type : {"0x019e", "0x019d", "0x01a0", "0x01ab"}) EXPECT_TRUE(Logged(type).empty()) << type;
  E2eResult r = Timesync("--synce");
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(r.Out.find_first_not_of(" \n") == std::string::npos) << "prints nothing: " << r.Out;
  EXPECT_TRUE(Has(Timesync("--help"), "timesync <--tsio> --show"));
}

TEST_F(TimesyncCommand, DutyCycleAndDllRequests) {
  Sim({"log", "on"});
  E2eResult r = Timesync("--dutycycle --period 100 --up 100");
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r, "Command Executed Successfully"));
  r = Timesync("-d --period 4294967295 --up 7");
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  r = Timesync("--dll -s 4 -q 3", kGen5);
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  const std::vector<std::string> sent = Logged("0x019e");
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(0x18u, Le(sent[0], 16, 2));
  EXPECT_EQ(100u, Le(sent[0], 24, 4));
  EXPECT_EQ(100u, Le(sent[0], 28, 4));
  EXPECT_EQ(4294967295u, Le(sent[1], 24, 4));
  EXPECT_EQ(7u, Le(sent[1], 28, 4));

  r = Timesync("--dll -s 1 -q 1", kGen3);
  EXPECT_TRUE(Has(r, "'--dll' command doesn't support on this hardware")) << All(r);
  EXPECT_TRUE(Exit(r, "0C011014"));

  Sim({"fault", "add", "adapter=adapter0", "request=0x019e", "when=every", "action=fw_error", "error_code=0x2"});
  r = Timesync("-d --period 10 --up 5");
  EXPECT_TRUE(Has(r, "Failed to configure duty cycle on tsio outgoing signal")) << All(r);
  EXPECT_TRUE(Exit(r, "0C011013"));
  r = Timesync("--dll -s 1 -q 1");
  EXPECT_TRUE(Has(r, "Failed to configure dll source for PHC.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C011015"));
}

TEST_F(TimesyncCommand, PtpRolesAreDecodedIntoPfsAndVfs) {
  E2eResult r = Timesync("--ptp --show");
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r, "PTP Extended Parameters Information:"));
  EXPECT_EQ("0", PtpRow(r, "PHC master PF"));
  EXPECT_EQ("1", PtpRow(r, "PHC secondary PF"));
  EXPECT_EQ("1 (Belongs to PF 0)", PtpRow(r, "Last non primary/secondary VF"));
  EXPECT_EQ("Not Available", PtpRow(r, "Second Last non primary/secondary function"));
  EXPECT_NE("Not Available", PtpRow(r, "Failover Timestamp"));
  EXPECT_EQ("1", PtpRow(r, "Failed over from master PF"));

  // Ids: a PF is its number + 1, a VF its PF's first VF id + the VF number.
  const struct {
    const char* Words;
    unsigned Enables, Primary, Secondary;
  } kSets[] = {
      {"--ptp --set -p 1", 0x1, 0x02, 0xFFFF},
      {"--ptp --set -p 0 -v 3", 0x1, 0x83, 0xFFFF},
      {"--ptp --set -p 1 -v 1 -P 0 -V 0", 0x3, 0x91, 0x80},
      {"--ptp --set -p 0 -P 1", 0x3, 0x01, 0x02},
  };
  Sim({"log", "on"});
  for (const auto& s : kSets) {
    r = Timesync(s.Words);
    EXPECT_TRUE(Has(r, "PTP Extended parameters set succeed")) << s.Words << All(r);
  }
  const std::vector<std::string> sent = Logged("0x01a0");
  ASSERT_EQ(std::size(kSets), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(kSets[i].Words);
    EXPECT_EQ(kSets[i].Enables, Le(sent[i], 16, 2));
    EXPECT_EQ(kSets[i].Primary, Le(sent[i], 18, 2));
    if (kSets[i].Enables & 2) {
      EXPECT_EQ(kSets[i].Secondary, Le(sent[i], 20, 2));
    }
  }
  // The replaced functions moved into the history; ids at 0x90 and above decode to PF 1.
  Timesync("--ptp --set -p 1 -v 1");
  r = Timesync("--ptp --show");
  EXPECT_EQ("1 (Belongs to PF 1)", PtpRow(r, "PHC master VF"));
  EXPECT_EQ("0", PtpRow(r, "Last non primary/secondary PF"));
  const nlohmann::json c = Collections(Timesync("--ptp --show", kGen6, true));
  EXPECT_EQ("1 (Belongs to PF 1)", c["ptp"]["PTP Extended Parameters Information"]["PHC master VF"]) << c.dump();
  EXPECT_TRUE(c["ptp"]["PTP Extended Parameters Information"].contains("Failover Timestamp"));
}

TEST_F(TimesyncCommand, PtpRefusals) {
  const struct {
    const char* Device;
    const char* Words;
    const char* Message;
    const char* Exit;
  } kCases[] = {
      {kGen6.c_str(), "--ptp --set -p 2", "Primary PF ID (2) out of range (0 - 1)", "0C011029"},
      {kGen6.c_str(), "--ptp --set -p 0 -P 5", "Secondary PF ID (5) out of range (0 - 1)", "0C011029"},
      {kGen6.c_str(), "--ptp --set -p 0 -v 4", "Primary VF ID (4) out of range (0 = 3)", "0C01102A"},
      {kGen6.c_str(), "--ptp --set -p 0 -v 0 -V 1", "Secondary VF ID (1) without setting valid PF ID", "0C01102A"},
      {kGen3.c_str(), "--ptp --show", "Query ptp extended params does not support on this hardware.", "0C01101B"},
      {kGen3.c_str(), "--ptp --set -p 0", "Query ptp extended params does not support on this hardware.", "0C011017"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Words);
    E2eResult r = Timesync(c.Words, c.Device);
    EXPECT_TRUE(Has(r, c.Message)) << All(r);
    EXPECT_TRUE(Exit(r, c.Exit)) << All(r);
  }
  // A VF range reported near the top of the 16-bit ids gives no id that would wrap.
  Sim({"set", "adapter0", "table.sriov.0.first_vf_id=0xfffd"});
  E2eResult wrap = Timesync("--ptp --set -p 0 -v 3");
  EXPECT_TRUE(Has(wrap, "Primary VF ID (3) out of range")) << All(wrap);
  EXPECT_TRUE(Exit(wrap, "0C01102A"));
  Sim({"set", "adapter0", "table.sriov.0.active_vfs=0"});
  E2eResult r = Timesync("--ptp --set -p 0 -v 0");
  EXPECT_TRUE(Has(r, "Invalid configuration. SRIOV vf's are not configured")) << All(r);
  EXPECT_TRUE(Exit(r, "0C011028"));

  Sim({"fault", "add", "adapter=adapter0", "request=0x01a1", "when=every", "action=fw_error", "error_code=0xffff"});
  Sim({"fault", "add", "adapter=adapter0", "request=0x01a0", "when=every", "action=fw_error", "error_code=0xffff"});
  r = Timesync("--ptp --show");
  EXPECT_TRUE(Has(r, "Query ptp extended params does not support by active firmware.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C01101C"));
  r = Timesync("--ptp --set -p 1");
  EXPECT_TRUE(Has(r, "Configuring ptp extended params does not support by active firmware.")) << All(r);
  EXPECT_NE(0, r.ExitStatus);
  Sim({"fault", "clear"});
  Sim({"fault", "add", "adapter=adapter0", "request=0x01a1", "when=every", "action=fw_error", "error_code=0x2"});
  Sim({"fault", "add", "adapter=adapter0", "request=0x01a0", "when=every", "action=fw_error", "error_code=0x2"});
  EXPECT_TRUE(Exit(Timesync("--ptp --show"), "0C011016"));
  r = Timesync("--ptp --set -p 1");
  EXPECT_TRUE(Has(r, "Failed to set PTP Extended parameters")) << All(r);
  EXPECT_TRUE(Exit(r, "0C011018"));
}

// The adapter's PFs are found by serial number or by PCI bus: a function whose base MAC could
// not be read at discovery still counts with its adapter, and functions of other adapters
// whose reads failed too do not join it.
TEST_F(TimesyncCommand, PfsOfAnAdapterWhoseSerialIsUnreadable) {
  Sim({"fault", "add", "adapter=*", "request=0xfff1", "when=every", "action=fw_error", "error_code=0x2"});
  Sim({"log", "on"});
  E2eResult r = Timesync("--ptp --set -p 1 -v 1");
  EXPECT_TRUE(Has(r, "PTP Extended parameters set succeed")) << All(r);
  const std::vector<std::string> sent = Logged("0x01a0");
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(0x91u, Le(sent[0], 18, 2));
  r = Timesync("--ptp --set -p 2");
  EXPECT_TRUE(Has(r, "Primary PF ID (2) out of range (0 - 1)")) << All(r);
}

TEST_F(TimesyncCommand, SynceShowAndSet) {
  E2eResult r = Timesync("--synce --show");
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r, "Frequency Profile         : 25MHz"));
  EXPECT_TRUE(Has(r, "Primary clock state       : Enabled"));
  EXPECT_TRUE(Has(r, "Secondary clock state     : Disabled"));

  r = Timesync("--synce --set -C enable");
  EXPECT_TRUE(Has(r, "Command Executed Successfully")) << All(r);
  EXPECT_TRUE(Has(Timesync("--synce --show"), "Secondary clock state     : Enabled"));

  const struct {
    const char* Words;
    const char* Message;
    const char* Exit;
  } kRefusals[] = {
      {"--synce --set -Q 10MHz", "Invalid input value for frequency_profile. The valid values are \"25MHz\".", "0C01101D"},
      {"--synce --set -c on", "Invalid input value for primary_clock_state.", "0C011020"},
      {"--synce --set -C yes", "Invalid input value for secondary_clock_state.", "0C011021"},
  };
  for (const auto& c : kRefusals) {
    SCOPED_TRACE(c.Words);
    r = Timesync(c.Words);
    EXPECT_TRUE(Has(r, c.Message)) << All(r);
    EXPECT_TRUE(Exit(r, c.Exit)) << All(r);
  }
  // A clock needs a profile, configured before or in the same command (words in any case).
  Sim({"set", "adapter0", "table.timesync.0.synce_profile=0"});
  r = Timesync("--synce --set -C Enable");
  EXPECT_TRUE(Has(r, "is configured to valid profile before configuring secondary_clock_state.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C011023"));
  EXPECT_TRUE(Exit(Timesync("--synce --set -c DISABLE"), "0C011022"));
  EXPECT_TRUE(Has(Timesync("--synce --show"), "Frequency Profile         : N/A"));
  r = Timesync("--synce --set -Q 25mhz -c DISABLE");
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  r = Timesync("--synce --show");
  EXPECT_TRUE(Has(r, "Frequency Profile         : 25MHz"));
  EXPECT_TRUE(Has(r, "Primary clock state       : Disabled"));

  r = Timesync("--synce --show", kGen5);
  EXPECT_TRUE(Has(r, "Synchronous ethernet does not support on this hardware configuration.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C011024"));
  Sim({"fault", "add", "adapter=adapter0", "request=0x01ab", "when=every", "action=fw_error", "error_code=0x2"});
  EXPECT_TRUE(Exit(Timesync("--synce --set -Q 25MHz"), "0C011012"));
  Sim({"fault", "add", "adapter=adapter0", "request=0x01ac", "when=every", "action=fw_error", "error_code=0x2"});
  EXPECT_TRUE(Exit(Timesync("--synce --show"), "0C011025"));
  EXPECT_TRUE(Exit(Timesync("--synce --set -c enable"), "0C01101F"));
}

TEST_F(TimesyncCommand, TsioPinsShowAndSet) {
  E2eResult r = Timesync("--tsio --show");
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r, "|   PIN   |   STATE   |    USAGE                     |"));
  EXPECT_TRUE(Has(r, "   |    0    | Enable    |    PPS_IN                    |")) << r.Out;
  EXPECT_TRUE(Has(r, "   |    2    | Enable    |    SYNCE_PRIMARY_CLOCK_OUT   |")) << r.Out;
  EXPECT_TRUE(Has(r, "   |    3    | Disable   |    NONE                      |")) << r.Out;

  Sim({"log", "on"});
  r = Timesync("--tsio -t 3 -u synce_secondary_clock_out --state 1");
  EXPECT_TRUE(Has(r, "TSIO pin configured successfully.")) << All(r);
  EXPECT_TRUE(Has(r, "   |    3    | Enable    |    SYNCE_SECONDARY_CLOCK_OUT |")) << r.Out;
  r = Timesync("--tsio -t 0 -u sync_out --state 7");
  EXPECT_TRUE(Has(r, "   |    0    | Disable   |    SYNC_OUT                  |")) << "a state other than 1 disables";
  const std::vector<std::string> sent = Logged("0x019d");
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ(0xC0u, Le(sent[0], 16, 4));
  EXPECT_EQ(1u, Le(sent[0], 26, 1));
  EXPECT_EQ(6u, Le(sent[0], 27, 1));
  EXPECT_EQ(0x03u, Le(sent[1], 16, 4));
  EXPECT_EQ(0u, Le(sent[1], 20, 1));
  EXPECT_EQ(4u, Le(sent[1], 21, 1));

  // SyncE usages belong to pins 2 and 3; without SyncE they are not offered at all.
  r = Timesync("--tsio -t 1 -u synce_primary_clock_out --state 1");
  EXPECT_TRUE(Has(r, "Invalid Pin usage string for idx :1. 'synce_primary_clock_out' supported for ping index 2 & 3."))
      << All(r);
  EXPECT_TRUE(Exit(r, "0C011027"));
  r = Timesync("--tsio -t 0 -u synce_secondary_clock_out --state 1", kGen5);
  EXPECT_TRUE(Has(r, "Configuring synce not supported by the firmware.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C011026"));
  EXPECT_EQ(2u, Logged("0x019d").size());

  // Codes a pin cannot have show as NA.
  Sim({"set", "adapter0", "table.timesync.0.pin1_usage=5", "table.timesync.0.pin2_usage=9"});
  r = Timesync("--tsio --show");
  EXPECT_TRUE(Has(r, "   |    1    | Enable    |    NA                        |")) << r.Out;
  EXPECT_TRUE(Has(r, "   |    2    | Enable    |    NA                        |")) << r.Out;

  const nlohmann::json c = Collections(Timesync("--tsio -t 2 -u pps_in --state 1", kGen6, true));
  EXPECT_EQ("Command executed successfully", c["tsio"]["status"]) << c.dump();
  EXPECT_EQ(2, c["tsio"]["Pin 2"]["Pin"]);
  EXPECT_EQ("Enable", c["tsio"]["Pin 2"]["STATE"]);
  EXPECT_EQ("PPS_IN", c["tsio"]["Pin 2"]["USAGE"]);
  EXPECT_EQ("NA", c["tsio"]["Pin 1"]["USAGE"]);

  Sim({"fault", "add", "adapter=adapter0", "request=0x019d", "when=every", "action=fw_error", "error_code=0x2"});
  EXPECT_TRUE(Exit(Timesync("--tsio -t 2 -u none --state 0"), "0C01101A"));
  Sim({"fault", "add", "adapter=adapter0", "request=0x019c", "when=every", "action=fw_error", "error_code=0x2"});
  r = Timesync("--tsio --show");
  EXPECT_TRUE(Has(r, "Failed to query TSIO function pin.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C011019"));
  EXPECT_TRUE(Exit(Timesync("--synce --set -Q 25MHz"), "0C011019")) << "a profile needs the pins readable";
}

}  // namespace
