#pragma once
// The firmware command channel: runs one QRIX request/response exchange with an adapter's
// firmware. The driver's QrixPtVb method carries it; a driver without QrixPtVb is served by
// QrixPt and the per-request driver methods; the register mailbox takes over when the recovery
// paths switch it on for a device. All exchanges are synchronous and one at a time.
#include <cstdint>
#include <span>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

// Driver classes and the passthrough methods.
constexpr const char* KRVN_HW_DEVICE_ACCESS = "KRVN_HwDeviceAccess";
constexpr const char* KRVN_NVRAM_ACCESS = "KRVN_NVRAMAccess";

// The program's QRIX interface version, sent in the handshake.
constexpr uint8_t QRIX_HOST_INTERFACE_MAJOR = 1;
constexpr uint8_t QRIX_HOST_INTERFACE_MINOR = 10;
constexpr uint8_t QRIX_HOST_INTERFACE_UPDATE = 3;
constexpr uint16_t QRIX_VER_GET_REQUEST_LENGTH = QrixVerGetRequest::SIZE;
constexpr uint16_t QRIX_VER_GET_RESPONSE_LENGTH = QrixVerGetResponse::SIZE;

// ---- Entries for command handlers and library code. ----

// Runs a command handler's descriptor on the device named by the handle: any record whose first
// 32-bit field is the ProductHandle (pass &info.ProductHandle).
uint32_t TamselNicQrixPassthrough(const uint32_t* PtrProductHandle, NicQrixPassthrough* PtrPassthrough);

// Runs one descriptor on a device record (the transport choice, fallbacks and response check).
uint32_t QrixPassthrough(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough);

// Builds a descriptor and runs it. requestType 0xFFFF or 0xFFFFFFFF takes the type from the
// request header, so a sender of QRIX_NVM_RAW_WRITE_BLK (0xFFFF) must have 0xFFFF in req_type.
// With PtrDma, exactly one indication is sent. PtrErrorDetail (may be null) receives 0, or the
// response's cmd_err when nonzero, else its error_code.
//
// Typical use (request and response owned by the caller, header zeroed, fields from 16):
//   uint8_t req[24] = {}, resp[176] = {};
//   LeWrite<uint16_t>(ByteSpan(req), 16, 0xFFFF);
//   uint32_t status = QrixSend(device, QRIX_FUNC_QCFG, req, sizeof req, resp, sizeof resp, 0, nullptr, 0, nullptr);
// A nonzero status is a library status, a transport status (1..16, 255) or a firmware status
// (0x0F00xxxx / 0x0F0Fxxxx); the response buffer holds only what came back (zeros otherwise).
uint32_t QrixSend(TamselDevice* PtrDevice, uint32_t requestType, uint8_t* PtrRequest, uint16_t requestLength,
                  uint8_t* PtrResponse, uint16_t responseLength, uint32_t targetId, const DmaIndication* PtrDma,
                  uint32_t dmaCount, uint32_t* PtrErrorDetail);

// One exchange with one DMA buffer of the caller.
uint32_t QrixSendDma(TamselDevice* PtrDevice, uint32_t requestType, uint8_t* PtrRequest, uint16_t requestLength,
                     uint8_t* PtrResponse, uint16_t responseLength, uint16_t dmaOffset, uint16_t direction,
                     uint8_t* PtrData, uint32_t dataLength);

// One exchange with several DMA buffers; always over QrixPtVb (no fallback, no mailbox).
uint32_t QrixMultiDmaPassthrough(TamselDevice* PtrDevice, NicQrixMultiDmaPassthrough* PtrPassthrough);

// ---- Interface handshake. ----
enum class QrixHandshakeTrace : uint8_t {
  Channel = 0,     // the channel's own trace lines
  Inspection = 1,  // the lines of device inspection during discovery
};
// Sends QRIX_VER_GET and fills PtrDevice->Channel. PtrResponseCopy, when given, receives the
// 192 response bytes.
uint32_t QrixInterfaceHandshake(TamselDevice* PtrDevice, uint8_t* PtrResponseCopy,
                                QrixHandshakeTrace trace = QrixHandshakeTrace::Channel);

// ---- Errors. ----
// The firmware status of a failed response.
uint32_t QrixTranslateError(uint32_t requestType, uint32_t errorCode, uint32_t cmdErr);
// Whether cmd_err is a command-specific error the program knows for this request type.
bool QrixIsKnownCmdErr(uint32_t requestType, uint32_t cmdErr);
// The trace block a sender writes after a failed exchange whose response carries an error code.
void QrixTraceFailedRequest(uint32_t status, std::span<const uint8_t> response);

// ---- Register mailbox route. ----
// Per-device switch set by the recovery and fastboot paths.
void QrixSetMailboxActive(TamselDevice* PtrDevice, bool active);
bool QrixMailboxActive(const TamselDevice* PtrDevice);
// Whether this request type may go over the mailbox when it is active (the rest always go to
// the driver).
bool QrixMailboxCarries(uint32_t requestType);
// Runs the exchange over the register mailbox (qrix_mailbox_route.cpp): initialisation, request,
// answer; a token mismatch on 0x00D9 repeats the whole exchange a few times. A request longer
// than 128 bytes is refused (TAMSEL_STATUS_BAD_DESCRIPTOR) before any register is touched.
// Mailbox statuses are TAMSEL_STATUS_MBX_...; the response's error_code is checked by the caller.
uint32_t QrixMailboxExchange(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough);
// The user's line for a mailbox status ("Adapter is busy. ..."), or nullptr.
const char* QrixMailboxStatusText(uint32_t status);

// ---- Transports (used by the channel; exposed for the mailbox and recovery code). ----
// The QrixPtVb exchange. The response buffer is written only with what came back.
uint32_t QrixPtVbExchange(TamselDevice* PtrDevice, const uint8_t* PtrRequest, uint32_t requestLength,
                          uint8_t* PtrResponse, uint32_t responseLength, const DmaIndication* PtrIndications,
                          uint32_t indicationCount);
// The older single-buffer driver method (no DMA).
uint32_t QrixPtExchange(TamselDevice* PtrDevice, const uint8_t* PtrRequest, uint32_t requestLength,
                        uint8_t* PtrResponse, uint32_t responseLength);
// The driver's per-request method for the request type (qrix_driver_methods.cpp).
uint32_t QrixPerRequestMethod(TamselDevice* PtrDevice, uint32_t requestType, const uint8_t* PtrRequest,
                              uint32_t requestLength, uint8_t* PtrResponse, uint32_t responseLength,
                              const DmaIndication* PtrDma);

// Bytes the channel copied between caller buffers and driver buffers in this process (in buffer
// build plus out buffer reads); a measure for the benchmark.
uint64_t QrixBytesCopied();
