// End-to-end tests of the front end on a host without adapters: the whole usage text and
// version box, option errors with their messages and exit codes, help forms, command lookup,
// the exit-code line and the JSON document.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e/e2e_harness.h"

namespace {

// The usage text without a selected device, as a user sees it.
const char* const kUsage = R"USAGE(
   NAME
     velmar

   DESCRIPTION
     Korvane Orvex-C/E/S Firmware update, Configuration and Debug utility. 
     It supports 3 modes of execution. Interactive mode, Oneline Mode and Batch Mode.

   SYNOPSIS
     velmar [OPTIONS] <COMMAND> [Params]

   OPTIONS
     -v|--version       : Shows the version of the utility
     -h|--help          : Lists the available commands
     -i|--index         : Index of the target
     --search           : Search for a keyword(s) to match the relevant Commands
     --pci              : NIC PCI address
     --dev              : Index or MAC or NIC PCI address or NIC interface
     -j|--json          : List the output in JSON format

   Generic commands (Interface/device not required)
   ------------------------------------------------
     -v|--version       : Shows the version of the utility
     -h|--help          : Lists the available commands
     -l|--list          : Lists all the supported devices with target indexes
     -d|--list_devices  : Lists all the supported devices with basic information
     --batch            : Enter into batch mode
     devid              : Query Korvane device id's
     quit               : Quits application (applicable in interactive mode only) 


   Command categories (require specifying device - index or PCIE BDF or MAC)
   -------------------------------------------------------------------------------
     show                      : Displays NIC device related Information
     nvm                       : Query or Configure device NVM
     fw                        : Performs Firmware operations
     qos                       : Query or configure device QOS parameters
     linkdiag                  : Link Diagnostics
     cable                     : Display the cable information
     link                      : Link Operations
     timesync                  : Performs phy timesync operations
     counters                  : Display and clear the PCIe port counters
     tunnel                    : Performs Custom, GRE Tunnel and RSS(receive side scaling) operations
     msix                      : Query or configure MSIX vector of VF's for each PF
     mh                        : Modify and retrieve the PF count for each PCIe endpoint
     resmgmt                   : Query and Configure resources of the device
     ccparams                  : Query or configure the congestion control(cc) parameters for RoCE.
     debug                     : Dumps device internal configuration registers
     pcie                      : Query and configure the PCIe operations


   EXAMPLES :

   help
     To display the offline help                        : velmar --help | -h

   Common commands (no category)
     View 4-part IDs in of pkg file                     : velmar devid -f firmware.pkg
     Display list of supported devices                  : velmar --list

   show
     List basic device details using index              : velmar -i 1 show --all
     List basic device details using --dev              : velmar --dev 1 show --all
     List basic device details using --pci              : velmar --pci 0000:8F:00.0 show --all
     Display package version                            : velmar --dev 0000:3B:00.0 show --pkg_ver
     Display in json format                             : velmar --json --dev 1 show -d
     Capture json output in file                        : velmar --json show.json --dev 1 show -d

   nvm
     Get NVM config option                              : velmar --dev 1 nvm --getoption mac_address --scope 0
     Set NVM config option                              : velmar --dev 1 nvm --setoption mac_address --scope 0 --value 02-11-22-33-44-55
     Verify installed firmware                          : velmar --dev eth1 nvm --verify
     View contents of the package file                  : velmar nvm --list -f firmware.pkg

   fw
     Install firmware                                   : velmar --dev 1 fw --update -f firmware.pkg
     Reset firmware                                     : velmar --dev 0000:3B:00.0 fw --reset

   debug
     Retrieve coredump                                  : velmar --dev 02:11:22:33:44:55 debug --coredump

   Enter into interactive mode                          : velmar
   Enter into batch mode                                : velmar --dev 1 --batch batch.txt

   To display the command output in json format         : velmar --json --dev 1 show -d
   To capture the json output in a file                 : velmar --json show.json --dev 1 show -d

   Run 'velmar --dev <index|MAC|PCIe BDF> COMMAND --help' for more information on a command.

)USAGE";

// The result starts at "   NAME" and ends with "on a command." and two line ends. The empty line
// that a run prints first is not part of it, so the tests put "\n" in front themselves.
std::string Usage() { return std::string(kUsage + 1); }  // skip the literal's first line end

// This is ExitCodeTail with the "EXIT CODE" line taken out: runs that end with code 0 through the
// exit path keep the line ends before and after the place where that line would stand.
const std::string kExitTail = "\n\n";  // the empty lines the exit path prints around its line

