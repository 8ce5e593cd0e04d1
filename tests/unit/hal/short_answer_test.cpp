// Every reader of a firmware answer against the simulated firmware cutting that answer short:
// the reader fails with a status instead of handing back the zeros of the missing fields. Each
// row first reads a whole answer (the reader works on this adapter), then one that ends where
// the last field the reader needs begins (or inside it).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "output/statuses.h"
#include "sim/sim_testing.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "tamsel_lib/hal/nic/debug/debug_token.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/info/info_messages.h"
#include "tamsel_lib/hal/nic/info/nic_show.h"
#include "tamsel_lib/hal/nic/module/module_access.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/nvm/nvm_port_sharing.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"
#include "tamsel_lib/hal/nic/port/port_phy.h"
#include "tamsel_lib/hal/nic/port/port_stats.h"
#include "tamsel_lib/hal/nic/update/fw_runtime.h"
#include "tamsel_lib/hal/nic/update/nvm_install.h"
#include "tamsel_lib/hal/nic/update/update_messages.h"

namespace {

struct Reader {
  const char* Name;
  uint16_t Type;    // the request whose answer is cut
  size_t Length;    // bytes of the answer the firmware sends
  uint32_t (*Read)(uint32_t handle);
  uint32_t Expected = TAMSEL_STATUS_SHORT_RESPONSE;
};

class ShortAnswer : public ::testing::TestWithParam<Reader> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Ok()) << host.Error();
    auto d = std::make_unique<TamselDevice>();
    d->InterfaceName = host.InstanceNames("adapter0").at(0);
    d->ChipGeneration = host.Adapter("adapter0")->Generation;
    TamselDeviceListReset();
    handle = TamselDeviceListAdd(std::move(d))->ProductHandle;
  }
  void TearDown() override { TamselDeviceListRelease(); }

  sim::SimTestHost host{"default"};
  uint32_t handle = 0;
};

TEST_P(ShortAnswer, IsAFailureNotZeros) {
  const Reader& r = GetParam();
  ASSERT_EQ(r.Read(handle), 0u) << "a whole answer";
  char fault[128];
  std::snprintf(fault, sizeof fault, "adapter=adapter0 request=0x%04x when=every action=short length=%zu", r.Type,
                r.Length);
  ASSERT_TRUE(host.AddFault(fault));
  EXPECT_EQ(r.Read(handle), r.Expected);
}

std::string RowName(const ::testing::TestParamInfo<Reader>& info) { return info.param.Name; }

// QRIX_FUNC_QCAPS is read by several areas; its fields in answer order.
namespace Caps = QrixFuncQcapsResponse;

const Reader kDebug[] = {
    {"TokenNonce", QRIX_REQ_DEBUG_TOKEN_AUTH_IDS, QrixDebugTokenAuthIdsResponse::NONCE.Offset,
     [](uint32_t h) { TokenClaims c; return niciDebugTokenGetAuthIds(h, &c); }},
    {"TokenAuthIdCut", QRIX_REQ_DEBUG_TOKEN_AUTH_IDS, QrixDebugTokenAuthIdsResponse::AUTH_ID.Offset + 8,
     [](uint32_t h) { TokenClaims c; return niciDebugTokenGetAuthIds(h, &c); }},
};
INSTANTIATE_TEST_SUITE_P(Debug, ShortAnswer, ::testing::ValuesIn(kDebug), RowName);

const Reader kInfo[] = {
    {"Temperatures", QRIX_REQ_TEMPERATURE, QrixTempMonitorResponse::FLAGS.Offset,
     [](uint32_t h) { NicTemperatures t; return niciGetTemperatures(h, &t); }},
    {"CrashTime", QRIX_REQ_CRASH_TIMESTAMP, QrixCrashTimestampResponse::CRASH_TIME.Offset + 4,
     [](uint32_t h) { uint64_t s; return niciCrashTimestamp(h, &s); }},
    {"NvmConfigVersion", QRIX_NVM_GET_DEV_INFO, QrixNvmDevInfoResponse::CFG_VERSION_UPDATE.Offset,
     [](uint32_t h) { std::string v; return niciActiveNvmConfigVersion(h, &v); }},
    {"SecondRuntimes", QRIX_FUNC_QCAPS, Caps::FLAGS_EXT2.Offset,
     [](uint32_t h) { bool s; return niciSecondRuntimesSupported(h, &s); }},
    {"CertificateState", QRIX_REQ_CERT_STATE, QrixCertStateResponse::BANK1_ALGORITHM.Offset,
     [](uint32_t h) { NicCertState s; return niciCertProvisionState(h, &s); }},
    {"NvmMeasurement", QRIX_REQ_NVM_MEASUREMENT, QrixNvmMeasurementResponse::HASH.Offset + 32,
     [](uint32_t h) { NicNvmMeasurement m; return niciNvmMeasurement(h, &m); }},
};
INSTANTIATE_TEST_SUITE_P(Info, ShortAnswer, ::testing::ValuesIn(kInfo), RowName);

