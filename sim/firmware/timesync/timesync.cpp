// PHC configuration, TSIO pins, PTP extended parameters and SyncE of the adapter.
#include "sim/firmware/timesync/timesync.h"

#include <string>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/timesync/timesync_messages.h"
#include "sim/sim_host.h"

namespace sim {
namespace {

constexpr uint64_t kNone = 0xFFFF;
constexpr size_t kPins = 4;
constexpr uint64_t kUsages = 7;             // codes 0 to 6
constexpr uint64_t kFirstSynceUsage = 5;    // 5 and 6 drive the SyncE clocks: pins 2 and 3 only

uint64_t State(const SimAdapter& a, const char* column, uint64_t fallback = 0) {
  auto t = a.Tables.find(TIMESYNC_TABLE);
  return t == a.Tables.end() ? fallback : t->second.Get(0, column, fallback);
}

std::string Pin(size_t n, const char* what) { return "pin" + std::to_string(n) + "_" + what; }

}  // namespace

uint32_t SimTimesyncQcapsFlags(const SimAdapter& a) { return State(a, "ptp_ext") ? 1u << 2 : 0; }
uint32_t SimTimesyncQcapsFlagsExt2(const SimAdapter& a) { return State(a, "synce") ? 1u << 7 : 0; }

uint16_t SimFirstVfId(const SimAdapter& a, size_t function) {
  auto t = a.Tables.find(SRIOV_TABLE);
  return t == a.Tables.end() ? 0 : uint16_t(t->second.Get(function, SRIOV_FIRST_VF_ID));
}

uint16_t SimActiveVfs(const SimAdapter& a, size_t function) {
  auto t = a.Tables.find(SRIOV_TABLE);
  return t == a.Tables.end() ? 0 : uint16_t(t->second.Get(function, SRIOV_ACTIVE_VFS));
}

void SimSeedTimesync(SimAdapter& a) {
  SimTable& s = a.Tables[SRIOV_TABLE];
  static const uint16_t kActive[] = {4, 2};
  for (size_t f = 0; f < a.Functions.size(); ++f) {
    s.Set(f, SRIOV_FIRST_VF_ID, 0x80 + 0x10 * f);
    s.Set(f, SRIOV_ACTIVE_VFS, f < std::size(kActive) ? kActive[f] : 0);
  }
  SimTable& t = a.Tables[TIMESYNC_TABLE];
  t.Set(0, "ptp_ext", a.Generation >= 5 ? 1 : 0);
  t.Set(0, "synce", a.Generation >= 6 ? 1 : 0);
  t.Set(0, "period", 1000000000);
  t.Set(0, "up_time", 500000000);
  t.Set(0, "dll_source", 0);
  t.Set(0, "dll_frequency", 0);
  const bool two = a.Functions.size() > 1;
  t.Set(0, "primary", 0x01);
  t.Set(0, "secondary", two ? 0x02 : kNone);
  t.Set(0, "last", 0x81);  // VF 1 of PF 0
  t.Set(0, "second_last", kNone);
  t.Set(0, "failover_time", 1767268800);  // a fail-over on record: from the secondary back to PF 0
  t.Set(0, "failed_from", two ? 0x02 : kNone);
  t.Set(0, "failed_to", 0x01);
  t.Set(0, "synce_profile", a.Generation >= 6 ? 1 : 0);
  t.Set(0, "synce_primary", a.Generation >= 6 ? 1 : 0);
  t.Set(0, "synce_secondary", 0);
  const uint64_t usage[kPins] = {1, 2, a.Generation >= 6 ? 5u : 0u, 0};
  for (size_t n = 0; n < kPins; ++n) {
    t.Set(0, Pin(n, "on").c_str(), usage[n] != 0 ? 1 : 0);
    t.Set(0, Pin(n, "usage").c_str(), usage[n]);
  }
}

namespace {

SimTable& Timesync(FwExchange& ex) { return ex.Adapter->Tables[TIMESYNC_TABLE]; }

void Changed(FwExchange& ex) {
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

// QRIX_FUNC_PTP_CFG: the duty cycle (the up time within the period) or the DLL, which chips
// before generation 5 do not have.
void PtpCfg(FwExchange& ex) {
  namespace Q = FwFuncPtpCfgRequest;
  const uint64_t enables = Get(ex.Request, Q::ENABLES);
  SimTable& t = Timesync(ex);
  if (enables == 0x18) {
    const uint64_t period = Get(ex.Request, Q::PERIOD), up = Get(ex.Request, Q::UP_TIME);
    if (up > period) return ex.Fail(FW_ERR_INVALID_PARAMS);
    t.Set(0, "period", period);
    t.Set(0, "up_time", up);
  } else if (enables == 0x06) {
    const uint64_t source = Get(ex.Request, Q::DLL_SOURCE), frequency = Get(ex.Request, Q::DLL_FREQUENCY);
    if (ex.Adapter->Generation < 5 || source > 4 || frequency > 3) return ex.Fail(FW_ERR_INVALID_PARAMS);
    t.Set(0, "dll_source", source);
    t.Set(0, "dll_frequency", frequency);
  } else {
    return ex.Fail(FW_ERR_INVALID_PARAMS);
  }
  Changed(ex);
}

void TsioPinQcfg(FwExchange& ex) {
  namespace R = FwTsioPinQcfgResponse;
  const SimAdapter& a = *ex.Adapter;
  const FwField usage[kPins] = {R::USAGE_0, R::USAGE_1, R::USAGE_2, R::USAGE_3};
  ex.Respond(R::LENGTH);
  uint64_t enabled = 0;
  for (size_t n = 0; n < kPins; ++n) {
    if (State(a, Pin(n, "on").c_str())) enabled |= 1u << n;
    Put(ex.Response, usage[n], State(a, Pin(n, "usage").c_str()));
  }
  Put(ex.Response, R::ENABLED, enabled);
}

void TsioPinCfg(FwExchange& ex) {
  namespace Q = FwTsioPinCfgRequest;
  const FwField state[kPins] = {Q::STATE_0, Q::STATE_1, Q::STATE_2, Q::STATE_3};
  const FwField usage[kPins] = {Q::USAGE_0, Q::USAGE_1, Q::USAGE_2, Q::USAGE_3};
  const uint64_t enables = Get(ex.Request, Q::ENABLES);
  if (enables == 0 || (enables & ~0xFFull) != 0) return ex.Fail(FW_ERR_INVALID_PARAMS);
  // Check every pin named before changing any.
  for (size_t n = 0; n < kPins; ++n) {
    if (((enables >> (2 * n)) & 0x3) == 0) continue;
    const uint64_t code = Get(ex.Request, usage[n]);
    if (Get(ex.Request, state[n]) > 1 || code >= kUsages || (code >= kFirstSynceUsage && n < 2))
      return ex.Fail(FW_ERR_INVALID_PARAMS);
    if (code >= kFirstSynceUsage && State(*ex.Adapter, "synce") == 0) return ex.Fail(FW_ERR_UNSUPPORTED);
  }
  SimTable& t = Timesync(ex);
  for (size_t n = 0; n < kPins; ++n) {
    if (((enables >> (2 * n)) & 0x3) == 0) continue;
    t.Set(0, Pin(n, "on").c_str(), Get(ex.Request, state[n]));
    t.Set(0, Pin(n, "usage").c_str(), Get(ex.Request, usage[n]));
  }
  Changed(ex);
}

// A function id of the adapter: a PF (1 to the PF count) or a VF in a PF's active range.
bool KnownFunction(const SimAdapter& a, uint64_t fid) {
  if (fid >= 1 && fid <= a.Functions.size()) return true;
  for (size_t f = 0; f < a.Functions.size(); ++f)
    if (fid >= SimFirstVfId(a, f) && fid < uint64_t(SimFirstVfId(a, f)) + SimActiveVfs(a, f)) return true;
  return false;
}

void PtpExtQcfg(FwExchange& ex) {
  namespace R = FwFuncPtpExtQcfgResponse;
  if (!State(*ex.Adapter, "ptp_ext")) return ex.Fail(FW_ERR_UNSUPPORTED);
  const SimAdapter& a = *ex.Adapter;
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::PRIMARY_FID, State(a, "primary", kNone));
  Put(ex.Response, R::SECONDARY_FID, State(a, "secondary", kNone));
  Put(ex.Response, R::LAST_FID, State(a, "last", kNone));
  Put(ex.Response, R::SECOND_LAST_FID, State(a, "second_last", kNone));
  Put(ex.Response, R::FAILOVER_TIME, State(a, "failover_time"));
  Put(ex.Response, R::FROM_FID, State(a, "failed_from", kNone));
  Put(ex.Response, R::TO_FID, State(a, "failed_to", kNone));
}

// A new primary or secondary pushes the function it replaces into the history.
void PtpExtCfg(FwExchange& ex) {
  namespace Q = FwFuncPtpExtCfgRequest;
  if (!State(*ex.Adapter, "ptp_ext")) return ex.Fail(FW_ERR_UNSUPPORTED);
  const uint64_t enables = Get(ex.Request, Q::ENABLES);
  const uint64_t primary = Get(ex.Request, Q::PRIMARY_FID), secondary = Get(ex.Request, Q::SECONDARY_FID);
  if (enables == 0 || (enables & ~0x3ull) != 0 || ((enables & 1) && !KnownFunction(*ex.Adapter, primary)) ||
      ((enables & 2) && !KnownFunction(*ex.Adapter, secondary)))
    return ex.Fail(FW_ERR_INVALID_PARAMS);
  SimTable& t = Timesync(ex);
  auto replace = [&](const char* role, uint64_t fid) {
    const uint64_t old = t.Get(0, role, kNone);
    if (old == fid) return;
    if (old != kNone) {
      t.Set(0, "second_last", t.Get(0, "last", kNone));
      t.Set(0, "last", old);
    }
    t.Set(0, role, fid);
  };
  if (enables & 1) replace("primary", primary);
  if (enables & 2) replace("secondary", secondary);
  Changed(ex);
}

void SynceQcfg(FwExchange& ex) {
  namespace R = FwSynceQcfgResponse;
  const SimAdapter& a = *ex.Adapter;
  if (!State(a, "synce")) return ex.Fail(FW_ERR_UNSUPPORTED);
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::PROFILE, State(a, "synce_profile"));
  Put(ex.Response, R::CLOCKS, (State(a, "synce_primary") ? 1 : 0) | (State(a, "synce_secondary") ? 2 : 0));
}

void SynceCfg(FwExchange& ex) {
  namespace Q = FwSynceCfgRequest;
  if (!State(*ex.Adapter, "synce")) return ex.Fail(FW_ERR_UNSUPPORTED);
  const uint64_t enables = Get(ex.Request, Q::ENABLES);
  const uint64_t profile = Get(ex.Request, Q::PROFILE);
  const uint64_t primary = Get(ex.Request, Q::PRIMARY_CLOCK), secondary = Get(ex.Request, Q::SECONDARY_CLOCK);
  if (enables == 0 || (enables & ~0x7ull) != 0 || ((enables & 1) && profile != 1) || primary > 1 || secondary > 1)
    return ex.Fail(FW_ERR_INVALID_PARAMS);
  // A clock needs a frequency profile, configured before or in this request.
  if ((enables & 6) && !(enables & 1) && State(*ex.Adapter, "synce_profile") == 0) return ex.Fail(FW_ERR_INVALID_PARAMS);
  SimTable& t = Timesync(ex);
  if (enables & 1) t.Set(0, "synce_profile", profile);
  if (enables & 2) t.Set(0, "synce_primary", primary);
  if (enables & 4) t.Set(0, "synce_secondary", secondary);
  Changed(ex);
}

const FwRequestRow kRows[] = {
    {QRIX_FUNC_PTP_CFG, "QRIX_FUNC_PTP_CFG", FwFuncPtpCfgRequest::MIN_LENGTH, PtpCfg},
    {QRIX_TSIO_PIN_QCFG, "TSIO pin query", FW_TIMESYNC_QUERY_MIN_LENGTH, TsioPinQcfg},
    {QRIX_TSIO_PIN_CFG, "TSIO pin configuration", FwTsioPinCfgRequest::MIN_LENGTH, TsioPinCfg},
    {QRIX_FUNC_PTP_EXT_CFG, "QRIX_FUNC_PTP_EXT_CFG", FwFuncPtpExtCfgRequest::MIN_LENGTH, PtpExtCfg},
    {QRIX_FUNC_PTP_EXT_QCFG, "QRIX_FUNC_PTP_EXT_QCFG", FW_TIMESYNC_QUERY_MIN_LENGTH, PtpExtQcfg},
    {QRIX_SYNCE_CFG, "SyncE configuration", FwSynceCfgRequest::MIN_LENGTH, SynceCfg},
    {QRIX_SYNCE_QCFG, "SyncE query", FW_TIMESYNC_QUERY_MIN_LENGTH, SynceQcfg},
};

}  // namespace

std::span<const FwRequestRow> FwTimesyncRequests() { return kRows; }

}  // namespace sim