// The code is passed as the eight hex digits the program prints, without "0x". The process status
// expected beside it is the low byte, for example 0C00FFFB gives 0xFB, so a changed code usually
// means changing both.
std::string ExitCodeTail(const char* code) { return std::string("\nEXIT CODE : ") + code + "\n\n"; }

// The whole output is compared, so a change of one space in the usage text fails here. The third
// argument list shows that --uart in front of --help is accepted and leaves the text as it is.
TEST(FrontEndText, HelpPrintsTheWholeUsageText) {
  E2eSandbox box;
  // The vector type is spelled out for the elements because a range-for cannot deduce an element
  // type from nested bare braces.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
                                                std::vector<std::string>{"--uart", "--help"}}) {
    E2eResult r = box.Run(args);
    EXPECT_EQ(r.ExitStatus, 0) << args[0];
    EXPECT_EQ(r.Out, "\n" + Usage() + kExitTail) << args[0];
    // Error output must stay empty here and in the error cases below as well: the front end prints
    // its messages on standard output.
    EXPECT_EQ(r.Err, "") << args[0];
  }
}

TEST(FrontEndText, VersionBox) {
  E2eSandbox box;
  const std::string dashes(79, '-');
  // The line between the dashes ends with a space before its line end, and the comparison counts
  // it. The same version number is expected in the JSON tests below and in the log banner of the
  // logging tests, so a version change touches them all.
  const std::string box_text = "\n" + dashes + "\nVelmar v239.1.169.0 - Copyright (c) 2026 Korvane (Bld-120.52.39.155.24.0) \n" +
                               dashes + "\n\n";
  for (const char* word : {"--version", "-v"}) {
    E2eResult r = box.Run({word});
    EXPECT_EQ(r.ExitStatus, 0) << word;
    // The box ends with its own empty line and the exit path adds two more line ends, so four line
    // ends follow the lower row of dashes.
    EXPECT_EQ(r.Out, "\n" + box_text + kExitTail) << word;
  }
  // --verbose and its file name may accompany --version.
  E2eResult r = box.Run({"--version", "--verbose", "NULL"});
  // A log name of NULL sends traces to the console, where they would break an exact comparison, so
  // this run is only searched for the version text.
  EXPECT_EQ(r.ExitStatus, 0);
  EXPECT_NE(r.Out.find("Velmar v239.1.169.0"), std::string::npos);
}

// One row describes a complete run: Expected, then the usage text if WithUsage is set, then the
// line made from Code. Code and Status are written separately and have to agree, as 0C000020 and
// 0x20 do.
struct ErrorCase {
  std::vector<std::string> Args;
  std::string Expected;   // the run's output from the start up to the exit-code line
  const char* Code;       // the "EXIT CODE" text
  int Status;             // process exit status (low byte of the code)
  bool WithUsage;         // the usage text sits between Expected and the exit-code line
};

