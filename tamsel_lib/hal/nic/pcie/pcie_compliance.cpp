#include "tamsel_lib/hal/nic/pcie/pcie_compliance.h"

#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/pcie/pcie_messages.h"

uint32_t niciGetPcieCompliance(uint32_t handle, NicPcieCompliance* state, uint32_t* step) {
  if (state == nullptr || step == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  *state = {};
  *step = 1;
  QrixExchange caps(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  caps.Put(QrixFuncQcapsRequest::FID, QrixFuncQcfg::FID_SELF);
  uint32_t status = caps.Send();
  const uint32_t flags = caps.Get32(QrixFuncQcapsResponse::FLAGS_EXT3);
  if (status == 0) status = caps.ReadStatus();
  if (status != 0) return status;
  state->Supported = (flags & QRIX_FUNC_QCAPS_FLAGS_EXT3_PCIE_COMPLIANCE) != 0;
  if (!state->Supported) return 0;
  *step = 2;
  QrixExchange cfg(caps.Device(), QRIX_FUNC_QCFG, QrixFuncQcfg::REQUEST_LENGTH, QrixFuncQcfg::RESPONSE_LENGTH);
  cfg.Put(QrixFuncQcfg::FID, QrixFuncQcfg::FID_SELF);
  status = cfg.Send();
  const uint8_t enabled = cfg.Get8(QrixFuncQcfg::PCIE_COMPLIANCE);
  if (status == 0) status = cfg.ReadStatus();
  if (status != 0) return status;
  state->Enabled = enabled != 0;
  return 0;
}

uint32_t niciSetPcieCompliance(uint32_t handle, uint8_t enable) {
  namespace Q = QrixFuncCfgRequest;
  if (enable > 1) return TAMSEL_STATUS_INVALID_PARAMETER;
  QrixExchange ex(handle, QRIX_FUNC_CFG, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(Q::FID, Q::FID_SELF);
  ex.Put(Q::ENABLES, Q::ENABLES_PCIE_COMPLIANCE);
  ex.Put(Q::PCIE_COMPLIANCE, enable);
  return ex.Send();
}
