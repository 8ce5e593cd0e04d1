// End-to-end tests of fw --update against a fresh simulated host: one adapter, every card,
// the refusals and what each leaves in the adapter.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "sim/nvm_image.h"
#include "unit/hal/package_fixture.h"

namespace {

// Runs the update command against a simulated host and judges each run by its exit status, its
// printed text and, in many tests, the bytes of an adapter's NVM file. The fixture's first run
// creates the host, and a test then writes a package into the sandbox and names it on the command
// line. Refusal tests take a copy of the NVM before the run and compare it afterwards, so a write
// that happened despite the error text is noticed. Simulator commands add faults and switch on the
// request log, and both last from one run to the next within a test.
constexpr uint16_t kWebData = 50;
const std::string kNewVersion = "231.1.2.0";

class FwUpdate : public E2eDefaultHostTest {
 protected:
  std::vector<uint8_t> Flash(const char* adapter = "adapter0") const {
    std::ifstream f(box.SimDir + "/" + adapter + ".nvm", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }
  void WritePackage(const std::string& name, const pkgtest::Layout& layout) const {
    std::vector<uint8_t> b = pkgtest::Build(layout);
    box.WriteFile(name, std::string(b.begin(), b.end()));
  }
  static pkgtest::Layout Package(const std::string& version = kNewVersion, std::vector<uint16_t> ids = {}) {
    pkgtest::Layout s;
    s.Version = version;
    s.DeviceIds = std::move(ids);
    s.Records.push_back({0, kWebData, 0, 0, 0, 0, pkgtest::Bytes(6000, 9)});
    return s;
  }
};

TEST_F(FwUpdate, InstallShowsTheNewVersionInTheListings) {
  WritePackage("new.pkg", Package());
  E2eResult r = box.Run({"-i", "1", "fw", "--update", "-y", "-f", "new.pkg"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // The default host starts with the same version active and stored, 230.0.155.0.
  // UpToDateIsSkippedUnlessForced depends on that number too.
  EXPECT_NE(std::string::npos, r.Out.find("Active Package Version - 230.0.155.0 : Package Version on NVM - 230.0.155.0"));
  EXPECT_NE(std::string::npos, r.Out.find("will be updated to package version " + kNewVersion));
  EXPECT_NE(std::string::npos, r.Out.find("Firmware update is completed."));
  EXPECT_NE(std::string::npos, r.Out.find("A system reboot or device reset is needed"));
  // A pipe is not a terminal: no progress characters after the progress line.
  EXPECT_NE(std::string::npos, r.Out.find("Please wait ...\n\n"));

  // The version is read back by later runs through two different listings, so it has to come from
  // what the update stored and not from what it printed.
  E2eResult list = box.Run({"--list"});
  EXPECT_NE(std::string::npos, list.Out.find(kNewVersion)) << list.Out;
  E2eResult nvm = box.Run({"-i", "1", "nvm", "--list"});
  EXPECT_NE(std::string::npos, nvm.Out.find(kNewVersion)) << nvm.Out;
  // The NVM must still pass the check that SetUp ran on the untouched host.
  EXPECT_EQ(0, box.Run({"-i", "1", "nvm", "--verify"}).ExitStatus);
}

TEST_F(FwUpdate, JsonOutputHoldsOneInstallObjectAndNoProgress) {
  WritePackage("new.pkg", Package());
  E2eResult r = box.Run({"--json", "-i", "1", "fw", "--update", "-y", "-f", "new.pkg"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // Standard output is the document and nothing else; the update's lines went to the error stream.
  nlohmann::json doc = nlohmann::json::parse(r.Out, nullptr, false);
  // The false passed to parse turns exceptions off, so stray text before or after the document
  // gives a discarded value. The test then fails here and prints the output instead of ending in a
  // throw.
  ASSERT_FALSE(doc.is_discarded()) << r.Out;
  // On this non-const document a missing object key yields null, which differs from the expected
  // text, so a changed structure shows up as a failure with the dump.
  EXPECT_EQ("Firmware update completed successfully.", doc["velmar"]["collections"]["install"]["status"]) << doc.dump(2);
  EXPECT_NE(std::string::npos, r.Err.find("Firmware update is completed.")) << r.Err;
}

TEST_F(FwUpdate, DamagedPackageIsRefusedAndTheAdapterIsUnchanged) {
  std::vector<uint8_t> pkg = pkgtest::Build(Package());
  // XOR with a nonzero value always changes the byte, for example 0x00 becomes 0x5A, while the
  // length stays the same. The refusal therefore has to come from checking the content.
  pkg[pkg.size() - 100] ^= 0x5A;  // inside the item's data
  box.WriteFile("bad.pkg", std::string(pkg.begin(), pkg.end()));
  const std::vector<uint8_t> before = Flash();
  E2eResult r = box.Run({"-i", "1", "fw", "--update", "-y", "-f", "bad.pkg"});
  EXPECT_EQ(0x39, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("ERROR: Unsupported package file. Package verification failed."));
  // Comparing inside EXPECT_TRUE keeps googletest from printing the elements of both vectors when
  // they differ.
  EXPECT_TRUE(before == Flash());
}

TEST_F(FwUpdate, UpToDateIsSkippedUnlessForced) {
  // The version is the one the default host already runs, so the version comparison alone decides
  // the outcome.
  WritePackage("same.pkg", Package("230.0.155.0"));
  const std::vector<uint8_t> before = Flash();
  E2eResult r = box.Run({"-i", "1", "fw", "--update", "-y", "-f", "same.pkg"});
  // A skip is not a success for the caller: it has its own nonzero status, and --force turns the
  // same command into a normal installation with status 0.
  EXPECT_EQ(0x31, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Controller is already up-to-date,hence skipping update."));
  EXPECT_TRUE(before == Flash());
  r = box.Run({"-i", "1", "fw", "--update", "-y", "--force", "-f", "same.pkg"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Firmware update is completed."));
}

TEST_F(FwUpdate, ConfirmationAnswers) {
  WritePackage("new.pkg", Package());
  const std::vector<uint8_t> before = Flash();
  // A plain no ends with status 0 in lower or upper case, while an answer that is neither yes nor
  // no ends with 0x33. Neither may start the update.
  const struct {
    const char* Answer;
    int Exit;
  } kCases[] = {{"n\n", 0}, {"NO\n", 0}, {"maybe\n", 0x33}, {"", 0x33}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Answer);
    // Without -y the run asks, and the second argument is the input it reads the answer from.
    E2eResult r = box.Run({"-i", "1", "fw", "--update", "-f", "new.pkg"}, c.Answer);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, r.Out.find("Do you want to continue (y/n)?"));
    EXPECT_EQ(std::string::npos, r.Out.find("Please wait"));
    // Checked in each round, so the next answer also starts from the original NVM and the single
    // snapshot stays valid.
    EXPECT_TRUE(before == Flash());
  }
  // The accepted answer comes last because it changes the NVM that the refusals above are compared
  // with.
  E2eResult r = box.Run({"-i", "1", "fw", "--update", "-f", "new.pkg"}, "Y\n");
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_FALSE(before == Flash());
}

TEST_F(FwUpdate, FragmentedNvmIsRetriedOnceThenReported) {
  WritePackage("new.pkg", Package());
  ASSERT_EQ(0, box.RunSim({"log", "on"}).ExitStatus);
  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0xfff3", "when=nth", "n=1", "action=fw_error",
                           "error_code=0x4", "cmd_err=1"})
                   .ExitStatus);
  E2eResult r = box.Run({"-i", "1", "fw", "--update", "-y", "-f", "new.pkg"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  std::string log = box.RunSim({"log", "show"}).Out;
  size_t first = log.find("type=0xfff3"), second = log.find("type=0xfff3", first + 1);
  EXPECT_NE(std::string::npos, second) << log;

  ASSERT_EQ(0, box.RunSim({"fault", "clear"}).ExitStatus);
  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0xfff3", "when=nth", "n=1", "action=fw_error",
                           "error_code=0x4", "cmd_err=1"})
                   .ExitStatus);
  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0xfff3", "when=nth", "n=2", "action=fw_error",
                           "error_code=0x4", "cmd_err=2"})
                   .ExitStatus);
  r = box.Run({"-i", "1", "fw", "--update", "-y", "--force", "-f", "new.pkg"});
  EXPECT_EQ(0x2C, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("ERROR: Package installation failed, Because NVM is fragmented."));
  // The advice names no option the build refuses.
  EXPECT_EQ(std::string::npos, All(r).find("--recovery")) << All(r);
}

