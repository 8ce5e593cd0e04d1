// The file layer's promises that differ most between systems, checked the same way on each:
// bytes come back exactly as written, a commit replaces an existing file, names are UTF-8,
// an open file can still be removed, and paths are split the system's way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

class HostPortable : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = SystemHost().MakeTempDirectory("velmar-portable-");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::u8path(dir_), ec);
  }
  std::string Path(const std::string& name) const { return dir_ + HostPathSeparator() + name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::u8path(dir_))) {
      const auto u8 = e.path().filename().u8string();
      names.emplace_back(u8.begin(), u8.end());
    }
    return names;
  }
  std::string dir_;
};

// Every byte value, line ends of both kinds and a Ctrl-Z: a text-mode file would add CRs on
// write and stop reading at the Ctrl-Z.
std::vector<uint8_t> AwkwardBytes() {
  std::vector<uint8_t> b = {'a', '\n', 'b', '\r', '\n', 0x1A, 'c', '\r', 0x00};
  for (int i = 0; i < 256; ++i) b.push_back(uint8_t(i));
  b.push_back(0x1A);
  return b;
}

std::vector<uint8_t> ReadByStream(const std::string& path) {
  std::vector<uint8_t> out;
  std::FILE* f = HostOpenReadStream(path.c_str());
  if (!f) return out;
  uint8_t chunk[64];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  std::fclose(f);
  return out;
}

std::vector<uint8_t> ReadByDescriptor(const std::string& path) {
  std::vector<uint8_t> out;
  int fd = HostOpenRead(path.c_str());
  if (fd < 0) return out;
  uint8_t chunk[7];
  int64_t n;
  while ((n = HostRead(fd, chunk, sizeof chunk)) > 0) out.insert(out.end(), chunk, chunk + n);
  HostClose(fd);
  return out;
}

}  // namespace

