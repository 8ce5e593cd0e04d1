// Per-request driver methods: the older driver interface serves each firmware request through a
// method of its own, with the request fields as named inputs and the answer as named outputs.
// One table row per request type says where each input comes from and where each output goes;
// the generic code below walks it.
#include <algorithm>
#include <cstring>
#include <string>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/platform.h"

namespace {

enum class InputFrom : uint8_t {
  None = 0,
  Request,      // little-endian field of the request message
  DmaLength,    // length of the DMA buffer
  DmaData,      // the DMA buffer itself (host-to-device data), as a byte array
  RequestText,  // NUL-terminated text inside the request, as a byte array
  Zero,         // constant 0
};

enum class OutputTo : uint8_t {
  None = 0,
  ResponseField,    // number written into the response at Offset/Width
  DmaBuffer,        // byte array copied into the DMA buffer
  ResponseMessage,  // byte array that is the whole response message
};

struct MethodInput {
  const char* Name;
  InputFrom From;
  uint8_t Offset;
  uint8_t Width;
};

struct MethodOutput {
  const char* Name;
  OutputTo To;
  uint8_t Offset;
  uint8_t Width;
};

struct PerRequestMethodRow {
  uint16_t RequestType;
  const char* ClassName;
  const char* MethodName;  // nullptr: the class's properties are read instead
  MethodInput Inputs[8];
  MethodOutput Outputs[5];
};

constexpr const char* kFwCoredump = "KRVN_FwCoredump";

// GetNvmOpt and SetNvmOpt take the same option address; the value travels in the DMA buffer.
constexpr PerRequestMethodRow NvmVariableMethod(uint16_t requestType, const char* methodName, MethodInput value,
                                                MethodOutput result) {
  using namespace QrixNvmVariable;
  return {requestType,
          KRVN_NVRAM_ACCESS,
          methodName,
          {{"length", InputFrom::Request, DATA_LEN.Offset, DATA_LEN.Width},
           {"option_num", InputFrom::Request, OPTION_NUM.Offset, OPTION_NUM.Width},
           {"dimensions", InputFrom::Request, DIMENSIONS.Offset, DIMENSIONS.Width},
           {"index_0", InputFrom::Request, INDEX_0.Offset, INDEX_0.Width},
           {"index_1", InputFrom::Request, INDEX_1.Offset, INDEX_1.Width},
           {"index_2", InputFrom::Request, INDEX_2.Offset, INDEX_2.Width},
           {"index_3", InputFrom::Request, INDEX_3.Offset, INDEX_3.Width},
           value},
          {result}};
}

constexpr PerRequestMethodRow kMethods[] = {
    {QRIX_NVM_GET_DIR_ENTRIES, KRVN_NVRAM_ACCESS, "GetDirectoryEntries",
     {{"length", InputFrom::DmaLength, 0, 0}},
     {{"buffer", OutputTo::DmaBuffer, 0, 0}}},
    {QRIX_NVM_GET_DIR_INFO, KRVN_NVRAM_ACCESS, "GetDirectoryInfo",
     {},
     {{"num_dir_entries", OutputTo::ResponseField, QrixNvmDirInfoResponse::ENTRIES.Offset, QrixNvmDirInfoResponse::ENTRIES.Width},
      {"dir_entry_length", OutputTo::ResponseField, QrixNvmDirInfoResponse::ENTRY_LENGTH.Offset, QrixNvmDirInfoResponse::ENTRY_LENGTH.Width}}},
    NvmVariableMethod(QRIX_NVM_GET_VARIABLE, "GetNvmOpt", {}, {"out_buff", OutputTo::DmaBuffer, 0, 0}),
    NvmVariableMethod(QRIX_NVM_SET_VARIABLE, "SetNvmOpt", {"in_buff", InputFrom::DmaData, 0, 0}, {}),
    {QRIX_NVM_WRITE, KRVN_NVRAM_ACCESS, "Create",
     {{"dir_type", InputFrom::Request, QrixNvmWriteRequest::DIR_TYPE.Offset, QrixNvmWriteRequest::DIR_TYPE.Width},
      {"dir_ordinal", InputFrom::Request, QrixNvmWriteRequest::DIR_ORDINAL.Offset, QrixNvmWriteRequest::DIR_ORDINAL.Width},
      {"dir_ext", InputFrom::Request, QrixNvmWriteRequest::DIR_EXT.Offset, QrixNvmWriteRequest::DIR_EXT.Width},
      {"dir_attr", InputFrom::Request, QrixNvmWriteRequest::DIR_ATTR.Offset, QrixNvmWriteRequest::DIR_ATTR.Width},
      {"dir_item_length", InputFrom::Request, QrixNvmWriteRequest::DIR_ITEM_LENGTH.Offset, QrixNvmWriteRequest::DIR_ITEM_LENGTH.Width}},
     {}},
    {QRIX_NVM_MODIFY, KRVN_NVRAM_ACCESS, "Modify",
     {{"dir_index", InputFrom::Request, QrixNvmModifyRequest::DIR_IDX.Offset, QrixNvmModifyRequest::DIR_IDX.Width},
      {"offset", InputFrom::Request, QrixNvmModifyRequest::OFFSET.Offset, QrixNvmModifyRequest::OFFSET.Width},
      {"length", InputFrom::Request, QrixNvmModifyRequest::LEN.Offset, QrixNvmModifyRequest::LEN.Width},
      {"buffer", InputFrom::DmaData, 0, 0}},
     {}},
    {QRIX_NVM_READ, KRVN_NVRAM_ACCESS, "Read",
     {{"dir_index", InputFrom::Request, QrixNvmReadRequest::DIR_IDX.Offset, QrixNvmReadRequest::DIR_IDX.Width},
      {"length", InputFrom::Request, QrixNvmReadRequest::LEN.Offset, QrixNvmReadRequest::LEN.Width},
      {"offset", InputFrom::Request, QrixNvmReadRequest::OFFSET.Offset, QrixNvmReadRequest::OFFSET.Width}},
     {{"buffer", OutputTo::DmaBuffer, 0, 0}}},
    {QRIX_NVM_FLUSH, KRVN_NVRAM_ACCESS, "FlushNvm", {{"dummy", InputFrom::Zero, 0, 0}}, {}},
    {QRIX_NVM_INSTALL_UPDATE, KRVN_NVRAM_ACCESS, "InstallUpdate",
     {{"install_type", InputFrom::Request, 16, 4}},
     {{"result", OutputTo::ResponseField, 16, 1},
      {"problem_item", OutputTo::ResponseField, 17, 1},
      {"reset_required", OutputTo::ResponseField, 18, 1},
      {"installed_items_0", OutputTo::ResponseField, 8, 4},
      {"installed_items_1", OutputTo::ResponseField, 12, 4}}},
    {QRIX_FW_HEALTH_CHECK, KRVN_NVRAM_ACCESS, "GetFwHealthStatus",
     {},
     {{"FwHealthStatus", OutputTo::ResponseField, QrixFwHealthCheck::FW_STATUS.Offset, QrixFwHealthCheck::FW_STATUS.Width}}},
    {QRIX_DBG_COREDUMP_LIST, kFwCoredump, "CoredumpList",
     {{"seq_num", InputFrom::Request, QrixCoredumpListRequest::SEQUENCE.Offset, QrixCoredumpListRequest::SEQUENCE.Width}},
     {{"flags", OutputTo::ResponseField, QrixCoredumpListResponse::FLAGS.Offset, QrixCoredumpListResponse::FLAGS.Width},
      {"total_segments", OutputTo::ResponseField, QrixCoredumpListResponse::ENTRY_COUNT.Offset,
       QrixCoredumpListResponse::ENTRY_COUNT.Width},
      {"length", OutputTo::ResponseField, QrixCoredumpListResponse::DATA_LENGTH.Offset,
       QrixCoredumpListResponse::DATA_LENGTH.Width},
      {"buffer", OutputTo::DmaBuffer, 0, 0}}},
    {QRIX_DBG_COREDUMP_INITIATE, kFwCoredump, "CoredumpInitiate",
     {{"segment_id", InputFrom::Request, QrixCoredumpInitiateRequest::SEGMENT_ID.Offset,
       QrixCoredumpInitiateRequest::SEGMENT_ID.Width},
      {"component_id", InputFrom::Request, QrixCoredumpInitiateRequest::COMPONENT_ID.Offset,
       QrixCoredumpInitiateRequest::COMPONENT_ID.Width},
      {"flags", InputFrom::Request, QrixCoredumpInitiateRequest::SEG_FLAGS.Offset,
       QrixCoredumpInitiateRequest::SEG_FLAGS.Width}},
     {}},
    {QRIX_DBG_COREDUMP_RETRIEVE, kFwCoredump, "CoredumpRetrieve",
     {{"segment_id", InputFrom::Request, QrixCoredumpRetrieveRequest::SEGMENT_ID.Offset,
       QrixCoredumpRetrieveRequest::SEGMENT_ID.Width},
      {"component_id", InputFrom::Request, QrixCoredumpRetrieveRequest::COMPONENT_ID.Offset,
       QrixCoredumpRetrieveRequest::COMPONENT_ID.Width},
      {"flags", InputFrom::Zero, 0, 0},
      {"seq_num", InputFrom::Request, QrixCoredumpRetrieveRequest::SEQUENCE.Offset,
       QrixCoredumpRetrieveRequest::SEQUENCE.Width}},
     {{"flags", OutputTo::ResponseField, QrixCoredumpRetrieveResponse::FLAGS.Offset,
       QrixCoredumpRetrieveResponse::FLAGS.Width},
      {"length", OutputTo::ResponseField, QrixCoredumpRetrieveResponse::DATA_LENGTH.Offset,
       QrixCoredumpRetrieveResponse::DATA_LENGTH.Width},
      {"buffer", OutputTo::DmaBuffer, 0, 0}}},
    {QRIX_VER_GET, kFwCoredump, "CoredumpVerGet", {}, {{"buffer", OutputTo::ResponseMessage, 0, 0}}},
    {QRIX_PCIE_QSTATS, "KRVN_ExtendedStats", "QueryPcieStats",
     {{"pcie_qstats_length", InputFrom::Request, 16, 2}},
     {{"pcie_qstats_length", OutputTo::ResponseField, 8, 2}, {"buffer", OutputTo::DmaBuffer, 0, 0}}},
    {QRIX_FUNC_QCFG, "KRVN_FuncInfo", "FuncQCfg", {}, {{"buffer", OutputTo::ResponseMessage, 0, 0}}},
    {QRIX_REQ_FW_CLI, "KRVN_FwCli", "FwCli",
     {{"command", InputFrom::RequestText, 32, 0}},
     {{"buffer", OutputTo::DmaBuffer, 0, 0}}},
    {QRIX_REQ_TEMPERATURE, "KRVN_DeviceTemperature", nullptr, {}, {{"raw_output", OutputTo::ResponseMessage, 0, 0}}},
};

const PerRequestMethodRow* FindMethod(uint32_t requestType) {
  for (const auto& row : kMethods)
    if (row.RequestType == requestType) return &row;
  return nullptr;
}

std::vector<uint8_t> RequestText(ConstByteSpan request, size_t offset) {
  if (offset >= request.size()) return {};
  auto text = request.subspan(offset);
  auto end = std::find(text.begin(), text.end(), uint8_t{0});
  return std::vector<uint8_t>(text.begin(), end);
}

// The driver's last NVM error replaces the status of a failed method when it has one.
uint32_t LastNvmError(DriverManagement& driver, const std::string& instance, uint32_t status) {
  DriverValues out;
  if (driver.InvokeMethod(instance, KRVN_NVRAM_ACCESS, "GetNvmLastError", {}, out) != 0) return status;
  const DriverValue* code = FindDriverValue(out, "ErrorCode");
  if (!code || code->IsArray || code->Number == 0) return status;
  return static_cast<uint32_t>(code->Number);
}

}  // namespace

