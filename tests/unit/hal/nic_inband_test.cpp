// In-band requests to the debug agent, against the simulated firmware, and the capability check
// discovery runs for each device.
#include <gtest/gtest.h>

#include <memory>

#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/inband/inband_messages.h"
#include "tamsel_lib/hal/nic/inband/nic_inband.h"

namespace {

using Bytes = std::vector<uint8_t>;

class NicInband : public ::testing::Test {
 protected:
  std::unique_ptr<sim::SimTestHost> host;
  TamselDevice* device = nullptr;
  std::string adapter;

  void SetUp() override {
    host = std::make_unique<sim::SimTestHost>("default");
    ASSERT_TRUE(host->Ok()) << host->Error();
    Use(6);
  }
  void TearDown() override {
    TamselDeviceListRelease();
    host.reset();
  }
  void Use(uint32_t generation) {
    TamselDeviceListReset();
    for (const auto& name : host->AdapterNames())
      if (host->Adapter(name)->Generation == generation) {
        adapter = name;
        auto d = std::make_unique<TamselDevice>();
        d->InterfaceName = host->InstanceNames(name).at(0);
        d->ChipGeneration = generation;
        device = TamselDeviceListAdd(std::move(d));
        return;
      }
    FAIL() << "no adapter of generation " << generation;
  }
};

TEST_F(NicInband, RegistersAreReadThroughTheDebugAgent) {
  sim::SimAdapter* a = host->Adapter(adapter);
  a->Regs[0x80001A00] = 0x03000011;
  a->Regs[0x80001A04] = 0xCAFEF00D;
  a->Regs[0x80001A08] = 0x12345678;
  ASSERT_TRUE(host->Save());
  uint32_t values[3] = {};
  ASSERT_EQ(0u, arden2InBandPdiRegisterRead(device, 0x80001A00, 3, values));
  EXPECT_EQ(0x03000011u, values[0]);
  EXPECT_EQ(0xCAFEF00Du, values[1]);
  EXPECT_EQ(0x12345678u, values[2]);

  uint32_t one = 0;
  EXPECT_EQ(TAMSEL_STATUS_INVALID_PARAMETER, arden2InBandPdiRegisterRead(device, 0, 509, values));
  EXPECT_EQ(TAMSEL_STATUS_INVALID_PARAMETER, arden2InBandPdiRegisterRead(device, 0, 0, &one));

  // Firmware without the capability is asked nothing further.
  Use(5);
  EXPECT_EQ(TAMSEL_STATUS_PEA_NOT_SUPPORTED, arden2InBandPdiRegisterRead(device, 0x80001A00, 1, &one));
}

TEST_F(NicInband, PassthroughChecksThePdiRequestLength) {
  Bytes request(32, 0);
  LeWrite<uint32_t>(ByteSpan(request), 4, 16);
  std::vector<uint8_t> answer;
  EXPECT_EQ(0u, arden2InBandPassthrough(device->ProductHandle, request, &answer));
  EXPECT_EQ(2048u, answer.size());
  // A payload length that runs past the request, or no room for a header at all.
  LeWrite<uint32_t>(ByteSpan(request), 4, 17);
  EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_POINTER, arden2InBandPassthrough(device, request, &answer));
  EXPECT_EQ(TAMSEL_STATUS_NIC_INVALID_POINTER, arden2InBandPassthrough(device, Bytes(8, 0), &answer));
  EXPECT_EQ(TAMSEL_STATUS_INVALID_HANDLE, arden2InBandPassthrough(99u, request, &answer));
}

uint32_t SerialReads7(TamselDevice*, uint32_t address, uint32_t* value) {
  *value = address == PEA_BRIDGE_VERSION_REGISTER ? 0x07001234 : 0;
  return 0;
}
uint32_t SerialFails(TamselDevice*, uint32_t, uint32_t* value) {
  *value = 0xFFFFFFFF;
  return 5;
}

TEST(PeaCapabilityCheck, DecidesByKindOfDevice) {
  struct Case {
    const char* name;
    uint32_t interfaceType, generation, flags, family;
    InBandSerialRegisterRead serial;
    uint32_t status, version;
  };
  const Case cases[] = {
      {"serial device: bridge version from its register", TAMSEL_INTERFACE_TYPE_SERIAL, 0, 1, 4, SerialReads7, 0, 7},
      {"serial device whose read fails: version 1", TAMSEL_INTERFACE_TYPE_SERIAL, 0, 1, 4, SerialFails, 0, 1},
      {"in-band generation 6", TAMSEL_INTERFACE_TYPE_NIC, 6, 1, 4, nullptr, 0, 1},
      {"in-band generation 5", TAMSEL_INTERFACE_TYPE_NIC, 5, 1, 4, nullptr, TAMSEL_STATUS_PEA_NOT_SUPPORTED, 0},
      {"not marked in-band capable", TAMSEL_INTERFACE_TYPE_NIC, 6, 0, 4, nullptr, TAMSEL_STATUS_PEA_NOT_SUPPORTED, 0},
      {"other product family", TAMSEL_INTERFACE_TYPE_NIC, 6, 1, 7, nullptr, TAMSEL_STATUS_PEA_NOT_SUPPORTED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TamselDevice d;
    d.InterfaceType = c.interfaceType;
    d.ChipGeneration = c.generation;
    d.DiscoveryFlags = c.flags;
    d.ProductFamily = c.family;
    uint32_t version = 0;
    EXPECT_EQ(c.status, niciPeaCapabilityCheck(&d, c.serial, &version));
    EXPECT_EQ(c.version, version);
    EXPECT_EQ(c.status == 0, (d.DiscoveryFlags & TAMSEL_DISCOVERY_FLAG_INBAND) != 0);
  }
}

}  // namespace
