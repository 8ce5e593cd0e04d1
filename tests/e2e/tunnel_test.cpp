// End-to-end tests of the tunnel command against the default simulated host: -i 1 and -i 2 are
// the two functions of adapter0; function 0 starts with the VXLAN port 4789 on its IPv4 type and
// inner RSS hashing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

class TunnelCommand : public E2eDefaultHostTest {
 protected:
  E2eResult Tunnel(const std::string& words, const std::string& device = "1", bool json = false) const {
    std::vector<std::string> all;
    if (json) all.push_back("-j");
    all.insert(all.end(), {"-i", device, "tunnel"});
    std::istringstream in(words);
    for (std::string w; in >> w;) all.push_back(w);
    return box.Run(all);
  }
  static bool Has(const E2eResult& r, const std::string& text) { return All(r).find(text) != std::string::npos; }
  static bool Exit(const E2eResult& r, const std::string& code) {
    return r.ExitStatus != 0 && Has(r, "EXIT CODE : " + code);
  }
  size_t Logged(const std::string& type) const {
    std::istringstream in(box.RunSim({"log", "show"}).Out);
    size_t n = 0;
    for (std::string line; std::getline(in, line);)
      n += line.find("adapter0 ") == 0 && line.find("type=" + type) != std::string::npos;
    return n;
  }
};

TEST_F(TunnelCommand, ValidationRefusesBeforeAnythingIsSent) {
  const struct {
    const char* Words;
    const char* Message;
    const char* Exit;
  } kCases[] = {
      {"--vxlan --type ipv4 --show", "Command has invalid syntax.", "0C015001"},
      {"--cfg", "Command has invalid syntax.", "0C015001"},
      {"--cfg --vxlan --rss", "Multiple operations specified.", "0C015002"},
      {"--cfg --rss -g --show", "Multiple operations specified.", "0C015002"},
      {"--cfg --rss --show --set", "Command has invalid syntax.", "0C015001"},
      {"--cfg --rss", "Command has invalid syntax.", "0C015001"},
      {"--cfg --rss --set", "Command has invalid syntax.", "0C015001"},
      {"--cfg --rss --set --mode Inner", "Invalid mode type. The valid values are \"inner\" and \"outer\".", "0C015003"},
      {"--cfg -g --set --state on", "Invalid tunnel state. The valid values are \"enable\" and \"disable\".", "0C015004"},
      {"--cfg -g --show --state enable", "Command has invalid syntax.", "0C015001"},
      {"--cfg --vxlan --show", "Command has invalid syntax.", "0C015001"},
      {"--cfg --vxlan --add --type ipv4", "Command has invalid syntax.", "0C015001"},
      {"--cfg --vxlan --add --del -t ipv4 -p 1", "Command has invalid syntax.", "0C015001"},
      {"--cfg --vxlan --add --type IPV4 --dest_port 4789", "Invalid ip type. The valid values are \"ipv4\" and \"ipv6\".",
       "0C015006"},
      {"--cfg --vxlan --type ip4 --show", "Invalid ip type.", "0C015006"},
      {"--cfg --vxlan --add --type ipv6 --dest_port 70000", "Invalid port value. Valid range is 0-65535", "0C015005"},
  };
  Sim({"log", "on"});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Words);
    E2eResult r = Tunnel(c.Words);
    EXPECT_TRUE(Has(r, c.Message)) << All(r);
    EXPECT_TRUE(Exit(r, c.Exit)) << All(r);
  }
  // "Multiple operations" comes without the help text.
  EXPECT_FALSE(Has(Tunnel("--cfg --vxlan --rss"), "SYNTAX :"));
  EXPECT_TRUE(Has(Tunnel("--cfg --rss"), "SYNTAX :"));
  for (const char* type : {"0x00a0", "0x00a1", "0x00a2", "0x0046", "0x0047"}) EXPECT_EQ(0u, Logged(type)) << type;
  E2eResult help = Tunnel("--help");
  EXPECT_EQ(0, help.ExitStatus);
  EXPECT_TRUE(Has(help, "tunnel --cfg <-g|--gre_tunnel_offload> --set --state <enable/disable>")) << All(help);
}

