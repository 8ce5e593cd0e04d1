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

void GetVariable(FwExchange& ex) {
  uint32_t bits = Get(ex.Request, FwNvmOptionRequest::DATA_LEN);
  if (bits == 0 || bits > NVM_OPT_MAX_BITS) return ex.Fail(FW_ERR_INVALID_PARAMS);
  size_t bytes = (bits + 7) / 8;
  auto& options = ex.Adapter->Options;
  auto it = options.find(KeyOf(ex));
  std::vector<uint8_t> value(bytes, 0);
  if (it != options.end()) {
    bool factory = Get(ex.Request, FwNvmOptionRequest::FLAGS) & NVM_OPT_FLAG_DEFAULT;
    value = Sized(factory ? it->second.Default : it->second.Current, bytes);
  } else if (!ex.Adapter->OptionsAny) {
    return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_OPT_ERR_UNKNOWN);
  }
  ex.RespondWithHostData(value);
}

void SetVariable(FwExchange& ex) {
  uint32_t bits = Get(ex.Request, FwNvmOptionRequest::DATA_LEN);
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
  if (Get(ex.Request, FwNvmOptionRequest::FLAGS) & NVM_OPT_FLAG_WRITE_DEFAULT) {
    v.Current = v.Default;
  } else {
    std::vector<uint8_t> in;
    if (!ex.DmaRead(ex.HostAddress(), bytes, in)) return;
    // The stored width stays; a wider write keeps its low bytes.
    v.Current = Sized(in, std::max<size_t>(v.Default.size(), (v.Bits + 7) / 8));
  }
  ex.Adapter->FlushPending = true;
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

// QRIX_NVM_FLUSH: commits pending option changes.
void Flush(FwExchange& ex) {
  ex.Adapter->FlushPending = false;
  ++ex.Adapter->FlushCount;
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

const FwRequestRow kRows[] = {
    {QRIX_NVM_GET_VARIABLE, "QRIX_NVM_GET_VARIABLE", FwNvmOptionRequest::MIN_LENGTH, GetVariable},
    {QRIX_NVM_SET_VARIABLE, "QRIX_NVM_SET_VARIABLE", FwNvmOptionRequest::MIN_LENGTH, SetVariable},
    {QRIX_NVM_FLUSH, "QRIX_NVM_FLUSH", FwRequestHeader::SIZE, Flush},
};

}  // namespace

std::span<const FwRequestRow> FwNvmOptionRequests() { return kRows; }

}  // namespace sim
