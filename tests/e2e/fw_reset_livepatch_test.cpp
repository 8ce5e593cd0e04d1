// End-to-end tests of fw --reset and fw --livepatch against a fresh simulated host. On the
// default host -i 1 is adapter0 (ARDEN2, chip generation 6) and the last adapter, -i 9,
// adapter3 (CALDER+, generation 3): the two ways the reset counter is read and the two sets of
// live-patch targets.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

class FwCommand : public E2eTest {
 protected:
  void SetUp() override {
    E2eResult r = box.Run({"--list"});  // creates the default host
    ASSERT_EQ(0, r.ExitStatus) << r.Out << r.Err;
  }
  void Set(const std::string& adapter, const std::string& keyValue) const {
    E2eResult r = box.RunSim({"set", adapter, keyValue});
    ASSERT_EQ(0, r.ExitStatus) << r.Err;
  }
  void Fault(const std::vector<std::string>& words) const {
    std::vector<std::string> args = {"fault", "add"};
    args.insert(args.end(), words.begin(), words.end());
    E2eResult r = box.RunSim(args);
    ASSERT_EQ(0, r.ExitStatus) << r.Err;
  }
  // A copy of the host as it is now, to start each case of a table from.
  std::string Baseline() const {
    const std::string copy = box.Root + "/baseline";
    std::filesystem::copy(box.SimDir, copy, std::filesystem::copy_options::recursive);
    return copy;
  }
  // The host back as copied, then adapter0's state changed and a fault added (words after
  // "adapter=adapter0").
  void Restore(const std::string& baseline, const std::vector<std::string>& set,
               const std::vector<std::string>& fault) const {
    std::filesystem::remove_all(box.SimDir);
    std::filesystem::copy(baseline, box.SimDir, std::filesystem::copy_options::recursive);
    for (const std::string& kv : set) Set("adapter0", kv);
    if (fault.empty()) return;
    std::vector<std::string> words = {"adapter=adapter0"};
    words.insert(words.end(), fault.begin(), fault.end());
    Fault(words);
  }
  // The value of a key in an adapter's state file ("" when absent).
  std::string StateValue(const std::string& adapter, const std::string& key) const {
    std::ifstream in(box.SimDir + "/" + adapter + ".state");
    for (std::string line; std::getline(in, line);)
      if (line.compare(0, key.size() + 1, key + "=") == 0) return line.substr(key.size() + 1);
    return "";
  }
};

// ---- fw --reset ----

