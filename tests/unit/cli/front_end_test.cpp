// Exit-code translation, selector parsers, command lookup, listings and dispatch with devices of
// each kind in the device list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "unit/cli/capture_sinks.h"

namespace {

// A translated status keeps its low 24 bits and gets 0x0C as its top byte: 0x0B003006 becomes
// 0x0C003006 and 0xFFFFFFFF becomes 0x0CFFFFFF. Zero, 0x0B00000A and 0x0B00000B pass through
// unchanged.
TEST(ExitCode, TranslationTable) {
  struct Case {
    uint32_t Status;
    uint32_t Code;
    bool Line;  // the "EXIT CODE" line is printed
  };
  // 0x0C000017 translates to itself and still counts as translated, so the Line flag cannot be
  // worked out by comparing status and code. That is why both functions are checked for each row.
  const std::vector<Case> cases = {
      {0, 0, false},
      {1, 0x0C000001, true},
      {0x0B003006, 0x0C003006, true},
      {0x0C000017, 0x0C000017, true},
      {0x0B000009, 0x0C000009, true},
      {0x0B00000A, 0x0B00000A, false},
      {0x0B00000B, 0x0B00000B, false},
      {0x0B00000C, 0x0C00000C, true},
      {0x0F00FFFF, 0x0C00FFFF, true},
      {0xFFFFFFFF, 0x0CFFFFFF, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zclTranslateExitStatus(c.Status), c.Code) << std::hex << c.Status;
    EXPECT_EQ(zclExitStatusTranslated(c.Status), c.Line) << std::hex << c.Status;
  }
}

TEST(SelectorParsers, PciLocation) {
  struct Case {
    const char* Text;
    bool Ok;
    uint32_t Segment;
    uint16_t Bus, Device, Function;
  };
  // Fields are hexadecimal, with or without 0x. The dot decides how two colons are read:
  // "ff:ff:1f.7" is segment, bus, device and function, while "0x3B:0x1:0x2" has no dot and is bus,
  // device and function with segment 0.
  const std::vector<Case> cases = {
      {"0000:3B:00.0", true, 0, 0x3B, 0, 0},
      {"3b:1f.7", true, 0, 0x3B, 0x1F, 7},
      {"ff:ff:1f.7", true, 0xFF, 0xFF, 0x1F, 7},
      {"0x3B:0x1:0x2", true, 0, 0x3B, 1, 2},
      {"0:3B:00.0", true, 0, 0x3B, 0, 0},
      {"0000:3B:20.0", false},  // device above 31
      {"3B:00.8", false},       // function above 7
      {"100:00.0", false},      // bus above 255
      {"100:3B:00.0", false},   // segment above 255
      {"3B:00", false},         // too short
      {"3B.00.0", false},       // only the first dot counts
      {"1:2:3:4:5", false},
      {"3B::00.0", false},
      {"3G:00.0", false},
      {"0000:003B:00.0", false},  // too long
  };
  for (const Case& c : cases) {
    // Starting at 99 shows that the parser writes every output on success. An omitted segment, for
    // instance, must be set to 0 and not merely left alone.
    uint32_t segment = 99;
    uint16_t bus = 99, device = 99, function = 99;
    uint32_t status = zclParsePciLocation(c.Text, &segment, &bus, &device, &function);
    ASSERT_EQ(status == 0, c.Ok) << c.Text;
    // After a refusal only the status is checked, so the test promises nothing about the four
    // outputs.
    if (!c.Ok) {
      EXPECT_EQ(status, ZCL_STATUS_PCI_PARSE_FAILED) << c.Text;
      continue;
    }
    EXPECT_EQ(segment, c.Segment) << c.Text;
    EXPECT_EQ(bus, c.Bus) << c.Text;
    EXPECT_EQ(device, c.Device) << c.Text;
    EXPECT_EQ(function, c.Function) << c.Text;
  }
}

TEST(SelectorParsers, MacAddress) {
  // One text must use a single separator throughout, either colons or dashes. The third entry
  // shows that groups may have one digit or a 0x prefix, as long as the whole text is still 17
  // characters.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> good = {
      {"02:11:22:33:44:5a", {0x02, 0x11, 0x22, 0x33, 0x44, 0x5A}},
      {"02-11-22-33-44-5A", {0x02, 0x11, 0x22, 0x33, 0x44, 0x5A}},
      {"0x2:1:22:33:44:5a", {0x02, 0x01, 0x22, 0x33, 0x44, 0x5A}},
  };
  for (const auto& [text, bytes] : good) {
    uint8_t mac[6] = {};
    ASSERT_TRUE(zclParseMacAddress(text, mac)) << text;
    EXPECT_EQ(std::vector<uint8_t>(mac, mac + 6), bytes) << text;
  }
  // Apart from "02:11:22:33:44:5", these are all 17 characters long, so a length check alone would
  // not refuse them. They fail on a bad digit, mixed separators, a group that is too long, too
  // many groups, or a 0x without digits.
  for (const char* bad : {"02:11:22:33:44:5G", "02:11-22:33:44:55", "02:11:22:33:44:5", "0211:22:33:44:556",
                          "02:11:22:33:4455:", "2:11:22:33:44:5:6", "100:11:22:33:44:5", "0x:11:22:33:44:55"}) {
    uint8_t mac[6] = {};
    EXPECT_FALSE(zclParseMacAddress(bad, mac)) << bad;
  }
}

