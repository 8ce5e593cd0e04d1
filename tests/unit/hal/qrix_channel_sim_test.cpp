// POSIX-only: child processes by fork and waitpid.
#ifndef _WIN32
// Firmware channel end to end through the simulated driver and adapter firmware: the real
// QrixPtVb buffer goes out and comes back, and faults are injected on the simulated side.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "sim/nvm_image.h"
#include "sim/sim_bytes.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tamsel_lib/hal/nic/pcie/pcie_messages.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One packaged item: install directive, directory identity and data (none: a record without data).
struct PackagedItem {
  // In the install test 0 writes the item in any case, 1 only if it is already present, and 2 only
  // if it is absent.
  uint8_t directive;
  uint16_t type, ordinal;
  Bytes data;
};

// A package file of the given items: header, empty property stream, manifest of 88-byte records,
// item data, 4-byte trailer with the package CRC.
Bytes Package(const std::vector<PackagedItem>& items) {
  // The header is 12 bytes and no property bytes follow, so the manifest starts at 12. Its own 20
  // bytes put the first record at 32.
  const size_t manifest = 12, records = manifest + 20;
  Bytes p(records + 88 * items.size(), 0);
  std::copy_n("PKG0", 4, p.begin());
  LeWrite<uint32_t>(ByteSpan(p), 4, 4);
  LeWrite<uint32_t>(ByteSpan(p), 8, manifest);
  std::copy_n("Man0", 4, p.begin() + manifest);
  LeWrite<uint32_t>(ByteSpan(p), manifest + 4, 20);
  LeWrite<uint32_t>(ByteSpan(p), manifest + 8, uint32_t(items.size()));
  // The sizes 64 and 24 add up to the 88-byte record, and the type field written below sits at
  // offset 64 of it.
  LeWrite<uint32_t>(ByteSpan(p), manifest + 12, 64);
  LeWrite<uint32_t>(ByteSpan(p), manifest + 16, 24);
  for (size_t i = 0; i < items.size(); ++i) {
    const PackagedItem& it = items[i];
    size_t r = records + 88 * i;
    p[r] = it.directive;
    LeWrite<uint16_t>(ByteSpan(p), r + 64, it.type);
    LeWrite<uint16_t>(ByteSpan(p), r + 66, it.ordinal);
    // The data is appended at the end, so the current size is its offset and must be taken before
    // the insert. With five records the first data lands at 32 + 5 * 88 = 472. The span is made
    // anew for each write because an insert can move the buffer.
    LeWrite<uint32_t>(ByteSpan(p), r + 72, it.data.empty() ? 0 : uint32_t(p.size()));
    LeWrite<uint32_t>(ByteSpan(p), r + 76, 0x1000);
    LeWrite<uint32_t>(ByteSpan(p), r + 80, uint32_t(it.data.size()));
    LeWrite<uint32_t>(ByteSpan(p), r + 84, sim::Crc32(it.data));
    p.insert(p.end(), it.data.begin(), it.data.end());
  }
  // The trailer bytes are added first and then left out of the CRC, which covers everything before
  // them.
  p.insert(p.end(), 4, 0);
  LeWrite<uint32_t>(ByteSpan(p), p.size() - 4, sim::Crc32(ConstByteSpan(p).first(p.size() - 4)));
  return p;
}

