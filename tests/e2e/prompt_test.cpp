// The interactive prompt in a real terminal (a tmux pane): typed lines can be recalled with the
// arrow keys and are kept in the user's history file; without a terminal nothing changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "e2e_harness.h"

namespace {

class TmuxPrompt : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/bin/tmux")) GTEST_SKIP() << "tmux is not installed (scripts/setup.sh)";
    Socket = Box.Root + "/tmux.sock";
  }
  void TearDown() override {
    if (!Socket.empty()) Tmux({"kill-server"});
  }

  E2eResult Tmux(std::vector<std::string> args) {
    E2eOptions options;
    options.Binary = "/usr/bin/tmux";
    args.insert(args.begin(), {"-S", Socket});
    options.Args = args;
    options.SafetyLimitSeconds = 30;
    return E2eRunProgram(options);
  }

  std::string Screen() { return Tmux({"capture-pane", "-p", "-t", "velmar"}).Out; }

  // Waits until the screen holds the text the given number of times (the program is slow to
  // start under the sanitizers).
  bool WaitFor(const std::string& text, size_t times = 1) {
    for (int i = 0; i < 600; ++i) {
      const std::string screen = Screen();
      size_t n = 0;
      for (size_t at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1)) ++n;
      if (n >= times) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Waits until the last line is the command prompt ("name>": the pane drops trailing blanks).
  bool WaitForPrompt() {
    for (int i = 0; i < 600; ++i) {
      const std::string last = LastLine();
      if (!last.empty() && last.back() == '>') return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // The last line of the screen that is not empty.
  std::string LastLine() {
    std::string screen = Screen();
    while (!screen.empty() && (screen.back() == '\n' || screen.back() == ' ')) screen.pop_back();
    return screen.substr(screen.rfind('\n') + 1);
  }

  E2eSandbox Box;
  std::string Socket;
};

TEST_F(TmuxPrompt, ArrowUpRecallsTheLastLineAndHistoryIsKept) {
  const std::string state = Box.Root + "/state";
  const std::string command = "cd " + Box.WorkDir + " && VELMAR_SIM_DIR=" + Box.SimDir + " XDG_STATE_HOME=" + state +
                              " exec " + VELMAR_BINARY + " 2>>" + Box.Root + "/stderr.txt";
  ASSERT_EQ(Tmux({"new-session", "-d", "-s", "velmar", "-x", "160", "-y", "50", command}).ExitStatus, 0);
  ASSERT_TRUE(WaitFor("Enter the target index")) << Screen();
  Tmux({"send-keys", "-t", "velmar", "1", "Enter"});
  ASSERT_TRUE(WaitForPrompt()) << Screen();

  Tmux({"send-keys", "-t", "velmar", "--", "--help quit", "Enter"});
  ASSERT_TRUE(WaitFor("Quits the application.")) << Screen();
  ASSERT_TRUE(WaitForPrompt()) << Screen();
  Tmux({"send-keys", "-t", "velmar", "Up"});
  ASSERT_TRUE(WaitFor("> --help quit", 2)) << Screen();
  EXPECT_NE(LastLine().find("> --help quit"), std::string::npos) << Screen();
  Tmux({"send-keys", "-t", "velmar", "Enter"});
  ASSERT_TRUE(WaitFor("Quits the application.", 2)) << Screen();
  ASSERT_TRUE(WaitForPrompt()) << Screen();
  Tmux({"send-keys", "-t", "velmar", "quit", "Enter"});
  for (int i = 0; i < 100 && Tmux({"has-session", "-t", "velmar"}).ExitStatus == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

  const std::string history = state + "/velmar/history";
  // A new run starts with the lines of the last one: up twice gives the line before "quit".
  ASSERT_EQ(Tmux({"new-session", "-d", "-s", "velmar", "-x", "160", "-y", "50", command}).ExitStatus, 0);
  ASSERT_TRUE(WaitFor("Enter the target index")) << Screen();
  Tmux({"send-keys", "-t", "velmar", "1", "Enter"});
  ASSERT_TRUE(WaitForPrompt()) << Screen();
  Tmux({"send-keys", "-t", "velmar", "Up", "Up"});
  ASSERT_TRUE(WaitFor("> --help quit")) << Screen();
  EXPECT_NE(LastLine().find("> --help quit"), std::string::npos) << Screen();

  struct stat st{};
  ASSERT_EQ(stat(history.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((state + "/velmar").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(Box.ReadFile("../stderr.txt").find("Sanitizer"), std::string::npos);
}

TEST(PlainPrompt, WithoutTerminalLinesAreReadAsBefore) {
  E2eSandbox box;
  E2eResult r = box.Run({"-i", "1"}, "--help quit\nquit\n", {{"XDG_STATE_HOME", box.Root + "/state"}});
  EXPECT_EQ(r.ExitStatus, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("> "), std::string::npos);
  EXPECT_NE(r.Out.find("Quits the application."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(box.Root + "/state"));  // no history without a terminal
}

}  // namespace
