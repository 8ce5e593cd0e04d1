// Core dump collection in-process against the simulated firmware (limits a test cannot reach
// through the program's defaults), and the core file's records.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "sim/sim_bytes.h"
#include "sim/sim_coredump.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/debug/coredump.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "unit/hal/core_file_reader.h"

namespace {

class CoreDump : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Ok()) << host.Error();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = host.InstanceNames("adapter0").at(0);
    d->ChipGeneration = host.Adapter("adapter0")->Generation;
    TamselDeviceListReset();
    handle = TamselDeviceListAdd(std::move(d))->ProductHandle;
    file = host.Dir() + "/dump.core";
  }
  void TearDown() override { TamselDeviceListRelease(); }
  std::string Read() const {
    std::ifstream f(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  sim::SimTestHost host{"single"};
  uint32_t handle = 0;
  std::string file;
};

// A segment that grows past the limit is cut off before the scratch file passes it and kept as
// a header without data; the segments after it stay readable.
TEST_F(CoreDump, SegmentLimitRecordsTheSegmentWithoutData) {
  CoreDumpRequest request;
  request.FileName = file.c_str();
  request.SegmentLimit = 65536;
  CoreDumpOutcome outcome;
  ASSERT_EQ(0u, niciRetrieveCoreDump(handle, request, &outcome)) << outcome.Detail;
  CoreFileView v = ReadCoreFile(Read());
  ASSERT_EQ("", v.Error);
  ASSERT_EQ(6u, v.Segments.size());
  // Segments 3.1 (70000 bytes) and 7.0 (100000 bytes) pass the limit.
  for (size_t i : {2u, 4u}) {
    EXPECT_EQ(0u, v.Segments[i].Length);
    EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_FILE_SIZE, v.Segments[i].Status);
    EXPECT_TRUE(v.Segments[i].Flags & CoreSegmentHeader::FLAG_LENGTH_DIFFERS);
  }
  EXPECT_EQ(1024u, v.Segments[3].Length);
  EXPECT_EQ(static_cast<char>(sim::SimCoredumpByte(5, 0, 1023)), v.Data[3].back());
  ASSERT_EQ(2u, outcome.Skipped.size());
  EXPECT_EQ(7u, outcome.Skipped[1].ComponentId);
}

// A page whose data length claims more than its entries (or than the buffer) adds only its
// whole entries.
TEST_F(CoreDump, ListPagesAreCutToTheirEntries) {
  // The firmware's answer to every list request: 1 entry, 4096 bytes of data, "more" clear.
  std::string hex = "0000000000000000" "00" "00" "0100" "0010" "0000";
  host.Adapter("adapter0")->Bytes["fw.0xff17"] = {};
  ASSERT_TRUE(sim::ParseHexBytes(hex, host.Adapter("adapter0")->Bytes["fw.0xff17"]));
  ASSERT_TRUE(host.Save());
  CoreDumpRequest request;
  request.FileName = file.c_str();
  CoreDumpOutcome outcome;
  // The data answer leaves the host buffer zeroed: one entry of component 0, segment 0, which
  // the firmware does not know, so its initiate fails and it is recorded as a header alone.
  ASSERT_EQ(0u, niciRetrieveCoreDump(handle, request, &outcome)) << outcome.Detail;
  CoreFileView v = ReadCoreFile(Read());
  ASSERT_EQ("", v.Error);
  ASSERT_EQ(2u, v.Segments.size());
  EXPECT_NE(0u, v.Segments[1].Status);
}

TEST(CoreFile, RecordsRoundTrip) {
  CoreSegmentInfo h;
  h.ComponentId = 7;
  h.SegmentId = 0x10002;
  h.Flags = 0x203;
  h.VersionLow = 2;
  h.VersionHi = 1;
  h.FunctionId = 0xABCD;
  h.Length = 100000;
  h.Status = 0x0F000002;
  h.DurationMs = 42;
  auto bytes = niciCoreSegmentEncode(h);
  EXPECT_EQ(0, std::memcmp(bytes.data(), "sEgM", 4));
  EXPECT_EQ(64u, LeGet32(bytes, 36));
  CoreSegmentInfo back;
  ASSERT_TRUE(niciCoreSegmentDecode(bytes, &back));
  EXPECT_EQ(0, std::memcmp(&h, &back, sizeof h));
  bytes[36] = 63;
  EXPECT_FALSE(niciCoreSegmentDecode(bytes, &back)) << "a header of another size is no segment header";

  CoreRecordInfo r;
  r.SystemName = std::string(40, 'n');  // longer than its field: cut, and still ended by a NUL
  r.Start = {2026, 12, 14, 19, 5, 30, -300};
  r.End = {2026, 12, 14, 19, 6, 1, -300};
  r.SegmentCount = 9;
  r.OsMajor = 6;
  r.OsMinor = 1;
  r.OsName = "Debian GNU/Linux 12 (bookworm)";
  r.ChipId = 0x17500100;
  std::vector<uint8_t> record = niciCoreRecordEncode(r);
  ASSERT_EQ(1024u, record.size());
  EXPECT_EQ(0x0100, LeGet16(record, 8));
  EXPECT_EQ(std::string("live"), reinterpret_cast<const char*>(record.data() + 64));
  CoreRecordInfo back2;
  ASSERT_TRUE(niciCoreRecordDecode(record, &back2));
  EXPECT_EQ(std::string(31, 'n'), back2.SystemName);
  EXPECT_EQ(-300, back2.Start.UtcOffsetMinutes);
  EXPECT_EQ(6, back2.End.Minute);
  EXPECT_EQ(1, back2.End.Second);
  EXPECT_EQ(9u, back2.SegmentCount);
  EXPECT_EQ(r.OsName, back2.OsName);
  EXPECT_EQ(r.ChipId, back2.ChipId);
}

TEST(CoreFile, SystemAndOsNames) {
  EXPECT_EQ("lab7", niciCoreSystemName("lab7"));
  EXPECT_EQ(std::string(30, 'a'), niciCoreSystemName(std::string(30, 'a')));
  EXPECT_EQ("build-host", niciCoreSystemName("build-host.a-rather-long.example.org"));
  EXPECT_EQ(std::string(30, 'b'), niciCoreSystemName(std::string(31, 'b')));

  const struct {
    uint32_t Major, Build;
    bool Server;
    const char* Name;
    const char* Expected;
  } kCases[] = {
      {6, 0, false, "Debian GNU/Linux 12 (bookworm)", "Debian GNU/Linux 12 (bookworm)"},
      {10, 20348, true, "", "Windows Server 2022"},
      {10, 17713, true, "", "Windows Server 2019"},
      {10, 14393, true, "", "Windows Server 2016"},
      {10, 22631, false, "", ""},  // a client edition is not labelled as a server
      {10, 22631, false, "Windows 11 Pro", "Windows 11 Pro"},
      {6, 9600, true, "", ""},
  };
  for (const auto& c : kCases) {
    HostOsVersion v;
    v.Major = c.Major;
    v.Build = c.Build;
    v.Server = c.Server;
    v.Name = c.Name;
    EXPECT_EQ(c.Expected, niciHostOsName(v)) << c.Build;
  }
  HostOsVersion longName;
  longName.Name = std::string(40, 'x');
  EXPECT_EQ(31u, niciHostOsName(longName).size());
}

}  // namespace
