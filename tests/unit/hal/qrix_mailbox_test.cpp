// The register mailbox against the simulated adapter's mailbox: requests go word by word into
// BAR0 and come back through CTRL/DATA. Time runs on the virtual clock, so the time-outs end at
// once in real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_mailbox.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tamsel_lib/platform/host.h"

namespace {

using Bytes = std::vector<uint8_t>;

class QrixMailbox : public ::testing::Test {
 protected:
  std::unique_ptr<sim::SimTestHost> host;
  TamselDevice* device = nullptr;
  std::string adapter;

  void SetUp() override {
    host = std::make_unique<sim::SimTestHost>("default");
    ASSERT_TRUE(host->Ok()) << host->Error();
    host->UseVirtualClock(true);
    Use(6);
  }
  void TearDown() override {
    TamselDeviceListRelease();
    host.reset();
  }

  // Talks to the first adapter of that chip generation, over the mailbox.
  void Use(uint32_t generation) {
    TamselDeviceListReset();
    for (const auto& name : host->AdapterNames())
      if (host->Adapter(name)->Generation == generation) {
        adapter = name;
        auto d = std::make_unique<TamselDevice>();
        d->InterfaceName = host->InstanceNames(name).at(0);
        d->ChipGeneration = generation;
        d->Channel.Transport = QrixTransport::RegisterMailbox;
        device = TamselDeviceListAdd(std::move(d));
        return;
      }
    FAIL() << "no adapter of generation " << generation;
  }

  void Set(const char* column, uint64_t value) {
    host->Adapter(adapter)->Tables["mailbox"].Set(0, column, value);
    ASSERT_TRUE(host->Save());
  }
  void Fault(const std::string& what) { ASSERT_TRUE(host->AddFault("adapter=" + adapter + " " + what)) << what; }

  uint32_t Send(Bytes& req, Bytes& resp, Bytes* dma = nullptr, uint16_t direction = 1, uint16_t dmaOffset = 16) {
    NicQrixPassthrough p{};
    p.QrixRequestType = LeGet16(ConstByteSpan(req), 0);
    p.RequestBuffer = req.data();
    p.RequestLength = static_cast<uint16_t>(req.size());
    p.ResponseBuffer = resp.data();
    p.ResponseLength = static_cast<uint16_t>(resp.size());
    p.DmaDirection = direction;
    if (dma) {
      p.DmaIndicationCount = 1;
      p.DmaBuffer = dma->data();
      p.DmaLength = static_cast<uint32_t>(dma->size());
      p.DmaOffset = dmaOffset;
    }
    return QrixPassthrough(device, &p);
  }
  uint32_t SendOverDriver(Bytes& req, Bytes& resp, Bytes* dma = nullptr) {
    device->Channel.Transport = QrixTransport::Automatic;
    const uint32_t st = Send(req, resp, dma);
    device->Channel.Transport = QrixTransport::RegisterMailbox;
    return st;
  }