// A device list with one entry of the given kind, selected for the test's life.
class WithDevice {
 public:
  // Emptying the list first makes this entry the only device. The command table is derived from
  // family, interface type and health together, so a test can reach the serial or the
  // not-operational table by changing one argument.
  WithDevice(uint32_t family, uint32_t interfaceType = ZCL_INTERFACE_TYPE_PCIE, uint32_t health = 0x0B008002) {
    zclReleaseDevices();
    NicDevice entry{};
    entry.DeviceFamily = family;
    entry.PtrCommandTable = zclCommandTableFor(family, interfaceType, health);
    std::strcpy(entry.ProductString, "TEST-ADAPTER");
    gPtrCurrentDevice = zclAddNicDevice(entry);
  }
  ~WithDevice() { zclReleaseDevices(); }
};

// Restoring in the destructor keeps a changed run mode from leaking into later tests, even when a
// failed ASSERT returns from the test body early.
class RunModeScope {
 public:
  explicit RunModeScope(uint32_t mode) : saved_(gRunMode) { gRunMode = mode; }
  ~RunModeScope() { gRunMode = saved_; }

 private:
  uint32_t saved_;
};

std::vector<std::string> ListedNames(const ZCL_COMMAND* table) {
  std::vector<std::string> names;
  // The walk ends at the row whose Name is null, so every table passed in must have such a row.
  // Unlisted rows are skipped, not treated as the end.
  for (const ZCL_COMMAND* row = table; row->Name; ++row)
    if (row->Listed) names.emplace_back(row->Name);
  return names;
}

