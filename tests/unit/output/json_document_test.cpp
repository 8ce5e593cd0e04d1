#include "output/json_document.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "output/log.h"
#include "output/messages.h"
#include "unit/output/test_host.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file in binary mode. A file that cannot be opened gives an empty string, so a
// missing file and an empty one look the same here.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class JsonDocumentTest : public ::testing::Test {
 protected:
  // The host member is already constructed when this runs, so the fixed clock is in place first.
  // Program name and version follow the JSON reset and supply the top-level key and the version
  // field of the document.
  void SetUp() override {
    zclLogResetForTest();
    zclJsonReset();
    zclJsonSetProgram("velmar", "239.1.169.0");
    // Process id and test name together keep the folders of parallel runs apart.
    dir_ = fs::temp_directory_path() / ("velmar_json_" + std::to_string(getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so an aborted run may have left a folder of the same name, and its
    // files would upset the tests that expect a file to be absent.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    zclJsonReset();
    fs::remove_all(dir_);
  }
  // Writes the document and returns what reached the console.
  std::string Write(uint32_t exitCode, uint32_t* status = nullptr) {
    ::testing::internal::CaptureStdout();
    // The capture must already be running here, because the document goes straight to stdout when
    // no file was named.
    uint32_t s = zclJsonWriteDocument(exitCode);
    if (status) *status = s;
    return ::testing::internal::GetCapturedStdout();
  }
  // Registers itself as the process host when constructed and withdraws when destroyed, so it
  // covers SetUp, the test body and TearDown.
  ScriptedHost host_;
  fs::path dir_;
};

TEST_F(JsonDocumentTest, SuccessfulShowPrintsTheDocumentByteForByte) {
  ASSERT_EQ(0u, zclJsonInitialize(nullptr));
  char* argv[] = {(char*)"velmar", (char*)"--json", (char*)"-i", (char*)"1", (char*)"show"};
  // The count includes the program name, which is not listed: five entries go in and four appear
  // under "arguments".
  ASSERT_EQ(0u, zclJsonRecordArguments(argv, 5));
  JSON_NODE device = zclJsonNewObject("device", "device");
  ASSERT_EQ(0u, zclJsonAddPair(&device, "Name", "Name", "X"));
  ASSERT_EQ(0u, zclJsonAddNumber(&device, "Count", "Count", 5));
  ASSERT_EQ(0u, zclJsonAddCollection(&device));

  // A key at the top level is indented by 3 columns and each level below it by 6 more: "velmar" at
  // 3, "utility" at 9, "version" at 15, the arguments at 21. A closing bracket returns to the
  // column of its key.
  const std::string expected =
      "{\n"
      "   \"velmar\": {\n"
      "         \"utility\": {\n"
      "               \"version\": \"239.1.169.0\",\n"
      "               \"timestamp\": \"12/13/2026 07:30:00\",\n"
      "               \"arguments\": [\n"
      "                     \"--json\",\n"
      "                     \"-i\",\n"
      "                     \"1\",\n"
      "                     \"show\"\n"
      "               ],\n"
      "               \"system\": \"linux\"\n"
      "         },\n"
      "         \"collections\": {\n"
      "               \"device\": {\n"
      "                     \"Name\": \"X\",\n"
      "                     \"Count\": 5\n"
      "               }\n"
      "         },\n"
      "         \"status\": {\n"
      "               \"exit-code\": \"0x0\",\n"
      "               \"status\": \"success\",\n"
      "               \"logs\": [\n"
      "                     \"Operation completed successfully.\"\n"
      "               ]\n"
      "         }\n"
      "   }\n"
      "}\n";
  std::string out = Write(0);
  EXPECT_EQ(expected, out);
  // Writing consumes the document but leaves the JSON switch on.
  EXPECT_FALSE(zclJsonDocumentExists());
  EXPECT_TRUE(gJsonEnabled);  // the exit path's trailing lines stay quiet
}

// Every layout corner the printer has: empty containers, pairs and objects inside arrays,
// nulls, hex and large numbers, booleans, escaping of keys and strings.
TEST_F(JsonDocumentTest, LayoutCornersPrintAsSpecifiedAndParse) {
  JSON_NODE root = zclJsonNewObject("", "");
  JSON_NODE empty = zclJsonNewObject("empty", "empty");
  JSON_NODE list = zclJsonNewArray("list", "list");
  // A pair put straight into an array has no object around it, so the printer adds braces on the
  // same line: { "k": "v" }.
  ASSERT_EQ(0u, zclJsonAddPair(&list, "p", "k", "v"));
  JSON_NODE inner = zclJsonNewObject("inner", "inner");
  ASSERT_EQ(0u, zclJsonAddBool(&inner, "b", "b", true));
  // A named object inside an array also needs braces of its own. They stand at the element's
  // column 9, the key at 12, and the members 6 further at 18.
  ASSERT_EQ(0u, zclJsonAddNode(&list, &inner));
  ASSERT_EQ(0u, zclJsonAddNode(&root, &empty));
  ASSERT_EQ(0u, zclJsonAddNode(&root, &list));
  ASSERT_EQ(0u, zclJsonAddPair(&root, "n", "nothing", ""));
  // JSON has no hexadecimal literals, so the hex format is printed as a quoted string.
  ASSERT_EQ(0u, zclJsonAddNumberFormat(&root, "h", "hex", 0xABCu, JSON_NUMBER_HEX));
  // The largest 32-bit unsigned value; printed through a signed type it would come out as -1.
  ASSERT_EQ(0u, zclJsonAddNumber(&root, "big", "big", 4294967295u));
  // Keys and values are treated differently. The key keeps its quotes, escaped with backslashes,
  // while in the value the quote, the backslash and the tab each become a space and the line feed
  // becomes a comma, giving "a b c d,e".
  ASSERT_EQ(0u, zclJsonAddPair(&root, "q", "say \"hi\"", "a\"b\\c\td\ne"));

  std::string out;
  ASSERT_EQ(0u, zclJsonRender(&root, out));
  const std::string expected =
      "{\n"
      "   \"empty\": {\n"
      "\n"
      "   },\n"
      "   \"list\": [\n"
      "         { \"k\": \"v\" },\n"
      "         {\n"
      "            \"inner\": {\n"
      "                  \"b\": true\n"
      "            }\n"
      "         }\n"
      "   ],\n"
      "   \"nothing\": null,\n"
      "   \"hex\": \"0xABC\",\n"
      "   \"big\": 4294967295,\n"
      "   \"say \\\"hi\\\"\": \"a b c d,e\"\n"
      "}\n";
  EXPECT_EQ(expected, out);
  nlohmann::json parsed = nlohmann::json::parse(out);
  EXPECT_EQ("a b c d,e", parsed["say \"hi\""]);
  EXPECT_EQ(4294967295u, parsed["big"].get<uint64_t>());
}

// Texts reach the document from file names, firmware and the command line in any encoding:
// well-formed UTF-8 stays as it is, every other byte is written as an escape.
TEST_F(JsonDocumentTest, KeysAreEscapedSoEveryDocumentParses) {
  struct Case {
    const char* key;
    const char* printed;  // the key as it appears in the document
  };
  const Case cases[] = {
      {"a\x01" "b\x1f", "a\\u0001b\\u001F"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"caf\xE9.json", "caf\\u00E9.json"},                 // a single byte of another code page
      {"end\xE2\x82", "end\\u00E2\\u0082"},              // sequence cut short
      {"\xC0\xAF", "\\u00C0\\u00AF"},                     // overlong form of '/'
      {"\xED\xA0\x80", "\\u00ED\\u00A0\\u0080"},        // surrogate
      {"\xF4\x90\x80\x80", "\\u00F4\\u0090\\u0080\\u0080"},  // above U+10FFFF
      {"\x80\xFF", "\\u0080\\u00FF"},
  };
  for (const Case& c : cases) {
    JSON_NODE root = zclJsonNewObject("", "");
    ASSERT_EQ(0u, zclJsonAddNumber(&root, "n", c.key, 1));
    std::string out;
    ASSERT_EQ(0u, zclJsonRender(&root, out));
    EXPECT_EQ("{\n   \"" + std::string(c.printed) + "\": 1\n}\n", out) << c.printed;
    // With exceptions turned off the parser returns a discarded value for bad text, so one failing
    // case does not end the loop.
    EXPECT_FALSE(nlohmann::json::parse(out, nullptr, false).is_discarded()) << c.printed;
  }
}

TEST_F(JsonDocumentTest, ArgumentsAndErrorTextsWithQuotesAndBackslashesStillParse) {
  ASSERT_EQ(0u, zclJsonInitialize(nullptr));
  char* argv[] = {(char*)"velmar", (char*)"C:\\pkg\\fw.pkg", (char*)"say \"x\"", (char*)"tab\there"};
  ASSERT_EQ(0u, zclJsonRecordArguments(argv, 4));
  ::testing::internal::CaptureStdout();
  // Printed while JSON is on, the error goes to the console at once and is also kept for the
  // "logs" array, where its prefix reads "Error: " instead of "ERROR: ".
  PrintError("Cannot open 'C:\\tmp\\\"x\"'");
  std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ("ERROR: Cannot open 'C:\\tmp\\\"x\"'\n", console);

  std::string out = Write(0);
  EXPECT_NE(std::string::npos, out.find("\"C:\\\\pkg\\\\fw.pkg\""));  // backslashes listed doubled
  nlohmann::json doc = nlohmann::json::parse(out);
  auto args = doc["velmar"]["utility"]["arguments"];
  ASSERT_EQ(3u, args.size());
  // Recorded arguments come back unchanged after parsing, including quotes, backslashes and tabs,
  // unlike the pair values in the layout test, which lose them.
  EXPECT_EQ("C:\\pkg\\fw.pkg", args[0]);
  EXPECT_EQ("say \"x\"", args[1]);
  EXPECT_EQ("tab\there", args[2]);
  auto logs = doc["velmar"]["status"]["logs"];
  ASSERT_EQ(2u, logs.size());
  EXPECT_EQ("Error: Cannot open 'C:\\tmp\\\"x\"'", logs[0]);
  // The closing text depends on the exit code: code 0 adds the success line last, even though an
  // error was logged before it.
  EXPECT_EQ("Operation completed successfully.", logs[1]);
}

// The document shares stdout with ordinary lines, so a stray line of text would stand in front of
// the JSON and stop a reader from parsing it.
TEST_F(JsonDocumentTest, NormalLinesAreSilentWhileJsonIsOnButWarningsAndErrorsShow) {
  ASSERT_EQ(0u, zclJsonInitialize(nullptr));
  ::testing::internal::CaptureStdout();
  PrintText("text");
  PrintLine("line");
  PrintWarning("careful");
  std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ("WARN!! careful\n", console);
}

TEST_F(JsonDocumentTest, FailedCommandWritesNoDocument) {
  ASSERT_EQ(0u, zclJsonInitialize(nullptr));
  // A non-zero exit code replaces the document with a single error line followed by a blank one.
  EXPECT_EQ("ERROR: Operation is not completed successfully.\n\n", Write(0x0C000017));
}

TEST_F(JsonDocumentTest, BuilderErrors) {
  struct Case {
    const char* name;
    uint32_t (*add)(JSON_NODE*);
    const char* message;
  };
  static const Case cases[] = {
      {"pair into a pair", [](JSON_NODE*) -> uint32_t {
         // This case needs a parent of its own: the first pair added becomes Children[0], and a
         // pair cannot hold children, so adding to it must fail with both keys named in the
         // message.
         JSON_NODE parent = zclJsonNewObject("o", "o");
         zclJsonAddPair(&parent, "p", "pkey", "v");
         return zclJsonAddPair(&parent.Children[0], "c", "ckey", "v");
       },
       "ERROR: [SJson] Object 'pkey' <-- 'ckey' can only be added into Named array or object\n"},
      {"empty key", [](JSON_NODE* o) { return zclJsonAddPair(o, "p", "", "v"); },
       "ERROR: [Json] Invalid Key value pair. Key and value should not be empty.\n"},
      {"empty string element", [](JSON_NODE* o) { return zclJsonAddString(o, "s", ""); },
       "ERROR: [SJson] String object is NULL. String value should not be empty.\n"},
  };
  for (const Case& c : cases) {
    // A fresh object for each case keeps nodes of one case out of the next.
    JSON_NODE object = zclJsonNewObject("o", "o");
    ::testing::internal::CaptureStdout();
    uint32_t status = c.add(&object);
    std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ZCL_STATUS_INVALID_SYNTAX, status) << c.name;
    EXPECT_EQ(c.message, console) << c.name;
  }
}

