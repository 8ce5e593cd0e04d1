#include "tamsel_lib/hal/nic/module/module_access.h"

#include <algorithm>
#include <cstring>

#include "generated/nvm_option_ids.h"
#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/host.h"

namespace {

// Fills the fields module reads and writes share.
void PutI2cHeader(ByteSpan request, uint16_t port, uint8_t address, uint8_t bank, uint16_t page, uint16_t offset,
                  size_t length) {
  namespace M = QrixModuleI2c;
  QrixPut(request, M::FLAGS, 0);
  QrixPut(request, M::ENABLES, M::ENABLES_PAGE_OFFSET | (bank != 0 ? M::ENABLES_BANK : 0));
  QrixPut(request, M::PORT_ID, port);
  QrixPut(request, M::I2C_ADDR, address);
  QrixPut(request, M::BANK, bank);
  QrixPut(request, M::PAGE, page);
  QrixPut(request, M::OFFSET, offset);
  QrixPut(request, M::LENGTH, length);
}

const struct {
  uint8_t Byte;
  uint32_t Status;
  const char* Message;
} kModuleStates[] = {
    {3, CABLE_CMD_STATUS_MODULE_POWERING_DOWN, "Transceiver module is powering down"},
    {4, CABLE_CMD_STATUS_MODULE_NOT_INSERTED, "Transceiver module not inserted"},
    {5, CABLE_CMD_STATUS_MODULE_CURRENT_FAULT, "Transceiver module disabled due to current fault"},
    {6, CABLE_CMD_STATUS_MODULE_OVER_HEATED, "Transceiver module is over heated"},
    {255, CABLE_CMD_STATUS_MODULE_NOT_APPLICABLE, "Transceiver module not applicable"},
};

// Command bytes of the CDB exchange (CMIS page 9Fh and the lower memory).
constexpr uint16_t CDB_PAGE = 0x9F;
constexpr uint16_t CDB_COMMAND = 128;        // u16 big-endian command id
constexpr uint16_t CDB_ARGUMENTS = 130;      // EPL length (2), LPL length, check code
constexpr uint16_t CDB_HISTOGRAM_ASK = 136;  // 0290h: bit 2 asks for the histogram
constexpr uint16_t LOWER_CDB_COMPLETE = 8;   // 0x40 and above: the command finished
constexpr uint16_t LOWER_CDB_STATUS = 37;    // two instances, 37 and 38; 1 is success
constexpr uint8_t CDB_COMPLETE = 0x40;

uint32_t CdbWrite(uint32_t handle, uint16_t port, uint16_t offset, std::span<const uint8_t> bytes) {
  return niciModuleI2cWrite(handle, port, MODULE_I2C_A0, CDB_PAGE, offset, bytes);
}

// Writes the command id and its arguments: no extended payload, lplLength bytes of local payload.
uint32_t CdbStart(uint32_t handle, uint16_t port, uint16_t command, uint8_t lplLength, uint8_t checkCode) {
  const uint8_t id[2] = {static_cast<uint8_t>(command >> 8), static_cast<uint8_t>(command)};
  const uint8_t args[4] = {0, 0, lplLength, checkCode};
  uint32_t status = CdbWrite(handle, port, CDB_COMMAND, id);
  if (status == 0) status = CdbWrite(handle, port, CDB_ARGUMENTS, args);
  if (status != 0) LibDebug("CDB command 0x%04x could not be written (0x%x)", command, status);
  return status;
}

// *done: the command finished successfully; false while it has not finished or is busy. A failed
// read or a failed command is the status.
uint32_t CdbPoll(uint32_t handle, uint16_t port, bool* done) {
  *done = false;
  uint8_t complete = 0;
  uint32_t status = niciModuleI2cRead(handle, port, MODULE_I2C_A0, 0, 0, LOWER_CDB_COMPLETE, {&complete, 1});
  if (status != 0 || complete < CDB_COMPLETE) return status;
  uint8_t cdb[2] = {};
  status = niciModuleI2cRead(handle, port, MODULE_I2C_A0, 0, 0, LOWER_CDB_STATUS, cdb);
  if (status != 0) return status;
  if (cdb[0] == 1 || cdb[1] == 1) {
    *done = true;
    return 0;
  }
  if ((cdb[0] & 0xC0) == 0x80 || (cdb[1] & 0xC0) == 0x80) return 0;  // captured, checking or executing
  LibDebug("CdbStatus Failed");
  return TAMSEL_STATUS_FAILED;
}

}  // namespace

