// End-to-end tests of the show command against the simulated host: every operation in text and
// JSON, rows whose source fails, the health report's verdict, the reduced view of a controller
// that is not operational, and the syntax checks.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

class Show : public E2eDefaultHostTest {
 protected:
  static std::string Row(const char* label, const std::string& value) {
    char line[512];
    std::snprintf(line, sizeof line, "%-35s : %s\n", label, value.c_str());
    return line;
  }
  E2eResult Show1(const std::vector<std::string>& words, const char* index = "1") const {
    std::vector<std::string> args = {"-i", index, "show"};
    args.insert(args.end(), words.begin(), words.end());
    return box.Run(args);
  }
  // velmar-sim package ADAPTER -o NAME; the file's path.
  std::string Package(const std::string& adapter, const std::string& name) const {
    E2eResult r = box.RunSim({"package", adapter, "-o", box.Path(name), "--version", "230.1.2.3"});
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    return box.Path(name);
  }
};

TEST_F(Show, BasicRowsInTextAndJson) {
  E2eResult r = box.Run({"-i", "1", "show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  for (const std::string& row :
       {Row("NIC State", "Up"), Row("Device Type", "ARDEN2"), Row("PCI Vendor ID", "0xE7C1"),
        Row("PCI Device ID", "0x6A10"), Row("PCI Subsys Device ID", "0x1010"), Row("PCI Address", "0000:03:00.0"),
        Row("Chip Number", "KN-6A10-1010"), Row("Chip Name", "KN-A6200"),
        Row("Firmware Version", "230.0.155.0"), Row("RoCE Firmware Version", "230.0.155.0"),
        Row("QRIX Interface Spec", "1.10.4"), Row("Zell mailbox channel", "Enabled"),
        Row("Active Package Version", "230.0.155.0"), Row("Package Version on NVM", "230.0.155.0"),
        Row("Primary SRT Version", "230.0.155.0"), Row("Active NVM config version", "1.4.2"),
        Row("NVM config version", "1.4.2"), Row("Reboot Required", "No"),
        Row("Firmware Reset Counter", "0") + Row("Error Recovery Counter", "0") +
            Row("Crash Dump Timestamp", "Not Available"), Row("Secure Firmware Update", "Enabled"),
        Row("FW Image Status", "Operational"), Row("Crash Dump Available in DDR", "Yes"),
        Row("Device Temperature", "52 Celsius"), Row("Optical Module Temperature", "38 Celsius"),
        Row("Device Health", "Good"), Row("Base MAC Address", "4A:52:56:00:00:00")})
    EXPECT_TRUE(Has(r.Out, row)) << row << r.Out;
  EXPECT_TRUE(Has(r.Out, "\nPackage Information :\n")) << r.Out;
  EXPECT_FALSE(Has(r.Out, "Secure SOC Enabled")) << "ARDEN families have no secure SoC row";
  EXPECT_FALSE(Has(r.Out, "HCRM Profile")) << "no profile item in the default NVM";
  EXPECT_EQ(r.Out, box.Run({"-i", "1", "show", "-d"}).Out);

  r = box.Run({"-j", "-i", "1", "show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const auto show = Collection(r, "show");
  EXPECT_EQ("ARDEN2", show["Device Type"]) << r.Out;
  EXPECT_EQ("52 Celsius", show["Device Temperature"]);
  EXPECT_EQ("1.4.2", show["NVM config version"]);
  EXPECT_EQ("1.10.4", show["QRIX Interface Spec"]);
  EXPECT_EQ("Good", show["Device Health"]);
  EXPECT_TRUE(show.contains("Serial Number"));

  // An older family: the secure SoC row instead of the crash dump in host memory, no image status.
  r = box.Run({"-i", "5", "show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("Secure SOC Enabled", "No"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("NVM config version", "1.4.2"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("Zell mailbox channel", "Disabled"))) << r.Out;
  EXPECT_FALSE(Has(r.Out, "Crash Dump Available in DDR")) << r.Out;
  EXPECT_FALSE(Has(r.Out, "FW Image Status")) << r.Out;
}

TEST_F(Show, AllAddsLivePatchesAndTheBackupPowerConfiguration) {
  E2eResult r = Show1({"--all"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("Device Health", "Good"))) << r.Out;
  // The default firmware holds a common patch in the NVM and runs unpatched; no secure patch.
  EXPECT_TRUE(Has(r.Out, "Morlan Firmware Livepatch Versions\n" + Row("Common Active Livepatch Version", "N/A") +
                             Row("Common Livepatch Version on NVM", "230.0.155.1") +
                             Row("Secure Active Livepatch Version", "N/A") +
                             Row("Secure Livepatch Version on NVM", "N/A") + "Backup Power Configuration :\n"))
      << r.Out;
  EXPECT_TRUE(Has(r.Out, "Backup Power Configuration :\n" + Row("Backup Power Info Ver", "1"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("Backup Power Load", "18000 MW"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("Backup Power Charge Time", "1200 MS"))) << r.Out;

  Sim({"set", "adapter0", "table.backup_power.rows=1", "table.backup_power.0.load_mw=9000"});
  r = box.Run({"-j", "-i", "1", "show", "--all"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("9000 MW", Collection(r, "show")["Backup Power Load"]) << r.Out;
  EXPECT_EQ("230.0.155.0", Collection(r, "show")["Firmware Version"]) << r.Out;

  // Chips before generation 5 have no backup power structure, and one firmware to patch.
  r = Show1({"--all"}, "5");
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("Backup Time", "Not Available"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, "Vorn Firmware Livepatch Versions\n" + Row("Vorn Active Livepatch Version", "N/A")))
      << r.Out;
  EXPECT_FALSE(Has(r.Out, "Secure Active")) << r.Out;

  // A patch made active shows its version; a failed query leaves its rows not available.
  ASSERT_EQ(0, box.Run({"-i", "1", "fw", "--livepatch", "--activate", "common_fw"}).ExitStatus);
  Sim({"fault", "add", "adapter=adapter0", "request=0x00be", "when=nth", "n=2", "action=fw_error", "error_code=2"});
  r = box.Run({"-j", "-i", "1", "show", "--all"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const auto patches = Collection(r, "show")["Morlan Firmware Livepatch Versions"];
  EXPECT_EQ("230.0.155.1", patches["Common Active Livepatch Version"]) << r.Out;
  EXPECT_EQ("Not Available", patches["Secure Livepatch Version on NVM"]) << r.Out;
}

// The counters live in registers the firmware names: BAR0 from generation 5, chip memory before;
// third-generation firmware that does not recover from errors counts none.
TEST_F(Show, ResetAndErrorRecoveryCountersFromTheNamedRegisters) {
  // The values 4, 7, 2 and 3 all differ, so swapped registers or a mixed-up adapter would show.
  Sim({"set", "adapter0", "bar0.0x000001c8=4", "bar0.0x000001cc=7"});
  Sim({"set", "adapter3", "reg.0x002a0140=2", "reg.0x002a0144=3"});
  E2eResult r = Show1({});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("Firmware Reset Counter", "4") + Row("Error Recovery Counter", "7"))) << r.Out;
  // The number given to -i is not the simulator's adapter number: in these tests 1 is adapter0, 3
  // is adapter1, 5 is adapter2 and 9 is adapter3.
  r = Show1({}, "9");
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("Firmware Reset Counter", "2") + Row("Error Recovery Counter", "3"))) << r.Out;
  // The registers still hold 2 and 3. The reset count stays 2 while the recovery count drops to 0,
  // so the zero comes from the missing capability and not from the register.
  Sim({"set", "adapter3", "table.error_recovery.rows=1", "table.error_recovery.0.capable=0"});
  r = Show1({}, "9");
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("Firmware Reset Counter", "2") + Row("Error Recovery Counter", "0"))) << r.Out;
}

// A row whose request fails says so; every other row still prints and the command succeeds.
TEST_F(Show, FailedRequestsLeaveTheirRowsNotAvailable) {
  Sim({"set", "adapter0", "table.crash.rows=1", "table.crash.0.time=1767323045"});
  E2eResult r = Show1({});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("Crash Dump Timestamp", "2026-01-02 03:04:05 UTC"))) << r.Out;

  const struct {
    const char* Request;
    std::vector<const char*> Rows;
  } cases[] = {
      {"0x00e0", {"Device Temperature", "PHY Temperature", "Optical Module Temperature"}},
      {"0xfff6", {"Active NVM config version"}},
      {"0xfff1", {"NVM config version"}},
      {"0x00c1", {"Reboot Required"}},
      {"0xff1d", {"Crash Dump Timestamp"}},
      {"0x00c2", {"FW Image Status"}},
      {"0x000c", {"Firmware Reset Counter", "Error Recovery Counter"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Request);
    Sim({"fault", "clear"});
    Sim({"fault", "add", "adapter=adapter0", std::string("request=") + c.Request, "when=every", "action=fw_error",
         "error_code=2"});
    r = box.Run({"-j", "-i", "1", "show"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    const auto show = Collection(r, "show");
    for (const char* row : c.Rows) EXPECT_EQ("Not Available", show[row]) << row << r.Out;
    EXPECT_EQ("Good", show["Device Health"]) << r.Out;
    EXPECT_EQ("230.0.155.0", show["Firmware Version"]) << r.Out;
  }
}

// An answer shorter than the fields a row reads is a failed request too: the row says so instead
// of showing the zeros of what is missing (0 Celsius, a link that is down).
TEST_F(Show, ShortAnswersLeaveTheirRowsNotAvailable) {
  Sim({"set", "adapter0", "table.crash.rows=1", "table.crash.0.time=1767323045"});
  const struct {
    const char* Request;
    const char* Length;  // bytes answered: up to the first field the rows need
    std::vector<const char*> Rows;
  } cases[] = {
      {"0x00e0", "11", {"Device Temperature", "PHY Temperature", "Optical Module Temperature"}},
      {"0xfff6", "30", {"Active NVM config version"}},
      {"0x00c1", "8", {"Reboot Required"}},
      {"0xff1d", "12", {"Crash Dump Timestamp"}},
      {"0x00c2", "8", {"FW Image Status"}},
      {"0x000c", "40", {"Firmware Reset Counter", "Error Recovery Counter"}},
      {"0x0027", "8", {"NIC State"}},  // the link, read during discovery
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Request);
    Sim({"fault", "clear"});
    Sim({"fault", "add", "adapter=adapter0", std::string("request=") + c.Request, "when=every", "action=short",
         std::string("length=") + c.Length});
    E2eResult r = box.Run({"-j", "-i", "1", "show"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    const auto show = Collection(r, "show");
    for (const char* row : c.Rows) EXPECT_EQ("Not Available", show[row]) << row << r.Out;
    EXPECT_EQ("230.0.155.0", show["Firmware Version"]) << r.Out;
  }
}

// The configuration profile rows appear once the NVM holds a profile item.
TEST_F(Show, ProfileRowsWithAProfileItem) {
  box.WriteFile("profile.bin", "profile item data");
  // BasicRowsInTextAndJson checks that the default NVM gives no profile rows, so these writes are
  // what bring them out. The ID and version set here must come back unchanged in the rows.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-i", "1", "nvm", "--dir_write", "-t", "HcapiRmCfg", "-f", box.Path("profile.bin")},
           {"-i", "1", "nvm", "--setoption", "profile_id", "--value", "3"},
           {"-i", "1", "nvm", "--setoption", "profile_version", "--value", "2.1.0"}}) {
    E2eResult r = box.Run(args);
    ASSERT_EQ(0, r.ExitStatus) << args[3] << All(r);
  }
  E2eResult r = Show1({});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("HCRM Profile ID", "3") + Row("HCRM Profile Version", "2.1.0"))) << r.Out;
}

TEST_F(Show, TemperatureFlags) {
  // Extended readings: bytes 12 to 14 minus 64; the module needs a link.
  Sim({"set", "adapter0", "temperatures=36.47.38", "temperature_flags=0x12", "table.port.0.link_state=0"});
  E2eResult r = Show1({});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("Device Temperature", "36 Celsius"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("PHY Temperature", "Not Available"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("Optical Module Temperature", "Not Available"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("NIC State", "Down"))) << r.Out;
}

// An FRU item too short for a field is no source for it: the VPD's value is shown instead of
// the part before the item's end (device 5: FRU part number "4B0740", VPD "KN4B0740").
TEST_F(Show, ShortFruItemFallsBackToTheVpd) {
  ASSERT_EQ(0, box.Run({"-i", "5", "nvm", "-r", "-f", "fru.bin", "-t", "FRU"}).ExitStatus);
  box.WriteFile("short.bin", box.ReadFile("fru.bin").substr(0, 60));
  ASSERT_EQ(0, box.Run({"-i", "5", "nvm", "-w", "-f", "short.bin", "-t", "FRU"}).ExitStatus);
  E2eResult r = Show1({}, "5");
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("Serial Number", "KN4626100002"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("Part Number", "KN4B0740"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("Description", "KN-B4425 4x25G SFP28"))) << r.Out;  // still whole in the item
}

// Generation 4 with a secure SoC names the SoC's firmware among the package rows, alone and in
// the list of every adapter.
TEST_F(Show, SecureSocFirmwareVersionOnGenerationFour) {
  EXPECT_FALSE(Has(Show1({}, "5").Out, "Secure SOC firmware Version"));
  Sim({"set", "adapter2", "opt.27.0.0.0.0.0=1:01:00"});
  E2eResult r = Show1({}, "5");
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("Secure SOC firmware Version", "Not Available"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("Secure SOC Enabled", "Yes"))) << r.Out;
  r = box.Run({"show", "-p"});
  EXPECT_EQ(1u, Count(r.Out, "     Secure SOC firmware Version  : Not Available\n")) << r.Out;
}

TEST_F(Show, RebootRequiredFollowsTheRebootStatesAndVersions) {
  const struct {
    const char* Index;
    const char* Adapter;
    std::vector<std::string> Keys;
    const char* Expected;
  } cases[] = {
      {"1", "adapter0", {"table.nvm_admin.0.reboot_1=3"}, "Yes (Cold Boot)"},
      {"1", "adapter0", {"table.nvm_admin.0.reboot_0=3"}, "No"},
      {"1", "adapter0", {"table.nvm_admin.0.reboot_0=3", "table.nvm_admin.0.active_cfg_version=0x010401"},
       "Yes (Cold Boot)"},
      {"1", "adapter0", {"table.nvm_admin.0.reboot_1=2"}, "Yes (Warm Boot)"},
      {"1", "adapter0", {"table.nvm_admin.0.reboot_0=2", "table.nvm_admin.0.active_cfg_version=0x010401"},
       "Yes (Warm Boot/Reset)"},
      {"1", "adapter0", {"table.nvm_admin.0.reboot_1=1"}, "Yes (Self Reset Pending)"},
      // A pending boot of query 0 with equal versions settles the answer before query 1's.
      {"1", "adapter0", {"table.nvm_admin.0.reboot_0=3", "table.nvm_admin.0.reboot_1=2"}, "No"},
      {"1", "adapter0", {"table.nvm_admin.0.reboot_0=2", "table.nvm_admin.0.reboot_1=1"}, "No"},
      // Older families compare the versions alone.
      {"5", "adapter2", {"table.nvm_admin.0.active_cfg_version=0x010401"}, "Yes"},
      {"5", "adapter2", {"table.nvm_admin.0.reboot_1=3"}, "No"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys.back());
    std::vector<std::string> set = {"set", c.Adapter, "table.nvm_admin.rows=1", "table.nvm_admin.0.reboot_0=0",
                                    "table.nvm_admin.0.reboot_1=0",
                                    "table.nvm_admin.0.active_cfg_version=0x010402"};
    Sim(set);
    set.resize(2);
    set.insert(set.end(), c.Keys.begin(), c.Keys.end());
    Sim(set);
    E2eResult r = Show1({}, c.Index);
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(r.Out, Row("Reboot Required", c.Expected))) << r.Out;
  }
}

// One failed check of any weight makes the adapter "Bad", never "Healthy": a failed FRU check
// alone, or one check of a pair, is not healthy, even where the CRT2 and SRT2 pairs are counted.
TEST_F(Show, HealthVerdictNeedsEveryCheck) {
  const struct {
    const char* Adapter;
    const char* Word;
    const char* FailedRow;
    const char* Verdict;
  } cases[] = {
      {"adapter0", "0x0", nullptr, "Healthy"},
      {"adapter0", "0x40", nullptr, "Healthy"},
      {"adapter0", "0x1000", "FRU Configuration", "Bad"},
      {"adapter0", "0x80000000", "Image Fastbooted Check", "Bad"},
      {"adapter0", "0x2000", "CRT2 Booted Check", "Bad"},
      {"adapter0", "0x200", "Directory Header Mismatch Check", "Bad"},
      {"adapter1", "0x2", "SBI Mismatch Check", "Bad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Adapter) + " " + c.Word);
    Sim({"set", c.Adapter, std::string("health_word=") + c.Word});
    const char* index = std::string(c.Adapter) == "adapter0" ? "1" : "3";
    E2eResult r = box.Run({"-j", "-i", index, "show", "--health"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    const auto show = Collection(r, "show");
    EXPECT_EQ(c.Verdict, show["Overall Device Health"]) << r.Out;
    if (c.FailedRow) {
      EXPECT_NE("OK", show[c.FailedRow]) << r.Out;
    }
    EXPECT_EQ(std::string(c.Adapter) == "adapter0", show.contains("CRT2 Booted Check")) << r.Out;
    Sim({"set", c.Adapter, "health_word=0x0"});
  }
  // The text form: the failed row, its warning lines below it, the verdict after the rule.
  Sim({"set", "adapter1", "health_word=0x2"});
  E2eResult r = Show1({"--health"}, "3");
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Device Health Information :\n")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "   SBI Mismatch Check               : Failed\n" + std::string(35, ' ') +
                             "   Warning Message : Primary and secondary\n"))
      << r.Out;
  EXPECT_TRUE(Has(r.Out, "firmware sync will synchronize the two SBI\n")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "---------------------------------------------\n   Overall Device Health            : Bad\n"))
      << r.Out;
  // The basic view calls the same adapter degraded.
  r = Show1({}, "3");
  EXPECT_TRUE(Has(r.Out, Row("FW Image Status", "Degraded (Requires firmware sync)"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("Device Health", "Bad (Firmware Degraded)"))) << r.Out;
}

TEST_F(Show, OlderChipsReportTheImageRead) {
  // This report is a shorter one with its own column widths, and its good verdict reads "Good"
  // where the check-by-check report says "Healthy".
  E2eResult r = Show1({"--health"}, "5");
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Device Health Information :\n")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "   NVM Read        : Success\n")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "   NVM Write       : Success\n")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "   Overall Device Health : Good\n")) << r.Out;
}

TEST_F(Show, NotOperationalControllerGetsTheReducedView) {
  Sim({"set", "adapter0", "bar0.0x00000520=0x0"});
  E2eResult r = Show1({});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "CRITICAL !! Card is in a bad state. Recover/Flash firmware on the controller\n\n" +
                             Row("PCI Device ID", "0x6A10") + Row("PCI Vendor ID", "0xE7C1") +
                             Row("PCI Revison ID", "0x2") + Row("PCI Component ID", "0x6A10") +
                             Row("PCI Subsys Device ID", "0x1010") + Row("PCI Subsys Vendor ID", "0xE7C1")))
      << r.Out;
  EXPECT_FALSE(Has(r.Out, "Firmware Version")) << r.Out;
  r = box.Run({"-j", "-i", "1", "show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("0x6A10", Collection(r, "show")["PCI Component ID"]) << r.Out;

  for (const char* option : {"--health", "-p", "-d"}) {
    r = Show1({option});
    EXPECT_EQ(0x01, r.ExitStatus) << option << All(r);  // low byte of 0x0C012001
    EXPECT_TRUE(Has(All(r), "Invalid command. Use -h|--help to see the syntax description.")) << All(r);
  }
  // The package listing of every adapter names the one that cannot answer and goes on; that
  // adapter's state is no failure of the listing, and the JSON document is kept.
  r = box.Run({"-j", "show", "-p"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("226.0.145.0", Collection(r, "show")["Adapter 2"]["Active Package Version"]) << r.Out;
  r = box.Run({"show", "-p"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Controller is not operational.\n     Getting package information will not be supported.")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "Adapter #2 :")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "Active Package Version       : 226.0.145.0")) << r.Out;
}

// Firmware that stops after discovery: the health the view ends with is the one it has now.
TEST_F(Show, FirmwareStoppedAfterDiscoveryIsNotGood) {
  const std::vector<std::string> kStop = {"fault", "add", "adapter=adapter0", "request=0x00c2", "when=nth", "n=1",
                                          "action=crash", "opaque0=0x8001"};
  ASSERT_EQ(0, box.RunSim(kStop).ExitStatus);
  E2eResult r = Show1({});
  EXPECT_FALSE(Has(r.Out, Row("Device Health", "Good"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("Device Health", "Bad (Flash/Recover card)"))) << r.Out;

  Sim({"set", "adapter0", "bar0.0x00000520=0x8000"});
  ASSERT_EQ(0, box.RunSim({"fault", "clear"}).ExitStatus);
  ASSERT_EQ(0, box.RunSim(kStop).ExitStatus);
  r = Show1({"--health"});
  EXPECT_EQ(0x08, r.ExitStatus) << All(r);  // low byte of 0x0C012008
  EXPECT_TRUE(Has(r.Out, "Controller is not operational.")) << All(r);
}

TEST_F(Show, PackageVersionsOfFilesAndAdapters) {
  const std::string pkg = Package("adapter0", "a0.pkg");
  E2eResult r = box.Run({"show", "-p", "-f", pkg});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Package File : " + pkg + "\n     Package Version           : 230.1.2.3\n")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "     Checksum                  : 0x")) << r.Out;
  // Without a selected adapter the files come first, then every adapter.
  EXPECT_TRUE(Has(r.Out, "Adapter #4 :\n")) << r.Out;
  EXPECT_LT(r.Out.find("Package File : "), r.Out.find("Adapter #1 :")) << r.Out;

  r = box.Run({"-j", "-i", "1", "show", "-p", "-f", pkg});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("230.1.2.3", Collection(r, "nic-packageinfo")["Package File 1"]["Package Version"]) << r.Out;
  EXPECT_EQ("230.0.155.0", Collection(r, "show")["Active Package Version"]) << r.Out;

  r = Show1({"-p"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Package Information :\n" + Row("Active Package Version", "230.0.155.0"))) << r.Out;
  EXPECT_TRUE(Has(r.Out, Row("SRT Revision ID", "0x0"))) << r.Out;

  // Without a selected adapter: every adapter, indented below its heading.
  r = box.Run({"show", "-p"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Adapter #4 :\n------------\n     Device Interface Name        : ")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "     Active Package Version       : 218.0.166.0\n")) << r.Out;

  r = box.Run({"show", "-p", "-f", box.Path("missing.pkg")});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_TRUE(Has(All(r), box.Path("missing.pkg") + " firmware file read error.")) << All(r);
  r = box.Run({"show", "-p", "-f"});
  EXPECT_EQ(0x02, r.ExitStatus) << All(r);  // 0x0C012002
  EXPECT_TRUE(Has(All(r), "Invalid syntax. '-p' requires a vaild firmware package file.")) << All(r);
}

// Each fault of a file's header has its own status.
TEST_F(Show, PackageFileHeaderFaults) {
  std::string wrapper(40, '\0');
  const unsigned char kPldm[16] = {0xf0, 0x18, 0x87, 0x8c, 0xcb, 0x7d, 0x49, 0x43,
                                   0x98, 0x00, 0xa0, 0x2f, 0x05, 0x9a, 0xca, 0x02};
  std::copy(std::begin(kPldm), std::end(kPldm), wrapper.begin());
  wrapper[16] = 1;                           // format revision
  wrapper[17] = '\xFF', wrapper[18] = '\xFF';  // header size beyond the file
  const struct {
    const char* Name;
    std::string Bytes;
    int Exit;  // low byte of the status
  } kCases[] = {
      {"short.pkg", "PKG0", 0x26},
      {"magic.pkg", std::string("XKG0") + std::string(60, '\0'), 0x36},
      {"lengths.pkg", std::string("PKG0\xFF\xFF\xFF\x00\x0C\x00\x00\x00", 12) + std::string(52, '\0'), 0x22},
      {"wrapper.pkg", wrapper, 0x14},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    box.WriteFile(c.Name, c.Bytes);
    E2eResult r = box.Run({"show", "-p", "-f", box.Path(c.Name)});
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(All(r), box.Path(c.Name) + " firmware file read error.")) << All(r);
  }
}

TEST_F(Show, PciIdsOfFilesAndAdapters) {
  const std::string a0 = Package("adapter0", "a0.pkg"), a1 = Package("adapter1", "a1.pkg");
  E2eResult r = box.Run({"show", "-D", "-f", a0, a1});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Target Device Package Information #1\n   Package File  : " + a0)) << r.Out;
  EXPECT_TRUE(Has(r.Out, "   Target PCI-ID : 0xE7C1:0x5A08:0xE7C1:")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "Adapter #4 :\n")) << r.Out;
  EXPECT_LT(r.Out.find("Target Device Package Information #2"), r.Out.find("Adapter #1 :")) << r.Out;

  r = Show1({"-D"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("PCI Device ID", "0x6A10") + Row("PCI Revision ID", "0x2"))) << r.Out;
  r = box.Run({"-j", "show", "-D"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("0x3C05", Collection(r, "show")["Adapter 4"]["PCI Device ID"]) << r.Out;
  r = box.Run({"-j", "show", "-D", "-f", a0});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(
      0u, std::string(Collection(r, "show")["Target Device Package Information"]["Package File 1"]["Target PCI-ID"][0])
              .find("0xE7C1:0x6A10:"))
      << r.Out;

  box.WriteFile("junk.pkg", "not a package at all");
  r = box.Run({"show", "-D", "-f", box.Path("junk.pkg")});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_TRUE(Has(r.Out, "Package File '" + box.Path("junk.pkg") + "' : UNSUPPORTED")) << All(r);
  r = box.Run({"show", "-D", "-f"});
  EXPECT_EQ(0x03, r.ExitStatus) << All(r);  // 0x0C012003
  EXPECT_TRUE(Has(All(r), "Invalid syntax. '-f' requires a valid filename for the -D operation.")) << All(r);
}

TEST_F(Show, CertificateState) {
  E2eResult r = Show1({"-c"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("\nECDSA (Bank 0) Cert Provision State:\n  Cert Provision State         : SPDM 1.4\n"
            "  Bank 0 Algorithm             : ECDSA P-384 with SHA-384\n",
            r.Out.substr(0, r.Out.find("\n\n\n") + 1))
      << r.Out;
  r = box.Run({"-j", "-i", "1", "show", "-c", "--all"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("ML-DSA-87 with SHAKE256", Collection(r, "show")["MLDSA (Bank 1) Cert Provision State"]["Bank 1 Algorithm"])
      << r.Out;

  // A slot without a provisioned certificate; no agent at all.
  r = Show1({"-c", "-s", "1"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "  The attestation agent has not yet initialized and\n  not completed verification of the "
                         "provisioned\n  certificate chain.\n"))
      << r.Out;
  Sim({"set", "adapter0", "table.cert.rows=1", "table.cert.0.state=255"});
  r = Show1({"-c"});
  EXPECT_TRUE(Has(r.Out, "  Cert Provision State         : There is no attestation agent.\n")) << r.Out;

  const struct {
    std::vector<std::string> Words;
    const char* Index;
    int Exit;
    const char* Message;
  } refused[] = {
      {{"-c", "-s", "8"}, "1", 0x05, "Invalid slot number. Slot number should be a between 0 and 7."},
      {{"-c", "--bank", "2"}, "1", 0x0C, "Invalid bank number. Supported values are 0 and 1."},
      {{"-c", "--bank", "1"}, "3", 0x0D, "'--bank' or '--all' option is not supported on this hardware."},
      {{"-c", "--all"}, "3", 0x0D, "'--bank' or '--all' option is not supported on this hardware."},
      {{"-c"}, "5", 0x06, "Command is not supported on BELMOT device"},
  };
  for (const auto& c : refused) {
    r = Show1(c.Words, c.Index);
    EXPECT_EQ(c.Exit, r.ExitStatus) << c.Message << All(r);
    EXPECT_TRUE(Has(All(r), c.Message)) << All(r);
  }

  Sim({"fault", "add", "adapter=adapter0", "request=0x0213", "when=every", "action=fw_error", "error_code=2"});
  // An unreadable state is a row of the view: the run succeeds and JSON keeps its document.
  r = Show1({"-c"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("Cert Provision State", "Not Available."))) << All(r);
  r = box.Run({"-j", "-i", "1", "show", "-c"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("Not Available.", Collection(r, "show")["Cert Provision State"]) << r.Out;
}

TEST_F(Show, NvmMeasurement) {
  E2eResult r = box.Run({"-j", "-i", "1", "show", "-n"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto show = Collection(r, "show");
  EXPECT_EQ("BootUp", show["NVM Measurement Calculated Time"]) << r.Out;
  const std::string hash = show["NVM Configuration HMAC SHA384 HASH"];
  EXPECT_EQ(96u, hash.size());
  EXPECT_EQ(std::string::npos, hash.find_first_not_of("0123456789abcdef"));
  // The measurement follows the configuration.
  E2eResult set = box.Run({"-i", "1", "nvm", "--setoption", "nvm_cfg_version", "--value", "1.5.0"});
  ASSERT_EQ(0, set.ExitStatus) << All(set);
  EXPECT_NE(hash, Collection(box.Run({"-j", "-i", "1", "show", "-n"}), "show")["NVM Configuration HMAC SHA384 HASH"]);

  Sim({"set", "adapter0", "table.nvm_measurement.rows=1", "table.nvm_measurement.0.hash_kind=2", "table.nvm_measurement.0.live=1"});
  r = Show1({"-n"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("NVM Measurement Calculated Time", "Live"))) << r.Out;
  const std::string label = "NVM Configuration HMAC SHA512       : ";
  ASSERT_TRUE(Has(r.Out, label)) << r.Out;
  const size_t from = r.Out.find(label) + label.size();
  EXPECT_EQ(128u, r.Out.find('\n', from) - from) << r.Out;

  Sim({"set", "adapter0", "table.nvm_measurement.rows=1", "table.nvm_measurement.0.valid=0"});
  r = Show1({"-n"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("NVM Measurement", "Invalid Hash State.") +
                             "There was an error in calculating the hash or\nfirwmare does not support NVM measurement.\n"))
      << r.Out;

  r = Show1({"-n"}, "5");
  EXPECT_EQ(0x06, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(All(r), "Command is not supported on BELMOT device")) << All(r);
  // A measurement that cannot be read is a row of the view: the run succeeds, JSON keeps its document.
  Sim({"fault", "add", "adapter=adapter0", "request=0x0214", "when=every", "action=fw_error", "error_code=0xffff"});
  r = Show1({"-n"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, Row("NVM Measurement", "Not supported on this platform."))) << All(r);
  r = box.Run({"-j", "-i", "1", "show", "-n"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("Not supported on this platform.", Collection(r, "show")["NVM Measurement"]) << r.Out;
}

TEST_F(Show, SyntaxErrors) {
  // The combinations mix two operations, as in -p with -d, or give a modifier without the
  // operation it belongs to: -s and --bank go with -c, -f needs -p or -D, and --all is refused
  // with -n.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"-p", "-d"}, {"--health", "-n"}, {"-s", "1"}, {"--health", "--bank", "1"}, {"-f", "x.pkg"}, {"--pcie"},
           {"-n", "--all"}, {"-D", "-s", "1"}}) {
    E2eResult r = Show1(words);
    EXPECT_EQ(0x01, r.ExitStatus) << words[0] << All(r);  // low byte of 0x0C012001
    EXPECT_TRUE(Has(All(r), "show command has invalid syntax.")) << All(r);
  }
  // The basic view needs a selected adapter, whereas -p and -D without one list the adapters in
  // turn. Help needs none either.
  E2eResult r = box.Run({"show"});
  EXPECT_NE(0, r.ExitStatus) << "no adapter selected" << All(r);
  r = box.Run({"show", "--help"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "show -c|--certificate")) << r.Out;
}

}  // namespace