// Runs the velmar-sim tool; its exit status.
int SimTool(const std::string& args) {
  // The command line goes through a shell, so args must already be split and quoted as the shell
  // expects. Output is thrown away; only the exit status counts.
  std::string cmd = std::string(VELMAR_SIM_BINARY) + " " + args + " >/dev/null 2>&1";
  int st = std::system(cmd.c_str());
  // A tool ended by a signal has no exit status and gives -1, which no check for 0 can take for
  // success.
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Gives each test a fresh simulated host with one adapter and one device that the channel
// functions are called on. Tests reach the adapter from two sides: through the channel, as a
// caller would, and through the helpers that read or change the simulated flash and inject faults.
class QrixChannelSim : public ::testing::Test {
 protected:
  std::unique_ptr<sim::SimTestHost> host;
  // The device list owns this object; the pointer is good only until TearDown releases the list.
  TamselDevice* device = nullptr;
  std::string adapter;

  void SetUp() override {
    host = std::make_unique<sim::SimTestHost>("single");
    ASSERT_TRUE(host->Ok()) << host->Error();
    adapter = host->AdapterNames().at(0);
    TamselDeviceListReset();
    auto d = std::make_unique<TamselDevice>();
    // The instance name is what ties the device to the simulated adapter, so it has to be set
    // before the device joins the list.
    d->InterfaceName = host->InstanceNames(adapter).at(0);
    device = TamselDeviceListAdd(std::move(d));
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, so the devices are gone before the host they refer to.
    TamselDeviceListRelease();
    host.reset();
  }

  // Returns the adapter's live flash bytes, not a copy. A test that changes them has to call Save
  // on the host, as Stage does.
  std::vector<uint8_t>& Nvm() { return host->Host().Nvm(*host->Adapter(adapter)); }

  // Puts `pkg` into the staging item (2, 0, 0), replacing what was staged.
  void Stage(const Bytes& pkg) {
    uint32_t index;
    if (sim::NvmFindItem(Nvm(), 2, 0, 0, index) == sim::NvmResult::Ok) {
      sim::NvmEntry e;
      sim::NvmGetEntry(Nvm(), index, e);
      // Once the type is 0, a search for the staging type no longer finds the old entry, so the
      // package added next is the one found.
      e.Type = 0;
      sim::NvmPutEntry(Nvm(), index, e);
    }
    // An ASSERT in a helper leaves only that helper; the calling test goes on and is marked as
    // failed.
    ASSERT_EQ(sim::NvmAddItem(Nvm(), 2, 0, 0, 1, pkg, 0x10000, index), sim::NvmResult::Ok);
    ASSERT_TRUE(host->Save());
  }

  // The data of item (type, ordinal, 0), or nothing when absent.
  std::optional<Bytes> Item(uint16_t type, uint16_t ordinal) {
    uint32_t index;
    Bytes data;
    // A missing item and one whose data cannot be read look the same to the caller.
    if (sim::NvmFindItem(Nvm(), type, ordinal, 0, index) != sim::NvmResult::Ok ||
        sim::NvmItemData(Nvm(), index, data) != sim::NvmResult::Ok)
      return std::nullopt;
    return data;
  }

  // The return value covers the exchange alone. Whether the package was accepted stands in the
  // response: installed items as a bit mask at 8, result at 16, problem at 17, reset at 18. A
  // refused package therefore still returns 0.
  uint32_t InstallUpdate(Bytes& resp, uint32_t installType = 0) {
    Bytes req(24, 0);
    LeWrite<uint32_t>(ByteSpan(req), 16, installType);
    resp.assign(24, 0);
    return QrixSend(device, QRIX_NVM_INSTALL_UPDATE, req.data(), 24, resp.data(), 24, 0, nullptr, 0, nullptr);
  }

  void Fault(const std::string& what) {
    ASSERT_TRUE(host->AddFault("adapter=" + adapter + " " + what)) << what;
  }

  // Reads NVM option 1 (the base MAC address, 64 bits) into `value`.
  uint32_t ReadBaseMac(Bytes& value, Bytes* response = nullptr) {
    Bytes req(40, 0), resp(16, 0);
    ByteSpan r(req);
    LeWrite<uint16_t>(r, 24, 64);  // data_len in bits
    LeWrite<uint16_t>(r, 26, 1);   // option_num
    LeWrite<uint16_t>(r, 28, 1);   // dimensions
    // Cleared first, so a failed read shows as eight zero bytes and never as a value left from an
    // earlier call.
    value.assign(8, 0);
    // After the two buffers come the offset in the request where the data address goes, 16, and
    // the direction: 1 reads from the adapter, while the write test passes 0.
    uint32_t status = QrixSendDma(device, QRIX_NVM_GET_VARIABLE, req.data(), 40, resp.data(), 16, 16, 1,
                                  value.data(), 8);
    if (response) *response = resp;
    return status;
  }
};

TEST_F(QrixChannelSim, HandshakeAndDmaReadRoundTrip) {
  uint8_t copy[192] = {};
  ASSERT_EQ(QrixInterfaceHandshake(device, copy), 0u);
  EXPECT_TRUE(device->Channel.HandshakeDone);
  EXPECT_EQ(device->Channel.InterfaceVersion >> 16, 1u);
  EXPECT_GE(device->Channel.MaxRequestLength, 128);
  EXPECT_EQ(LeGet16(ConstByteSpan(copy, 192), 0), 0u);

  // Turned on only after the handshake, so the read is the single entry in the log.
  host->EnableRequestLog(true);
  Bytes value;
  ASSERT_EQ(ReadBaseMac(value), 0u);
  EXPECT_NE(value, Bytes(8, 0));

  // What the firmware received is the request as the channel framed it.
  auto log = host->RequestLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Via, "QrixPtVb");
  EXPECT_EQ(log[0].Type, QRIX_NVM_GET_VARIABLE);
  ConstByteSpan sent(log[0].Bytes);
  ASSERT_EQ(sent.size(), 40u);
  // The request was built with zeros at offsets 2 and 6, so these values were filled in by the
  // channel. The option number at 26 must arrive as the caller wrote it.
  EXPECT_EQ(LeGet16(sent, 2), 0xFFFFu);
  EXPECT_EQ(LeGet16(sent, 6), 0xFFFFu);
  EXPECT_EQ(LeGet16(sent, 26), 1u);
}