uint32_t niciGetModulePortId(uint32_t handle, uint16_t* port) {
  QrixExchange ex(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  ex.Put(QrixFuncQcapsRequest::FID, 0xFFFF);
  uint32_t status = ex.Send();
  const uint16_t id = ex.Get16(QrixFuncQcapsResponse::PORT_ID);
  if ((status = ex.Result(status)) != 0) {
    LibDebug("niciGetModulePortId: QRIX_FUNC_QCAPS failed (0x%x)", status);
    return CABLE_CMD_STATUS_PORT_ID_FAILED;
  }
  *port = id;
  return 0;
}

uint32_t niciModuleStatusFromByte(uint8_t moduleStatus, std::string* message) {
  if (moduleStatus <= 2) return 0;
  for (const auto& row : kModuleStates)
    if (row.Byte == moduleStatus) {
      *message = row.Message;
      return row.Status;
    }
  *message = "Fault cable detected. Please ensure connected cable is in good condition.";
  return CABLE_CMD_STATUS_FAULT_CABLE;
}

uint32_t niciModuleStatusCheck(uint32_t handle, uint16_t port, std::string* message) {
  QrixExchange ex(handle, QRIX_PORT_PHY_QCFG, QrixPortPhyQcfgRequest::SIZE, QrixPortPhyQcfgResponse::SIZE);
  ex.Put(QrixPortPhyQcfgRequest::PORT_ID, port);
  uint32_t status = ex.Send();
  const uint8_t moduleStatus = ex.Get8(QrixPortPhyQcfgResponse::MODULE_STATUS);
  if ((status = ex.Result(status)) != 0) {
    LibDebug("Module status query failed (0x%x)", status);
    *message = "Module not supported";
    return CABLE_CMD_STATUS_MODULE_NOT_SUPPORTED;
  }
  return niciModuleStatusFromByte(moduleStatus, message);
}

bool niciModuleRangeFits(uint32_t offset, uint32_t length) {
  return offset <= MODULE_PAGE_VIEW && length <= MODULE_PAGE_VIEW - offset;
}

uint32_t niciModuleI2cRead(uint32_t handle, uint16_t port, uint8_t address, uint8_t bank, uint16_t page,
                           uint16_t offset, std::span<uint8_t> out) {
  if (out.empty() || out.size() > MODULE_I2C_MAX_DATA || !niciModuleRangeFits(offset, out.size()))
    return TAMSEL_STATUS_INVALID_PARAMETER;
  namespace R = QrixModuleI2cReadResponse;
  QrixExchange ex(handle, QRIX_PORT_PHY_I2C_READ, QrixModuleI2cReadRequest::SIZE, R::SIZE);
  PutI2cHeader(ex.Req(), port, address, bank, page, offset, out.size());
  if (uint32_t status = ex.Send()) return status;
  // The answer must hold the bytes asked for; the data field's rest may be left out.
  static_assert(MODULE_I2C_MAX_DATA <= R::DATA.Width);
  if (!ex.Require(QrixField{R::DATA.Name, R::DATA.Offset, out.size()})) return ex.ReadStatus();
  std::memcpy(out.data(), ex.Resp().data() + R::DATA.Offset, out.size());
  return 0;
}

uint32_t niciModuleI2cWrite(uint32_t handle, uint16_t port, uint8_t address, uint16_t page, uint16_t offset,
                            std::span<const uint8_t> data) {
  if (data.empty() || data.size() > MODULE_I2C_MAX_DATA || !niciModuleRangeFits(offset, data.size()))
    return TAMSEL_STATUS_INVALID_PARAMETER;
  QrixExchange ex(handle, QRIX_PORT_PHY_I2C_WRITE, QrixModuleI2cWriteRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  PutI2cHeader(ex.Req(), port, address, 0, page, offset, data.size());
  ex.PutBytes(QrixModuleI2cWriteRequest::DATA, data);
  return ex.Send();
}

uint32_t niciModuleReadRange(uint32_t handle, uint16_t port, uint8_t address, uint8_t bank, uint16_t page,
                             uint16_t offset, std::span<uint8_t> out) {
  if (!niciModuleRangeFits(offset, out.size())) return TAMSEL_STATUS_INVALID_PARAMETER;
  for (size_t done = 0; done < out.size();) {
    const size_t piece = std::min<size_t>(MODULE_I2C_MAX_DATA, out.size() - done);
    uint32_t status = niciModuleI2cRead(handle, port, address, bank, page, static_cast<uint16_t>(offset + done),
                                        out.subspan(done, piece));
    if (status != 0) return status;
    done += piece;
  }
  return 0;
}

uint32_t niciPortPhyQcaps(uint32_t handle, uint16_t port, uint32_t* flags, uint16_t* diagDataSize,
                          uint16_t* vdmStatsCount) {
  namespace R = QrixPortPhyQcapsResponse;
  QrixExchange ex(handle, QRIX_PORT_PHY_QCAPS, QrixPortPhyQcapsRequest::SIZE, R::SIZE);
  ex.Put(QrixPortPhyQcapsRequest::PORT_ID, port);
  if (uint32_t status = ex.Send()) return status;
  // Only the fields asked for must be in the answer.
  const uint32_t got = ex.Get32(R::FLAGS2);
  const uint16_t diag = diagDataSize ? ex.Get16(R::MODULE_DIAG_DATA_SIZE) : 0;
  const uint16_t vdm = vdmStatsCount ? ex.Get16(R::VDM_STATS_COUNT) : 0;
  if (uint32_t status = ex.ReadStatus()) return status;
  *flags = got;
  if (diagDataSize) *diagDataSize = diag;
  if (vdmStatsCount) *vdmStatsCount = vdm;
  return 0;
}

uint32_t niciSfpSidebandCfg(uint32_t handle, uint16_t port, uint32_t mask, uint32_t value) {
  QrixExchange ex(handle, QRIX_PORT_SFP_SIDEBAND_CFG, QrixSfpSidebandCfgRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(QrixSfpSidebandCfgRequest::PORT_ID, port);
  ex.Put(QrixSfpSidebandCfgRequest::MASK, mask);
  ex.Put(QrixSfpSidebandCfgRequest::VALUE, value);
  return ex.Send();
}

uint32_t niciModuleDiagQstats(uint32_t handle, std::vector<uint8_t>* record, uint32_t* dataLength) {
  QrixExchange ex(handle, QRIX_PORT_MODULE_DIAG_QSTATS, QrixModuleDiagQstatsRequest::SIZE,
                  QrixModuleDiagQstatsResponse::SIZE);
  if (ex.Status() != 0) return ex.Status();
  record->assign(MODULE_DIAG_RECORD_SIZE, 0);
  ex.Put(QrixModuleDiagQstatsRequest::DATA_LEN, MODULE_DIAG_RECORD_SIZE);
  if (uint32_t status = ex.SendDma(QRIX_HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, std::span<uint8_t>(*record)))
    return status;
  const uint32_t length = ex.Get32(QrixModuleDiagQstatsResponse::DIAG_DATA_LEN);
  if (uint32_t status = ex.ReadStatus()) return status;
  *dataLength = length;
  return 0;
}

namespace {

// One port option value of width bits (NVM option get, current value).
uint32_t ReadPortOption(uint32_t handle, uint16_t option, uint16_t index, uint16_t bits, uint32_t* value) {
  QrixExchange ex(handle, QRIX_NVM_GET_VARIABLE, QrixNvmVariable::REQUEST_LENGTH, QrixNvmVariable::RESPONSE_LENGTH);
  uint8_t bytes[4] = {};
  ex.Put(QrixNvmVariable::DATA_LEN, bits);
  ex.Put(QrixNvmVariable::OPTION_NUM, option);
  ex.Put(QrixNvmVariable::DIMENSIONS, 1);
  ex.Put(QrixNvmVariable::INDEX_0, index);
  ex.Put(QrixNvmVariable::FLAGS, QrixNvmVariable::FLAGS_CURRENT);
  // The value comes back by DMA; the answer itself carries nothing read here.
  const uint32_t status = ex.SendDma(QrixNvmVariable::HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, bytes);
  if (status == 0) *value = LeGet32(ConstByteSpan(bytes), 0) & (bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1);
  return status;
}

}  // namespace

uint32_t niciModuleTxLaserPin(uint32_t handle, uint32_t* pin) {
  QrixExchange ex(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
  ex.Put(QrixFuncQcapsRequest::FID, 0xFFFF);
  uint32_t status = ex.Send();
  uint32_t port = ex.Get16(QrixFuncQcapsResponse::PORT_ID);
  if (status == 0) status = ex.ReadStatus();
  if (status == TAMSEL_FW_STATUS_UNSUPPORTED) {
    TamselDevice* device = ex.Device();
    if (device == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
    status = ReadPortOption(handle, NVM_OPT_PORT_NUM, device->Info.Function, NVM_OPT_PORT_NUM_BITS, &port);
  }
  if (status != 0) return status;
  return ReadPortOption(handle, NVM_OPT_SFP_P_TX_LASER_CONTROL_GPIO_PIN_NUMBER, static_cast<uint16_t>(port),
                        NVM_OPT_SFP_P_TX_LASER_CONTROL_GPIO_PIN_NUMBER_BITS, pin);
}

uint32_t niciModuleCdbHistogramSupported(uint32_t handle, uint16_t port, bool* histogram) {
  *histogram = false;
  uint32_t status = CdbStart(handle, port, 0x0042, 0, 0xBD);
  if (status != 0) return status;
  Host().SleepMs(100);
  bool done = false;
  status = CdbPoll(handle, port, &done);
  if (status != 0 || !done) {
    LibDebug("CDB command 0x0042 did not complete");
    return status != 0 ? status : TAMSEL_STATUS_FAILED;
  }
  uint8_t reply[CMIS_CDB_FEATURES_LENGTH] = {};
  status = niciModuleReadRange(handle, port, MODULE_I2C_A0, 0, CDB_PAGE, CMIS_CDB_FEATURES_OFFSET, reply);
  if (status != 0) {
    LibDebug("CDB reply of command 0x0042 unreadable");
    return status;
  }
  *histogram = ModuleCdbHistogramSupported(reply);
  if (!*histogram) LibDebug("Command 0x0290 is NOT supported.");
  return 0;
}

uint32_t niciModuleCdbThermalHistogram(uint32_t handle, uint16_t port, std::vector<uint8_t>* reply) {
  uint32_t status = CdbStart(handle, port, 0x0290, 1, 0xEC);
  if (status == 0) {
    const uint8_t ask = 0x04;
    status = CdbWrite(handle, port, CDB_HISTOGRAM_ASK, {&ask, 1});
  }
  // A module that is still executing is asked again, ten times at most, a second apart.
  bool done = false;
  for (int attempt = 0; status == 0 && !done; ++attempt) {
    if (attempt > 0) Host().SleepMs(1000);
    status = CdbPoll(handle, port, &done);
    if (status == 0 && !done && attempt == 9) {
      LibDebug("CDB command 0x0290 did not complete in time");
      status = TAMSEL_STATUS_FAILED;
    }
  }
  if (status != 0) return status;
  reply->assign(CMIS_CDB_HISTOGRAM_LENGTH, 0);
  return niciModuleReadRange(handle, port, MODULE_I2C_A0, 0, CDB_PAGE, CMIS_CDB_HISTOGRAM_OFFSET, *reply);
}
