// End-to-end tests of the msix command on the host with a multi-host board (four PFs with eight
// VFs each) and a one-PF adapter: the command line's checks, the tables and their JSON form, the
// edit driven through standard input (row-count prompt, kept and replaced values, empty input
// and end of input), and every refusal of the firmware, after which the table reads as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

// The answers that keep every row as it is, after the row count.
std::string Keep(size_t answers) { return std::string(answers, '\n'); }

class Msix : public E2eTest {
 protected:
  void SetUp() override { Sim({"create", "--preset", "multihost"}); }
  E2eResult Run(const char* device, std::vector<std::string> words, const std::string& input = "",
                bool json = false) const {
    words.insert(words.begin(), {"-i", device, "msix"});
    if (json) words.insert(words.begin(), "-j");
    return box.Run(words, input);
  }
  // PF 1's table as the display shows it.
  std::string Table() const {
    const E2eResult r = Run("1", {"-m", "--show", "--pf", "1"});
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    return r.Out;
  }
  // Edits PF 1's table with the given answers.
  E2eResult Edit(const std::string& input) const { return Run("1", {"-m", "--set", "--pf", "1"}, input); }
};

TEST_F(Msix, CommandLineChecks) {
  struct Case {
    const char* Device;
    std::vector<std::string> Words;
    const char* Message;
    int Exit;
  } const kCases[] = {
      {"1", {"--show", "--all"}, "msix command has invalid syntax.", 0x0D},
      {"1", {"-m"}, "Invalid Syntax. '--show' or '--set' is a mandatory argument.", 0x0F},
      {"1", {"-m", "--set", "--pf", "0", "--all"}, "Invalid Syntax. '--set' and '--all' cannot be combined.", 0x0E},
      {"1", {"-m", "--show", "--set", "--pf", "0"}, "Invalid Syntax. '--show' and '--set' cannot be combined.", 0x10},
      {"1", {"-m", "--show", "--all", "--pf", "0"}, "'--show' argument requires either '--all' or '--pf'.", 0x12},
      {"1", {"-m", "--show"}, "'--show' argument requires either '--all' or '--pf'.", 0x12},
      {"1", {"-m", "--set"}, "Invalid Syntax. '--set' requires '--pf' as a mandatory argument.", 0x11},
      {"1", {"-m", "--show", "--pf", "4"}, "Invalid PF value. Valid range is from 0 to 3", 0x14},
      {"1", {"-m", "--set", "--pf", "7"}, "Invalid PF value. Valid range is from 0 to 3", 0x14},
      {"5", {"-m", "--show", "--pf", "1"}, "Invalid PF value. Valid value is 0", 0x13},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.Words));
    const E2eResult r = Run(c.Device, c.Words);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(All(r), c.Message)) << All(r);
  }
  const E2eResult help = Run("1", {"--help"});
  EXPECT_EQ(0, help.ExitStatus);
  EXPECT_TRUE(Has(help.Out, "msix -m|--max_vectors --show [--all | --pf <pf number>]")) << help.Out;
  EXPECT_TRUE(Has(help.Out, "PF Number to query the table of 8 rows for msix max vectors.")) << help.Out;
}

TEST_F(Msix, ShowsTheTables) {
  const E2eResult all = Run("1", {"-m", "--show", "--all"});
  ASSERT_EQ(0, all.ExitStatus) << All(all);
  for (const char* pf : {"0", "1", "2", "3"})
    EXPECT_TRUE(Has(all.Out, std::string("MSI-X Vector Table for PF ") + pf + " :")) << all.Out;
  EXPECT_TRUE(Has(Table(), "MSI-X Vector Table for PF 1 :\n"
                           "  ------------------------------\n"
                           "  | ROW |  START VF  |  MSI-X  |\n"
                           "  ------------------------------\n"
                           "  |  0  |    8       |   4     |\n"
                           "  ------------------------------\n\n"))
      << Table();
  const nlohmann::json tables = Collection(Run("1", {"-m", "--show", "--pf", "2"}, "", true), "msixmv");
  ASSERT_TRUE(tables.is_array()) << tables;
  EXPECT_EQ(tables[0]["MSI-X Vector Table for PF 2"]["ROW 0"],
            nlohmann::json({{"ROW", 0}, {"START VF", 16}, {"MSI-X", 4}}))
      << tables;
  Sim({"fault", "add", "adapter=adapter0", "request=0x00CB", "when=every", "action=fw_error", "error_code=2"});
  const E2eResult failed = Run("1", {"-m", "--show", "--pf", "1"});
  EXPECT_EQ(0x18, failed.ExitStatus);
  EXPECT_TRUE(Has(All(failed), "Getting the msix vector information failed.")) << All(failed);
}

