// NVM store operations of the library against the simulated adapter firmware, in-process.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "sim/nvm_image.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/nvm/nvm_item_check.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"

namespace {

// Reads the bytes unformatted, so line endings and zero bytes survive. A file that cannot be
// opened gives an empty vector rather than an error, so callers notice it through their size or
// content checks.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
// Replaces whatever the file held, which lets a test reuse one path for several inputs. Binary
// mode keeps each \n as a single byte.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// Each test gets a fresh fixture and with it a fresh simulated host, so flash edits, faults and
// logs do not carry over. Tests reach the adapter in two ways: library calls go through handle,
// while Flash() exposes the simulated bytes directly, to damage them or to check a result without
// relying on the library's own reader.
class NvmStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, so no test runs against a host that did not start.
    ASSERT_TRUE(host.Ok()) << host.Error();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = host.InstanceNames("adapter0").at(0);
    d->ChipGeneration = host.Adapter("adapter0")->Generation;
    // The reset comes before the add: the list is shared by the tests of the process, and the
    // handle must refer to the entry made for this one.
    TamselDeviceListReset();
    // The list takes ownership of the device; the fixture keeps only the handle.
    handle = TamselDeviceListAdd(std::move(d))->ProductHandle;
  }
  void TearDown() override { TamselDeviceListRelease(); }

  // Returns a reference to the live bytes, not a copy: writing through it changes the adapter's
  // flash without sending a request.
  std::vector<uint8_t>& Flash() { return host.Host().Nvm(*host.Adapter("adapter0")); }
  // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. After
  // a failed lookup the test therefore goes on with the entry as it stands, which starts out
  // zeroed.
  NvmDirEntry Find(uint16_t type, uint16_t ordinal, uint32_t* index) {
    NvmDirEntry e{};
    EXPECT_EQ(0u, niciNvmGetDirectoryEntry(handle, type, ordinal, 0, index, &e));
    return e;
  }
  std::vector<uint16_t> RequestTypes() {
    std::vector<uint16_t> types;
    for (const auto& r : host.RequestLog()) types.push_back(r.Type);
    return types;
  }
  std::string Path(const char* name) { return host.Dir() + "/" + name; }

  // Outlives TearDown, so the device list is released while the simulated host still exists.
  sim::SimTestHost host{"default"};
  uint32_t handle = 0;
};

TEST_F(NvmStore, DirectoryAndListingOfTheDefaultAdapter) {
  NvmDirEntry entries[NVM_DIR_MAX_ENTRIES];
  uint32_t count = 0;
  ASSERT_EQ(0u, niciGetDir(handle, NVM_DIR_MAX_ENTRIES, entries, &count));
  ASSERT_GT(count, 5u);
  EXPECT_EQ(NVM_TYPE_PKG_LOG, entries[0].Type);
  // Room for 2 entries is too little for a directory of more than five, and the call must report
  // that instead of returning a shortened list.
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_ITEMS_EXCEED_LIMIT, niciGetDir(handle, 2, entries, &count));

  NvmListOptions o;
  o.Detail = 1;
  std::string out;
  std::vector<NvmListRecord> records;
  ASSERT_EQ(0u, niciNvmListDirectory(handle, o, &out, &records));
  EXPECT_NE(std::string::npos, out.find("pkgLog"));
  EXPECT_NE(std::string::npos, out.find("VPD"));
  ASSERT_FALSE(records.empty());
  std::string version;
  ASSERT_EQ(0u, niciNvmGetInstalledPackageVersion(handle, &version));
  EXPECT_EQ(host.Adapter("adapter0")->PackageVersion, version);
  // Only the start is compared, because the record's version text may continue after the package
  // version.
  EXPECT_EQ(version, records[0].Version.substr(0, version.size()));
}