TEST_F(FwUpdate, EveryCardWithASummary) {
  // adapter1 refuses the installation; the others take it.
  WritePackage("new.pkg", Package());
  // The fault applies to every such request, so a retry cannot get past it. Error code 0x11 is
  // what leads to the locked resources message checked below.
  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter1", "request=0xfff3", "when=every", "action=fw_error",
                           "error_code=0x11"})
                   .ExitStatus);
  // Leaving out -i selects the mode that goes through the cards one by one.
  E2eResult r = box.Run({"fw", "--update", "-y", "-f", "new.pkg"});
  // One failed card is enough for a nonzero status, although the other three were updated, and its
  // failure does not stop the cards after it.
  EXPECT_EQ(0x01, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Multi-card firmware update mode detected"));
  EXPECT_NE(std::string::npos, r.Out.find("Total cards discovered: 4"));
  EXPECT_NE(std::string::npos, r.Out.find("Updating Device 1: NIC [0000:03:00.0]"));
  // Only the lowest function of each card is updated.
  EXPECT_EQ(std::string::npos, r.Out.find("NIC [0000:03:00.1]"));
  EXPECT_NE(std::string::npos, r.Out.find("[SUCCESS] Device 1: NIC [0000:03:00.0]"));
  EXPECT_NE(std::string::npos, r.Out.find("[FAILED]  Device 2: NIC [0000:04:00.0]\n"
                                          "          Error: Package installation failed, because firmware resources are locked"));
  EXPECT_NE(std::string::npos, r.Out.find("Successful:    3\nFailed:        1"));
  // The total counts the cards that were tried, 3 successful and 1 failed, so it is 4 here and not
  // 3.
  EXPECT_NE(std::string::npos, r.Out.find("Total number of cards updated: 4"));
  // The package's item is on the adapters that took it only.
  auto holdsItem = [&](const char* adapter) {
    std::vector<uint8_t> nvm = Flash(adapter);
    uint32_t index = 0;
    return sim::NvmFindItem(nvm, kWebData, 0, 0, index) == sim::NvmResult::Ok;
  };
  // Finding the item on adapter0 shows that the search works, which gives the negative result for
  // adapter1 its meaning.
  EXPECT_TRUE(holdsItem("adapter0"));
  EXPECT_FALSE(holdsItem("adapter1"));
}

