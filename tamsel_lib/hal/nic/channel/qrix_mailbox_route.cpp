// The register-mailbox route of the firmware channel. The recovery and fastboot paths switch it
// on for one device; requests that only the driver can serve stay on the driver.
// QrixMailboxExchange is the one place where the mailbox transport plugs in.
#include <cstring>
#include <string>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_mailbox.h"
#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

void QrixSetMailboxActive(TamselDevice* PtrDevice, bool active) {
  if (PtrDevice) PtrDevice->MailboxActive = active;
}
bool QrixMailboxActive(const TamselDevice* PtrDevice) { return PtrDevice && PtrDevice->MailboxActive; }

// Requests whose catalogue row says driver-only always go through the driver.
bool QrixMailboxCarries(uint32_t requestType) {
  const QrixRequestRow* row = QrixFindRequest(requestType);
  return !(row && row->DriverOnly);
}

namespace {

// How often a token mismatch on 0x00D9 repeats the whole exchange before it is given up.
constexpr uint32_t MAILBOX_RETRY_LIMIT = 8;
constexpr size_t FW_CLI_TEXT_OFFSET = 32;

// The firmware command line request whose text asks for a crash (and not for help) gets no
// answer: the firmware goes down instead.
bool AwaitsNoAnswer(const NicQrixPassthrough& p, uint16_t type) {
  if (type != QRIX_REQ_FW_CLI || p.RequestLength <= FW_CLI_TEXT_OFFSET) return false;
  const char* text = reinterpret_cast<const char*>(p.RequestBuffer + FW_CLI_TEXT_OFFSET);
  const std::string command(text, strnlen(text, p.RequestLength - FW_CLI_TEXT_OFFSET));
  return command.find("crash") != std::string::npos && command.find("help") == std::string::npos;
}

}  // namespace

const char* QrixMailboxStatusText(uint32_t status) {
  switch (status) {
    case TAMSEL_STATUS_MBX_BUSY:
    case TAMSEL_STATUS_MBX_RETRY: return "Adapter is busy. Please try again after some time";
    case TAMSEL_STATUS_MBX_NO_SIGNATURE: return "USHI firmware signature mismatch";
    case TAMSEL_STATUS_MBX_NOT_RESPONDING: return "Device not responding. Please use the recovery option";
    default: return nullptr;
  }
}

uint32_t QrixMailboxExchange(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough) {
  if (!PtrDevice || !PtrPassthrough || !PtrPassthrough->RequestBuffer) return TAMSEL_STATUS_BAD_DESCRIPTOR;
  NicQrixPassthrough& p = *PtrPassthrough;
  const uint16_t type = static_cast<uint16_t>(p.QrixRequestType & 0xFFFF);
  if (p.RequestLength > USHI_MAX_REQUEST) {
    LibDebug("niciUSHISendQRIXRequest: Request size (%u) is greater than QRIX_MAX_REQ_LEN (%d).\n",
             unsigned(p.RequestLength), int(USHI_MAX_REQUEST));
    return TAMSEL_STATUS_BAD_DESCRIPTOR;
  }
  uint32_t status = TAMSEL_STATUS_MBX_RETRY;
  for (uint32_t attempt = 0; attempt < MAILBOX_RETRY_LIMIT; ++attempt) {
    if (attempt > 0) LibDebug("Retrying cmd:0x%x again", type);
    status = niciUSHIInitialize(PtrDevice);
    if (status != 0) {
      if (const char* text = QrixMailboxStatusText(status)) LibDebug("%s", text);
      LibDebug("USHI init failed with status 0x%X", status);
      if (status == TAMSEL_STATUS_MBX_RETRY) continue;
      return status;
    }
    uint32_t add = 0;
    status = niciUSHISendQRIXRequest(PtrDevice, &p, &add);
    if (status != 0) {
      LibDebug("Error: Command request failed cmd:0x%x status:0x%x add_status:0x%x", type, status, add);
      if (status == TAMSEL_STATUS_MBX_RETRY) continue;
      return status;
    }
    if (AwaitsNoAnswer(p, type)) return 0;
    status = niciUSHIReceiveQRIXResponse(PtrDevice, &p, &add);
    if (status == 0) return 0;
    if (status == TAMSEL_STATUS_MBX_BUSY || status == TAMSEL_STATUS_MBX_RETRY)
      LibDebug("Adapter is busy. Please try again after some time");
    LibDebug("Error: Command response failed cmd:0x%x status:0x%x add_status:0x%x", type, status, add);
    if (status != TAMSEL_STATUS_MBX_RETRY) return status;
  }
  return status;
}
