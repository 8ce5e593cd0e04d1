// NVM option get/set and flush, factory defaults, firmware image sync, the reboot status query
// and the function configuration write.
#include <algorithm>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/nvm/option_table.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/firmware/nvm/nvm_messages.h"

namespace sim {
namespace {

// Command-specific error of the option requests: the option (with these indexes) is not known.
constexpr uint8_t NVM_OPT_ERR_UNKNOWN = 1;
// Request flags.
constexpr uint8_t NVM_OPT_FLAG_DEFAULT = 0x01;        // get: read the factory default
constexpr uint8_t NVM_OPT_FLAG_WRITE_DEFAULT = 0x10;  // set: restore the factory default
constexpr uint32_t NVM_OPT_MAX_BITS = 4096;

// Both requests carry the value width in bits, the option number, its dimensions and indexes
// and the flags; the value travels in the host buffer.
SimOptionKey KeyOf(const FwExchange& ex) {
  SimOptionKey k;
  k.OptionNum = Get(ex.Request, FwNvmOptionRequest::OPTION_NUM);
  k.Dimensions = Get(ex.Request, FwNvmOptionRequest::DIMENSIONS);
  for (size_t i = 0; i < std::size(FwNvmOptionRequest::INDEX); ++i)
    k.Index[i] = Get(ex.Request, FwNvmOptionRequest::INDEX[i]);
  return k;
}

// The value of `bytes` bytes: the stored one cut or zero-extended.
std::vector<uint8_t> Sized(const std::vector<uint8_t>& v, size_t bytes) {
  std::vector<uint8_t> out(bytes, 0);
  std::copy_n(v.begin(), std::min(bytes, v.size()), out.begin());
  return out;
}

// The factory default of an option the adapter holds but nobody has written yet, from the
// firmware's option table; false when the chip does not hold the option.
bool TableDefault(const SimAdapter& a, uint16_t option, size_t bytes, std::vector<uint8_t>& value) {
  const SimOptionRow* row = SimFindOptionRow(option, SimOptionChipBit(a.Generation));
  if (!row) return false;
  value.assign(bytes, 0);
  for (size_t i = 0; i < bytes && i < 8; ++i) value[i] = uint8_t(row->Default >> (8 * i));
  return true;
}

// An option of one instance that nobody has configured yet answers as unknown until written.
bool Unset(const SimAdapter& a, const SimOptionKey& key) {
  const auto t = a.Tables.find(NVM_UNSET_TABLE);
  return key.Dimensions >= 1 && t != a.Tables.end() && t->second.Get(key.Index[0], std::to_string(key.OptionNum)) != 0;
}

void GetVariable(FwExchange& ex) {
  if (FwOptionTransferRefused(ex, false)) return;
  uint32_t bits = Get(ex.Request, FwNvmOptionRequest::DATA_LEN);
  if (bits == 0 || bits > NVM_OPT_MAX_BITS) return ex.Fail(FW_ERR_INVALID_PARAMS);
  size_t bytes = (bits + 7) / 8;
  auto& options = ex.Adapter->Options;
  SimOptionKey key = KeyOf(ex);
  if (Unset(*ex.Adapter, key)) return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_OPT_ERR_UNKNOWN);
  auto it = options.find(key);
  std::vector<uint8_t> value(bytes, 0);
  if (it != options.end()) {
    bool factory = Get(ex.Request, FwNvmOptionRequest::FLAGS) & NVM_OPT_FLAG_DEFAULT;
    value = Sized(factory ? it->second.Default : it->second.Current, bytes);
  } else if (!TableDefault(*ex.Adapter, key.OptionNum, bytes, value) && !ex.Adapter->OptionsAny) {
    return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_OPT_ERR_UNKNOWN);
  }
  ex.RespondWithHostData(value);
}

