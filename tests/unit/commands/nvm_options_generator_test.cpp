// POSIX-only: runs the build machine's Python generator as a child process.
#ifndef _WIN32
// The catalogue generator refuses a bad data file with the file, the line and the fault, and writes
// nothing then; a good file becomes the table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct GenResult {
  // The wait status from pclose, not a plain exit code: on Linux an exit code of 1 arrives as 256.
  // It stays -1 when the child could not be started.
  int Status;
  std::string Output;
};

class NvmOptionsGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's files.
    dir = fs::temp_directory_path() / ("velmar_gen_" + std::to_string(getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  GenResult Run(const std::string& data) {
    std::ofstream(dir / "options.txt") << data;
    std::string command = std::string(VELMAR_PYTHON) + " " + VELMAR_SOURCE_DIR +
                          "/commands/nvm/options/gen_nvm_options.py " + (dir / "options.txt").string() + " " +
                          (dir / "out.cpp").string() + " " + (dir / "out.h").string() + " 2>&1";
    GenResult r{-1, ""};
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return r;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p) != nullptr) r.Output += buffer;
    r.Status = pclose(p);
    return r;
  }

  fs::path dir;
};

const char* const kTables =
    "@values onoff\n"
    "0 | Off\n"
    "1 | On\n"
    "@values wide\n"
    "0 | Low\n"
    "4 | High | chips=0x18\n"
    "@portmodes\n"
    "0 | 1x10G\n"
    "@rows\n";
const char* const kGoodRow = "5 alpha | dir=sharedCfg bits=1 flags=public,rw kind=list values=onoff chips=0x1F act=reboot | A.\n";
// Two rows may share option 6 because their masks 0x07 and 0x18 have no bit in common. The first
// can be 2 bits wide since value 4 of table wide does not apply to its chips. The by=5 needs the
// row of kGoodRow in the same input.
const char* const kWideRows =
    "6 beta | dir=portCfg bits=2 flags=internal,ro kind=list values=wide chips=0x07 act=none | B.\n"
    "6 beta | dir=portCfg bits=4 flags=internal,ro kind=list values=wide chips=0x18 act=none by=5 | B.\n";

TEST_F(NvmOptionsGenerator, GoodDataBecomesTheTable) {
  GenResult r = Run(std::string(kTables) + kGoodRow + kWideRows);
  ASSERT_EQ(0, r.Status) << r.Output;
  std::ifstream in(dir / "out.cpp");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Rows are counted, not options: option 6 takes two of the three.
  EXPECT_NE(std::string::npos, text.find("const size_t gNvmOptionRowCount = 3;"));
  EXPECT_NE(std::string::npos, text.find("{4, \"High\", 0x18, 1}"));
}

// The named numbers: a width only where every row of the number agrees on it.
TEST_F(NvmOptionsGenerator, GoodDataNamesItsOptionsWithTheirWidths) {
  GenResult r = Run(std::string(kTables) + kGoodRow + kWideRows +
                    "8 lanes# | dir=portCfg bits=32 elem=8 flags=public,rw chips=0x1F act=none | L.\n");
  ASSERT_EQ(0, r.Status) << r.Output;
  std::ifstream in(dir / "out.h");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  for (const char* line : {"constexpr uint16_t NVM_OPT_ALPHA = 5;\n", "constexpr uint16_t NVM_OPT_ALPHA_BITS = 1;\n",
                           "constexpr uint16_t NVM_OPT_BETA = 6;\n", "constexpr uint16_t NVM_OPT_LANESN_BITS = 32;\n",
                           "constexpr uint16_t NVM_OPT_LANESN_ELEM_BITS = 8;\n"})
    EXPECT_NE(std::string::npos, text.find(line)) << line << text;
  EXPECT_EQ(std::string::npos, text.find("NVM_OPT_BETA_BITS")) << text;

  // Two options that would get one constant name.
  for (const char* rows : {"9 alpha_bits | dir=sharedCfg bits=1 flags=public,rw chips=0x1F act=none | A.\n",
                           "9 lanesN | dir=portCfg bits=1 flags=public,rw chips=0x1F act=none | L.\n"}) {
    fs::remove(dir / "out.cpp");
    fs::remove(dir / "out.h");
    r = Run(std::string(kTables) + kGoodRow + kWideRows +
            "8 lanes# | dir=portCfg bits=32 elem=8 flags=public,rw chips=0x1F act=none | L.\n" + rows);
    EXPECT_NE(0, r.Status) << rows;
    EXPECT_NE(std::string::npos, r.Output.find("options.txt:14: option 9")) << r.Output;
    EXPECT_FALSE(fs::exists(dir / "out.cpp"));
    EXPECT_FALSE(fs::exists(dir / "out.h"));
  }
}

