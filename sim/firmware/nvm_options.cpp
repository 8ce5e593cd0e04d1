// NVM option get/set and flush.
#include <algorithm>

#include "sim/firmware/fw_dispatch.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"

namespace sim {
namespace {

// Command-specific error of the option requests: the option (with these indexes) is not known.
constexpr uint8_t NVM_OPT_ERR_UNKNOWN = 1;
// Request flags.
constexpr uint8_t NVM_OPT_FLAG_DEFAULT = 0x01;        // get: read the factory default
constexpr uint8_t NVM_OPT_FLAG_WRITE_DEFAULT = 0x10;  // set: restore the factory default
constexpr uint32_t NVM_OPT_MAX_BITS = 4096;

// Both requests: host address u64 @16, data_len u16 @24 (bits), option_num u16 @26,
// dimensions u16 @28, index_0..index_3 u16 @30..36, flags u8 @38. 16-byte response.
SimOptionKey KeyOf(const FwExchange& ex) {
  SimOptionKey k;
  k.OptionNum = Get16(ex.Request, 26);
  k.Dimensions = Get16(ex.Request, 28);
  for (int i = 0; i < 4; ++i) k.Index[i] = Get16(ex.Request, 30 + 2 * i);
  return k;
}

// The value of `bytes` bytes: the stored one cut or zero-extended.
std::vector<uint8_t> Sized(const std::vector<uint8_t>& v, size_t bytes) {
  std::vector<uint8_t> out(bytes, 0);
  std::copy_n(v.begin(), std::min(bytes, v.size()), out.begin());
  return out;
}

void GetVariable(FwExchange& ex) {
  uint32_t bits = Get16(ex.Request, 24);
  if (bits == 0 || bits > NVM_OPT_MAX_BITS) return ex.Fail(FW_ERR_INVALID_PARAMS);
  size_t bytes = (bits + 7) / 8;
  auto& options = ex.Adapter->Options;
  auto it = options.find(KeyOf(ex));
  std::vector<uint8_t> value(bytes, 0);
  if (it != options.end()) {
    value = Sized(Get8(ex.Request, 38) & NVM_OPT_FLAG_DEFAULT ? it->second.Default : it->second.Current, bytes);
  } else if (!ex.Adapter->OptionsAny) {
    return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_OPT_ERR_UNKNOWN);
  }
  ex.RespondWithHostData(value);
}

void SetVariable(FwExchange& ex) {
  uint32_t bits = Get16(ex.Request, 24);
  if (bits == 0 || bits > NVM_OPT_MAX_BITS) return ex.Fail(FW_ERR_INVALID_PARAMS);
  size_t bytes = (bits + 7) / 8;
  auto& options = ex.Adapter->Options;
  SimOptionKey key = KeyOf(ex);
  auto it = options.find(key);
  if (it == options.end()) {
    if (!ex.Adapter->OptionsAny) return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_OPT_ERR_UNKNOWN);
    SimOptionValue fresh;
    fresh.Bits = uint16_t(bits);
    fresh.Default.assign(bytes, 0);
    it = options.emplace(key, fresh).first;
  }
  SimOptionValue& v = it->second;
  if (Get8(ex.Request, 38) & NVM_OPT_FLAG_WRITE_DEFAULT) {
    v.Current = v.Default;
  } else {
    std::vector<uint8_t> in;
    if (!ex.DmaRead(ex.HostAddress(), bytes, in)) return;
    // The stored width stays; a wider write keeps its low bytes.
    v.Current = Sized(in, std::max<size_t>(v.Default.size(), (v.Bits + 7) / 8));
  }
  ex.Adapter->FlushPending = true;
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(16);
}

// QRIX_NVM_FLUSH: 16-byte request and response; commits pending option changes.
void Flush(FwExchange& ex) {
  ex.Adapter->FlushPending = false;
  ++ex.Adapter->FlushCount;
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(16);
}

const FwRequestRow kRows[] = {
    {QRIX_NVM_GET_VARIABLE, "QRIX_NVM_GET_VARIABLE", 39, GetVariable},
    {QRIX_NVM_SET_VARIABLE, "QRIX_NVM_SET_VARIABLE", 39, SetVariable},
    {QRIX_NVM_FLUSH, "QRIX_NVM_FLUSH", 16, Flush},
};

}  // namespace

std::span<const FwRequestRow> FwNvmOptionRequests() { return kRows; }

}  // namespace sim
