// End-to-end tests of the link command against the default simulated host: -i 1 is adapter0
// port 0 (generation 6, a QSFP-DD module, speeds2 masks, VDM), -i 2 its port 1 (an empty
// cage), -i 3 adapter1 port 0 (generation 5), -i 9 adapter3 port 0 (generation 3, SFP28).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

// Checks the link command by running it on a simulated host and reading back its text, its JSON
// and the requests it sent. Link puts the device and the command name in front of a test's words,
// and Row then picks single values out of the status text. Sim and Fault change the simulated
// adapter between runs, while Logged returns the request bytes recorded since logging was switched
// on. Port settings, faults and the log carry over from run to run inside a test, so the order of
// steps matters and a permanent fault usually comes last.
const std::string kGen6 = "1", kEmpty = "2", kGen5 = "3", kGen3 = "9";

class LinkCommand : public E2eDefaultHostTest {
 protected:
  E2eResult Cmd(const std::string& device, const std::string& command, std::vector<std::string> words) const {
    words.insert(words.begin(), {"-i", device, command});
    return box.Run(words);
  }
  E2eResult Link(const std::string& device, const std::vector<std::string>& words) const {
    return Cmd(device, "link", words);
  }
  std::string Status(const std::string& device = kGen6) const { return Link(device, {"-s"}).Out; }
  void Fault(const std::string& request, const std::string& when = "when=every", const std::string& n = "n=1") const {
    Sim({"fault", "add", "adapter=adapter0", "request=" + request, when, n, "action=fw_error", "error_code=0x2"});
  }
  // The requests of one type adapter0 received since the log was switched on.
  std::vector<std::string> Logged(const std::string& type) const {
    std::vector<std::string> out;
    std::istringstream in(box.RunSim({"log", "show"}).Out);
    for (std::string line; std::getline(in, line);)
      if (line.find("adapter0 ") == 0 && line.find("type=" + type) != std::string::npos)
        out.push_back(line.substr(line.find("req=") + 4));
    return out;
  }
  // Whether the run failed with this status.
  static bool Exit(const E2eResult& r, const std::string& status) {
    return r.ExitStatus != 0 && All(r).find("EXIT CODE : " + status) != std::string::npos;
  }
};