// Ten updates at once: four on adapter0 and two on each of three other adapters, with two
// packages of different versions and contents. Runs on one adapter take turns, so each adapter
// ends with one package whole (its version, its data), the one the last run reported.
TEST_F(FwUpdate, ParallelUpdatesTakeTurnsOnEachAdapter) {
  const std::string kOther = "231.7.0.0";
  pkgtest::Layout a = Package(), b = Package(kOther);
  a.Records[0].Data = pkgtest::Bytes(150000, 9);
  b.Records[0].Data = pkgtest::Bytes(150000, 3);
  WritePackage("a.pkg", a);
  WritePackage("b.pkg", b);
  const struct {
    const char* Index;
    const char* File;
  } kRuns[] = {{"1", "a.pkg"}, {"1", "b.pkg"}, {"2", "a.pkg"}, {"2", "b.pkg"}, {"3", "a.pkg"},
               {"3", "b.pkg"}, {"5", "b.pkg"}, {"5", "a.pkg"}, {"9", "a.pkg"}, {"9", "b.pkg"}};
  std::vector<std::future<E2eResult>> runs;
  for (const auto& run : kRuns)
    runs.push_back(std::async(std::launch::async, [&, run] {
      return box.Run({"-i", run.Index, "fw", "--update", "-y", "--force", "-f", run.File});
    }));
  for (size_t i = 0; i < runs.size(); ++i) {
    E2eResult r = runs[i].get();
    SCOPED_TRACE(std::string(kRuns[i].Index) + " " + kRuns[i].File);
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(r.Out, "Firmware update completed successfully.")) << All(r);
  }
  for (const char* adapter : {"adapter0", "adapter1", "adapter2", "adapter3"}) {
    SCOPED_TRACE(adapter);
    const std::vector<uint8_t> nvm = Flash(adapter);
    uint32_t index = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(sim::NvmResult::Ok, sim::NvmFindItem(nvm, kWebData, 0, 0, index));
    ASSERT_EQ(sim::NvmResult::Ok, sim::NvmItemData(nvm, index, data));
    const bool isA = data == a.Records[0].Data;
    EXPECT_TRUE(isA || data == b.Records[0].Data);
    const char* selector = adapter[7] == '0' ? "1" : adapter[7] == '1' ? "3" : adapter[7] == '2' ? "5" : "9";
    E2eResult list = box.Run({"-i", selector, "nvm", "--list"});
    EXPECT_TRUE(Has(list.Out, isA ? kNewVersion : kOther)) << list.Out;
    EXPECT_FALSE(Has(list.Out, isA ? kOther : kNewVersion)) << list.Out;
    EXPECT_EQ(0, box.Run({"-i", selector, "nvm", "--verify"}).ExitStatus);
  }
}

