#include <gtest/gtest.h>

#include "tamsel_lib/platform/host.h"

TEST(HostExitByte, NoFailureExitsZero) {
  struct Case { uint32_t status; int byte; } cases[] = {
      {0, 0}, {1, 1}, {0x0C00FFFB, 0xFB}, {0x0C003000, 255}, {0x0C0F0000, 255}, {0x0C000017, 0x17}};
  for (const auto& c : cases) EXPECT_EQ(HostExitByte(c.status), c.byte) << std::hex << c.status;
}

#ifndef _WIN32  // POSIX-only: a Linux program as the child (the Windows child test is in host_windows_test)
TEST(LinuxHost, RunChildKillsAfterTimeout) {
  auto r = LinuxHost().RunChild({"/bin/sleep", "5"}, "", 50);
  EXPECT_TRUE(r.Started);
  EXPECT_TRUE(r.TimedOut);
  auto ok = LinuxHost().RunChild({"/bin/true"}, "", 5000);
  EXPECT_TRUE(ok.Started);
  EXPECT_FALSE(ok.TimedOut);
  EXPECT_EQ(ok.ExitCode, 0);
}
#endif
