// Firmware channel against a scripted driver: framing of the QrixPtVb buffer both ways, the
// fallbacks of an older driver, response checks, and driver out buffers that lie.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "output/log.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "tamsel_lib/hal/nic/inband/inband_messages.h"
#include "unit/hal/fake_driver.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What the scripted firmware hands back for one request. ToHost is matched to DMA entries by
// position, so an entry that sends data to the device still takes a slot, left empty, as in
// MultiDmaPlacesEveryEntry.
struct FirmwareAnswer {
  Bytes Response;
  std::vector<Bytes> ToHost;  // data of each direction-1 entry, by entry index
};

// Base fixture: one listed device whose driver calls land in a handler that decodes the in buffer
// into last, asks firmware for an answer, encodes it and lets damage spoil the bytes. A test
// scripts the exchange by replacing firmware or damage, or swaps driver.Handler to take over the
// whole driver call.
class QrixChannel : public ::testing::Test {
 protected:
  fake::Driver driver;
  // Declared after driver because it is given its address: members are built in this order and
  // destroyed in reverse, so driver outlives the installation.
  fake::Installed installed{&driver};
  TamselDevice* device = nullptr;
  fake::PtVbRequest last;  // what the driver last received over QrixPtVb
  // The firmware behind the fake driver; by default answers every request with success.
  std::function<FirmwareAnswer(const fake::PtVbRequest&)> firmware = [](const fake::PtVbRequest& r) {
    // Echoes the request's type in a 16-byte response, so tests that only care about the request
    // side need no script of their own.
    return FirmwareAnswer{fake::Response(r.Type(), 16), {}};
  };
  // Lets a test damage the out buffer after the firmware answered.
  std::function<void(Bytes&)> damage;

  void SetUp() override {
    // Starts from an empty list, which makes the device added below the first one;
    // LibraryEntryResolvesTheHandle counts on it having handle 1.
    TamselDeviceListReset();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = "KRVN Ethernet #1";
    // The list takes over the object and device is only a borrowed pointer, not to be used once
    // the list has been released.
    device = TamselDeviceListAdd(std::move(d));
    // firmware and damage are read through this on each call, not copied here, so a test can
    // replace them at any time after SetUp, even between two sends.
    driver.Handler = [this](const fake::Call& c, DriverValues& out) -> uint32_t {
      if (c.Method != "QrixPtVb") return DRIVER_METHOD_MISSING;
      last = fake::DecodeIn(fake::InBytes(c, "qrixptvb_in"));
      FirmwareAnswer a = firmware(last);
      Bytes ob = fake::EncodeOut(last, a.Response, a.ToHost);
      if (damage) damage(ob);
      // Taken after damage has run, so a shortened buffer is reported with its shortened length.
      // Length and bytes that disagree are scripted separately in DriverOutputFailures.
      out.push_back(DriverNumber("qrixptvb_out_length", ob.size()));
      out.push_back(DriverBytes("qrixptvb_out", ob));
      return 0;
    };
  }
  void TearDown() override {
    TamselDeviceListRelease();
  }

  // Builds a descriptor without DMA that points straight into req and resp, so both must outlive
  // it and must not be resized while it is in use. The lengths are cut to 16 bits, so buffers have
  // to stay below 65536 bytes.
  static NicQrixPassthrough Descriptor(uint32_t type, Bytes& req, Bytes& resp) {
    NicQrixPassthrough p{};
    p.QrixRequestType = type;
    p.RequestBuffer = req.data();
    p.RequestLength = static_cast<uint16_t>(req.size());
    p.ResponseBuffer = resp.data();
    p.ResponseLength = static_cast<uint16_t>(resp.size());
    p.DmaDirection = 1;
    return p;
  }
};

