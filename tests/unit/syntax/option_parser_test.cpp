#include "syntax/option_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <cstring>
#include <string>
#include <vector>

#include "output/messages.h"
#include "unit/output/test_host.h"

namespace {

// Collects what the parser prints: error lines with their prefix, plain text and lines as they are.
std::string gPrinted;
// Debug output is kept apart from the printed text, so exact comparisons of gPrinted do not depend
// on traces.
std::string gTraces;

int Capture(std::string& into, const char* prefix, const char* end, const char* format, va_list args) {
  // Longer text is cut to 2047 characters, as vsnprintf never writes past the size it is given.
  // The prefix and line end are added outside this limit.
  char text[2048];
  std::vsnprintf(text, sizeof text, format, args);
  into += prefix;
  into += text;
  into += end;
  return 0;
}
int CaptureText(const char* f, va_list a) { return Capture(gPrinted, "", "", f, a); }
int CaptureLine(const char* f, va_list a) { return Capture(gPrinted, "", "\n", f, a); }
int CaptureWarning(const char* f, va_list a) { return Capture(gPrinted, "WARN!! ", "\n", f, a); }
int CaptureError(const char* f, va_list a) { return Capture(gPrinted, "ERROR: ", "\n", f, a); }
int CaptureDebug(const char* f, va_list a) { return Capture(gTraces, "", "\n", f, a); }
// The entries are matched by position, so their order has to follow the members of MessageSinks.
MessageSinks gCaptureSinks = {CaptureText, CaptureLine, CaptureWarning, CaptureError, CaptureDebug, CaptureDebug};

class SyntaxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = gPtrMessageSinks;
    gPtrMessageSinks = &gCaptureSinks;
    gPrinted.clear();
    gTraces.clear();
  }
  // The sinks are global to the program, so without this step later tests would still print into
  // these strings.
  void TearDown() override { gPtrMessageSinks = saved_; }
  MessageSinks* saved_ = nullptr;
};

// One option table with every value kind, as a handler would declare it.
struct Targets {
  // These bytes record that an option was present, apart from its value. That is how an optional
  // value left out can be told from an option that was never given: --level alone gives level 1
  // and levelValue 0.
  uint8_t flag = 0, file = 0, hex = 0, count = 0, wide = 0, label = 0, list = 0, level = 0, offset = 0;
  char* fileText = nullptr;
  char* labelText = nullptr;
  char* offsetText = nullptr;
  uint32_t hexValue = 0, countValue = 0, levelValue = 0;
  // A 64-bit value is stored as two halves, with the low 32 bits in element 0.
  uint32_t wideValue[2] = {0, 0};
  OPTION_LIST items{0, nullptr};
  std::vector<OPTION_DESCRIPTOR> rows;

  // The rows keep the addresses of this object's own members, so a Targets must stay where it was
  // built: the rows of a copy would still point into the original. The end row is required,
  // because the parser is given no row count.
  Targets() {
    rows = {
        zclOptionRow("--all", "-a", OPTION_KIND_FLAG, &flag, nullptr, nullptr, nullptr),
        zclOptionRow("--file", "-f", OPTION_KIND_STRING, &file, &fileText, nullptr, nullptr),
        zclOptionRowLong("--addr", OPTION_KIND_HEX, &hex, nullptr, &hexValue, nullptr),
        zclOptionRow("--count", "-c", OPTION_KIND_UNSIGNED, &count, nullptr, &countValue, nullptr),
        zclOptionRowLong("--guid", OPTION_KIND_HEX64, &wide, nullptr, nullptr, wideValue),
        zclOptionRowLong("--label", OPTION_KIND_OPTIONAL_STRING, &label, &labelText, nullptr, nullptr),
        zclOptionListRow("--list", "-l", OPTION_KIND_STRING_LIST, &list, &items),
        zclOptionRowLong("--level", OPTION_KIND_OPTIONAL_UNSIGNED, &level, nullptr, &levelValue, nullptr),
        zclOptionRow(nullptr, "-o", OPTION_KIND_NUMBER_TEXT, &offset, &offsetText, nullptr, nullptr),
        zclOptionEnd(),
    };
  }
  // The list's memory is released here, so each Targets cleans up after whatever its parse stored.
  ~Targets() { zclFreeOptionList(&items); }
};

