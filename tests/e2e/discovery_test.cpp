// End-to-end tests of discovery, the device lists, device selection and the interactive and
// batch modes, against simulated hosts whose adapters differ in the ways discovery must tell
// apart (see sim/presets_discovery.h).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "sim/presets_discovery.h"
#include "sim/sim_ids.h"
#include "sim/sim_testing.h"

namespace {

class DiscoveryE2e : public E2eTest {
 protected:
  void Use(const std::string& preset) {
    std::string error;
    ASSERT_EQ(sim::CreateDiscoveryHost(box.SimDir, preset, error), 0u) << error;
  }
};

// The discovery host lists nine devices: adapter0's three functions, adapter1's two (two buses),
// adapter4's two (unreadable base MAC), the degraded adapter5 and the firmware-down adapter6.
// adapter2 (another vendor's driver) and adapter3 (unsupported device id) are not there.
TEST_F(DiscoveryE2e, TableListShowsStatesAndDropsUnsupportedDevices) {
  Use("discovery");
  E2eResult r = box.Run({"--list"});
  ASSERT_EQ(r.ExitStatus, 0) << r.Out;
  const std::string expected =
      "\n"
      "     BoardId(Rev)    MAC Address        FwVersion    PCIAddr        Type   Mode  \n"
      "  1) KN-A6200(B0)    4A:52:56:00:00:00  230.0.155.0  0000:03:00.0   NIC    PCI\n"
      "  2) KN-A6200(B0)    4A:52:56:00:00:01  230.0.155.0  0000:03:00.1   NIC    PCI\n"
      "  3) KN-A6200(B0)    4A:52:56:00:00:02  230.0.155.0  0000:03:00.2   NIC    PCI\n"
      "  4) KN-A5200(B0)    4A:52:56:00:01:00  226.0.145.0  0000:05:00.0   NIC    PCI\n"
      "  5) KN-A5200(B0)    4A:52:56:00:01:01  226.0.145.0  0000:06:00.1   NIC    PCI\n"
      "  6) KN-A6100(B0)    4A:52:56:00:04:00  230.0.155.0  0000:0A:00.0   NIC    PCI\n"
      "  7) KN-A6100(B0)    4A:52:56:00:04:01  230.0.155.0  0000:0A:00.1   NIC    PCI\n"
      "  8) KN-A5400(B0)    4A:52:56:00:05:00  226.0.145.0  0000:0B:00.0   NIC    PCI(DEG)\n"
      "  9) KN-C3210T(NA)   Card not in operational state   0000:0C:00.0   NIC    PCI\n"
      "\n";
  EXPECT_EQ(r.Out, expected);
}

TEST_F(DiscoveryE2e, LegacyListNumbersAdaptersAndPorts) {
  Use("discovery");
  E2eResult r = box.Run({"--list_devices"});
  ASSERT_EQ(r.ExitStatus, 0) << r.Out;
  // Ports of one healthy adapter count up; the function on another bus with the same serial
  // number joins its adapter; functions without a readable serial count by PCI function.
  // Healthy devices are named by their installed package.
  const std::string a0 = "Korvane KN-A6200 2x200G OCP3 firmware package", a1 = "Korvane KN-A5200 2x100G QSFP56 firmware package",
                    a4 = "Korvane KN-A6100 2x100G QSFP112 firmware package";
  for (const std::string& line :
       {"1 ) " + a0 + " (Adp#1 Port#1)\n", "2 ) " + a0 + " (Adp#1 Port#2)\n", "3 ) " + a0 + " (Adp#1 Port#3)\n",
        "4 ) " + a1 + " (Adp#2 Port#1)\n", "5 ) " + a1 + " (Adp#2 Port#2)\n", "6 ) " + a4 + " (Adp#5 Port#1)\n",
        "7 ) " + a4 + " (Adp#5 Port#2)\n",
        std::string("9 ) Device 0x3C04 (Adp#7 Port#1) (Controller not in operational state)\n")})
    EXPECT_TRUE(Has(r.Out, line)) << line << r.Out;
  EXPECT_TRUE(Has(r.Out, "     MAC Address               : 4a-52-56-00-06-00\n     PCI Address               : "
                         "0000:0C:00.0\n"))
      << r.Out;
  E2eResult json = box.Run({"--json", "--list_devices"});
  EXPECT_EQ(json.ExitStatus, 0x3A);
}

TEST_F(DiscoveryE2e, JsonListHoldsOneObjectPerDevice) {
  Use("discovery");
  E2eResult r = box.Run({"--json", "--list"});
  ASSERT_EQ(r.ExitStatus, 0) << r.Out;
  auto doc = nlohmann::json::parse(r.Out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << r.Out;
  const auto& list = doc["velmar"]["collections"]["list-devices"];
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list["Adapter 8"]["Mode"], "PCI(DEG)");
  EXPECT_EQ(list["Adapter 9"]["MAC Address"], "NA");
  EXPECT_EQ(list["Adapter 9"]["FwVersion"], "Card not in operational state");
  EXPECT_EQ(list["Adapter 1"]["PCIAddr"], "0000:03:00.0");
  EXPECT_EQ(list["Adapter 1"]["BoardId(Rev)"], "KN-A6200(B0)");
}

// Selection shows in the interactive prompt, which names the selected device's product.
TEST_F(DiscoveryE2e, SelectorsPickTheirDevice) {
  Use("discovery");
  struct Case {
    std::vector<std::string> args;
    const char* prompt;
  } cases[] = {
      {{"-i", "4"}, "KN-A5200> "},
      {{"--index", "1"}, "KN-A6200> "},
      {{"--dev", "6"}, "KN-A6100> "},
      {{"--pci", "0000:0b:00.0"}, "KN-A5400> "},
      {{"--dev", "06:00.1"}, "KN-A5200> "},
      {{"--dev", "4a:52:56:00:04:01"}, "KN-A6100> "},  // lower case still matches
      {{"--dev", "4A-52-56-00-00-02"}, "KN-A6200> "},
      {{"--dev", "Korvane KN-A5400 1x200G QSFP56 Ethernet Adapter"}, "KN-A5400> "},
  };
  for (const auto& c : cases) {
    E2eResult r = box.Run(c.args, "quit\n");
    EXPECT_EQ(r.ExitStatus, 0) << c.args[1] << r.Out;
    EXPECT_TRUE(Has(r.Out, c.prompt)) << c.args[1] << r.Out;
  }
}

TEST_F(DiscoveryE2e, SelectionFailures) {
  Use("discovery");
  struct Case {
    std::vector<std::string> args;
    const char* message;
    int exitByte;
  } cases[] = {
      {{"--pci", "0000:3b:00.0", "show"}, "ERROR: Unable to locate the given PCI location '0:3b:0.0'\n", 0x01},
      // The firmware-down function still carries the driver's dashed MAC text.
      {{"--dev", "4a:52:56:00:06:00", "show"}, "ERROR: Unable to locate the given MacAddress '4a:52:56:00:06:00'\n",
       0x01},
      {{"--dev", "Ethernet 99", "show"}, "ERROR: Unable to locate the given Interface name 'Ethernet 99'\n", 0x01},
      // A PCI location in --dev obeys the limits of --pci.
      {{"--dev", "0000:0b:20.0", "show"}, "Invalid PCI Location value specified.", 0x01},
      {{"--dev", "0b:00.8", "show"}, "Invalid PCI Location value specified.", 0x01},
  };
  for (const auto& c : cases) {
    E2eResult r = box.Run(c.args);
    EXPECT_EQ(r.ExitStatus, c.exitByte) << c.args[1] << r.Out;
    EXPECT_TRUE(Has(r.Out, c.message)) << c.args[1] << r.Out;
  }
}

TEST_F(DiscoveryE2e, IndexBeyondTheDevicesNamesTheValidRange) {
  Use("pair");
  E2eResult r = box.Run({"-i", "3", "show"});
  EXPECT_EQ(r.ExitStatus, 0x0E);
  EXPECT_EQ(r.Out.rfind("\nERROR: Invalid index value specified. The valid index value should be '1' or '2'\n"
                        "ERROR: '--list' command displays the valid list of devices.\n   NAME\n",
                        0),
            0u)
      << r.Out;
  EXPECT_TRUE(Has(r.Out, "EXIT CODE : 0C00000E")) << r.Out;
}

TEST_F(DiscoveryE2e, NotOperationalDeviceOffersOnlyShowFwAndDebug) {
  Use("discovery");
  E2eResult r = box.Run({"--pci", "0000:0c:00.0", "help"});
  ASSERT_EQ(r.ExitStatus, 0) << r.Out;
  size_t from = r.Out.find("Command categories");
  ASSERT_NE(from, std::string::npos) << r.Out;
  std::string listing = r.Out.substr(from, r.Out.find("EXAMPLES", from) - from);
  for (const char* name : {"     show ", "     fw ", "     debug "}) EXPECT_TRUE(Has(listing, name)) << listing;
  for (const char* name : {"     nvm ", "     qos ", "     link "}) EXPECT_FALSE(Has(listing, name)) << listing;
  E2eResult qos = box.Run({"--pci", "0000:0c:00.0", "qos"});
  EXPECT_TRUE(Has(qos.Out, "ERROR: Invalid or unknown command 'qos'")) << qos.Out;
}

TEST_F(DiscoveryE2e, InteractiveSelectUnknownCommandAndQuit) {
  Use("discovery");
  E2eResult r =
      box.Run({"-i", "1"}, "\nselect -i 4\nfrobnicate now\nselect -i 12\nselect -i 4294967297\nquit\nselect -i 1\n");
  EXPECT_EQ(r.ExitStatus, 0) << r.Out;
  const std::string first = "KN-A6200> ", second = "KN-A5200> ";
  EXPECT_EQ(Count(r.Out, first), 2u) << r.Out;  // the empty line shows the prompt again
  EXPECT_EQ(Count(r.Out, second), 4u) << r.Out;  // quit ends the run: the last line never runs
  EXPECT_TRUE(Has(r.Out, "ERROR: Invalid or unknown command 'frobnicate'\n   NAME\n")) << r.Out;
  EXPECT_FALSE(Has(r.Out, "Use ' --help or -h'")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "ERROR: Invalid index value specified. The valid index value should be between '1' to '9'"))
      << r.Out;
  // 4294967297 does not wrap around to device 1.
  EXPECT_TRUE(Has(r.Out, second + "ERROR: Invalid index value specified.\n")) << r.Out;
}