TEST_F(QrixChannel, FramesRequestAndDmaInTheDriverBuffer) {
  // The response buffer starts as 0xEE so that the zero expected at offset 24 can only come from
  // the channel clearing it. The scripted response is 24 bytes long, the buffer 32.
  Bytes req(40, 0), resp(32, 0xEE), data(8, 0);
  LePut16(req, 4, 0x1234);  // sender's seq_id is kept
  LePut32(req, 24, 0xCAFEF00D);
  firmware = [](const fake::PtVbRequest& r) {
    Bytes rsp = fake::Response(r.Type(), 24);
    LePut32(rsp, 8, 0x11223344);
    return FirmwareAnswer{rsp, {Bytes{1, 2, 3, 4, 5, 6, 7, 8}}};
  };
  // The header in req still has type 0 here; the 0xFFF1 seen by the firmware must therefore have
  // been written from the descriptor's type.
  NicQrixPassthrough p = Descriptor(QRIX_NVM_GET_VARIABLE, req, resp);
  p.DmaIndicationCount = 1;
  p.DmaBuffer = data.data();
  p.DmaLength = 8;
  p.DmaOffset = 16;
  p.DmaDirection = 1;
  ASSERT_EQ(QrixPassthrough(device, &p), 0u);

  EXPECT_EQ(last.Version, 1u);
  EXPECT_EQ(last.Reserved, 0u);
  EXPECT_EQ(last.Timeout, 12u);
  // An ASSERT, because Entries[0] is read below and must exist.
  ASSERT_EQ(last.Count, 1u);
  // The in buffer is a 28-byte header, then 12 bytes for each DMA entry, then host-to-device data,
  // then the request. With one entry and no such data the request starts at 40 and the total is
  // 80.
  EXPECT_EQ(last.RequestOffset, 28u + 12u);  // no host-to-device data before the request
  EXPECT_EQ(last.RequestLength, 40u);
  EXPECT_EQ(last.Total, 28u + 12u + 40u);
  // A direction-1 entry has nothing to send, so its data offset stays 0 while its length still
  // tells the driver how much to return.
  EXPECT_EQ(last.Entries[0].DataOffset, 0u);
  EXPECT_EQ(last.Entries[0].Length, 8u);
  EXPECT_EQ(last.Entries[0].DmaOffset, 16u);
  EXPECT_EQ(last.Entries[0].Direction, 1u);
  // The first 8 bytes are the command header: type, 0xFFFF, sequence id, 0xFFFF. The channel fills
  // in the type and both 0xFFFF fields, since req was zero there, and leaves the sequence id and
  // everything from offset 24 to the sender.
  EXPECT_EQ(LeGet16(last.Request, 0), 0xFFF1u);
  EXPECT_EQ(LeGet16(last.Request, 2), 0xFFFFu);
  EXPECT_EQ(LeGet16(last.Request, 4), 0x1234u);
  EXPECT_EQ(LeGet16(last.Request, 6), 0xFFFFu);
  EXPECT_EQ(LeGet32(last.Request, 24), 0xCAFEF00Du);

  EXPECT_EQ(data, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(LeGet32(resp, 8), 0x11223344u);
  // Only resp_len bytes come back; the rest of the caller's buffer is cleared, not stale.
  EXPECT_EQ(LeGet32(resp, 24), 0u);
  EXPECT_EQ(p.ResponseErrorCode, 0);
}

TEST_F(QrixChannel, HostToDeviceDataTravelsBeforeTheRequest) {
  Bytes req(40, 0), resp(16, 0), data = {9, 8, 7, 6, 5};
  // The last four arguments are the DMA offset field in the request (16), the direction (0, host
  // to device), the data and its length.
  ASSERT_EQ(QrixSendDma(device, QRIX_NVM_MODIFY, req.data(), 40, resp.data(), 16, 16, 0, data.data(), 5), 0u);
  ASSERT_EQ(last.Entries.size(), 1u);
  // The header and one entry take 28 + 12 = 40 bytes, so the five data bytes sit at 40 to 44, the
  // request follows unpadded at 45, and 45 + 40 gives the total of 85.
  EXPECT_EQ(last.Entries[0].DataOffset, 40u);
  EXPECT_EQ(last.Entries[0].Data, data);
  EXPECT_EQ(last.RequestOffset, 45u);
  EXPECT_EQ(last.Total, 85u);
}

// The in buffer is kept per device; a short exchange after a long one must carry exactly the
// bytes it would carry on a fresh device, nothing left from the earlier data or entries.
TEST_F(QrixChannel, ReusedInBufferCarriesNothingOfTheLastExchange) {
  Bytes small(24, 0), resp(16, 0);
  Bytes fresh;
  // inner is copied from the handler before the assignment replaces it, so the wrapper calls the
  // fixture's handler and not itself. It keeps the raw in buffer, which last holds only in decoded
  // form.
  driver.Handler = [&, inner = driver.Handler](const fake::Call& c, DriverValues& out) {
    fresh = fake::InBytes(c, "qrixptvb_in");
    return inner(c, out);
  };
  ASSERT_EQ(QrixSend(device, QRIX_FUNC_QCFG, small.data(), 24, resp.data(), 16, 0, nullptr, 0, nullptr), 0u);
  // Must be copied now, since fresh is overwritten by each later call.
  const Bytes expected = fresh;

  // The patterns 0xEE and 0xAA would show up in the last small request if bytes were left over.
  // The two long exchanges cover both directions, so an entry with data and an entry without are
  // both in the buffer's past.
  Bytes req(40, 0xEE), data(4096, 0xAA);
  ASSERT_EQ(QrixSendDma(device, QRIX_NVM_MODIFY, req.data(), 40, resp.data(), 16, 16, 0, data.data(), 4096), 0u);
  Bytes back(4096, 0);
  ASSERT_EQ(QrixSendDma(device, QRIX_NVM_READ, req.data(), 40, resp.data(), 16, 16, 1, back.data(), 4096), 0u);
  // Zeroes the request again, as the channel writes header fields into the caller's buffer and the
  // two small sends must start from the same bytes.
  small.assign(24, 0);
  ASSERT_EQ(QrixSend(device, QRIX_FUNC_QCFG, small.data(), 24, resp.data(), 16, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(fresh, expected);
}

TEST_F(QrixChannel, DriverTimeOutFollowsTheRequestType) {
  // 0x0016 and 0x0000 stand for the types without a special time and get the default of 12
  // seconds. The other rows each pin a type that needs longer.
  struct Case { uint16_t type; uint32_t seconds; } cases[] = {
      {0xFFF3, 150}, {0xFFEC, 150}, {0x00C3, 40}, {0x00D9, 180}, {0xFF15, 180},
      {0xFFFE, 60},  {0xFFFF, 60},  {0x0016, 12}, {0x0000, 12},
  };
  for (const auto& c : cases) {
    Bytes req(24, 0), resp(16, 0);
    NicQrixPassthrough p = Descriptor(c.type, req, resp);
    ASSERT_EQ(QrixPassthrough(device, &p), 0u);
    EXPECT_EQ(last.Timeout, c.seconds) << std::hex << c.type;
  }
}

TEST_F(QrixChannel, RefusedDescriptorsSendNothing) {
  Bytes req(24, 0), resp(16, 0), a(4), b(4);
  // This descriptor has room for one DMA buffer only, so a count of 2 is refused even though the
  // buffer and length given are valid; more entries go through QrixMultiDmaPassthrough.
  NicQrixPassthrough two = Descriptor(0x0016, req, resp);
  two.DmaIndicationCount = 2;
  two.DmaBuffer = a.data();
  two.DmaLength = 4;
  EXPECT_EQ(QrixPassthrough(device, &two), 0x0B000018u);
  NicQrixPassthrough noRequest = Descriptor(0x0016, req, resp);
  noRequest.RequestBuffer = nullptr;
  EXPECT_EQ(QrixPassthrough(device, &noRequest), 0x0B000018u);

  // QrixSendDma argument checks.
  EXPECT_EQ(QrixSendDma(device, 0xFFFD, req.data(), 24, resp.data(), 16, 16, 1, b.data(), 0), 0x18u);
  EXPECT_EQ(QrixSendDma(device, 0xFFFD, req.data(), 24, resp.data(), 16, 16, 2, b.data(), 4), 0x18u);
  EXPECT_EQ(QrixSendDma(device, 0xFFFD, req.data(), 24, resp.data(), 16, 16, 1, nullptr, 4), 0x31u);
  EXPECT_EQ(QrixSendDma(device, 0xFFFD, req.data(), 24, nullptr, 16, 16, 1, b.data(), 4), 0x31u);
  // QrixSend argument checks.
  DmaIndication dma{b.data(), 4, 16, 1};
  // Only one indication exists behind the pointer, so a count of 11 has to be refused before the
  // array is walked.
  EXPECT_EQ(QrixSend(device, 0xFFFD, req.data(), 24, resp.data(), 16, 0, &dma, 11, nullptr), 0x18u);
  EXPECT_EQ(QrixSend(device, 0xFFFD, req.data(), 24, resp.data(), 16, 0, nullptr, 1, nullptr), 0x31u);
  EXPECT_EQ(QrixSend(device, 0xFFFD, req.data(), 24, nullptr, 16, 0, nullptr, 0, nullptr), 0x31u);
  // Checks for no calls of any method, so a refusal may not even probe the driver first.
  EXPECT_TRUE(driver.Calls.empty());
}

TEST_F(QrixChannel, SendTakesTheTypeFromTheHeaderAndReportsErrorDetail) {
  Bytes req(24, 0), resp(16, 0);
  LePut16(req, 0, 0x0027);
  uint32_t detail = 99;
  // The type 0xFFFFFFFF tells QrixSend to read it from the first two bytes of the request, here
  // 0x0027.
  ASSERT_EQ(QrixSend(device, 0xFFFFFFFF, req.data(), 24, resp.data(), 16, 0, nullptr, 0, &detail), 0u);
  EXPECT_EQ(last.Type(), 0x0027);
  // detail was 99 before the call, so success has to write 0 and not leave the variable alone.
  EXPECT_EQ(detail, 0u);

  // The detail is the command-specific error if there is one, else the general code: error 2 with
  // cmd_err 27 gives 27, error 4 with cmd_err 0 gives 4.
  struct Case { uint16_t errorCode; uint8_t cmdErr; uint32_t detail; } cases[] = {{2, 27, 27}, {4, 0, 4}};
  for (const auto& c : cases) {
    firmware = [&](const fake::PtVbRequest& r) {
      return FirmwareAnswer{fake::Response(r.Type(), 16, c.errorCode, c.cmdErr), {}};
    };
    EXPECT_NE(QrixSend(device, 0x0017, req.data(), 24, resp.data(), 16, 0, nullptr, 0, &detail), 0u);
    EXPECT_EQ(detail, c.detail);
  }
}

TEST_F(QrixChannel, FailedResponseBecomesFirmwareStatus) {
  struct Case { uint16_t type, errorCode; uint8_t cmdErr; uint16_t respLen; uint32_t status; } cases[] = {
      {0x0017, 2, 25, 16, 0x0F000002},  // cmd_err outside the request's known set
      {0x0017, 2, 27, 16, 0x0F0F001B},
      {0x0016, 0x8001, 0, 16, 0x0F000001},
      {0x0016, 0xFFFF, 0, 8, 0x0F00FFFF},  // short error response: no detail, still translated
  };
  for (const auto& c : cases) {
    // The lambda holds c by reference, so it is valid for this pass only and is set anew in each
    // one.
    firmware = [&](const fake::PtVbRequest& r) {
      return FirmwareAnswer{fake::Response(r.Type(), c.respLen, c.errorCode, c.cmdErr), {}};
    };
    Bytes req(24, 0), resp(16, 0);
    NicQrixPassthrough p = Descriptor(c.type, req, resp);
    EXPECT_EQ(QrixPassthrough(device, &p), c.status) << std::hex << c.type << " " << c.errorCode;
    // The descriptor gets the firmware's raw code whatever the returned status became: 0x8001 is
    // returned as 0x0F000001 but stays 0x8001 here.
    EXPECT_EQ(p.ResponseErrorCode, c.errorCode);
  }
}

// Out buffers a faulty driver could hand back. None may be read outside its bytes.
TEST_F(QrixChannel, MalformedOutBuffersAreRefused) {
  // Each row spoils one field of a good out buffer. The little-endian fields used are the entry
  // count at 12, the response offset at 16, and the first entry's data offset at 28 and length at
  // 32. The huge values catch 32-bit sums that wrap: 0xFFFFFFFF entries of 12 bytes plus the
  // 28-byte header come to just 16. Status 12 or 13 means a bad response, 15 a bad DMA entry.
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    uint32_t status;
  } cases[] = {
      {"response offset inside the entry table", [](Bytes& ob) { LePut32(ob, 16, 28); }, 12},
      {"response offset past the end", [](Bytes& ob) { LePut32(ob, 16, ob.size() + 1); }, 13},
      {"response offset at the very end", [](Bytes& ob) { LePut32(ob, 16, ob.size()); }, 13},
      {"fewer than 8 bytes of response", [](Bytes& ob) { ob.resize(ob.size() - 16 + 7); }, 13},
      {"out buffer cut inside its header", [](Bytes& ob) { ob.resize(18); }, 13},
      {"DMA entry data past the end", [](Bytes& ob) { LePut32(ob, 28, ob.size() - 2); }, 15},
      {"DMA entry length past the end", [](Bytes& ob) { LePut32(ob, 32, 0xFFFFFFF0u); }, 15},
      {"entry table longer than the buffer", [](Bytes& ob) { LePut32(ob, 12, 0xFFFFFFFFu); }, 15},
  };
  for (const auto& c : cases) {
    damage = c.damage;
    // One 8-byte entry makes the table cover bytes 28 to 39, which is why a response offset of 28
    // lies inside it.
    Bytes req(40, 0), resp(16, 0), data(8, 0);
    EXPECT_EQ(QrixSendDma(device, QRIX_NVM_READ, req.data(), 40, resp.data(), 16, 16, 1, data.data(), 8), c.status)
        << c.what;
  }
}

TEST_F(QrixChannel, DriverOutputFailures) {
  // answer stands in for the whole driver call: it fills the output values and returns the
  // method's status. A failing method gives 7 whatever its own code was, here 5.
  struct Case {
    const char* what;
    std::function<uint32_t(DriverValues&)> answer;
    uint32_t status;
  } cases[] = {
      {"method failed", [](DriverValues&) { return 5u; }, 7},
      {"no out length", [](DriverValues& o) { o.push_back(DriverBytes("qrixptvb_out", Bytes(64))); return 0u; }, 8},
      {"empty output",
       [](DriverValues& o) {
         // A length that is present but zero gives 9, apart from the 8 for a length that is
         // absent.
         o.push_back(DriverNumber("qrixptvb_out_length", 0));
         o.push_back(DriverBytes("qrixptvb_out", {}));
         return 0u;
       },
       9},
      {"length longer than the bytes",
       [](DriverValues& o) {
         // Claims 4096 bytes but delivers 64. Trusting the length would read past the end, so both
         // must agree before the buffer is parsed.
         o.push_back(DriverNumber("qrixptvb_out_length", 4096));
         o.push_back(DriverBytes("qrixptvb_out", Bytes(64)));
         return 0u;
       },
       11},
      {"no out bytes", [](DriverValues& o) { o.push_back(DriverNumber("qrixptvb_out_length", 64)); return 0u; }, 11},
  };
  for (const auto& c : cases) {
    driver.Handler = [&](const fake::Call&, DriverValues& out) { return c.answer(out); };
    Bytes req(24, 0), resp(16, 0xAA);
    // The response buffer held an error from earlier use; it must not turn into a firmware status.
    LePut16(resp, 0, 2);
    EXPECT_EQ(QrixSend(device, 0x0016, req.data(), 24, resp.data(), 16, 0, nullptr, 0, nullptr), c.status) << c.what;
  }
}

TEST_F(QrixChannel, BuffersAboveTheDriverLimitAreRefused) {
  Bytes req(24, 0), resp(16, 0), data(1);
  // The length claims 1 GiB over a single byte of storage, so a copy made before the size check
  // would run off the buffer.
  DmaIndication huge{data.data(), 0x40000000u, 16, 1};  // never touched: refused before any copy
  EXPECT_EQ(QrixSend(device, 0xFFFD, req.data(), 24, resp.data(), 16, 0, &huge, 1, nullptr), 3u);
  EXPECT_EQ(driver.CountOf("QrixPtVb"), 0u);
  Bytes shortReq(12, 0);
  // The 16 expected here is a status code, not the response length passed in the same call; the
  // request has only 12 bytes.
  EXPECT_EQ(QrixSend(device, 0x0016, shortReq.data(), 12, resp.data(), 16, 0, nullptr, 0, nullptr), 16u);
}

// ---- Older drivers ----------------------------------------------------------------------------

class QrixOlderDriver : public QrixChannel {
 protected:
  void SetUp() override {
    // The base adds the device and installs its own handler, so it has to run before the handler
    // is replaced below.
    QrixChannel::SetUp();
    // Marks the method as absent from the driver, which pushes the channel on to its fallbacks.
    // The attempt is still counted, as RequestWithoutDmaGoesThroughQrixPt shows.
    driver.Missing.insert("KRVN_HwDeviceAccess.QrixPtVb");
    driver.Handler = [this](const fake::Call& c, DriverValues& out) -> uint32_t {
      if (c.Method == "QrixPt") {
        // QrixPt uses the same name, hw_msg, for the request going in and the response coming out.
        // The marker at offset 8 lets a test tell this response from one the channel builds
        // itself.
        Bytes msg = fake::InBytes(c, "hw_msg");
        Bytes rsp = fake::Response(static_cast<uint16_t>(LeGet16(msg, 0)), 24);
        LePut32(rsp, 8, 0xA5A5A5A5);
        out.push_back(DriverNumber("msg_length", rsp.size()));
        out.push_back(DriverBytes("hw_msg", rsp));
        return 0;
      }
      if (c.Method == "Read") {
        // Returns exactly as many bytes as were asked for, so a wrongly decoded length shows in
        // the caller's data.
        Bytes data(fake::InNumber(c, "length"), 0x5A);
        out.push_back(DriverBytes("buffer", data));
        return 0;
      }
      if (c.Method == "InstallUpdate") {
        out.push_back(DriverNumber("result", 0));
        out.push_back(DriverNumber("problem_item", 3));
        out.push_back(DriverNumber("reset_required", 1));
        out.push_back(DriverNumber("installed_items_0", 0x81));
        out.push_back(DriverNumber("installed_items_1", 0x2));
        return 0;
      }
      // Fails with 6, so that the channel goes on to ask GetNvmLastError for a better reason.
      if (c.Method == "FlushNvm") return 6;
      if (c.Method == "GetNvmLastError") {
        out.push_back(DriverNumber("ErrorCode", nvmLastError));
        return 0;
      }
      return DRIVER_METHOD_MISSING;
    };
  }
  // Read by the handler at each call, so a test can change the driver's last error between two
  // sends.
  uint32_t nvmLastError = 0x2D;
};

TEST_F(QrixOlderDriver, RequestWithoutDmaGoesThroughQrixPt) {
  Bytes req(24, 0), resp(24, 0);
  // Without DMA the whole message fits the older method, and its 24-byte response comes back as it
  // is.
  ASSERT_EQ(QrixSend(device, 0x0016, req.data(), 24, resp.data(), 24, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(LeGet32(resp, 8), 0xA5A5A5A5u);
  EXPECT_EQ(driver.CountOf("QrixPt"), 1u);
  // The driver is not asked again for a method it lacks.
  ASSERT_EQ(QrixSend(device, 0x0016, req.data(), 24, resp.data(), 24, 0, nullptr, 0, nullptr), 0u);
  // Still 1 after two sends: the missing method was tried once and its absence remembered.
  EXPECT_EQ(driver.CountOf("QrixPtVb"), 1u);
}

TEST_F(QrixOlderDriver, RequestWithDmaGoesToItsOwnMethod) {
  Bytes req(40, 0), resp(16, 0), data(12, 0);
  // QrixPt has no place for DMA data, so the channel takes these fields out of the request and
  // passes them as named arguments of the Read method. Distinct values (7, 64, 12) would reveal a
  // swap.
  LePut16(req, 24, 7);   // dir index
  LePut32(req, 28, 64);  // offset
  LePut32(req, 32, 12);  // length
  ASSERT_EQ(QrixSendDma(device, QRIX_NVM_READ, req.data(), 40, resp.data(), 16, 16, 1, data.data(), 12), 0u);
  EXPECT_EQ(driver.CountOf("QrixPt"), 0u);
  const fake::Call& read = driver.Calls.back();
  EXPECT_EQ(read.Class, "KRVN_NVRAMAccess");
  EXPECT_EQ(fake::InNumber(read, "dir_index"), 7u);
  EXPECT_EQ(fake::InNumber(read, "offset"), 64u);
  EXPECT_EQ(fake::InNumber(read, "length"), 12u);
  EXPECT_EQ(data, Bytes(12, 0x5A));
  // Read returns data but no QRIX response, so the channel has to write the header itself: error
  // code 0 at offset 0 and the request type, 0xFFFD, at offset 2.
  EXPECT_EQ(LeGet16(resp, 0), 0u);
  EXPECT_EQ(LeGet16(resp, 2), 0xFFFDu);
}

TEST_F(QrixOlderDriver, InstallUpdateAlwaysUsesItsOwnMethod) {
  Bytes req(24, 0), resp(24, 0);
  LePut32(req, 16, 5);
  // This driver does answer QrixPt, and the request has no DMA, so only the request type can send
  // it to InstallUpdate.
  ASSERT_EQ(QrixSend(device, QRIX_NVM_INSTALL_UPDATE, req.data(), 24, resp.data(), 24, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(driver.CountOf("QrixPt"), 0u);
  EXPECT_EQ(fake::InNumber(driver.Calls.back(), "install_type"), 5u);
  // The separate output values are packed into the response layout: the two installed_items words
  // at 8 and 12, problem_item at 17 and reset_required at 18.
  EXPECT_EQ(LeGet32(resp, 8), 0x81u);
  EXPECT_EQ(LeGet32(resp, 12), 0x2u);
  EXPECT_EQ(LeGet8(resp, 17), 3u);
  EXPECT_EQ(LeGet8(resp, 18), 1u);
}

TEST_F(QrixOlderDriver, FailedMethodReportsTheDriversLastNvmError) {
  // With both general methods gone, only a request's own method is left to carry it.
  driver.Missing.insert("KRVN_HwDeviceAccess.QrixPt");
  Bytes req(16, 0), resp(16, 0);
  // The last NVM error replaces the method's status in the low bits: 0x0F000000 + 0x2D, where
  // FlushNvm itself returned 6.
  EXPECT_EQ(QrixSend(device, QRIX_NVM_FLUSH, req.data(), 16, resp.data(), 16, 0, nullptr, 0, nullptr), 0x0F00002Du);
  nvmLastError = 0;  // no last error: the method's own status stands
  EXPECT_EQ(QrixSend(device, QRIX_NVM_FLUSH, req.data(), 16, resp.data(), 16, 0, nullptr, 0, nullptr), 0x0F000006u);
  // No method of its own at all.
  EXPECT_EQ(QrixSend(device, 0x0027, req.data(), 16, resp.data(), 16, 0, nullptr, 0, nullptr), 0x0F0000FFu);
}

TEST_F(QrixChannel, CoredumpRetrievalAlwaysUsesTheDriversOwnMethod) {
  driver.Handler = [](const fake::Call& c, DriverValues& out) -> uint32_t {
    // QrixPtVb is not marked missing here; a channel that tried it first would get 7 and add a
    // second entry to driver.Calls, which must hold exactly one.
    if (c.Method != "CoredumpRetrieve") return 7;
    out.push_back(DriverNumber("flags", 1));
    out.push_back(DriverNumber("length", 6));
    out.push_back(DriverBytes("buffer", Bytes{1, 2, 3, 4, 5, 6}));
    return 0;
  };
  Bytes req(56, 0), resp(16, 0), data(64, 0);
  LePut16(req, 32, 0x0A);  // component id
  LePut16(req, 34, 0x0B);  // segment id
  LePut32(req, 48, 3);     // sequence number
  ASSERT_EQ(QrixSendDma(device, QRIX_DBG_COREDUMP_RETRIEVE, req.data(), 56, resp.data(), 16, 16, 1, data.data(), 64),
            0u);
  ASSERT_EQ(driver.Calls.size(), 1u);
  EXPECT_EQ(driver.Calls[0].Class, "KRVN_FwCoredump");
  EXPECT_EQ(fake::InNumber(driver.Calls[0], "component_id"), 0x0Au);
  EXPECT_EQ(fake::InNumber(driver.Calls[0], "segment_id"), 0x0Bu);
  EXPECT_EQ(fake::InNumber(driver.Calls[0], "seq_num"), 3u);
  // As with Read, the response is built from the method's values: flags at offset 8 and the
  // returned length at 10.
  EXPECT_EQ(LeGet8(resp, 8), 1u);
  EXPECT_EQ(LeGet16(resp, 10), 6u);
  // Only the 6 bytes the driver reported are copied into the 64-byte buffer, so the seventh keeps
  // its zero.
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 7), (Bytes{1, 2, 3, 4, 5, 6, 0}));
}

// ---- Multi-DMA, mailbox route, library entry --------------------------------------------------

TEST_F(QrixChannel, MultiDmaPlacesEveryEntry) {
  Bytes req(40, 0), resp(16, 0), pdiRequest = {1, 2, 3, 4, 5, 6, 7, 8}, pdiResponse(32, 0);
  firmware = [](const fake::PtVbRequest& r) {
    // Entry 0 sends data to the device and gets an empty slot, so the 32 bytes belong to entry 1.
    return FirmwareAnswer{fake::Response(r.Type(), 16), {{}, Bytes(32, 0x77)}};
  };
  // The fields are buffer, length, offset field in the request, and direction. Mixing directions
  // checks that only the direction-0 entry adds bytes ahead of the request.
  NicQrixMultiDmaEntry entries[2] = {{pdiRequest.data(), 8, 16, 0}, {pdiResponse.data(), 32, 24, 1}};
  NicQrixMultiDmaPassthrough p{};
  p.QrixRequestType = QRIX_DBG_PTRACE;
  p.RequestBuffer = req.data();
  p.RequestLength = 40;
  p.ResponseBuffer = resp.data();
  p.ResponseLength = 16;
  p.DmaIndicationCount = 2;
  p.PtrDmaIndications = entries;
  ASSERT_EQ(QrixMultiDmaPassthrough(device, &p), 0u);
  ASSERT_EQ(last.Entries.size(), 2u);
  // Two entries take 24 bytes, so the data starts at 52 and its 8 bytes push the request to 60.
  EXPECT_EQ(last.Entries[0].DataOffset, 28u + 24u);
  EXPECT_EQ(last.Entries[0].Data, pdiRequest);
  EXPECT_EQ(last.Entries[1].DataOffset, 0u);
  EXPECT_EQ(last.Entries[1].DmaOffset, 24u);
  EXPECT_EQ(last.RequestOffset, 28u + 24u + 8u);
  EXPECT_EQ(pdiResponse, Bytes(32, 0x77));

  firmware = [](const fake::PtVbRequest& r) { return FirmwareAnswer{fake::Response(r.Type(), 16, 3, 0), {}}; };
  EXPECT_EQ(QrixMultiDmaPassthrough(device, &p), 0x0F000003u);
  EXPECT_EQ(p.ResponseErrorCode, 3);
}

TEST_F(QrixChannel, MailboxCarriesAllButDriverOnlyRequestsOfItsDeviceOnly) {
  auto second = std::make_unique<TamselDevice>();
  second->InterfaceName = "KRVN Ethernet #2";
  TamselDevice* other = TamselDeviceListAdd(std::move(second));
  QrixSetMailboxActive(device, true);
  Bytes req(40, 0), resp(16, 0);
  EXPECT_EQ(QrixSend(device, QRIX_NVM_GET_VARIABLE, req.data(), 40, resp.data(), 16, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(driver.CountOf("QrixPtVb"), 1u);
  // This driver has no mailbox registers: the request goes to them, never to QrixPtVb.
  EXPECT_EQ(QrixSend(device, QRIX_FUNC_QCFG, req.data(), 24, resp.data(), 16, 0, nullptr, 0, nullptr),
            TAMSEL_STATUS_MBX_NOT_RESPONDING);
  EXPECT_EQ(driver.CountOf("QrixPtVb"), 1u);
  EXPECT_GT(driver.CountOf("ReadReg32"), 0u);
  // The next adapter of the same run still goes through its driver.
  EXPECT_EQ(QrixSend(other, QRIX_FUNC_QCFG, req.data(), 24, resp.data(), 16, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(driver.CountOf("QrixPtVb"), 2u);
}

TEST_F(QrixChannel, LibraryEntryResolvesTheHandle) {
  Bytes req(24, 0), resp(16, 0);
  NicQrixPassthrough p = Descriptor(0x0016, req, resp);
  // Handles count from 1, so with a single device both 0 and 2 are out of range.
  uint32_t handle = 1;
  EXPECT_EQ(TamselNicQrixPassthrough(&handle, &p), 0u);
  EXPECT_EQ(TamselNicQrixPassthrough(nullptr, &p), 0x30u);
  handle = 2;
  EXPECT_EQ(TamselNicQrixPassthrough(&handle, &p), 0x30u);
  handle = 0;
  EXPECT_EQ(TamselNicQrixPassthrough(&handle, &p), 0x30u);
  handle = 1;
  device->ProductFamily = 7;
  // The handle resolves, but the device's product family is not one this entry accepts, which has
  // its own status.
  EXPECT_EQ(TamselNicQrixPassthrough(&handle, &p), 0x12u);
  // With no list, the result is 0x0B even for a handle that worked before. TearDown releases the
  // list again, so a second release has to be harmless.
  TamselDeviceListRelease();
  EXPECT_EQ(TamselNicQrixPassthrough(&handle, &p), 0x0Bu);
}

// ---- Interface handshake ----------------------------------------------------------------------

TEST_F(QrixChannel, HandshakeFillsTheChannelState) {
  // Both are captured by reference below, so changing them later changes the next handshake's
  // answer without a new script.
  uint16_t maxRequest = 512;
  uint8_t major = 1;
  firmware = [&](const fake::PtVbRequest& r) {
    Bytes rsp = fake::Response(r.Type(), 192);
    // Returns the sequence number of the request, which the channel raises with each handshake.
    LePut16(rsp, 4, LeGet16(r.Request, 4));
    rsp[8] = major; rsp[9] = 12; rsp[10] = 4;
    rsp[12] = 230; rsp[13] = 2; rsp[14] = 17; rsp[15] = 9;
    LePut32(rsp, 24, 0x4 | 0x8 | 0x10 | 0x100);
    LePut16(rsp, 118, maxRequest);
    return FirmwareAnswer{rsp, {}};
  };
  uint8_t copy[192] = {};
  ASSERT_EQ(QrixInterfaceHandshake(device, copy), 0u);
  EXPECT_EQ(LeGet16(last.Request, 0), 0u);
  EXPECT_EQ(LeGet16(last.Request, 4), 0u);
  EXPECT_EQ(last.Request[16], 1);
  EXPECT_EQ(last.Request[17], 10);
  EXPECT_EQ(last.Request[18], 3);
  EXPECT_EQ(last.RequestLength, 24u);
  EXPECT_TRUE(device->Channel.HandshakeDone);
  EXPECT_EQ(device->Channel.InterfaceVersion, 0x010C04u);
  EXPECT_EQ(device->Channel.FirmwareVersion, 0xE6021109u);
  EXPECT_EQ(device->Channel.MaxRequestLength, 512);
  EXPECT_EQ(device->Channel.CapabilityFlags, QRIX_CAP_SHORT_COMMAND | QRIX_CAP_ZELL_MAILBOX);
  // The capability word is kept unchanged beside the flags derived from it: 0x4 + 0x8 + 0x10 +
  // 0x100 = 0x11C.
  EXPECT_EQ(device->DevCapsCfg, 0x11Cu);
  EXPECT_EQ(copy[12], 230);

  // The next handshake carries the next sequence number.
  maxRequest = 96;  // below the 128 the handshake starts from: refused, but kept
  EXPECT_EQ(QrixInterfaceHandshake(device, nullptr), 0x18u);
  EXPECT_EQ(LeGet16(last.Request, 4), 1u);
  EXPECT_EQ(device->Channel.MaxRequestLength, 96);
  // The first handshake had set this to true, so a refused one has to clear it.
  EXPECT_FALSE(device->Channel.HandshakeDone);

  major = 2;
  EXPECT_EQ(QrixInterfaceHandshake(device, nullptr), 0x18u);
  // The number goes on from 1 to 2 although the handshake before was refused.
  EXPECT_EQ(LeGet16(last.Request, 4), 2u);
}

TEST_F(QrixChannel, FailedHandshakeKeepsTheFirmwareStatus) {
  firmware = [](const fake::PtVbRequest& r) { return FirmwareAnswer{fake::Response(r.Type(), 16, 0xFFFF, 0), {}}; };
  // The firmware's own failure is passed on as 0x0F00FFFF, unlike the 0x18 for an answer that
  // arrives but is not acceptable.
  EXPECT_EQ(QrixInterfaceHandshake(device, nullptr), 0x0F00FFFFu);
  EXPECT_EQ(device->Channel.FirmwareVersion, 0u);
  EXPECT_FALSE(device->Channel.HandshakeDone);
}

// ---- Traces ------------------------------------------------------------------------------------

std::vector<std::string>* gTraceLines = nullptr;
// The logger takes a plain function pointer, which cannot carry a fixture, so the lines go through
// gTraceLines. Text beyond 511 characters is cut off, and nothing is kept while no fixture has set
// the pointer.
void CaptureTrace(LIB_LOGGER*, const char* format, va_list args) {
  char line[512];
  std::vsnprintf(line, sizeof line, format, args);
  if (gTraceLines) gTraceLines->push_back(line);
}

// Redirects the general logger's debug output into lines for the length of one test.
class QrixTraces : public QrixChannel {
 protected:
  std::vector<std::string> lines;
  LibLineOp saved = nullptr;
  void SetUp() override {
    QrixChannel::SetUp();
    saved = LibGetLogger(LIB_LOGGER_GENERAL)->Debug;
    LibGetLogger(LIB_LOGGER_GENERAL)->Debug = CaptureTrace;
    gTraceLines = &lines;
  }
  void TearDown() override {
    // The logger outlives the fixture, so its function must be put back and the global cleared
    // before lines is destroyed; otherwise a later trace would write into a dead vector.
    LibGetLogger(LIB_LOGGER_GENERAL)->Debug = saved;
    gTraceLines = nullptr;
    QrixChannel::TearDown();
  }
  // Compares whole lines, so wording, number format and a trailing newline all count.
  bool Traced(const std::string& text) const {
    for (const auto& l : lines)
      if (l == text) return true;
    return false;
  }
};

TEST_F(QrixTraces, ExchangeAndErrorTraces) {
  // 0x8001 is printed in hex in some traces and in decimal, 32769, in another; the status trace
  // shows its translation, 0f000001.
  firmware = [](const fake::PtVbRequest& r) { return FirmwareAnswer{fake::Response(r.Type(), 16, 0x8001, 0), {}}; };
  Bytes req(24, 0), resp(16, 0), data(4);
  // Appears as the SID field, 0x7, in the header trace.
  LePut16(req, 4, 7);
  EXPECT_EQ(QrixSend(device, 0x0016, req.data(), 24, resp.data(), 16, 0, nullptr, 0, nullptr), 0x0F000001u);
  EXPECT_TRUE(Traced("Command Header Frame [RT : CR : SID : TID ] : [0x16 : 0xFFFF : 0x7 : 0xFFFF]"));
  EXPECT_TRUE(Traced("Sending QRIX type 0x16 and NumInds 0 to FW through WMI"));
  EXPECT_TRUE(Traced("**** QRIX Request(REQ = 0016) failed : Error Code = 00008001, Sub Error Code = 00000000 ****"));
  EXPECT_TRUE(Traced("**** Default : Command Error code : 00008001 ****"));
  EXPECT_TRUE(Traced("**** Returned error code : 0f000001 ****"));
  EXPECT_TRUE(Traced("QRIX Resp error code : 32769"));
  // The zero length is refused, yet the call must still leave a trace of the command and length;
  // this line ends in a newline, unlike those above.
  EXPECT_EQ(QrixSendDma(device, 0xFFFD, req.data(), 24, resp.data(), 16, 16, 1, data.data(), 0), 0x18u);
  EXPECT_TRUE(Traced("QRIX cmd:0xfffd, DMA len:0\n"));
}

}  // namespace