// The returned pointers lead straight into the strings of storage, which must outlive them and
// must not be changed or resized while they are in use.
std::vector<char*> Words(std::vector<std::string>& storage) {
  std::vector<char*> words;
  for (auto& s : storage) words.push_back(s.data());
  return words;
}

TEST_F(SyntaxTest, ParserValueKindsAndMessages) {
  struct Case {
    std::vector<std::string> words;
    uint32_t status;
    const char* printed;
  };
  const Case cases[] = {
      {{"cmd", "-f"}, ZCL_STATUS_OPTION_SYNTAX, "ERROR: Invalid command. '-f/--file' option must require a value.\n"},
      {{"cmd", "-f", "-x"}, ZCL_STATUS_OPTION_SYNTAX, "ERROR: Invalid command. '-f/--file' option must require a value.\n"},
      {{"cmd", "-f", "a", "--file", "b"}, ZCL_STATUS_OPTION_SYNTAX, "ERROR: '--file' option is specified multiple times.\n"},
      {{"cmd", "-c", "4294967295"}, 0, ""},
      {{"cmd", "-c", "4294967296"}, ZCL_STATUS_OPTION_SYNTAX,
       "ERROR: Invalid command. '--count' option has invalid decimal value. Valid range is from 0 to 4294967295\n"},
      {{"cmd", "-c", "12a"}, ZCL_STATUS_OPTION_SYNTAX, "ERROR: Invalid command. '--count' option has invalid decimal value.\n"},
      {{"cmd", "-c", "-1"}, ZCL_STATUS_OPTION_SYNTAX, "ERROR: Invalid command. '--count' option must require an unsigned value.\n"},
      {{"cmd", "-c"}, ZCL_STATUS_OPTION_SYNTAX, "ERROR: Invalid command. '--count' option must require a value.\n"},
      {{"cmd", "--addr", "0x1FfF"}, 0, ""},
      {{"cmd", "--addr", "123456789"}, ZCL_STATUS_OPTION_SYNTAX, "ERROR: Invalid command. '--addr' option has invalid Hex value.\n"},
      {{"cmd", "--addr"}, ZCL_STATUS_OPTION_SYNTAX, "ERROR: Invalid command. '--addr' option must require an unsigned value.\n"},
      {{"cmd", "--guid", "0123456789ABCDEF"}, 0, ""},
      {{"cmd", "--guid", "0123456789ABCDE"}, ZCL_STATUS_OPTION_SYNTAX, "ERROR: Invalid command. '--guid' option has invalid value format.\n"},
      {{"cmd", "--guid", "01234567x9ABCDEF"}, ZCL_STATUS_INVALID_SYNTAX, "ERROR: Invalid command. '--guid' option has invalid value format.\n"},
      {{"cmd", "-o", "-5"}, 0, ""},
      {{"cmd", "-o", "007"}, 0, ""},
      {{"cmd", "-o", "abc"}, ZCL_STATUS_OPTION_SYNTAX, "ERROR: Invalid command. '-o' option has invalid value format.\n"},
      {{"cmd", "-l", "a", "b", "c", "-a"}, 0, ""},
      {{"cmd", "-l", "-a"}, ZCL_STATUS_OPTION_SYNTAX, "ERROR: Invalid command. '-l/--list' option must require a value.\n"},
      {{"cmd", "--level", "-a"}, 0, ""},
      {{"cmd", "--level", "99999999999"}, ZCL_STATUS_OPTION_SYNTAX,
       "ERROR: Invalid command. '--level' option has invalid decimal value. Valid range is from 0 to 4294967295\n"},
      {{"cmd", "--label", "--all"}, 0, ""},
      {{"cmd", "--label", "-3:1"}, 0, ""},  // a negative number is a value, not an option word
      {{"cmd", "-f", "-2"}, 0, ""},
      {{"cmd", "-l", "-1", "2", "-3", "-a"}, 0, ""},
      {{"cmd", "--bogus", "-a"}, ZCL_STATUS_UNSUPPORTED_OPTION,
       "ERROR: The '--bogus' command line option is not supported. Please refer to the command help for valid options.\n"},
      {{"cmd"}, ZCL_STATUS_NO_OPTIONS, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage = c.words;
    std::vector<char*> words = Words(storage);
    Targets t;
    gPrinted.clear();
    uint32_t status = zclParseCommandOptions(static_cast<uint32_t>(words.size()), words.data(), t.rows.data());
    std::string label = storage.size() > 1 ? storage[1] + " " + (storage.size() > 2 ? storage[2] : "") : "(none)";
    EXPECT_EQ(c.status, status) << label;
    EXPECT_EQ(c.printed, gPrinted) << label;
  }
}

TEST_F(SyntaxTest, ParserStoresValues) {
  // The line ties the kinds together: the list has to end at --guid, --level must not take --label
  // as its value, and --label must not take -c.
  std::vector<std::string> storage = {"cmd",   "-l",      "a",   "b",       "c",    "--guid", "0123456789ABCDEF",
                                      "--addr", "0Xff",   "-o",  "-5",      "--level", "--label", "-c", "7", "--all"};
  std::vector<char*> words = Words(storage);
  Targets t;
  ASSERT_EQ(0u, zclParseCommandOptions(static_cast<uint32_t>(words.size()), words.data(), t.rows.data())) << gPrinted;
  ASSERT_EQ(3u, t.items.Count);
  EXPECT_STREQ("a", t.items.PtrItems[0]);
  EXPECT_STREQ("c", t.items.PtrItems[2]);
  // The sixteen digits are split in the middle. The last eight, 89ABCDEF, go to element 0 and the
  // first eight to element 1.
  EXPECT_EQ(0x89ABCDEFu, t.wideValue[0]);
  EXPECT_EQ(0x01234567u, t.wideValue[1]);
  EXPECT_EQ(0xFFu, t.hexValue);
  EXPECT_STREQ("-5", t.offsetText);
  EXPECT_EQ(1, t.level);
  EXPECT_EQ(0u, t.levelValue);
  EXPECT_EQ(1, t.label);
  // The option was seen but had no value, so its text pointer stays null. Callers have to test the
  // pointer and not just the presence byte.
  EXPECT_EQ(nullptr, t.labelText);
  EXPECT_EQ(7u, t.countValue);
  EXPECT_EQ(1, t.flag);
  EXPECT_EQ(0, t.file);
}

TEST_F(SyntaxTest, TableErrors) {
  uint8_t flag = 0;
  // These are mistakes in the table and not in what the user typed: a kind the parser does not
  // know, and a string option with nowhere to store its text. Both must be reported as internal
  // errors.
  OPTION_DESCRIPTOR unknownKind[] = {zclOptionRowLong("--x", 42, &flag, nullptr, nullptr, nullptr), zclOptionEnd()};
  OPTION_DESCRIPTOR noTarget[] = {zclOptionRowLong("--x", OPTION_KIND_STRING, &flag, nullptr, nullptr, nullptr),
                                  zclOptionEnd()};
  std::vector<std::string> storage = {"cmd", "--x", "v"};
  std::vector<char*> words = Words(storage);
  EXPECT_EQ(ZCL_STATUS_OPTION_TABLE_ERROR, zclParseCommandOptions(3, words.data(), unknownKind));
  EXPECT_EQ("ERROR: Invalid parser option specified. Internal error occurred.\n", gPrinted);
  gPrinted.clear();
  EXPECT_EQ(ZCL_STATUS_OPTION_TABLE_ERROR, zclParseCommandOptions(3, words.data(), noTarget));
  EXPECT_EQ("ERROR: Invalid command. '--x' option has invalid target value. Internal Error.\n", gPrinted);

  OPTION_LIST list{0, nullptr};
  OPTION_DESCRIPTOR listRow[] = {zclOptionListRowLong("--l", OPTION_KIND_STRING_LIST, &flag, &list), zclOptionEnd()};
  // The command and the option take two of the 1027 words, which leaves 1025 values for the list.
  // That is too many, and the refusal prints nothing, so the status is the only sign of it.
  std::vector<std::string> many(1027, "w");
  many[0] = "cmd";
  many[1] = "--l";
  std::vector<char*> manyWords = Words(many);
  gPrinted.clear();
  // Earlier parses used the same presence byte, so it is cleared before the option is given again.
  flag = 0;
  EXPECT_EQ(ZCL_STATUS_OPTION_TABLE_ERROR, zclParseCommandOptions(1027, manyWords.data(), listRow));
  EXPECT_EQ("", gPrinted);
  // Freeing has to work on the list in whatever state the refused parse left it.
  zclFreeOptionList(&list);
}

TEST_F(SyntaxTest, SplitString) {
  struct Case {
    const char* text;
    char separator;
    bool ok;
    std::vector<std::string> items;
  };
  // A separator at the very end is kept in the last item, so "a/b/" gives "a" and "b/". One at the
  // start gives an empty first item, but two in a row are refused, as are an empty text and a zero
  // separator.
  const Case cases[] = {
      {"a/b/c", '/', true, {"a", "b", "c"}},
      {"a/b/", '/', true, {"a", "b/"}},
      {"/a", '/', true, {"", "a"}},
      {"a//b", '/', false, {}},
      {"00:1b:21", ':', true, {"00", "1b", "21"}},
      {"", '/', false, {}},
      {"a", '\0', false, {}},
  };
  for (const Case& c : cases) {
    // The function takes a writable buffer, so the literal is copied first.
    std::string text = c.text;
    char** items = nullptr;
    uint32_t count = 0;
    uint32_t status = zclSplitString(text.data(), c.separator, &items, &count);
    EXPECT_EQ(c.ok, status == 0) << c.text;
    // A refused text has no items to read or free.
    if (!c.ok) continue;
    std::vector<std::string> got;
    for (uint32_t i = 0; i < count; ++i) got.push_back(items[i]);
    EXPECT_EQ(c.items, got) << c.text;
    // The array has one more slot than count, and it holds null, so it can be walked without the
    // count.
    EXPECT_EQ(nullptr, items[count]);
    zclFreeSplitList(items);
  }
  // The trace comes from the "a//b" case and goes to the debug sink, not to the user.
  EXPECT_NE(std::string::npos, gTraces.find("continuous '/'s are not allowed."));
}

TEST_F(SyntaxTest, SafeRelativePaths) {
  struct Case {
    const char* path;
    bool safe;
  };
  // Both kinds of slash count as separators, so a step up is found in "logs\..\x" as well. A
  // percent sign is refused even in "dump%2fa", where it would decode to a slash, and a null
  // pointer gives false instead of being read.
  const Case cases[] = {
      {"dump.bin", true},        {"logs/dump.bin", true},  {"logs\\..\\x", false}, {"../x", false},
      {"a/../../etc", false},    {"C:\\x", false},         {"\\x", false},         {"/etc/passwd", false},
      {"dump%2fa", false},       {"%2E%2e/x", false},      {"", false},            {nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.safe, zclIsSafeRelativePath(c.path)) << (c.path ? c.path : "(null)");
  // The longest accepted path has 255 characters.
  EXPECT_FALSE(zclIsSafeRelativePath(std::string(256, 'a').c_str()));
  EXPECT_TRUE(zclIsSafeRelativePath(std::string(255, 'a').c_str()));
}

TEST_F(SyntaxTest, NumberHelpers) {
  // The same variable is used throughout, so each check of v also shows whether a call replaced
  // the earlier value.
  uint32_t v = 1;
  EXPECT_TRUE(zclDecimalValue("  4294967295", &v));
  EXPECT_EQ(4294967295u, v);
  EXPECT_FALSE(zclDecimalValue("4294967296", &v));  // never wraps
  // A refused number sets the result to zero. The 4294967295 from the call before does not remain.
  EXPECT_EQ(0u, v);
  EXPECT_FALSE(zclDecimalValue("99999999999999999999", &v));
  EXPECT_FALSE(zclDecimalValue("12a", &v));
  EXPECT_FALSE(zclDecimalValue("", &v));
  // An empty string passes this check because it has no wrong character in it, while
  // zclDecimalValue and zclIsDecimalInRange refuse it. A caller that needs a number has to test
  // for empty text separately.
  EXPECT_TRUE(zclIsDecimalString(""));
  EXPECT_FALSE(zclIsDecimalString("1 2"));
  EXPECT_TRUE(zclHexValue("0XdeadBEEF", &v));
  EXPECT_EQ(0xDEADBEEFu, v);
  EXPECT_FALSE(zclHexValue("0x", &v));
  EXPECT_FALSE(zclHexValue("123456789", &v));
  EXPECT_FALSE(zclHexValue("12g", &v));
  EXPECT_TRUE(zclIsDecimalInRange("4294967295"));
  EXPECT_FALSE(zclIsDecimalInRange("4294967296"));
  EXPECT_FALSE(zclIsDecimalInRange("12345678901"));
  // A leading zero is accepted within ten characters, while the eleven-digit text above is
  // refused.
  EXPECT_TRUE(zclIsDecimalInRange("0999999999"));
  EXPECT_FALSE(zclIsDecimalInRange(""));
  EXPECT_TRUE(zclIsHexText("0xAbC"));
  EXPECT_FALSE(zclIsHexText("0x"));
  EXPECT_EQ(0x78563412u, zclByteSwap32(0x12345678u));
}

class PromptTest : public SyntaxTest {
 protected:
  uint32_t result_ = 0;
  // The answer goes to result_, and replies from 1 to 12 are accepted. The last value is the
  // action for an empty reply, where 0 asks again. The values are matched by position to the
  // descriptor's members.
  PROMPT_DESCRIPTOR descriptor_{&result_, "Pick: ", "Wrong choice.", 1, 12, 0};
  ScriptedHost host_;
};

TEST_F(PromptTest, RefusesTooManyDigitsThenAcceptsAGoodReply) {
  // The first two replies are refused, 0 because it is below the range, and each refusal prints
  // the error and then the prompt again. That makes three prompts and two errors before 12 is
  // taken.
  host_.Say("013");
  host_.Say("0");
  host_.Say("12");
  EXPECT_EQ(0u, zclPromptNumber(&descriptor_, true));
  EXPECT_EQ(12u, result_);
  EXPECT_EQ("Pick: ERROR: Wrong choice.\nPick: ERROR: Wrong choice.\nPick: ", gPrinted);
}

TEST_F(PromptTest, BadReplyWithoutRetryFails) {
  host_.Say("x");
  EXPECT_EQ(ZCL_STATUS_INVALID_SYNTAX, zclPromptNumber(&descriptor_, false));
  // Without retry the first bad reply ends the question, so the host is read just once.
  EXPECT_EQ(1, host_.Reads);
}

TEST_F(PromptTest, EndOfInputIsAFailureNotASuccess) {
  host_.Say("99");
  // Input ends while the prompt is waiting for another try. The question must stop with a failure,
  // leave the result at zero and finish the prompt's line with a line feed.
  host_.End();
  EXPECT_EQ(ZCL_STATUS_NOTHING_TO_RUN, zclPromptNumber(&descriptor_, true));
  EXPECT_EQ(0u, result_);
  EXPECT_EQ("Pick: ERROR: Wrong choice.\nPick: \n", gPrinted);
}

TEST_F(PromptTest, EmptyReplyActions) {
  host_.Say("");
  host_.Say("3");
  // Retry is off here, yet the question is asked again. An empty reply follows EmptyAction alone,
  // and the retry argument applies to wrong replies.
  EXPECT_EQ(0u, zclPromptNumber(&descriptor_, false));  // action 0 asks again
  EXPECT_EQ(3u, result_);
  // Actions 1 and 2 both end the question at the empty reply even though retry is on, but with
  // different statuses.
  descriptor_.EmptyAction = 1;
  host_.Say("");
  EXPECT_EQ(ZCL_STATUS_EMPTY_REPLY, zclPromptNumber(&descriptor_, true));
  descriptor_.EmptyAction = 2;
  host_.Say("");
  EXPECT_EQ(ZCL_STATUS_NOTHING_TO_RUN, zclPromptNumber(&descriptor_, true));
}

TEST_F(PromptTest, RepeatedReadErrorsEndTheQuestion) {
  // Ten failures are queued but only three are read. The limit holds with retry on, so a broken
  // input cannot keep the question going forever.
  for (int i = 0; i < 10; ++i) host_.Fail();
  EXPECT_EQ(ZCL_STATUS_INVALID_SYNTAX, zclPromptNumber(&descriptor_, true));
  EXPECT_EQ(3, host_.Reads);
  EXPECT_NE(std::string::npos, gPrinted.find("ERROR: Unable to get the user input.\n"));
}

TEST_F(PromptTest, InvalidDescriptor) {
  // A maximum below the minimum of 1 leaves no valid reply, so the prompt gives up before printing
  // the question or reading anything. The text carries no "ERROR: " prefix because it does not go
  // through the error sink.
  descriptor_.Maximum = 0;
  EXPECT_EQ(ZCL_STATUS_INVALID_SYNTAX, zclPromptNumber(&descriptor_, true));
  EXPECT_EQ("FATAL: Invalid user parameter information. Code error.\n", gPrinted);
  EXPECT_EQ(0, host_.Reads);
}

}  // namespace

// Local time as text: "%a %b %d %r %Z" in the C locale's words, built from the calendar fields so
// it reads the same under every C library (one leaves %r empty, another names the zone in full).
TEST(TimeText, ReadsTheSameUnderEveryCLibrary) {
  const std::regex shape("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                         "[0-3][0-9] (0[1-9]|1[0-2]):[0-5][0-9]:[0-6][0-9] (AM|PM)( [A-Za-z0-9+-]{1,6})?");
  for (int64_t when : {int64_t{0}, int64_t{1700000000}, int64_t{1893456000}, int64_t{951782400}}) {
    char text[64];
    ASSERT_EQ(0u, zclTimeText(when, text, sizeof text)) << when;
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
    std::string withYear;
    ASSERT_TRUE(zclLocalTimeText(when, true, &withYear));
    EXPECT_EQ(std::string(text) + " ", withYear.substr(0, std::strlen(text) + 1));
    EXPECT_TRUE(std::regex_match(withYear.substr(withYear.size() - 5), std::regex(" [12][0-9]{3}"))) << withYear;
  }
}

#ifndef _WIN32
// The exact words, in a zone the test chooses (the Windows zone comes from the system, not TZ).
TEST(TimeText, ExactWordsInUtc) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    int64_t When;
    const char* Text;
  } cases[] = {{0, "Thu Jan 01 12:00:00 AM UTC 1970"},
               {1700000000, "Tue Nov 14 10:13:20 PM UTC 2023"},
               {1893456000 + 12 * 3600, "Tue Jan 01 12:00:00 PM UTC 2030"}};
  for (const Case& c : cases) {
    std::string text;
    EXPECT_TRUE(zclLocalTimeText(c.When, true, &text));
    EXPECT_EQ(c.Text, text);
  }
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}
#endif
