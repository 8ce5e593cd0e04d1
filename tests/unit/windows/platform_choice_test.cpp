// The Windows program chooses its platform at start: the system's backend, or the simulated host
// when VELMAR_PLATFORM=sim asks for it. Without the maker's driver the backend finds nothing.
#include "tamsel_lib/platform/windows/win_common.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tamsel_lib/platform/host.h"

namespace {

using winplat::Wide;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// velmar.exe is built beside the test programs.
std::string Program() {
  std::string self = Host().ExecutablePath();
  const size_t slash = self.find_last_of("\\/");
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) + "velmar.exe";
}

TEST(ProgramPlatform, TheSystemBackendUnlessTheSimulatedHostIsAskedFor) {
  const std::string dir = Host().MakeTempDirectory("velmar-platform-");
  ASSERT_FALSE(dir.empty());
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELMAR_SIM_DIR", Wide(dir + "\\sim").c_str()));
  struct Case {
    const wchar_t* Platform;
    bool Lists;
  } cases[] = {{L"windows", false}, {L"sim", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(winplat::Narrow(c.Platform));
    ASSERT_TRUE(SetEnvironmentVariableW(L"VELMAR_PLATFORM", c.Platform));
    const std::string out = dir + "\\" + winplat::Narrow(c.Platform) + ".txt";
    const HostChildResult r = Host().RunChild({Program(), "--list"}, out, 120000);
    ASSERT_TRUE(r.Started) << Program();
    ASSERT_FALSE(r.TimedOut);
    const std::string text = ReadAll(out);
    const bool failed = text.find("Discovery failed. Unable to discover any supported device(s).") != std::string::npos;
    EXPECT_EQ(failed, !c.Lists) << text;
    EXPECT_EQ(r.ExitCode == 0, c.Lists) << text;
    if (c.Lists) {
      EXPECT_NE(text.find("4A:52:56:00:00:00"), std::string::npos) << text;
    }
  }
  SetEnvironmentVariableW(L"VELMAR_PLATFORM", nullptr);
  SetEnvironmentVariableW(L"VELMAR_SIM_DIR", nullptr);
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::u8path(dir), ec);
}

}  // namespace
