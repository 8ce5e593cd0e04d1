// The register-mailbox route of the firmware channel. The recovery and fastboot paths switch it
// on for one device; requests that only the driver can serve stay on the driver.
// QrixMailboxExchange is the one place where the mailbox transport plugs in.
#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

// Requests that always go through the driver, even with the mailbox switched on.
constexpr uint16_t kDriverOnlyTypes[] = {
    QRIX_VER_GET,         QRIX_REQ_SET_FW_TIME,    QRIX_REQ_FF12,          QRIX_REQ_ERASE,
    QRIX_NVM_DEFRAG,      QRIX_NVM_GET_VARIABLE,   QRIX_NVM_SET_VARIABLE,  QRIX_NVM_INSTALL_UPDATE,
    QRIX_NVM_MODIFY,      QRIX_NVM_GET_DIR_ENTRIES, QRIX_NVM_GET_DIR_INFO, QRIX_NVM_READ,
    QRIX_NVM_WRITE,       QRIX_NVM_RAW_WRITE_BLK,
};

}  // namespace

void QrixSetMailboxActive(TamselDevice* PtrDevice, bool active) {
  if (PtrDevice) PtrDevice->MailboxActive = active;
}
bool QrixMailboxActive(const TamselDevice* PtrDevice) { return PtrDevice && PtrDevice->MailboxActive; }

bool QrixMailboxCarries(uint32_t requestType) {
  for (uint16_t t : kDriverOnlyTypes)
    if (t == requestType) return false;
  return true;
}

uint32_t QrixMailboxExchange(TamselDevice* PtrDevice, NicQrixPassthrough* PtrPassthrough) {
  // The mailbox transport is not part of this build yet.
  LibDebug("Register mailbox route not available for cmd:0x%x", PtrPassthrough ? PtrPassthrough->QrixRequestType : 0);
  return TAMSEL_STATUS_NIC_UNSUPPORTED_COMMAND;
}
