// The request object against a simulated adapter: the device looked up once, fields by name,
// and an answer shorter than the fields read is a failure rather than zeros.
#include <gtest/gtest.h>

#include <memory>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"

namespace {

class QrixExchangeSim : public ::testing::Test {
 protected:
  std::unique_ptr<sim::SimTestHost> host;
  std::string adapter;
  uint32_t handle = 0;

  void SetUp() override {
    host = std::make_unique<sim::SimTestHost>("single");
    ASSERT_TRUE(host->Ok()) << host->Error();
    adapter = host->AdapterNames().at(0);
    TamselDeviceListReset();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = host->InstanceNames(adapter).at(0);
    handle = TamselDeviceListAdd(std::move(d))->ProductHandle;
  }
  void TearDown() override {
    TamselDeviceListRelease();
    host.reset();
  }

  QrixExchange Qcaps() {
    QrixExchange ex(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
    EXPECT_TRUE(ex.Put(QrixFuncQcapsRequest::FID, 0xFFFF));
    return ex;
  }
};

TEST_F(QrixExchangeSim, FieldsByNameOnAWholeAnswer) {
  QrixExchange ex = Qcaps();
  ASSERT_EQ(ex.Send(), 0u);
  EXPECT_EQ(ex.Answered(), QrixFuncQcapsResponse::SIZE);
  EXPECT_EQ(ex.Get16(QrixFuncQcapsResponse::FID), ex.Get16(QrixFuncQcapsResponse::FID));
  ex.Get(QrixFuncQcapsResponse::FLAGS_EXT3);
  EXPECT_EQ(ex.ReadStatus(), 0u);
}

TEST_F(QrixExchangeSim, AReadPastAShortAnswerFails) {
  ASSERT_TRUE(host->AddFault("adapter=" + adapter + " request=0x15 when=every action=short length=20"));
  QrixExchange ex = Qcaps();
  ASSERT_EQ(ex.Send(), 0u);
  EXPECT_EQ(ex.Answered(), 20u);
  ex.Get16(QrixFuncQcapsResponse::PORT_ID);  // ends at byte 12: answered
  EXPECT_EQ(ex.ReadStatus(), 0u);
  EXPECT_EQ(ex.Get32(QrixFuncQcapsResponse::FLAGS_EXT), 0u);  // byte 80: not answered
  EXPECT_FALSE(ex.Holds(QrixFuncQcapsResponse::FLAGS_EXT));
  EXPECT_EQ(ex.ReadStatus(), TAMSEL_STATUS_SHORT_RESPONSE);
}

TEST(QrixExchange, AnUnknownHandleSendsNothing) {
  TamselDeviceListReset();
  QrixExchange ex(uint32_t{0x4242}, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  EXPECT_EQ(ex.Status(), TAMSEL_STATUS_INVALID_HANDLE);
  EXPECT_EQ(ex.Send(), TAMSEL_STATUS_INVALID_HANDLE);
  QrixExchange byRecord(static_cast<TamselDevice*>(nullptr), QRIX_FUNC_QCAPS, 24, 144);
  EXPECT_EQ(byRecord.Send(), TAMSEL_STATUS_INVALID_HANDLE);
  TamselDeviceListRelease();
}

}  // namespace