TEST_F(QrixChannelSim, BaseMacWrittenWithHostDataIsReadBack) {
  host->EnableRequestLog(true);
  // An address has 6 bytes, but the option is 64 bits long, so two zero bytes fill it up.
  Bytes req(40, 0), resp(16, 0), mac = {0x00, 0x0A, 0xF7, 0x12, 0x34, 0x56, 0x00, 0x00};
  ByteSpan r(req);
  LeWrite<uint16_t>(r, 24, 64);
  LeWrite<uint16_t>(r, 26, 1);
  LeWrite<uint16_t>(r, 28, 1);
  ASSERT_EQ(QrixSendDma(device, QRIX_NVM_SET_VARIABLE, req.data(), 40, resp.data(), 16, 16, 0, mac.data(), 8), 0u);
  Bytes flush(16, 0);
  ASSERT_EQ(QrixSend(device, QRIX_NVM_FLUSH, flush.data(), 16, resp.data(), 16, 0, nullptr, 0, nullptr), 0u);
  Bytes value;
  ASSERT_EQ(ReadBaseMac(value), 0u);
  EXPECT_EQ(value, mac);
  auto log = host->RequestLog();
  // The entries are the set, the flush and the read, in that order. The host data of the first
  // shows that the bytes left the caller's buffer unchanged.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].Type, QRIX_NVM_SET_VARIABLE);
  ASSERT_EQ(log[0].HostData.size(), 1u);
  EXPECT_EQ(log[0].HostData[0], mac);
  EXPECT_EQ(log[1].Type, QRIX_NVM_FLUSH);
  EXPECT_EQ(host->Adapter(adapter)->FlushCount, 1u);
}