TEST_F(NvmStore, FailedDirInfoIsNotReadAsACount) {
  // The failed response carries 7 where a good one has the entry count.
  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0xfffb when=every action=fw_error error_code=0x2 opaque0=0x7"));
  NvmDirEntry entries[NVM_DIR_MAX_ENTRIES];
  // Seeded with a value that is neither 0 nor the 7 in the failed response, so that any write to
  // the count shows.
  uint32_t count = 12345;
  uint32_t status = niciGetDir(handle, NVM_DIR_MAX_ENTRIES, entries, &count);
  // The firmware error code is added to 0x0F000000, so error code 2 comes back as 0x0F000002.
  EXPECT_EQ(0x0F000002u, status);
  EXPECT_EQ(12345u, count);
}

TEST_F(NvmStore, ItemRoundTripKeepsBytesAndChecksum) {
  uint32_t index = 0;
  NvmDirEntry before = Find(46 - 6, 0, &index);  // sharedCfg
  std::vector<uint8_t> data(before.DataLength);
  ASSERT_EQ(0u, niciLinuxGetItem(handle, index, 0, data.data(), before.DataLength));
  // The same bytes go back in, so length and checksum must both come out unchanged. The write
  // names the item by type, which is why the index is looked up again before the next read.
  ASSERT_EQ(0u, niciNvmImageWriteItem(handle, before.Type, 0, 0, 0, data.data(), before.DataLength, 0));
  NvmDirEntry after = Find(before.Type, 0, &index);
  EXPECT_EQ(before.DataLength, after.DataLength);
  EXPECT_EQ(before.CheckSum, after.CheckSum);
  std::vector<uint8_t> again(after.DataLength);
  ASSERT_EQ(0u, niciLinuxGetItem(handle, index, 0, again.data(), after.DataLength));
  EXPECT_EQ(data, again);

  // A changed and shorter content: the firmware's length and CRC follow.
  data.resize(100);
  // Makes the content differ from the old first 100 bytes, so a checksum over the old data would
  // not pass.
  data[5] ^= 0xFF;
  ASSERT_EQ(0u, niciNvmAdaptiveModify(handle, index, 0, data.data(), 100, false));
  after = Find(before.Type, 0, &index);
  EXPECT_EQ(100u, after.DataLength);
  EXPECT_EQ(niciNvmCrc32(data.data(), 100), after.CheckSum);
  EXPECT_EQ(0u, niciNvmVerifyInstalledItem(handle, index, after, nullptr));
}

