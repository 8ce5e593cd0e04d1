// What only the Windows host does: owner-only files by their DACL, the whole exit status of a
// child, the default folders, short zone names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_paths.h"
#include "tamsel_lib/platform/host_windows_security.h"
#include "tamsel_lib/platform/host_windows_text.h"

#include <aclapi.h>
#include <sddl.h>

namespace {

// Whether only the user and Administrators are let in; the DACL as text for the failure message.
::testing::AssertionResult OwnerOnlyFile(const std::string& path) {
  HANDLE h = CreateFileW(HostWide(path).c_str(), READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ::testing::AssertionFailure() << path << " cannot be opened";
  const bool only = HostWinOwnerOnly(h);
  std::string text;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                      nullptr, nullptr, &sd) == ERROR_SUCCESS) {
    LPWSTR sddl = nullptr;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1,
                                                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                                             &sddl, nullptr)) {
      text = HostUtf8(std::wstring(sddl));
      LocalFree(sddl);
    }
    LocalFree(sd);
  }
  CloseHandle(h);
  if (only) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << path << " has " << text;
}

// Wine accepts a file's DACL but reports one made from the Unix mode bits where the file system
// keeps no extended attributes, so what a DACL says can be checked only on Windows itself.
bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

TEST(WindowsHost, SecretsAreForTheOwnerAndAdministratorsOnly) {
  if (UnderWine()) GTEST_SKIP() << "wine does not keep file DACLs here";
  const std::string dir = SystemHost().MakeTempDirectory("velmar-acl-");
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(OwnerOnlyFile(dir));
  const std::string secret = dir + "\\backup.bin", plain = dir + "\\plain.bin";
  ASSERT_TRUE(HostWriteOutputFileOwnerOnly(secret.c_str(), "k", 1));
  EXPECT_TRUE(OwnerOnlyFile(secret));
  // Also when it replaces a file anyone could read.
  ASSERT_TRUE(HostWriteOutputFile(plain.c_str(), "p", 1));
  ASSERT_TRUE(HostWriteOutputFileOwnerOnly(plain.c_str(), "k", 1));
  EXPECT_TRUE(OwnerOnlyFile(plain));
  const std::string log = dir + "\\velmar.log";
  bool created = false;
  std::FILE* f = HostOpenLogFile(log.c_str(), false, &created);
  ASSERT_NE(nullptr, f);
  EXPECT_TRUE(created);
  std::fclose(f);
  EXPECT_TRUE(OwnerOnlyFile(log));
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::u8path(dir), ec);
}

TEST(WindowsHost, ChildExitStatusKeepsAll32Bits) {
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const std::string cmd = HostUtf8(std::wstring(system)) + "\\cmd.exe";
  HostChildResult r = SystemHost().RunChild({cmd, "/c", "exit 201392123"}, "", 30000);
  ASSERT_TRUE(r.Started);
  EXPECT_FALSE(r.TimedOut);
  EXPECT_EQ(201392123, r.ExitCode);  // 0x0C00FFFB, a status of this program
}

TEST(WindowsHost, DefaultFoldersAreTheSystemsOwn) {
  std::string local;
  ASSERT_TRUE(SystemHost().GetEnvironment("LOCALAPPDATA", local));
  EXPECT_EQ(local, HostUserStateFolder());
  EXPECT_EQ(local + "\\velmar-sim", HostDefaultSimFolder());
  EXPECT_EQ("C:\\ProgramData\\Korvane\\logs\\", HostDefaultLogFolder());
  const std::string temp = SystemHost().TempDirectory();
  EXPECT_TRUE(HostIsAbsolutePath(temp)) << temp;
  EXPECT_TRUE(HostIsFolder(temp.c_str())) << temp;
  EXPECT_NE('\\', temp.back());
}

TEST(WindowsHost, ZoneNamesAreShort) {
  std::tm t{};
  std::string zone;
  ASSERT_TRUE(HostCalendarTime(1700000000, true, &t, &zone));
  EXPECT_FALSE(zone.empty());
  EXPECT_LE(zone.size(), 6u) << zone;
  EXPECT_EQ(std::string::npos, zone.find(' ')) << zone;
}

TEST(WindowsHost, TextCrossesTheBoundaryAsUtf16) {
  const std::string utf8 = "\xC3\x84\xCE\xB1\xE3\x83\x95\xE2\x82\xAC\xF0\x9F\x98\x80";
  const std::wstring wide = HostWide(utf8);
  EXPECT_EQ((std::wstring{0x00C4, 0x03B1, 0x30D5, 0x20AC, 0xD83D, 0xDE00}), wide);
  EXPECT_EQ(utf8, HostUtf8(wide));
}