  static Bytes Request(uint16_t type, size_t length) {
    Bytes r(length, 0);
    LeWrite<uint16_t>(ByteSpan(r), 0, type);
    if (type == QRIX_FUNC_QCFG) LeWrite<uint16_t>(ByteSpan(r), 16, 0xFFFF);  // the function itself
    return r;
  }
  // A raw flash read of `length` bytes from NVM address 0.
  static Bytes RawDump(uint32_t length) {
    Bytes r = Request(QRIX_NVM_RAW_DUMP, 40);
    LeWrite<uint32_t>(ByteSpan(r), 28, length);
    return r;
  }
  std::vector<sim::SimLoggedRequest> Logged(const char* via) {
    std::vector<sim::SimLoggedRequest> out;
    for (auto& r : host->RequestLog())
      if (r.Via == via) out.push_back(r);
    return out;
  }
};

// The same requests over the mailbox and over the driver give the same answers, on every chip
// generation's mailbox address, with and without token mode; the firmware sees the mailbox's
// target id, and in token mode a fresh token in resp_addr each time.
TEST_F(QrixMailbox, RequestsRoundTripLikeTheDriverPassthrough) {
  for (uint32_t generation : {6u, 5u, 4u, 3u}) {
    for (bool token : {false, true}) {
      SCOPED_TRACE(testing::Message() << "generation " << generation << " token " << token);
      Use(generation);
      Set("token", token);
      host->EnableRequestLog(true);
      host->ClearRequestLog();

      Bytes req = Request(QRIX_FUNC_QCFG, 24), viaMailbox(176, 0), viaDriver(176, 0);
          ASSERT_EQ(0u, Send(req, viaMailbox));
      Bytes again = req;
      ASSERT_EQ(0u, SendOverDriver(again, viaDriver));
      EXPECT_EQ(viaDriver, viaMailbox);

      // 9000 bytes of flash come in three DMA blocks, at the running position.
      Bytes dump = RawDump(9000), mailboxData(9000, 0), driverData(9000, 0), r1(16, 0), r2(16, 0);
      ASSERT_EQ(0u, Send(dump, r1, &mailboxData));
      Bytes dump2 = RawDump(9000);
      ASSERT_EQ(0u, SendOverDriver(dump2, r2, &driverData));
      EXPECT_EQ(driverData, mailboxData);
      EXPECT_NE(Bytes(9000, 0), mailboxData);

      auto logged = Logged("USHI");
      ASSERT_EQ(2u, logged.size());
      EXPECT_EQ(QRIX_TARGET_ID_MAILBOX, LeGet16(ConstByteSpan(logged[0].Bytes), 6));
      const uint32_t t0 = LeGet32(ConstByteSpan(logged[0].Bytes), 8), t1 = LeGet32(ConstByteSpan(logged[1].Bytes), 8);
      if (token) {
        EXPECT_NE(0u, t0);
        EXPECT_NE(t0, t1);
        EXPECT_EQ(t1, LeGet32(ConstByteSpan(logged[1].Bytes), 16)) << "the token repeats in the DMA address field";
      } else {
        EXPECT_EQ(0u, t0);
      }
    }
  }
}

// A request whose length is not a multiple of four goes as whole words, padded with zeros; host
// data of an odd length too.
TEST_F(QrixMailbox, OddLengthsArePaddedToWholeWords) {
  host->EnableRequestLog(true);
  Bytes req = Request(QRIX_FUNC_QCFG, 30), resp(176, 0);
  for (size_t i = 18; i < 30; ++i) req[i] = uint8_t(0xA0 + i);
  ASSERT_EQ(0u, Send(req, resp));
  auto logged = Logged("USHI");
  ASSERT_EQ(1u, logged.size());
  ASSERT_EQ(32u, logged[0].Bytes.size());
  EXPECT_TRUE(std::equal(req.begin() + 16, req.end(), logged[0].Bytes.begin() + 16));
  EXPECT_EQ(0, logged[0].Bytes[30]);
  EXPECT_EQ(0, logged[0].Bytes[31]);

  // 30 bytes of host data written to the flash over the mailbox.
  Bytes write = Request(QRIX_NVM_RAW_WRITE_BLK, 40), data(30, 0), wresp(16, 0);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(0x11 * (i + 1));
  LeWrite<uint32_t>(ByteSpan(write), 24, 0x3000);
  LeWrite<uint32_t>(ByteSpan(write), 28, 30);
  ASSERT_EQ(0u, Send(write, wresp, &data, 0));
  ASSERT_TRUE(host->Reload());
  const Bytes& nvm = host->Host().Nvm(*host->Adapter(adapter));
  EXPECT_TRUE(std::equal(data.begin(), data.end(), nvm.begin() + 0x3000));
}

// A response longer than the response buffer is cut to it; the exchange still succeeds.
TEST_F(QrixMailbox, LongResponseIsCutToTheBuffer) {
  Bytes req = Request(QRIX_FUNC_QCFG, 24), full(176, 0), cut(20, 0);
  ASSERT_EQ(0u, Send(req, full));
  Bytes again = req;
  ASSERT_EQ(0u, Send(again, cut));
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), full.begin()));
}

