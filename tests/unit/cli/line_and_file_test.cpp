// POSIX-only: POSIX folders, modes and special files.
#ifndef _WIN32
// The command-line tokenizer and the file helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/zcl_tokenize.h"
#include "commands/common/zcl_files.h"
#include "output/zcl_status.h"
#include "tamsel_lib/platform/host.h"
#include "unit/cli/capture_sinks.h"

namespace {

// Words is compared with exactly Count entries of the result, so a row with an empty Words also
// demands a Count of 0.
struct TokenCase {
  std::string Line;
  uint32_t Status;
  std::vector<std::string> Words;
};

TEST(TokenizeLine, SplitsAtBlanksAndHonoursQuotes) {
  const std::vector<TokenCase> cases = {
      {"show -d", 0, {"show", "-d"}},
      {"  show    -d  ", 0, {"show", "-d"}},
      {"nvm --setoption \"a b\" --value \"c d\"", 0, {"nvm", "--setoption", "a b", "--value", "c d"}},
      {"a\"b c\"d e", 0, {"ab cd", "e"}},
      {"say \"unterminated quote", 0, {"say", "unterminated quote"}},
      {"x \"\" y", 0, {"x", "", "y"}},         // an empty quoted word is an empty word, as in a shell
      {"tab\tinside", 0, {"tab\tinside"}},    // only blanks separate words
      {"fw --version\n", 0, {"fw", "--version"}},
      {"", ZCL_STATUS_NOTHING_TO_RUN, {}},
      {"\n", ZCL_STATUS_NOTHING_TO_RUN, {}},
      {"     ", ZCL_STATUS_NOTHING_TO_RUN, {}},
      {"\"\"", 0, {""}},
  };
  for (const TokenCase& c : cases) {
    ZCL_WORD_LIST words{};
    ASSERT_EQ(zclTokenizeLine(c.Line.c_str(), &words), c.Status) << c.Line;
    std::vector<std::string> got;
    for (uint32_t i = 0; i < words.Count; ++i) got.emplace_back(words.PtrWords[i]);
    EXPECT_EQ(got, c.Words) << c.Line;
    if (words.Count) {
      EXPECT_EQ(words.PtrWords[words.Count], nullptr);
    }
    zclFreeWordList(&words);
  }
  ZCL_WORD_LIST words{};
  EXPECT_EQ(zclTokenizeLine(nullptr, &words), ZCL_STATUS_NOTHING_TO_RUN);
}

// Both sides of the limit are checked: 1023 characters pass, 1024 are refused before any word is
// handed out.
TEST(TokenizeLine, RefusesLinesOf1024CharactersOrMore) {
  CaptureSinks capture;
  ZCL_WORD_LIST words{};
  std::string longest(1023, 'a');
  ASSERT_EQ(zclTokenizeLine(longest.c_str(), &words), 0u);
  ASSERT_EQ(words.Count, 1u);
  EXPECT_EQ(std::string(words.PtrWords[0]), longest);
  zclFreeWordList(&words);

  // Many one-letter words fill the list to its largest size.
  std::string many;
  // 511 times "a " makes 1022 characters, and the final "b" makes 1023, the longest line accepted.
  // With a blank between one-letter words no line can hold more than these 512 words.
  for (int i = 0; i < 511; ++i) many += "a ";
  many += "b";
  ASSERT_EQ(zclTokenizeLine(many.c_str(), &words), 0u);
  EXPECT_EQ(words.Count, 512u);
  zclFreeWordList(&words);

  std::string tooLong(1024, 'a');
  // The list last held 512 words, so the Count of 0 below shows that nothing of the earlier result
  // is left after a refusal.
  EXPECT_EQ(zclTokenizeLine(tooLong.c_str(), &words), ZCL_STATUS_INVALID_SYNTAX);
  EXPECT_EQ(words.Count, 0u);
  // rfind with position 0 can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(capture.Text().rfind("ERROR: Invalid command specified. Unknown command or invalid length of the command.\n", 0),
            0u);
  EXPECT_NE(capture.Text().find("   SYNOPSIS\n"), std::string::npos);  // followed by the usage text
}