// Whole vectors are compared, so a moved row fails just like a missing one. Order matters for the
// " " row in particular: it continues the help text of msix and must directly follow it.
TEST(CommandTables, FamilyTablesHoldTheirCommandsInOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ListedNames(gCommandsFamily1001),
            (V{"show", "nvm", "fw", "cable", "debug", "qos", "link", "counters", "tunnel", "linkdiag", "resmgmt",
               "timesync"}));
  EXPECT_EQ(ListedNames(gCommandsFamily1002), (V{"show", "nvm", "fw", "debug", "counters", "linkdiag", "resmgmt"}));
  EXPECT_EQ(ListedNames(gCommandsFamily1003),
            (V{"show", "nvm", "fw", "cable", "debug", "link", "qos", "counters", "ccparams", "tunnel", "linkdiag",
               "resmgmt", "msix", " ", "mh", "timesync"}));
  EXPECT_EQ(ListedNames(gCommandsFamily1004),
            (V{"show", "nvm", "fw", "cable", "link", "debug", "qos", "counters", "tunnel", "linkdiag", "resmgmt",
               "msix", " ", "mh", "ccparams", "timesync", "pcie"}));
  EXPECT_EQ(ListedNames(gCommandsNotOperational), (V{"show", "fw", "debug"}));
  EXPECT_EQ(ListedNames(gCommandsSerial), V{});
  // Every family table starts with the unlisted help row.
  for (const ZCL_COMMAND* table : {gCommandsFamily1001, gCommandsFamily1002, gCommandsFamily1003, gCommandsFamily1004}) {
    EXPECT_STREQ(table[0].Name, "help");
    EXPECT_EQ(table[0].Listed, 0u);
  }
}

// zclLookupCommand takes only a name and reads the selected device from the global pointer, so the
// first block needs no device to be selected on entry. Rows are compared by address because the
// same name can stand in both the generic and the device table.
TEST(CommandLookup, GenericFirstThenTheDeviceTable) {
  {
    // Without a device only the generic table counts; nvm has a handler there.
    const ZCL_COMMAND* row = zclLookupCommand("nvm");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row, &gGenericCommands[6]);
    EXPECT_EQ(zclLookupCommand("qos"), nullptr);
    // Names match by exact case, so "Show" does not find show.
    EXPECT_EQ(zclLookupCommand("Show"), nullptr);
  }
  {
    WithDevice device(DEVICE_FAMILY_BELMOT);
    // Generic nvm has no help, so the device table's row serves; show stays generic.
    const ZCL_COMMAND* nvm = zclLookupCommand("nvm");
    ASSERT_NE(nvm, nullptr);
    // The unlisted help row is row 0 and show is row 1, which puts nvm at 2. Inserting a row ahead
    // of it shifts this index.
    EXPECT_EQ(nvm, &gCommandsFamily1002[2]);
    EXPECT_EQ(zclLookupCommand("show"), &gGenericCommands[7]);
    EXPECT_EQ(zclLookupCommand("qos"), nullptr);  // not offered by this family
    EXPECT_EQ(zclLookupCommand(" "), nullptr);
  }
  {
    WithDevice device(DEVICE_FAMILY_ARDEN, ZCL_INTERFACE_TYPE_PCIE, ZCL_HEALTH_NOT_OPERATIONAL);
    EXPECT_EQ(zclLookupCommand("show"), &gGenericCommands[7]);
    // This table has no leading help row, so show, fw and debug are rows 0 to 2. Its own show row
    // is never reached, as the lookup above gets the generic one.
    EXPECT_EQ(zclLookupCommand("debug"), &gCommandsNotOperational[2]);
    EXPECT_EQ(zclLookupCommand("link"), nullptr);
  }
  {
    WithDevice device(DEVICE_FAMILY_ARDEN2, ZCL_INTERFACE_TYPE_SERIAL);
    EXPECT_EQ(zclLookupCommand("fw"), nullptr);  // generic fw has no help, the serial table is empty
    // An empty device table does not hide generic commands that can serve by themselves.
    EXPECT_NE(zclLookupCommand("devid"), nullptr);
  }
}

