// The library's CoSQ set against a simulated adapter: what becomes of each kind of failure.
#include <gtest/gtest.h>

#include <memory>

#include "output/statuses.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/qos/qos_ops.h"

namespace {

class QosCosqSim : public ::testing::Test {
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
};

// Refusals by rule become the direction's own codes; every other failure keeps its status, on
// the transmit side too.
TEST_F(QosCosqSim, RunTimeFailuresKeepTheirCause) {
  const struct {
    const char* Fault;
    uint32_t Ingress, Egress;
  } kCases[] = {
      {"action=fw_error error_code=2 cmd_err=5", 0x0B00C005, 0x0B00C00D},
      {"action=fw_error error_code=2 cmd_err=9", 0x0B00C009, 0x0B00C011},
      {"action=fw_error error_code=2 cmd_err=1", 0x0F0F0001, 0x0F0F0001},
      {"action=fw_error error_code=0xffff", TAMSEL_FW_STATUS_UNSUPPORTED, TAMSEL_FW_STATUS_UNSUPPORTED},
      {"action=transport status=7", QRIX_PTVB_EXEC_FAILED, QRIX_PTVB_EXEC_FAILED},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Fault);
    host->ClearFaults();
    for (const char* type : {"0x89", "0x8b"})
      ASSERT_TRUE(host->AddFault("adapter=" + adapter + " request=" + type + " when=every " + c.Fault));
    NicCosqParams p;
    p.Valid = NIC_COSQ_VALID_STATE;
    p.State = 0x0F;
    EXPECT_EQ(niciSetAdptvQoSFTRParams(handle, p), c.Ingress);
    p.Direction = NIC_COSQ_EGRESS;
    EXPECT_EQ(niciSetAdptvQoSFTRParams(handle, p), c.Egress);
  }
}

TEST_F(QosCosqSim, QueueCapabilitiesBoundTheState) {
  NicCosqParams p;
  p.Valid = NIC_COSQ_VALID_STATE;
  for (uint8_t state : {0x10, 0x20, 0x80, 0xF0}) {
    p.State = state;
    EXPECT_EQ(niciSetAdptvQoSFTRParams(handle, p), TAMSEL_STATUS_QOS_TOO_MANY_TCS) << int(state);
  }
  ASSERT_TRUE(host->AddFault("adapter=" + adapter + " request=0x8c when=every action=short length=16"));
  p.State = 0x0F;
  EXPECT_EQ(niciSetAdptvQoSFTRParams(handle, p), TAMSEL_STATUS_QOS_QUEUE_CAPS_FAILED);
}

}  // namespace