TEST_F(NvmStore, AdaptiveModifyChunkFlagsAndHalving) {
  std::vector<uint8_t> data(20000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  // The item has room for 32768 bytes, so the 20000 written below fit without the item having to
  // grow.
  ASSERT_EQ(0u, qrixiNvmCreate(handle, 70, 0, 0, 0, 32768));
  uint32_t index = 0;
  Find(70, 0, &index);
  // The first (32 KiB) chunk fails once: it is halved and sent again.
  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0xfff4 when=nth n=1 action=fw_error error_code=0x4 cmd_err=0x2"));
  host.EnableRequestLog(true);
  ASSERT_EQ(0u, niciNvmAdaptiveModify(handle, index, 0, data.data(), uint32_t(data.size()), false));
  std::vector<std::pair<uint32_t, uint32_t>> chunks;  // (flags, length)
  // Both fields are 16-bit little-endian: flags at byte 26, length at byte 32. A length of 20000
  // is 0x4E20 and arrives as 0x20, 0x4E.
  for (const auto& r : host.RequestLog())
    if (r.Type == 0xFFF4) chunks.push_back({r.Bytes[26] | r.Bytes[27] << 8, r.Bytes[32] | r.Bytes[33] << 8});
  // All 20000 bytes fit the first 32768-byte chunk, so that request is also the last one and
  // carries flags 3. After its failure the chunk size is 16384: the first piece carries 1 because
  // more follows, and the remaining 20000 - 16384 = 3616 bytes carry 3.
  std::vector<std::pair<uint32_t, uint32_t>> expected = {{3, 20000}, {1, 16384}, {3, 3616}};
  EXPECT_EQ(expected, chunks);
  std::vector<uint8_t> back(data.size());
  ASSERT_EQ(0u, niciNvmImageGetItemFromDirInChunks(handle, index, 0, back.data(), uint32_t(back.size())));
  EXPECT_EQ(data, back);

  // A small transfer goes in one chunk with flags 0; a failing chunk of 4 KiB or less ends it.
  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0xfff4 when=nth n=1 action=fw_error error_code=0x4 cmd_err=0x2"));
  // 1000 bytes are below the 4 KiB floor, so the failure is returned at once instead of being
  // retried with a smaller chunk. The status carries the cmd_err value 2, not the error_code value
  // 4.
  EXPECT_EQ(0x0F0F0002u, niciNvmAdaptiveModify(handle, index, 0, data.data(), 1000, false));
}

TEST_F(NvmStore, CreationIsRetriedAfterDefragmentation) {
  auto& nvm = Flash();
  // Delete the expansion ROM (leaving a hole) and fill the tail, so new space exists only as holes.
  uint32_t mba = 0;
  ASSERT_EQ(sim::NvmResult::Ok, sim::NvmFindItem(nvm, NVM_TYPE_MBA, 0, 0, mba));
  sim::NvmEntry hole;
  // The entry is copied now and written back with type 0 further down, once the filler is in
  // place.
  sim::NvmGetEntry(nvm, mba, hole);
  uint32_t count = 0, len = 0, filler = 0;
  sim::NvmDirectoryInfo(nvm, count, len);
  uint32_t end = 0;
  // The highest end is searched over all entries, since directory order need not follow flash
  // order.
  for (uint32_t i = 0; i < count; ++i) {
    sim::NvmEntry e;
    sim::NvmGetEntry(nvm, i, e);
    end = std::max(end, e.Offset + e.ItemLength);
  }
  // Rounds up to the next 4 KiB boundary, for example 0x12345 to 0x13000; a value already on a
  // boundary stays.
  end = (end + 0xFFF) & ~0xFFFu;
  // The filler takes everything from that boundary to the end except 0x100 bytes, far too little
  // for the 3000-byte item created below.
  ASSERT_EQ(sim::NvmResult::Ok,
            sim::NvmAddItem(nvm, 49, 0, 0, 0, {}, uint32_t(nvm.size() - end - 0x100), filler));
  // The entry is freed only after the filler was added; freed earlier, its slot or its space could
  // have gone to the filler.
  hole.Type = 0;
  sim::NvmPutEntry(nvm, mba, hole);
  // The edits above bypassed the request path, so the host has to be told that the flash changed
  // before it is saved.
  host.Host().MarkNvm(*host.Adapter("adapter0"));
  ASSERT_TRUE(host.Save());

  std::vector<uint8_t> data(3000, 0x42);
  host.EnableRequestLog(true);
  ASSERT_EQ(0u, niciNvmImageWriteItem(handle, 70, 1, 0, 0, data.data(), uint32_t(data.size()), 0));
  std::vector<uint16_t> creates;
  for (uint16_t t : RequestTypes())
    if (t == 0xFFFE || t == 0xFFEC) creates.push_back(t);
  // One create fails for lack of contiguous space, one defragmentation joins the holes, and the
  // second create succeeds. The exact comparison also rules out further retries.
  EXPECT_EQ((std::vector<uint16_t>{0xFFFE, 0xFFEC, 0xFFFE}), creates);
  uint32_t index = 0;
  NvmDirEntry e = Find(70, 1, &index);
  EXPECT_EQ(3000u, e.DataLength);
  std::string out, err;
  // Type 0 covers the whole directory, so this also shows that items moved by the defragmentation
  // still match their checksums.
  EXPECT_EQ(0u, niciNvmVerify(handle, 0, 0, &out, &err)) << err;
  EXPECT_NE(std::string::npos, out.find("All the NVM components are verified successfully"));
}

TEST_F(NvmStore, VerifyReportsACorruptedItem) {
  std::string out, err;
  ASSERT_EQ(0u, niciNvmVerify(handle, 0, 1, &out, &err)) << err;
  EXPECT_NE(std::string::npos, out.find("is SUCCESS"));

  uint32_t index = 0;
  NvmDirEntry fru = Find(NVM_TYPE_FRU, 0, &index);
  // Flips one bit inside the data while the directory keeps the old checksum, so the two no longer
  // agree.
  Flash()[fru.Offset + 60] ^= 0x01;
  host.Host().MarkNvm(*host.Adapter("adapter0"));
  out.clear();
  EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_CHECKSUM, niciNvmVerify(handle, 0, 0, &out, &err));
  EXPECT_NE(std::string::npos, err.find("(FRU:0.0) error: NIC_INVALID_CHECKSUM")) << err;
  // The same XOR restores the byte. The checksum is valid again, and the next failure can come
  // only from the byte after the data.
  Flash()[fru.Offset + 60] ^= 0x01;

  // A byte after the data that is not erased.
  Flash()[fru.Offset + fru.DataLength + 3] = 0x00;
  err.clear();
  // The changed byte lies beyond DataLength and is not part of the checksum, so it takes the
  // separate check for erased padding to find it.
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_UNEXPECTED_DATA, niciNvmVerify(handle, NVM_TYPE_FRU, 0, &out, &err));
  EXPECT_NE(std::string::npos, err.find("contains value: 0x00 (should be 0xFF)")) << err;
}