TEST_F(QrixChannelSim, FirmwareErrorsAreTranslated) {
  struct Case { const char* fault; uint32_t status; } cases[] = {
      {"error_code=2 cmd_err=25", 0x0F000002},
      {"error_code=2 cmd_err=27", 0x0F0F001B},
      {"error_code=0x8001", 0x0F000001},
  };
  // Error 2 normally gives 0x0F000002, but with command error 27 (0x1B) the status is built from
  // that code instead: 0x0F0F001B. The top bit of 0x8001 does not reach the status.
  for (const auto& c : cases) {
    // These faults fire on every request, so the previous one must go before the next is set.
    host->ClearFaults();
    Fault(std::string("request=0x0017 when=every action=fw_error ") + c.fault);
    Bytes req(24, 0), resp(16, 0);
    NicQrixPassthrough p{};
    p.QrixRequestType = QRIX_FUNC_CFG;
    p.RequestBuffer = req.data();
    p.RequestLength = 24;
    p.ResponseBuffer = resp.data();
    p.ResponseLength = 16;
    p.DmaDirection = 1;
    EXPECT_EQ(QrixPassthrough(device, &p), c.status) << c.fault;
    // The descriptor reports the raw error code from the first two response bytes, even where the
    // returned status was derived from the command error.
    EXPECT_EQ(p.ResponseErrorCode, LeGet16(ConstByteSpan(resp), 0)) << c.fault;
    EXPECT_NE(p.ResponseErrorCode, 0);
  }
  // A request the firmware does not know.
  host->ClearFaults();
  Bytes req(16, 0), resp(16, 0);
  EXPECT_EQ(QrixSend(device, 0x7777, req.data(), 16, resp.data(), 16, 0, nullptr, 0, nullptr),
            TAMSEL_FW_STATUS_UNSUPPORTED);
}

TEST_F(QrixChannelSim, DriverFaultsGiveTransportStatuses) {
  struct Case { const char* fault; uint32_t status; } cases[] = {
      {"action=resp_offset", 13},
      {"action=resp_offset_low", 12},
      {"action=dma_range", 15},
      {"action=empty", 9},
      {"action=transport status=7", 7},
      // The driver refused one input value, named by its position: in length, out length, buffer.
      {"action=transport status=0x10000", 4},
      {"action=transport status=0x10001", 5},
      {"action=transport status=0x10002", 6},
      {"action=transport status=0x10003", 7},  // no such input: a failed execution
  };
  // A refused input maps to 4 plus its position: 0x10001 is the second input and gives 5. Position
  // 3 does not exist, so 0x10003 ends as 7, the same as an ordinary failed execution.
  for (const auto& c : cases) {
    host->ClearFaults();
    Fault(std::string("request=0xfff1 when=nth n=1 ") + c.fault);
    Bytes value, response;
    EXPECT_EQ(ReadBaseMac(value, &response), c.status) << c.fault;
    // After a failed exchange the caller's buffer must be untouched, not partly filled.
    EXPECT_EQ(value, Bytes(8, 0)) << c.fault;
    // The fault fired once; the next exchange is clean.
    EXPECT_EQ(ReadBaseMac(value), 0u) << c.fault;
  }
}

TEST_F(QrixChannelSim, OlderDriverFallsBackToQrixPtAndOwnMethods) {
  // Without QrixPtVb the channel has two ways left: QrixPt for a plain request, and a method of
  // its own for a request that carries host data.
  host->Adapter(adapter)->MissingMethods.insert("KRVN_HwDeviceAccess.QrixPtVb");
  ASSERT_TRUE(host->Save());
  host->EnableRequestLog(true);

  Bytes req(24, 0), resp(176, 0);
  LeWrite<uint16_t>(ByteSpan(req), 16, 0xFFFF);
  ASSERT_EQ(QrixSend(device, QRIX_FUNC_QCFG, req.data(), 24, resp.data(), 176, 0, nullptr, 0, nullptr), 0u);
  Bytes value;
  ASSERT_EQ(ReadBaseMac(value), 0u);
  EXPECT_NE(value, Bytes(8, 0));

  auto log = host->RequestLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Via, "QrixPt");
  EXPECT_EQ(log[0].Type, QRIX_FUNC_QCFG);
  EXPECT_EQ(log[1].Via, "GetNvmOpt");

  // A failed per-request method reports the firmware's error as a firmware status.
  Fault("request=0xfff1 when=nth n=1 action=fw_error error_code=4");
  EXPECT_EQ(ReadBaseMac(value), 0x0F000004u);

  // QrixPt's message buffer is as large as the caller's response buffer; a longer answer is cut
  // to it, as over QrixPtVb.
  Bytes small(24, 0);
  ASSERT_EQ(QrixSend(device, QRIX_FUNC_QCFG, req.data(), 24, small.data(), 24, 0, nullptr, 0, nullptr), 0u);
  // The first 8 bytes are the response header and are left out. The 16 bytes after it must equal
  // the start of the full 176-byte answer.
  EXPECT_EQ(Bytes(small.begin() + 8, small.end()), Bytes(resp.begin() + 8, resp.begin() + 24));
  EXPECT_EQ(host->RequestLog().back().Via, "QrixPt");
}