TEST_F(DiscoveryE2e, InteractiveStartsWithTheListAndEndsAtEndOfInput) {
  Use("pair");
  E2eResult r = box.Run({}, "7\n2\n");
  EXPECT_EQ(r.ExitStatus, 0) << r.Out;
  EXPECT_TRUE(Has(r.Out, "Enter the target index to connect with : ERROR: Invalid value specified. Specify valid "
                         "input.\nEnter the target index to connect with : KN-A5200> \n"))
      << r.Out;
  // End of input at the index prompt selects nothing and ends like end of input at the prompt.
  E2eResult eof = box.Run({}, "");
  EXPECT_EQ(eof.ExitStatus, 0) << eof.Out;
  EXPECT_TRUE(Has(eof.Out, "Enter the target index to connect with : \nvelmar> \n")) << eof.Out;
}

TEST_F(DiscoveryE2e, InteractiveRefusesAnOverlongLineWhole) {
  Use("pair");
  std::string longLine = "select -i 2 " + std::string(1500, 'x');
  E2eResult r = box.Run({"-i", "1"}, longLine + "\nquit\n");
  EXPECT_EQ(r.ExitStatus, 0) << r.Out;
  EXPECT_EQ(Count(r.Out, "ERROR: Invalid command specified. Unknown command or invalid length of the command.\n"), 1u)
      << r.Out;
  EXPECT_FALSE(Has(r.Out, "unknown command 'x")) << r.Out;  // no piece of it ran
  EXPECT_EQ(Count(r.Out, "KN-A5200> "), 2u) << r.Out;  // still device 1
}