TEST_F(NvmStore, FruFieldsThroughTheFallbackReader) {
  // The FRU item starts with a 0 byte, so its read goes through the position reader too.
  std::string serial;
  ASSERT_EQ(0u, niciNvmGetFRUDataFromNvmDirectory(handle, 1, &serial));
  EXPECT_EQ(host.Adapter("adapter0")->SerialNumber, serial);
  std::vector<uint8_t> buffer(16);
  EXPECT_EQ(TAMSEL_STATUS_INVALID_PARAMETER, nicNvmGetItemFromEeprom(handle, 255, 0, buffer.data(), 16));
  // The offset alone fits in 24 bits, but offset plus length is 0xFFFFF8 + 16 = 0x1000008 and does
  // not.
  EXPECT_EQ(TAMSEL_STATUS_INVALID_PARAMETER, nicNvmGetItemFromEeprom(handle, 1, 0xFFFFF8, buffer.data(), 16));
}

TEST_F(NvmStore, RawDumpZeroFillsPastTheEndAndWritesAtomically) {
  // A reference, so the comparisons further down use the flash as it is at that moment.
  const auto& nvm = Flash();
  const uint32_t size = uint32_t(nvm.size());
  std::string file = Path("dump.bin");
  // size - 13 becomes size - 16, as the flash size is a multiple of 4. The dump then holds the
  // last 16 flash bytes followed by 48 zeros, which makes up the requested 64.
  ASSERT_EQ(0u, niciNvmDumpOperations(handle, file.c_str(), size - 13, 64, true));  // offset rounds down to 4
  std::vector<uint8_t> dumped = ReadFile(file);
  ASSERT_EQ(64u, dumped.size());
  EXPECT_TRUE(std::equal(dumped.begin(), dumped.begin() + 16, nvm.end() - 16));
  EXPECT_TRUE(std::all_of(dumped.begin() + 16, dumped.end(), [](uint8_t b) { return b == 0; }));

  // Length 0 means the whole flash. The file already exists from the short dump and must be
  // replaced completely.
  ASSERT_EQ(0u, niciNvmDumpOperations(handle, file.c_str(), 0, 0, false));
  EXPECT_EQ(nvm, ReadFile(file));

  // A failing dump leaves the earlier file as it was and no partial file beside it.
  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0xfffc when=nth n=2 action=fw_error error_code=0x1"));
  testing::internal::CaptureStdout();
  // The second read request fails, so some data has already been fetched when the dump is given
  // up, and the complete file from before must still be intact.
  EXPECT_EQ(TAMSEL_STATUS_FAILED, niciNvmDumpOperations(handle, file.c_str(), 0, 0x10000, true));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(nvm, ReadFile(file));
  std::string fresh = Path("fresh.bin");
  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0xfffc when=nth n=1 action=fw_error error_code=0x1"));
  testing::internal::CaptureStdout();
  // The same with no earlier file: the first read fails and nothing may appear under the target
  // name.
  EXPECT_EQ(TAMSEL_STATUS_FAILED, niciNvmDumpOperations(handle, fresh.c_str(), 0, 0x100, true));
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(Exists(fresh));
  testing::internal::CaptureStdout();
  // An offset equal to the size is already out of range. Zero filling applies only to a dump that
  // starts inside the flash.
  EXPECT_EQ(TAMSEL_STATUS_FAILED, niciNvmDumpOperations(handle, fresh.c_str(), size, 0x100, true));
  // Offset and size are the same number here, so both print as the same hex text.
  EXPECT_EQ("Initial offset 0x" + [&] { char t[16]; snprintf(t, sizeof t, "%x", size); return std::string(t); }() +
                " exceeds NVRAM size 0x" + [&] { char t[16]; snprintf(t, sizeof t, "%x", size); return std::string(t); }() +
                "\n",
            testing::internal::GetCapturedStdout());
  // Searches for the name as a part of each file name, which also finds a temporary file with
  // something added before or after it; Exists would see only the exact name.
  for (const auto& entry : std::filesystem::directory_iterator(host.Dir()))
    EXPECT_EQ(std::string::npos, entry.path().filename().string().find("fresh.bin")) << entry.path();

  // A name that cannot be created is reported first, before the flash is read.
  host.EnableRequestLog(true);
  std::string unwritable = Path("no-such-folder/dump.bin");
  testing::internal::CaptureStdout();
  // Both the path and the offset are unusable here. Getting the open error instead of the offset
  // message, with an empty request log, fixes the order of the checks.
  EXPECT_EQ(TAMSEL_STATUS_FAILED, niciNvmDumpOperations(handle, unwritable.c_str(), size, 0x100, true));
  EXPECT_EQ("Unable to open '" + unwritable + "': No such file or directory.\nFile open not successful for file '" +
                unwritable + "'. Exiting niciNvmDumpOperations\n",
            testing::internal::GetCapturedStdout());
  EXPECT_TRUE(RequestTypes().empty());
}