TEST_F(QrixChannelSim, RefusedDescriptorsSendNothing) {
  host->EnableRequestLog(true);
  Bytes req(40, 0), resp(16, 0), data(8, 0);
  NicQrixPassthrough p{};
  p.QrixRequestType = QRIX_NVM_GET_VARIABLE;
  p.RequestBuffer = req.data();
  p.RequestLength = 40;
  p.ResponseBuffer = resp.data();
  p.ResponseLength = 16;
  p.DmaBuffer = data.data();
  p.DmaLength = 8;
  p.DmaOffset = 16;
  // The descriptor otherwise has the shape of the base MAC read, so the count of two is what gets
  // it refused.
  p.DmaIndicationCount = 2;
  p.DmaDirection = 1;
  EXPECT_EQ(QrixPassthrough(device, &p), TAMSEL_STATUS_BAD_DESCRIPTOR);
  // Here a buffer is given with length 0, which is refused with a different status. The empty log
  // below shows that neither call reached the driver.
  EXPECT_EQ(QrixSendDma(device, QRIX_NVM_GET_VARIABLE, req.data(), 40, resp.data(), 16, 16, 1, data.data(), 0),
            TAMSEL_STATUS_INVALID_PARAMETER);
  EXPECT_TRUE(host->RequestLog().empty());
}

TEST_F(QrixChannelSim, InstallUpdateUnpacksTheStagedPackage) {
  const Bytes fresh(40, 0xA1), replaced(24, 0xB2), unused(8, 0xC3);
  // The directives only mean something against this starting state: 0x30 absent, 5 and 1 present.
  ASSERT_FALSE(Item(0x30, 0));
  ASSERT_TRUE(Item(5, 0));
  const std::optional<Bytes> log = Item(1, 0);
  ASSERT_TRUE(log);
  std::vector<PackagedItem> items = {
      {0, 2, 0, {}},              // the staging record itself: never written
      {0, 0x30, 0, fresh},        // install: created
      {1, 5, 0, replaced},        // replace if present: present
      {1, 0x31, 0, unused},       // replace if present: absent
      {2, 1, 0, unused},          // create if absent: present
  };
  // The copies are made before the first one is damaged, so each package has exactly one fault.
  // The trailer CRC is left as it was built.
  Bytes damaged = Package(items), tooMany = damaged, outside = damaged;
  damaged[32 + 88 + 84] ^= 1;                                   // CRC of record 1
  LeWrite<uint32_t>(ByteSpan(tooMany), 12 + 8, 1000);           // records past the trailer
  // With its length of 24 this offset passes the 32-bit limit: 0xFFFFFFF0 + 24 wraps to 8, which
  // would look like a place inside the package.
  LeWrite<uint32_t>(ByteSpan(outside), 32 + 2 * 88 + 72, 0xFFFFFFF0);  // data of record 2

  struct Case {
    const char* what;
    std::optional<Bytes> staged;
    uint8_t result, problem, reset;
    uint32_t installed;
  } cases[] = {
      {"nothing staged", std::nullopt, 1, 0, 0, 0},
      {"not a package", Bytes(64, 0x5A), 1, 0, 0, 0},
      {"damaged record", damaged, 2, 1, 0, 0},
      {"item count beyond the manifest", tooMany, 2, 5, 0, 0},
      {"data outside the package", outside, 2, 2, 0, 0},
      {"good package", Package(items), 0, 0, 1, 0x6},
  };
  // The order of the cases matters. "Nothing staged" has to run before a package is put in place,
  // and the good one last, because the refused ones check that 0x30 is still absent.
  for (const auto& c : cases) {
    if (c.staged) Stage(*c.staged);
    Bytes resp;
    ASSERT_EQ(InstallUpdate(resp), 0u) << c.what;
    ConstByteSpan r(resp);
    EXPECT_EQ(LeGet16(r, 6), 24u) << c.what;
    // Bit n stands for record n. The good package gives 0x6, records 1 and 2: the staging record,
    // the absent 0x31 and the existing item 1 are passed over.
    EXPECT_EQ(LeGet32(r, 8), c.installed) << c.what;
    EXPECT_EQ(LeGet32(r, 12), 0u) << c.what;
    EXPECT_EQ(r[16], c.result) << c.what;
    EXPECT_EQ(r[17], c.problem) << c.what;
    EXPECT_EQ(r[18], c.reset) << c.what;
    if (c.result != 0) {
      EXPECT_FALSE(Item(0x30, 0)) << c.what << ": nothing is written from a refused package";
    }
  }
  EXPECT_EQ(Item(0x30, 0), fresh);
  EXPECT_EQ(Item(5, 0), replaced);
  EXPECT_FALSE(Item(0x31, 0));
  EXPECT_EQ(Item(1, 0), log);
  // What was installed is in the adapter's flash for the next run too.
  ASSERT_TRUE(host->Reload());
  EXPECT_EQ(Item(0x30, 0), fresh);
}