TEST_F(Msix, EditAtTheConsole) {
  Sim({"set", "adapter0", "table.msix.1.max_vectors=4096"});
  // Row 0 keeps its start VF and takes 300 vectors; a count of rows other than 8 is asked again.
  E2eResult r = Edit("4\n9\n8\n\n300\n" + Keep(14));
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Currently configured MSI-X Vector Table for PF 1 :")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "Firmware currently does not support individual row\n       change for MSIX interrupts."));
  EXPECT_TRUE(Has(All(r), "Invalid value specified. Try again")) << All(r);
  EXPECT_TRUE(Has(r.Out, "Enter MSI-X Vector Value of Row 7 [ENTER=Do not change] : ")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "MSI-X vector table applied successfully.\n"
                         "A system reboot is required for new configuration to take effect."))
      << r.Out;
  EXPECT_TRUE(Has(Table(), "  |  0  |    8       |   300   |")) << Table();
  // A second row from VF 12 with 2 vectors.
  r = Edit("8\n\n\n12\n2\n" + Keep(12));
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(Table(), "  |  1  |    12      |   2     |")) << Table();

  const std::string before = Table();
  Sim({"log", "on"});
  Sim({"log", "clear"});
  r = Edit("\n");
  EXPECT_EQ(0x03, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Ignore operation")) << r.Out;
  r = Edit("8\n\n");  // the input ends half way
  EXPECT_EQ(0x04, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Abort operation")) << r.Out;
  EXPECT_EQ(0u, Count(RequestLog(), "type=0x00ca")) << "nothing is sent";
  EXPECT_EQ(before, Table());
}

// Every refusal names its reason and ends with a failure; the table stays as it was.
TEST_F(Msix, FirmwareRefusals) {
  struct Case {
    std::vector<std::string> Setup;  // velmar-sim words
    std::string Input;
    const char* Message;
    int Exit;
  } const kCases[] = {
      {{"fault", "add", "adapter=adapter0", "request=0x00CA", "when=every", "action=fw_error", "error_code=2",
        "opaque1=0x1"},
       "8\n" + Keep(16), "Invalid PF Id. PF number is out-of-range for this chip.", 0x01},
      {{"set", "adapter0", "table.msix.1.vf_count=0"}, "8\n" + Keep(16),
       "Failed to configure MSI-X Vector table. PF does not have any VFs.", 0x02},
      {{}, "8\n\n0\n" + Keep(14), "MSI-X field is zero for the first row.", 0x03},
      {{}, "8\n9\n" + Keep(15), "Row 0 start_vf is not equal to the starting VF for the PF. Expected Start VF is 8",
       0x04},
      {{}, "8\n\n\n20\n1\n" + Keep(12), "The valid end_vf should be 15 or valid begin vf should be 8 ", 0x05},
      {{}, "8\n\n\n10\n1\n" + Keep(12), "Invalid entry for row 1. Start VF is not multiple of 4.", 0x06},
      {{}, "8\n\n\n12\n1\n8\n1\n" + Keep(10), "Start VF less than previous row", 0x07},
      {{"set", "adapter0", "table.msix_rules.0.small_vf=2", "table.msix_rules.0.small_vf_max=2"}, "8\n" + Keep(16),
       "VF range contains small VF (2) and MSI-X greater than Max MSI-X (2)", 0x08},
      {{}, "8\n\n2000\n" + Keep(14), "MSI-X value greater than PCIE config size (1024).", 0x09},
      {{}, "8\n\n9\n" + Keep(14), "Sum of all msix vectors (72) > max msix vectors for PF (64).", 0x0A},
      // The generic reason takes no status from the firmware's values, even when they say 0.
      {{"set", "adapter0", "table.msix_rules.0.refuse=1", "table.msix_rules.0.refuse_status=0"}, "8\n" + Keep(16),
       "Failed to configure MSI-X vector table.", 0x0B},
      {{"fault", "add", "adapter=adapter0", "request=0x00CA", "when=every", "action=fw_error", "error_code=2",
        "opaque1=0x2A", "opaque0=0"},
       "8\n" + Keep(16), "Failed to configure MSI-X vector table.", 0x0B},
  };
  const std::string before = Table();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.Message);
    if (!c.Setup.empty()) Sim(c.Setup);
    const E2eResult r = Edit(c.Input);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(All(r), c.Message)) << All(r);
    EXPECT_FALSE(Has(All(r), "applied successfully")) << All(r);
    Sim({"fault", "clear"});
    Sim({"set", "adapter0", "table.msix.1.vf_count=8", "table.msix_rules.0.small_vf=0", "table.msix_rules.0.refuse=0"});
    EXPECT_EQ(before, Table());
  }
}

}  // namespace