TEST_F(DiscoveryE2e, BatchRunsLinesAndStopsAtTheFirstFailure) {
  Use("pair");
  box.WriteFile("ok.txt", "# comment line\n\nselect -i 2\r\nselect -i 1");
  E2eResult ok = box.Run({"--dev", "1", "--batch", "ok.txt"});
  EXPECT_EQ(ok.ExitStatus, 0) << ok.Out;
  EXPECT_TRUE(Has(ok.Out, "\n\nExecuting command : 'select -i 2'\n\n\nExecuting command : 'select -i 1'\n\n")) << ok.Out;
  EXPECT_FALSE(Has(ok.Out, "comment")) << ok.Out;

  struct Stop {
    const char* failing;
    const char* message;
  } stops[] = {
      {"select -i 5", "Invalid index value specified. The valid index value should be '1' or '2'"},
      // list has a prompt of its own and refuses batch mode in words, not as an unknown command.
      {"list", "ERROR: 'list' command cannot be used with Batch mode.\n"},
  };
  for (const auto& c : stops) {
    box.WriteFile("stop.txt", std::string("select -i 2\n") + c.failing + "\nselect -i 1\n");
    E2eResult stop = box.Run({"--dev", "1", "--batch", "stop.txt"});
    EXPECT_EQ(stop.ExitStatus, 0x01) << stop.Out;
    EXPECT_TRUE(Has(stop.Out, c.message)) << stop.Out;
    EXPECT_FALSE(Has(stop.Out, "unknown command")) << stop.Out;
    EXPECT_FALSE(Has(stop.Out, "'select -i 1'")) << stop.Out;
    EXPECT_TRUE(Has(stop.Out, "EXIT CODE : 0C000001")) << stop.Out;
  }
}