void SetVariable(FwExchange& ex) {
  if (FwOptionTransferRefused(ex, true)) return;
  uint32_t bits = Get(ex.Request, FwNvmOptionRequest::DATA_LEN);
  if (bits == 0 || bits > NVM_OPT_MAX_BITS) return ex.Fail(FW_ERR_INVALID_PARAMS);
  size_t bytes = (bits + 7) / 8;
  auto& options = ex.Adapter->Options;
  SimOptionKey key = KeyOf(ex);
  auto it = options.find(key);
  if (it == options.end()) {
    SimOptionValue fresh;
    fresh.Bits = uint16_t(bits);
    if (!TableDefault(*ex.Adapter, key.OptionNum, bytes, fresh.Default)) {
      if (!ex.Adapter->OptionsAny) return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_OPT_ERR_UNKNOWN);
      fresh.Default.assign(bytes, 0);
    }
    fresh.Current = fresh.Default;
    it = options.emplace(key, fresh).first;
  }
  SimOptionValue& v = it->second;
  if (Get(ex.Request, FwNvmOptionRequest::FLAGS) & NVM_OPT_FLAG_WRITE_DEFAULT) {
    v.Current = v.Default;
  } else {
    std::vector<uint8_t> in;
    if (!ex.DmaRead(ex.HostAddress(), bytes, in)) return;
    // The stored width stays; a wider write keeps its low bytes.
    v.Current = Sized(in, std::max<size_t>(v.Default.size(), (v.Bits + 7) / 8));
  }
  if (auto unset = ex.Adapter->Tables.find(NVM_UNSET_TABLE);
      key.Dimensions >= 1 && unset != ex.Adapter->Tables.end() && key.Index[0] < unset->second.Rows.size())
    unset->second.Rows[key.Index[0]].erase(std::to_string(key.OptionNum));
  ex.Adapter->FlushPending = true;
  // A changed option takes effect after a reboot.
  ex.Adapter->Tables[NVM_ADMIN_TABLE].Set(0, NVM_ADMIN_REBOOT_1, 2);
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

// QRIX_NVM_FLUSH: commits pending option changes.
void Flush(FwExchange& ex) {
  if (FwNvmFlushRefused(ex)) return;
  ex.Adapter->FlushPending = false;
  ++ex.Adapter->FlushCount;
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

// Options the link selection of the factory defaults puts back: the port link settings.
bool IsLinkOption(uint16_t option) { return (option >= 201 && option <= 222) || option == 328; }

// QRIX_NVM_FACTORY_DEFAULTS, mode 0: selection 0 puts every option back to its factory default,
// 4 the link options, 8 removes the onboard and system configuration (every option follows the
// factory default again). Done shows in the result byte (0, 4) or the flag byte (8); the admin
// table can make the firmware answer "not done".
void FactoryDefaults(FwExchange& ex) {
  namespace Q = FwNvmFactoryDefaultsRequest;
  namespace R = FwNvmFactoryDefaultsResponse;
  uint64_t selection = Get(ex.Request, Q::SELECTION);
  if (Get(ex.Request, Q::MODE) != 0 ||
      (selection != 0 && selection != 4 && selection != 8))
    return ex.Fail(FW_ERR_INVALID_PARAMS);
  SimAdapter& a = *ex.Adapter;
  SimTable& admin = a.Tables[NVM_ADMIN_TABLE];
  bool done = admin.Get(0, selection == 8 ? NVM_ADMIN_ONBOARD_FLAG : NVM_ADMIN_FACTORY_RESULT, 1) == 1;
  ex.Respond(R::LENGTH);
  Put(ex.Response, selection == 8 ? R::FLAG : R::RESULT, done ? 1 : 0);
  if (!done) return;
  for (auto& [key, value] : a.Options)
    if (selection != 4 || IsLinkOption(key.OptionNum)) value.Current = value.Default;
  a.FlushPending = true;
  admin.Set(0, NVM_ADMIN_REBOOT_1, 2);
  ex.Host->MarkAdapter(a);
}

// Reboot status: byte 8 answers query 0, byte 9 query 1 (1 device reset, 2 reboot, 3 cold boot
// pending).
void RebootStatus(FwExchange& ex) {
  namespace R = FwRebootStatusResponse;
  const SimTable& admin = ex.Adapter->Tables[NVM_ADMIN_TABLE];
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::QUERY_0, admin.Get(0, NVM_ADMIN_REBOOT_0));
  Put(ex.Response, R::QUERY_1, admin.Get(0, NVM_ADMIN_REBOOT_1));
}

