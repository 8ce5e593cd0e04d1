// POSIX-only: file size limits (setrlimit) and POSIX modes.
#ifndef _WIN32
// End-to-end tests of debug --coredump and --snapdump against the simulated host: every core file
// the program writes is walked back segment by segment (unit/hal/core_file_reader.h).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/mount.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "sim/sim_coredump.h"
#include "unit/hal/core_file_reader.h"

namespace {

namespace fs = std::filesystem;

// The segments the default host's first adapter announces (sim/firmware/coredump.cpp).
struct Announced {
  // Length is what the dump must hold and report, while AnnouncedLength is what the firmware's
  // list promised; ExpectDefaultSegments compares the two to decide whether the length flag must
  // be set.
  uint32_t Component, Segment, FwFlags, AnnouncedLength, Length;
};
// Order matters, since entry i is matched with segment first + i of the file. {5, 0} promises 1000
// bytes and delivers 1024, so its flags must be 0x00 plus FLAG_LENGTH_DIFFERS; {3, 0} has equal
// lengths and must show exactly 0x01.
const Announced kDefaultSegments[] = {
    {3, 0, 0x01, 4096, 4096}, {3, 1, 0x01, 70000, 70000}, {5, 0, 0x00, 1000, 1024},
    {7, 0, 0x03, 131072, 100000}, {9, 2, 0x00, 512, 512},
};

// Rebuilds the expected bytes from the simulator's own generator, so a segment that is shifted,
// truncated or taken from another component does not compare equal by its length alone.
std::string Pattern(uint32_t component, uint32_t segment, size_t length) {
  std::string s(length, '\0');
  for (size_t k = 0; k < length; ++k) s[k] = static_cast<char>(sim::SimCoredumpByte(component, segment, k));
  return s;
}

class DebugDump : public E2eDefaultHostTest {
 protected:
  void Fault(const std::string& request, const std::string& when) const {
    std::vector<std::string> args = {"fault", "add", "adapter=adapter0", "request=" + request};
    std::istringstream words(when);
    for (std::string w; words >> w;) args.push_back(w);
    Sim(args);
  }
  // Firmware requests adapter0 received, by type ("0xff17").
  std::map<std::string, int> RequestCounts() const {
    std::map<std::string, int> counts;
    std::istringstream log(box.RunSim({"log", "show"}).Out);
    for (std::string line; std::getline(log, line);) {
      size_t at = line.find(" type=");
      if (line.rfind("adapter0 ", 0) == 0 && at != std::string::npos) ++counts[line.substr(at + 6, 6)];
    }
    return counts;
  }
  // The firmware's segments of a default dump, checked byte by byte after the version segment.
  void ExpectDefaultSegments(const CoreFileView& v, size_t first) const {
    ASSERT_GE(v.Segments.size(), first + std::size(kDefaultSegments));
    for (size_t i = 0; i < std::size(kDefaultSegments); ++i) {
      const Announced& a = kDefaultSegments[i];
      const CoreSegmentInfo& h = v.Segments[first + i];
      SCOPED_TRACE("segment " + std::to_string(i));
      EXPECT_EQ(a.Component, h.ComponentId);
      EXPECT_EQ(a.Segment, h.SegmentId);
      EXPECT_EQ(a.Length, h.Length);
      EXPECT_EQ(0u, h.Status);
      // Bit 9 says the firmware delivered another length than it announced.
      EXPECT_EQ(a.FwFlags | (a.Length != a.AnnouncedLength ? CoreSegmentHeader::FLAG_LENGTH_DIFFERS : 0), h.Flags);
      EXPECT_TRUE(v.Data[first + i] == Pattern(a.Component, a.Segment, a.Length));
    }
  }
};

TEST_F(DebugDump, CoreDumpParsesBackSegmentBySegment) {
  Sim({"log", "on"});
  E2eResult r = box.Run({"-i", "1", "debug", "--coredump", "-f", "dump.core"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Retrieving CoreDump, please wait...")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("Generated CoreDump file dump.core")) << r.Out;

  CoreFileView v = ReadCoreFile(box.ReadFile("dump.core"));
  ASSERT_EQ("", v.Error);
  ASSERT_EQ(1 + std::size(kDefaultSegments), v.Segments.size());
  EXPECT_EQ(CORE_COMPONENT_FW_VERSION, v.Segments[0].ComponentId);
  EXPECT_EQ(192u, v.Segments[0].Length);
  for (const CoreSegmentInfo& h : v.Segments) EXPECT_EQ(1u, h.FunctionId);
  ExpectDefaultSegments(v, 1);
  // Chip number 0x6A10 of the first board, revision 1, metal 0.
  EXPECT_EQ(v.Data[0].substr(112, 2), std::string("\x10\x6A", 2)) << "version segment is the VER_GET answer";
  EXPECT_EQ(0x6A100100u, v.Record.ChipId);
  EXPECT_FALSE(v.Record.SystemName.empty());
  EXPECT_EQ(niciHostOsName(LinuxHost().OsVersion()), v.Record.OsName);
  EXPECT_NE(0, v.Record.Start.Year);
  // Nothing but the dump in the working folder: segments are staged elsewhere.
  EXPECT_EQ(std::vector<std::string>{"dump.core"}, WorkFiles());
  // Five entries two to a page: three list requests; one retrieve per 64 KiB chunk.
  std::map<std::string, int> counts = RequestCounts();
  EXPECT_EQ(3, counts["0xff17"]);
  EXPECT_EQ(5, counts["0xff18"]);
}

TEST_F(DebugDump, ListPagesOfAnySizeGiveTheSameSegments) {
  const struct {
    int PageEntries;
    // The five entries divided by the page size, rounded up: pages of 1 need 5 requests, pages of
    // 3 need 2, and pages of 5 or 200 need 1.
    int ListRequests;
  } kCases[] = {{1, 5}, {3, 2}, {5, 1}, {200, 1}};
  Sim({"log", "on"});
  for (const auto& c : kCases) {
    SCOPED_TRACE("page of " + std::to_string(c.PageEntries));
    Sim({"set", "adapter0", "table.coredump_pager.rows=1",
         "table.coredump_pager.0.page_entries=" + std::to_string(c.PageEntries)});
    // Without clearing, the counts would add up over the cases: the second would see 5 + 2 = 7
    // list requests instead of 2.
    Sim({"log", "clear"});
    E2eResult r = box.Run({"-i", "1", "debug", "-c", "-f", "paged.core"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    CoreFileView v = ReadCoreFile(box.ReadFile("paged.core"));
    ASSERT_EQ("", v.Error);
    EXPECT_EQ(1 + std::size(kDefaultSegments), v.Segments.size());
    ExpectDefaultSegments(v, 1);
    EXPECT_EQ(c.ListRequests, RequestCounts()["0xff17"]);
  }
}

TEST_F(DebugDump, FailedInitiateIsRecordedAndCollectionGoesOn) {
  // The second initiate belongs to the second announced segment, {3, 1} of 70000 bytes. It appears
  // as Segments[2], because the version segment takes index 0.
  Fault("0xff18", "when=nth n=2 action=fw_error error_code=0x2");
  E2eResult r = box.Run({"-i", "1", "debug", "--coredump", "-f", "dump.core"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  CoreFileView v = ReadCoreFile(box.ReadFile("dump.core"));
  ASSERT_EQ("", v.Error);
  ASSERT_EQ(1 + std::size(kDefaultSegments), v.Segments.size());
  const CoreSegmentInfo& failed = v.Segments[2];
  EXPECT_EQ(3u, failed.ComponentId);
  EXPECT_EQ(1u, failed.SegmentId);
  EXPECT_NE(0u, failed.Status);
  EXPECT_EQ(70000u, failed.Length) << "a failed initiate keeps the announced length";
  EXPECT_EQ("", v.Data[2]) << "and no data follows it";
  EXPECT_TRUE(v.Data[3] == Pattern(5, 0, 1024));
  EXPECT_EQ(0u, v.Segments[4].Status);
}

TEST_F(DebugDump, FailedRetrievalLeavesNoFileAndKeepsAnExistingOne) {
  box.WriteFile("dump.core", "precious");
  Fault("0xff19", "when=nth n=3 action=fw_error error_code=0x2");
  E2eResult r = box.Run({"-i", "1", "debug", "--coredump", "-f", "dump.core"});
  EXPECT_EQ(0x16, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("ERROR: Failed to enumerate the coredump segments.")) << All(r);
  EXPECT_EQ("precious", box.ReadFile("dump.core"));
  EXPECT_EQ(std::vector<std::string>{"dump.core"}, WorkFiles());

  // A later run replaces it with a whole dump: nothing is appended to what was there.
  Sim({"fault", "clear"});
  r = box.Run({"-i", "1", "debug", "--coredump", "-f", "dump.core"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("", ReadCoreFile(box.ReadFile("dump.core")).Error);
}

// A page of the component list answered without its count and length would end the list early
// and the dump would lack the components of the later pages: it fails instead, leaving no file.
TEST_F(DebugDump, AShortListPageEndsWithoutAFile) {
  Sim({"set", "adapter0", "table.coredump_pager.rows=1", "table.coredump_pager.0.page_entries=3"});
  Fault("0xff17", "when=nth n=2 action=short length=12");
  E2eResult r = box.Run({"-i", "1", "debug", "--coredump", "-f", "dump.core"});
  EXPECT_EQ(0x15, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("ERROR: Failed to get the coredump component list.")) << All(r);
  EXPECT_EQ(std::vector<std::string>{}, WorkFiles());
}

TEST_F(DebugDump, ListFailuresEndWithoutAFile) {
  const struct {
    const char* Name;
    std::vector<std::string> Sim;
    // An empty Detail asks for nothing more than the common message, since find("") returns 0 and
    // never npos.
    const char* Detail;
  } kCases[] = {
      {"list request fails", {"fault", "add", "adapter=adapter0", "request=0xff17", "when=every", "action=fw_error",
                              "error_code=0x2"}, ""},
      {"firmware always announces more", {"set", "adapter0", "table.coredump_pager.rows=1", "table.coredump_pager.0.endless=1"},
       "after 256 pages"},
      {"empty list", {"fault", "add", "adapter=adapter0", "request=0xff17", "when=every", "action=opaque",
                      "opaque0=0", "opaque1=0"}, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    // A sandbox per case, as the fault or pager setting of one case would otherwise still be
    // active in the next. The helpers Sim and WorkFiles act on box, so the loop calls fresh
    // directly.
    E2eSandbox fresh;
    ASSERT_EQ(0, fresh.Run({"-i", "1", "nvm", "--verify"}).ExitStatus);
    E2eResult s = fresh.RunSim(c.Sim);
    ASSERT_EQ(0, s.ExitStatus) << All(s);
    E2eResult r = fresh.Run({"-i", "1", "debug", "--coredump", "-f", "dump.core"});
    EXPECT_EQ(0x15, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find("ERROR: Failed to get the coredump component list.")) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Detail)) << All(r);
    EXPECT_FALSE(fs::exists(fresh.Path("dump.core")));
  }
}

TEST_F(DebugDump, SnapDumpEmbedsDriverTextAndOnlyItsOwnLog) {
  // A configuration file in the working folder that names another file must not pull it in.
  box.WriteFile("secret.txt", "do-not-ship-this");
  box.WriteFile("tamsel.ini", "DEBUG_LOG_FILE=" + box.Path("secret.txt") + "\n");
  E2eResult r = box.Run({"--log", "run.log", "-i", "1", "debug", "--snapdump", "-f", "snap.core"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Generated SnapDump file snap.core")) << r.Out;
  const std::string file = box.ReadFile("snap.core");
  CoreFileView v = ReadCoreFile(file);
  ASSERT_EQ("", v.Error);
  // Eight segments: version, five from the firmware, driver text and log. The last two are found
  // from the end, at indexes 6 and 7.
  ASSERT_EQ(3 + std::size(kDefaultSegments), v.Segments.size());
  ExpectDefaultSegments(v, 1);
  const size_t text = v.Segments.size() - 2, log = v.Segments.size() - 1;
  EXPECT_EQ(CORE_COMPONENT_DRIVER_TEXT, v.Segments[text].ComponentId);
  EXPECT_EQ(0u, v.Data[text].find("driver: ")) << v.Data[text];
  EXPECT_EQ(CORE_COMPONENT_DEBUG_LOG, v.Segments[log].ComponentId);
  EXPECT_NE(std::string::npos, v.Data[log].find("Retrieving SnapDump, please wait...")) << v.Data[log];
  // Position 0 means the embedded log must be a prefix of run.log, which may have grown after the
  // segment was taken.
  EXPECT_EQ(0u, box.ReadFile("run.log").find(v.Data[log])) << "the log as it stood when the dump was taken";
  EXPECT_EQ(std::string::npos, file.find("do-not-ship-this"));

  // Without a driver text and without a log the snap dump still succeeds, counting only what
  // it wrote.
  Sim({"set", "adapter0", "driver_debug_text="});
  // No --log here, so there is no log to embed, and with the driver text emptied the count falls
  // back to 1 + 5.
  r = box.Run({"-i", "1", "debug", "-s", "-f", "bare.core"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  v = ReadCoreFile(box.ReadFile("bare.core"));
  ASSERT_EQ("", v.Error);
  EXPECT_EQ(1 + std::size(kDefaultSegments), v.Segments.size());
}

TEST_F(DebugDump, DefaultNameAndJsonResult) {
  E2eResult r = box.Run({"-j", "-i", "1", "debug", "--coredump"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto doc = Document(r);
  const std::string name = doc["velmar"]["collections"]["coredump"]["Generated CoreDump file"];
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(.+_20\d{6}_\d{6}_\d+\.core)"))) << name;
  EXPECT_EQ("", ReadCoreFile(box.ReadFile(name)).Error);

  r = box.Run({"-j", "-i", "1", "debug", "--snapdump", "-f", "s.core"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  doc = Document(r);
  EXPECT_EQ("s.core", doc["velmar"]["collections"]["snapdump"]["Generated SnapDump file"]);
}

// The segments are staged in the scratch space (TMPDIR) and nothing of them is left there; a
// scratch space too small for a segment is named as the cause.
TEST_F(DebugDump, ScratchSpaceIsLeftEmptyAndOneTooSmallIsNamed) {
  const std::string scratch = box.Root + "/scratch";
  fs::create_directories(scratch);
  auto run = [&] { return box.Run({"-i", "1", "debug", "--coredump", "-f", "dump.core"}, "", {{"TMPDIR", scratch}}); };
  E2eResult r = run();
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(fs::is_empty(scratch));
  if (mount("tmpfs", scratch.c_str(), "tmpfs", 0, "size=4k") != 0) GTEST_SKIP() << "no small tmpfs can be mounted";
  r = run();
  const bool empty = fs::is_empty(scratch);
  umount(scratch.c_str());
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_TRUE(Has(All(r), "The scratch space in " + scratch + " is too small for segment")) << All(r);
  EXPECT_TRUE(empty);
}

TEST_F(DebugDump, HostMemoryCrashDump) {
  E2eResult r = box.Run({"-i", "1", "debug", "--coredump", "--ddr", "-f", "ram.core"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const std::string ram = box.ReadFile("ram.core");
  ASSERT_EQ(2048u, ram.size());
  // The cast matters where char is signed: ram[0] then promotes to -64, which would not equal the
  // int 0xC0, 192.
  EXPECT_EQ(static_cast<char>(0xC0), ram[0]);
  EXPECT_EQ(std::string::npos, ram.find("cOrE")) << "the crash dump alone, no master record";

  const struct {
    const char* Name;
    std::vector<std::string> Sim;
    int Exit;
    const char* Message;
  } kCases[] = {
      {"nothing held", {"set", "adapter0", "bytes.host_ram_crashdump="}, 0x18, "Crashdump not available in DDR."},
      {"no such method", {"fault", "add", "adapter=adapter0", "method=QueryCoredumpFromHostRamBufferSize",
                          "when=every", "action=missing"}, 0x10,
       "Coredump command does not support option '--ddr' on this platform."},
      {"size query fails", {"fault", "add", "adapter=adapter0", "method=QueryCoredumpFromHostRamBufferSize",
                            "when=every", "action=transport", "status=0x7"}, 0x19,
       "Failed to check the crashdump availability in DDR."},
      {"read fails", {"fault", "add", "adapter=adapter0", "method=GetCoredumpFromHostRam", "when=every",
                      "action=transport", "status=0x7"}, 0x1A, "Failed to get the crashdump."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    E2eSandbox fresh;
    ASSERT_EQ(0, fresh.Run({"-i", "1", "nvm", "--verify"}).ExitStatus);
    ASSERT_EQ(0, fresh.RunSim(c.Sim).ExitStatus);
    r = fresh.Run({"-i", "1", "debug", "-c", "-d", "-f", "ram.core"});
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    // The prefix is joined here, so the message has to appear as an error and not merely somewhere
    // in the output.
    EXPECT_NE(std::string::npos, All(r).find(std::string("ERROR: ") + c.Message)) << All(r);
    EXPECT_FALSE(fs::exists(fresh.Path("ram.core")));
  }
}

TEST_F(DebugDump, OptionRules) {
  const std::string kInvalid = "ERROR: Command 'debug' has invalid syntax.";
  const struct {
    std::vector<std::string> Args;
    int Exit;
    std::string Message;
  } kCases[] = {
      {{"--coredump", "--snapdump"}, 0x01, kInvalid},
      {{"--ddr"}, 0x01, kInvalid},
      {{"--snapdump", "--ddr"}, 0x01, kInvalid},
      {{"--snapdump", "--l1cc"}, 0x01, kInvalid},
      {{"--coredump", "-f"}, 0x01, kInvalid},
      {{"-c", "-d", "-l"}, 0x13, "ERROR: Invalid syntax. Both '--ddr' and '--l1cc' options doesn't support together."},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> args = {"-i", "1", "debug"};
    args.insert(args.end(), c.Args.begin(), c.Args.end());
    SCOPED_TRACE(args.back());
    E2eResult r = box.Run(args);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_EQ(std::vector<std::string>{}, WorkFiles());
  }
  // The L1 context cache is collected only where the hardware has one (the fourth adapter).
  E2eResult r = box.Run({"-i", "9", "debug", "--coredump", "--l1cc", "-f", "l1.core"});
  EXPECT_EQ(0x11, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Coredump command doesn't support option '--l1cc' on this hardware."));
  EXPECT_FALSE(fs::exists(box.Path("l1.core")));
}

TEST_F(DebugDump, SecureFunctionWithoutAdministrationIsRefused) {
  // QCFG flags with the secure bit, QCAPS flags without the administration bit.
  std::string qcfg(176 * 2, '0'), qcaps(144 * 2, '0');
  // Two hex digits make a byte, so byte 14 begins at character 28; "80" sets its top bit. The
  // qcaps string stays all zeros, which leaves the administration bit clear.
  qcfg.replace(14 * 2, 2, "80");
  Sim({"set", "adapter0", "bytes.fw.0x0016=" + qcfg, "bytes.fw.0x0015=" + qcaps});
  E2eResult r = box.Run({"-i", "1", "debug", "--coredump", "-f", "dump.core"});
  EXPECT_EQ(0x12, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("ERROR: Failed to retrieve the coredump.")) << All(r);
  EXPECT_FALSE(fs::exists(box.Path("dump.core")));
}

// Each firmware request of a dump fails in turn: the run either succeeds with a file that walks
// cleanly, or fails with a message and leaves nothing behind.
TEST_F(DebugDump, EveryFailedRequestLeavesAWholeFileOrNone) {
  const std::string baseline = box.Root + "/baseline";
  fs::copy(box.SimDir, baseline, fs::copy_options::recursive);
  Sim({"log", "on"});
  const std::vector<std::string> args = {"-i", "1", "debug", "--snapdump", "-f", "snap.core"};
  ASSERT_EQ(0, box.Run(args).ExitStatus);
  std::vector<std::string> requests;
  std::istringstream log(box.RunSim({"log", "show"}).Out);
  for (std::string line; std::getline(log, line);) {
    size_t at = line.find(" type=");
    if (line.rfind("adapter0 ", 0) == 0 && at != std::string::npos) requests.push_back(line.substr(at + 6, 6));
  }
  ASSERT_FALSE(requests.empty());
  std::map<std::string, int> seen;
  for (const std::string& type : requests) {
    const int nth = ++seen[type];
    SCOPED_TRACE(type + " #" + std::to_string(nth));
    fs::remove_all(box.SimDir);
    fs::copy(baseline, box.SimDir, fs::copy_options::recursive);
    fs::remove(box.Path("snap.core"));
    Fault(type, "when=nth n=" + std::to_string(nth) + " action=fw_error error_code=0x2");
    E2eResult r = box.Run(args);
    const std::string all = All(r);
    EXPECT_EQ(0, r.Signal);
    EXPECT_EQ(std::string::npos, all.find("Sanitizer")) << all;
    EXPECT_EQ(std::string::npos, all.find("runtime error")) << all;
    if (r.ExitStatus == 0) {
      EXPECT_EQ("", ReadCoreFile(box.ReadFile("snap.core")).Error);
      EXPECT_EQ(std::vector<std::string>{"snap.core"}, WorkFiles());
    } else {
      EXPECT_NE(std::string::npos, all.find("ERROR: ")) << all;
      EXPECT_EQ(std::vector<std::string>{}, WorkFiles());
    }
  }
}

}  // namespace
#endif  // _WIN32