TEST(FrontEndErrors, OptionErrorsPrintTheirMessageAndExitCode) {
  // The two hints differ in wording: unknown options and commands get "' --help or -h'", while
  // syntax and target errors get "'-h|--help'". listHint is a second line with its own "ERROR:"
  // and follows the message about a bad index.
  const std::string hint = "Use ' --help or -h' to display the valid command options.\n";
  const std::string validationHint = "Use '-h|--help' to display the valid command options.\n";
  const std::string listHint = "ERROR: '--list' command displays the valid list of devices.\n";
  // Unknown options end with 0C000020, misplaced or missing targets with 0C00FFFB, and bad option
  // values or combinations with 0C000001. The code does not decide whether the usage text follows:
  // within 0C000001 the missing batch file, the --version misuse and the JSON file failure print
  // none. PCI device numbers end at 1F and functions at 7, so 3B:20.0 and 3B:00.8 are refused. The
  // format named in the message differs between --pci (DD.F) and --dev (DD.FF). A numeric --dev
  // value gets the same messages as -i, including the one that names '-i'.
  const std::vector<ErrorCase> cases = {
      {{"--frobnicate"}, "\nERROR: Invalid argument '--frobnicate'\n" + hint, "0C000020", 0x20, false},
      {{"-x", "show"}, "\nERROR: Invalid argument '-x'\n" + hint, "0C000020", 0x20, false},
      {{"--list", "-i", "1"},
       "\nERROR: Syntax of the command is incorrect. 'list' or 'help' does not require target.\n" + validationHint,
       "0C00FFFB", 0xFB, false},
      {{"nvmx"}, "\nERROR: Syntax of the command is incorrect. Target details are mandatory.\n" + validationHint,
       "0C00FFFB", 0xFB, false},
      {{"-i", "1", "-e"}, "\n", "0C00FFFB", 0xFB, false},
      {{"-i", "0", "show"},
       "\nERROR: Invalid index value specified. The valid index value should be greater than 0.\n" + listHint,
       "0C000001", 0x01, true},
      {{"-i", "1a", "show"}, "\nERROR: Invalid index specified. '-i' requires valid index value.\n" + listHint,
       "0C000001", 0x01, true},
      // Beyond 32 bits an index is invalid instead of wrapping to device 1.
      {{"-i", "4294967297", "show"}, "\nERROR: Invalid index specified. '-i' requires valid index value.\n" + listHint,
       "0C000001", 0x01, true},
      {{"--dev", "99999999999", "show"},
       "\nERROR: Invalid index specified. '-i' requires valid index value.\n" + listHint, "0C000001", 0x01, true},
      {{"--dev", "0", "show"},
       "\nERROR: Invalid index value specified. The valid index value should be greater than 0.\n" + listHint,
       "0C000001", 0x01, true},
      {{"-i"}, "\nERROR: -i option must have an argument for index value.\n", "0C000001", 0x01, true},
      {{"-i", "1", "--dev", "2", "show"}, "\nERROR: --dev option cannot be invoked with other options\n", "0C000001",
       0x01, true},
      {{"--dev", "1", "--pci", "3B:00.0", "show"},
       "\nERROR: --pci option cannot be invoked with -i/--dev option\n", "0C000001", 0x01, true},
      {{"--pci", "0000:3B:20.0", "show"},
       "\nERROR: Invalid PCI Location value specified. Must have valid PCI location in SS:BB:DD.F format.\n",
       "0C000001", 0x01, true},
      {{"--pci", "3B:00.8", "show"},
       "\nERROR: Invalid PCI Location value specified. Must have valid PCI location in SS:BB:DD.F format.\n",
       "0C000001", 0x01, true},
      {{"--dev", "0000:3B:00.9", "show"},
       "\nERROR: Invalid PCI Location value specified. Must have valid PCI location in SS:BB:DD.FF format.\n",
       "0C000001", 0x01, true},
      {{"--dev", "02:11:22:33:44:GG", "show"}, "\nERROR: Invalid MAC Address specified.\n", "0C000001", 0x01, true},
      {{"--dev", "-i", "show"}, "\nERROR: --dev option must have an argument for the device identifier.\n",
       "0C000001", 0x01, true},
      {{"--verbose"}, "\nERROR: Syntax of the command is incorrect. All types of logging requires a file name.\n",
       "0C000001", 0x01, true},
      {{"--log", "NULL", "--log", "NULL"},
       "\nERROR: Syntax of the command is incorrect. Log option already specified.\n", "0C000001", 0x01, true},
      {{"--list", "-d"}, "\nERROR: List mode cannot be invoked with any other modes\n", "0C000001", 0x01, true},
      {{"--list", "show"}, "\nERROR: Oneline mode cannot be invoked with any other modes\n", "0C000001", 0x01, true},
      {{"--batch"}, "\nERROR: Batch mode must have a valid file name as an argument.\n", "0C000001", 0x01, true},
      {{"--dev", "1", "--batch", "missing.txt"},
       "\nERROR: Invalid file name specified/File does not exist. Note: Path should not have any spaces.\n",
       "0C000001", 0x01, false},
      {{"-v", "--json"},
       "\nERROR: Syntax of the command is incorrect. '--version' does not require any parameter(s).\n", "0C000001",
       0x01, false},
      {{"--version", "--version"}, "\nERROR: Syntax of the command is incorrect. 'version' is used multiple times.\n",
       "0C000001", 0x01, false},
      {{"--json", "sub/none.json", "--help"},
       "\nERROR: Unable to create JSON output file.\nERROR: 'velmar' does not have to write access to create JSON file.\n",
       "0C000001", 0x01, false},
      // help takes no topic (only --help and -h do); it runs after discovery of the adapters.
      {{"help", "show"}, "\nERROR: Invalid 'help' syntax specified.\nFollowing are the list of commands available, \n\n",
       "0C00FFFB", 0xFB, true},
  };
  // All rows share one sandbox, and two of them count on something being absent from it: the batch
  // file missing.txt, and the folder sub for the JSON file. Creating either one here would change
  // what those rows test.
  E2eSandbox box;
  for (const ErrorCase& c : cases) {
    // The arguments joined by spaces identify the row in a failure message. The checks are EXPECT,
    // not ASSERT, so one wrong row does not keep the later ones from running.
    std::string label;
    for (const auto& a : c.Args) label += a + " ";
    E2eResult r = box.Run(c.Args);
    EXPECT_EQ(r.ExitStatus, c.Status) << label;
    // For "-x show" this gives an empty line, the error, the hint, no usage text, and then "\nEXIT
    // CODE : 0C000020\n\n". Because the comparison is exact, usage text that appears in or
    // vanishes from a row is caught too.
    EXPECT_EQ(r.Out, c.Expected + (c.WithUsage ? Usage() : "") + ExitCodeTail(c.Code)) << label;
    EXPECT_EQ(r.Err, "") << label;
  }
}