TEST_F(NvmStore, EntryLengthsThatCannotBeAnItemAreRefusedBeforeReading) {
  // A directory entry whose data length does not fit its item, or whose item is larger than any
  // flash, must not size a buffer or a read.
  struct Shape {
    uint32_t DataLength;
    uint32_t ItemLength;  // 0: left as it is
  } shapes[] = {{0xFFFFFFF0u, 0}, {0xC0000000u, 0xC0000000u}};
  // In the first shape the data length exceeds the unchanged item length. In the second both are 3
  // GiB, so the data does fit its item and only the comparison with the flash size can refuse it.
  for (const Shape& shape : shapes) {
    // The calls below read different items, so all three entries are damaged before any of them
    // runs.
    for (uint16_t type : {NVM_TYPE_FRU, NVM_TYPE_PKG_LOG, NVM_TYPE_VPD}) {
      uint32_t index = 0;
      Find(type, 0, &index);
      sim::NvmEntry raw;
      sim::NvmGetEntry(Flash(), index, raw);
      raw.DataLength = shape.DataLength;
      if (shape.ItemLength) raw.ItemLength = shape.ItemLength;
      sim::NvmPutEntry(Flash(), index, raw);
    }
    host.Host().MarkNvm(*host.Adapter("adapter0"));
    host.EnableRequestLog(true);
    // The lookups above sent requests of their own; clearing the log leaves only those of the
    // calls under test.
    host.ClearRequestLog();
    std::string text, err;
    std::vector<std::string> lines;
    std::vector<uint8_t> data;
    EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, niciNvmReadItemToFile(handle, NVM_TYPE_FRU, Path("fru.bin").c_str()));
    EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, niciNvmGetFRUDataFromNvmDirectory(handle, 1, &text));
    EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, niciNvmViewOperations(handle, "fru", 0, &lines, &err));
    EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, niciNvmGetInstalledPackageVersion(handle, &text));
    EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, niciNvmGetItemVersionString(handle, NVM_TYPE_PKG_LOG, 0, 0, 0, &text));
    EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, niciNvmReadItemData(handle, NVM_TYPE_VPD, 0, 0, &data));
    VpdTable vpd;
    EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_LENGTH, nicGetVitalProductDataInformation(handle, &vpd));
    // 0xFFFD is the item read request. Directory requests are allowed, since the lengths have to
    // be fetched before they can be refused.
    for (uint16_t t : RequestTypes()) EXPECT_NE(0xFFFD, t) << std::hex << shape.DataLength;  // no item read went out
  }
}

