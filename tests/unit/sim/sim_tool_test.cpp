// POSIX-only: the tool run by fork, exec and waitpid.
#ifndef _WIN32
// The velmar-sim tool, run as a program against fresh folders.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct ToolRun {
  // The value stays at -1 when the tool could not be started or did not exit normally, so it never
  // looks like a real exit code.
  int Exit = -1;
  std::string Out;
};

ToolRun Tool(const std::string& args) {
  ToolRun r;
  // The line goes through the shell, which splits the arguments at spaces. Error output is joined
  // to standard output, so tests can search both in one string.
  std::string cmd = std::string(VELMAR_SIM_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.Out.append(buf.data(), n);
  int st = pclose(p);
  // The result of pclose is a wait status and not the exit code. A tool that returns 2 gives 2
  // here, and one ended by a signal gives -1.
  r.Exit = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

class SimTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the unique name over the X characters in place, so this has to be a writable
    // array and not a string literal.
    char tmpl[] = "/tmp/velmar-sim-tool-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  // The test framework calls this after a failed test as well, so the folder does not stay behind.
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(SimTool, CreatesTheDefaultHostAndListsItsAdapters) {
  std::string host = dir + "/host";
  // The folder option is given after the command here and before it in the next run, so both
  // positions have to work. The folder itself does not exist until the tool creates it.
  ToolRun c = Tool("create --dir " + host);
  ASSERT_EQ(c.Exit, 0) << c.Out;
  ToolRun l = Tool("--dir " + host + " list");
  ASSERT_EQ(l.Exit, 0) << l.Out;
  // The rows are searched with their exact column spacing, so a change to the list layout fails
  // here too.
  for (const char* row : {"adapter0   0x6a10 6   ARDEN2", "adapter1   0x5a08 5   ARDEN", "adapter2   0x4b07 4   BELMOT",
                          "adapter3   0x3c05 3   CALDER+"})
    EXPECT_NE(l.Out.find(row), std::string::npos) << row << "\n" << l.Out;
  EXPECT_NE(Tool("--dir " + host + " show adapter3").Out.find("nvm directory"), std::string::npos);
  // The folder can also come from the environment.
  setenv("VELMAR_SIM_DIR", host.c_str(), 1);
  ToolRun env = Tool("list");
  unsetenv("VELMAR_SIM_DIR");
  EXPECT_EQ(env.Out, l.Out);
}

TEST_F(SimTool, FaultsLogAndClockAreKeptInTheFolder) {
  // Every call below is a new process, so settings can pass from one to the next only through the
  // folder.
  ASSERT_EQ(Tool("--dir " + dir + " create --preset single").Exit, 0);
  ASSERT_EQ(Tool("--dir " + dir + " fault add adapter=adapter0 request=0xfff1 when=nth n=2 action=fw_error "
                 "error_code=2 cmd_err=1").Exit,
            0);
  ToolRun list = Tool("--dir " + dir + " fault list");
  // The list prints the fault in full: error_code=2 is shown as 0x2, and fields that were not
  // given appear with zero values.
  EXPECT_EQ(list.Out,
            "adapter=adapter0 request=0xfff1 when=nth n=2 action=fw_error error_code=0x2 cmd_err=0x1 opaque0=0x0 "
            "opaque1=0x0 seen=0\n");
  ASSERT_EQ(Tool("--dir " + dir + " fault clear").Exit, 0);
  // State tweaks go through the same validation as loading.
  ASSERT_EQ(Tool("--dir " + dir + " set adapter0 bar0.0x00000520=0x20 health_word=0x2").Exit, 0);
  EXPECT_NE(Tool("--dir " + dir + " list").Out.find("not-operational"), std::string::npos);
  EXPECT_EQ(Tool("--dir " + dir + " set adapter0 device_id=0x10000").Exit, 2);
  EXPECT_EQ(Tool("--dir " + dir + " set adapter0 no_such_field=1").Exit, 2);
  // Impossible hosts are refused: no such PCI function or device, one address twice, faults on
  // adapters the host does not have.
  for (const char* words : {"func.1.function=0x8", "func.1.device=0x20", "func.1.function=0x0"})
    EXPECT_EQ(Tool("--dir " + dir + " set adapter0 " + words).Exit, 2) << words;
  EXPECT_EQ(Tool("--dir " + dir + " fault add adapter=adapter7 request=0xfff1 action=fw_error error_code=2").Exit, 2);
  // Per-port tables and the bytes store are set like any field.
  ASSERT_EQ(Tool("--dir " + dir + " set adapter0 table.port.1.media=0x4 bytes.fw.0x00c1=0a0b").Exit, 0);
  ToolRun shown = Tool("--dir " + dir + " show adapter0");
  EXPECT_NE(shown.Out.find("port 1"), std::string::npos) << shown.Out;
  // The table value was set as 0x4 and is shown in decimal.
  EXPECT_NE(shown.Out.find("media 4"), std::string::npos) << shown.Out;
  EXPECT_NE(shown.Out.find("fw.0x00c1"), std::string::npos) << shown.Out;
  // The list is empty because the first fault was cleared and the one for adapter7 was refused
  // without being stored.
  EXPECT_EQ(Tool("--dir " + dir + " fault list").Out, "");
  ASSERT_EQ(Tool("--dir " + dir + " log on").Exit, 0);
  ASSERT_EQ(Tool("--dir " + dir + " clock on").Exit, 0);
  std::FILE* f = std::fopen((dir + "/host.state").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[512] = {};
  // At most 511 bytes are read, so both settings have to be near the start of the file. The string
  // is built from the count read.
  size_t n = fread(buf, 1, sizeof buf - 1, f);
  fclose(f);
  std::string state(buf, n);
  EXPECT_NE(state.find("request_log=1"), std::string::npos);
  EXPECT_NE(state.find("virtual_clock=1"), std::string::npos);
}

TEST_F(SimTool, UsageErrors) {
  struct Case {
    std::string args;
    int exit;
  } cases[] = {
      {"--help", 0},
      {"", 2},
      {"--dir " + dir + " frobnicate", 2},
      {"--dir " + dir + " create --preset nosuch", 1},
      {"--dir " + dir + "/empty list", 1},
      {"--dir " + dir + " fault add action=missing", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(Tool(c.args).Exit, c.exit) << c.args;
  EXPECT_NE(Tool("--help").Out.find("fault add"), std::string::npos);
}

}  // namespace
#endif  // _WIN32
