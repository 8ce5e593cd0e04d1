// The firmware command channel: descriptor handling, transport choice, the QrixPtVb driver
// buffer, the older QrixPt method, response checks and the interface handshake.
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/platform.h"

namespace {

constexpr uint32_t kMaxSendDmaCount = 10;
// Largest QrixPtVb in buffer kept per device between exchanges (a package install sends more once).
constexpr size_t kKeptInBuffer = 1u << 20;

uint64_t gBytesCopied = 0;

void CopyCounted(uint8_t* dst, const uint8_t* src, size_t count) {
  if (count == 0) return;
  std::memcpy(dst, src, count);
  gBytesCopied += count;
}

ByteSpan ResponseSpan(uint8_t* buffer, uint32_t length) {
  return buffer ? ByteSpan(buffer, length) : ByteSpan();
}

void TraceDescriptor(const NicQrixPassthrough& p) {
  LibDebug("<--- Received Buffer for QRIX passthrough --->");
  LibDebug("Frame Received : RT->%x TID->%x", p.QrixRequestType, p.TargetId);
  LibDebug("               : DIR->%x, DL->%d DMA-O->%x, RQS->%d", p.DmaDirection, p.DmaLength, p.DmaOffset,
           p.RequestLength);
  LibDebug("               : RSPL->%d, NDMA-I->%x DMA-I->%llx", p.ResponseLength, p.DmaIndicationCount,
           static_cast<unsigned long long>(p.DmaIndicationAddress));
  LibDebug("  <--- Received Buffer Details End --->\n");
}

void TraceMultiDescriptor(const NicQrixMultiDmaPassthrough& p) {
  LibDebug("<--- Received Buffer for QRIX passthrough (MULTI DMA)--->");
  LibDebug("Frame Received : RT->%x TID->%x", p.QrixRequestType, p.TargetId);
  LibDebug("               : DIR->%x, RQS->%d", p.DmaDirection, p.RequestLength);
  LibDebug("               : RSPL->%d, NDMA-I->%x", p.ResponseLength, p.DmaIndicationCount);
  LibDebug("  <--- Received Buffer Details End --->\n");
}

// Writes the channel's fields of the request header; the sender's seq_id and resp_addr stay.
void PrepareRequestHeader(uint8_t* request, uint16_t requestLength, uint16_t requestType) {
  ByteSpan req(request, requestLength);
  LeWrite<uint16_t>(req, QrixRequestHeader::REQ_TYPE, requestType);
  LeWrite<uint16_t>(req, QrixRequestHeader::CMPL_RING, QRIX_CMPL_RING_NONE);
  LeWrite<uint16_t>(req, QrixRequestHeader::TARGET_ID, QRIX_TARGET_ID_DRIVER);
  LibDebug("Command Header Frame [RT : CR : SID : TID ] : [0x%X : 0x%X : 0x%X : 0x%X]", requestType,
           QRIX_CMPL_RING_NONE, LeGet16(req, QrixRequestHeader::SEQ_ID), QRIX_TARGET_ID_DRIVER);
}

void TraceResponseError(uint32_t status, const QrixResponseError& e) {
  LibDebug("QRIX Error : %d:%d:%08x:%04x", status, e.cmd_err, e.opaque_0, e.opaque_1);
  LibDebug("QRIX Resp error code : %d", e.error_code);
  LibDebug("QRIX cmd :%d cmd specifc error code : %d", e.req_type, e.cmd_err);
}

// Response check of the driver path: a nonzero error_code becomes the firmware status, whatever
// the transport reported.
uint32_t CheckDriverResponse(uint32_t status, uint16_t requestType, uint8_t* response, uint16_t responseLength,
                             uint16_t* PtrResponseErrorCode) {
  if (!response) {
    LibDebug("QRIX response buffer is NULL, skipping response error code check.");
    return status;
  }
  QrixResponseError e = QrixReadResponseError(ConstByteSpan(response, responseLength));
  LibDebug("QRIX Response Buffer error code : 0x%X", e.error_code);
  if (e.error_code == 0) return status;
  *PtrResponseErrorCode = e.error_code;
  status = QrixTranslateError(requestType, e.error_code, e.cmd_err);
  if (e.resp_len >= QrixResponseHeader::SIZE) TraceResponseError(status, e);
  return status;
}

const char* InstanceName(const TamselDevice* device) { return device->InterfaceName.c_str(); }

// Calls a passthrough method of the driver and remembers whether the driver has it.
uint32_t InvokePassthrough(DriverManagement& driver, TamselDevice* PtrDevice, const char* method,
                           DriverMethodPresence& presence, const DriverValues& in, DriverValues& out) {
  uint32_t rc = driver.InvokeMethod(InstanceName(PtrDevice), KRVN_HW_DEVICE_ACCESS, method, in, out);
  if (rc == DRIVER_METHOD_MISSING) {
    presence = DriverMethodPresence::Missing;
    return QRIX_PTVB_METHOD_MISSING;
  }
  presence = DriverMethodPresence::Present;
  if (rc == 0) return 0;
  // Each refused input of QrixPtVb has its own status; anything else is a failed execution.
  static constexpr struct {
    const char* Name;
    uint32_t Status;
  } kRefusedInputs[] = {{"qrixptvb_in_length", QRIX_PTVB_IN_LENGTH_REFUSED},
                        {"qrixptvb_out_length", QRIX_PTVB_OUT_LENGTH_REFUSED},
                        {"qrixptvb_in", QRIX_PTVB_IN_BUFFER_REFUSED}};
  if (const DriverValue* refused = RefusedDriverInput(rc, in)) {
    for (const auto& r : kRefusedInputs)
      if (refused->Name == r.Name) return r.Status;
  }
  return QRIX_PTVB_EXEC_FAILED;
}

// The method's output buffer cut to the output length the driver reported. That length must be
// readable, nonzero, at most maxLength and backed by that many bytes.
uint32_t ReadSizedOutput(const DriverValues& out, const char* lengthName, const char* bufferName, uint64_t maxLength,
                         ConstByteSpan* bytes) {
  const DriverValue* length = FindDriverValue(out, lengthName);
  if (!length || length->IsArray) return QRIX_PTVB_OUT_LENGTH_UNREADABLE;
  if (length->Number == 0) return QRIX_PTVB_EMPTY_OUTPUT;
  if (length->Number > maxLength) return QRIX_PTVB_RESPONSE_OFFSET_HIGH;
  const DriverValue* buffer = FindDriverValue(out, bufferName);
  if (!buffer || !buffer->IsArray || buffer->Bytes.size() < length->Number) return QRIX_PTVB_OUTPUT_UNREADABLE;
  *bytes = ConstByteSpan(buffer->Bytes.data(), static_cast<size_t>(length->Number));
  return 0;
}

}  // namespace