// Covers two refusals that return the same status: a name that the selected device does not offer,
// and an empty command. gLastCommandStatus is what tells them apart.
TEST(CommandDispatch, UnknownCommandForTheSelectedDevice) {
  WithDevice device(DEVICE_FAMILY_BELMOT);
  CaptureSinks capture;
  // Dispatch takes mutable char pointers, so the word is an array and not a literal. The list ends
  // in a null pointer, as argv does.
  char qos[] = "qos";
  char* words[] = {qos, nullptr};
  EXPECT_EQ(zclDispatchCommand(1, words, nullptr), ZCL_STATUS_UNKNOWN_COMMAND);
  EXPECT_EQ(gLastCommandStatus, ZCL_COMMAND_STATUS_UNKNOWN_COMMAND);
  const std::string out = capture.Text();
  // Calling rfind with position 0 tests for a prefix, so nothing may be printed ahead of the error
  // line.
  EXPECT_EQ(out.rfind("ERROR: Invalid or unknown command 'qos'\n"
                      "Use ' --help or -h' to display the valid command options.\n\n   NAME\n",
                      0),
            0u);
  // The usage text lists this device's seven commands instead of the catalogue.
  const std::string listing =
      "   Command categories (require specifying device - index or PCIE BDF or MAC)\n"
      "   " + std::string(73, '-') + "\n"
      "     show                      : Shows NIC specific device information\n"
      "     nvm                       : NVRAM Option Management\n"
      "     fw                        : Performs Firmware operations\n"
      "     debug                     : Dumps device internal configuration registers\n"
      "     counters                  : Display and clear the PCIe port counters\n"
      "     linkdiag                  : Performs the link diagnostic tests\n"
      "     resmgmt                   : Query and Configure resources of the device.\n"
      "\n\n   EXAMPLES :\n";
  // Joining the last option line to the listing shows that nothing is printed between them. The
  // listing runs on to the EXAMPLES heading, so an extra row after resmgmt would fail too.
  EXPECT_NE(out.find("     -j|--json          : List the output in JSON format\n\n\n" + listing), std::string::npos)
      << out;
  EXPECT_EQ(out.find("Generic commands"), std::string::npos);

  capture.Clear();
  // The word array still holds "qos", but a count of 0 makes the command empty: the count decides,
  // not the contents.
  EXPECT_EQ(zclDispatchCommand(0, words, nullptr), ZCL_STATUS_UNKNOWN_COMMAND);
  EXPECT_EQ(gLastCommandStatus, ZCL_COMMAND_STATUS_SYNTAX_ERROR);
  EXPECT_EQ(capture.Text(), "ERROR: Invalid or unknown command. Command string is empty.\n");
}

// Runs the listing in two run modes, because the mode affects which generic commands are shown.
// Clear is called between the runs since captured text accumulates.
TEST(CommandListing, ContinuationRowAndOneLineMode) {
  CaptureSinks capture;
  {
    RunModeScope mode(RUN_MODE_INTERACTIVE);
    zclPrintCommandListing(gCommandsFamily1003);
  }
  const std::string out = capture.Text();
  EXPECT_NE(out.find("     msix                      : Query and configure maximum MSI-X vector counts\n"
                     "                                 for VFs associated with each PF\n"
                     "     mh                        : Modify and retrieve the PF count for each PCIe endpoint.\n"),
            std::string::npos)
      << out;
  // The search covers the entire output, so the lowercase word "help" in any command's description
  // would fail this as well as a listed help row.
  EXPECT_EQ(out.find("help"), std::string::npos);

  capture.Clear();
  {
    RunModeScope mode(RUN_MODE_INTERACTIVE);
    zclPrintCommandListing(gGenericCommands);
  }
  EXPECT_NE(capture.Text().find("     select                    : "), std::string::npos);
  capture.Clear();
  {
    RunModeScope mode(RUN_MODE_ONELINE);
    zclPrintCommandListing(gGenericCommands);
  }
  // The select command is refused in one-line mode, so it is left out of that listing. Finding
  // quit afterwards shows that the table was printed at all.
  EXPECT_EQ(capture.Text().find("select"), std::string::npos);
  EXPECT_NE(capture.Text().find("     quit                      : "), std::string::npos);
}

