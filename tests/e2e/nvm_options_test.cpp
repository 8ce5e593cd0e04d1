// End-to-end tests of the nvm command's option operations against a fresh simulated host:
// get and set by name and number for every kind of value, the scope rules, refused values,
// listings, the saved script, factory defaults, onboard removal and the firmware sync.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

// Device indexes of the default host: adapter0 (ARDEN2, generation 6, two functions),
// adapter1 (ARDEN, generation 5), adapter2 (BELMOT, generation 4, four functions).
const char* const kGen6 = "1";
// Indexes run on across the adapters, one per function: adapter0 has 1 and 2, so adapter1 starts
// at 3 and adapter2 at 5.
const char* const kGen5 = "3";
const char* const kBelmot = "5";

class NvmOptions : public E2eTest {
 protected:
  void SetUp() override {
    E2eResult r = box.Run({"-i", kGen6, "nvm", "--getoption", "mac_address", "--scope", "0"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
  }
  E2eResult Nvm(const char* device, std::vector<std::string> words, const std::string& input = "") const {
    std::vector<std::string> args = {"-i", device, "nvm"};
    args.insert(args.end(), words.begin(), words.end());
    return box.Run(args, input);
  }
  // The "NAME = VALUE" text of one option.
  std::string Get(const char* device, const std::string& name, const char* scope = nullptr) const {
    std::vector<std::string> words = {"--getoption", name};
    if (scope) words.insert(words.end(), {"--scope", scope});
    E2eResult r = Nvm(device, words);
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    return r.Out;
  }
  // Firmware requests of the given type sent since the log was cleared.
  size_t Requests(const char* type) const {
    std::istringstream log(box.RunSim({"log", "show"}).Out);
    size_t n = 0;
    for (std::string line; std::getline(log, line);)
      if (line.find(std::string("type=") + type) != std::string::npos) ++n;
    return n;
  }
  void StartLog() const {
    ASSERT_EQ(0, box.RunSim({"log", "on"}).ExitStatus);
    ASSERT_EQ(0, box.RunSim({"log", "clear"}).ExitStatus);
  }
};

// Every kind of value written by name or number reads back in its display form.
TEST_F(NvmOptions, SetThenGetEveryKindOfValue) {
  struct Case {
    const char* Option;  // name, or number
    // Null for device shared options. The same scope serves the write and the read back.
    const char* Scope;
    const char* Value;
    // The name here is always the lower-case one, even where the option was given as 157 or in
    // upper case. For the BAR sizes, 1 stands for 64K and each step doubles it: 3 gives 256K, 2
    // gives 128K and 15 gives 64K * 2^14 = 1G.
    const char* Shown;   // "name = shown"
  } const kCases[] = {
      {"mac_address", "1", "00:11:22:33:44:5a", "mac_address = 00-11-22-33-44-5a"},
      {"mf_mode", "0", "npar1.0", "mf_mode = NPAR1.0"},                          // list, by name in any case
      {"157", "1", "1", "mf_mode = Forced SF"},                                   // list, by number
      {"drv_speed_capability_mask", "1", "0x5", "drv_speed_capability_mask = 0x5 (5)"},  // bit combination
      {"max_num_pf_msix_vectors", nullptr, "512", "max_num_pf_msix_vectors = 0x200 (512)"},  // range
      {"timed_tx_max_overtime", nullptr, "0x7FFFFFFF", "timed_tx_max_overtime = 2147483647"},
      {"timed_tx_max_overtime", nullptr, "4294967295", "timed_tx_max_overtime = 4294967295"},
      {"MAX_NUM_PF_MSIX_VECTORS", nullptr, "010", "max_num_pf_msix_vectors = 0xa (10)"},  // decimal, not octal
      {"pf_pci_bar2_size", "0", "3:2:15", "pf_pci_bar2_size = 256K : 128K : 1G"},     // array
      {"factory_cfg_name", nullptr, "lab-7.cfg", "factory_cfg_name = lab-7.cfg"},     // text
      {"cos_precedence_order", nullptr, "3:0:1:2", "cos_precedence_order = 3:0:1:2"},
      {"cos_precedence_order", nullptr, "0:0:0:0", "cos_precedence_order = 0:0:0:0"},
  };
  // The rows share one host and run in order, so a later row overwrites an earlier value of the
  // same option and scope. Each is read back before the next write.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Option + std::string(" ") + c.Value);
    std::vector<std::string> words = {"--setoption", c.Option, "--value", c.Value};
    if (c.Scope) words.insert(words.end(), {"--scope", c.Scope});
    E2eResult r = Nvm(kGen6, words);
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, r.Out.find(" is set successfully")) << r.Out;
    // A substring search, so text around the value does not matter. 4294967295 coming back
    // unchanged shows that the full unsigned 32-bit range is kept.
    EXPECT_NE(std::string::npos, Get(kGen6, c.Option, c.Scope).find(c.Shown));
  }
}

