// Ingress and egress CoSQ parameters: the firmware's run-time state, or the NVM copy the
// firmware applies at the next boot.
#include <vector>

#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/qos/qos_ops.h"

namespace {

uint32_t Finish(const QrixExchange& ex, uint32_t status) { return status != 0 ? status : ex.ReadStatus(); }

// What the NVM option helpers need of the handle's function.
uint32_t OptionDevice(uint32_t handle, NvmOptionDevice* device, uint16_t* port) {
  uint32_t status = 0;
  TamselDevice* d = QrixNicDevice(handle, &status);
  if (d == nullptr) return status;
  device->Handle = handle;
  device->ChipGeneration = d->Info.ChipGeneration;
  device->ChipBit = niciNvmChipBit(d->Info.ChipGeneration);
  return nicDCBGetPortIdx(handle, port);
}

uint32_t ReadOption(const NvmOptionDevice& device, uint16_t port, uint16_t option, uint8_t* value) {
  const NvmOptionRow* row = niciNvmFindOptionRow(option, device.ChipBit);
  if (row == nullptr) return NVM_CMD_STATUS_UNKNOWN_OPTION;
  NvmOptionReading reading;
  uint32_t status = niciNvmReadOption(device, *row, {true, port}, false, &reading);
  if (status == 0) *value = uint8_t(reading.Number);
  return status;
}

uint32_t WriteOption(const NvmOptionDevice& device, uint16_t port, uint16_t option, uint8_t value) {
  const NvmOptionRow* row = niciNvmFindOptionRow(option, device.ChipBit);
  if (row == nullptr) return NVM_CMD_STATUS_UNKNOWN_OPTION;
  NvmOption o = niciNvmScalarWrite(*row, {true, port}, value);
  uint32_t status = TamselNicNvmOptionGetSetVariable(device.Handle, &o);
  if (status != 0) LibDebug("Failed to set option %u (0x%x)", option, status);
  return status;
}

uint32_t GetPersistent(uint32_t handle, NicCosqParams* p) {
  LibDebug(p->Direction == NIC_COSQ_INGRESS ? "nicGetNVMAdptvQoSIngressFTRParams" : "nicGetNVMAdptvQoSEgressFTRParams");
  NvmOptionDevice device;
  uint16_t port = 0;
  uint32_t status = OptionDevice(handle, &device, &port);
  if (status != 0) return status;
  if (p->Direction == NIC_COSQ_EGRESS) return ReadOption(device, port, NVM_OPT_TX_COSQ_ENABLE, &p->State);
  status = ReadOption(device, port, NVM_OPT_RX_COSQ_ENABLE, &p->State);
  if (status == 0) status = ReadOption(device, port, NVM_OPT_COSQ_MODE, &p->Mode);
  return status;
}

uint32_t GetRunTime(uint32_t handle, NicCosqParams* p) {
  if (p->Direction == NIC_COSQ_INGRESS) {
    LibDebug("nicGetAdptvQoSIngressFTRParams");
    namespace R = QrixAdptvQosRxFeatureQcfgResponse;
    QrixExchange ex(handle, QRIX_QUEUE_ADPTV_QOS_RX_FEATURE_QCFG, QrixRequestHeader::SIZE, R::SIZE);
    uint32_t status = ex.Send();
    p->State = ex.Get8(R::STATE);
    p->Mode = ex.Get8(R::MODE);
    return Finish(ex, status);
  }
  LibDebug("nicGetAdptvQoSEgressFTRParams");
  namespace R = QrixAdptvQosTxFeatureQcfgResponse;
  QrixExchange ex(handle, QRIX_QUEUE_ADPTV_QOS_TX_FEATURE_QCFG, QrixRequestHeader::SIZE, R::SIZE);
  uint32_t status = ex.Send();
  p->State = ex.Get8(R::STATE);
  return Finish(ex, status);
}

// The options of a persistent set, in order; every one is written before the one flush. When a
// write fails, those already written get their old values back.
uint32_t SetPersistent(uint32_t handle, const NicCosqParams& p, NicCosqSetOutcome* outcome) {
  NvmOptionDevice device;
  uint16_t port = 0;
  uint32_t status = OptionDevice(handle, &device, &port);
  if (status != 0) return status;
  struct Write {
    uint16_t Option;
    uint8_t Value;
    uint8_t Old = 0;
  };
  std::vector<Write> writes;
  if (p.Direction == NIC_COSQ_EGRESS) {
    writes.push_back({NVM_OPT_TX_COSQ_ENABLE, p.State});
  } else {
    if (p.Valid & NIC_COSQ_VALID_STATE) writes.push_back({NVM_OPT_RX_COSQ_ENABLE, p.State});
    if (p.Valid & NIC_COSQ_VALID_MODE) {
      writes.push_back({NVM_OPT_COSQ_MODE, p.Mode});
      writes.push_back({NVM_OPT_COSQ_MODE_VALID, 1});
    }
  }
  for (Write& w : writes) {
    status = ReadOption(device, port, w.Option, &w.Old);
    if (status != 0) {
      LibDebug("Failed to read option %u before the write (0x%x)", w.Option, status);
      return status;
    }
  }
  size_t written = 0;
  for (; written < writes.size(); ++written) {
    status = WriteOption(device, port, writes[written].Option, writes[written].Value);
    if (status != 0) break;
  }
  if (status != 0 && written > 0) {
    if (outcome != nullptr) outcome->PartlyWritten = true;
    for (size_t i = written; i-- > 0;)
      if (WriteOption(device, port, writes[i].Option, writes[i].Old) != 0 && outcome != nullptr)
        outcome->RestoreFailed = true;
  }
  if (status != 0 && written == 0) return status;
  const uint32_t flushed = niciNvmFlush(handle);
  if (flushed != 0) {
    LibDebug("Failed to flush the NVM options (0x%x)", flushed);
    if (outcome != nullptr && status != 0) outcome->RestoreFailed = true;
  }
  return status != 0 ? status : flushed;
}

uint32_t SetRunTime(uint32_t handle, const NicCosqParams& p) {
  const bool ingress = p.Direction == NIC_COSQ_INGRESS;
  QrixExchange ex(handle, ingress ? QRIX_QUEUE_ADPTV_QOS_RX_FEATURE_CFG : QRIX_QUEUE_ADPTV_QOS_TX_FEATURE_CFG,
                  ingress ? QrixAdptvQosRxFeatureCfgRequest::SIZE : QrixAdptvQosTxFeatureCfgRequest::SIZE,
                  QRIX_PLAIN_RESPONSE_SIZE);
  if (ingress) {
    namespace Q = QrixAdptvQosRxFeatureCfgRequest;
    uint32_t enables = 0;
    if (p.Valid & NIC_COSQ_VALID_STATE) enables |= Q::ENABLES_STATE;
    if (p.Valid & NIC_COSQ_VALID_MODE) enables |= Q::ENABLES_MODE;
    ex.Put(Q::ENABLES, enables);
    ex.Put(Q::STATE, p.State);
    ex.Put(Q::MODE, p.Mode);
  } else {
    namespace Q = QrixAdptvQosTxFeatureCfgRequest;
    ex.Put(Q::ENABLES, (p.Valid & NIC_COSQ_VALID_STATE) ? Q::ENABLES_STATE : 0);
    ex.Put(Q::STATE, p.State);
  }
  const uint32_t status = ex.Send();
  const uint32_t cmdErr = status & 0xFF;
  // The firmware's refusals name their rule; any other failure keeps its own status.
  if ((status & ~0xFFu) == TAMSEL_FW_CMD_STATUS_BASE && cmdErr >= QOS_COSQ_FIRST_REFUSAL &&
      cmdErr <= QOS_COSQ_LAST_REFUSAL)
    return (ingress ? TAMSEL_QOS_INGRESS_REFUSAL_BASE : TAMSEL_QOS_EGRESS_REFUSAL_BASE) + cmdErr;
  return status;
}

}  // namespace