// While another process holds adapter0's lock, every writer of adapter0 gives up after its wait
// (here none) and writes nothing; another adapter is updated meanwhile. A lock file planted as
// a link, or a lock folder of another user, is refused and never written through.
#ifndef _WIN32  // POSIX-only: the test holds the lock with flock
TEST_F(FwUpdate, AHeldAdapterLockStopsWritersOfThatAdapterOnly) {
  WritePackage("new.pkg", Package());
  const std::string run = box.Root + "/run", lockFile = run + "/adapter-0000-03.lock";
  ASSERT_EQ(0, mkdir(run.c_str(), 0700));
  const int held = open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(held, 0);
  ASSERT_EQ(0, flock(held, LOCK_EX));
  const std::vector<uint8_t> before = Flash();
  const std::vector<std::pair<std::string, std::string>> noWait = {{"VELMAR_LOCK_WAIT", "0"}};
  const std::string kBusy = "ERROR: Another run of the program is writing to this adapter's NVM (lock " + lockFile +
                            "); try again once it has ended.";
  const struct {
    std::vector<std::string> Words;
    std::string Expected;
  } kCases[] = {
      {{"-i", "1", "fw", "--update", "-y", "--force", "-f", "new.pkg"}, kBusy},
      {{"-i", "2", "nvm", "-s", "number_of_vfs_per_pf", "--scope", "1", "-v", "16"}, kBusy},
      {{"fw", "--update", "-y", "--force", "-f", "new.pkg"},
       "Error: Package installation failed, because another run is writing to this adapter's NVM"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Words[2]);
    E2eResult r = box.Run(c.Words, "", noWait);
    EXPECT_NE(0, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(All(r), c.Expected)) << All(r);
  }
  EXPECT_EQ(before, Flash());
  // The multi-card run above updated the other adapters; this one too.
  E2eResult other = box.Run({"-i", "3", "fw", "--update", "-y", "--force", "-f", "new.pkg"}, "", noWait);
  EXPECT_EQ(0, other.ExitStatus) << All(other);
  close(held);

  // A link planted as the lock file; then a lock folder another user owns.
  ASSERT_EQ(0, unlink(lockFile.c_str()));
  box.WriteFile("victim", "kept");
  ASSERT_EQ(0, symlink(box.Path("victim").c_str(), lockFile.c_str()));
  E2eResult linked = box.Run({"-i", "1", "fw", "--update", "-y", "--force", "-f", "new.pkg"}, "", noWait);
  EXPECT_NE(0, linked.ExitStatus);
  EXPECT_TRUE(Has(All(linked), "lock file " + lockFile + " or its folder is a link, another user's or writable by others"))
      << All(linked);
  EXPECT_EQ("kept", box.ReadFile("victim"));
  ASSERT_EQ(0, unlink(lockFile.c_str()));
  if (geteuid() == 0) {
    ASSERT_EQ(0, chown(run.c_str(), 65534, 65534));
    E2eResult foreign = box.Run({"-i", "2", "nvm", "-s", "number_of_vfs_per_pf", "--scope", "1", "-v", "16"}, "", noWait);
    EXPECT_NE(0, foreign.ExitStatus);
    EXPECT_TRUE(Has(All(foreign), "or its folder is a link, another user's or writable by others")) << All(foreign);
    ASSERT_EQ(0, chown(run.c_str(), 0, 0));
  }
  EXPECT_EQ(before, Flash());

  // Once free, the adapter is updated.
  E2eResult r = box.Run({"-i", "1", "fw", "--update", "-y", "--force", "-f", "new.pkg"}, "", noWait);
  EXPECT_EQ(0, r.ExitStatus) << All(r);
}
#endif