// A value the option does not take is refused with its message before anything is written.
TEST_F(NvmOptions, RefusedValuesWriteNothing) {
  struct Case {
    std::vector<std::string> Words;
    const char* Message;
    int Exit;  // low byte of the status
  } const kCases[] = {
      {{"-s", "mac_address", "--scope", "0", "-v", "01:02:03:04:05:06"}, "Cannot configure non-unicast", 0x28},
      {{"-s", "mac_address", "--scope", "0", "-v", "00:00:00:00:00:00"}, "all zero or all FF", 0xEF},
      {{"-s", "mac_address", "--scope", "0", "-v", "ff:ff:ff:ff:ff:ff"}, "all zero or all FF", 0xEF},
      {{"-s", "mac_address", "--scope", "0", "-v", "00:11:22:33:44"}, "Invalid MAC Address provided", 0xB5},
      {{"-s", "cos_precedence_order", "-v", "0:0:1:2"}, "four unique digit", 0xBF},
      {{"-s", "cos_precedence_order", "-v", "4:0:1:2"}, "Valid values are from 0 to 3", 0xBE},
      {{"-s", "number_of_vfs_per_pf", "--scope", "0", "-v", "12"}, "multiples of 8", 0x96},
      {{"-s", "mf_mode", "--scope", "0", "-v", "MF allowed"}, "supported values", 0x6D},  // not offered
      {{"-s", "mf_mode", "--scope", "0", "-v", "5"}, "supported values", 0x6D},           // not listed
      {{"-s", "drv_speed_capability_mask", "--scope", "0", "-v", "0x10000"}, "supported values", 0x6D},
      {{"-s", "max_num_pf_msix_vectors", "-v", "513"}, "Valid range is from 1 to 512", 0xF0},
      {{"-s", "max_num_pf_msix_vectors", "-v", "0x"}, "supported values", 0x6D},
      {{"-s", "max_num_pf_msix_vectors", "-v", "1024"}, "Valid range", 0xF0},
      {{"-s", "pf_pci_bar2_size", "--scope", "0", "-v", "1:2"}, "Valid format to configure pf_pci_bar2_size is x:x:x",
       0xF3},
      {{"-s", "pf_pci_bar2_size", "--scope", "0", "-v", "16:1:1"}, "Valid range of each element is from 1 to 15",
       0xF1},
      {{"-s", "pf_pci_bar2_size", "--scope", "0", "-v", "a:1:1"}, "Invalid integer values provided.", 0xD0},
      {{"-s", "factory_cfg_name", "-v", std::string(300, 'x')}, "Invalid value format.", 0x8D},
      {{"-s", "mac_address,mf_mode", "--scope", "0,0", "-v", "00:11:22:33:44:55"},
       "The number of options (2) doesn't match the number of values (1).", 0x12},
  };
  StartLog();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Words[1] + " " + c.Words.back());
    E2eResult r = Nvm(kGen6, c.Words);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
  }
  EXPECT_EQ(0u, Requests("0xfff2"));
  EXPECT_EQ(0u, Requests("0xfff0"));
}

// A refused value brings the option's own help, and the hints name spellings the parser takes.
TEST_F(NvmOptions, RefusedValueShowsTheOptionsHelp) {
  struct Case {
    std::vector<std::string> Words;
    const char* Message;
    int Exit;
  } const kCases[] = {
      {{"-s", "mf_mode", "--scope", "0", "-v", "5"}, "Please run '--optionhelp' for supported values.", 0x6D},
      // The crash dump PF must be one of the adapter's two functions, not only below 16.
      {{"-s", "pf_for_host_mem_chdmp", "-v", "2"}, "Valid range is from 0 to 1.", 0x6D},
      {{"-s", "nrz_txfir_pre_coefs", "-v", "1:2"}, "Invalid value format", 0x91},
      {{"-s", "max_num_pf_msix_vectors", "-v", "-1"}, "supported values", 0x6D},  // a value, not an option word
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Words[1] + " " + c.Words.back());
    E2eResult r = Nvm(kGen6, c.Words);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(All(r), c.Message)) << All(r);
    EXPECT_EQ(c.Words[1], Row(r.Out, "Option Name")) << r.Out;
  }
  EXPECT_EQ(0, Nvm(kGen6, {"-s", "pf_for_host_mem_chdmp", "-v", "1"}).ExitStatus);
  E2eResult r = Nvm(kGen6, {"--diff"});
  EXPECT_TRUE(Has(All(r), "'--diff' should be combined with '--listoptions'")) << All(r);
}