TEST_F(DiscoveryE2e, BatchFileChecks) {
  Use("pair");
  struct Case {
    const char* name;
    std::string content;
    const char* message;
  } cases[] = {
      {"tab.txt", "select -i 1\nselect\t-i 2\n", "Invalid file contents for the batch script. Offset '18' has unknown character"},
      {"short.txt", "ab", "Invalid file 'short.txt' specified. Invalid file length or Max size supported is '2097152' bytes."},
      {"wide.txt", "select -i 1\n" + std::string(4200, 'a') + "\n",
       "Invalid file contents for the batch script. Line length should not exceed '4096'"},
      {"long.txt", std::string(1024, 'q') + "\n",
       "Invalid command specified. Unknown command or invalid length of the command."},
  };
  for (const auto& c : cases) {
    box.WriteFile(c.name, c.content);
    E2eResult r = box.Run({"--dev", "1", "--batch", c.name});
    EXPECT_EQ(r.ExitStatus, 0x01) << c.name << r.Out;
    EXPECT_TRUE(Has(r.Out, c.message)) << c.name << r.Out;
  }
  E2eResult missing = box.Run({"--dev", "1", "--batch", "absent.txt"});
  EXPECT_EQ(missing.ExitStatus, 0x01);
}

// The maker's driver may serve a function of another vendor. It is never claimed, healthy or not,
// so no later command (a firmware update above all) can reach it.
TEST_F(DiscoveryE2e, AnotherVendorsDeviceIsNeverClaimedWhateverItsState) {
  for (bool operational : {true, false}) {
    {
      sim::SimTestHost host("pair", box.SimDir);
      ASSERT_TRUE(host.Ok()) << host.Error();
      sim::SimAdapter* foreign = host.Adapter("adapter1");
      ASSERT_NE(foreign, nullptr);
      foreign->VendorId = sim::FOREIGN_VENDOR_ID;
      if (!operational) foreign->Bar0[0x520] = 0;
      ASSERT_TRUE(host.Save());
    }
    E2eResult list = box.Run({"--list"});
    EXPECT_EQ(list.ExitStatus, 0) << list.Out;
    EXPECT_TRUE(Has(list.Out, "  1) KN-A5200(B0)")) << list.Out;
    EXPECT_FALSE(Has(list.Out, "  2)")) << operational << list.Out;
    E2eResult select = box.Run({"-i", "2", "fw"});
    EXPECT_EQ(select.ExitStatus, 0x0E) << operational << select.Out;
    EXPECT_TRUE(Has(select.Out, "The valid index value is '1'")) << select.Out;
  }
}

// A handshake that fails while listing costs only the revision: the firmware version discovery
// read is still shown.
TEST_F(DiscoveryE2e, FailedHandshakeInTheListKeepsTheFirmwareVersion) {
  sim::SimTestHost host("pair", box.SimDir);
  ASSERT_TRUE(host.Ok()) << host.Error();
  // The first handshake is the one of discovery; every later one fails.
  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0x0000 when=from n=2 action=fw_error error_code=0x2"));
  E2eResult r = box.Run({"--list"});
  ASSERT_EQ(r.ExitStatus, 0) << r.Out;
  size_t row = r.Out.find("  1) ");
  ASSERT_NE(row, std::string::npos) << r.Out;
  const std::string line = r.Out.substr(row, r.Out.find('\n', row) - row);
  EXPECT_EQ(line.rfind("  1) KN-A5200(NA)    4A:", 0), 0u) << line;
  EXPECT_TRUE(Has(line, "  226.0.145.0  ")) << line;
  EXPECT_TRUE(Has(r.Out, "  2) KN-A5200(B0)    4A:")) << r.Out;
}

