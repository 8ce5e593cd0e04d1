#pragma once
// One firmware request and its answer, the way library operations build them: the device is
// looked up once, the buffers are sized from the message layouts, fields are put and read by
// their layout names, and a field read beyond what the firmware answered (resp_len) marks the
// exchange short instead of reading as zero.
//
//   QrixExchange ex(handle, QRIX_FUNC_QCAPS, QrixFuncQcapsRequest::SIZE, QrixFuncQcapsResponse::SIZE);
//   ex.Put(QrixFuncQcapsRequest::FID, 0xFFFF);
//   uint32_t status = ex.Send();
//   uint16_t port = ex.Get16(QrixFuncQcapsResponse::PORT_ID);
//   if (status == 0) status = ex.ReadStatus();   // TAMSEL_STATUS_SHORT_RESPONSE when a read ran past resp_len
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// The field of a layout that ends last: what a reader of the whole response must have answered.
template <size_t N>
constexpr const QrixField& QrixLastField(const QrixField (&fields)[N]) {
  size_t last = 0;
  for (size_t i = 1; i < N; ++i)
    if (fields[i].End() > fields[last].End()) last = i;
  return fields[last];
}

// The device record of a NIC handle; *status (may be null) says why there is none.
TamselDevice* QrixNicDevice(uint32_t handle, uint32_t* status);

class QrixExchange {
 public:
  // By handle: the device must be a NIC; Status() says why not.
  QrixExchange(uint32_t handle, uint16_t type, size_t requestSize, size_t responseSize);
  // By device record (may be null: Status() is then TAMSEL_STATUS_INVALID_HANDLE).
  QrixExchange(TamselDevice* device, uint16_t type, size_t requestSize, size_t responseSize);

  // 0 when the device was found; the send functions return it without sending otherwise.
  uint32_t Status() const { return status_; }
  TamselDevice* Device() const { return device_; }
  uint16_t Type() const { return type_; }

  // Request fields. False (nothing written) when the field or the value does not fit.
  bool Put(const QrixField& field, uint64_t value) { return QrixPut(Req(), field, value); }
  // Copies bytes into a field of the request (at most its width; the rest stays zero).
  bool PutBytes(const QrixField& field, std::span<const uint8_t> bytes);

  // Sends plain, with one DMA buffer, or with several DMA buffers. A nonzero status is a
  // library, transport or firmware status; ErrorDetail() then holds cmd_err or error_code.
  uint32_t Send();
  uint32_t SendDma(size_t dmaOffset, uint16_t direction, uint8_t* data, uint32_t length);
  uint32_t SendDma(const QrixField& addressField, uint16_t direction, std::span<uint8_t> data) {
    return SendDma(addressField.Offset, direction, data.data(), static_cast<uint32_t>(data.size()));
  }
  uint32_t SendMultiDma(std::span<NicQrixMultiDmaEntry> entries);

  // Response fields. A field that ends past resp_len (or past the buffer) reads 0 and marks the
  // exchange short.
  uint64_t Get(const QrixField& field) const;
  uint8_t Get8(const QrixField& field) const { return static_cast<uint8_t>(Get(field)); }
  uint16_t Get16(const QrixField& field) const { return static_cast<uint16_t>(Get(field)); }
  uint32_t Get32(const QrixField& field) const { return static_cast<uint32_t>(Get(field)); }
  // The bytes of a field, empty (and short) when it lies past resp_len.
  ConstByteSpan GetBytes(const QrixField& field) const;
  // A text field up to its first NUL; empty (and short) when it lies past resp_len.
  std::string GetText(const QrixField& field) const;
  // Whether the answer covers the field, without marking anything.
  bool Holds(const QrixField& field) const { return field.End() <= Answered(); }
  // Marks the exchange short unless the answer covers the field, for readers that decode the
  // response bytes as a whole (pass the last field they read). True when nothing read ran short.
  bool Require(const QrixField& field) const {
    if (!Holds(field)) short_ = true;
    return !short_;
  }

  // Bytes the firmware answered: resp_len, bounded by the response buffer.
  size_t Answered() const;
  // 0, or TAMSEL_STATUS_SHORT_RESPONSE when a read ran past the answer.
  uint32_t ReadStatus() const;
  // The status of the whole exchange once its fields are read: the send status, else ReadStatus().
  uint32_t Result(uint32_t sendStatus) const { return sendStatus != 0 ? sendStatus : ReadStatus(); }
  bool Short() const { return short_; }

  uint32_t ErrorDetail() const { return errorDetail_; }
  QrixResponseError Error() const { return QrixReadResponseError(Resp()); }

  ByteSpan Req() { return ByteSpan(request_); }
  ConstByteSpan Req() const { return ConstByteSpan(request_); }
  ByteSpan Resp() { return ByteSpan(response_); }
  ConstByteSpan Resp() const { return ConstByteSpan(response_); }

 private:
  uint32_t Finish(uint32_t status);

  TamselDevice* device_ = nullptr;
  uint32_t status_ = 0;
  uint16_t type_;
  std::vector<uint8_t> request_;
  std::vector<uint8_t> response_;
  uint32_t errorDetail_ = 0;
  mutable bool short_ = false;
};
