// Per-request driver methods: the older driver interface serves each firmware request through a
// method of its own, with the request fields as named inputs and the answer as named outputs.
// The method of each request type is in its catalogue row (declared by the request's area); the
// generic code below walks it.
#include <algorithm>
#include <cstring>
#include <string>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/platform.h"

namespace {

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
  const QrixRequestRow* catalogued = QrixFindRequest(requestType);
  const QrixDriverMethod* row = catalogued ? catalogued->Method : nullptr;
  if (!row) {
    LibDebug("No driver method for QRIX type 0x%x", requestType);
    return QRIX_PTVB_METHOD_MISSING;
  }
  const ConstByteSpan request(PtrRequest, requestLength);
  const bool haveDma = PtrDma && PtrDma->DmaBuffer && PtrDma->DmaLength;

  DriverValues in;
  for (const QrixMethodInput& input : row->Inputs) {
    if (!input.Name) break;
    uint64_t number = 0;
    switch (input.From) {
      case QrixMethodInputFrom::Request:
        LeReadWidth(request, input.Offset, input.Width, number);  // a short request leaves 0
        in.push_back(DriverNumber(input.Name, number));
        break;
      case QrixMethodInputFrom::DmaLength:
        in.push_back(DriverNumber(input.Name, PtrDma ? PtrDma->DmaLength : 0));
        break;
      case QrixMethodInputFrom::DmaData:
        in.push_back(DriverBytes(input.Name, haveDma ? std::vector<uint8_t>(PtrDma->DmaBuffer,
                                                                            PtrDma->DmaBuffer + PtrDma->DmaLength)
                                                     : std::vector<uint8_t>()));
        break;
      case QrixMethodInputFrom::RequestText:
        in.push_back(DriverBytes(input.Name, RequestText(request, input.Offset)));
        break;
      case QrixMethodInputFrom::Zero:
        in.push_back(DriverNumber(input.Name, 0));
        break;
      case QrixMethodInputFrom::None:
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

  for (const QrixMethodOutput& output : row->Outputs) {
    if (!output.Name) break;
    const DriverValue* value = FindDriverValue(out, output.Name);
    if (output.To == QrixMethodOutputTo::ResponseField) {
      if (value && !value->IsArray) LeWriteWidth(response, output.Offset, output.Width, value->Number);
      continue;
    }
    if (!value || !value->IsArray) return QRIX_PTVB_OUTPUT_UNREADABLE;
    if (value->Bytes.empty()) return QRIX_PTVB_EMPTY_OUTPUT;
    if (output.To == QrixMethodOutputTo::DmaBuffer) {
      if (!haveDma || PtrDma->DmaDirection != QRIX_DMA_DEVICE_TO_HOST) continue;
      if (value->Bytes.size() > PtrDma->DmaLength) return QRIX_PTVB_DMA_OUT_OF_RANGE;
      std::memcpy(PtrDma->DmaBuffer, value->Bytes.data(), value->Bytes.size());
    } else if (output.To == QrixMethodOutputTo::ResponseMessage) {
      if (response.empty()) continue;
      if (value->Bytes.size() > response.size()) return QRIX_PTVB_RESPONSE_OFFSET_HIGH;
      std::memcpy(response.data(), value->Bytes.data(), value->Bytes.size());
    }
  }
  return 0;
}