// Recovery of one adapter must not change how the next adapter of the same run is reached.
TEST_F(NvmStore, RecoveryModeShrinksTheTransfersOfItsDeviceOnly) {
  // A second device on the same interface: it reaches the same flash, so a difference in request
  // counts can come only from per-device state.
  auto second = std::make_unique<TamselDevice>();
  second->InterfaceName = host.InstanceNames("adapter0").at(0);
  const uint32_t other = TamselDeviceListAdd(std::move(second))->ProductHandle;
  NvmDirEntry entries[NVM_DIR_MAX_ENTRIES];
  uint32_t count = 0;
  ASSERT_EQ(0u, niciGetDir(handle, NVM_DIR_MAX_ENTRIES, entries, &count));
  uint32_t index = 0;
  // Picks the item with the most data, the first one on a tie. The array position doubles as the
  // directory index in the reads below.
  for (uint32_t i = 0; i < count; ++i)
    if (entries[i].DataLength > entries[index].DataLength) index = i;
  const uint32_t length = entries[index].DataLength;
  // More than two 4 KiB pieces are needed for the request counts of the two modes to differ
  // clearly.
  ASSERT_GT(length, 2u * 4096u);
  // Reads the whole item through the given handle and returns how many read requests that took.
  // The log is cleared on each call, so counts do not add up across calls.
  auto reads = [&](uint32_t h) {
    host.EnableRequestLog(true);
    host.ClearRequestLog();
    std::vector<uint8_t> item(length);
    EXPECT_EQ(0u, niciNvmImageGetItemFromDirInChunks(h, index, 0, item.data(), length));
    size_t n = 0;
    for (uint16_t t : RequestTypes()) n += t == QRIX_NVM_READ;
    return n;
  };
  const size_t usual = reads(handle);
  ASSERT_EQ(0u, niciNvmSetRecoveryMode(handle, true));
  // Rounded-up division: a length of 8193 gives 12288 / 4096 = 3 requests, the last one for a
  // single byte.
  EXPECT_EQ(reads(handle), (length + 4095) / 4096);
  EXPECT_EQ(reads(other), usual);
  // Without this, the check on the other device would also pass if both modes used the same
  // transfer size.
  EXPECT_LT(usual, (length + 4095) / 4096);
  EXPECT_EQ(TAMSEL_STATUS_INVALID_HANDLE, niciNvmSetRecoveryMode(99, true));
}

TEST_F(NvmStore, RawWritesAndReadsShareTheFlash) {
  // Leaves 0x3000 bytes up to the end of the flash, enough for the 0x2400 bytes written.
  const uint32_t address = uint32_t(Flash().size()) - 0x3000;
  std::vector<uint8_t> words(0x2400);
  // Mixing in the high byte makes the 256-byte blocks differ, so a chunk at the wrong address is
  // noticed: byte 0 is 0x00 but byte 0x1000 is 0x10.
  for (size_t i = 0; i < words.size(); ++i) words[i] = uint8_t(i ^ (i >> 8));
  host.EnableRequestLog(true);
  ASSERT_EQ(0u, nicNvmFwRawProgramCommand(handle, address, words.data(), uint32_t(words.size())));
  size_t writes = 0;
  for (uint16_t t : RequestTypes()) writes += t == 0xFFFF;
  // 0x2400 is 9216 bytes, sent as 4096 + 4096 + 1024.
  EXPECT_EQ(3u, writes);  // 4 KiB chunks
  std::vector<uint8_t> back(words.size());
  ASSERT_EQ(0u, niciNvmRawRead(handle, address, back.data(), uint32_t(back.size()), 4096));
  EXPECT_EQ(words, back);
  // Compares with the flash itself, because a wrong address used by both the write and the read
  // would cancel out in the read-back.
  EXPECT_TRUE(std::equal(words.begin(), words.end(), Flash().begin() + address));

  ASSERT_EQ(0u, niciNvmFill(handle, address, 5, 0xA5));  // rounded up to 8 bytes
  ASSERT_EQ(0u, niciNvmRawRead(handle, address, back.data(), 12, 4096));
  EXPECT_EQ((std::vector<uint8_t>{0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5, 0xA5}),
            std::vector<uint8_t>(back.begin(), back.begin() + 8));
  // The first byte after the rounded-up fill still has its earlier value, so the fill covers 8
  // bytes and no more.
  EXPECT_EQ(words[8], back[8]);

  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0xffff when=nth n=1 action=fw_error error_code=0x3"));
  EXPECT_EQ(0x0F000003u, nicNvmFwRawProgramCommand(handle, address, words.data(), 16));
  // The end address 0xFFFFFFF0 + 32 does not fit in 32 bits and would wrap to 0x10, so the range
  // is refused.
  EXPECT_EQ(TAMSEL_STATUS_INVALID_PARAMETER, nicNvmFwRawProgramCommand(handle, 0xFFFFFFF0u, words.data(), 32));
}