TEST(FrontEndErrors, BatchWithoutSelectorPrintsUsage) {
  E2eSandbox box;
  // The batch file has to exist, so that the run fails for want of a selector and not with the
  // invalid file name message that the table above expects for missing.txt.
  box.WriteFile("cmds.txt", "show -d\n");
  E2eResult r = box.Run({"--batch", "cmds.txt"});
  EXPECT_EQ(r.ExitStatus, 0x01);
  // No error line comes before the usage text in this case; only the exit code tells the user that
  // the run failed.
  EXPECT_EQ(r.Out, "\n" + Usage() + ExitCodeTail("0C000001"));
}

// Without adapters every command that needs discovery ends with the discovery failure; the
// selector decides which "Unable to locate" line comes first. These also show how --dev sorts
// its value into a PCI location, an interface name or a MAC address.
TEST(FrontEndDiscovery, NoAdapterFailsWithTheSelectorMessage) {
  // This line ends the message in all rows, including the run without arguments. Rows with an
  // empty second part expect it alone, which covers -i: an index gets no "Unable to locate" line.
  const std::string failed = "ERROR: Discovery failed. Unable to discover any supported device(s).\n";
  // The messages show the value after it has been sorted and normalised: "3b:1f.7" gains the
  // segment 0000 and capital letters, and the MAC address with dashes comes back with colons and a
  // capital A. "0:3B:00.0" lacks the four-digit segment, so it counts as an interface name and not
  // as a malformed PCI location. 1F and 7 are the highest device and function numbers, so that row
  // also covers the upper limit.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"show"}, ""},
      {{}, ""},
      {{"--list"}, ""},
      {{"-i", "1", "show"}, ""},
      {{"--dev", "0000:3B:00.0", "show"}, "ERROR: Unable to locate the given PCI location '0000:3B:00.0'\n"},
      {{"--pci", "3b:1f.7", "show"}, "ERROR: Unable to locate the given PCI location '0000:3B:1F.7'\n"},
      {{"--dev", "0:3B:00.0", "show"}, "ERROR: Unable to locate the given Interface '0:3B:00.0'\n"},
      {{"--dev", "Ethernet 5", "show"}, "ERROR: Unable to locate the given Interface 'Ethernet 5'\n"},
      {{"--dev", "02-11-22-33-44-5a", "show"}, "ERROR: Unable to locate the given MACAddress '02:11:22:33:44:5A'\n"},
  };
  E2eSandbox box;
  // This has to come before the runs, because a new sandbox starts with the default simulated
  // host, which has adapters.
  box.UseHostWithoutAdapters();
  for (const auto& [args, located] : cases) {
    std::string label;
    for (const auto& a : args) label += a + " ";
    E2eResult r = box.Run(args);
    // The low byte of 0C00D001 is 01, the same status that 0C000001 gives. Only the printed code
    // in the next check tells a failed discovery from an argument error.
    EXPECT_EQ(r.ExitStatus, 0x01) << label;
    EXPECT_EQ(r.Out, "\n" + located + failed + ExitCodeTail("0C00D001")) << label;
  }
}

TEST(FrontEndDiscovery, FileOnlyCommandRunsWithoutAdapter) {
  // nvm with -f and no selector does not need an adapter: the command itself runs.
  E2eSandbox box;
  E2eResult r = box.Run({"nvm", "--list", "-f", "firmware.pkg"});
  EXPECT_EQ(r.Out.find("Discovery failed"), std::string::npos) << r.Out;
}