// A value may start with "-" where it is a number: transmit filter taps are signed.
TEST_F(NvmOptions, NegativeFirstPartIsTheValue) {
  E2eResult r = Nvm(kGen6, {"-s", "nrz_txfir_pre_coefs", "-v", "-3:1:0:2:-4:5:6:7"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(Get(kGen6, "nrz_txfir_pre_coefs"), "nrz_txfir_pre_coefs = -3:1:0:2:-4:5:6:7"));
}

// Port modes past the named table (8x25G and up) still give their port count.
TEST_F(NvmOptions, NewerPortModesGiveTheirPortCount) {
  struct Case {
    const char* Mode;
    const char* Scope;
    int Exit;
  } const kCases[] = {
      {"19", "7", 0},  // 8x25G
      {"19", "8", 0xA9},
      {"29", "0", 0},  // 1x800G_PAM4_112
      {"29", "1", 0xA9},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.Mode) + " scope " + c.Scope);
    ASSERT_EQ(0, Nvm(kGen6, {"-s", "network_port_mode", "-v", c.Mode}).ExitStatus);
    E2eResult r = Nvm(kGen6, {"-g", "mf_mode", "--scope", c.Scope});
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
  }
}

// Only a multi-host function has a breakout mode, for reads as for writes.
TEST_F(NvmOptions, BreakoutModeNeedsAMultiHostFunction) {
  E2eResult r = Nvm(kGen6, {"-g", "mh_port_breakout_mode", "--scope", "0"});
  EXPECT_EQ(0x1C, r.ExitStatus) << All(r);
  EXPECT_FALSE(Has(r.Out, "mh_port_breakout_mode = ")) << r.Out;
  r = Nvm(kGen6, {"-s", "mh_port_breakout_mode", "--scope", "0", "-v", "0"});
  EXPECT_EQ(0xC5, r.ExitStatus) << All(r);
}

// The confirmation is on the error stream at once, whether the output is piped or a JSON document.
TEST_F(NvmOptions, FactoryDefaultsQuestionIsOnTheErrorStream) {
  for (bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    std::vector<std::string> args = {"-i", kGen6, "nvm", "-F"};
    if (json) args.insert(args.begin(), "-j");
    E2eResult r = box.Run(args, "y\n");
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(r.Err, "This command will reset the NVM data to factory defaults.\nDo you want to continue (y/n)?:"))
        << r.Err;
    EXPECT_FALSE(Has(r.Out, "Do you want to continue")) << r.Out;
    if (json) {
      EXPECT_EQ("Restored NVM Factory Defaults. A system reboot is needed to take effect.", Collections(r)["rfd"]["Info"]);
    }
  }
}