// Gives each test an empty folder of its own and captures the printed output from construction on,
// so tests can compare the text exactly and need no clean-up of their own.
class FileHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = Host().TempDirectory() + "/velmar-files-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer that
    // ends in a null character.
    std::vector<char> text(pattern.begin(), pattern.end());
    text.push_back('\0');
    // When this fails, GoogleTest skips the test body but still runs TearDown, with dir_ left
    // empty.
    ASSERT_NE(mkdtemp(text.data()), nullptr);
    dir_ = text.data();
  }
  void TearDown() override {
    // With an error code argument remove_all reports file system errors there and does not throw
    // them out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before a helper opens it.
  void Write(const char* name, const std::string& bytes) const { std::ofstream(Path(name), std::ios::binary) << bytes; }

  std::string dir_;
  CaptureSinks capture_;
};

TEST_F(FileHelpers, WholeFileRoundTripKeepsEveryByte) {
  // The length is given because the text holds a null character, where the constructor would
  // otherwise stop after "a".
  const std::string bytes("a\0b\xff\r\n", 6);
  ASSERT_EQ(zclWriteWholeFile(Path("f.bin").c_str(), bytes.data(), bytes.size()), 0u);
  uint8_t* buffer = nullptr;
  size_t size = 0;
  ASSERT_EQ(zclReadWholeFile(Path("f.bin").c_str(), &buffer, &size), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), bytes);
  zclFreeFileBuffer(buffer);

  // Writing again truncates.
  ASSERT_EQ(zclWriteWholeFile(Path("f.bin").c_str(), "xy", 2), 0u);
  ASSERT_EQ(zclReadWholeFile(Path("f.bin").c_str(), &buffer, &size), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), "xy");
  zclFreeFileBuffer(buffer);
  EXPECT_EQ(capture_.Text(), "");
}

// The outputs start with a non-null pointer and a size of 7, so the checks show that a failed read
// clears both.
TEST_F(FileHelpers, ReadFailures) {
  uint8_t dummy = 0;
  uint8_t* buffer = &dummy;
  size_t size = 7;
  EXPECT_EQ(zclReadWholeFile(Path("missing").c_str(), &buffer, &size), ZCL_STATUS_FILE_READ_FAILED);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(size, 0u);
  // A directory is refused like a missing file, with the same status.
  EXPECT_EQ(zclReadWholeFile(dir_.c_str(), &buffer, &size), ZCL_STATUS_FILE_READ_FAILED);
  EXPECT_EQ(capture_.Text(), "");  // opening failures are traces only

  Write("empty", "");
  EXPECT_EQ(zclReadWholeFile(Path("empty").c_str(), &buffer, &size), ZCL_STATUS_FILE_READ_FAILED);
  EXPECT_EQ(capture_.Text(), "ERROR: File length is not sufficient, size is less than 1 Byte\n");
  EXPECT_EQ(buffer, nullptr);
}

// The writers report failures by different codes: the whole-file writer returns its own write
// status, the helpers on an open stream return the invalid syntax status.
TEST_F(FileHelpers, WriteFailures) {
  EXPECT_EQ(zclWriteWholeFile(Path("no/such/folder/f").c_str(), "x", 1), ZCL_STATUS_FILE_WRITE_FAILED);
  EXPECT_EQ(capture_.Text(),
            "ERROR: Unable to open the file/folder for write buffer and/or permissions not available.\n");
  EXPECT_EQ(zclWriteExact(nullptr, "x", 1), ZCL_STATUS_INVALID_SYNTAX);
  EXPECT_EQ(zclPrintToFile(nullptr, "%d", 1), ZCL_STATUS_INVALID_SYNTAX);

  // A short write (no room left on the device) is reported with both sizes.
  FILE* full = std::fopen("/dev/full", "wb");
  // Where the device file cannot be opened, this part is skipped and the test still passes.
  if (full) {
    capture_.Clear();
    // Without a buffer the write reaches the device at once and reports 0 bytes. With one, the
    // three bytes would be taken and the failure would only show at the flush.
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(zclWriteExact(full, "abc", 3), ZCL_STATUS_INVALID_SYNTAX);
    EXPECT_EQ(capture_.Text(), "ERROR: Write failed. Written size '0' and actual size '3' bytes.\n");
    std::fclose(full);
    capture_.Clear();
    // Here the helper opens the file itself, so the failure has to be noticed whether it comes at
    // the write or at a later flush.
    EXPECT_EQ(zclWriteWholeFile("/dev/full", "abc", 3), ZCL_STATUS_FILE_WRITE_FAILED);
    EXPECT_NE(capture_.Text().find("ERROR: Unable to write the contents to the file '/dev/full'"), std::string::npos);
  }
}

