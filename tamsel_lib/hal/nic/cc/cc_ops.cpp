// Congestion control parameters of a port, the dump header facts and dynamic congestion control.
#include "tamsel_lib/hal/nic/cc/cc_ops.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/cc/cc_messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/info/nic_show.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"

namespace {

constexpr uint16_t DMA_TO_DEVICE = 0;
constexpr uint32_t FRU_SERIAL = 1;
constexpr uint32_t FRU_PART_NUMBER = 2;
constexpr uint32_t FRU_DESCRIPTION = 4;

NvmOption Transfer(const NvmOptionRow& row, uint16_t port, uint16_t operation) {
  NvmOption o;
  o.Option = row.Option;
  o.Operation = operation;
  o.Length = row.NumBits;
  o.NumberOfBytes = uint16_t((row.NumBits + 7) / 8);
  o.Dimensions = 1;
  o.Index[0] = port;
  return o;
}

}  // namespace

uint32_t niciCcPortId(uint32_t handle, uint16_t* port) {
  QrixExchange ex(handle, QRIX_FUNC_QCFG, QrixFuncQcfg::REQUEST_LENGTH, QrixFuncQcfg::RESPONSE_LENGTH);
  ex.Put(QrixFuncQcfg::FID_FIELD, QrixFuncQcfg::FID_SELF);
  uint32_t status = ex.Send();
  *port = ex.Get16({"port_id", 10, 2});
  return status != 0 ? status : ex.ReadStatus();
}

const NvmCcParamRow* niciCcFindParam(const std::string& name) {
  for (const NvmCcParamRow& p : niciNvmCcParamRows())
    if (name == p.Name) return &p;
  return nullptr;
}

uint32_t niciCcReadParam(uint32_t handle, const NvmOptionRow& row, uint16_t port, uint32_t* value) {
  NvmOption o = Transfer(row, port, NVM_OPTION_OP_GET);
  uint32_t status = TamselNicNvmOptionGetSetVariable(handle, &o);
  if (status != 0) return status;
  uint32_t v = 0;
  for (size_t i = 0; i < o.NumberOfBytes && i < 4; ++i) v |= uint32_t(o.Value[i]) << (8 * i);
  *value = row.NumBits >= 32 ? v : v & ((1u << row.NumBits) - 1);
  return 0;
}

uint32_t niciCcWriteParam(uint32_t handle, const NvmOptionRow& row, uint16_t port, uint32_t value) {
  NvmOption o = Transfer(row, port, NVM_OPTION_OP_SET);
  for (size_t i = 0; i < o.NumberOfBytes && i < 4; ++i) o.Value[i] = uint8_t(value >> (8 * i));
  uint32_t status = TamselNicNvmOptionGetSetVariable(handle, &o);
  if (status != 0) return status;
  return niciNvmFlush(handle);
}

void niciCcReadHeader(uint32_t handle, uint16_t deviceId, uint16_t subsystemId, NicCcHeader* header) {
  *header = {};
  std::string text;
  if (niciNvmGetFRUDataFromNvmDirectory(handle, FRU_DESCRIPTION, &text) == 0) header->ProductName = text;
  text.clear();
  if (niciNvmGetFRUDataFromNvmDirectory(handle, FRU_SERIAL, &text) == 0 && !text.empty()) {
    header->SerialNumber = text;
  } else {
    text.clear();
    if (niciVpdReadField(handle, "SN", &text) == 0 && text != "NA" && text != "N/A") header->SerialNumber = text;
  }
  const NicBoardInfo board = nicLookupBoard(deviceId, subsystemId);
  header->PartNumber = board.PartNumber;
  text.clear();
  if (niciNvmGetFRUDataFromNvmDirectory(handle, FRU_PART_NUMBER, &text) != 0) {
    std::string pn;
    if (niciVpdReadField(handle, "PN", &pn) == 0 && pn != "NA" && pn != "N/A" && !pn.empty()) header->PartNumber = pn;
  }
  if (niciNvmGetInstalledPackageVersion(handle, &text) != 0) text.clear();
  header->PackageVersion = text;
  NicHandshakeView hs;
  if (niciShowHandshake(handle, &hs) == 0) header->RoceVersion = hs.RoceVersion;
}

std::string niciCcFileNamePart(const std::string& partNumber) {
  std::string out;
  for (char c : partNumber)
    out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
  return out.empty() ? "unknown" : out;
}

uint32_t niciConfigureDynCCParams(uint32_t handle, const NicDynCcParams* params) {
  if (params == nullptr || QrixNicDevice(handle, nullptr) == nullptr || (params->CfgLength != 0 && params->Cfg == nullptr) ||
      (params->ArgLength != 0 && params->Args == nullptr))
    return TAMSEL_STATUS_INVALID_PARAMETER;
  namespace Q = QrixDynamicCcCfgRequest;
  const uint32_t argLength = std::min<uint32_t>(params->ArgLength, Q::ARGS_MAX);
  QrixExchange ex(handle, QRIX_DYNAMIC_CC_CFG, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  if (argLength > 0) ex.PutBytes(Q::ARGS, {params->Args, argLength});
  ex.Put(Q::ARG_LEN, argLength);
  ex.Put(Q::CFG_LEN, params->CfgLength);
  if (params->CfgLength == 0) return ex.Send();
  // The tables go out from a copy: the transport takes a writable buffer.
  std::vector<uint8_t> cfg(params->Cfg, params->Cfg + params->CfgLength);
  return ex.SendDma(Q::CFG_HOST_ADDR, DMA_TO_DEVICE, cfg);
}