// A list mode that succeeds, and a run that only printed the usage text, end through the plain
// exit: no exit-code line and no empty lines after the output.
TEST(FrontEndPlainExit, ListModesEndWithoutTheExitLines) {
  E2eSandbox box;  // the default simulated host has adapters
  // Alone, -e prints the usage text and succeeds. Combined with -i 1 it is an error without any
  // message, as the table of option errors expects.
  E2eResult r = box.Run({"-e"});
  EXPECT_EQ(r.ExitStatus, 0);
  EXPECT_EQ(r.Out, "\n" + Usage());

  r = box.Run({"--list"});
  EXPECT_EQ(r.ExitStatus, 0);
  // This guards the position arithmetic below: the sizes are unsigned, so subtracting 3 from a
  // shorter output would wrap to a huge index.
  ASSERT_GE(r.Out.size(), 3u);
  // The output must end with two line ends and no third. Had the run gone through the usual exit
  // path, its two extra line ends would make the character checked next a line end as well.
  EXPECT_EQ(r.Out.substr(r.Out.size() - 2), "\n\n");
  EXPECT_NE(r.Out[r.Out.size() - 3], '\n') << r.Out;
  EXPECT_EQ(r.Out.find("EXIT CODE"), std::string::npos);
}

// On the default simulated host device 5 is the first function of the BELMOT adapter, whose
// table has no qos; the usage text then lists that device's commands.
TEST(FrontEndWithDevice, CommandMissingFromTheDeviceTable) {
  E2eSandbox box;
  E2eResult r = box.Run({"-i", "5", "qos"});
  EXPECT_EQ(r.ExitStatus, 0x17);
  // rfind with position 0 can match only at the very start, so comparing the result with 0 is a
  // prefix test. The prefix runs on into "NAME" to show that the usage text follows the hint after
  // one empty line.
  EXPECT_EQ(r.Out.rfind("\nERROR: Invalid or unknown command 'qos'\n"
                        "Use ' --help or -h' to display the valid command options.\n\n   NAME\n",
                        0),
            0u)
      << r.Out;
  // The listing is searched as one block, from the row of dashes to the empty lines after the last
  // command, so an added, missing or reordered command fails. The descriptions are the device's
  // own: show reads differently here than in the usage text without a device.
  EXPECT_NE(r.Out.find("   -------------------------------------------------------------------------\n"
                       "     show                      : Shows NIC specific device information\n"
                       "     nvm                       : NVRAM Option Management\n"
                       "     fw                        : Performs Firmware operations\n"
                       "     debug                     : Dumps device internal configuration registers\n"
                       "     counters                  : Display and clear the PCIe port counters\n"
                       "     linkdiag                  : Performs the link diagnostic tests\n"
                       "     resmgmt                   : Query and Configure resources of the device.\n\n\n"),
            std::string::npos)
      << r.Out;
  // With a device selected, the usage text leaves out the block of commands that need no device.
  EXPECT_EQ(r.Out.find("Generic commands"), std::string::npos);
  const std::string tail = "for more information on a command.\n\n" + ExitCodeTail("0C000017");
  // substr throws when its start lies beyond the end, and the unsigned subtraction would wrap for
  // a short output, so the size is checked first with ASSERT.
  ASSERT_GE(r.Out.size(), tail.size());
  EXPECT_EQ(r.Out.substr(r.Out.size() - tail.size()), tail);

  // An index beyond the discovered devices keeps its own exit code.
  r = box.Run({"-i", "99", "show"});
  // 0C00000E sets this apart from the refusals of an index during option parsing, which use
  // 0C000001: 99 is a well-formed index, and only the discovered devices show that it is too high.
  EXPECT_EQ(r.ExitStatus, 0x0E);
  EXPECT_NE(r.Out.find(ExitCodeTail("0C00000E")), std::string::npos);
}