// Firmware image sync: brings the secondary images in step (clears the health word's sync
// bits) and answers the sync status (0x80000000 done; the admin table may say otherwise).
void FwSync(FwExchange& ex) {
  if (Get(ex.Request, FwSyncRequest::ACTION) != 0x800002FF) return ex.Fail(FW_ERR_INVALID_PARAMS);
  SimAdapter& a = *ex.Adapter;
  uint64_t result = a.Tables[NVM_ADMIN_TABLE].Get(0, NVM_ADMIN_SYNC_STATUS, 0x80000000);
  ex.Respond(FwSyncResponse::LENGTH);
  Put(ex.Response, FwSyncResponse::STATUS, result);
  if (result == 0x80000000) {
    a.HealthWord &= ~0x00045E2Au;
    ex.Host->MarkAdapter(a);
  }
}

// Function configuration write (0x000F), default MAC address only: a PF's address, or the
// address of a virtual function (ids 128-256) of the caller's function.
void FuncCfgWrite(FwExchange& ex) {
  namespace Q = FwFuncCfgWriteRequest;
  if (!(Get(ex.Request, Q::ENABLES) & Q::ENABLES_DEFAULT_MAC)) return ex.Fail(FW_ERR_INVALID_PARAMS);
  uint16_t fid = uint16_t(Get(ex.Request, Q::TARGET_FID));
  uint64_t mac = 0;
  for (size_t i = 0; i < 6; ++i) mac = mac << 8 | ex.Request[Q::MAC.Offset + i];
  SimAdapter& a = *ex.Adapter;
  if (fid >= 128 && fid <= 256) {
    SimTable& vf = a.Tables[VF_MAC_TABLE];
    vf.Set(fid - 128, VF_MAC_ADDRESS, mac);
    vf.Set(fid - 128, VF_MAC_SET, 1);
  } else {
    auto f = std::find_if(a.Functions.begin(), a.Functions.end(), [&](const SimFunction& x) { return x.FunctionId == fid; });
    if (f == a.Functions.end()) return ex.Fail(FW_ERR_INVALID_PARAMS);
    for (int i = 0; i < 6; ++i) f->Mac[i] = uint8_t(mac >> (8 * (5 - i)));
  }
  ex.Host->MarkAdapter(a);
  ex.Respond(FW_HEADER_SIZE);
}

const FwRequestRow kRows[] = {
    {QRIX_NVM_FACTORY_DEFAULTS, "QRIX_NVM_FACTORY_DEFAULTS", FwNvmFactoryDefaultsRequest::MIN_LENGTH, FactoryDefaults},
    {QRIX_REBOOT_STATUS, "reboot status", FwRebootStatusRequest::MIN_LENGTH, RebootStatus},
    {QRIX_FW_SYNC, "firmware sync", FwSyncRequest::MIN_LENGTH, FwSync, 5},
    {QRIX_FUNC_CFG_WRITE, "function configuration write", FwFuncCfgWriteRequest::MIN_LENGTH, FuncCfgWrite},
    {QRIX_NVM_GET_VARIABLE, "QRIX_NVM_GET_VARIABLE", FwNvmOptionRequest::MIN_LENGTH, GetVariable},
    {QRIX_NVM_SET_VARIABLE, "QRIX_NVM_SET_VARIABLE", FwNvmOptionRequest::MIN_LENGTH, SetVariable},
    {QRIX_NVM_FLUSH, "QRIX_NVM_FLUSH", FwRequestHeader::SIZE, Flush},
};

}  // namespace

std::span<const FwRequestRow> FwNvmOptionRequests() { return kRows; }

}  // namespace sim