TEST_F(QrixChannelSim, OlderDriverCarriesInstallUpdateByItsOwnMethodOnly) {
  host->Adapter(adapter)->MissingMethods.insert("KRVN_HwDeviceAccess.QrixPtVb");
  // Both items use directive 0, so both are written and the mask below is 0x3.
  Stage(Package({{0, 0x30, 0, Bytes(16, 0x11)}, {0, 0x31, 0, Bytes(16, 0x22)}}));
  host->EnableRequestLog(true);

  Bytes resp;
  // Install type 5 is an arbitrary mark: finding it again at offset 16 of the logged request shows
  // that the method passes the field on.
  ASSERT_EQ(InstallUpdate(resp, 5), 0u);
  ConstByteSpan r(resp);
  EXPECT_EQ(LeGet16(r, 2), QRIX_NVM_INSTALL_UPDATE);
  EXPECT_EQ(LeGet32(r, 8), 0x3u);
  EXPECT_EQ(r[16], 0);
  EXPECT_EQ(r[18], 1);
  EXPECT_EQ(Item(0x31, 0), Bytes(16, 0x22));
  // QrixPt is present, yet never tried for this request.
  auto log = host->RequestLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Via, "InstallUpdate");
  EXPECT_EQ(log[0].Type, QRIX_NVM_INSTALL_UPDATE);
  EXPECT_EQ(LeGet32(ConstByteSpan(log[0].Bytes), 16), 5u);

  // The method's failure comes back as a firmware status.
  Fault("request=0xfff3 when=nth n=1 action=fw_error error_code=2 cmd_err=1");
  EXPECT_EQ(InstallUpdate(resp), 0x0F000002u);
  // The fault was set for one request only, so the next call gets through with the package still
  // staged.
  EXPECT_EQ(InstallUpdate(resp), 0u);
}

TEST_F(QrixChannelSim, FaultAddedWithTheToolReachesTheChannel) {
  ASSERT_EQ(SimTool("--dir " + host->Dir() + " fault add adapter=" + adapter +
                    " request=0xfff1 when=nth n=1 action=fw_error error_code=4"),
            0);
  // The tool is a separate process that changes the host's directory; the host in this process
  // sees the fault only after reading it again.
  ASSERT_TRUE(host->Reload());
  Bytes value;
  EXPECT_EQ(ReadBaseMac(value), 0x0F000004u);
  EXPECT_EQ(ReadBaseMac(value), 0u);
}

}  // namespace
#endif  // _WIN32