// -i 1 --help: the usage text with device 1's own listing (an ARDEN2 function on the default
// simulated host), msix followed by its continuation line, and the plain exit lines.
TEST(FrontEndWithDevice, HelpListsTheSelectedDevicesCommands) {
  E2eSandbox box;
  E2eResult r = box.Run({"-i", "1", "--help"});
  EXPECT_EQ(r.ExitStatus, 0);
  // The block starts with the last option line and ends with the EXAMPLES heading. This fixes not
  // only the commands and their order but also that nothing else is printed between the options
  // and the examples.
  const std::string listing =
      "     -j|--json          : List the output in JSON format\n\n\n"
      "   Command categories (require specifying device - index or PCIE BDF or MAC)\n"
      "   -------------------------------------------------------------------------\n"
      "     show                      : Shows NIC specific device information\n"
      "     nvm                       : NVRAM Option Management\n"
      "     fw                        : Performs Firmware operations\n"
      "     cable                     : Display the cable information\n"
      "     link                      : Query the link status information, phyical counters and configure the port state\n"
      "     debug                     : Dumps device internal configuration registers\n"
      "     qos                       : QOS query and configuration\n"
      "     counters                  : Display and clear the PCIe port counters\n"
      "     tunnel                    : Performs Custom, GRE Tunnel and RSS(receive side scaling) operations\n"
      "     linkdiag                  : Performs the link diagnostic tests\n"
      "     resmgmt                   : Query and Configure resources of the device.\n"
      "     msix                      : Query and configure maximum MSI-X vector counts\n"
      "                                 for VFs associated with each PF\n"
      "     mh                        : Modify and retrieve the PF count for each PCIe endpoint.\n"
      "     ccparams                  : Query and configure the congestion control params for the RoCE\n"
      "     timesync                  : Performs phy timesync operations\n"
      "     pcie                      : Query and configure the PCIe operations\n"
      "\n\n   EXAMPLES :\n";
  EXPECT_NE(r.Out.find(listing), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("Generic commands"), std::string::npos);
  EXPECT_EQ(r.Out.rfind("\n   NAME\n", 0), 0u);
  // The usage text ends with two line ends and the exit path adds two more. A successful run has
  // no exit-code line between them, unlike the qos run above.
  const std::string tail = "for more information on a command.\n\n" + kExitTail;
  ASSERT_GE(r.Out.size(), tail.size());
  EXPECT_EQ(r.Out.substr(r.Out.size() - tail.size()), tail);
}

// The interactive prompt names the device the same way whether it was given on the command line
// (by index or address) or picked from the listing.
TEST(FrontEndWithDevice, PromptNamesTheDeviceOneWay) {
  E2eSandbox box;
  const struct {
    std::vector<std::string> Args;
    const char* Input;
  } kCases[] = {
      {{"-i", "1"}, "quit\n"},
      {{"--dev", "4A:52:56:00:00:00"}, "quit\n"},
      {{}, "1\nquit\n"},                 // the listing first, then the index
      {{"-i", "3"}, "list\n1\nquit\n"},  // picked again after a listing
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Input);
    E2eResult r = box.Run(c.Args, c.Input);
    EXPECT_NE(r.Out.find("KN-A6200> "), std::string::npos) << r.Out;
    EXPECT_EQ(r.Out.find("KN-A6200(B0)> "), std::string::npos) << r.Out;  // the listing keeps the revision
  }
}

TEST(FrontEndCommands, UnknownCommandsPrintHintAndUsage) {
  // pcidev and decode run without discovery and have no command row.
  E2eSandbox box;
  // The second list carries a parameter to show that the message names only the command word:
  // args[0] is "decode", and "x" appears nowhere in the expected text.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"pcidev"}, std::vector<std::string>{"decode", "x"}}) {
    E2eResult r = box.Run(args);
    EXPECT_EQ(r.ExitStatus, 0x17) << args[0];
    // No device is selected here, so the general usage text follows, after an empty line that
    // separates it from the hint.
    EXPECT_EQ(r.Out, "\nERROR: Invalid or unknown command '" + args[0] +
                         "'\nUse ' --help or -h' to display the valid command options.\n\n" + Usage() +
                         ExitCodeTail("0C000017"))
        << args[0];
  }
}