TEST_F(TunnelCommand, VxlanPortAddDeleteAndRefusals) {
  EXPECT_TRUE(Has(Tunnel("--cfg --vxlan --type ipv4 --show"), "Custom Tunnel Destination Port : 4789"));
  EXPECT_TRUE(Has(Tunnel("--cfg --vxlan --type ipv6 --show"), "Custom Tunnel Destination Port : 0"));

  E2eResult r = Tunnel("--cfg --vxlan --add --type ipv4 --dest_port 4789");
  EXPECT_TRUE(Has(r, "Tunnel destination port already configured.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C01501B"));
  r = Tunnel("--cfg --vxlan --del --type ipv4 --dest_port 4790");
  EXPECT_TRUE(Has(r, "Tunnel destination port not configured.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C01501C"));
  r = Tunnel("--cfg --vxlan --del --type ipv6 --dest_port 0");
  EXPECT_TRUE(Exit(r, "0C01501C")) << "no port on the type at all: " << All(r);

  // The firmware refuses a second port on the type: an error, not the success text.
  r = Tunnel("--cfg --vxlan --add --type ipv4 --dest_port 1024");
  EXPECT_TRUE(Has(r, "Failed to execute custom tunnel command.")) << All(r);
  EXPECT_TRUE(Has(r, "result code 1")) << All(r);
  EXPECT_FALSE(Has(r, "Command Executed Successfully."));
  EXPECT_TRUE(Exit(r, "0C01500E"));
  EXPECT_TRUE(Has(Tunnel("--cfg --vxlan --type ipv4 --show"), "Custom Tunnel Destination Port : 4789"));

  r = Tunnel("--cfg --vxlan --del --type ipv4 --dest_port 4789");
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r, "Command Executed Successfully."));
  r = Tunnel("--cfg --vxlan --add -t ipv6 -p 1024");
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(Tunnel("--cfg --vxlan -t ipv6 --show"), "Custom Tunnel Destination Port : 1024"));
  EXPECT_TRUE(Has(Tunnel("--cfg --vxlan -t ipv4 --show"), "Custom Tunnel Destination Port : 0"));

  // A refused free is an error too: this function may not change adapter-wide settings.
  Sim({"set", "adapter0", "table.tunnel.0.admin=0"});
  r = Tunnel("--cfg --vxlan --del -t ipv6 -p 1024");
  EXPECT_TRUE(Exit(r, "0C01500E")) << All(r);
  EXPECT_TRUE(Has(Tunnel("--cfg --vxlan -t ipv6 --show"), "Custom Tunnel Destination Port : 1024"));

  const nlohmann::json c = Collections(Tunnel("--cfg --vxlan -t ipv6 --show", "1", true));
  EXPECT_EQ(1024, c["tunnel"]["Custom Tunnel Destination Port"]) << c.dump();
}

TEST_F(TunnelCommand, RssModeShowSetAndLinkDown) {
  EXPECT_TRUE(Has(Tunnel("--cfg --rss --show"), "RSS Hashing Mode : inner"));
  E2eResult r = Tunnel("--cfg --rss --set --mode outer");
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r, "Command Executed Successfully."));
  EXPECT_TRUE(Has(Tunnel("--cfg --rss --show"), "RSS Hashing Mode : outer"));
  EXPECT_EQ("outer", Collections(Tunnel("--cfg --rss --show", "1", true))["tunnel"]["RSS Hashing Mode"]);
  Sim({"set", "adapter0", "table.tunnel.0.rss_hash=0"});
  EXPECT_TRUE(Has(Tunnel("--cfg --rss --show"), "RSS Hashing Mode : None"));

  Sim({"set", "adapter0", "table.port.0.link_state=0"});
  r = Tunnel("--cfg --rss --set --mode inner");
  EXPECT_TRUE(Has(r, "Failed to configure inner rss mode. Because device interface link is down.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C0F0001")) << All(r);  // the firmware status, as an exit code
  EXPECT_TRUE(Has(Tunnel("--cfg --rss --show"), "RSS Hashing Mode : None"));
}