// A device shared option takes no index, a port option needs a port index and a function option a
// function index. This adapter has two of each, so 0 and 1 are accepted and 2 is already out of
// range.
TEST_F(NvmOptions, ScopeRules) {
  struct Case {
    std::vector<std::string> Words;
    const char* Message;
    int Exit;
  } const kCases[] = {
      {{"-g", "max_num_pf_msix_vectors", "--scope", "0"}, "This is the device shared configuration. Dont specify the scope.",
       0x02},
      {{"-g", "mf_mode"}, "This is the device port configuration. Please specify the port index.", 0xA6},
      {{"-g", "mf_mode", "--scope", "2"}, "Invalid device port index.", 0xA9},
      {{"-g", "mac_address"}, "Please specify the function index with '--scope' option.", 0xA4},
      {{"-g", "mac_address", "--scope", "2"}, "Invalid device function index. Please specify the correct index", 0xA5},
      {{"-g", "mac_address", "--scope", "16"}, "Invalid device function index.", 0xA5},
      {{"-g", "mac_address,mf_mode", "--scope", "0,1x"}, "'--scope' should have a valid value.", 0x1A},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Words[1] + " " + c.Words.back());
    E2eResult r = Nvm(kGen6, c.Words);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    // Each value is printed as "name = value", so this text must be absent. In the last row
    // mac_address has the valid scope 0, yet it must not run, because the scope of the second
    // entry is bad. The whole list is checked first.
    EXPECT_EQ(std::string::npos, r.Out.find(" = ")) << "an entry ran: " << r.Out;
  }
  // One scope serves every name of a get; "n" is no scope.
  E2eResult r = Nvm(kGen6, {"-g", "mf_mode,mac_address", "--scope", "0"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("mf_mode = "));
  EXPECT_NE(std::string::npos, r.Out.find("mac_address = "));
  // Upper-case N works as well. The same option with scope 0 is refused in the first row above.
  r = Nvm(kGen6, {"-g", "max_num_pf_msix_vectors", "--scope", "N"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
}

TEST_F(NvmOptions, WithdrawnAndUnknownOptionsAreNeverFound) {
  // Names and numbers are both tried. "8x" must not be read as option 8 with the rest ignored.
  for (const char* name : {"error_injection_capability", "936", "no_such_option", "8x"}) {
    SCOPED_TRACE(name);
    E2eResult r = Nvm(kGen6, {"-g", name});
    EXPECT_EQ(0x1C, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find("Unknown or Unsupported nvm option.")) << All(r);
  }
}

// With several failing entries the status is the first failure's, not a mix of their bits.
TEST_F(NvmOptions, FirstFailureIsTheStatus) {
  E2eResult r = Nvm(kGen6, {"-s", "no_such_option,cos_precedence_order", "-v", "1,0:0:1:2"});
  // This order is the one that tells the two rules apart: 0x1C | 0xBF is 0xBF, so mixed bits would
  // give 0xBF here and not 0x1C.
  EXPECT_EQ(0x1C, r.ExitStatus) << All(r);
  r = Nvm(kGen6, {"-s", "cos_precedence_order,no_such_option", "-v", "0:0:1:2,1"});
  // The reverse order shows that the status follows the position in the list and not the kind of
  // failure.
  EXPECT_EQ(0xBF, r.ExitStatus) << All(r);
}

TEST_F(NvmOptions, OptionTableListsPublicOptionsOfTheChip) {
  E2eResult r = Nvm(kGen6, {"--getoption"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto row = [](const std::string& name, const std::string& scope) {
    return "  " + name + std::string(38 - name.size(), ' ') + "       " + scope;
  };
  EXPECT_NE(std::string::npos, r.Out.find(row("mac_address", "FUNCTION"))) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find(row("mf_mode", "PORT")));
  EXPECT_EQ(std::string::npos, r.Out.find("led_mode"));            // internal
  EXPECT_EQ(std::string::npos, r.Out.find("error_injection"));     // withdrawn
  EXPECT_NE(std::string::npos, r.Out.find("run nvm --optionhelp <option name>"));
  r = box.Run({"-j", "-i", kGen6, "nvm", "--getoption"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  bool found = false;
  const nlohmann::json doc = Collections(r);
  for (const auto& e : doc["nvm-option"])
    if (e["Option"]["Name"] == "mf_mode") found = e["Option"]["Scope"] == "PORT";
  EXPECT_TRUE(found) << r.Out;
}

// The option rows of a chip: pci_gen has a 2-bit row up to generation 5 and a 4-bit row with
// Gen5 on generation 6.
TEST_F(NvmOptions, ListOptionsUsesTheRowOfTheChip) {
  E2eResult r = Nvm(kGen6, {"--listoptions"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("NVM Option Name"));
  EXPECT_NE(std::string::npos, r.Out.find("pci_gen")) << r.Out;
  // Gen5 has the value 4, which needs a third bit. The 2-bit row ends at 3, the Gen4 entry
  // expected from the older chip below.
  EXPECT_NE(std::string::npos, r.Out.find("PCI Gen5(0x4)")) << r.Out;
  r = Nvm(kGen5, {"--listoptions"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("PCI Gen4(0x3)")) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("PCI Gen5")) << r.Out;
  // The generation 4 adapter has no listing at all: the command itself is refused, not just single
  // rows.
  r = Nvm(kBelmot, {"--listoptions"});
  EXPECT_EQ(0x8C, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Nvm option unsupported."));
}

// A set shows in --diff until factory defaults are restored (which ends with one flush).
TEST_F(NvmOptions, DiffAfterSetUntilFactoryDefaults) {
  E2eResult r = Nvm(kGen6, {"--listoptions", "--diff"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("No difference in the default and current NVM configuration."));
  EXPECT_EQ(std::string::npos, r.Out.find("NVM Option Name"));

  ASSERT_EQ(0, Nvm(kGen6, {"-s", "number_of_vfs_per_pf", "--scope", "0", "-v", "16"}).ExitStatus);
  r = box.Run({"-j", "-i", kGen6, "nvm", "--listoptions", "--diff"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto rows = Collections(r)["listoption"]["nvm-listoption"];
  ASSERT_EQ(1u, rows.size()) << r.Out;
  EXPECT_EQ("number_of_vfs_per_pf", rows[0]["Option"]["NVM Option Name"]);
  EXPECT_EQ("0x10", rows[0]["Option"]["Current Configuration"]);  // one "0x" only
  EXPECT_EQ("0x0", rows[0]["Option"]["Default Configuration"]);

  StartLog();
  r = Nvm(kGen6, {"--restore_factory_defaults", "--silent"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Restored NVM Factory Defaults. A system reboot is needed to take effect."));
  EXPECT_EQ(1u, Requests("0xffee"));
  EXPECT_EQ(1u, Requests("0xfff0"));
  r = Nvm(kGen6, {"--listoptions", "--diff"});
  EXPECT_NE(std::string::npos, r.Out.find("No difference in the default and current NVM configuration.")) << r.Out;
}

TEST_F(NvmOptions, FactoryDefaultsPromptAndFamilies) {
  // Moves mf_mode away from its default, so that the read after the loop can show whether a
  // restore took place.
  ASSERT_EQ(0, Nvm(kGen6, {"-s", "mf_mode", "--scope", "0", "-v", "2"}).ExitStatus);
  struct Case {
    const char* Answer;
    int Exit;
    const char* Text;
  } const kCases[] = {
      {"no\n", 0x0E, "User aborted NVM restore factory defaults operation."},
      {"\n", 0x71, "NVM restore factory defaults invalid user input."},
      {"maybe\n", 0x71, "NVM restore factory defaults invalid user input."},
      {"Y\n", 0, "Restored NVM Factory Defaults."},
  };
  // The accepting answer comes last, so the refused ones run while the option is still changed. A
  // whole word such as "no" counts as a refusal, while an empty line and an unknown word are
  // invalid input with a status of their own.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Answer);
    E2eResult r = Nvm(kGen6, {"-F"}, c.Answer);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find("Do you want to continue (y/n)?:"));
    EXPECT_NE(std::string::npos, All(r).find(c.Text)) << All(r);
  }
  // Value 2 reads as NPAR1.0, so Forced SF shows that the answer "Y" put the default back.
  EXPECT_NE(std::string::npos, Get(kGen6, "mf_mode", "0").find("mf_mode = Forced SF"));
  // --silent skips the question, so the refusal here comes from the hardware check and not from a
  // missing answer.
  E2eResult r = Nvm(kBelmot, {"-F", "--silent"});
  EXPECT_EQ(0x0D, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Restore Factory Defaults does not support on this hardware."));
}

// Link defaults put back only the link options.
TEST_F(NvmOptions, LinkFactoryDefaultsKeepOtherOptions) {
  ASSERT_EQ(0, Nvm(kGen6, {"-s", "drv_speed_capability_mask,mf_mode", "--scope", "0,0", "-v", "3,2"}).ExitStatus);
  E2eResult r = box.Run({"-j", "-i", kGen6, "nvm", "-F", "--link", "--silent"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("Restored NVM link Factory Defaults. A system reboot is needed to take effect.",
            Collections(r)["rfd"]["Info"]);
  EXPECT_NE(std::string::npos, Get(kGen6, "drv_speed_capability_mask", "0").find("= 0x0 (0)"));
  EXPECT_NE(std::string::npos, Get(kGen6, "mf_mode", "0").find("= NPAR1.0"));
}

TEST_F(NvmOptions, RemoveOnboardConfig) {
  StartLog();
  E2eResult r = Nvm(kGen6, {"--remove_onboard_config"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Removed onboard and system configuration."));
  // Exactly one flush for the whole removal.
  EXPECT_EQ(1u, Requests("0xfff0"));
  r = Nvm(kBelmot, {"--remove_onboard_config"});
  EXPECT_EQ(0x39, r.ExitStatus) << All(r);
  // Changes the simulated adapter's own state, so the same command that just succeeded now ends
  // with 0x35. The step comes last because the state stays changed.
  ASSERT_EQ(0, box.RunSim({"set", "adapter0", "table.nvm_admin.rows=1", "table.nvm_admin.0.onboard_flag=0"}).ExitStatus);
  r = Nvm(kGen6, {"--remove_onboard_config"});
  EXPECT_EQ(0x35, r.ExitStatus) << All(r);
}

// The restart advice: the firmware's pending restart on a reboot-capable adapter, the reboot on
// others; a failed advice query still reports the written value.
TEST_F(NvmOptions, AdviceAfterASet) {
  E2eResult r = Nvm(kGen6, {"-s", "max_num_pf_msix_vectors", "-v", "64"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Please reboot the system to apply the configuration"));
  // An adapter that cannot say which restart is pending: a reboot, and no advice for lldp_cfg.
  r = Nvm(kBelmot, {"-s", "max_num_pf_msix_vectors", "-v", "64"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Please reboot the system to apply the configuration"));
  r = Nvm(kBelmot, {"-s", "lldp_cfg", "--scope", "3", "-v", "1"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(std::string::npos, r.Out.find("Please"));
  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0x00c1", "when=every", "action=fw_error",
                           "error_code=2"}).ExitStatus);
  r = box.Run({"-j", "-i", kGen6, "nvm", "-s", "max_num_pf_msix_vectors", "-v", "65"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("The value was written; the restart it needs could not be read.",
            Collections(r)["setoption"][0]["Option"]["max_num_pf_msix_vectors"]);
  EXPECT_NE(std::string::npos, Get(kGen6, "max_num_pf_msix_vectors").find("(65)"));
}

// The MAC address of a virtual function is written with the function configuration write to
// that function, and read back from its capabilities.
TEST_F(NvmOptions, VirtualFunctionMacReachesTheNamedFunction) {
  StartLog();
  E2eResult r = Nvm(kGen6, {"-s", "mac_address", "--scope", "130", "-v", "02:aa:bb:cc:dd:01"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  std::istringstream log(box.RunSim({"log", "show"}).Out);
  // Keeps the last matching line. It stays empty when no such request was logged, which the next
  // check reports before the text is cut up.
  std::string write;
  for (std::string line; std::getline(log, line);)
    if (line.find("type=0x000f") != std::string::npos) write = line;
  ASSERT_FALSE(write.empty());
  // enables 8 at 16, target function 130 (0x0082) at 20, the address at 26.
  std::string req = write.substr(write.find("req=") + 4);
  // The log prints two hex digits per byte, so byte 16 starts at character 32, and 16 bytes take
  // 32 characters. The fields are 4, 2, 4 and 6 bytes long. Numbers are little-endian, which turns
  // 0x0082 into 8200, while the address keeps its written order.
  EXPECT_EQ("08000000" "8200" "00000000" "02aabbccdd01", req.substr(32, 32));
  EXPECT_NE(std::string::npos, Get(kGen6, "mac_address", "130").find("mac_address = 02-aa-bb-cc-dd-01"));
  // The neighbouring function must still answer with an address, but not with the new one. This
  // catches a write that ignores its target.
  EXPECT_NE(std::string::npos, Get(kGen6, "mac_address", "131").find("mac_address = "));
  EXPECT_EQ(std::string::npos, Get(kGen6, "mac_address", "131").find("02-aa-bb-cc-dd-01"));
}

TEST_F(NvmOptions, GetAndSetJson) {
  E2eResult r = box.Run({"-j", "-i", kGen6, "nvm", "-s", "mf_mode,cos_precedence_order", "--scope", "1,n", "-v",
                         "2,0:1:2:3"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto sets = Collections(r)["setoption"];
  ASSERT_EQ(2u, sets.size()) << r.Out;
  EXPECT_EQ("Please reboot the system to apply the configuration", sets[0]["Option"]["mf_mode"]);
  r = box.Run({"-j", "-i", kGen6, "nvm", "-g", "mf_mode,cos_precedence_order", "--scope", "1,n"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("NPAR1.0", Collections(r)["getoption"]["mf_mode"]);
  EXPECT_EQ("0:1:2:3", Collections(r)["getoption"]["cos_precedence_order"]);
  r = box.Run({"-j", "-i", kGen6, "nvm", "-g", "mf_mode", "--scope", "1", "--default"});
  EXPECT_EQ("Forced SF", Collections(r)["getoption"]["mf_mode"]);
}

// --default writes the factory default back, where the firmware can.
TEST_F(NvmOptions, SetDefaultWritesTheFactoryValue) {
  ASSERT_EQ(0, Nvm(kGen6, {"-s", "max_num_pf_msix_vectors", "-v", "100"}).ExitStatus);
  E2eResult r = Nvm(kGen6, {"-s", "max_num_pf_msix_vectors", "--default"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // The whole outputs are compared, so the test does not need to know the default itself. It only
  // requires that the current value and the factory value now read the same.
  EXPECT_EQ(Get(kGen6, "max_num_pf_msix_vectors"), box.Run({"-i", kGen6, "nvm", "-g", "max_num_pf_msix_vectors",
                                                             "--default"}).Out);
  r = Nvm(kBelmot, {"-s", "max_num_pf_msix_vectors", "--default"});
  EXPECT_EQ(0x30, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Restoring factory default value is not supported by the active firmware."));
}

TEST_F(NvmOptions, SyncReportsOnlyTheFirmwaresSuccessAsSuccess) {
  struct Case {
    std::vector<std::string> State;  // velmar-sim set adapter0 ...
    int Exit;
    const char* Text;
  } const kCases[] = {
      {{}, 0, "Firmware images are already synchronized"},
      {{"health_word=0x2"}, 0, "Command executed successfully."},
      {{"health_word=0x2", "table.nvm_admin.0.sync_status=0xC0000003"}, 0x0A, "Firmware is in transition state."},
      {{"health_word=0x2", "table.nvm_admin.0.sync_status=0x1"}, 0x12,
       "Failed to synchronize firmware images (sync status 0x00000001)"},
      {{"table.nvm_admin.0.reboot_0=2"}, 0, "System reboot is pending."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Text);
    std::vector<std::string> reset = {"set", "adapter0", "health_word=0", "table.nvm_admin.rows=1",
                                      "table.nvm_admin.0.sync_status=0x80000000",
                                      "table.nvm_admin.0.reboot_0=0"};
    ASSERT_EQ(0, box.RunSim(reset).ExitStatus);
    if (!c.State.empty()) {
      std::vector<std::string> set = {"set", "adapter0"};
      set.insert(set.end(), c.State.begin(), c.State.end());
      ASSERT_EQ(0, box.RunSim(set).ExitStatus);
    }
    E2eResult r = Nvm(kGen6, {"--sync"});
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Text)) << All(r);
  }
  ASSERT_EQ(0, box.RunSim({"set", "adapter0", "health_word=0x8", "table.nvm_admin.0.reboot_0=0"}).ExitStatus);
  E2eResult r = box.Run({"-j", "-i", kGen6, "nvm", "--sync"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("Command executed successfully.", Collections(r)["fwsync"]["status"]);
  r = Nvm(kBelmot, {"--sync"});
  EXPECT_EQ(0x09, r.ExitStatus) << All(r);
}

// The saved script holds every settable option of the adapter; replayed on a second adapter of
// the same board it gives the same listing.
TEST(NvmSaveOptions, ReplayOnASecondAdapterGivesTheSameListing) {
  E2eSandbox box;
  // The replay needs two adapters of the same board, so this test builds its own host instead of
  // using the fixture's default one. The adapters are reached as devices 1 and 3.
  ASSERT_EQ(0, box.RunSim({"create", "--preset", "twins"}).ExitStatus);
  // Each entry covers a different kind of value, so that the script has to write all of them in a
  // form the command accepts again. The first names mf_mode twice: port 0 gets 2 and port 1 gets
  // 1.
  const std::vector<std::vector<std::string>> sets = {
      {"-s", "mf_mode,mf_mode", "--scope", "0,1", "-v", "2,1"},
      {"-s", "pf_pci_bar2_size", "--scope", "1", "-v", "4:5:6"},
      {"-s", "factory_cfg_name", "-v", "site-A_12"},
      {"-s", "cos_precedence_order", "-v", "2:3:0:1"},
      // A negative first element given as its raw bits.
      {"-s", "nrz_txfir_post_coefs", "-v", "0xfed4:12:-1:0:32767:-32768:7:0"},
      {"-s", "number_of_vfs_per_pf", "--scope", "1", "-v", "24"},
  };
  for (const auto& s : sets) {
    std::vector<std::string> args = {"-i", "1", "nvm"};
    args.insert(args.end(), s.begin(), s.end());
    E2eResult r = box.Run(args);
    ASSERT_EQ(0, r.ExitStatus) << r.Out << All(r);
  }
  E2eResult r = box.Run({"-i", "1", "nvm", "--saveoptions", "-f", "saved.bat"});
  ASSERT_EQ(0, r.ExitStatus) << r.Out << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("All NVM options are saved to saved.bat"));
  std::string script = box.ReadFile("saved.bat");
  // A position of 0 means that the script starts with this text. It tests for a missing first
  // argument before any command runs.
  EXPECT_EQ(0u, script.find("@echo off\nif \"%~1\" == \"\" (\n"));
  EXPECT_NE(std::string::npos, script.find("velmar_x64.exe -i %INDEX% nvm --setoption mf_mode --scope 1 --value 0x1\n"));
  EXPECT_NE(std::string::npos, script.find("--setoption factory_cfg_name --value \"site-A_12\"\n"));
  // The raw form is kept for the negative first element, since the script has to obey the same
  // rule for value words. Later elements may be written with a minus sign.
  EXPECT_NE(std::string::npos, script.find("--setoption nrz_txfir_post_coefs --value 0xfed4:12:-1:0:32767:-32768:7:0\n"));

  // Replay the script's commands against the second adapter (device 3) in one batch run.
  std::istringstream lines(script);
  std::string batch;
  size_t replayed = 0;
  // Cutting this off leaves the nvm command alone. The adapter then comes from the -i 3 of the
  // batch run, so %INDEX% never has to be replaced.
  const std::string prefix = "velmar_x64.exe -i %INDEX% ";
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 is a starts-with test. It drops the script's other lines, such as the
    // argument check at the top.
    if (line.rfind(prefix, 0) != 0) continue;
    batch += line.substr(prefix.size()) + "\n";
    ++replayed;
  }
  // More commands than the six sets above, so options that were never changed are in the script
  // too.
  EXPECT_GT(replayed, 6u);
  box.WriteFile("replay.txt", batch);
  r = box.Run({"-i", "3", "--batch", "replay.txt"});
  // The batch output can be long, so a failure shows only its last 3000 characters. Shorter output
  // is shown whole.
  ASSERT_EQ(0, r.ExitStatus) << All(r).substr(All(r).size() > 3000 ? All(r).size() - 3000 : 0);
  E2eResult first = box.Run({"-i", "1", "nvm", "--listoptions"});
  E2eResult second = box.Run({"-i", "3", "nvm", "--listoptions"});
  ASSERT_EQ(0, first.ExitStatus);
  ASSERT_EQ(0, second.ExitStatus);
  // The MAC addresses are the adapters' own; everything else matches.
  auto withoutMac = [](const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("mac_address", 0) != 0) out += line + "\n";
    return out;
  };
  EXPECT_EQ(withoutMac(first.Out), withoutMac(second.Out));
  // 0xfed4 is 65236, and as a signed 16-bit number 65236 - 65536 = -300. The listing shows the
  // signed form, although the option was written as raw bits.
  EXPECT_NE(std::string::npos, first.Out.find("-300:12:-1:0:32767:-32768:7:0")) << first.Out;
}

// A value the adapter's own rules would refuse on replay (its "valid" flag cleared since) is named
// as left out, not dropped; a replay sets each prerequisite before the option it lets through.
TEST(NvmSaveOptions, RefusedValuesAreNamedAndPrerequisitesComeFirst) {
  E2eSandbox box;
  ASSERT_EQ(0, box.RunSim({"create", "--preset", "twins"}).ExitStatus);
  const struct {
    const char* Device;
    std::vector<std::string> Words;
  } kSets[] = {
      {"1", {"-s", "bw_reservation_valid", "--scope", "1", "-v", "1"}},
      {"1", {"-s", "bw_reservation", "--scope", "1", "-v", "2500"}},
      {"1", {"-s", "bw_reservation_valid", "--scope", "1", "-v", "0"}},
      {"1", {"-s", "stag_tpid_valid", "--scope", "1", "-v", "1"}},
      {"1", {"-s", "stag_tpid", "--scope", "1", "-v", "0x88a8"}},
      {"1", {"-s", "stag_tpid_valid", "--scope", "1", "-v", "0"}},
      // Kept: a reservation with its flag, a DCBX mode the twin refuses until its LLDP agent is on.
      {"1", {"-s", "bw_reservation_valid", "--scope", "0", "-v", "1"}},
      {"1", {"-s", "bw_reservation", "--scope", "0", "-v", "4000"}},
      {"1", {"-s", "dcbx_mode", "--scope", "0", "-v", "2"}},
      {"3", {"-s", "disable_lldp_nearest_bridge", "--scope", "0", "-v", "1"}},
      // The source's empty name is saved as "" and the replay clears the twin's.
      {"3", {"-s", "factory_cfg_name", "-v", "site-B"}},
  };
  for (const auto& set : kSets) {
    std::vector<std::string> args = {"-i", set.Device, "nvm"};
    args.insert(args.end(), set.Words.begin(), set.Words.end());
    E2eResult r = box.Run(args);
    ASSERT_EQ(0, r.ExitStatus) << set.Words[1] << All(r);
  }
  E2eResult r = box.Run({"-i", "1", "nvm", "--saveoptions", "-f", "saved.bat"});
  EXPECT_EQ(0x6C, r.ExitStatus) << All(r);
  EXPECT_EQ(std::string::npos, All(r).find("All NVM options are saved")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Left out")) << All(r);
  for (const char* name : {"    bw_reservation (scope 1)\n", "    stag_tpid (scope 1)\n"})
    EXPECT_NE(std::string::npos, All(r).find(name)) << name << All(r);

  std::istringstream lines(box.ReadFile("saved.bat"));
  std::string batch;
  const std::string prefix = "velmar_x64.exe -i %INDEX% ";
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(prefix, 0) == 0) batch += line.substr(prefix.size()) + "\n";
  box.WriteFile("replay.txt", batch);
  r = box.Run({"-i", "3", "--batch", "replay.txt"});
  ASSERT_EQ(0, r.ExitStatus) << All(r).substr(All(r).size() > 3000 ? All(r).size() - 3000 : 0);
  // Every option the twin holds as the source does, but the adapters' own addresses.
  auto held = [&](const char* device) {
    E2eResult list = box.Run({"-i", device, "nvm", "--listoptions"});
    EXPECT_EQ(0, list.ExitStatus) << All(list);
    std::istringstream in(list.Out);
    std::string out;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("mac_address", 0) != 0) out += line + "\n";
    return out;
  };
  EXPECT_EQ(held("1"), held("3"));
}

// A read that fails leaves its option out of the script, and the save says which and fails.
TEST(NvmSaveOptions, FailedReadIsNamedAndFails) {
  E2eSandbox box;
  ASSERT_EQ(0, box.RunSim({"create", "--preset", "single"}).ExitStatus);
  // An existing file with other content, so that the last check can tell a newly written script
  // from one left untouched.
  box.WriteFile("saved.bat", "old content");
  // Only the sixth request of this type fails. The reads before and after it succeed, which makes
  // this a partial save and not a dead adapter.
  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0xfff1", "when=nth", "n=6", "action=fw_error",
                           "error_code=2"}).ExitStatus);
  E2eResult r = box.Run({"-i", "1", "nvm", "--saveoptions", "-f", "saved.bat"});
  EXPECT_EQ(0x6C, r.ExitStatus) << r.Out << All(r);
  EXPECT_EQ(std::string::npos, r.Out.find("All NVM options are saved"));
  EXPECT_NE(std::string::npos, All(r).find("Not all NVM options are saved to saved.bat")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("    ")) << All(r);
  // The script is still written when a read fails. The exit status and the message, not a missing
  // file, tell the user that it is incomplete.
  EXPECT_NE(std::string::npos, box.ReadFile("saved.bat").find("@echo off"));
}

}  // namespace
