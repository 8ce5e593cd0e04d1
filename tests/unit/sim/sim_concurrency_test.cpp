// POSIX-only: processes by fork and the Linux file-system ioctls.
#ifndef _WIN32
// Programs run against one simulated host: several processes at once, as several programs on one
// machine, lose no update; a host whose folder cannot be written fails the run.
#include <gtest/gtest.h>

#include <algorithm>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "sim/nvm_image.h"
#include "sim/sim_host.h"

namespace {

class SimProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/velmar-sim-parallel-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    host = dir + "/host";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // Runs every command line at once and waits for all; the output of run i is in Output(i).
  void RunInParallel(const std::vector<std::string>& commands) {
    std::string script;
    for (size_t i = 0; i < commands.size(); ++i)
      script += "VELMAR_SIM_DIR=" + host + " " + commands[i] + " >" + Output(i) + " 2>&1 &\n";
    script += "wait\n";
    std::ofstream(dir + "/run.sh") << script;
    ASSERT_EQ(std::system(("sh " + dir + "/run.sh").c_str()), 0);
  }
  std::string Output(size_t i) const { return dir + "/out." + std::to_string(i); }
  std::string Read(const std::string& path) const {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Tool(const std::string& args) const {
    return std::string(VELMAR_SIM_BINARY) + " --dir " + host + " " + args;
  }
  void Sim(const std::string& args) const { ASSERT_EQ(std::system((Tool(args) + " >/dev/null").c_str()), 0) << args; }

  std::string dir, host;
};

TEST_F(SimProcesses, FaultCountersAndFaultsAreNotLost) {
  Sim("create --preset single");
  // How many handshakes one listing makes.
  Sim("fault add adapter=adapter0 request=0x0000 when=nth n=100000 action=fw_error error_code=2");
  ASSERT_EQ(std::system(("VELMAR_SIM_DIR=" + host + " " + VELMAR_BINARY + " --list >" + Output(99)).c_str()), 0);
  sim::SimHost h;
  std::string err;
  ASSERT_EQ(h.Open(host, err), sim::SIM_OK) << err;
  uint32_t perRun = h.Faults().at(0).Seen;
  ASSERT_GT(perRun, 1u);
  std::string healthy = Read(Output(99));

  Sim("fault clear");
  Sim("fault add adapter=adapter0 request=0x0000 when=nth n=2 action=fw_error error_code=2");
  const size_t runs = 30;
  RunInParallel(std::vector<std::string>(runs, VELMAR_BINARY + std::string(" --list")));
  ASSERT_EQ(h.Open(host, err), sim::SIM_OK) << err;
  // Every handshake of every run was counted, so the count passed 2 once: the fault fired in one
  // run only (whether that run's listing shows it depends on which of its handshakes it was).
  EXPECT_EQ(h.Faults().at(0).Seen, runs * perRun);
  size_t touched = 0;
  for (size_t i = 0; i < runs; ++i) touched += Read(Output(i)) != healthy;
  EXPECT_LE(touched, 1u);

  // Faults added at the same time all stay.
  Sim("fault clear");
  std::vector<std::string> adds;
  for (size_t i = 0; i < 20; ++i)
    adds.push_back(Tool("fault add adapter=* method=Bar0Read32 when=nth n=" + std::to_string(1000 + i) +
                        " action=missing"));
  RunInParallel(adds);
  ASSERT_EQ(h.Open(host, err), sim::SIM_OK) << err;
  EXPECT_EQ(h.Faults().size(), adds.size());
}

TEST_F(SimProcesses, ParallelWritesOfDifferentItemsAllLand) {
  Sim("create --preset single");
  const struct {
    const char* Name;
    uint16_t Type;
  } items[] = {{"webData", 50}, {"webMeta", 51},  {"eventLog", 52}, {"auditLog", 53},  {"mgmtData", 49},
               {"mgmtCfg", 48}, {"SNAcfg", 54},   {"LLDPcfg", 55},  {"ASNdata", 57},   {"HcapiRmCfg", 76}};
  std::vector<std::string> writes;
  std::vector<std::vector<uint8_t>> contents;
  for (size_t i = 0; i < std::size(items); ++i) {
    std::vector<uint8_t> data(1500 + 100 * i);
    for (size_t k = 0; k < data.size(); ++k) data[k] = uint8_t(k * 31 + i);
    std::string file = dir + "/item" + std::to_string(i) + ".bin";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    contents.push_back(data);
    writes.push_back(VELMAR_BINARY + std::string(" -i 1 nvm -w -f ") + file + " -t " + items[i].Name);
  }
  RunInParallel(writes);
  sim::SimHost h;
  std::string err;
  ASSERT_EQ(h.Open(host, err), sim::SIM_OK) << err;
  const std::vector<uint8_t>& nvm = h.Nvm(*h.FindAdapter("adapter0"));
  for (size_t i = 0; i < std::size(items); ++i) {
    EXPECT_NE(Read(Output(i)).find("Command Executed Successfully"), std::string::npos) << Read(Output(i));
    uint32_t index;
    ASSERT_EQ(sim::NvmFindItem(nvm, items[i].Type, 0, 0, index), sim::NvmResult::Ok) << items[i].Name;
    std::vector<uint8_t> data;
    ASSERT_EQ(sim::NvmItemData(nvm, index, data), sim::NvmResult::Ok);
    EXPECT_EQ(data, contents[i]) << items[i].Name;
  }
}

// A process that stopped between writing a flash save's journal and the image itself: the next
// load completes that save; a journal that does not fit the image changes nothing.
TEST_F(SimProcesses, AnInterruptedFlashSaveIsCompletedOnTheNextLoad) {
  Sim("create --preset single");
  const std::string image = host + "/adapter0.nvm";
  const std::vector<uint8_t> before = [&] {
    std::ifstream in(image, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_GT(before.size(), 0x3000u);
  auto journal = [](uint64_t offset, std::vector<uint8_t> bytes) {
    // No companion (two empty texts), then the ranges.
    std::vector<uint8_t> j = {'N', 'V', 'J', '2'};
    j.insert(j.end(), 16, 0);
    j.push_back(0);
    for (uint64_t v : {offset, uint64_t(bytes.size())})
      for (int i = 0; i < 8; ++i) j.push_back(uint8_t(v >> (8 * i)));
    j.insert(j.end(), bytes.begin(), bytes.end());
    return j;
  };
  const struct {
    const char* Name;
    std::vector<uint8_t> Journal;
    bool Applied;
  } kCases[] = {
      {"whole", journal(0x2100, {1, 2, 3, 4}), true},
      {"past the image", journal(before.size() - 2, {1, 2, 3, 4}), false},
      {"shorter than it says", [&] { auto j = journal(0x2100, {1, 2, 3, 4}); j.pop_back(); return j; }(), false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(before.data()), std::streamsize(before.size()));
    std::ofstream(image + ".journal", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.Journal.data()), std::streamsize(c.Journal.size()));
    std::vector<uint8_t> expected = before;
    if (c.Applied) std::copy_n(c.Journal.end() - 4, 4, expected.begin() + 0x2100);
    sim::SimHost h;
    std::string err;
    ASSERT_EQ(h.Open(host, err), sim::SIM_OK) << err;
    // The file holds the flash up to its last data; the rest reads erased.
    const std::vector<uint8_t>& nvm = h.Nvm(*h.FindAdapter("adapter0"));
    ASSERT_GE(nvm.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), nvm.begin()));
    EXPECT_TRUE(std::all_of(nvm.begin() + ptrdiff_t(expected.size()), nvm.end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_FALSE(std::filesystem::exists(image + ".journal"));
    std::ifstream in(image, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), expected) << "the file holds it too";
  }
}

// Marks a folder immutable (nothing can be created, renamed or removed in it, even by root), or
// clears the mark; false where the file system or the user cannot.
bool SetImmutable(const std::string& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

TEST_F(SimProcesses, AWriteThatCannotBeKeptFailsTheRun) {
  Sim("create --preset single");
  std::string file = dir + "/fru.bin";
  std::string velmar = "VELMAR_SIM_DIR=" + host + " " + VELMAR_BINARY;
  ASSERT_EQ(std::system((velmar + " -i 1 nvm -r -f " + file + " -t FRU >/dev/null").c_str()), 0);
  if (!SetImmutable(host, true)) GTEST_SKIP() << "the state folder cannot be made read-only here";
  int status = std::system((velmar + " -i 1 nvm -w -f " + file + " -t FRU >" + Output(0) + " 2>&1").c_str());
  ASSERT_TRUE(SetImmutable(host, false));
  EXPECT_NE(status, 0);
  EXPECT_EQ(Read(Output(0)).find("Command Executed Successfully"), std::string::npos) << Read(Output(0));
  EXPECT_NE(Read(Output(0)).find("cannot write the state of " + host), std::string::npos) << Read(Output(0));
}

}  // namespace
#endif  // _WIN32