TEST_F(TunnelCommand, GreOffloadResults) {
  const struct {
    const char* Device;
    const char* Words;
    const char* Line;
    int Fails;  // 1: a non-zero exit
  } kSteps[] = {
      {"1", "--cfg -g --show", "Device Level Tunnel Parsing is disabled.", 0},
      {"1", "--cfg -g --set --state enable", "GRE tunnel configuration enabled on chip level.", 0},
      {"1", "--cfg -g --show", "On this function tunnel parsing is enabled.", 0},
      {"2", "--cfg -g --show", "Device Level Tunnel Parsing is enabled.", 0},
      {"2", "--cfg -g --show", "On this function tunnel parsing is disabled.", 0},
      {"1", "--cfg -g --set --state enable", "Given tunnel type is already enabled.", 1},
      {"2", "--cfg --gre_tunnel_offload --set --state enable", "Tunnel port is already allocated.", 1},
      // Result code 2 names none of the cases: a failure, not the chip-level success text.
      {"2", "--cfg -g --set --state disable", "The firmware refused the request (result code 2).", 1},
      {"1", "--cfg -g --set --state disable", "GRE tunnel configuration disabled on chip level.", 0},
  };
  for (const auto& s : kSteps) {
    SCOPED_TRACE(std::string(s.Device) + ": " + s.Words);
    E2eResult r = Tunnel(s.Words, s.Device);
    EXPECT_TRUE(Has(r, s.Line)) << All(r);
    EXPECT_EQ(s.Fails != 0, r.ExitStatus != 0) << All(r);
    EXPECT_TRUE(r.Err.find("ERROR") == std::string::npos) << "GRE messages are plain lines: " << r.Err;
  }
  ASSERT_EQ(0, Tunnel("--cfg -g --set --state enable").ExitStatus);
  Sim({"set", "adapter0", "table.tunnel.0.admin=0"});
  E2eResult r = Tunnel("--cfg -g --set --state disable");
  EXPECT_TRUE(Has(r, "This physical functions does not have admin privileges to changes the settings.")) << All(r);
  EXPECT_NE(0, r.ExitStatus);
}

TEST_F(TunnelCommand, FirmwareFailuresAreNamed) {
  Sim({"set", "adapter0", "table.tunnel.0.unsupported=1"});
  for (const char* words : {"--cfg --vxlan -t ipv4 --show", "--cfg --rss --show", "--cfg --rss --set --mode inner"}) {
    SCOPED_TRACE(words);
    E2eResult r = Tunnel(words);
    EXPECT_TRUE(Has(r, "Command not supported on this Hardware.")) << All(r);
    EXPECT_TRUE(Exit(r, "0C01500C"));
  }
  E2eResult r = Tunnel("--cfg -g --show");
  EXPECT_TRUE(Has(r, "Failed to get GRE tunnel configuration.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C015019"));
  r = Tunnel("--cfg -g --set --state enable");
  EXPECT_TRUE(Has(r, "Failed to set GRE tunnel configuration.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C01501A"));
  EXPECT_EQ(0, Tunnel("--cfg --rss --show", "2").ExitStatus) << "the other function keeps its firmware";

  Sim({"fault", "add", "adapter=adapter0", "request=0x00a1", "when=every", "action=fw_error", "error_code=0x2"});
  r = Tunnel("--cfg --vxlan --add -t ipv6 -p 4789", "2");
  EXPECT_TRUE(Has(r, "Please make sure configuration is valid or specify valid parameter.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C01500D"));
  Sim({"fault", "add", "adapter=adapter0", "request=0x0047", "when=every", "action=fw_error", "error_code=0x5"});
  r = Tunnel("--cfg --rss --show", "2");
  EXPECT_TRUE(Has(r, "Failed to execute custom tunnel command.")) << All(r);
  EXPECT_TRUE(Exit(r, "0C01500E"));
}

}  // namespace
