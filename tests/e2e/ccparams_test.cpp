// End-to-end tests of the ccparams command against the default simulated host: -i 1 is adapter0
// port 0 (chip generation 6: every congestion control parameter), -i 3 adapter1 port 0
// (generation 5: without the four generation-6 rows).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

const std::string kGen6 = "1", kGen5 = "3";

class CcparamsCommand : public E2eDefaultHostTest {
 protected:
  E2eResult Cc(const std::vector<std::string>& words, const std::string& device = kGen6, bool json = false) const {
    std::vector<std::string> args = {"-i", device, "ccparams"};
    if (json) args.insert(args.begin(), "-j");
    args.insert(args.end(), words.begin(), words.end());
    return box.Run(args);
  }
  std::vector<std::string> Logged(const std::string& adapter, const std::string& type) const {
    std::vector<std::string> out;
    std::istringstream in(box.RunSim({"log", "show"}).Out);
    for (std::string line; std::getline(in, line);)
      if (line.find(adapter + " ") == 0 && line.find("type=" + type + " ") != std::string::npos)
        out.push_back(line.substr(line.find("req=") + 4));
    return out;
  }
  std::string Option(unsigned number, unsigned port = 0) const {
    std::ifstream in(box.SimDir + "/adapter0.state");
    const std::string key = "opt." + std::to_string(number) + ".1." + std::to_string(port) + ".0.0.0=";
    for (std::string line; std::getline(in, line);)
      if (line.rfind(key, 0) == 0) return line.substr(key.size(), line.rfind(':') - key.size());
    return "(none)";
  }
  // The one .CFG file in the working folder (its name), after removing the others.
  std::string DumpedFile() const {
    std::string found;
    for (const auto& e : std::filesystem::directory_iterator(box.WorkDir))
      if (e.path().extension() == ".CFG") found = e.path().filename().string();
    return found;
  }
  void RemoveDumps() const {
    for (const auto& e : std::filesystem::directory_iterator(box.WorkDir))
      if (e.path().extension() == ".CFG") std::filesystem::remove(e.path());
  }
  static bool Exit(const E2eResult& r, const std::string& status) {
    return r.ExitStatus != 0 && All(r).find("EXIT CODE : " + status) != std::string::npos;
  }
};

TEST_F(CcparamsCommand, CombinationsThatAreInvalidSyntax) {
  box.WriteFile("a.bin", std::string(1, '\1'));
  const std::vector<std::vector<std::string>> kInvalid = {
      {"--dump", "--set"},      {"-d", "-f", "x.CFG"},   {"--dump", "--dyncc"},         {"--dump", "-c", "a.bin"},
      {"--set", "--dyncc"},     {"--set", "-c", "a.bin"}, {"--dyncc"},                   {"--dyncc", "-f", "a.bin"},
      {"-D", "-a", "a.bin", "-c", "a.bin", "-f", "a.bin"},
  };
  Sim({"log", "on"});
  for (const auto& words : kInvalid) {
    std::string text;
    for (const auto& w : words) text += w + " ";
    SCOPED_TRACE(text);
    E2eResult r = Cc(words);
    EXPECT_TRUE(Exit(r, "0C006010")) << All(r);
    EXPECT_NE(std::string::npos, All(r).find("Command 'ccparams' has invalid syntax.")) << All(r);
    EXPECT_NE(std::string::npos, r.Out.find("ccparams --set -f <configuration file>")) << r.Out;
  }
  EXPECT_TRUE(Logged("adapter0", "0x025e").empty());
  EXPECT_EQ(0, Cc({"--dump", "--set", "--help"}).ExitStatus) << "help wins";
  EXPECT_NE(std::string::npos, All(Cc({})).find("No command options specified."));
}