TEST_F(LinkCommand, ValidationRefusesBeforeAnythingIsSent) {
  // Several entries sit just past a limit: port state 3, FEC 8, and sampling periods 9 and
  // 2097153. VdmConfigurationAndStatistics shows that the two periods just inside are accepted.
  // The value On is refused because the words are compared with their case.
  const struct {
    std::vector<std::string> Words;
    const char* Message;
  } kCases[] = {
      {{"-s", "--show"}, "Command 'link' has invalid syntax."},
      {{"-c"}, "Command 'link' has invalid syntax."},
      {{"-s", "-p", "1"}, "Command 'link' has invalid syntax."},
      {{"-p", "3"}, "Invalid port state value provided. The valid range is from 0 to 2."},
      {{"-S"}, "Command 'link' has invalid syntax."},
      {{"-S", "-a", "On"}, "Invalid autoneg value. The valid values are \"on\" and \"off\"."},
      {{"-S", "-a", "on", "--speed", "25000"}, "Provided options not supported when autoneg is \"on\"."},
      {{"-S", "-a", "off", "--speed", "25000", "--lanes", "1", "--fec", "0"}, "Command 'link' has invalid syntax."},
      {{"-S", "-a", "off", "--speed", "25000", "--lanes", "1", "--fec", "0", "-t", "yes"},
       "Invalid link training value. The valid values are \"on\" and \"off\"."},
      {{"-S", "-a", "off", "--speed", "25000", "--lanes", "3", "--fec", "0", "-t", "on"},
       "Invalid lanes value. The valid values are 1,2,4 and 8."},
      {{"-S", "-a", "off", "--speed", "25000", "--lanes", "1", "--fec", "8", "-t", "on"},
       "Invalid fec value. The valid values are from 0 to 7."},
      {{"-r", "2"}, "Invalid FEC value. The valid values are 0 and 1."},
      {{"-P", "on"}, "Invalid precoding value. The valid values are \"enable\" and \"disable\"."},
      {{"-e", "--show"}, "Command 'link' has invalid syntax."},
      {{"--vdm"}, "Command 'link' has invalid syntax."},
      {{"--vdm", "--stats"}, "Command 'link' has invalid syntax."},
      {{"--vdm", "--cfg", "--enable", "--disable"}, "Command 'link' has invalid syntax."},
      {{"--vdm", "--cfg", "-T", "9"}, "Sampling period out of valid range. The valid range is from 10 to 2097152 seconds."},
      {{"--vdm", "--cfg", "-T", "2097153"}, "Sampling period out of valid range."},
  };
  // Logging has to start before the loop, otherwise the empty result checked after it would prove
  // nothing.
  Sim({"log", "on"});
  for (const auto& c : kCases) {
    // The joined words become the trace text, so a failure names the exact command line of its
    // entry.
    std::string words;
    for (const auto& w : c.Words) words += w + " ";
    SCOPED_TRACE(words);
    E2eResult r = Link(kGen6, c.Words);
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
  }
  // Checked once for the whole table: a single 0x0020 request from any refused command would show
  // here.
  EXPECT_TRUE(Logged("0x0020").empty()) << "a PHY configuration was sent";
  // Options of newer families are not offered on older ones.
  E2eResult r = Link(kGen5, {"--vdm", "--cfg", "--show"});
  EXPECT_NE(0, r.ExitStatus);
  // The JSON option comes before the command and is refused only for this view, which is why
  // EveryFormPrintsOneJsonDocument leaves -e out.
  r = box.Run({"-j", "-i", kGen6, "link", "-e"});
  EXPECT_NE(std::string::npos, All(r).find("json option is not supported for port module event logs.")) << All(r);
}