uint32_t niciGetAdptvQoSFTRParams(uint32_t handle, NicCosqParams* params) {
  return params->Persistent ? GetPersistent(handle, params) : GetRunTime(handle, params);
}

uint32_t niciSetAdptvQoSFTRParams(uint32_t handle, const NicCosqParams& params, NicCosqSetOutcome* outcome) {
  QrixExchange caps(handle, QRIX_QUEUE_QCAPS, QrixRequestHeader::SIZE, QrixQueueQcapsResponse::SIZE);
  uint32_t status = caps.Send();
  const uint32_t queues = caps.Get8(QrixQueueQcapsResponse::MAX_CONFIGURABLE_QUEUES);
  status = Finish(caps, status);
  if (status != 0 || queues == 0 || queues > QOS_MAX_QUEUES) {
    LibDebug("niciSetAdptvQoSFTRParams: queue capabilities 0x%x, %u queues", status, queues);
    return TAMSEL_STATUS_QOS_QUEUE_CAPS_FAILED;
  }
  // Every class at or above the configurable queue count is refused, not only the first.
  if ((params.Valid & NIC_COSQ_VALID_STATE) && (uint32_t(params.State) >> queues) != 0) {
    LibDebug("niciSetAdptvQoSFTRParams: Hardware doesn't support more than %u queues", queues);
    return TAMSEL_STATUS_QOS_TOO_MANY_TCS;
  }
  return params.Persistent ? SetPersistent(handle, params, outcome) : SetRunTime(handle, params);
}