TEST_F(NvmOptionsGenerator, BadRowsStopTheBuildWithTheirLine) {
  struct Case {
    const char* Rows;
    const char* Message;
  };
  const Case cases[] = {
      {"5 alpha | dir=sharedCfg bits=1 flags=public,rw chips=0x1F act=reboot | A.\n"
       "7 ALPHA | dir=sharedCfg bits=1 flags=public,rw chips=0x04 act=reboot | A.\n",
       "options.txt:11: option 7 ALPHA: name also used by option 5 (line 10) for chip bit 0x04"},
      {"5 alpha | dir=sharedCfg bits=1 flags=public,rw chips=0x0C act=reboot | A.\n"
       "5 alpha | dir=sharedCfg bits=2 flags=public,rw chips=0x18 act=reboot | A.\n",
       "options.txt:11: option 5 alpha: a second row for chip bit 0x08 (first at line 10)"},
      {"5 alpha | dir=sharedCfg bits=4 flags=public,rw range=3..16 chips=0x1F act=reboot | A.\n",
       "maximum 16 does not fit 4 bits"},
      {"5 alpha | dir=sharedCfg bits=8 flags=public,rw range=9..3 chips=0x1F act=reboot | A.\n",
       "minimum 9 is above maximum 3"},
      {"5 alpha | dir=portCfg bits=12 elem=5 flags=public,rw chips=0x1F act=reboot | A.\n",
       "element width 5 does not divide the width 12"},
      {"5 alpha | dir=sharedCfg bits=4097 flags=public,rw chips=0x1F act=reboot | A.\n", "width 4097 bits is outside"},
      {"5 alpha | dir=sharedCfg bits=1 flags=public,rw kind=list values=nosuch chips=0x1F act=reboot | A.\n",
       "value table 'nosuch' is not declared"},
      {"5 alpha | dir=sharedCfg bits=1 flags=public,rw kind=list chips=0x1F act=reboot | A.\n",
       "kind list needs a value table"},
      {"5 alpha | dir=sharedCfg bits=1 flags=public,rw chips=0x1F act=reboot by=9 | A.\n",
       "Depended By names option 9, which has no row"},
      {"5 alpha | dir=sharedCfg bits=1 flags=public,rw chips=0x1F act=reboot | \n", "the description is empty"},
      {"5 alpha | dir=sharedCfg bits=1 flags=public,internal,rw chips=0x1F act=reboot | A.\n",
       "either public or internal"},
      {"5 alpha | dir=sharedCfg bits=1 flags=public,rw chips=0x20 act=reboot | A.\n", "chip mask 0x20 is not within"},
      {"5 alpha | dir=oobCfg bits=1 flags=public,rw chips=0x1F act=reboot | A.\n", "unknown directory 'oobCfg'"},
      {"5 alpha | bits=1 flags=public,rw chips=0x1F act=reboot | A.\n", "attribute 'dir' is missing"},
      {"1471 alpha | dir=sharedCfg bits=1 flags=public,rw chips=0x1F act=reboot | A.\n", "outside 1 to 1470"},
      {"5 alpha | dir=sharedCfg bits=2 flags=internal,ro kind=list values=wide chips=0x1F act=none | B.\n",
       "value 4 of table 'wide' does not fit 2 bits"},
      {"5 alpha | dir=portCfg bits=4 flags=internal,rw chips=0x1F act=reboot cc=rtt | A.\n"
       "6 beta | dir=portCfg bits=4 flags=internal,rw chips=0x1F act=reboot cc=rtt | B.\n",
       "congestion control name 'rtt' is also used by option 5"},
      {"5 alpha | dir=sharedCfg bits=4 flags=internal,rw chips=0x1F act=reboot cc=rtt | A.\n",
       "a congestion control parameter is a scalar port option"},
      {"5 alpha | dir=portCfg bits=4 flags=internal,rw chips=0x1F act=reboot cc=Rtt/1 | A.\n",
       "congestion control name 'Rtt/1' must be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Message);
    fs::remove(dir / "out.cpp");
    // Rows that leave a table unused would fail for that reason first; keep both tables in use.
    std::string rows = c.Rows;
    if (rows.find("values=onoff") == std::string::npos) rows += "20 gamma | dir=sharedCfg bits=1 flags=public,rw kind=list values=onoff chips=0x1F act=none | G.\n";
    if (rows.find("values=wide") == std::string::npos) rows += "21 delta | dir=sharedCfg bits=4 flags=public,rw kind=list values=wide chips=0x1F act=none | D.\n";
    GenResult r = Run(std::string(kTables) + rows);
    EXPECT_NE(0, r.Status);
    EXPECT_NE(std::string::npos, r.Output.find(c.Message)) << r.Output;
    EXPECT_FALSE(fs::exists(dir / "out.cpp"));
  }

  // An 800-byte description leaves no room for the terminator.
  GenResult r = Run(std::string(kTables) + kGoodRow + kWideRows + "7 gamma | dir=sharedCfg bits=1 flags=public,rw " +
                    "chips=0x1F act=none | " + std::string(800, 'x') + "\n");
  EXPECT_NE(std::string::npos, r.Output.find("the description has 800 bytes, at most 799 fit")) << r.Output;
  r = Run(std::string(kTables) + kGoodRow + kWideRows + "@values spare\n0 | Zero\n");
  EXPECT_NE(std::string::npos, r.Output.find("value table 'spare' is not used by any row")) << r.Output;
}

}  // namespace
#endif  // _WIN32