// Every refusal and time-out of the mailbox, with its status and the state it stopped in.
TEST_F(QrixMailbox, RefusalsAndTimeOuts) {
  struct Case {
    const char* name;
    const char* fault;       // for the request below
    const char* setting;     // mailbox table column set to `value`
    uint64_t value;
    uint16_t type;
    bool dump;               // a raw dump with a DMA buffer of 4 KiB
    uint32_t status;
  };
  const Case cases[] = {
      {"oversize DMA block", "action=mbx_oversize", nullptr, 0, QRIX_NVM_RAW_DUMP, true,
       TAMSEL_STATUS_MBX_DMA_TOO_LONG},
      {"token mismatch, other type", "action=mbx_token", "token", 1, QRIX_FUNC_QCFG, false, TAMSEL_STATUS_MBX_BUSY},
      {"token mismatch on 0x00D9 every time", "action=mbx_token", "token", 1, 0x00D9, false,
       TAMSEL_STATUS_MBX_RETRY},
      {"no answer", "action=mbx_timeout", nullptr, 0, QRIX_FUNC_QCFG, false, TAMSEL_STATUS_MBX_NOT_RESPONDING},
      {"short block", "action=mbx_short", nullptr, 0, QRIX_NVM_RAW_DUMP, true, TAMSEL_STATUS_MBX_NOT_RESPONDING},
      {"stuck ready bit", "action=mbx_stuck", nullptr, 0, QRIX_FUNC_QCFG, false, TAMSEL_STATUS_MBX_NOT_RESPONDING},
      {"busy after reset", nullptr, "busy_reads", 1000000, QRIX_FUNC_QCFG, false, TAMSEL_STATUS_MBX_BUSY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.setting) Set(c.setting, c.value);
    if (c.fault) {
      char type[16];
      snprintf(type, sizeof type, "0x%04x", c.type);
      Fault(std::string("request=") + type + " when=every " + c.fault);
    }
    Bytes req = c.dump ? RawDump(4096) : Request(c.type, 24), resp(176, 0), data(4096, 0);
    EXPECT_EQ(c.status, Send(req, resp, c.dump ? &data : nullptr));
    // Whatever failed, the mailbox is left clean for the next exchange.
    host->ClearFaults();
    Set("busy_reads", 0);
    Bytes next = Request(QRIX_FUNC_QCFG, 24), nresp(176, 0);
    if (std::string(c.name) != "busy after reset") {
      EXPECT_EQ(0u, Send(next, nresp));
    }
  }
}

// A token mismatch on 0x00D9 repeats the whole exchange, which then succeeds.
TEST_F(QrixMailbox, TokenMismatchOnDscDumpIsRetried) {
  Set("token", 1);
  Fault("request=0x00d9 when=nth n=1 action=mbx_token");
  Bytes req = Request(0x00D9, 24), resp(176, 0);
  const uint32_t st = Send(req, resp);
  EXPECT_NE(TAMSEL_STATUS_MBX_RETRY, st);
  EXPECT_NE(TAMSEL_STATUS_MBX_BUSY, st);
  EXPECT_EQ(0x00D9, LeGet16(ConstByteSpan(resp), 2)) << "the repeated exchange was answered";
}

// A request longer than 128 bytes never reaches a register: no driver call, so no virtual time.
TEST_F(QrixMailbox, OversizedRequestTouchesNoRegister) {
  Bytes req = Request(QRIX_FUNC_QCFG, 129), resp(176, 0);
  const uint64_t before = Host().TickMs();
  EXPECT_EQ(TAMSEL_STATUS_BAD_DESCRIPTOR, Send(req, resp));
  EXPECT_EQ(before, Host().TickMs());
  Bytes most = Request(QRIX_FUNC_QCFG, 128);
  EXPECT_EQ(0u, Send(most, resp));
}

// Where the control register is: the probed address on generation 5 and 6, the generation's own
// address when there is no signature anywhere, and no mailbox at all before generation 5.
TEST_F(QrixMailbox, ControlRegisterIsFoundByItsSignature) {
  Use(5);
  Set("ctrl", 0x88200000);
  Bytes req = Request(QRIX_FUNC_QCFG, 24), resp(176, 0);
  EXPECT_EQ(0u, Send(req, resp));
  EXPECT_EQ(0x88200000u, device->Channel.Mailbox.CtrlAddress);

  Use(5);
  Set("ctrl", USHI_CTRL_GEN5);
  Set("absent", 1);
  EXPECT_EQ(0u, niciUSHIInitialize(device)) << "no signature anywhere: the default address is used";
  EXPECT_EQ(0u, device->Channel.Mailbox.CtrlAddress);

  Use(4);
  Set("absent", 1);
  Bytes req4 = Request(QRIX_FUNC_QCFG, 24);
  EXPECT_EQ(TAMSEL_STATUS_MBX_NO_SIGNATURE, Send(req4, resp));
}

}  // namespace