TEST_F(CcparamsCommand, DumpWritesTheHeaderAndEveryRowOfTheChip) {
  E2eResult r = Cc({"--dump"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const std::string name = DumpedFile();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(KN-6A10-1010_congestion_control_20\d{6}_\d{6}_\d+\.CFG)"))) << name;
  EXPECT_NE(std::string::npos, r.Out.find("Generated congestion control file " + name + "\n\n")) << r.Out;
  const std::string file = box.ReadFile(name);
  EXPECT_EQ(0u, file.rfind("# Port X persistent congestion control parameters as currently defined for:\n"
                           "#    Device Type     : ARDEN2 (KN-A6200 2x200G OCP3)\n"
                           "#    Serial Number   : KN6026100000\n"
                           "#    Part Number     : KN-6A10-1010\n"
                           "#    Package Version : 230.0.155.0 running RoCE firmware version ", 0)) << file;
  EXPECT_NE(std::string::npos, file.find("\n#    Port Number     : 0\nabs_max_quota = 0\n")) << file;
  EXPECT_NE(std::string::npos, file.find("\nrtt = 16\n")) << file;
  EXPECT_NE(std::string::npos, file.find("\ninit_cr = 1024\n")) << file;
  EXPECT_NE(std::string::npos, file.find("\nretx_cp = ")) << file;
  EXPECT_EQ(63u, Count(file, " = ")) << file;

  // Generation 5 has no retx_cp, retx_cr, retx_tr or act_cr_cn.
  RemoveDumps();
  ASSERT_EQ(0, Cc({"-d"}, kGen5).ExitStatus);
  const std::string gen5 = box.ReadFile(DumpedFile());
  EXPECT_EQ(59u, Count(gen5, " = ")) << gen5;
  for (const char* row : {"\nretx_cp =", "\nretx_cr =", "\nretx_tr =", "\nact_cr_cn ="})
    EXPECT_EQ(std::string::npos, gen5.find(row)) << row;

  RemoveDumps();
  r = Cc({"--dump"}, kGen6, true);
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(DumpedFile(), Collection(r, "ccparams")["Generated congestion control file"]) << r.Out;
}

TEST_F(CcparamsCommand, ADumpIsAcceptedBySetUnchanged) {
  // One parameter nobody has configured, and one whose read fails.
  Sim({"set", "adapter0", "table.nvm_unset.0.1458=1", "table.nvm_unset.rows=1"});
  Sim({"fault", "add", "adapter=adapter0", "request=0xfff1", "when=nth", "n=12", "action=fw_error", "error_code=0x2"});
  E2eResult r = Cc({"--dump"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const std::string name = DumpedFile();
  const std::string file = box.ReadFile(name);
  EXPECT_NE(std::string::npos, file.find("\nrnd_no_red_on_tx_en = Not configured\n")) << file;
  // The unread row is named, in the file and on the console.
  std::smatch unread;
  ASSERT_TRUE(std::regex_search(file, unread, std::regex(R"(\n# (\w+) : could not be read \(0xf000002\)\n)"))) << file;
  const std::string row = unread[1];
  EXPECT_EQ(std::string::npos, file.find("\n" + row + " = ")) << file;
  EXPECT_NE(std::string::npos, All(r).find("The value of " + row + " (0xf000002) could not be read.")) << All(r);
  Sim({"fault", "clear"});
  Sim({"log", "on"});
  r = Cc({"--set", "-f", name});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("CC parameter                    value      status\n"
                           "-------------------------------------------------\n"
                           "abs_max_quota                   0         Success\n")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("\nrtt                             16        Success\n")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("\nrnd_no_red_on_tx_en                       Value should be a numeric.\n"))
      << r.Out;
  EXPECT_EQ(61u, Count(r.Out, "  Success\n")) << r.Out;
  EXPECT_EQ(61u, Logged("adapter0", "0xfff2").size());
  EXPECT_EQ(61u, Logged("adapter0", "0xfff0").size()) << "a flush per parameter";
}

TEST_F(CcparamsCommand, LineFormsAndPerLineStatuses) {
  box.WriteFile("forms.CFG", std::string("# tuned by hand\n"
                                         "Cr_Width = 0x0C\n"
                                         "init_tr = 12 # comment\r\n"
                                         "cr_width 12\n"
                                         "init_cr = 2000\n"
                                         "advanced = 1\n"
                                         "bogus = 3\n"
                                         "rtt = -5\n"
                                         "; nothing\n") +
                                 std::string(300, 'x') + " = 1\n" + "\n");
  E2eResult r = Cc({"--set", "-f", "forms.CFG"});
  EXPECT_TRUE(Exit(r, "0C00601E")) << All(r);
  const std::string expected =
      "CC parameter                    value      status\n"
      "-------------------------------------------------\n"
      "cr_width                        12        Success\n"
      "init_tr                         12        Success\n"
      "cr_width12                                Invalid syntax. Then format should be <name> = <value>.\n"
      "init_cr                         2000      Invalid value. The valid range is from 0 to 1024\n"
      "bogus                           3         Invalid congestion control parameter\n"
      "rtt                                       Value should be a numeric.\n";
  EXPECT_NE(std::string::npos, r.Out.find(expected)) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("advanced")) << r.Out;
  EXPECT_EQ("4:0c", Option(1421));
  EXPECT_EQ("14:0c00", Option(1434));

  // A generation-6 parameter on generation 5.
  box.WriteFile("retx.CFG", "retx_cp = 10\n");
  r = Cc({"--set", "-f", "retx.CFG"}, kGen5);
  EXPECT_TRUE(Exit(r, "0C00601E")) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("retx_cp                         10        Not supported on this hardware\n"))
      << r.Out;

  // A write that fails is reported on its line.
  box.WriteFile("two.CFG", "rtt = 20\ng = 3\n");
  Sim({"fault", "add", "adapter=adapter0", "request=0xfff2", "when=nth", "n=2", "action=fw_error", "error_code=0x2"});
  r = Cc({"--set", "-f", "two.CFG"});
  EXPECT_TRUE(Exit(r, "0C00601E")) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("rtt                             20        Success\n"
                                          "g                               3         Failed with error 0xf000002\n"))
      << r.Out;
}