TEST(FrontEndCommands, HelpForms) {
  E2eSandbox box;
  // A bad help topic gets this line where an unknown command gets the "Use ' --help or -h'" hint,
  // although both end with 0C000017.
  const std::string following = "Following are the list of commands available, \n\n";

  // quit applies only in interactive mode, but its help can still be read from the command line.
  E2eResult r = box.Run({"--help", "quit"});
  EXPECT_EQ(r.ExitStatus, 0);
  EXPECT_EQ(r.Out,
            "\n   DESCRIPTION :\n     Quits the application.\n\n   SYNTAX :\n     quit\n\n   EXAMPLE :\n     quit\n" +
                kExitTail);

  // The second word is taken as the topic, so this asks for help about the help command itself and
  // does not count as a repeated option.
  r = box.Run({"-h", "--help"});
  EXPECT_EQ(r.ExitStatus, 0);
  EXPECT_EQ(r.Out,
            "\nHelp Command:\nLists the available commands.\n      -h|--help <command> \n      Example : --help show\n"
            "      NOTE: 'show' command is an example given. Please check the user \n"
            "            guide for the valid command which may differ.\n" +
                kExitTail);

  // nvm has no help in the generic table; without a device the catalogue row supplies it.
  r = box.Run({"--help", "nvm"});
  EXPECT_EQ(r.ExitStatus, 0);
  // Only the heading and the absence of an error are checked, so the wording of the nvm help can
  // change without touching this test.
  EXPECT_NE(r.Out.find("DESCRIPTION :"), std::string::npos);
  EXPECT_EQ(r.Out.find("ERROR"), std::string::npos);

  // One-line mode hides select; names are case-sensitive.
  for (const char* topic : {"select", "Show", "frob"}) {
    r = box.Run({"--help", topic});
    EXPECT_EQ(r.ExitStatus, 0x17) << topic;
    EXPECT_EQ(r.Out, std::string("\nERROR: Invalid or unknown command '") + topic + "'\n" + following + Usage() +
                         ExitCodeTail("0C000017"))
        << topic;
  }

  // Both topics are valid names, so it is their number that is refused: a syntax error with
  // 0C00FFFB instead of the unknown command code.
  r = box.Run({"--help", "show", "nvm"});
  EXPECT_EQ(r.ExitStatus, 0xFB);
  EXPECT_EQ(r.Out, "\nERROR: Invalid 'help' syntax specified.\n" + following + Usage() + ExitCodeTail("0C00FFFB"));
}

