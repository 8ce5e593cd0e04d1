// The function configuration request, as far as the PCIe compliance mode goes.
#include "sim/firmware/pcie/pcie.h"

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/pcie/pcie_messages.h"
#include "sim/sim_host.h"

namespace sim {

bool SimPcieComplianceCapable(const SimAdapter& a, size_t function) {
  auto t = a.Tables.find(PCIE_COMPLIANCE_TABLE);
  return t != a.Tables.end() && t->second.Get(function, PCIE_COMPLIANCE_CAPABLE) != 0;
}

uint8_t SimPcieComplianceState(const SimAdapter& a, size_t function) {
  auto t = a.Tables.find(PCIE_COMPLIANCE_TABLE);
  return t == a.Tables.end() ? 0 : uint8_t(t->second.Get(function, PCIE_COMPLIANCE_STATE));
}

void SimPcieComplianceReset(SimAdapter& a) {
  auto t = a.Tables.find(PCIE_COMPLIANCE_TABLE);
  if (t == a.Tables.end()) return;
  for (size_t f = 0; f < a.Functions.size(); ++f)
    t->second.Set(f, PCIE_COMPLIANCE_ACTIVE, t->second.Get(f, PCIE_COMPLIANCE_STATE));
}

void SimSeedPcieCompliance(SimAdapter& a) {
  SimTable& t = a.Tables[PCIE_COMPLIANCE_TABLE];
  for (size_t f = 0; f < a.Functions.size(); ++f) {
    t.Set(f, PCIE_COMPLIANCE_CAPABLE, a.Generation >= 5 ? 1 : 0);
    t.Set(f, PCIE_COMPLIANCE_STATE, 0);
    t.Set(f, PCIE_COMPLIANCE_ACTIVE, 0);
  }
}

namespace {

// QRIX_FUNC_CFG: only the caller's own function, and only the compliance field.
void FuncCfg(FwExchange& ex) {
  namespace Q = FwFuncCfgRequest;
  const uint16_t fid = uint16_t(Get(ex.Request, Q::FID));
  if (fid != 0xFFFF && fid != ex.Function().FunctionId) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const uint32_t enables = uint32_t(Get(ex.Request, Q::ENABLES));
  if (enables & ~Q::ENABLES_PCIE_COMPLIANCE) return ex.Fail(FW_ERR_INVALID_PARAMS);
  if (enables & Q::ENABLES_PCIE_COMPLIANCE) {
    const uint64_t state = Get(ex.Request, Q::PCIE_COMPLIANCE);
    if (state > 1 || !SimPcieComplianceCapable(*ex.Adapter, ex.FunctionIndex)) return ex.Fail(FW_ERR_INVALID_PARAMS);
    ex.Adapter->Tables[PCIE_COMPLIANCE_TABLE].Set(ex.FunctionIndex, PCIE_COMPLIANCE_STATE, state);
    ex.Host->MarkAdapter(*ex.Adapter);
  }
  ex.Respond(FW_HEADER_SIZE);
}

const FwRequestRow kRows[] = {
    {QRIX_FUNC_CFG, "QRIX_FUNC_CFG", FwFuncCfgRequest::MIN_LENGTH, FuncCfg},
};

}  // namespace

std::span<const FwRequestRow> FwPcieRequests() { return kRows; }

}  // namespace sim
