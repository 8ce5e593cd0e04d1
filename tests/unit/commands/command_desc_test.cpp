// The shared command machinery: what a command's option table turns into (parse table, help,
// checks, dispatch, index) and the run over target adapters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/zcl_devices.h"
#include "commands/command_desc.h"
#include "commands/command_placeholder.h"
#include "commands/common/command_targets.h"
#include "commands/handlers.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "unit/cli/capture_sinks.h"

// A command whose folder holds only its placeholder.
VELMAR_PLACEHOLDER_COMMAND(velmarSamplePlaceholder, "sample", "A command that is not built yet")

namespace {

// A small command: two operations (one only on newer families, one not built), companions of
// each kind, help.
struct FrobArgs {
  // The table rows refer to these fields by member pointer: a flag for "was given", and beside it
  // the place for the value. The record is plain data, which lets a test fill it with a byte
  // pattern.
  uint8_t Read, Write, Erase, Verbose, File, Type, Count, Help;
  char* TypeText;
  uint32_t CountValue;
  OPTION_LIST Files;
};
using FrobOption = COMMAND_OPTION<FrobArgs>;

// Handlers are plain functions without a context argument, so their calls are recorded in a
// global. A test that reads it must clear it first.
std::vector<std::string> gRuns;  // "operation:device family" of every handler call

// A call without a device is recorded with family 0, so "read:0" means that the handler ran
// offline.
uint32_t Record(const char* name, NicDevice* device) {
  gRuns.push_back(std::string(name) + ":" + std::to_string(device ? device->DeviceFamily : 0));
  return 0;
}
uint32_t RunRead(const FrobArgs&, NicDevice* device) { return Record("read", device); }
uint32_t RunWrite(const FrobArgs&, NicDevice* device) { return Record("write", device); }
uint32_t RunHelp(const FrobArgs&, NicDevice* device) { return Record("help", device); }

// The rows are chosen to differ. Write has syntax group 1 and read group 2, against their order in
// the table, so sorting shows in the help. Erase has no handler, which makes it the operation that
// is not available. Read needs a file and, if --type is given, its text; write needs --type and
// takes --count only as an extra.
constexpr FrobOption kFrobOptions[] = {
    {.Long = "--read", .Short = "-r", .Given = &FrobArgs::Read, .Help = "Read it.", .Operation = true,
     .Handler = RunRead, .Offline = true, .SyntaxGroup = 2, .Syntax = "frob -r|--read -f <file> [-V]",
     .Companions = {&FrobArgs::Verbose, &FrobArgs::Type}, .Requires = {&FrobArgs::File},
     .WithText = {&FrobArgs::Type}},
    {.Long = "--write", .Short = "-w", .Given = &FrobArgs::Write, .Help = "Write it.", .HelpMore = "Carefully.",
     .Families = FAMILY_MASK_FROM_BELMOT, .Operation = true, .Handler = RunWrite, .SyntaxGroup = 1,
     .Syntax = "frob -w|--write --type <name>", .SyntaxMore = "[--count <n>]",
     .Companions = {&FrobArgs::Count}, .Requires = {&FrobArgs::Type}},
    {.Long = "--erase", .Given = &FrobArgs::Erase, .Help = "Erase it.", .Operation = true, .SyntaxGroup = 3,
     .Syntax = "frob --erase"},
    {.Short = "-V", .Given = &FrobArgs::Verbose, .Help = "Verbosity."},
    {.Short = "-f", .Kind = OPTION_KIND_STRING_LIST, .Given = &FrobArgs::File, .List = &FrobArgs::Files,
     .Help = "Input file name."},
    {.Long = "--type", .Kind = OPTION_KIND_OPTIONAL_STRING, .Given = &FrobArgs::Type, .Text = &FrobArgs::TypeText,
     .Help = "Item type."},
    {.Long = "--count", .Kind = OPTION_KIND_UNSIGNED, .Given = &FrobArgs::Count, .Number = &FrobArgs::CountValue,
     .Help = "How many.", .Families = FAMILY_MASK_ARDEN2},
    {.Long = "--help", .Short = "-h", .Given = &FrobArgs::Help, .Help = "prints the frob help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
// An unsound table stops the build here, before any test could run on it.
static_assert(zclCommandTableIsSound<FrobArgs>(kFrobOptions));

const char* const kFrobDescription[] = {"Frobnicates items", "of a device."};
const char* const kFrobExamples[] = {"frob --read -f a.bin", "To write an item", "frob --write --type x"};

// Declared ahead because the two refer to each other: kFrob holds the address of Validate, and
// Validate looks up its rows through kFrob.
uint32_t Validate(const FrobArgs& a, const FrobOption** operation);
// Called in place of the handler when an operation that is not marked Offline is run without a
// device. Its odd status 0x77 lets the test recognise that the value was passed through.
uint32_t Offline(const FrobOption&) {
  PrintError("frob needs a device.");
  return 0x77;
}
// The command's own code for bad syntax, handed over in kFrob, so a test can tell a refusal by
// Validate from one by the parser.
constexpr uint32_t kInvalid = 0x55;
const COMMAND_DESC<FrobArgs> kFrob = {{"frob", kFrobDescription, kFrobExamples}, kFrobOptions, kInvalid,
                                      "Frob command has invalid syntax.", Validate, Offline};

// The count comes first: only when exactly one operation is given does *operation name the row
// that the companion check needs. Help returns before that check, so "-h -V" is accepted although
// the help row lists no companions.
uint32_t Validate(const FrobArgs& a, const FrobOption** operation) {
  if (zclGivenOperations(kFrob, a, operation) != 1) return kInvalid;
  if (a.Help) return 0;
  return zclCompanionsFit(kFrob, a, **operation) ? 0 : kInvalid;
}

// Words with the command name in front, kept alive for the parser's text pointers.
struct Words {
  // The pointers are collected only after the name is inserted, because inserting moves the
  // strings and can move their characters too. For the same reason Storage must not change later,
  // and a copy would still point into the original.
  explicit Words(std::vector<std::string> words) : Storage(std::move(words)) {
    Storage.insert(Storage.begin(), "frob");
    for (std::string& w : Storage) Pointers.push_back(w.data());
  }
  uint32_t Count() const { return static_cast<uint32_t>(Storage.size()); }
  std::vector<std::string> Storage;
  std::vector<char*> Pointers;
};

// Device entries for the run: one per (family, first function) pair, none selected.
class Devices {
 public:
  // Any earlier device list is dropped first, so indexes start at 0. The adapter number rises at
  // each first function, and the functions after it share that number: first, second, first, first
  // gives 1, 1, 2, 3.
  explicit Devices(std::vector<std::pair<uint32_t, bool>> functions) {
    zclReleaseDevices();
    uint32_t adapter = 0;
    for (const auto& [family, first] : functions) {
      NicDevice entry{};
      entry.DeviceFamily = family;
      // The memory is zeroed, so device fields not set here read as 0.
      entry.PtrDeviceInfo = static_cast<TamselDeviceInfo*>(std::calloc(1, sizeof(TamselDeviceInfo)));
      entry.PtrDeviceInfo->FirstFunction = first;
      if (first) ++adapter;
      entry.PtrDeviceInfo->AdapterNumber = adapter;
      zclAddNicDevice(entry);
    }
  }
  // The device list is global, so it is emptied again to keep entries from reaching the next test.
  ~Devices() { zclReleaseDevices(); }
};

const char* const kFullHelp =
    "   DESCRIPTION :\n"
    "     Frobnicates items\n"
    "     of a device.\n"
    "\n"
    "   SYNTAX :\n"
    "     frob -w|--write --type <name>\n"
    "                                      [--count <n>]\n"
    "     frob -r|--read -f <file> [-V]\n"
    "     frob --erase\n"
    "\n"
    "   OPTIONS :\n"
    "  -r --read                         : Read it.\n"
    "  -w --write                        : Write it.\n"
    "                                      Carefully.\n"
    "     --erase                        : Erase it.\n"
    "  -V                                : Verbosity.\n"
    "  -f                                : Input file name.\n"
    "     --type                         : Item type.\n"
    "     --count                        : How many.\n"
    "  -h --help                         : prints the frob help\n"
    "\n"
    "   EXAMPLES :\n"
    "     frob --read -f a.bin\n"
    "     To write an item\n"
    "     frob --write --type x\n";

TEST(CommandDesc, HelpFollowsTheTableAndTheDeviceFamily) {
  CaptureSinks capture;
  zclPrintCommandHelp(kFrob, nullptr);
  EXPECT_EQ(capture.Text(), kFullHelp);

  // An older family loses the rows it does not offer, with their syntax lines.
  NicDevice older{};
  older.DeviceFamily = DEVICE_FAMILY_CALDER_PLUS;
  capture.Clear();
  zclPrintCommandHelp(kFrob, &older);
  std::string expected = kFullHelp;
  for (const char* gone : {"     frob -w|--write --type <name>\n"
                           "                                      [--count <n>]\n",
                           "  -w --write                        : Write it.\n"
                           "                                      Carefully.\n",
                           "     --count                        : How many.\n",
                           "     To write an item\n     frob --write --type x\n"})
    expected.erase(expected.find(gone), std::strlen(gone));
  EXPECT_EQ(capture.Text(), expected);
}

// An option that the family does not offer is refused by the parser as unsupported, before any
// check of companions.
TEST(CommandDesc, ParseTableHoldsWhatTheFamilyOffers) {
  struct Case {
    uint32_t Family;  // 0: no device selected
    std::vector<std::string> Words;
    uint32_t Status;
  };
  // Count belongs to one family only, so Belmot accepts the write row but not the same line with
  // --count. The last row shows that -f collects words up to the next option, and that --type may
  // stand without text at this stage.
  const Case cases[] = {
      {0, {"-w", "--type", "x", "--count", "3"}, 0},
      {DEVICE_FAMILY_ARDEN2, {"-w", "--type", "x", "--count", "3"}, 0},
      {DEVICE_FAMILY_BELMOT, {"-w", "--type", "x"}, 0},
      {DEVICE_FAMILY_BELMOT, {"-w", "--type", "x", "--count", "3"}, ZCL_STATUS_UNSUPPORTED_OPTION},
      {DEVICE_FAMILY_CALDER_PLUS, {"--write"}, ZCL_STATUS_UNSUPPORTED_OPTION},
      {DEVICE_FAMILY_CALDER_PLUS, {"-r", "-f", "a", "b", "--type"}, 0},
  };
  for (const Case& c : cases) {
    CaptureSinks capture;
    NicDevice device{};
    device.DeviceFamily = c.Family;
    Words words(c.Words);
    FrobArgs args;
    // Any field that the parse left alone would read as 0xA5 bytes, which the check that Write is
    // 0 would catch.
    std::memset(&args, 0xA5, sizeof args);  // the parse starts from a zeroed record
    EXPECT_EQ(zclParseCommandWords(kFrob, c.Family ? &device : nullptr, words.Count(), words.Pointers.data(), &args),
              c.Status)
        << words.Storage[1] << " on " << c.Family << capture.Text();
    // Only the last row gets here. Its "-f a b" gives two list entries, and the bare --type leaves
    // a null text.
    if (c.Status == 0 && args.Read) {
      EXPECT_EQ(args.Files.Count, 2u);
      EXPECT_EQ(args.TypeText, nullptr);
      EXPECT_EQ(args.Write, 0);
    }
    // Also called after a refused parse, so the parser must leave a record that can be released
    // even when it fails.
    zclReleaseCommandWords(kFrob, &args);
  }
}

// Each line here parses without error, so a refusal can come only from the companion rules: what
// an operation requires, what it allows, and which values must be present.
TEST(CommandDesc, CompanionsRequirementsAndValues) {
  struct Case {
    std::vector<std::string> Words;
    bool Fits;
  };
  const Case cases[] = {
      {{"-r", "-f", "a"}, true},
      {{"-r", "-f", "a", "-V", "--type", "t"}, true},
      {{"-r"}, false},                             // a required companion missing
      {{"-r", "-f", "a", "b"}, false},             // a required list holds one word
      {{"-r", "-f", "a", "--type"}, false},        // given without the text it must carry
      {{"-r", "-f", "a", "--count", "1"}, false},  // not a companion of --read
      {{"-w", "--type", "t", "--count", "1"}, true},
      {{"-w", "--type"}, false},                   // a required optional text needs its text
      {{"-w", "--type", "t", "-f", "a"}, false},
      {{"--erase"}, true},
      {{"--erase", "-V"}, false},
  };
  for (const Case& c : cases) {
    Words words(c.Words);
    FrobArgs args;
    // No device is passed, which keeps the family filter out of this test.
    ASSERT_EQ(zclParseCommandWords(kFrob, nullptr, words.Count(), words.Pointers.data(), &args), 0u);
    const FrobOption* operation = nullptr;
    // One operation has to be found before the next check, because the pointer is dereferenced
    // there.
    ASSERT_EQ(zclGivenOperations(kFrob, args, &operation), 1u);
    EXPECT_EQ(zclCompanionsFit(kFrob, args, *operation), c.Fits) << ::testing::PrintToString(c.Words);
    zclReleaseCommandWords(kFrob, &args);
  }
}

// Follows a command from its words to the handler, or to the message that replaces the call.
// Problems are met in this order: no options, parse errors, the Validate function, and then a
// missing device or a missing handler.
TEST(CommandDesc, RunDispatchesThroughTheTable) {
  // The device has to be registered before zclGetDevice can hand it out, and it must outlive every
  // run below.
  Devices devices({{DEVICE_FAMILY_ARDEN2, true}});
  NicDevice* device = zclGetDevice(0);
  struct Case {
    bool WithDevice;
    std::vector<std::string> Words;
    uint32_t Status;
    // Empty when no handler may run. Otherwise the one call, such as "write:4100", where 4100 is
    // the number of the Arden2 family.
    std::string Runs;    // handler calls
    // An empty text matches any output, so the rows for successful runs do not check what is
    // printed.
    std::string Output;  // start of what is printed
  };
  const Case cases[] = {
      {true, {"-w", "--type", "t"}, 0, "write:4100", ""},
      {false, {"-r", "-f", "a"}, 0, "read:0", ""},
      {false, {"-h", "-V"}, 0, "help:0", ""},
      {false, {"-w", "--type", "t"}, 0x77, "", "ERROR: frob needs a device.\n"},
      {true, {"--erase"}, ZCL_STATUS_NOT_AVAILABLE, "",
       "ERROR: The '--erase' operation of the frob command is not available in this build.\n"},
      {true, {"-r", "-w"}, kInvalid, "", "ERROR: Frob command has invalid syntax.\n   DESCRIPTION :\n"},
      {true, {}, ZCL_STATUS_NO_OPTIONS, "", "ERROR: No command options specified.\n   DESCRIPTION :\n"},
      {true, {"-x"}, ZCL_STATUS_UNSUPPORTED_OPTION, "", "ERROR: The '-x' command line option is not supported."},
  };
  for (const Case& c : cases) {
    CaptureSinks capture;
    gRuns.clear();
    Words words(c.Words);
    EXPECT_EQ(zclRunCommand(kFrob, c.WithDevice ? device : nullptr, words.Count(), words.Pointers.data()), c.Status)
        << capture.Text();
    std::string runs;
    // The calls are joined into one string, so a handler that ran twice would fail the comparison
    // too.
    for (const std::string& r : gRuns) runs += r;
    EXPECT_EQ(runs, c.Runs);
    EXPECT_EQ(capture.Text().rfind(c.Output, 0), 0u) << capture.Text();
  }
}

// Four functions on three adapters give three calls, because the second function of the first
// adapter is skipped when no device is selected.
TEST(CommandTargets, SelectedDeviceOrTheFirstFunctionOfEachAdapter) {
  Devices devices({{DEVICE_FAMILY_ARDEN2, true},
                   {DEVICE_FAMILY_ARDEN2, false},
                   {DEVICE_FAMILY_ARDEN, true},
                   {DEVICE_FAMILY_BELMOT, true}});
  gPtrCurrentDevice = nullptr;
  std::vector<std::string> seen;
  // Builds an operation that fails with status 9 on one family. The inner function copies failOn,
  // since that parameter is gone once the builder has returned, but refers to seen, which outlives
  // it.
  auto operation = [&](uint32_t failOn) {
    return [&seen, failOn](NicDevice* d, bool each) {
      seen.push_back(std::to_string(d->DeviceFamily) + (each ? " each" : " selected"));
      return d->DeviceFamily == failOn ? 9u : 0u;
    };
  };
  {
    CaptureSinks capture;
    // No device here has family 0, so the operation succeeds on each adapter.
    EXPECT_EQ(zclRunOnTargets(nullptr, operation(0)), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"4100 each", "4099 each", "4098 each"}));
    EXPECT_EQ(capture.Text(), "\nAdapter #1 :\n\nAdapter #2 :\n\nAdapter #3 :\n");
    // The run must leave the global selection as it found it, here null.
    EXPECT_EQ(gPtrCurrentDevice, nullptr);
  }
  {
    // The first failure ends the run and is its result.
    CaptureSinks capture;
    seen.clear();
    EXPECT_EQ(zclRunOnTargets(nullptr, operation(DEVICE_FAMILY_ARDEN)), 9u);
    // Arden is the second adapter, so the list ends there and the third is never called.
    EXPECT_EQ(seen.size(), 2u);
  }
  {
    CaptureSinks capture;
    seen.clear();
    // Entry 1 is not a first function. Selected explicitly it is run all the same, once and
    // without an adapter heading.
    EXPECT_EQ(zclRunOnTargets(zclGetDevice(1), operation(0)), 0u);
    EXPECT_EQ(seen, std::vector<std::string>{"4100 selected"});
    EXPECT_EQ(capture.Text(), "");
  }
}

TEST(CommandIndex, ListsEveryOptionWithItsHelpWhateverTheFamily) {
  COMMAND_INDEX nvm = nicNvmIndex();
  ASSERT_NE(nvm.Help, nullptr);
  EXPECT_STREQ(nvm.Help->Name, "nvm");
  const COMMAND_OPTION_TEXT* listOptions = nullptr;
  const COMMAND_OPTION_TEXT* verbose = nullptr;
  for (const COMMAND_OPTION_TEXT& row : nvm.Options) {
    if (row.Long && std::strcmp(row.Long, "--listoptions") == 0) listOptions = &row;
    if (row.Short && std::strcmp(row.Short, "-V") == 0) verbose = &row;
  }
  ASSERT_NE(listOptions, nullptr);
  EXPECT_STREQ(listOptions->Help, "Displays current and default NVM configuration options of a device.");
  EXPECT_EQ(listOptions->Families, uint32_t(FAMILY_MASK_FROM_BELMOT));
  EXPECT_TRUE(listOptions->Operation);
  ASSERT_NE(verbose, nullptr);
  EXPECT_FALSE(verbose->Operation);

  // A placeholder command is indexed by its name and description alone.
  COMMAND_INDEX sample = velmarSamplePlaceholderIndex();
  EXPECT_STREQ(sample.Help->Name, "sample");
  ASSERT_EQ(sample.Help->Description.size(), 1u);
  EXPECT_STREQ(sample.Help->Description[0], "A command that is not built yet");
  EXPECT_TRUE(sample.Options.empty());
}

// Tables the compile-time check must refuse.
struct Tiny {
  // The smallest record that can express the broken tables: two flags and one text target.
  uint8_t A, B;
  char* Text;
};
constexpr COMMAND_OPTION<Tiny> kDuplicateName[] = {{.Long = "--a", .Given = &Tiny::A},
                                                   {.Long = "--a", .Given = &Tiny::B}};
// A string option needs a Text member to store its value, and this row names none.
constexpr COMMAND_OPTION<Tiny> kKindWithoutTarget[] = {
    {.Long = "--a", .Kind = OPTION_KIND_STRING, .Given = &Tiny::A}};
// Syntax groups must start at 1 without gaps, so a lone group 2 is refused.
constexpr COMMAND_OPTION<Tiny> kSyntaxGap[] = {
    {.Long = "--a", .Given = &Tiny::A, .Operation = true, .SyntaxGroup = 2, .Syntax = "x --a"}};
// The flag B is listed as a companion of --a while its own row is an operation. Only one operation
// may be given at a time, so the two could never be used together.
constexpr COMMAND_OPTION<Tiny> kCompanionIsAnOperation[] = {
    {.Long = "--a", .Given = &Tiny::A, .Operation = true, .Companions = {&Tiny::B}},
    {.Long = "--b", .Given = &Tiny::B, .Operation = true}};
// The checks run in the compiler: if one of these tables were accepted, the build would stop here.
static_assert(!zclCommandTableIsSound<Tiny>(kDuplicateName));
static_assert(!zclCommandTableIsSound<Tiny>(kKindWithoutTarget));
static_assert(!zclCommandTableIsSound<Tiny>(kSyntaxGap));
static_assert(!zclCommandTableIsSound<Tiny>(kCompanionIsAnOperation));

}  // namespace