TEST_F(DiscoveryE2e, ListCommandAtThePrompt) {
  Use("discovery");
  E2eResult r = box.Run({"-i", "1"}, "list now\nlist\n4\nquit\n");
  EXPECT_EQ(r.ExitStatus, 0) << r.Out;
  EXPECT_FALSE(Has(r.Out, "unknown command 'list'")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "KN-A6200> ERROR: Invalid argument(s) specified.\n")) << r.Out;
  // A fresh discovery lists every device, then the chosen one is the one to work on.
  EXPECT_TRUE(Has(r.Out, "  9) KN-C3210T(NA)   Card not in operational state")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "\nEnter the target index to connect with : KN-A5200> ")) << r.Out;
}

// Discovery keeps 256 devices; the user learns that the list was cut and by how many.
TEST_F(DiscoveryE2e, MoreThan256FunctionsSayHowManyWereLeftOut) {
  Use("crowded");
  E2eResult r = box.Run({"--list"});
  ASSERT_EQ(r.ExitStatus, 0) << r.Out.substr(0, 2000);
  EXPECT_TRUE(Has(r.Out, "WARN!! Device list cut at 256 devices: 4 more device(s) were left out.\n"))
      << r.Out.substr(0, 2000);
  EXPECT_TRUE(Has(r.Out, "256) ")) << r.Out.substr(r.Out.size() > 2000 ? r.Out.size() - 2000 : 0);
  EXPECT_FALSE(Has(r.Out, "257) "));
}

// One failed identity query in discovery (the second function's base MAC) splits adapter0 into
// two adapters under the zero serial number. What depends on the adapter whole (its name, its
// PF count, the options of all its functions) is refused, the unread base MAC is shown as such,
// and nothing is written.
class UnreadIdentityE2e : public E2eDefaultHostTest {
 protected:
  void FailSecondBaseMacQuery() {
    Sim({"fault", "clear"});
    Sim({"fault", "add", "adapter=adapter0", "request=0xfff1", "when=nth", "n=2", "action=fw_error",
         "error_code=0x2"});
  }
};

TEST_F(UnreadIdentityE2e, CommandsNeedingTheWholeAdapterRefuseIt) {
  const std::string kUnread = "The identity (base MAC address) of a function of this adapter could not be read.";
  const struct {
    std::vector<std::string> Words;
    std::string Expected;
  } kCases[] = {
      {{"-i", "1", "nvm", "--backup"}, kUnread + " Nothing was saved"},
      {{"-i", "2", "nvm", "--backup"}, kUnread + " Nothing was saved"},
      {{"-i", "1", "nvm", "--saveoptions", "-f", "saved.bat"}, kUnread + " Nothing was saved"},
      {{"-i", "1", "nvm", "-s", "number_of_vfs_per_pf", "--scope", "1", "-v", "16"}, "ERROR: Get Device PF count failed."},
      {{"-i", "1", "msix", "-m", "--show", "--all"}, kUnread + " Its PF count is unknown"},
  };
  const std::string before = box.Run({"-i", "1", "nvm", "-g", "number_of_vfs_per_pf", "--scope", "1"}).Out;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Words[2] + " " + c.Words[3]);
    FailSecondBaseMacQuery();
    E2eResult r = box.Run(c.Words);
    EXPECT_NE(0, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(All(r), c.Expected)) << All(r);
    EXPECT_EQ(std::vector<std::string>{}, WorkFiles());
  }
  Sim({"fault", "clear"});
  EXPECT_EQ(before, box.Run({"-i", "1", "nvm", "-g", "number_of_vfs_per_pf", "--scope", "1"}).Out);

  FailSecondBaseMacQuery();
  E2eResult show = box.Run({"-i", "2", "show"});
  EXPECT_EQ(0, show.ExitStatus) << All(show);
  EXPECT_TRUE(Has(show.Out, "Base MAC Address                    : Not Available\n")) << show.Out;

  // Once the adapter answers, the backup is named after it.
  Sim({"fault", "clear"});
  E2eResult r = box.Run({"-i", "1", "nvm", "--backup"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Package file 4A5256000000.pkg is generated")) << r.Out;
}

}  // namespace