TEST_F(NvmStore, ItemsToAndFromFiles) {
  std::string file = Path("fru.bin");
  ASSERT_EQ(0u, niciNvmReadItemToFile(handle, NVM_TYPE_FRU, file.c_str()));
  uint32_t index = 0;
  NvmDirEntry fru = Find(NVM_TYPE_FRU, 0, &index);
  std::vector<uint8_t> saved = ReadFile(file);
  EXPECT_EQ(fru.DataLength, saved.size());

  // A corrupted item is not saved.
  Flash()[fru.Offset + 20] ^= 0x10;
  std::string bad = Path("bad.bin");
  EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_CHECKSUM, niciNvmReadItemToFile(handle, NVM_TYPE_FRU, bad.c_str()));
  EXPECT_FALSE(Exists(bad));

  // Writing the saved file back repairs it; a type without an item gets one of the file's size.
  ASSERT_EQ(0u, niciWriteNvm(handle, NVM_TYPE_FRU, 0, 0, file.c_str(), false));
  // fru was copied before the corruption, so its checksum is the reference for the original
  // content.
  EXPECT_EQ(fru.CheckSum, Find(NVM_TYPE_FRU, 0, &index).CheckSum);
  ASSERT_EQ(0u, niciWriteNvm(handle, 64, 0, 0, file.c_str(), false));
  NvmDirEntry created = Find(64, 0, &index);
  EXPECT_EQ(saved.size(), created.DataLength);
  EXPECT_EQ(saved.size(), created.ItemLength);

  testing::internal::CaptureStdout();
  EXPECT_EQ(TAMSEL_STATUS_NIC_FILE_READ_FAILURE, niciWriteNvm(handle, 64, 0, 0, Path("missing.bin").c_str(), false));
  std::string printed = testing::internal::GetCapturedStdout();
  // The message about a missing VPD file belongs to the VPD path and must not appear for another
  // item type.
  EXPECT_EQ(std::string::npos, printed.find("VPD file not found")) << printed;
  // The item is created with room for 64 bytes but no data, so its data length is 0 and there is
  // nothing to save. The lambda runs on the spot to put the creation directly before the read.
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_ZERO_LENGTH_ITEM, [&] {
    qrixiNvmCreate(handle, 65, 0, 0, 0, 64);
    return niciNvmReadItemToFile(handle, 65, bad.c_str());
  }());
}