TEST_F(HostPortable, EveryWayOfWritingAndReadingKeepsTheBytes) {
  const std::vector<uint8_t> bytes = AwkwardBytes();
  for (bool ownerOnly : {false, true}) {
    const std::string path = Path(ownerOnly ? "secret.bin" : "package.bin");
    ASSERT_TRUE(ownerOnly ? HostWriteOutputFileOwnerOnly(path.c_str(), bytes.data(), bytes.size())
                          : HostWriteOutputFile(path.c_str(), bytes.data(), bytes.size()));
    HostPathInfo info;
    ASSERT_TRUE(HostQueryPath(path.c_str(), &info));
    EXPECT_EQ(bytes.size(), info.Size);
    std::vector<uint8_t> whole;
    EXPECT_EQ(HostFileError::None, HostReadInputFile(path.c_str(), 1 << 20, &whole));
    EXPECT_EQ(bytes, whole);
    HostFileBuffer buffer;
    EXPECT_EQ(HostFileError::None, HostReadInputFile(path.c_str(), 1 << 20, &buffer));
    EXPECT_EQ(bytes, std::vector<uint8_t>(buffer.begin(), buffer.end()));
    EXPECT_EQ(bytes, ReadByStream(path));
    EXPECT_EQ(bytes, ReadByDescriptor(path));
  }
  // Appends and in-place writes through descriptors are binary too.
  const std::string log = Path("journal.bin");
  for (int round = 0; round < 2; ++round) {
    int fd = HostOpenWrite(log.c_str(), HostWriteMode::Append);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(int64_t(bytes.size()), HostWrite(fd, bytes.data(), bytes.size()));
    HostClose(fd);
  }
  std::vector<uint8_t> twice = bytes;
  twice.insert(twice.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(twice, ReadByDescriptor(log));
  int fd = HostOpenWrite(log.c_str(), HostWriteMode::Existing);
  ASSERT_GE(fd, 0);
  const uint8_t crlf[] = {'\r', '\n'};
  EXPECT_EQ(2, HostWriteAt(fd, crlf, 2, 1));
  HostClose(fd);
  twice[1] = '\r';
  twice[2] = '\n';
  EXPECT_EQ(twice, ReadByDescriptor(log));
}

TEST_F(HostPortable, OutputReplacesAnExistingFileAndLeavesNoTemporary) {
  const std::string path = Path("out.bin");
  const std::string first = "first version, longer than the second", second = "second";
  ASSERT_TRUE(HostWriteOutputFile(path.c_str(), first.data(), first.size()));
  ASSERT_TRUE(HostWriteOutputFile(path.c_str(), second.data(), second.size()));
  std::vector<uint8_t> got;
  ASSERT_EQ(HostFileError::None, HostReadInputFile(path.c_str(), 1024, &got));
  EXPECT_EQ(second, std::string(got.begin(), got.end()));
  // A secret over an ordinary file, then an ordinary file over the secret.
  ASSERT_TRUE(HostWriteOutputFileOwnerOnly(path.c_str(), first.data(), first.size()));
  ASSERT_TRUE(HostWriteOutputFile(path.c_str(), second.data(), second.size()));
  ASSERT_EQ(HostFileError::None, HostReadInputFile(path.c_str(), 1024, &got));
  EXPECT_EQ(second, std::string(got.begin(), got.end()));
  EXPECT_EQ(std::vector<std::string>{"out.bin"}, Names());
  // The same for the simple replace the simulator's store uses.
  const std::string temp = Path("state.tmp"), state = Path("state.bin");
  for (const std::string& text : {first, second}) {
    int fd = HostOpenWrite(temp.c_str(), HostWriteMode::Create);
    ASSERT_GE(fd, 0);
    HostWrite(fd, text.data(), text.size());
    HostClose(fd);
    ASSERT_TRUE(HostReplaceFile(temp.c_str(), state.c_str()));
  }
  ASSERT_EQ(HostFileError::None, HostReadInputFile(state.c_str(), 1024, &got));
  EXPECT_EQ(second, std::string(got.begin(), got.end()));
}

TEST_F(HostPortable, NamesOutsideAnyLegacyCodePage) {
  // Latin, Greek, Japanese and a symbol: no single ANSI code page holds them all.
  const std::string name = "dump-\xC3\x84rger-\xCE\xB1\xCE\xB2-\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB-\xE2\x82\xAC.bin";
  const std::string path = Path(name);
  const std::string text = "core";
  ASSERT_TRUE(HostWriteOutputFile(path.c_str(), text.data(), text.size()));
  EXPECT_EQ(std::vector<std::string>{name}, Names());
  EXPECT_TRUE(HostIsRegularFile(path.c_str()));
  std::vector<uint8_t> got;
  EXPECT_EQ(HostFileError::None, HostReadInputFile(path.c_str(), 64, &got));
  EXPECT_EQ(text, std::string(got.begin(), got.end()));
  const std::string folder = Path("\xCE\xB1\xCE\xB2-folder");
  EXPECT_TRUE(SystemHost().CreateDirectories(folder + HostPathSeparator() + "inner"));
  EXPECT_TRUE(HostIsFolder(folder.c_str()));
  EXPECT_TRUE(HostRemoveFile(path.c_str()));
  EXPECT_FALSE(HostIsRegularFile(path.c_str()));
}

TEST_F(HostPortable, AnOpenFileCanStillBeRemovedAndItsFolderEmptied) {
  const std::string path = Path("held.bin");
  ASSERT_TRUE(HostWriteOutputFile(path.c_str(), "x", 1));
  int fd = HostOpenRead(path.c_str());
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(HostRemoveFile(path.c_str()));
  HostClose(fd);
  // A shared lock, once closed, holds nothing open: the folder can go.
  const std::string sub = Path("state");
  ASSERT_TRUE(HostMakeFolder(sub.c_str(), true));
  const std::string lockPath = sub + HostPathSeparator() + "lock";
  {
    HostSharedLock lock;
    ASSERT_TRUE(lock.Open(lockPath.c_str()));
    ASSERT_TRUE(lock.Lock());
    ASSERT_NE(nullptr, lock.Counter());
    *lock.Counter() = *lock.Counter() + 1;
    lock.Unlock();
    lock.Close();
    EXPECT_TRUE(HostRemoveFile(lockPath.c_str()));
  }
  EXPECT_TRUE(HostRemoveFolder(sub.c_str()));
}

TEST(HostPaths, FoldersAndAbsoluteNamesTheSystemsWay) {
  struct Case {
    const char* Path;
    const char* Folder;
    bool Absolute;
  };
#ifdef _WIN32
  const Case cases[] = {{"C:\\ProgramData\\Korvane\\logs\\velmar.log", "C:\\ProgramData\\Korvane\\logs\\", true},
                        {"C:/temp/dump.bin", "C:/temp/", true},
                        {"\\\\server\\share\\pkg.bin", "\\\\server\\share\\", true},
                        {"D:pkg.bin", "D:", false},
                        {"sub\\pkg.bin", "sub\\", false},
                        {"pkg.bin", "", false}};
  EXPECT_EQ('\\', HostPathSeparator());
  EXPECT_EQ("C:\\ProgramData\\Korvane\\logs\\", HostDefaultLogFolder());
#else
  const Case cases[] = {{"/var/log/korvane/velmar.log", "/var/log/korvane/", true},
                        {"sub/pkg.bin", "sub/", false},
                        {"C:\\pkg.bin", "", false},
                        {"pkg.bin", "", false}};
  EXPECT_EQ('/', HostPathSeparator());
  EXPECT_EQ("/var/log/korvane/", HostDefaultLogFolder());
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(c.Folder, HostFolderOf(c.Path)) << c.Path;
    EXPECT_EQ(c.Absolute, HostIsAbsolutePath(c.Path)) << c.Path;
  }
}

TEST(HostExitCode, KeepsWhatTheSystemCanCarry) {
#ifdef _WIN32
  EXPECT_EQ(0x0C00FFFB, HostExitCode(0x0C00FFFB));
  EXPECT_EQ(0x0C003000, HostExitCode(0x0C003000));
#else
  EXPECT_EQ(0xFB, HostExitCode(0x0C00FFFB));
  EXPECT_EQ(255, HostExitCode(0x0C003000));
#endif
  EXPECT_EQ(0, HostExitCode(0));
}
