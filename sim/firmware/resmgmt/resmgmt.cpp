// Factory values and modes of the per-PF resource options (see resmgmt.h).
#include "sim/firmware/resmgmt/resmgmt.h"

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/nvm/nvm_messages.h"
#include "sim/sim_bytes.h"

namespace sim {
namespace {

// The option numbers and widths this firmware keeps per PF.
struct ResourceOption {
  uint16_t Option;
  uint16_t Bits;
};
constexpr ResourceOption kMsixMaxValue{801, 28}, kMsixMaxType{802, 3}, kMinValue{804, 28}, kMinType{805, 3},
    kMaxValue{807, 28}, kMaxType{808, 3}, kRoceMaxValue{810, 28}, kRoceMaxType{811, 3}, kStrategy{813, 8},
    kSupportRdma{506, 1};
constexpr uint64_t kTypePercent = 1;

void SeedPf(SimAdapter& a, const ResourceOption& o, uint16_t pf, uint64_t value) {
  SimOptionKey k;
  k.OptionNum = o.Option;
  k.Dimensions = 1;
  k.Index[0] = pf;
  SimOptionValue v;
  v.Bits = o.Bits;
  for (uint16_t i = 0; i < (o.Bits + 7) / 8; ++i) v.Current.push_back(uint8_t(value >> (8 * i)));
  v.Default = v.Current;
  a.Options[k] = v;
}

}  // namespace

void SimSeedResources(SimAdapter& a) {
  const size_t pfs = a.Functions.size();
  if (pfs == 0) return;
  SimTable& modes = a.Tables[RESMGMT_TABLE];
  for (const char* mode : {RESMGMT_DENY_GET, RESMGMT_DENY_SET, RESMGMT_FLUSH_FAILS}) modes.Set(0, mode, 0);
  const uint64_t share = (100 / pfs) * 100;
  for (uint16_t pf = 0; pf < pfs && pf < 16; ++pf) {
    SeedPf(a, kMinType, pf, kTypePercent);
    SeedPf(a, kMinValue, pf, share);
    SeedPf(a, kMaxType, pf, kTypePercent);
    SeedPf(a, kMaxValue, pf, share);
    if (a.Generation < 5) {
      SeedPf(a, kRoceMaxType, pf, kTypePercent);
      SeedPf(a, kRoceMaxValue, pf, share);
    }
    SeedPf(a, kMsixMaxType, pf, 0);
    SeedPf(a, kMsixMaxValue, pf, 0);
    SeedPf(a, kStrategy, pf, 0);
    SeedPf(a, kSupportRdma, pf, 1);
  }
}

bool FwOptionAccessRefused(FwExchange& ex, bool set) {
  const uint64_t option = Get(ex.Request, FwNvmOptionRequest::OPTION_NUM);
  if (!(option >= 801 && option <= 813) && option != 161 && option != kSupportRdma.Option) return false;
  const SimTable& t = ex.Adapter->Tables[RESMGMT_TABLE];
  if (t.Get(0, set ? RESMGMT_DENY_SET : RESMGMT_DENY_GET) == 0) return false;
  ex.Fail(FW_ERR_NO_PERMISSION);
  return true;
}

bool FwFlushRefused(FwExchange& ex) {
  if (ex.Adapter->Tables[RESMGMT_TABLE].Get(0, RESMGMT_FLUSH_FAILS) == 0) return false;
  ex.Fail(FW_ERR_FAIL);
  return true;
}

}  // namespace sim