uint64_t QrixBytesCopied() { return gBytesCopied; }

// ---------------------------------------------------------------------------------------------
// QrixPtVb: one driver buffer carries the request, the host-to-device data and the layout of
// the device-to-host data; the out buffer brings back the response and that data.
uint32_t QrixPtVbExchange(TamselDevice* PtrDevice, const uint8_t* PtrRequest, uint32_t requestLength,
                          uint8_t* PtrResponse, uint32_t responseLength, const DmaIndication* PtrIndications,
                          uint32_t indicationCount) {
  DriverManagement* driver = Platform().Driver;
  if (!driver || !PtrDevice) return QRIX_PTVB_NOT_CONNECTED;
  if (indicationCount && !PtrIndications) return TAMSEL_STATUS_BAD_DESCRIPTOR;

  uint64_t toDevice = 0, toHost = 0;
  for (uint32_t i = 0; i < indicationCount; ++i) {
    const DmaIndication& d = PtrIndications[i];
    if (d.DmaLength && !d.DmaBuffer) return TAMSEL_STATUS_BAD_DESCRIPTOR;
    if (d.DmaDirection == QRIX_DMA_HOST_TO_DEVICE) toDevice += d.DmaLength;
    else if (d.DmaDirection == QRIX_DMA_DEVICE_TO_HOST) toHost += d.DmaLength;
  }
  const uint64_t head = QrixPtVbBuffer::ENTRIES + uint64_t{QrixPtVbEntry::SIZE} * indicationCount;
  const uint64_t inLength = head + toDevice + requestLength;
  const uint64_t outLength = head + toHost + responseLength;
  if (inLength > QrixPtVbBuffer::MAX_LENGTH || outLength > QrixPtVbBuffer::MAX_LENGTH) return QRIX_PTVB_TOO_LONG;
  if (!PtrRequest || requestLength < QrixRequestHeader::SIZE) return QRIX_PTVB_BAD_REQUEST;

  // Every byte after the header and the entry table is written below (data, then the request),
  // so only that head is cleared in the reused buffer.
  std::vector<uint8_t>& in = PtrDevice->Channel.PtVbIn;
  in.resize(inLength);
  std::fill_n(in.begin(), head, uint8_t{0});
  ByteSpan ib(in);
  const uint16_t requestType = LeGet16(ConstByteSpan(PtrRequest, requestLength), QrixRequestHeader::REQ_TYPE);
  const uint32_t requestOffset = static_cast<uint32_t>(head + toDevice);
  QrixPut(ib, QrixPtVbBuffer::VERSION, QrixPtVbBuffer::FORMAT_VERSION);
  QrixPut(ib, QrixPtVbBuffer::TIMEOUT, QrixPtVbTimeoutSeconds(requestType));
  QrixPut(ib, QrixPtVbBuffer::ENTRY_COUNT, indicationCount);
  QrixPut(ib, QrixPtVbBuffer::MESSAGE_OFFSET, requestOffset);
  QrixPut(ib, QrixPtVbBuffer::REQUEST_LENGTH, requestLength);
  QrixPut(ib, QrixPtVbBuffer::TOTAL_LENGTH, inLength);
  CopyCounted(in.data() + requestOffset, PtrRequest, requestLength);

  uint64_t dataOffset = head;
  for (uint32_t i = 0; i < indicationCount; ++i) {
    const DmaIndication& d = PtrIndications[i];
    const ByteSpan entry = ib.subspan(QrixPtVbBuffer::ENTRIES + size_t{QrixPtVbEntry::SIZE} * i, QrixPtVbEntry::SIZE);
    const bool carried = d.DmaDirection == QRIX_DMA_HOST_TO_DEVICE;
    QrixPut(entry, QrixPtVbEntry::DATA_OFFSET, carried ? dataOffset : 0);
    QrixPut(entry, QrixPtVbEntry::DATA_LENGTH, d.DmaLength);
    QrixPut(entry, QrixPtVbEntry::DMA_OFFSET, d.DmaOffset);
    QrixPut(entry, QrixPtVbEntry::DIRECTION, d.DmaDirection);
    if (carried) {
      CopyCounted(in.data() + dataOffset, d.DmaBuffer, d.DmaLength);
      dataOffset += d.DmaLength;
    }
  }

  // A driver known to lack the method is not asked again.
  if (PtrDevice->Channel.QrixPtVb == DriverMethodPresence::Missing) return QRIX_PTVB_METHOD_MISSING;
  DriverValues inValues;
  inValues.push_back(DriverNumber("qrixptvb_in_length", inLength));
  inValues.push_back(DriverNumber("qrixptvb_out_length", outLength));
  inValues.push_back(DriverBytes("qrixptvb_in", std::move(in)));
  DriverValues outValues;
  uint32_t rc =
      InvokePassthrough(*driver, PtrDevice, "QrixPtVb", PtrDevice->Channel.QrixPtVb, inValues, outValues);
  // The buffer comes back for the next exchange, unless it grew past what is worth keeping.
  in = std::move(inValues.back().Bytes);
  if (in.capacity() > kKeptInBuffer) std::vector<uint8_t>().swap(in);
  if (rc != 0) return rc;
  ConstByteSpan ob;
  rc = ReadSizedOutput(outValues, "qrixptvb_out_length", "qrixptvb_out", UINT64_MAX, &ob);
  if (rc != 0) return rc;

  uint64_t responseOffset = 0;
  if (!LeReadWidth(ob, QrixPtVbBuffer::MESSAGE_OFFSET.Offset, QrixPtVbBuffer::MESSAGE_OFFSET.Width, responseOffset))
    return QRIX_PTVB_RESPONSE_OFFSET_HIGH;
  if (responseOffset < head + toHost) return QRIX_PTVB_RESPONSE_OFFSET_LOW;
  if (responseOffset > ob.size() || ob.size() - responseOffset < QrixResponseHeader::FIELDS)
    return QRIX_PTVB_RESPONSE_OFFSET_HIGH;
  const ConstByteSpan message = ob.subspan(responseOffset);
  const size_t copy = std::min<size_t>({LeGet16(message, QrixResponseHeader::RESP_LEN), responseLength,
                                        message.size()});
  if (PtrResponse) CopyCounted(PtrResponse, message.data(), copy);
  if (LeGet16(message, QrixResponseHeader::ERROR_CODE) != 0) return QRIX_PTVB_RESPONSE_ERROR;

  const uint64_t outEntries = QrixGet(ob, QrixPtVbBuffer::ENTRY_COUNT);
  for (uint64_t i = 0; i < outEntries; ++i) {
    const uint64_t at = QrixPtVbBuffer::ENTRIES + uint64_t{QrixPtVbEntry::SIZE} * i;
    if (at + QrixPtVbEntry::SIZE > ob.size()) return QRIX_PTVB_DMA_OUT_OF_RANGE;
    const ConstByteSpan entry = ob.subspan(static_cast<size_t>(at), QrixPtVbEntry::SIZE);
    if (QrixGet(entry, QrixPtVbEntry::DIRECTION) != QRIX_DMA_DEVICE_TO_HOST) continue;
    const uint64_t off = QrixGet(entry, QrixPtVbEntry::DATA_OFFSET);
    const uint64_t len = QrixGet(entry, QrixPtVbEntry::DATA_LENGTH);
    if (off > ob.size() || len > ob.size() - off) return QRIX_PTVB_DMA_OUT_OF_RANGE;
    // Only the caller's own device-to-host buffers receive data.
    if (i >= indicationCount) continue;
    const DmaIndication& d = PtrIndications[i];
    if (d.DmaDirection != QRIX_DMA_DEVICE_TO_HOST || !d.DmaBuffer) continue;
    CopyCounted(d.DmaBuffer, ob.data() + off, std::min<uint64_t>(len, d.DmaLength));
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// QrixPt: the older method; one message buffer goes in with the request and comes back with
// the response. No DMA.
uint32_t QrixPtExchange(TamselDevice* PtrDevice, const uint8_t* PtrRequest, uint32_t requestLength,
                        uint8_t* PtrResponse, uint32_t responseLength) {
  DriverManagement* driver = Platform().Driver;
  if (!driver || !PtrDevice) return QRIX_PTVB_NOT_CONNECTED;
  if (!PtrRequest || requestLength < QrixRequestHeader::SIZE) return QRIX_PTVB_BAD_REQUEST;
  if (PtrDevice->Channel.QrixPt == DriverMethodPresence::Missing) return QRIX_PTVB_METHOD_MISSING;

  // msg_length is the request's length; the buffer is large enough for the response as well.
  const uint32_t capacity = std::max(requestLength, responseLength);
  std::vector<uint8_t> message(capacity, 0);
  CopyCounted(message.data(), PtrRequest, requestLength);
  DriverValues inValues;
  inValues.push_back(DriverNumber("msg_length", requestLength));
  inValues.push_back(DriverBytes("hw_msg", std::move(message)));
  DriverValues outValues;
  uint32_t rc = InvokePassthrough(*driver, PtrDevice, "QrixPt", PtrDevice->Channel.QrixPt, inValues, outValues);
  if (rc != 0) return rc;
  ConstByteSpan answer;
  rc = ReadSizedOutput(outValues, "msg_length", "hw_msg", capacity, &answer);
  if (rc != 0) return rc;
  if (PtrResponse) CopyCounted(PtrResponse, answer.data(), std::min<size_t>(answer.size(), responseLength));
  return 0;
}

// ---------------------------------------------------------------------------------------------
uint32_t QrixPassthrough(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough) {
  if (!PtrDevice || !PtrPassthrough) return TAMSEL_STATUS_BAD_DESCRIPTOR;
  NicQrixPassthrough& p = *PtrPassthrough;
  TraceDescriptor(p);
  if (!p.RequestBuffer) {
    LibDebug("QRIX passthrough: request buffer is NULL");
    return TAMSEL_STATUS_BAD_DESCRIPTOR;
  }
  const uint16_t requestType = static_cast<uint16_t>(p.QrixRequestType & 0xFFFF);
  PrepareRequestHeader(p.RequestBuffer, p.RequestLength, requestType);

  // The response buffer starts clean, so that bytes left from an earlier use are never taken
  // for a firmware error after a transport failure.
  ByteSpan response = ResponseSpan(p.ResponseBuffer, p.ResponseLength);
  std::fill(response.begin(), response.end(), uint8_t{0});
  if (!TamselHasDriverInstance(PtrDevice)) {
    LibDebug("QRIX type 0x%x refused: the device has no driver instance", requestType);
    return TAMSEL_STATUS_NO_MANAGEMENT_INSTANCE;
  }

  const bool viaMailbox = PtrDevice->Channel.Transport == QrixTransport::RegisterMailbox ||
                          (QrixMailboxActive(PtrDevice) && QrixMailboxCarries(requestType));
  if (viaMailbox) {
    uint32_t status = QrixMailboxExchange(PtrDevice, &p);
    if (p.ResponseBuffer) {
      QrixResponseError e = QrixReadResponseError(response);
      if (e.error_code) status = QrixTranslateError(requestType, e.error_code, e.cmd_err);
    }
    return status;
  }

  DmaIndication indication{};
  const bool hasDma = p.DmaIndicationCount > 0;
  if (hasDma) {
    indication.DmaBuffer = p.DmaBuffer;
    indication.DmaLength = p.DmaLength;
    indication.DmaOffset = static_cast<uint16_t>(p.DmaOffset & 0xFFFF);
    indication.DmaDirection = static_cast<uint16_t>(p.DmaDirection & 0xFFFF);
  }
  // Some requests the driver serves only through their own method (their catalogue row says so).
  const QrixRequestRow* row = QrixFindRequest(requestType);
  if (row && row->MethodOnly)
    return QrixPerRequestMethod(PtrDevice, requestType, p.RequestBuffer, p.RequestLength, p.ResponseBuffer,
                                p.ResponseLength, hasDma ? &indication : nullptr);
  if (p.DmaIndicationCount > 1) {
    LibDebug("Number of DMA indications: %d not supported", p.DmaIndicationCount);
    return TAMSEL_STATUS_BAD_DESCRIPTOR;
  }

  LibDebug("Sending QRIX type 0x%x and NumInds %d to FW through WMI", requestType, p.DmaIndicationCount);
  uint32_t status = QrixPtVbExchange(PtrDevice, p.RequestBuffer, p.RequestLength, p.ResponseBuffer, p.ResponseLength,
                                     hasDma ? &indication : nullptr, p.DmaIndicationCount);
  if (status == QRIX_PTVB_METHOD_MISSING) {
    LibDebug("Sending QRIX type 0x%x and NumInds %d to FW through WMI V0", requestType, p.DmaIndicationCount);
    uint32_t s = QRIX_PTVB_METHOD_MISSING;
    const bool noPlain = row && row->NoPlainFallback;
    if (!hasDma && !noPlain)
      s = QrixPtExchange(PtrDevice, p.RequestBuffer, p.RequestLength, p.ResponseBuffer, p.ResponseLength);
    if (s == QRIX_PTVB_METHOD_MISSING || hasDma || noPlain)
      s = QrixPerRequestMethod(PtrDevice, requestType, p.RequestBuffer, p.RequestLength, p.ResponseBuffer,
                               p.ResponseLength, hasDma ? &indication : nullptr);
    status = s ? (TAMSEL_FW_STATUS_BASE | s) : 0;
  }
  return CheckDriverResponse(status, requestType, p.ResponseBuffer, p.ResponseLength, &p.ResponseErrorCode);
}

uint32_t TamselNicQrixPassthrough(const uint32_t* PtrProductHandle, NicQrixPassthrough* PtrPassthrough) {
  if (!PtrProductHandle) return TAMSEL_STATUS_INVALID_HANDLE;
  if (!TamselDeviceListHeld()) return TAMSEL_STATUS_NO_DEVICE_LIST;
  TamselDevice* device = TamselFindDevice(*PtrProductHandle);
  if (!device) return TAMSEL_STATUS_INVALID_HANDLE;
  if (device->ProductFamily != TAMSEL_PRODUCT_FAMILY_NIC) return TAMSEL_STATUS_NOT_NIC_FAMILY;
  return QrixPassthrough(device, PtrPassthrough);
}

// ---------------------------------------------------------------------------------------------
uint32_t QrixSend(TamselDevice* PtrDevice, uint32_t requestType, uint8_t* PtrRequest, uint16_t requestLength,
                  uint8_t* PtrResponse, uint16_t responseLength, uint32_t targetId, const DmaIndication* PtrDma,
                  uint32_t dmaCount, uint32_t* PtrErrorDetail) {
  if (PtrErrorDetail) *PtrErrorDetail = 0;
  if (dmaCount > kMaxSendDmaCount) return TAMSEL_STATUS_INVALID_PARAMETER;
  if (!PtrRequest || !PtrResponse || (dmaCount && !PtrDma)) return TAMSEL_STATUS_MISSING_BUFFER;
  if (requestType == 0xFFFF || requestType == 0xFFFFFFFF)
    requestType = LeGet16(ConstByteSpan(PtrRequest, requestLength), QrixRequestHeader::REQ_TYPE);

  NicQrixPassthrough p{};
  p.TargetId = targetId;
  p.QrixRequestType = requestType;
  p.RequestBuffer = PtrRequest;
  p.RequestLength = requestLength;
  p.ResponseBuffer = PtrResponse;
  p.ResponseLength = responseLength;
  p.DmaDirection = QRIX_DMA_DEVICE_TO_HOST;
  if (PtrDma) {
    p.DmaIndicationCount = 1;
    p.DmaBuffer = PtrDma->DmaBuffer;
    p.DmaLength = PtrDma->DmaLength;
    p.DmaOffset = PtrDma->DmaOffset;
    p.DmaDirection = PtrDma->DmaDirection;
  }
  LibDebug("req_type:0x%x DmaIndication:%d dma_offset:%d\n", requestType, p.DmaIndicationCount, p.DmaOffset);
  uint32_t status = QrixPassthrough(PtrDevice, &p);
  if (status != 0) {
    QrixResponseError e = QrixReadResponseError(ConstByteSpan(PtrResponse, responseLength));
    LibDebug("error_code:%d cmd_err:%d status:%d\n", e.error_code, e.cmd_err, status);
    if (PtrErrorDetail && e.error_code) *PtrErrorDetail = e.cmd_err ? e.cmd_err : e.error_code;
  }
  return status;
}

uint32_t QrixSendDma(TamselDevice* PtrDevice, uint32_t requestType, uint8_t* PtrRequest, uint16_t requestLength,
                     uint8_t* PtrResponse, uint16_t responseLength, uint16_t dmaOffset, uint16_t direction,
                     uint8_t* PtrData, uint32_t dataLength) {
  if (direction > QRIX_DMA_DEVICE_TO_HOST) return TAMSEL_STATUS_INVALID_PARAMETER;
  if (!PtrRequest || !PtrResponse || (dataLength && !PtrData)) return TAMSEL_STATUS_MISSING_BUFFER;
  if (dataLength == 0) {
    LibDebug("QRIX cmd:0x%x, DMA len:0\n", requestType);
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  DmaIndication dma{PtrData, dataLength, dmaOffset, direction};
  return QrixSend(PtrDevice, requestType, PtrRequest, requestLength, PtrResponse, responseLength, 0, &dma, 1, nullptr);
}

// ---------------------------------------------------------------------------------------------
uint32_t QrixMultiDmaPassthrough(TamselDevice* PtrDevice, NicQrixMultiDmaPassthrough* PtrPassthrough) {
  if (!PtrDevice || !PtrPassthrough) return TAMSEL_STATUS_BAD_DESCRIPTOR;
  NicQrixMultiDmaPassthrough& p = *PtrPassthrough;
  TraceMultiDescriptor(p);
  if (!TamselHasDriverInstance(PtrDevice)) return TAMSEL_STATUS_NO_MANAGEMENT_INSTANCE;
  const uint16_t requestType = static_cast<uint16_t>(p.QrixRequestType & 0xFFFF);
  if (p.RequestBuffer) PrepareRequestHeader(p.RequestBuffer, p.RequestLength, requestType);
  else LibDebug("QRIX passthrough: request buffer is NULL");
  if (p.DmaIndicationCount && !p.PtrDmaIndications) return TAMSEL_STATUS_BAD_DESCRIPTOR;

  ByteSpan response = ResponseSpan(p.ResponseBuffer, p.ResponseLength);
  std::fill(response.begin(), response.end(), uint8_t{0});

  uint32_t status;
  // Entry tables that could not fit a driver buffer are refused before anything is allocated.
  if (p.DmaIndicationCount > (QrixPtVbBuffer::MAX_LENGTH - QrixPtVbBuffer::ENTRIES) / QrixPtVbEntry::SIZE) {
    status = QRIX_PTVB_TOO_LONG;
  } else {
    std::vector<DmaIndication> indications(p.DmaIndicationCount);
    for (uint32_t i = 0; i < p.DmaIndicationCount; ++i) {
      const NicQrixMultiDmaEntry& e = p.PtrDmaIndications[i];
      indications[i] = DmaIndication{e.DmaBuffer, e.DmaLength, e.DmaOffset, e.DmaDirection};
      LibDebug("DMA indication:%d", i);
    }
    LibDebug("Sending MULTI DMA QRIX type 0x%x and NumInds %d to FW through WMI", requestType, p.DmaIndicationCount);
    status = QrixPtVbExchange(PtrDevice, p.RequestBuffer, p.RequestLength, p.ResponseBuffer, p.ResponseLength,
                              indications.data(), p.DmaIndicationCount);
  }
  QrixResponseError e = QrixReadResponseError(response);
  if (e.error_code) p.ResponseErrorCode = e.error_code;
  if (status != 0) {
    status = QrixTranslateError(requestType, e.error_code, e.cmd_err);
    if (e.resp_len >= QrixResponseHeader::SIZE) TraceResponseError(status, e);
  }
  return status;
}

// ---------------------------------------------------------------------------------------------
void QrixTraceFailedRequest(uint32_t status, std::span<const uint8_t> response) {
  QrixResponseError e = QrixReadResponseError(response);
  if (e.error_code == 0) return;
  LibDebug("QRIX cmd:0x%x | QRIX  error code:0x%x\n", e.req_type, e.error_code);
  if (e.cmd_err == 1) LibDebug("Unsupported QRIX command:%d\n", e.req_type);
  if (e.resp_len >= QrixResponseHeader::SIZE)
    LibDebug("error %d:%d:0x%08x:0x%04x\n", status, e.cmd_err, e.opaque_0, e.opaque_1);
  LibDebug("QRIX Resp error code:%d\n", e.error_code);
  LibDebug("QRIX cmd:%d cmd specifc error code:%d\n", e.req_type, e.cmd_err);
}


uint32_t QrixInterfaceHandshake(TamselDevice* PtrDevice, uint8_t* PtrResponseCopy, QrixHandshakeTrace trace) {
  if (!PtrDevice) return TAMSEL_STATUS_INVALID_PARAMETER;
  QrixChannelState& channel = PtrDevice->Channel;
  channel.MaxRequestLength = QRIX_DEFAULT_MAX_REQUEST_LENGTH;

  uint8_t request[QRIX_VER_GET_REQUEST_LENGTH] = {};
  uint8_t response[QRIX_VER_GET_RESPONSE_LENGTH] = {};
  ByteSpan req(request);
  LeWrite<uint16_t>(req, QrixRequestHeader::REQ_TYPE, QRIX_VER_GET);
  LeWrite<uint16_t>(req, QrixRequestHeader::CMPL_RING, QRIX_CMPL_RING_NONE);
  LeWrite<uint16_t>(req, QrixRequestHeader::SEQ_ID, channel.SequenceCounter++);
  LeWrite<uint8_t>(req, QrixVerGetRequest::HOST_MAJOR, QRIX_HOST_INTERFACE_MAJOR);
  LeWrite<uint8_t>(req, QrixVerGetRequest::HOST_MINOR, QRIX_HOST_INTERFACE_MINOR);
  LeWrite<uint8_t>(req, QrixVerGetRequest::HOST_UPDATE, QRIX_HOST_INTERFACE_UPDATE);

  uint32_t status = QrixSend(PtrDevice, QRIX_VER_GET, request, sizeof(request), response, sizeof(response), 0,
                             nullptr, 0, nullptr);
  if (status != 0) {
    QrixTraceFailedRequest(status, response);
    // Versions and capabilities of a failed exchange would be zeros, not the device's values.
    return status;
  }
  ConstByteSpan r(response);
  const uint8_t ifMajor = LeGet8(r, QrixVerGetResponse::INTERFACE_MAJOR);
  const uint8_t ifMinor = LeGet8(r, QrixVerGetResponse::INTERFACE_MINOR);
  const uint8_t ifUpdate = LeGet8(r, QrixVerGetResponse::INTERFACE_UPDATE);
  const uint8_t fwMajor = LeGet8(r, QrixVerGetResponse::FW_MAJOR);
  const uint8_t fwMinor = LeGet8(r, QrixVerGetResponse::FW_MINOR);
  const uint8_t fwBuild = LeGet8(r, QrixVerGetResponse::FW_BUILD);
  const uint8_t fwPatch = LeGet8(r, QrixVerGetResponse::FW_PATCH);
  LibDebug("QRIX_VER_GET: QRIX interface v%d.%d.%d : FW v%d.%d.%d\n", ifMajor, ifMinor, ifUpdate, fwMajor, fwMinor,
           fwBuild);
  channel.FirmwareVersion = uint32_t{fwMajor} << 24 | uint32_t{fwMinor} << 16 | uint32_t{fwBuild} << 8 | fwPatch;
  channel.InterfaceVersion = uint32_t{ifMajor} << 16 | uint32_t{ifMinor} << 8 | ifUpdate;
  LibDebug("Driver QRIX version: %d.%d.%d\n", QRIX_HOST_INTERFACE_MAJOR, QRIX_HOST_INTERFACE_MINOR,
           QRIX_HOST_INTERFACE_UPDATE);
  if (ifMajor != QRIX_HOST_INTERFACE_MAJOR) {
    LibDebug("Unsupported firmware API version\n");
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  const uint16_t maxRequest = LeGet16(r, QrixVerGetResponse::MAX_REQUEST_LENGTH);
  if (maxRequest < channel.MaxRequestLength) {
    LibDebug("Unsupported request length\n");
    status = TAMSEL_STATUS_INVALID_PARAMETER;
  }
  channel.MaxRequestLength = maxRequest;

  const uint32_t caps = LeGet32(r, QrixVerGetResponse::DEV_CAPS_CFG);
  PtrDevice->DevCapsCfg = caps;
  const bool inspection = trace == QrixHandshakeTrace::Inspection;
  uint32_t flags = 0;
  if ((caps & QRIX_DEV_CAPS_SHORT_COMMAND) == QRIX_DEV_CAPS_SHORT_COMMAND) {
    LibDebug(inspection ? "Short command supported" : "Short command supported\n");
    flags |= QRIX_CAP_SHORT_COMMAND;
  }
  if (caps & QRIX_DEV_CAPS_ZELL_MAILBOX) {
    flags |= QRIX_CAP_ZELL_MAILBOX;
    if (inspection) LibDebug("%s : %s", "Zell mailbox channel", "Enabled");
    else LibDebug("Zell mailbox channel enabled\n");
  }
  if (caps & QRIX_DEV_CAPS_TRUSTED_VFS) {
    if (inspection) LibDebug("%s : %s", "Trusted VFs", "Supported");
    else LibDebug("FW supports Trusted VFs\n");
  }
  channel.CapabilityFlags = flags;
  if (PtrResponseCopy) std::memcpy(PtrResponseCopy, response, sizeof(response));
  channel.HandshakeDone = status == 0;
  return status;
}
