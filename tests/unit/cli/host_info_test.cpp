// The OS description recorded in core files, against hosts reporting various versions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cli/zcl_cli.h"
#include "tamsel_lib/platform/host.h"

namespace {

// The Linux host with a chosen OS version.
class VersionHost final : public HostServices {
 public:
  explicit VersionHost(HostOsVersion v) : version_(v) {}
  uint64_t TickMs() override { return LinuxHost().TickMs(); }
  void SleepMs(uint32_t ms) override { LinuxHost().SleepMs(ms); }
  HostLocalTime LocalTime() override { return LinuxHost().LocalTime(); }
  HostOsVersion OsVersion() override { return version_; }
  std::string CurrentDirectory() override { return LinuxHost().CurrentDirectory(); }
  std::string ExecutablePath() override { return LinuxHost().ExecutablePath(); }
  std::string TempDirectory() override { return LinuxHost().TempDirectory(); }
  bool GetEnvironment(const char* name, std::string& value) override { return LinuxHost().GetEnvironment(name, value); }
  bool CreateDirectories(const std::string& path) override { return LinuxHost().CreateDirectories(path); }
  HostReadResult ReadConsoleLine(std::string& line, size_t maxChars, bool& truncated) override {
    return LinuxHost().ReadConsoleLine(line, maxChars, truncated);
  }
  HostChildResult RunChild(const std::vector<std::string>& argv, const std::string& outputFile,
                           uint32_t timeoutMs) override {
    return LinuxHost().RunChild(argv, outputFile, timeoutMs);
  }
  [[noreturn]] void ExitProcess(uint32_t status) override { LinuxHost().ExitProcess(status); }

 private:
  HostOsVersion version_;
};

TEST(HostInfo, ServerEditionByBuildNumber) {
  struct Case {
    uint32_t Major, Minor, Build;
    const char* Edition;  // "unchanged" when the buffer keeps its content
  };
  const std::vector<Case> cases = {
      {10, 0, 20348, "Windows Server 2022"}, {10, 0, 20170, "Windows Server 2022"},
      {10, 0, 20169, "Windows Server 2019"}, {10, 0, 17713, "Windows Server 2019"},
      {10, 0, 17712, "Windows Server 2016"}, {6, 3, 9600, "unchanged"},
  };
  for (const Case& c : cases) {
    HostOsVersion v;
    v.Major = c.Major;
    v.Minor = c.Minor;
    v.Build = c.Build;
    VersionHost host(v);
    SetHost(&host);
    uint32_t major = 0, minor = 0;
    char edition[ZCL_OS_EDITION_MAX];
    std::strcpy(edition, "unchanged");
    zclGetHostOsDescription(&major, &minor, edition);
    SetHost(nullptr);
    EXPECT_EQ(major, c.Major);
    EXPECT_EQ(minor, c.Minor);
    EXPECT_STREQ(edition, c.Edition) << c.Build;
  }
}

}  // namespace