TEST_F(FwCommand, ResetAsksTheFirmwareAndAdvisesADriverReload) {
  E2eResult r = box.Run({"-i", "1", "fw", "--reset"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Device reset issued successfully.\n"
                                          "Please reload the Orvex drivers for reset to take effect."));
  EXPECT_EQ("0x1", StateValue("adapter0", "bar0.0x000001c8")) << "the firmware's reset counter moved";

  r = box.Run({"-j", "-i", "1", "fw", "--reset"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("Device reset issued successfully.Please reload the Orvex drivers for reset to take effect.",
            Document(r)["velmar"]["collections"]["reset"]["status"]);
}

// The immediate form reloads the adapter's functions and checks the counter, read through BAR0
// on generation 6 and through the firmware's debug read on generation 3; only the newer chip
// keeps two images to sync.
TEST_F(FwCommand, ImmediateResetReloadsTheFunctionsAndChecksTheCounter) {
  ASSERT_EQ(0, box.RunSim({"clock", "on"}).ExitStatus);  // the functions' 2 s settling waits
  for (const char* index : {"1", "9"}) {
    SCOPED_TRACE(index);
    E2eResult r = box.Run({"-i", index, "fw", "--reset", "--immediate"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, r.Out.find("    - Sending device reset command to the firmware"));
    EXPECT_NE(std::string::npos, r.Out.find("- Disabling all the active PCI functions related to device"));
    EXPECT_NE(std::string::npos, r.Out.find("        - Firmware reset counter updated.\n"));
    EXPECT_NE(std::string::npos, r.Out.find("    - Device reset was successful"));
    EXPECT_EQ(index == std::string("1"), r.Out.find("    - Syncing the primary and secondary images") != std::string::npos);
    EXPECT_EQ(std::string::npos, All(r).find("ERROR"));
  }
  EXPECT_EQ("0x1", StateValue("adapter3", "reg.0x002a0140"));
  // Every function is enabled again.
  std::ifstream in(box.SimDir + "/adapter0.state");
  std::stringstream state;
  state << in.rdbuf();
  EXPECT_EQ(std::string::npos, state.str().find("enabled=0")) << state.str();
}

TEST_F(FwCommand, ResetFailuresEachSayWhyAndExitWithTheirStatus) {
  struct Case {
    const char* Name;
    std::vector<std::string> Set;    // adapter0 state
    std::vector<std::string> Fault;  // fault words (adapter0)
    std::vector<std::string> Args;   // after "-i 1 fw --reset"
    const char* Message;
    const char* Exit;
  };
  const Case cases[] = {
      {"reboot pending", {"table.nvm_admin.rows=1", "table.nvm_admin.0.reboot_0=2"}, {}, {}, "Please reboot the system before resetting",
       "0C00201A"},
      {"cold boot pending", {"table.nvm_admin.rows=1", "table.nvm_admin.0.reboot_0=3"}, {}, {}, "System cold boot is pending.", "0C00201B"},
      {"reboot status unknown", {}, {"request=0x00c1", "when=every", "action=fw_error", "error_code=2"}, {},
       "Failed to reset the adapter. Controller is not operational.", "0C00201F"},
      {"firmware cannot reset", {}, {"request=0x00c0", "when=every", "action=fw_error", "error_code=0xffff"}, {},
       "Device reset is not supported by hardware.", "0C00201E"},
      {"reset refused", {}, {"request=0x00c0", "when=every", "action=fw_error", "error_code=2"}, {},
       "Device reset failed. Manual system reboot is needed.", "0C00201F"},
      {"immediate reset refused", {}, {"request=0x00c0", "when=every", "action=fw_error", "error_code=2"},
       {"--immediate"}, "reset --immediate failed. Manual system reboot is needed.", "0C00201D"},
      {"multi-host function", {"func.0.host_type_flags=0x20"}, {}, {"--immediate"},
       "The 'reset --immediate' command is not supported on this hardware.", "0C00201E"},
      // The firmware names the status register as the counter: it reads the same after the reset.
      {"counter that does not move",
       {"bytes.fw.0x000c=" + std::string(80, '0') + "21050000" + std::string(2 * (208 - 44), '0')}, {},
       {"--immediate"}, "        - Firmware reset counter not updated.", "0C00201D"},
      {"images that do not sync", {"table.nvm_admin.rows=1", "table.nvm_admin.0.sync_status=0x1"}, {}, {"--immediate"},
       "reset --immediate failed. Manual system reboot is needed.", "0C00201D"},
  };
  ASSERT_EQ(0, box.RunSim({"clock", "on"}).ExitStatus);
  const std::string baseline = Baseline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Restore(baseline, c.Set, c.Fault);
    std::vector<std::string> args = {"-i", "1", "fw", "--reset"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    E2eResult r = box.Run(args);
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(std::string("EXIT CODE : ") + c.Exit)) << All(r);
  }
}

// ---- fw --livepatch ----

TEST_F(FwCommand, LivePatchShowListsTheTargetsOfTheChip) {
  E2eResult r = box.Run({"-i", "1", "fw", "--livepatch", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("\nCommon Firmware livepatch versions :\n"
                                          "Active livepatch version  : N/A\n"
                                          "livepatch version on NVM  : 230.0.155.1\n"))
      << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("\nSecure Firmware livepatch versions :\n"
                                          "Active livepatch version  : N/A\n"
                                          "livepatch version on NVM  : N/A\n"));
  r = box.Run({"-i", "9", "fw", "--livepatch", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Vorn Firmware livepatch versions :"));
  EXPECT_EQ(std::string::npos, r.Out.find("Secure"));

  r = box.Run({"-j", "-i", "1", "fw", "--livepatch", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("230.0.155.1",
            Document(r)["velmar"]["collections"]["livepatch"]["Common Firmware"]["livepatch version on NVM"]);
}

// Without a target every target is tried in turn: the patch in the NVM activates, the target
// without one reports it, and the command fails with that status.
TEST_F(FwCommand, LivePatchActivateAndDeactivate) {
  E2eResult r = box.Run({"-i", "1", "fw", "--livepatch", "--activate"});
  EXPECT_NE(std::string::npos, r.Out.find("\"Common Firmware\" livepatch activate successfully.")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Failed to activate. \"Secure Firmware\" not installed to NVM.")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("EXIT CODE : 0C002013"));
  r = box.Run({"-i", "1", "fw", "--livepatch", "--show"});
  EXPECT_NE(std::string::npos, r.Out.find("Common Firmware livepatch versions :\nActive livepatch version  : 230.0.155.1"));

  r = box.Run({"-i", "1", "fw", "--livepatch", "--activate", "COMMON_FW"});
  EXPECT_NE(std::string::npos, All(r).find("\"Common Firmware\" has already been patched.")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("EXIT CODE : 0C002018"));

  r = box.Run({"-j", "-i", "1", "fw", "--livepatch", "--deactivate", "common_fw"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // The status keeps the quotes around the target's name, escaped so that the document parses.
  EXPECT_EQ("\"Common Firmware\" livepatch deactivate successfully.",
            Document(r)["velmar"]["collections"]["livepatch"]["status"]);
  r = box.Run({"-i", "1", "fw", "--livepatch", "--deactivate", "common_fw"});
  EXPECT_NE(std::string::npos, All(r).find("\"Common Firmware\" livepatch. Firmware is not currently patched."));
  EXPECT_NE(std::string::npos, All(r).find("EXIT CODE : 0C002014"));
}

// A patch image straight from a file: the firmware checks its header and size, and the command
// checks the file before anything is sent.
TEST_F(FwCommand, LivePatchUpdateFromAFile) {
  box.WriteFile("good.bin", std::string("KLP1") + std::string("\x07\x00\x9B\xE6", 4) + std::string(256, 'c'));
  box.WriteFile("bad.bin", std::string("XXXX") + std::string(260, 'c'));
  box.WriteFile("patch.txt", "KLP1");
  struct Case {
    std::vector<std::string> Args;  // after "-i 1 fw --livepatch"
    const char* Message;
    const char* Exit;  // null: success
  };
  const Case cases[] = {
      {{"--patch_update", "secure_fw", "-f", "bad.bin"},
       "Incompatible \"Secure Firmware\" livepatch. Livepatch header verification failed.", "0C002016"},
      {{"--patch_update", "-f", "patch.txt"}, "Invalid file extention. Supported file formats are .pkg or .bin",
       "0C002037"},
      {{"--patch_update", "-f", "missing.bin"}, "livepatch Package update failed. Failed to read the given file.",
       "0C002036"},
      {{"--patch_update", "vorn_fw", "-f", "good.bin"}, "vorn_fw is not supported on this device", "0C00FFFE"},
      {{"--patch_update", "-f", "good.bin", "bad.bin"},
       "Invalid parameter value, multiple files not supported for single device update", "0C00FFFE"},
      {{"--patch_update", "secure_fw", "-f", "good.bin"}, "\"Secure Firmware\" livepatch update successfully.", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-i", "1", "fw", "--livepatch"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(c.Message);
    E2eResult r = box.Run(args);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    if (c.Exit)
      EXPECT_NE(std::string::npos, All(r).find(std::string("EXIT CODE : ") + c.Exit)) << All(r);
    else
      EXPECT_EQ(0, r.ExitStatus) << All(r);
  }
  E2eResult r = box.Run({"-i", "1", "fw", "--livepatch", "--show"});
  EXPECT_NE(std::string::npos, r.Out.find("Secure Firmware livepatch versions :\nActive livepatch version  : 230.155.0.7"))
      << r.Out;
}

// A live patch taken from a package the simulator's tool made: the item of the chosen target,
// after the whole package verifies. A package that cannot give one sends nothing.
TEST_F(FwCommand, LivePatchUpdateFromAPackage) {
  const auto package = [&](const std::string& adapter, const std::string& name, std::vector<std::string> options) {
    std::vector<std::string> args = {"package", adapter, "-o", box.Path(name)};
    args.insert(args.end(), options.begin(), options.end());
    E2eResult r = box.RunSim(args);
    ASSERT_EQ(0, r.ExitStatus) << r.Out << r.Err;
  };
  package("adapter0", "patch.pkg", {"--livepatch", "230.0.155.9"});
  package("adapter0", "plain.pkg", {});
  package("adapter0", "damaged.pkg", {"--livepatch", "230.0.155.9", "--corrupt", "crc"});
  package("adapter3", "older.pkg", {"--livepatch", "218.0.7.3"});
  struct Case {
    std::vector<std::string> Args;  // after "fw --livepatch"
    const char* Message;
    const char* Exit;  // null: success
  };
  const Case refused[] = {
      {{"-i", "1", "--patch_update", "-f", "plain.pkg"},
       "Package update failed. Given target fw image could not be found in the package file.", "0C00200D"},
      {{"-i", "1", "--patch_update", "-f", "damaged.pkg"},
       "Livepatch update file verification failed. Please make sure to update the correct package file.", "0C00200E"},
      {{"-i", "1", "--patch_update", "-f", "missing.pkg"},
       "Could not open the livepatch package file. Please check file path/attributes", "0C00200F"},
  };
  ASSERT_EQ(0, box.RunSim({"log", "on"}).ExitStatus);
  for (const Case& c : refused) {
    std::vector<std::string> args = {c.Args[0], c.Args[1], "fw", "--livepatch"};
    args.insert(args.end(), c.Args.begin() + 2, c.Args.end());
    SCOPED_TRACE(c.Message);
    E2eResult r = box.Run(args);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(std::string("EXIT CODE : ") + c.Exit)) << All(r);
  }
  const std::string log = box.RunSim({"log", "show"}).Out;
  EXPECT_NE(std::string::npos, log.find("type=0x0015")) << "the capabilities were asked";
  EXPECT_EQ(std::string::npos, log.find("type=0x00bf")) << "no patch was sent";

  const Case loaded[] = {
      {{"-i", "1", "--patch_update", "-f", "patch.pkg"}, "\"Common Firmware\" livepatch update successfully.", nullptr},
      {{"-i", "1", "--patch_update", "secure_fw", "-f", "patch.pkg"},
       "\"Secure Firmware\" livepatch update successfully.", nullptr},
      {{"-i", "9", "--patch_update", "-f", "older.pkg"}, "\"Vorn Firmware\" livepatch update successfully.", nullptr},
  };
  for (const Case& c : loaded) {
    std::vector<std::string> args = {c.Args[0], c.Args[1], "fw", "--livepatch"};
    args.insert(args.end(), c.Args.begin() + 2, c.Args.end());
    SCOPED_TRACE(c.Message);
    E2eResult r = box.Run(args);
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, r.Out.find(c.Message)) << All(r);
  }
  E2eResult r = box.Run({"-i", "1", "fw", "--livepatch", "--show"});
  EXPECT_NE(std::string::npos, r.Out.find("Common Firmware livepatch versions :\nActive livepatch version  : 230.0.155.9"))
      << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("Secure Firmware livepatch versions :\nActive livepatch version  : 230.0.155.9"))
      << r.Out;
  r = box.Run({"-i", "9", "fw", "--livepatch", "--show"});
  EXPECT_NE(std::string::npos, r.Out.find("Vorn Firmware livepatch versions :\nActive livepatch version  : 218.0.7.3"))
      << r.Out;
}

TEST_F(FwCommand, LivePatchRefusals) {
  struct Case {
    const char* Name;
    std::vector<std::string> Set;
    std::vector<std::string> Fault;
    const char* Message;
    const char* Exit;
  };
  const Case cases[] = {
      {"adapter without live patches", {"table.livepatch.0.capable=0"}, {},
       "livepatch operation is not supported on this hardware.", "0C00200C"},
      {"capabilities unreadable", {}, {"request=0x0015", "when=every", "action=fw_error", "error_code=2"},
       "Failed to query/configure the livepatch.", "0C00200B"},
      {"signed patch refused", {}, {"request=0x00bf", "when=every", "action=fw_error", "error_code=1", "cmd_err=6"},
       "Authentication of a signed \"Common Firmware\" livepatch failed.", "0C002015"},
      {"unknown firmware answer", {}, {"request=0x00bf", "when=every", "action=fw_error", "error_code=2"},
       "Common Firmware livepatch operation failed.", "0C002012"},
  };
  const std::string baseline = Baseline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Restore(baseline, c.Set, c.Fault);
    E2eResult r = box.Run({"-i", "1", "fw", "--livepatch", "--activate", "common_fw"});
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(std::string("EXIT CODE : ") + c.Exit)) << All(r);
  }
}

// Option rules: one operation at a time, each with its own companions, and a selected adapter.
TEST_F(FwCommand, OptionRules) {
  struct Case {
    std::vector<std::string> Args;
    const char* Message;
    const char* Exit;
  };
  const Case cases[] = {
      {{"-i", "1", "fw", "--update", "--reset"}, "Command 'fw' has invalid syntax.", "0C002001"},
      {{"-i", "1", "fw", "--update"}, "Command 'fw' has invalid syntax.", "0C002001"},
      {{"-i", "1", "fw", "--livepatch"}, "Command 'fw' has invalid syntax.", "0C002001"},
      {{"-i", "1", "fw", "--livepatch", "--show", "--activate"}, "Command 'fw' has invalid syntax.", "0C002001"},
      {{"-i", "1", "fw", "--livepatch", "--activate", "-f", "x.bin"}, "Command 'fw' has invalid syntax.", "0C002001"},
      {{"-i", "1", "fw", "--reset", "--show"}, "Command 'fw' has invalid syntax.", "0C002001"},
      {{"-i", "1", "fw", "--update", "--online", "--recovery"}, "online option is not supported along with recovery",
       "0C002003"},
      {{"-i", "1", "fw", "--update", "--online", "-n"}, "no_id_check is only supported with recovery option.",
       "0C002004"},
      {{"-i", "1", "fw", "--update", "--online", "-f", "a.pkg"},
       "online option does not require firmware package file input", "0C002005"},
      {{"fw", "--reset"}, "Please select a specific device using '-i <index>' before issuing 'fw --reset'.",
       "0C00203A"},
      {{"fw", "--livepatch", "--show"},
       "Please select a specific device using '-i <index>' before issuing 'fw --livepatch'.", "0C00203A"},
      {{"fw", "--update", "--online"},
       "Please select a specific device using '-i <index>' before issuing 'fw --update --online'.", "0C00203A"},
  };
  for (const Case& c : cases) {
    E2eResult r = box.Run(c.Args);
    SCOPED_TRACE(c.Message);
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(std::string("EXIT CODE : ") + c.Exit)) << All(r);
  }
}

}  // namespace
