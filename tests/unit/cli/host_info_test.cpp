// The OS description recorded in core files, against hosts reporting various versions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cli/zcl_cli.h"
#include "tamsel_lib/platform/host.h"

namespace {

// The Linux host with a chosen OS version.
class VersionHost final : public LinuxForwardingHost {
 public:
  explicit VersionHost(HostOsVersion v) : version_(v) {}
  HostOsVersion OsVersion() override { return version_; }

 private:
  HostOsVersion version_;
};

// A Windows host that does not name its release: server editions by build number.
TEST(HostInfo, ServerEditionByBuildNumber) {
  struct Case {
    uint32_t Major, Minor, Build;
    const char* Edition;
  };
  const std::vector<Case> cases = {
      {10, 0, 20348, "Windows Server 2022"}, {10, 0, 20170, "Windows Server 2022"},
      {10, 0, 20169, "Windows Server 2019"}, {10, 0, 17713, "Windows Server 2019"},
      {10, 0, 17712, "Windows Server 2016"}, {6, 3, 9600, ""},
  };
  for (const Case& c : cases) {
    HostOsVersion v;
    v.Major = c.Major;
    v.Minor = c.Minor;
    v.Build = c.Build;
    v.Server = true;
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
