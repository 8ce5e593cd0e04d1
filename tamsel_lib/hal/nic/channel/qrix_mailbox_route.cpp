// The register-mailbox route of the firmware channel. The recovery and fastboot paths switch it
// on for one device; requests that only the driver can serve stay on the driver.
// QrixMailboxExchange is the one place where the mailbox transport plugs in.
#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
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

uint32_t QrixMailboxExchange(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough) {
  // The mailbox transport is not part of this build yet.
  LibDebug("Register mailbox route not available for cmd:0x%x", PtrPassthrough ? PtrPassthrough->QrixRequestType : 0);
  return TAMSEL_STATUS_NIC_UNSUPPORTED_COMMAND;
}