TEST_F(NvmStore, VpdTextFileWrite) {
  std::string file = Path("vpd.txt");
  // The lines starting with a semicolon declare fields and the others set values. SN is declared
  // but not set, so its old value has to stay; the product name is set without a declaration.
  WriteFile(file,
            "[VPD]\n;PN=Part number\n;SN=Serial number\n;V0=Vendor\n"
            "Product Name = s, \"Renamed Adapter\"\nPN = s, NEW-PN-1\nV0 = s, custom\n");
  ASSERT_EQ(0u, niciWriteNvm(handle, NVM_TYPE_VPD, 0, 0, file.c_str(), false));
  VpdTable t;
  ASSERT_EQ(0u, nicGetVitalProductDataInformation(handle, &t));
  EXPECT_STREQ("Renamed Adapter", t.ProductName);
  bool sawPn = false, sawSn = false;
  for (uint32_t i = 0; i < t.FieldCount; ++i) {
    // Built with an explicit length, so the comparison does not depend on a terminator after the
    // field data.
    std::string value(reinterpret_cast<char*>(t.Fields[i].Data), t.Fields[i].DataLength);
    if (std::string(t.Fields[i].Keyword) == "PN") sawPn = value == "NEW-PN-1";
    if (std::string(t.Fields[i].Keyword) == "SN") sawSn = true;  // kept from the item
  }
  EXPECT_TRUE(sawPn);
  EXPECT_TRUE(sawSn);
  std::string out, err;
  EXPECT_EQ(0u, niciNvmVerify(handle, NVM_TYPE_VPD, 0, &out, &err)) << err;

  // An undeclared field is refused with its message and the item is left as it was.
  uint32_t index = 0;
  uint32_t crc = Find(NVM_TYPE_VPD, 0, &index).CheckSum;
  // PN is declared and valid, EC is set without a declaration. The unchanged checksum below shows
  // that PN was not written on its own before EC was refused.
  WriteFile(file, ";PN=\nPN = s, X\nEC = s, A0\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_WRITE_FAILED, niciWriteNvm(handle, NVM_TYPE_VPD, 0, 0, file.c_str(), false));
  EXPECT_EQ("NVM write failed for invalid field EC\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(crc, Find(NVM_TYPE_VPD, 0, &index).CheckSum);

  EXPECT_EQ(TAMSEL_STATUS_NIC_VPD_VALUE_TOO_LONG, nicPerformVpdWriteOperation(handle, "SN", std::string(241, 'x').c_str()));
  ASSERT_EQ(0u, nicPerformVpdWriteOperation(handle, "SN", "SN-NEW"));
  ASSERT_EQ(0u, nicGetVitalProductDataInformation(handle, &t));
  // Changing a single field must also leave the item consistent, with a checksum that matches its
  // new content.
  EXPECT_EQ(0u, niciNvmVerify(handle, NVM_TYPE_VPD, 0, &out, &err)) << err;
}

TEST_F(NvmStore, VpdSerialNumberReadAndRestore) {
  std::string serial;
  ASSERT_EQ(0u, niciVpdReadField(handle, "SN", &serial));
  EXPECT_EQ(host.Adapter("adapter0")->SerialNumber, serial);
  // A field the item does not have is no error: the call succeeds and the text becomes N/A,
  // replacing the serial number left in the string.
  ASSERT_EQ(0u, niciVpdReadField(handle, "YA", &serial));
  EXPECT_EQ("N/A", serial);
  ASSERT_EQ(0u, niciVpdRestoreSerialNumber(handle, "RESTORED-01"));
  ASSERT_EQ(0u, niciVpdReadField(handle, "SN", &serial));
  EXPECT_EQ("RESTORED-01", serial);
  std::string out, err;
  EXPECT_EQ(0u, niciNvmVerify(handle, NVM_TYPE_VPD, 0, &out, &err)) << err;
}

TEST_F(NvmStore, ViewShowsItemContents) {
  std::string err;
  std::vector<std::string> lines;
  // Compares whole lines, so the column spacing counts too. It captures lines by reference and
  // sees the output of the latest call.
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  ASSERT_EQ(0u, niciNvmViewOperations(handle, "fru", 0, &lines, &err)) << err;
  EXPECT_TRUE(has("Serial Number   : " + host.Adapter("adapter0")->SerialNumber));
  // Drops the FRU output, so the next check can match only lines from the VPD view.
  lines.clear();
  ASSERT_EQ(0u, niciNvmViewOperations(handle, "VPD", 0, &lines, &err)) << err;
  EXPECT_TRUE(has("VPD Image Version: 1"));
  EXPECT_EQ(TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND, niciNvmViewOperations(handle, "webData", 0, &lines, &err));
  EXPECT_NE(std::string::npos, err.find("niciNvmViewOperations: NVM directory webData not found"));
}

}  // namespace
