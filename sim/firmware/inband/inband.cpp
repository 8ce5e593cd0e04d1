// The on-chip debug agent: the capability query and the trace request that carries PDI requests.
// Settings, table "inband" row 0: pea (1: the agent answers; by default only generation 6 has
// it). Register reads of the agent read the adapter's chip registers.
#include <algorithm>
#include <span>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/inband/inband_messages.h"
#include "sim/sim_bytes.h"

namespace sim {
namespace {

bool PeaCapable(const SimAdapter& a) {
  auto it = a.Tables.find("inband");
  const uint64_t fallback = a.Generation == 6 ? 1 : 0;
  return (it == a.Tables.end() ? fallback : it->second.Get(0, "pea", fallback)) != 0;
}

void DbgQcaps(FwExchange& ex) {
  ex.Respond(FwDbgQcapsResponse::LENGTH);
  Put(ex.Response, FwDbgQcapsResponse::FLAGS, PeaCapable(*ex.Adapter) ? FwDbgQcapsResponse::FLAG_PEA : 0);
}

void DbgPtrace(FwExchange& ex) {
  namespace Q = FwDbgPtraceRequest;
  if (!PeaCapable(*ex.Adapter)) return ex.Fail(FW_ERR_UNSUPPORTED);
  std::vector<uint8_t> pdi;
  if (!ex.DmaRead(Get(ex.Request, Q::PDI_REQUEST_ADDR), Get(ex.Request, Q::PDI_REQUEST_LENGTH), pdi)) return;
  if (pdi.size() < FwPdiRequest::HEADER) return ex.Fail(FW_ERR_INVALID_PARAMS);
  std::vector<uint8_t> answer(FwPdiResponse::VALUES, 0);
  const uint8_t type = uint8_t(Get(pdi, FwPdiRequest::TYPE));
  Put(answer, FwPdiResponse::TYPE, type);
  if (type == FwPdiRequest::READ_REGISTERS) {
    if (pdi.size() < FwPdiRequest::READ_REGISTERS_LENGTH) return ex.Fail(FW_ERR_INVALID_PARAMS);
    const uint64_t count = std::min<uint64_t>(Get(pdi, FwPdiRequest::REG_COUNT), FwPdiResponse::MAX_VALUES);
    const uint64_t first = Get(pdi, FwPdiRequest::FIRST_ADDR);
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t address = first + 4 * i;
      uint32_t value = 0;
      if (address <= 0xFFFFFFFFu) {
        auto it = ex.Adapter->Regs.find(uint32_t(address));
        if (it != ex.Adapter->Regs.end()) value = it->second;
      }
      answer.resize(answer.size() + 4);
      Put32(answer, answer.size() - 4, value);
    }
    Put(answer, FwPdiResponse::PAYLOAD_LENGTH, answer.size() - FwPdiResponse::VALUES);
  }
  if (!ex.DmaWrite(Get(ex.Request, Q::PDI_RESPONSE_ADDR), answer)) return;
  ex.Respond(FW_HEADER_SIZE);
}

const FwRequestRow kRows[] = {
    {FW_DBG_QCAPS, "QRIX_DBG_QCAPS", FW_HEADER_SIZE, DbgQcaps},
    {FW_DBG_PTRACE, "QRIX_DBG_PTRACE", FwDbgPtraceRequest::MIN_LENGTH, DbgPtrace},
};

}  // namespace

std::span<const FwRequestRow> FwInbandRequests() { return kRows; }

}  // namespace sim