// With --help as the first word, the second names the command to explain. quit shows that generic
// commands are still found while a device is selected, and pcie that a command missing from the
// device's table is refused.
TEST(CommandDispatch, HelpWithADeviceUsesTheDeviceTable) {
  WithDevice device(DEVICE_FAMILY_CALDER_PLUS);
  CaptureSinks capture;
  char help[] = "--help", quit[] = "quit", qos[] = "qos", pcie[] = "pcie";
  char* forQuit[] = {help, quit, nullptr};
  EXPECT_EQ(zclDispatchCommand(2, forQuit, nullptr), 0u);
  EXPECT_NE(capture.Text().find("Quits the application."), std::string::npos);

  capture.Clear();
  char* forQos[] = {help, qos, nullptr};
  EXPECT_EQ(zclDispatchCommand(2, forQos, nullptr), 0u);
  EXPECT_EQ(capture.Text().find("ERROR"), std::string::npos);

  capture.Clear();
  char* forPcie[] = {help, pcie, nullptr};
  EXPECT_EQ(zclDispatchCommand(2, forPcie, nullptr), ZCL_STATUS_UNKNOWN_COMMAND);
  // Here the usage text follows the error directly. The hint about --help, printed when an unknown
  // command is dispatched by itself, does not appear.
  EXPECT_EQ(capture.Text().rfind("ERROR: Invalid or unknown command 'pcie'\n   NAME\n", 0), 0u);
}

TEST(SelectCommand, RefusalsAndSelection) {
  CaptureSinks capture;
  zclReleaseDevices();
  NicDevice entry{};
  entry.DeviceFamily = DEVICE_FAMILY_ARDEN;
  entry.PtrCommandTable = gCommandsFamily1003;
  // Three entries make 1 to 3 the valid range that the error texts quote.
  for (int i = 0; i < 3; ++i) ASSERT_NE(zclAddNicDevice(entry), nullptr);

  struct Case {
    std::vector<std::string> Words;
    uint32_t Mode;
    std::string Error;  // empty: selects
  };
  // 4294967298 is 2^32 + 2, so cutting it to 32 bits would give the valid index 2; it must be
  // refused as a malformed number, like "2a". Numbers that parse but lie outside the list, 0 and
  // 9, get the message that names the range.
  const std::vector<Case> cases = {
      {{"select", "-i", "1"}, RUN_MODE_ONELINE, "'select' command cannot be used with OneLine execution mode."},
      {{"select"}, RUN_MODE_INTERACTIVE, "Invalid command syntax. Specify the '-i' option with valid index value."},
      {{"select", "-i", "1", "2"}, RUN_MODE_INTERACTIVE,
       "Invalid command syntax. Specify the '-i' option with valid index value."},
      {{"select", "-x", "1"}, RUN_MODE_INTERACTIVE, "Invalid option '-x' specified."},
      {{"select", "-i"}, RUN_MODE_INTERACTIVE, "'-i' option requires a mandatory index value to be specified."},
      {{"select", "-i", "2a"}, RUN_MODE_BATCH, "Invalid index value specified."},
      {{"select", "-i", "4294967298"}, RUN_MODE_BATCH, "Invalid index value specified."},
      {{"select", "-i", "9"}, RUN_MODE_INTERACTIVE,
       "Invalid index value specified. The valid index value should be between '1' to '3'"},
      {{"select", "-i", "0"}, RUN_MODE_INTERACTIVE,
       "Invalid index value specified. The valid index value should be between '1' to '3'"},
      {{"select", "-i", "2"}, RUN_MODE_INTERACTIVE, ""},
  };
  for (const Case& c : cases) {
    RunModeScope mode(c.Mode);
    // Clearing the selection for each case lets the refusals prove that they select nothing,
    // whatever an earlier case left behind.
    gPtrCurrentDevice = nullptr;
    capture.Clear();
    // The copy gives dispatch writable words while the case stays const. It must not be resized
    // once the pointers into it are taken.
    std::vector<std::string> storage = c.Words;
    std::vector<char*> words;
    for (auto& w : storage) words.push_back(w.data());
    words.push_back(nullptr);
    uint32_t status = zclDispatchCommand(static_cast<uint32_t>(storage.size()), words.data(), nullptr);
    if (c.Error.empty()) {
      EXPECT_EQ(status, 0u);
      // The user counts from 1 and the list from 0: "2" selects zclGetDevice(1), whose
      // DisplayIndex is 2.
      EXPECT_EQ(gPtrCurrentDevice, zclGetDevice(1));
      EXPECT_EQ(gPtrCurrentDevice->DisplayIndex, 2u);
    } else {
      EXPECT_EQ(status, ZCL_STATUS_INVALID_SYNTAX) << c.Error;
      EXPECT_EQ(capture.Text(), "ERROR: " + c.Error + "\n");
      EXPECT_EQ(gPtrCurrentDevice, nullptr);
    }
  }
  zclReleaseDevices();
}

