// Firmware channel end to end through the simulated driver and adapter firmware: the real
// QrixPtVb buffer goes out and comes back, and faults are injected on the simulated side.
#include <gtest/gtest.h>

#include <memory>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/qrix_channel.h"
#include "tamsel_lib/hal/nic/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/tamsel_status.h"

namespace {

using Bytes = std::vector<uint8_t>;

class QrixChannelSim : public ::testing::Test {
 protected:
  std::unique_ptr<sim::SimTestHost> host;
  TamselDevice* device = nullptr;
  std::string adapter;

  void SetUp() override {
    host = std::make_unique<sim::SimTestHost>("single");
    ASSERT_TRUE(host->Ok()) << host->Error();
    adapter = host->AdapterNames().at(0);
    TamselDeviceListReset();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = host->InstanceNames(adapter).at(0);
    device = TamselDeviceListAdd(std::move(d));
    QrixSetMailboxActive(false);
  }
  void TearDown() override {
    TamselDeviceListRelease();
    host.reset();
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
    value.assign(8, 0);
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
  EXPECT_EQ(LeGet16(sent, 2), 0xFFFFu);
  EXPECT_EQ(LeGet16(sent, 6), 0xFFFFu);
  EXPECT_EQ(LeGet16(sent, 26), 1u);
}

TEST_F(QrixChannelSim, FirmwareErrorsAreTranslated) {
  struct Case { const char* fault; uint32_t status; } cases[] = {
      {"error_code=2 cmd_err=25", 0x0F000002},
      {"error_code=2 cmd_err=27", 0x0F0F001B},
      {"error_code=0x8001", 0x0F000001},
  };
  for (const auto& c : cases) {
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
  };
  for (const auto& c : cases) {
    host->ClearFaults();
    Fault(std::string("request=0xfff1 when=nth n=1 ") + c.fault);
    Bytes value, response;
    EXPECT_EQ(ReadBaseMac(value, &response), c.status) << c.fault;
    EXPECT_EQ(value, Bytes(8, 0)) << c.fault;
    // The fault fired once; the next exchange is clean.
    EXPECT_EQ(ReadBaseMac(value), 0u) << c.fault;
  }
}

TEST_F(QrixChannelSim, OlderDriverFallsBackToQrixPtAndOwnMethods) {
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
}

}  // namespace