// An update killed at each step of its saves (every point of the simulator's kill hook an update
// passes) leaves the adapter whole: once the next run has completed or dropped the save, the
// active version is the NVM's, the NVM verifies and no temporary file or journal is left.
TEST_F(FwUpdate, AKilledUpdateNeverLeavesTheActiveVersionAheadOfTheNvm) {
  Sim({"package", "adapter0", "-o", box.Path("a.pkg"), "--version", "231.0.0.0", "--size", "300000"});
  Sim({"package", "adapter0", "-o", box.Path("b.pkg"), "--version", "232.0.0.0", "--size", "300000"});
  Sim({"package", "adapter0", "-o", box.Path("old.pkg"), "--version", "1.0.0.0"});
  std::vector<std::string> points = {"state:1"};
  for (const char* point : {"save", "journal", "image"})
    for (int n = 1; n <= 6; ++n) points.push_back(std::string(point) + ":" + std::to_string(n));
  bool toB = true;
  for (const std::string& point : points) {
    SCOPED_TRACE(point);
    E2eResult killed = box.Run({"-i", "1", "fw", "--update", "-y", "--force", "-f", toB ? "b.pkg" : "a.pkg"}, "",
                               {{"VELMAR_SIM_KILL", point}});
    EXPECT_EQ(137, killed.ExitStatus) << All(killed);
    toB = !toB;
    // An older package is refused as up to date, after the versions are shown.
    E2eResult check = box.Run({"-i", "1", "fw", "--update", "-y", "-f", "old.pkg"});
    const std::string head = "Active Package Version - ", middle = " : Package Version on NVM - ";
    const size_t at = check.Out.find(head), mid = check.Out.find(middle);
    ASSERT_TRUE(at != std::string::npos && mid != std::string::npos) << All(check);
    const std::string active = check.Out.substr(at + head.size(), mid - at - head.size());
    const std::string nvm = check.Out.substr(mid + middle.size(), check.Out.find('\n', mid) - mid - middle.size());
    EXPECT_EQ(active, nvm);
    EXPECT_EQ(0, box.Run({"-i", "1", "nvm", "--verify"}).ExitStatus);
    for (const auto& f : std::filesystem::directory_iterator(box.SimDir)) {
      const std::string name = f.path().filename().string();
      if (name.ends_with(".tmp") || name.ends_with(".journal")) ADD_FAILURE() << "left behind: " << name;
    }
  }
}

