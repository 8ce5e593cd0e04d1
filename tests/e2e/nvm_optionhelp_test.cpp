// End-to-end tests of nvm --optionhelp: the catalogue's help for the selected adapter's chip.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "e2e/e2e_fixture.h"

namespace {

// Device 1 is a generation 6 adapter of the default host, device 9 a generation 3 one.
class NvmOptionHelp : public E2eTest {};

// The name is given in upper case but printed in lower case, so the lookup ignores case. The
// second run finds its option by number, 301.
TEST_F(NvmOptionHelp, ShowsTheRowOfTheAdaptersChip) {
  E2eResult r = box.Run({"-i", "1", "nvm", "--optionhelp", "NETWORK_PORT_MODE"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Option Name           : network_port_mode\n"));
  EXPECT_NE(std::string::npos, r.Out.find("Scope                 : DEVICE\n"));
  EXPECT_NE(std::string::npos, r.Out.find("29 = 1x800G_PAM4_112\n")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("Depended On           : port_operation_mode\n"));

  // The older chip has its own row: no PAM4 modes.
  r = box.Run({"-i", "9", "nvm", "-O", "301"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("12 = 2x100G\n")) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("PAM4")) << r.Out;
}

TEST_F(NvmOptionHelp, UnknownEntriesFailButTheOthersAreShown) {
  // port_operation_mode does not exist on generation 3; led_mode is internal.
  E2eResult r = box.Run({"-i", "9", "nvm", "--optionhelp", "port_operation_mode,mac_address,led_mode"});
  EXPECT_NE(std::string::npos, All(r).find("Unknown or Unsupported nvm option. Use 'nvm --getoption' to list all "
                                          "valid nvm option."))
      << All(r);
  // mac_address stands between two names that fail, so its block shows that the run goes on after
  // the first failure.
  EXPECT_NE(std::string::npos, r.Out.find("Option Name           : mac_address\n"));
  EXPECT_NE(std::string::npos, r.Out.find("Scope                 : FUNCTION\n"));
  EXPECT_NE(std::string::npos, All(r).find("EXIT CODE : 0C00701C")) << All(r);
  EXPECT_NE(0, r.ExitStatus);

  // This run has no -i. The name is the one just shown for device 9, so the different code comes
  // from the missing device.
  r = box.Run({"nvm", "--optionhelp", "mac_address"});
  EXPECT_NE(std::string::npos, All(r).find("EXIT CODE : 0C007010")) << All(r);
}

TEST_F(NvmOptionHelp, JsonHoldsOneObjectPerOption) {
  E2eResult r = box.Run({"-j", "-i", "1", "nvm", "--optionhelp", "port_operation_mode,mac_address"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // Parsing starts at the first brace, which drops any text printed before the document. With no
  // brace at all, substr throws and the test fails.
  auto doc = nlohmann::json::parse(r.Out.substr(r.Out.find('{')));
  const auto& help = doc["velmar"]["collections"]["optionhelp"];
  const auto& op = help["port_operation_mode"];
  EXPECT_EQ("24", op["Option Number"]);
  EXPECT_EQ("DEVICE", op["Scope"]);
  ASSERT_TRUE(op["Values"].is_array());
  EXPECT_EQ("0 = default", op["Values"][0]);
  // JSON arrays compare element by element, so the order of these four names is checked too.
  EXPECT_EQ((nlohmann::json{"drv_speed_capability_mask", "firmware_speed_capability_mask_d0",
                            "firmware_speed_capability_mask_d3", "network_port_mode"}),
            op["Depended By"]);
  // An option without related ones still has the key, holding an empty array rather than null.
  EXPECT_EQ(nlohmann::json::array(), op["Related"]);
  EXPECT_FALSE(std::string(op["Description"]).empty());
  EXPECT_EQ("FUNCTION", help["mac_address"]["Scope"]);
}

}  // namespace