// The file holds ten digits and then the six characters "[n:42]", 16 bytes in all. Reading six
// from offset 4 ends at 10, six more end at 16, and one more must fail.
TEST_F(FileHelpers, OpenFileHelpers) {
  FILE* file = std::fopen(Path("rec").c_str(), "w+b");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(zclWriteExact(file, "0123456789", 10), 0u);
  ASSERT_EQ(zclPrintToFile(file, "[%s:%d]", "n", 42), 0u);
  // In update mode the C library demands a seek or flush between writing and reading, so this call
  // also makes the reads below valid.
  ASSERT_EQ(zclSeek(file, 4, SEEK_SET), 0u);
  uint64_t size = 0;
  ASSERT_EQ(zclGetFileSize(file, &size), 0u);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(std::ftell(file), 4);  // the position survives the size query
  char got[6] = {};
  ASSERT_EQ(zclReadExact(file, got, 6), 0u);
  EXPECT_EQ(std::string(got, 6), "456789");
  EXPECT_EQ(zclReadExact(file, got, 6), 0u);  // "[n:42]"
  EXPECT_EQ(std::string(got, 6), "[n:42]");
  EXPECT_EQ(zclReadExact(file, got, 1), ZCL_STATUS_INVALID_SYNTAX);  // at the end
  EXPECT_EQ(zclSeek(file, -100, SEEK_SET), ZCL_STATUS_INVALID_SYNTAX);
  std::fclose(file);

  // Formatting stops at 8191 characters.
  file = std::fopen(Path("long").c_str(), "w+b");
  ASSERT_NE(file, nullptr);
  // 9000 characters are cut to 8191 and the call still returns 0: the cut is not reported as an
  // error.
  std::string big(9000, 'z');
  ASSERT_EQ(zclPrintToFile(file, "%s", big.c_str()), 0u);
  ASSERT_EQ(zclGetFileSize(file, &size), 0u);
  EXPECT_EQ(size, 8191u);
  std::fclose(file);
}

TEST_F(FileHelpers, ExistenceAndKind) {
  Write("plain", "x");
  EXPECT_TRUE(zclFileExists(Path("plain").c_str()));
  EXPECT_FALSE(zclIsDirectory(Path("plain").c_str()));
  // A directory counts as existing, so callers that need a plain file have to ask zclIsDirectory
  // too.
  EXPECT_TRUE(zclFileExists(dir_.c_str()));
  EXPECT_TRUE(zclIsDirectory(dir_.c_str()));
  EXPECT_FALSE(zclFileExists(Path("missing").c_str()));
  EXPECT_FALSE(zclIsDirectory(Path("missing").c_str()));
  EXPECT_FALSE(zclFileExists(""));
  EXPECT_FALSE(zclFileExists(nullptr));
}

TEST_F(FileHelpers, BinaryDetectionLooksAtTheFirst512Bytes) {
  // Tab, line ends and the null character pass as text, while other control characters, 0x7f and
  // bytes from 0x80 up mark a file as binary. The two long rows put the control byte at index 512,
  // just outside the window, and at index 511, its last byte.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"plain text\twith tab\r\n", false},
      {std::string("nul\0inside", 10), false},
      {"bell\x07", true},
      {"del\x7f", true},
      {"high\xc3\xa9", true},
      {std::string(512, 'a') + "\x01", false},  // beyond the first 512 bytes
      {std::string(511, 'a') + "\x01", true},
      {"", false},
  };
  // A fresh name for each row keeps one row from reading the content of another.
  int n = 0;
  for (const auto& [content, binary] : cases) {
    std::string name = "f" + std::to_string(n++);
    Write(name.c_str(), content);
    EXPECT_EQ(zclIsBinaryFile(Path(name.c_str()).c_str()), binary) << name;
  }
  // A file that cannot be read is reported as not binary, the same answer as for an empty one.
  EXPECT_FALSE(zclIsBinaryFile(Path("missing").c_str()));
}

}  // namespace
#endif  // _WIN32