TEST_F(JsonDocumentTest, FileIsOnlyReplacedWhenTheDocumentIsWritten) {
  fs::path file = dir_ / "show.json";
  std::ofstream(file) << "previous";
  ASSERT_EQ(0u, zclJsonInitialize(file.string().c_str()));
  EXPECT_EQ("previous", ReadFile(file));  // the option scan leaves it alone
  Write(0x0C000001);
  EXPECT_EQ("previous", ReadFile(file));  // a failed command keeps it

  zclJsonReset();
  ASSERT_EQ(0u, zclJsonInitialize(file.string().c_str()));
  EXPECT_EQ("Operation completed successfully.\n\n", Write(0));
  nlohmann::json doc = nlohmann::json::parse(ReadFile(file));
  EXPECT_EQ("success", doc["velmar"]["status"]["status"]);

  zclJsonReset();
  fs::path fresh = dir_ / "new.json";
  ASSERT_EQ(0u, zclJsonInitialize(fresh.string().c_str()));
  EXPECT_FALSE(fs::exists(fresh));  // checked, not created, until written
}

TEST_F(JsonDocumentTest, UnwritableFileFailsAtInitialise) {
  fs::path file = dir_ / "missing" / "x.json";
  ::testing::internal::CaptureStdout();
  uint32_t status = zclJsonInitialize(file.string().c_str());
  std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ZCL_STATUS_INVALID_SYNTAX, status);
  EXPECT_FALSE(gJsonEnabled);
  EXPECT_EQ(
      "ERROR: Unable to create JSON output file.\n"
      "ERROR: 'velmar' does not have to write access to create JSON file.\n",
      console);
}

TEST_F(JsonDocumentTest, OverlongArgumentIsRefused) {
  ASSERT_EQ(0u, zclJsonInitialize(nullptr));
  // The doubled length equals the size named in the message, so this tests the boundary itself:
  // reaching 8192 is already too long.
  std::string word(4096, '\\');  // 8192 characters once doubled
  char* argv[] = {(char*)"velmar", word.data()};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(ZCL_STATUS_INVALID_SYNTAX, zclJsonRecordArguments(argv, 2));
  EXPECT_EQ("ERROR: string size is exceeding allocated size (8192) \n", ::testing::internal::GetCapturedStdout());
}

}  // namespace