const Reader kPort[] = {
    {"StatsPortId", QRIX_FUNC_QCAPS, Caps::PORT_ID.Offset, [](uint32_t h) { uint16_t p; return niciStatsPortId(h, &p); }},
    {"FunctionCounters", QRIX_FUNC_QSTATS, QrixFuncQstatsResponse::CLEAR_SEQ.Offset,
     [](uint32_t h) {
       uint8_t out[QrixFuncQstatsResponse::SIZE];
       return niciGetFuncQStats(h, out, sizeof out, 0);
     }},
    {"PhyConfig", QRIX_PORT_PHY_QCFG, QrixPortPhyQcfgResponse::FEC_LANES.Offset,
     [](uint32_t h) { NicPortPhyConfig c; return nicGetPortPhyConfig(h, 0xFFFF, &c); }},
};
INSTANTIATE_TEST_SUITE_P(Port, ShortAnswer, ::testing::ValuesIn(kPort), RowName);

const Reader kModule[] = {
    {"PortId", QRIX_FUNC_QCAPS, Caps::PORT_ID.Offset, [](uint32_t h) { uint16_t p; return niciGetModulePortId(h, &p); },
     CABLE_CMD_STATUS_PORT_ID_FAILED},
    {"PhyCapabilities", QRIX_PORT_PHY_QCAPS, QrixPortPhyQcapsResponse::FLAGS2.Offset,
     [](uint32_t h) { uint32_t f; return niciPortPhyQcaps(h, 0, &f, nullptr, nullptr); }},
};
INSTANTIATE_TEST_SUITE_P(Module, ShortAnswer, ::testing::ValuesIn(kModule), RowName);

const Reader kUpdate[] = {
    {"HostFlags", QRIX_FUNC_QCFG, QrixFuncQcfg::FLAGS.Offset, [](uint32_t h) { uint16_t f; return niciGetFunctionHostFlags(h, &f); }},
    {"LivePatchCapable", QRIX_FUNC_QCAPS, Caps::FLAGS_EXT.Offset, [](uint32_t h) { bool c; return niciLivePatchCapable(h, &c); }},
    {"ResetCounter", QRIX_ERROR_RECOVERY_QCFG, QrixErrorRecoveryQcfgResponse::RESET_COUNTER_REG.Offset,
     [](uint32_t h) { uint32_t c; return niciReadResetCounter(h, &c); }},
    {"ManufacturingOtp", QRIX_REQ_MFG_OTP, QrixMfgOtpResponse::SBI_REVID.Offset,
     [](uint32_t h) { MfgOtpDetails d; return niciQueryMfgOtpDetails(h, &d); }, TAMSEL_STATUS_NIC_OTP_QUERY_FAILED},
};
INSTANTIATE_TEST_SUITE_P(Update, ShortAnswer, ::testing::ValuesIn(kUpdate), RowName);

const Reader kNvm[] = {
    {"DirectoryInformation", QRIX_NVM_GET_DIR_INFO, QrixNvmDirInfoResponse::ENTRY_LENGTH.Offset,
     [](uint32_t h) { uint32_t n, l; return niciNvmGetDirectoryInformation(h, &n, &l); }},
    {"NvramSize", QRIX_NVM_GET_DEV_INFO, QrixNvmDevInfoResponse::NVRAM_SIZE.Offset,
     [](uint32_t h) { uint32_t s; return niciNvmGetNvramSize(h, &s); }},
    {"HealthWord", QRIX_FW_HEALTH_CHECK, QrixFwHealthCheck::FW_STATUS.Offset,
     [](uint32_t h) { uint32_t w; return niciNvmHealthWord(h, &w); }},
    {"PortSharingHostType", QRIX_FUNC_QCFG, QrixFuncQcfg::FLAGS.Offset,
     [](uint32_t h) { bool shared, known; return niciPortCountersShared(h, &shared, &known); }},
    {"RemoveOnboardSupported", QRIX_FUNC_QCAPS, Caps::FLAGS_EXT3.Offset,
     [](uint32_t h) { bool s; return niciNvmRemoveOnboardSupported(h, &s); }},
};
INSTANTIATE_TEST_SUITE_P(Nvm, ShortAnswer, ::testing::ValuesIn(kNvm), RowName);

const Reader kDevice[] = {
    {"CurrentMac", QRIX_FUNC_QCFG, QrixFuncQcfg::MAC_ADDRESS.Offset + 3,
     [](uint32_t h) { return niciKrvnNicGetMacAddress(TamselFindDevice(h)); }},
    {"ImageHealth", QRIX_FW_HEALTH_CHECK, QrixFwHealthCheck::FW_STATUS.Offset,
     [](uint32_t h) { bool ok; return niciDetailedHealthCheck(TamselFindDevice(h), &ok); }},
};
INSTANTIATE_TEST_SUITE_P(Device, ShortAnswer, ::testing::ValuesIn(kDevice), RowName);

}  // namespace