TEST(FrontEndJson, SuccessfulRunPrintsOneDocument) {
  E2eSandbox box;
  // The word after --json starts with a dash, so it is read as the next option and not as a file
  // name, and the document goes to the screen.
  E2eResult r = box.Run({"--json", "--help"});
  ASSERT_EQ(r.ExitStatus, 0) << r.Out;
  // The whole screen, time aside: the scan's empty line, then the document alone. Without a
  // result there is no "collections" member, and "interface" never shows unless filled.
  const std::string stamp = "\"timestamp\": \"";
  // The time is replaced in a copy; r.Out stays unchanged for the failure messages and for the
  // parse further down.
  std::string screen = r.Out;
  const size_t at = screen.find(stamp);
  ASSERT_NE(at, std::string::npos) << r.Out;
  // The time has 19 characters: ten for the date, a space and eight for the clock. Its form is
  // checked before it is replaced, because afterwards the comparison could no longer notice a
  // wrong one.
  EXPECT_TRUE(std::regex_match(screen.substr(at + stamp.size(), 19),
                               std::regex(R"(\d{2}/\d{2}/\d{4} \d{2}:\d{2}:\d{2})")))
      << r.Out;
  screen.replace(at + stamp.size(), 19, "T");
  // Indentation and member order are part of the comparison, which a parsed document would not
  // show. It also proves that neither an exit-code line nor further empty lines follow the closing
  // brace.
  EXPECT_EQ(screen,
            "\n{\n"
            "   \"velmar\": {\n"
            "         \"utility\": {\n"
            "               \"version\": \"239.1.169.0\",\n"
            "               \"timestamp\": \"T\",\n"
            "               \"arguments\": [\n"
            "                     \"--json\",\n"
            "                     \"--help\"\n"
            "               ],\n"
            "               \"system\": \"linux\"\n"
            "         },\n"
            "         \"status\": {\n"
            "               \"exit-code\": \"0x0\",\n"
            "               \"status\": \"success\",\n"
            "               \"logs\": [\n"
            "                     \"Operation completed successfully.\"\n"
            "               ]\n"
            "         }\n"
            "   }\n"
            "}\n");
  // The false argument turns exceptions off, so bad input yields a discarded value that ASSERT can
  // report together with the output. The whole output is parsed: the leading line end is plain
  // white space in JSON, while other text around the document would make the parse fail.
  nlohmann::json doc = nlohmann::json::parse(r.Out, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << r.Out;
  const auto& top = doc.at("velmar");
  EXPECT_EQ(top.at("utility").at("version"), "239.1.169.0");
  EXPECT_EQ(top.at("utility").at("system"), "linux");
  EXPECT_EQ(top.at("utility").at("arguments"), nlohmann::json::array({"--json", "--help"}));
  EXPECT_EQ(top.at("status").at("exit-code"), "0x0");
  EXPECT_EQ(top.at("status").at("status"), "success");
  EXPECT_EQ(top.at("status").at("logs"), nlohmann::json::array({"Operation completed successfully."}));
}

TEST(FrontEndJson, DocumentGoesToTheNamedFile) {
  E2eSandbox box;
  E2eResult r = box.Run({"--json", "out.json", "--help"});
  ASSERT_EQ(r.ExitStatus, 0);
  // With a file named, the console shows only the success message, which is also the entry in the
  // document's "logs" when it goes to the screen.
  EXPECT_EQ(r.Out, "\nOperation completed successfully.\n\n");
  nlohmann::json doc = nlohmann::json::parse(box.ReadFile("out.json"), nullptr, false);
  ASSERT_FALSE(doc.is_discarded());
  EXPECT_EQ(doc.at("velmar").at("utility").at("arguments"), nlohmann::json::array({"--json", "out.json", "--help"}));

  // A name with a backslash and a byte of another code page: listed with the backslash doubled,
  // the byte escaped, and the document still parses.
  const std::string name = "dir\\caf\xE9.json";
  r = box.Run({"-j", name, "--help"});
  ASSERT_EQ(r.ExitStatus, 0) << r.Out;
  const std::string text = box.ReadFile(name);
  EXPECT_NE(text.find("\"dir\\\\caf\\u00E9.json\""), std::string::npos) << text;
  doc = nlohmann::json::parse(text, nullptr, false);
  ASSERT_FALSE(doc.is_discarded()) << text;
  // Parsing undoes both escapes, so the argument has one backslash again, and the byte E9 has
  // become the two-byte UTF-8 form of é. Index 1 is the file name, after "-j".
  EXPECT_EQ(doc.at("velmar").at("utility").at("arguments").at(1), "dir\\caf\u00e9.json");
}

TEST(FrontEndJson, FailedRunWritesNoDocument) {
  E2eSandbox box;
  // The file holds known text beforehand, so a run that empties or overwrites it before failing is
  // noticed.
  box.WriteFile("out.json", "previous");
  struct Case {
    std::vector<std::string> Args;
    int Status;
  };
  // The rows fail at different points: interactive mode asked for, interactive mode implied by the
  // lack of a command, an unknown option, and --json given twice. All must leave the file alone,
  // which also lets them share one sandbox.
  for (const Case& c : std::vector<Case>{{{"--json", "out.json", "--interactive"}, 0xFB},
                                         {{"--json", "out.json"}, 0xFB},
                                         {{"--json", "out.json", "--frobnicate"}, 0x20},
                                         {{"--json", "out.json", "--json", "--help"}, 0x01}}) {
    E2eResult r = box.Run(c.Args);
    EXPECT_EQ(r.ExitStatus, c.Status) << c.Args.back();
    // A document on the screen would contain a brace, so this shows that the failed run did not
    // print one there instead of writing the file.
    EXPECT_EQ(r.Out.find('{'), std::string::npos) << r.Out;
    EXPECT_NE(r.Out.find("ERROR: Operation is not completed successfully."), std::string::npos) << r.Out;
    EXPECT_EQ(box.ReadFile("out.json"), "previous") << c.Args.back();
  }
  // "x" is not a file name: it is the command, and the document would go to the screen.
  E2eResult x = box.Run({"--json", "x", "-i", "1", "show"});
  // The message asks for a target although "-i 1" is given: it stands after the command word "x"
  // and does not count as the selector.
  EXPECT_EQ(x.ExitStatus, 0xFB);
  // With JSON output a failure closes with the "not completed successfully" line, and no exit-code
  // line is printed; the process status still carries the low byte of the code.
  EXPECT_EQ(x.Out,
            "\nERROR: Syntax of the command is incorrect. Target details are mandatory.\n"
            "ERROR: Operation is not completed successfully.\n\n");
  EXPECT_FALSE(std::filesystem::exists(box.Path("x")));
  // The interactive refusal names the reason on the console.
  E2eResult r = box.Run({"--json", "--interactive"});
  EXPECT_NE(r.Out.find("ERROR: Syntax of the command is incorrect. Interactive/Batch mode is not supported with JSON output."),
            std::string::npos);
}

}  // namespace
