// End-to-end tests of the pcie command against the default simulated host: -i 1 and -i 2 are the
// two functions of adapter0 (generation 6, the only family that offers the command).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

class PcieCommand : public E2eDefaultHostTest {
 protected:
  E2eResult Pcie(const std::vector<std::string>& words, const std::string& device = "1") const {
    std::vector<std::string> all = {"-i", device, "pcie"};
    all.insert(all.end(), words.begin(), words.end());
    return box.Run(all);
  }
  static bool Has(const E2eResult& r, const std::string& text) { return All(r).find(text) != std::string::npos; }
  // Requests of one type adapter0 received since the log was switched on (hex bytes).
  std::vector<std::string> Logged(const std::string& type) const {
    std::vector<std::string> out;
    std::istringstream in(box.RunSim({"log", "show"}).Out);
    for (std::string line; std::getline(in, line);)
      if (line.find("adapter0 ") == 0 && line.find("type=" + type) != std::string::npos)
        out.push_back(line.substr(line.find("req=") + 4));
    return out;
  }
  // The byte at offset of a logged request.
  static unsigned Byte(const std::string& hex, size_t offset) { return std::stoul(hex.substr(2 * offset, 2), nullptr, 16); }
};

TEST_F(PcieCommand, ValidationRefusesBeforeAnythingIsSent) {
  const struct {
    std::vector<std::string> Words;
    const char* Message;
    const char* Exit;
  } kCases[] = {
      {{"--compliance"}, "Command 'pcie' has invalid syntax.", "0C003021"},
      {{"--state", "1"}, "Command 'pcie' has invalid syntax.", "0C003021"},
      {{"-c", "--state", "1", "--show"}, "Command 'pcie' has invalid syntax.", "0C003021"},
      {{"--compliance", "--state", "2"}, "Invalid '--state' value. The valid values are 1 (enable) or 0 (disable).",
       "0C003024"},
  };
  Sim({"log", "on"});
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Words[0] + " ... " + c.Exit);
    E2eResult r = Pcie(c.Words);
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_TRUE(Has(r, c.Message)) << All(r);
    EXPECT_TRUE(Has(r, std::string("EXIT CODE : ") + c.Exit)) << All(r);
  }
  EXPECT_TRUE(Logged("0x0017").empty()) << "a function configuration was sent";
  E2eResult help = Pcie({"--help"});
  EXPECT_EQ(0, help.ExitStatus);
  EXPECT_TRUE(Has(help, "pcie <-c|--compliance> --state <0/1>")) << All(help);
}

TEST_F(PcieCommand, SetIsSeenByALaterShowAndTakesEffectAtTheReset) {
  E2eResult r = Pcie({"--compliance", "--show"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r, "PCIe Compliance : Disabled")) << All(r);

  Sim({"log", "on"});
  r = Pcie({"-c", "--state", "1"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r, "PCIe compliance enabled successfully.")) << All(r);
  EXPECT_TRUE(Has(r, "A system reboot is needed for the PCIe compliance to take effect.")) << All(r);
  const std::vector<std::string> sent = Logged("0x0017");
  ASSERT_EQ(1u, sent.size());
  EXPECT_EQ(0xFFu, Byte(sent[0], 16));
  EXPECT_EQ(0xFFu, Byte(sent[0], 17));
  EXPECT_EQ(0x10u, Byte(sent[0], 109)) << "enables 0x1000";
  EXPECT_EQ(1u, Byte(sent[0], 158));

  // --show with --state shows and changes nothing; the other function keeps its own mode.
  r = Pcie({"--show", "--state", "0"});
  EXPECT_TRUE(Has(r, "PCIe Compliance : Enabled")) << All(r);
  EXPECT_EQ(1u, Logged("0x0017").size());
  EXPECT_TRUE(Has(Pcie({"-c", "--show"}, "2"), "PCIe Compliance : Disabled"));

  // Configured, not yet in effect; a firmware reset puts it into effect.
  EXPECT_TRUE(Has(box.RunSim({"show", "adapter0"}), "pcie_compliance 0           active 0 capable 1 state 1"));
  ASSERT_EQ(0, box.Run({"-i", "1", "fw", "--reset"}).ExitStatus);
  EXPECT_TRUE(Has(box.RunSim({"show", "adapter0"}), "pcie_compliance 0           active 1 capable 1 state 1"));

  r = Pcie({"-c", "--state", "0"});
  EXPECT_TRUE(Has(r, "PCIe compliance disabled successfully.")) << All(r);
  EXPECT_TRUE(Has(Pcie({"-c", "--show"}), "PCIe Compliance : Disabled"));
}

TEST_F(PcieCommand, WithoutTheCapabilityTheStateIsNotAvailable) {
  Sim({"set", "adapter0", "table.pcie_compliance.0.capable=0"});
  E2eResult r = Pcie({"-c", "--show"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r, "PCIe Compliance : Not available")) << All(r);

  r = box.Run({"-j", "-i", "1", "pcie", "-c", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const nlohmann::json doc = nlohmann::json::parse(r.Out.substr(r.Out.find('{')));
  EXPECT_EQ("Not available", doc["velmar"]["collections"]["pcie-compliance"]["PCIe Compliance"]);
}

TEST_F(PcieCommand, FirmwareFailuresAreReported) {
  const struct {
    const char* Request;
    std::vector<std::string> Words;
    const char* Message;
    const char* Exit;
  } kCases[] = {
      {"0x0015", {"-c", "--show"}, "Failed to get the PCIe compliance information.", "0C003023"},
      {"0x0016", {"-c", "--show"}, "Failed to get the PCIe compliance information.", "0C003023"},
      {"0x0017", {"-c", "--state", "1"}, "Failed to configure the PCIe compliance state.", "0C003022"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Request);
    Sim({"fault", "clear"});
    Sim({"fault", "add", "adapter=adapter0", std::string("request=") + c.Request, "when=every", "action=fw_error",
         "error_code=0x2"});
    E2eResult r = Pcie(c.Words);
    EXPECT_TRUE(Has(r, c.Message)) << All(r);
    EXPECT_TRUE(Has(r, std::string("EXIT CODE : ") + c.Exit)) << All(r);
  }
  Sim({"fault", "clear"});
  EXPECT_TRUE(Has(Pcie({"-c", "--show"}), "PCIe Compliance : Disabled")) << "the failed set changed nothing";
}

}  // namespace