TEST_F(LinkCommand, StatusViewAsTextAndJson) {
  const std::string out = Status();
  // The value (none) means that the row must be missing or blank. Trailing spaces belong to the
  // expected values, since Row does not trim them.
  const struct {
    const char* Label;
    const char* Value;
  } kRows[] = {
      {"Physical link state", "Link Up"},
      {"Supported link modes", "10G 25G 40G 50G 100G 50G-PAM4-56 100G-PAM4-56 200G-PAM4-56 "},
      {"Current link speed", "200Gbps "},
      {"Configured link speed", "(none)"},
      {"Auto Negotiation", "on"},
      {"Signaling Mode", "PAM4-56"},
      {"Current active FEC Mode", "RS544 2xN"},
      {"Loopback", "None"},
      {"Active Lanes", "4"},
      {"Module Status", "Module is inserted and accepted"},
      {"Media Type", "Fibre"},
      {"Transceiver", "(none)"},
      {"Current MAD mode", "AN and AD"},
      {"MAD states attempted", "Auto Negotiation"},
      {"Rx Lane Polarity", "0:0:0:0:0:0:0:0"},
      {"Module Power State", "Up"},
      {"Module Tx Disable", "Enabled"},
  };
  for (const auto& row : kRows) EXPECT_EQ(row.Value, Row(out, row.Label)) << row.Label << "\n" << out;
  // The second attempted MAD state sits on its own line under the value column.
  EXPECT_NE(std::string::npos, out.find("\n" + std::string(41, ' ') + "Speed 25G NRZ, FEC none, LT disabled\n")) << out;

  E2eResult r = box.Run({"-j", "-i", kGen6, "link", "-s"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // The declaration copies the value. Collections returns a temporary, so a reference taken from
  // it here would dangle.
  const auto status = Collections(r)["link status"];
  EXPECT_EQ("Link Up", status["Physical link state"]);
  // The JSON view gives both states as one array, where the text view needs a second line.
  EXPECT_EQ(nlohmann::json({"Auto Negotiation", "Speed 25G NRZ, FEC none, LT disabled"}), status["MAD states attempted"]);

  // A chip of generation 3: the transceiver row, no MAD or sideband rows.
  const std::string old = Status(kGen3);
  // The reverse of the table above: generation 6 has the MAD rows and no transceiver row,
  // generation 3 the other way round.
  EXPECT_EQ("External", Row(old, "Transceiver")) << old;
  EXPECT_EQ("(none)", Row(old, "Current MAD mode")) << old;
  // With an empty cage the status still prints its rows, and the missing module shows up in two of
  // them.
  EXPECT_EQ("Cable has not been detected", Row(Status(kEmpty), "Physical link state"));
  EXPECT_EQ("Transceiver module not inserted", Row(Status(kEmpty), "Module Status"));
}

// Below zero the module temperature stays below zero (the register is signed).
TEST_F(LinkCommand, ModuleTemperatureIsSigned) {
  // The bytes f6 80 form 0xF680, which is -2432 as a signed 16-bit number. Divided by 256 that is
  // -9.5 C, and -9.5 * 1.8 + 32 gives 14.9 F. Read as unsigned, the same bytes would show 246.5 C.
  ASSERT_EQ(0, Cmd(kGen6, "cable", {"-w", "-p", "0", "-o", "14", "-v", "f6,80"}).ExitStatus);
  EXPECT_EQ("-9.50 degrees C / 14.90 degrees F", Row(Status(), "Module temperature"));
}

// An externally calibrated SFP module: link shows the calibrated temperature, as the module
// display does.
TEST_F(LinkCommand, ModuleTemperatureIsCalibratedLikeTheModuleDisplay) {
  std::string image(512, '\0');
  image[0] = 0x03;
  image[92] = 0x58;        // diagnostics, externally calibrated, average receive power
  image[256 + 84] = 0x02;  // temperature slope 2.0, offset +1 degree C
  image[256 + 86] = 0x01;
  image[256 + 96] = 0x10;  // raw reading 16 degrees C
  box.WriteFile("sfp.bin", image);
  Sim({"module", "adapter3", "0", "--load", box.Path("sfp.bin")});
  EXPECT_EQ("33.00 degrees C / 91.40 degrees F", Row(Status(kGen3), "Module temperature"));
  E2eResult r = Cmd(kGen3, "cable", {"-m", "--show"});
  EXPECT_NE(std::string::npos, r.Out.find("Module temperature                         : 33.00 degrees C")) << All(r);
}

// Chips of generation 3 and 4 have four lanes: the rows show them, the other four read 0. The
// lanes are in the order nvm shows and takes them, the highest first.
TEST_F(LinkCommand, LaneRowsOfOlderChipsReadFourLanes) {
  ASSERT_EQ(0, Cmd(kGen3, "nvm", {"-s", "rx_lane_polarity", "--scope", "0", "-v", "1:0:1:1"}).ExitStatus);
  EXPECT_TRUE(Has(Cmd(kGen3, "nvm", {"-g", "rx_lane_polarity", "--scope", "0"}).Out, "rx_lane_polarity = 1:0:1:1"));
  const std::string out = Status(kGen3);
  EXPECT_EQ("0:0:0:0:1:0:1:1", Row(out, "Rx Lane Polarity")) << out;
  EXPECT_EQ("0:0:0:0:0:0:0:0", Row(out, "Tx Lane Map to connector")) << out;
}

TEST_F(LinkCommand, PortStateChangesShowInTheNextStatus) {
  Sim({"log", "on"});
  // Going down costs one 0x0020 request and coming up again another, which gives the count of 2
  // checked below. The status runs in between must not add to it.
  E2eResult r = Link(kGen6, {"-p", "0"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Configuring port state (Down) ....\nPort state configured successfully."));
  EXPECT_EQ("Link Down", Row(Status(), "Physical link state"));
  EXPECT_EQ("0 (Link Down)", Row(Status(), "Active Lanes"));
  ASSERT_EQ(0, Link(kGen6, {"-p", "1"}).ExitStatus);
  EXPECT_EQ("Link Up", Row(Status(), "Physical link state"));
  ASSERT_EQ(2u, Logged("0x0020").size());
  // Up on a link that is up sends nothing.
  ASSERT_EQ(0, Link(kGen6, {"-p", "1"}).ExitStatus);
  // The count is still 2, so the command looked at the link first and left the port alone.
  EXPECT_EQ(2u, Logged("0x0020").size());
  // A toggle takes it down and up again; the event log has both.
  r = Link(kGen6, {"-p", "2"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Toggling port state ....")) << r.Out;
  // The toggle adds one request for down and one for up, 2 + 2 = 4.
  EXPECT_EQ(4u, Logged("0x0020").size());
  EXPECT_EQ("Link Up", Row(Status(), "Physical link state"));
  r = Link(kGen6, {"-e"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // The first down and up come from -p 0 and -p 1, the second pair from the toggle. The -p 1 on a
  // link already up left no event between them.
  EXPECT_NE(std::string::npos, r.Out.find("link down (administrative)\nlink up\nlink down (administrative)\nlink up"))
      << r.Out;

  // In an empty cage the toggle is refused with a code of its own, before the fault below is in
  // place.
  r = Link(kEmpty, {"-p", "2"});
  EXPECT_TRUE(Exit(r, "0C00A00C")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Transceiver module not inserted.")) << All(r);
  // This fault stays active and would break any later port change, so it belongs at the end.
  Fault("0x0020");
  r = Link(kGen6, {"-p", "0"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Failed to configure the port state.")) << All(r);
}

// The conditions the health checks look for, made with simulator keys.
TEST_F(LinkCommand, SimulatorKeysMakeLinkConditions) {
  // The state and the reason are set together, since the reason row explains a link that is down.
  Sim({"set", "adapter0", "table.port.0.link_state=0", "table.port.0.link_down_reason=1"});
  std::string out = Status();
  EXPECT_EQ("Link Down", Row(out, "Physical link state")) << out;
  EXPECT_EQ("Remote Fault", Row(out, "Link Down Reason")) << out;
  // The link is up again, but link_down_reason is still 1 from the first call. That is why the
  // events below name a remote fault.
  Sim({"set", "adapter0", "table.port.0.link_state=2", "table.port.0.link_flapping=1"});
  // Between two looks at the port the link fell and came back.
  EXPECT_EQ("Link Up", Row(Status(), "Physical link state"));
  E2eResult r = Link(kGen6, {"-e"});
  EXPECT_NE(std::string::npos, r.Out.find("link down (remote fault)\nlink up\nlink down (remote fault)\n")) << r.Out;
  // Removing the module outweighs the table's link state, which is still 2: the status reports no
  // cable, and the temperature row disappears.
  Sim({"module", "adapter0", "0", "--remove"});
  out = Status();
  EXPECT_EQ("Cable has not been detected", Row(out, "Physical link state")) << out;
  EXPECT_EQ("(none)", Row(out, "Module temperature")) << out;
}

TEST_F(LinkCommand, ForcedSpeedLanesAndFec) {
  // The speed itself is supported and only the lane count is wrong, so the message lists the lanes
  // allowed for 50000.
  E2eResult r = Link(kGen6, {"-S", "-a", "off", "--speed", "50000", "--lanes", "4", "--fec", "4", "-t", "on"});
  EXPECT_NE(std::string::npos, All(r).find("Invalid number of lanes provided for the given speed.")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("The valid lanes are: 1, 2\n")) << All(r);
  // An unknown speed is answered with the list of supported speeds and not with a lane message,
  // although a lane count is given too.
  r = Link(kGen6, {"-S", "-a", "off", "--speed", "30000", "--lanes", "4", "--fec", "4", "-t", "on"});
  EXPECT_NE(std::string::npos, All(r).find("Firmware does not support the given speed.")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Supported speed values in MB: 10000 25000 40000 50000 100000 200000 \n"))
      << All(r);

  // Switched on only now, so that the one logged request has to come from the accepted command
  // below.
  Sim({"log", "on"});
  r = Link(kGen6, {"-S", "-a", "off", "--speed", "100000", "--lanes", "2", "--fec", "0", "-t", "off"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Port speed configured successfully.")) << r.Out;
  // FEC 0 sets every "off" flag (0x552A00), link training off, force and apply; the speeds2
  // code 1001 (100G PAM4-56 on two lanes) with its enable bit.
  const std::vector<std::string> sent = Logged("0x0020");
  // Stops the test unless there is exactly one request, because the next lines index into it.
  ASSERT_EQ(1u, sent.size());
  // Sixteen hex digits from digit 32 are bytes 16 to 23, two little-endian words. The first, 05 2a
  // 55 01, reads 0x01552A05, which is the FEC bits 0x552A00 plus 0x01000005 for the other flags.
  // The second reads 0x00002000, a single enable bit.
  EXPECT_EQ("052a5501" "00200000", sent[0].substr(32, 16)) << sent[0];
  // Digit 108 is byte 54. The bytes e9 03 are little-endian for 0x03E9, which is 1001.
  EXPECT_EQ("e903", sent[0].substr(108, 4)) << sent[0];
  std::string out = Status();
  EXPECT_EQ("100Gbps ", Row(out, "Current link speed")) << out;
  EXPECT_EQ("100Gbps", Row(out, "Configured link speed")) << out;
  EXPECT_EQ("off", Row(out, "Auto Negotiation")) << out;
  EXPECT_EQ("off", Row(out, "Active Link Training")) << out;
  EXPECT_EQ("2", Row(out, "Active Lanes")) << out;
  EXPECT_EQ("No active FEC", Row(out, "Current active FEC Mode")) << out;

  // A partner without 100G on two lanes: the forced speed gives no link until autonegotiation.
  Sim({"set", "adapter0", "table.port.0.partner_speeds2=0x0020"});
  // The module is still there, so the text differs from the one for an empty cage.
  EXPECT_EQ("Cable has been detected. But link is down", Row(Status(), "Physical link state"));
  // Autonegotiation has to drop the forced speed: the link returns at 200 Gbps, the speed the port
  // had before this test forced it.
  ASSERT_EQ(0, Link(kGen6, {"-S", "-a", "on"}).ExitStatus);
  out = Status();
  EXPECT_EQ("Link Up", Row(out, "Physical link state")) << out;
  EXPECT_EQ("on", Row(out, "Auto Negotiation")) << out;
  EXPECT_EQ("200Gbps ", Row(out, "Current link speed")) << out;

  // Comes last because from here on no port configuration on adapter0 can succeed.
  Fault("0x0020");
  r = Link(kGen6, {"-S", "-a", "on"});
  EXPECT_TRUE(Exit(r, "0C00A015")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Failed to set the port link parameters.")) << All(r);
}

// A disable that fails is reported as a failure, not as FEC disabled.
TEST_F(LinkCommand, FecForceSaysWhatHappened) {
  E2eResult r = Link(kGen6, {"-r", "0"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("FEC disabled successfully.")) << r.Out;
  // The configured row is checked after disabling and the active row after enabling, so both must
  // come from the port's state and not from the command's own message.
  EXPECT_EQ("Not Enabled", Row(Status(), "Configured FEC Mode"));
  ASSERT_EQ(0, Link(kGen6, {"-r", "1"}).ExitStatus);
  EXPECT_EQ("RS544 2xN", Row(Status(), "Current active FEC Mode"));

  Fault("0x0020");
  // Both directions run under the same fault and have to differ in code and text: 0C00A018 for a
  // failed disable, 0C00A017 for a failed enable.
  for (const char* value : {"0", "1"}) {
    r = Link(kGen6, {"-r", value});
    EXPECT_TRUE(Exit(r, value[0] == '0' ? "0C00A018" : "0C00A017")) << All(r);
    // The word must be absent from both streams, so a success line printed ahead of the error
    // would be caught too.
    EXPECT_EQ(std::string::npos, All(r).find("successfully")) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(value[0] == '0' ? "Failed to disable FEC." : "Failed to enable FEC."))
        << All(r);
  }
}

TEST_F(LinkCommand, PrecodingTogglesTheLink) {
  E2eResult r = Link(kGen6, {"-P", "enable"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Precoding enabled successfully.")) << r.Out;
  EXPECT_EQ("Enabled", Row(Status(), "Precoding"));
  // The precoding request passes, then the toggle fails: one message, saying what is true.
  const struct {
    const char* When;
    const char* N;
    const char* Message;
    const char* Link;
  } kCases[] = {
      // The down request fails: the link stays up, the new setting waits for a toggle.
      {"when=nth", "n=2", "Precoding disabled, but the link toggle that applies it failed. Toggle the link", "Link Up"},
      // Every up request fails: the port is left down.
      {"when=from", "n=3", "Precoding disabled, but the link toggle that applies it failed and the port is down. "
                           "Bring it up with 'link --port_state 1'.", "Link Down"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.When + std::string(" ") + c.N);
    Sim({"fault", "clear"});
    ASSERT_EQ(0, Link(kGen6, {"-p", "1"}).ExitStatus);
    Fault("0x0020", c.When, c.N);
    r = Link(kGen6, {"-P", "disable"});
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_EQ(std::string::npos, All(r).find("successfully")) << All(r);
    Sim({"fault", "clear"});
    EXPECT_EQ("Disabled", Row(Status(), "Precoding"));
    EXPECT_EQ(c.Link, Row(Status(), "Physical link state"));
  }
}

// A toggle that fails after the port went down still brings it up, and says so when it cannot.
TEST_F(LinkCommand, FailedToggleBringsThePortBackUp) {
  const struct {
    const char* Request;
    const char* When;
    const char* N;
    int Exit;
    const char* Link;
  } kCases[] = {
      // The link query before the up step (after two in discovery and two before the down step)
      // fails: the port is brought up all the same.
      {"0x0027", "when=nth", "n=5", 0, "Link Up"},
      // One up request fails: asked again, it comes up.
      {"0x0020", "when=nth", "n=2", 0, "Link Up"},
      // Every up request fails: the port stays down, and the run says how to restore it.
      {"0x0020", "when=from", "n=2", 1, "Link Down"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Request + std::string(" ") + c.When + " " + c.N);
    Sim({"fault", "clear"});
    ASSERT_EQ(0, Link(kGen6, {"-p", "1"}).ExitStatus);
    Fault(c.Request, c.When, c.N);
    E2eResult r = Link(kGen6, {"-p", "2"});
    Sim({"fault", "clear"});
    EXPECT_EQ(c.Link, Row(Status(), "Physical link state")) << All(r);
    if (c.Exit == 0) {
      EXPECT_EQ(0, r.ExitStatus) << All(r);
      continue;
    }
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find("Failed to configure the port state.")) << All(r);
    EXPECT_NE(std::string::npos, All(r).find("The port is down. Bring it up with 'link --port_state 1'.")) << All(r);
  }
}

TEST_F(LinkCommand, PortModuleEventLogNeedsTheFirmware) {
  // Generation 3 has no such log, so the command must say so instead of printing an empty one.
  E2eResult r = Link(kGen3, {"-e"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("port module event logs operation is not supported by the active firmware."));
  r = Link(kGen6, {"-e"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // This test has not touched the port, so these two events are already part of the default host's
  // log.
  EXPECT_NE(std::string::npos, r.Out.find("00:00:01.250 module inserted\n00:00:03.100 link up\n")) << r.Out;
}

TEST_F(LinkCommand, VdmConfigurationAndStatistics) {
  E2eResult r = Link(kGen6, {"--vdm", "--cfg", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("VDM State                      : Enabled\n")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("VDM Sampling Period            : 60 seconds\n")) << r.Out;
  // Both ends of the allowed range are accepted. The loop leaves the larger one set, which the
  // view further down expects.
  for (const char* period : {"10", "2097152"}) ASSERT_EQ(0, Link(kGen6, {"--vdm", "--cfg", "-T", period}).ExitStatus);
  ASSERT_EQ(0, Link(kGen6, {"--vdm", "--cfg", "--disable"}).ExitStatus);
  r = Link(kGen6, {"--vdm", "--cfg", "--show"});
  EXPECT_NE(std::string::npos, r.Out.find("VDM State                      : Disabled\n")) << r.Out;
  // Disabling VDM keeps the sampling period, so the last value set is still shown.
  EXPECT_NE(std::string::npos, r.Out.find(": 2097152 seconds")) << r.Out;

  r = Link(kGen6, {"--vdm", "--stats", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // The lines cover a reading per lane and one per module, several units, exponent form for the
  // error rate, a negative value and an observable without a unit. The spaces are part of the
  // check, since each line is searched as a whole.
  const char* const kLines[] = {
      "Sample Number                  : 42\n",
      "Fine Interval                  : 2.5 ms\n",
      "Laser Temperature                        Lane 1     36.500 C\n",
      "Pre-FEC BER                              Lane 1     5.240e-15\n",
      "Vcc2p6 Voltage Monitor                   Module     3.300 V\n",
      "ELS Input Power                          Lane 2     -1.500 dBm\n",
      "Custom Observable                        Module     7\n",
  };
  for (const char* line : kLines) EXPECT_NE(std::string::npos, r.Out.find(line)) << line << r.Out;
  ASSERT_EQ(0, Link(kGen6, {"--vdm", "--stats", "--reset"}).ExitStatus);
  // A reset leaves no samples, and the view then says so instead of printing zeros.
  r = Link(kGen6, {"--vdm", "--stats", "--show"});
  EXPECT_NE(std::string::npos, r.Out.find("No valid VDM statistics available.")) << r.Out;

  r = Link(kEmpty, {"--vdm", "--stats", "--show"});
  EXPECT_NE(std::string::npos, All(r).find("VDM statistics are not supported by the inserted module.")) << All(r);
  // Only the reset is tried under this fault, and it must report the failure.
  Fault("0x0233");
  r = Link(kGen6, {"--vdm", "--stats", "--reset"});
  EXPECT_NE(std::string::npos, All(r).find("Failed to reset VDM statistics.")) << All(r);
}

// The error rows of the counters view come from the port statistics: with the per-read rates
// set, the values show which counter each row took (the Rx block is read before the extended one;
// a read shows the trouble of the reads before it and its own).
TEST_F(LinkCommand, CountersShowTheErrorRows) {
  // The read counter starts at 10 and the other three keys are amounts per read, all different, so
  // a row that took the wrong counter would show a wrong number.
  Sim({"set", "adapter1", "table.port_stats.0.reads=10", "table.port_stats.0.crc_errors=2",
       "table.port_stats.0.fec_corrected=3", "table.port_stats.0.fec_uncorrectable=5"});
  E2eResult r = Link(kGen5, {"-c", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // The Rx block is read number 11 and gives 2 * 11 = 22 CRC errors. The extended block is read
  // number 12 and gives 3 * 12 = 36 corrected and 5 * 12 = 60 uncorrectable. Swapping the two
  // reads would change all three values.
  EXPECT_NE(std::string::npos, r.Out.find("RS corrected errors                    : 36\n"
                                          "RS uncorrectable errors                : 60\n"
                                          "CRC Error Frames                       : 22\n"))
      << r.Out;

  // This second run has moved the read counter on, so the JSON part checks the form of the values
  // and not their size.
  r = box.Run({"-j", "-i", kGen5, "link", "-c", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const auto counters = Collections(r)["link counters"];
  for (const char* key : {"RS corrected errors", "RS uncorrected errors", "CRC Error Frames"}) {
    ASSERT_TRUE(counters.contains(key)) << key << " " << counters.dump();
    // The values are JSON strings, and the conversion throws if a key holds a plain number.
    const std::string value = counters[key];
    EXPECT_EQ(value.find_first_not_of("0123456789"), std::string::npos) << key << " " << value;
    // Needed beside the digit check, which an empty string would pass as well.
    EXPECT_FALSE(value.empty()) << key;
  }
  // The JSON key says uncorrected where the text row says uncorrectable, and the text wording must
  // not turn up as a key.
  EXPECT_FALSE(counters.contains("RS uncorrectable errors")) << counters.dump();

  // On the FDR chip they follow the FDR rows and precede the per-lane list, once the FDR runs.
  r = Link(kGen6, {"-c", "--show"});
  // Until the FDR collection runs, the whole view is refused on this chip, including the rows that
  // do not come from it.
  EXPECT_TRUE(Exit(r, "0C00A003")) << All(r);
  EXPECT_EQ(std::string::npos, All(r).find("RS corrected errors")) << All(r);
  ASSERT_EQ(0, Cmd(kGen6, "linkdiag", {"-F", "--start"}).ExitStatus);
  const std::string out = Link(kGen6, {"-c", "--show"}).Out;
  // A search without a result gives npos, the largest possible size. Once lanes is known to be
  // found, the rising chain below also proves that the other four were found.
  const size_t fdr = out.find("Raw Physical BER (Accumulated)"), rs = out.find("RS corrected errors"),
               rsu = out.find("RS uncorrectable errors"), crc = out.find("CRC Error Frames"),
               lanes = out.find("Raw Physical Errors Per Lane");
  ASSERT_NE(std::string::npos, lanes) << out;
  EXPECT_TRUE(fdr < rs && rs < rsu && rsu < crc && crc < lanes) << out;
  EXPECT_NE("(none)", Row(out, "CRC Error Frames")) << out;

  // A failed read of either statistics block, or of the FDR counters, shows no rows at all.
  for (const char* request : {"0x0023", "0x00b4", "0x0232"}) {
    SCOPED_TRACE(request);
    // Removes the fault of the round before, so that one request type fails at a time. The FDR
    // collection started above keeps running, which is why the code is 0C00A004 and not the
    // 0C00A003 of a collection that was never started.
    ASSERT_EQ(0, box.RunSim({"fault", "clear"}).ExitStatus);
    Fault(request);
    r = Link(kGen6, {"-c", "--show"});
    EXPECT_TRUE(Exit(r, "0C00A004")) << All(r);
    EXPECT_NE(std::string::npos, All(r).find("Failed to get the link counters.")) << All(r);
    EXPECT_EQ(std::string::npos, All(r).find("RS corrected errors")) << All(r);
    // Rows already gathered from the blocks that could be read must not be printed ahead of the
    // error.
    EXPECT_EQ(std::string::npos, All(r).find("Effective Physical")) << All(r);
  }
}

// Every form prints one JSON document.
TEST_F(LinkCommand, EveryFormPrintsOneJsonDocument) {
  const std::vector<std::vector<std::string>> kForms = {
      {"-s"}, {"-p", "2"}, {"-r", "1"}, {"-S", "-a", "on"}, {"-P", "enable"},
      {"--vdm", "--cfg", "--show"}, {"--vdm", "--stats", "--show"}, {"--vdm", "--cfg", "-T", "30"},
  };
  // The forms run one after another on the same port, so each starts from what the earlier ones
  // left behind.
  for (const auto& words : kForms) {
    std::vector<std::string> args = {"-j", "-i", kGen6, "link"};
    args.insert(args.end(), words.begin(), words.end());
    E2eResult r = box.Run(args);
    SCOPED_TRACE(words[0]);
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    // accept takes the output as a whole, so a second document or a stray progress line makes it
    // fail.
    EXPECT_TRUE(nlohmann::json::accept(r.Out)) << r.Out;
  }
  E2eResult r = box.Run({"-j", "-i", kGen6, "link", "--vdm", "--stats", "--show"});
  // The first observable carries the same reading as the Laser Temperature line of the text view,
  // as a string with its unit.
  EXPECT_EQ("36.500 C", Collections(r)["vdm statistics"]["Observables"][0]["Observable"]["Value"]) << r.Out;
}

}  // namespace