TEST_F(FwUpdate, PciIdMismatchIsSkippedNotCounted) {
  // Only one card of the default host matches this id, so the other three have to be passed over.
  WritePackage("only6a10.pkg", Package(kNewVersion, {0x6A10}));
  E2eResult r = box.Run({"fw", "--update", "-y", "-f", "only6a10.pkg"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos,
            r.Out.find("Device 2: SKIPPED - Package not applicable to this device (PCI ID mismatch)"));
  // Skipped cards count neither as failed nor in the total: of four cards one is updated and three
  // are skipped, which gives 1, 0 and 1 with status 0.
  EXPECT_NE(std::string::npos, r.Out.find("Successful:    1\nFailed:        0"));
  EXPECT_NE(std::string::npos, r.Out.find("Total number of cards updated: 1"));
  // On a selected adapter the same package is a mismatch.
  const std::vector<uint8_t> before = Flash("adapter1");
  // Naming the adapter with -i turns the mismatch from a skip into an error with its own status.
  r = box.Run({"-i", "3", "fw", "--update", "-y", "-f", "only6a10.pkg"});
  EXPECT_EQ(0x2D, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("PCI ID(s) mismatch. Package installation failed."));
  EXPECT_TRUE(before == Flash("adapter1"));
}

TEST_F(FwUpdate, OptionRules) {
  WritePackage("new.pkg", Package());
  box.WriteFile("empty.pkg", "");
  const struct {
    std::vector<std::string> Args;
    int Exit;
    const char* Message;
  } kCases[] = {
      {{"-i", "1", "fw", "--update"}, 0x01, "Command 'fw' has invalid syntax."},
      {{"-i", "1", "fw", "--update", "--reset", "-f", "new.pkg"}, 0x01, "Command 'fw' has invalid syntax."},
      {{"-i", "1", "fw", "--update", "--no_id_check", "-f", "new.pkg"}, 0x04,
       "no_id_check is only supported with recovery option."},
      {{"-i", "1", "fw", "--update", "--online", "--recovery"}, 0x03,
       "online option is not supported along with recovery option."},
      {{"-i", "1", "fw", "--update", "--online", "-f", "new.pkg"}, 0x05,
       "online option does not require firmware package file input"},
      // No fastboot image at hand: the recovery stops before the NVM is touched.
      {{"-i", "1", "fw", "--update", "--recovery", "-f", "new.pkg"}, 0x32, "Controller recovery failed."},
      {{"-i", "1", "fw", "--update", "-y", "-f", "missing.pkg"}, 0x28, "No package files found in the given path."},
      {{"-i", "1", "fw", "--update", "-y", "-f", "empty.pkg"}, 0x29, "Could not read the given package file(s)."},
  };
  const std::vector<uint8_t> before = Flash();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Args.back());
    E2eResult r = box.Run(c.Args);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
  }
  EXPECT_TRUE(before == Flash());
}