uint32_t QrixPerRequestMethod(TamselDevice* PtrDevice, uint32_t requestType, const uint8_t* PtrRequest,
                              uint32_t requestLength, uint8_t* PtrResponse, uint32_t responseLength,
                              const DmaIndication* PtrDma) {
  DriverManagement* driver = Platform().Driver;
  if (!driver || !PtrDevice) return QRIX_PTVB_NOT_CONNECTED;
  if (!PtrRequest || requestLength < QrixRequestHeader::SIZE) return QRIX_PTVB_BAD_REQUEST;
  const PerRequestMethodRow* row = FindMethod(requestType);
  if (!row) {
    LibDebug("No driver method for QRIX type 0x%x", requestType);
    return QRIX_PTVB_METHOD_MISSING;
  }
  const ConstByteSpan request(PtrRequest, requestLength);
  const bool haveDma = PtrDma && PtrDma->DmaBuffer && PtrDma->DmaLength;

  DriverValues in;
  for (const MethodInput& input : row->Inputs) {
    if (!input.Name) break;
    uint64_t number = 0;
    switch (input.From) {
      case InputFrom::Request:
        LeReadWidth(request, input.Offset, input.Width, number);  // a short request leaves 0
        in.push_back(DriverNumber(input.Name, number));
        break;
      case InputFrom::DmaLength:
        in.push_back(DriverNumber(input.Name, PtrDma ? PtrDma->DmaLength : 0));
        break;
      case InputFrom::DmaData:
        in.push_back(DriverBytes(input.Name, haveDma ? std::vector<uint8_t>(PtrDma->DmaBuffer,
                                                                            PtrDma->DmaBuffer + PtrDma->DmaLength)
                                                     : std::vector<uint8_t>()));
        break;
      case InputFrom::RequestText:
        in.push_back(DriverBytes(input.Name, RequestText(request, input.Offset)));
        break;
      case InputFrom::Zero:
        in.push_back(DriverNumber(input.Name, 0));
        break;
      case InputFrom::None:
        break;
    }
  }

  const std::string& instance = PtrDevice->InterfaceName;
  DriverValues out;
  uint32_t rc = row->MethodName ? driver->InvokeMethod(instance, row->ClassName, row->MethodName, in, out)
                                : driver->ReadProperties(instance, row->ClassName, out);
  if (rc == DRIVER_METHOD_MISSING) return QRIX_PTVB_METHOD_MISSING;
  if (rc != 0) {
    LibDebug("Driver method %s of %s failed with status 0x%x", row->MethodName ? row->MethodName : "(properties)",
             row->ClassName, rc);
    return LastNvmError(*driver, instance, rc);
  }

  // A successful answer is presented as a firmware response: header first, then the outputs.
  ByteSpan response = PtrResponse ? ByteSpan(PtrResponse, responseLength) : ByteSpan();
  std::fill(response.begin(), response.end(), uint8_t{0});
  LeWrite<uint16_t>(response, QrixResponseHeader::REQ_TYPE, static_cast<uint16_t>(requestType));
  LeWrite<uint16_t>(response, QrixResponseHeader::SEQ_ID, LeGet16(request, QrixRequestHeader::SEQ_ID));
  LeWrite<uint16_t>(response, QrixResponseHeader::RESP_LEN, static_cast<uint16_t>(std::min<uint32_t>(responseLength, 0xFFFF)));

  for (const MethodOutput& output : row->Outputs) {
    if (!output.Name) break;
    const DriverValue* value = FindDriverValue(out, output.Name);
    if (output.To == OutputTo::ResponseField) {
      if (value && !value->IsArray) LeWriteWidth(response, output.Offset, output.Width, value->Number);
      continue;
    }
    if (!value || !value->IsArray) return QRIX_PTVB_OUTPUT_UNREADABLE;
    if (value->Bytes.empty()) return QRIX_PTVB_EMPTY_OUTPUT;
    if (output.To == OutputTo::DmaBuffer) {
      if (!haveDma || PtrDma->DmaDirection != QRIX_DMA_DEVICE_TO_HOST) continue;
      if (value->Bytes.size() > PtrDma->DmaLength) return QRIX_PTVB_DMA_OUT_OF_RANGE;
      std::memcpy(PtrDma->DmaBuffer, value->Bytes.data(), value->Bytes.size());
    } else if (output.To == OutputTo::ResponseMessage) {
      if (response.empty()) continue;
      if (value->Bytes.size() > response.size()) return QRIX_PTVB_RESPONSE_OFFSET_HIGH;
      std::memcpy(response.data(), value->Bytes.data(), value->Bytes.size());
    }
  }
  return 0;
}
