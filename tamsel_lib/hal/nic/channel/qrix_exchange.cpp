#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"

#include <algorithm>

#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"

TamselDevice* QrixNicDevice(uint32_t handle, uint32_t* status) {
  TamselDevice* device = TamselFindDevice(handle);
  const uint32_t s = device == nullptr                                   ? TAMSEL_STATUS_INVALID_HANDLE
                     : device->ProductFamily != TAMSEL_PRODUCT_FAMILY_NIC ? TAMSEL_STATUS_NOT_NIC_FAMILY
                     : !TamselHasDriverInstance(device)                   ? TAMSEL_STATUS_NO_MANAGEMENT_INSTANCE
                                                                         : 0;
  if (status != nullptr) *status = s;
  return s == 0 ? device : nullptr;
}

QrixExchange::QrixExchange(uint32_t handle, uint16_t type, size_t requestSize, size_t responseSize)
    : QrixExchange(static_cast<TamselDevice*>(nullptr), type, requestSize, responseSize) {
  device_ = QrixNicDevice(handle, &status_);
}

QrixExchange::QrixExchange(TamselDevice* device, uint16_t type, size_t requestSize, size_t responseSize)
    : device_(device),
      type_(type),
      request_(std::max(requestSize, QrixRequestHeader::SIZE), 0),
      response_(std::max(responseSize, QrixResponseHeader::SIZE), 0) {
  if (device_ == nullptr) status_ = TAMSEL_STATUS_INVALID_HANDLE;
  LeWrite<uint16_t>(Req(), QrixRequestHeader::REQ_TYPE, type);
}

bool QrixExchange::PutBytes(const QrixField& field, std::span<const uint8_t> bytes) {
  if (field.End() > request_.size() || bytes.size() > field.Width) return false;
  std::copy(bytes.begin(), bytes.end(), request_.begin() + static_cast<std::ptrdiff_t>(field.Offset));
  return true;
}

uint32_t QrixExchange::Finish(uint32_t status) {
  short_ = false;
  return status;
}

uint32_t QrixExchange::Send() {
  if (status_ != 0) return status_;
  return Finish(QrixSend(device_, type_, request_.data(), static_cast<uint16_t>(request_.size()), response_.data(),
                         static_cast<uint16_t>(response_.size()), 0, nullptr, 0, &errorDetail_));
}

uint32_t QrixExchange::SendDma(size_t dmaOffset, uint16_t direction, uint8_t* data, uint32_t length) {
  if (status_ != 0) return status_;
  if (direction > QRIX_DMA_DEVICE_TO_HOST) return TAMSEL_STATUS_INVALID_PARAMETER;
  if (length != 0 && data == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  if (length == 0) {
    LibDebug("QRIX cmd:0x%x, DMA len:0\n", type_);
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  const DmaIndication dma{data, length, static_cast<uint16_t>(dmaOffset), direction};
  return Finish(QrixSend(device_, type_, request_.data(), static_cast<uint16_t>(request_.size()), response_.data(),
                         static_cast<uint16_t>(response_.size()), 0, &dma, 1, &errorDetail_));
}

uint32_t QrixExchange::SendMultiDma(std::span<NicQrixMultiDmaEntry> entries) {
  if (status_ != 0) return status_;
  NicQrixMultiDmaPassthrough p{};
  p.TargetId = 0;
  p.QrixRequestType = type_;
  p.RequestLength = static_cast<uint16_t>(request_.size());
  p.ResponseLength = static_cast<uint16_t>(response_.size());
  p.DmaIndicationCount = static_cast<uint32_t>(entries.size());
  p.DmaDirection = QRIX_DMA_DEVICE_TO_HOST;
  p.RequestBuffer = request_.data();
  p.ResponseBuffer = response_.data();
  p.PtrDmaIndications = entries.data();
  return Finish(QrixMultiDmaPassthrough(device_, &p));
}

size_t QrixExchange::Answered() const {
  return std::min<size_t>(LeGet16(Resp(), QrixResponseHeader::RESP_LEN), response_.size());
}

uint64_t QrixExchange::Get(const QrixField& field) const {
  if (!Holds(field)) {
    short_ = true;
    return 0;
  }
  return QrixGet(Resp(), field);
}

ConstByteSpan QrixExchange::GetBytes(const QrixField& field) const {
  if (!Holds(field)) {
    short_ = true;
    return {};
  }
  return Resp().subspan(field.Offset, field.Width);
}

std::string QrixExchange::GetText(const QrixField& field) const {
  const ConstByteSpan bytes = GetBytes(field);
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), uint8_t{0}));
}

uint32_t QrixExchange::ReadStatus() const { return short_ ? TAMSEL_STATUS_SHORT_RESPONSE : 0; }