// 0x10000 is 65536 words including the command name, one above the limit of 65535. The select
// handler would complain about the '-i' syntax instead, so the message shows that the count was
// checked first.
TEST(SelectCommand, TooManyWordsAreRefusedBeforeTheHandler) {
  CaptureSinks capture;
  RunModeScope mode(RUN_MODE_INTERACTIVE);
  std::vector<std::string> storage(0x10000, "x");
  storage[0] = "select";
  std::vector<char*> words;
  for (auto& w : storage) words.push_back(w.data());
  words.push_back(nullptr);
  EXPECT_EQ(zclDispatchCommand(0x10000, words.data(), nullptr), ZCL_STATUS_INVALID_SYNTAX);
  EXPECT_EQ(capture.Text(), "ERROR: Too many arguments(exceeds max: 65535) for interface dependent command.\n");
}

}  // namespace

namespace {

// One command line and what the scan should make of it. CommandWords is what remains for dispatch
// once the global options are taken out.
struct ScanCase {
  std::vector<std::string> Args;  // after the program name
  uint32_t RunMode;
  uint32_t DiscoveryType;
  std::vector<std::string> CommandWords;
  bool FileOnly;
};

// Selector options count as global only ahead of the command word: "-i 7 show -d" selects by index
// and leaves "show -d", while "show -i 1" selects nothing and keeps all three words. --help and
// --search stay in the command words themselves.
TEST(GlobalOptionScan, CommandWordsRunModeAndSelector) {
  // FileOnly needs a command that can work from a file, -f, and no device selector: nvm with -f
  // sets it, but not after --dev 1, and fw never does here. --dev picks the selector type from the
  // value's form, and "0:3B:00.0" counts as an interface name although zclParsePciLocation accepts
  // it.
  const std::vector<ScanCase> cases = {
      {{"show", "-i", "1"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_NONE, {"show", "-i", "1"}, false},
      {{"-i", "7", "show", "-d"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_INDEX, {"show", "-d"}, false},
      {{"--index", "4294967295", "fw"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_INDEX, {"fw"}, false},
      {{"--help", "show"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_NONE, {"--help", "show"}, false},
      {{"--search", "nvm"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_NONE, {"--search", "nvm"}, false},
      {{"pcidev"}, RUN_MODE_GENERIC, DISCOVERY_TYPE_NONE, {"pcidev"}, false},
      {{"decode", "x"}, RUN_MODE_GENERIC, DISCOVERY_TYPE_NONE, {"decode", "x"}, false},
      {{"decode"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_NONE, {"decode"}, false},
      {{"nvm", "--list", "-f", "p.pkg"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_NONE, {"nvm", "--list", "-f", "p.pkg"}, true},
      {{"devid", "-f", "p.pkg"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_NONE, {"devid", "-f", "p.pkg"}, true},
      {{"--dev", "1", "nvm", "-f", "p.pkg"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_INDEX, {"nvm", "-f", "p.pkg"}, false},
      {{"fw", "-f", "p.pkg"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_NONE, {"fw", "-f", "p.pkg"}, false},
      {{"--dev", "3b:00.1", "show"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_PCI, {"show"}, false},
      {{"--dev", "0:3B:00.0", "show"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_ETHERNET, {"show"}, false},
      {{"--dev", "02:11:22:33:44:55", "show"}, RUN_MODE_ONELINE, DISCOVERY_TYPE_MAC, {"show"}, false},
      {{"--list"}, RUN_MODE_LIST, DISCOVERY_TYPE_NONE, {}, false},
      {{"-e"}, RUN_MODE_LIST_ETHERNET, DISCOVERY_TYPE_NONE, {}, false},
      {{"-d", "--uart"}, RUN_MODE_LIST_DEVICES, DISCOVERY_TYPE_NONE, {}, false},
      {{}, RUN_MODE_NONE, DISCOVERY_TYPE_NONE, {}, false},
  };
  for (const ScanCase& c : cases) {
    CaptureSinks capture;
    std::vector<std::string> storage = {"velmar"};
    storage.insert(storage.end(), c.Args.begin(), c.Args.end());
    std::vector<char*> argv;
    for (auto& w : storage) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::string label;
    for (const auto& a : c.Args) label += a + " ";

    CLI_ARGUMENTS args{};
    ASSERT_EQ(zclParseArguments(static_cast<uint32_t>(storage.size()), argv.data(), &args), 0u) << label;
    // A successful scan prints exactly one line end, so any warning or error text fails the case.
    EXPECT_EQ(capture.Text(), "\n") << label;
    EXPECT_EQ(args.RunMode, c.RunMode) << label;
    EXPECT_EQ(args.DiscoveryType, c.DiscoveryType) << label;
    EXPECT_EQ(args.FileOnly != 0, c.FileOnly) << label;
    std::vector<std::string> words;
    // The words are copied into strings while args still holds them; zclReleaseArguments comes
    // after the last read.
    for (uint32_t i = 0; i < args.CommandWordCount; ++i) words.emplace_back(args.PtrCommandWords[i]);
    EXPECT_EQ(words, c.CommandWords) << label;
    // ArgumentCount includes the program name, unlike CommandWordCount.
    EXPECT_EQ(args.ArgumentCount, storage.size());
    zclReleaseArguments(&args);
  }
}

TEST(GlobalOptionScan, SelectorValues) {
  CaptureSinks capture;
  char p[] = "velmar", dev[] = "--dev", mac[] = "0A-0b-0C-0d-0E-0f", pci[] = "--pci", loc[] = "1f:3b:1f.7";
  char* macArgs[] = {p, dev, mac, nullptr};
  CLI_ARGUMENTS args{};
  ASSERT_EQ(zclParseArguments(3, macArgs, &args), 0u);
  const uint8_t expected[6] = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};
  EXPECT_EQ(std::memcmp(args.MacAddress, expected, 6), 0);

  char* pciArgs[] = {p, pci, loc, nullptr};
  // A fresh structure keeps values from the previous scan from satisfying the checks below.
  args = CLI_ARGUMENTS{};
  ASSERT_EQ(zclParseArguments(3, pciArgs, &args), 0u);
  EXPECT_EQ(args.PciSegment, 0x1Fu);
  EXPECT_EQ(args.PciBus, 0x3B);
  EXPECT_EQ(args.PciDevice, 0x1F);
  EXPECT_EQ(args.PciFunction, 7);

  // Interface names keep at most 1023 characters.
  std::string name(1500, 'n');
  char* nameArgs[] = {p, dev, name.data(), nullptr};
  args = CLI_ARGUMENTS{};
  ASSERT_EQ(zclParseArguments(3, nameArgs, &args), 0u);
  EXPECT_EQ(args.DiscoveryType, DISCOVERY_TYPE_ETHERNET);
  // Of 1500 characters 1023 are kept. Building a string from the field also relies on the
  // terminator being there, so this checks both the cut and the ending.
  EXPECT_EQ(std::string(args.InterfaceName), std::string(1023, 'n'));
}

}  // namespace