// A package of realistic size fits the flash of a fresh host's adapter.
TEST_F(FwUpdate, EightMiBPackageInstallsOnAFreshHost) {
  Sim({"package", "adapter0", "-o", box.Path("big.pkg"), "--size", "8388608"});
  E2eResult r = box.Run({"-i", "1", "fw", "--update", "-y", "-f", "big.pkg"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Firmware update is completed.")) << All(r);
  EXPECT_EQ(0, box.Run({"-i", "1", "nvm", "--verify"}).ExitStatus);
}

// A healthy ARDEN2 adapter takes only a package whose secure boot image is for its chip
// revision (the tool's packages carry 0x6053); a forced update does not compare.
TEST_F(FwUpdate, Arden2ComparesTheChipRevisionOfTheSecureBootImage) {
  Sim({"package", "adapter0", "-o", box.Path("a0.pkg")});
  const struct {
    const char* Otp;  // crid.srt.crt.sbi
    bool Force;
    int Exit;
  } kCases[] = {{"4660.0.0.0", false, 0x3B}, {"24659.0.0.0", false, 0}, {"4660.0.0.0", true, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.Otp) + (c.Force ? " --force" : ""));
    Sim({"set", "adapter0", std::string("otp_revision_ids=") + c.Otp});
    Sim({"log", "clear"});
    Sim({"log", "on"});
    const std::vector<uint8_t> before = Flash();
    std::vector<std::string> args = {"-i", "1", "fw", "--update", "-y", "-f", "a0.pkg"};
    if (c.Force) args.push_back("--force");
    E2eResult r = box.Run(args);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_EQ(!c.Force, Has(RequestLog(), "type=0x0208")) << RequestLog();
    if (c.Exit != 0) {
      EXPECT_TRUE(before == Flash());
    }
  }
}

// Older families: the advice reads the security processor option and, on the multi-host
// boards of device type 6, the host type and option 664.
TEST_F(FwUpdate, ResetAdviceOfTheOlderFamilies) {
  const std::string kCold = "A system cold boot is needed for firmware update to take effect.";
  const std::string kReboot = "A system reboot or device reset is needed for the firmware update to take effect.";
  const struct {
    const char* Adapter;
    const char* Index;
    std::vector<std::string> State;
    const std::string& Advice;
  } kCases[] = {
      {"adapter3", "9", {}, kReboot},
      {"adapter3", "9", {"opt.27.0.0.0.0.0=1:01:00"}, kCold},
      {"adapter2", "5", {}, kReboot},
      {"adapter2", "5", {"func.0.host_type_flags=0x20", "opt.664.0.0.0.0.0=8:00:00"}, kCold},
      {"adapter2", "5", {"func.0.host_type_flags=0x20", "opt.664.0.0.0.0.0=8:01:00"}, kReboot},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.Adapter) + (c.State.empty() ? "" : " " + c.State.back()));
    if (!c.State.empty()) {
      std::vector<std::string> set = {"set", c.Adapter};
      set.insert(set.end(), c.State.begin(), c.State.end());
      Sim(set);
    }
    Sim({"package", c.Adapter, "-o", box.Path("p.pkg")});
    E2eResult r = box.Run({"-i", c.Index, "fw", "--update", "-y", "--force", "-f", "p.pkg"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(r.Out, "Firmware update is completed.\n" + c.Advice + "\n")) << r.Out;
  }
}

// A card that is not operational is listed as not updated, with the reason, and counted.
TEST_F(FwUpdate, EveryCardNamesTheOnesNotOperational) {
  Sim({"set", "adapter0", "bar0.0x00000520=0x0"});
  Sim({"set", "adapter1", "bar0.0x00000520=0x0"});
  WritePackage("new.pkg", Package());
  E2eResult r = box.Run({"fw", "--update", "-y", "-f", "new.pkg"});
  EXPECT_EQ(0x01, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Total cards discovered: 4")) << r.Out;
  for (const char* pci : {"Device 1: NIC [0000:03:00.0]", "Device 2: NIC [0000:04:00.0]"})
    EXPECT_TRUE(Has(r.Out, std::string("[FAILED]  ") + pci + "\n          Error: Controller is not operational\n"))
        << r.Out;
  EXPECT_TRUE(Has(r.Out, "Successful:    2\nFailed:        2")) << r.Out;
}

// A package that needs an onboard configuration the NVM does not hold is not installed.
TEST_F(FwUpdate, OnboardConfigurationRequiredButAbsent) {
  pkgtest::Layout layout = Package();
  layout.Extra.push_back({21, {1}});
  WritePackage("onboard.pkg", layout);
  const std::vector<uint8_t> before = Flash();
  E2eResult r = box.Run({"-i", "1", "fw", "--update", "-y", "-f", "onboard.pkg"});
  EXPECT_EQ(0x25, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(All(r), "ERROR: Package installation failed.\n")) << All(r);
  EXPECT_TRUE(before == Flash());
}

// A failed recovery leaves nothing switched on and the adapter booted from its NVM again: the next
// commands of the same interactive run reach it as usual.
TEST_F(FwUpdate, RefusedRecoveryDoesNotLeakIntoLaterCommands) {
  WritePackage("new.pkg", Package());
  E2eResult r = box.Run({"-i", "1"}, "fw --update --recovery -f new.pkg\nfw --update -y -f new.pkg\nnvm --list\nquit\n");
  EXPECT_NE(std::string::npos, All(r).find("Controller recovery failed.")) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Firmware update is completed.")) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find(kNewVersion)) << All(r);
}

}  // namespace