TEST_F(CcparamsCommand, FilesTheSetRefuses) {
  box.WriteFile("comments.CFG", "# only\n# comments\n");
  box.WriteFile("empty.CFG", "");
  std::filesystem::create_directories(box.Path("folder.CFG"));
  const struct {
    std::string File;
    const char* Status;
    const char* Message;
  } kCases[] = {
      {"comments.CFG", "0C006013",
       "Provided configuration file does not have any congestion control parameters to configure."},
      {"empty.CFG", "0C00601A", "Invalid file. Please provide the valid congestion control configuration file."},
      {"missing.CFG", "0C006019", "Failed to open a congestion control configuration file missing.CFG"},
      {"folder.CFG", "0C006019", "Failed to open a congestion control configuration file folder.CFG"},
      {box.Path("comments.CFG"), "0C006019", "Failed to open a congestion control configuration file"},
      {"../work/comments.CFG", "0C006019", "Failed to open a congestion control configuration file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.File);
    E2eResult r = Cc({"--set", "-f", c.File});
    EXPECT_TRUE(Exit(r, c.Status)) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
  }
}

TEST_F(CcparamsCommand, DynamicCongestionControl) {
  box.WriteFile("args.bin", std::string("\1\2\3\4", 4));
  box.WriteFile("args41.bin", std::string(41, '\1'));
  box.WriteFile("badargs.bin", std::string("\7\7", 2));
  box.WriteFile("tables.bin", std::string("DCCT") + E2eRandomBytes(5, 60));
  box.WriteFile("badtables.bin", E2eRandomBytes(6, 64));
  box.WriteFile("empty.bin", "");
  Sim({"log", "on"});
  const struct {
    std::vector<std::string> Words;
    const char* Status;  // null: success
    const char* Message;
  } kCases[] = {
      {{"-D", "-a", "args41.bin"}, "0C006017", "Invalid file. Please provide the valid dynamic congestion control arg file."},
      {{"-D", "-a", "empty.bin"}, "0C006017", "Invalid file. Please provide the valid dynamic congestion control arg file."},
      {{"-D", "-a", "none.bin"}, "0C006018", "Failed to read the dynamic congestion control arg file none.bin"},
      {{"-D", "-c", "empty.bin"}, "0C006015",
       "Invalid file. Please provide the valid dynamic congestion control configuration file."},
      {{"-D", "-c", "none.bin"}, "0C006016", "Failed to read the dynamic congestion control configuration file none.bin"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Words[2]);
    E2eResult r = Cc(c.Words);
    EXPECT_TRUE(Exit(r, c.Status)) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
  }
  EXPECT_TRUE(Logged("adapter0", "0x025e").empty()) << "a refused file is never sent";

  // The argument block alone: only it travels.
  E2eResult r = Cc({"--dyncc", "-a", "args.bin"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Configured dynamic congestion control(cc) params successfully.")) << r.Out;
  ASSERT_EQ(1u, Logged("adapter0", "0x025e").size());
  const std::string req = Logged("adapter0", "0x025e")[0];
  EXPECT_EQ("01020304", req.substr(32, 8));
  EXPECT_EQ("0400000000000000", req.substr(112, 16)) << "argument length 4, configuration length 0";

  r = Cc({"--dyncc", "--cfg_table", "tables.bin", "--dyncc_args", "args.bin"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  std::ifstream state(box.SimDir + "/adapter0.state");
  std::stringstream text;
  text << state.rdbuf();
  EXPECT_NE(std::string::npos, text.str().find("table.dyncc.0.cfg_len=0x40\n")) << text.str();

  // The firmware's refusals, by rule and by fault.
  r = Cc({"-D", "-c", "badtables.bin"});
  EXPECT_TRUE(Exit(r, "0C00601C")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Provided configuration file has errors or incorrect data.")) << All(r);
  r = Cc({"-D", "-a", "badargs.bin"});
  EXPECT_TRUE(Exit(r, "0C00601D")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Provided arg file has errors or incorrect data.")) << All(r);
  Sim({"set", "adapter0", "table.dyncc.0.cfg_limit=16"});
  EXPECT_TRUE(Exit(Cc({"-D", "-c", "tables.bin"}), "0C006015"));
  Sim({"fault", "add", "adapter=adapter0", "request=0x025e", "when=nth", "n=1", "action=fw_error", "error_code=0x2",
       "cmd_err=1"});
  EXPECT_TRUE(Exit(Cc({"-D", "-a", "args.bin"}), "0C006017"));
  Sim({"fault", "add", "adapter=adapter0", "request=0x025e", "when=every", "action=transport", "status=7"});
  r = Cc({"-D", "-a", "args.bin"});
  EXPECT_TRUE(Exit(r, "0C006014")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Failed to configure the dynamic congestion control(cc) params.")) << All(r);
}

}  // namespace
