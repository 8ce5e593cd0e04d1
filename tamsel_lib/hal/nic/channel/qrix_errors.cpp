// Translation of a failed firmware response into a firmware status.
#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

// General firmware errors keep their own number in the status; anything else is "failed".
bool IsGeneralFirmwareError(uint32_t errorCode) {
  return (errorCode >= 1 && errorCode <= 20) || errorCode == 0x8000 || errorCode == 0xFFFE || errorCode == 0xFFFF;
}

}  // namespace

bool QrixIsKnownCmdErr(uint32_t requestType, uint32_t cmdErr) {
  // The command-specific errors of each request type are in its catalogue row.
  const QrixRequestRow* row = QrixFindRequest(requestType);
  return row && QrixRowKnowsCmdErr(*row, cmdErr);
}

uint32_t QrixTranslateError(uint32_t requestType, uint32_t errorCode, uint32_t cmdErr) {
  LibDebug("**** QRIX Request(REQ = %04x) failed : Error Code = %08x, Sub Error Code = %08x ****", requestType,
           errorCode, cmdErr);
  uint32_t status;
  if (IsGeneralFirmwareError(errorCode)) {
    status = TAMSEL_FW_STATUS_BASE | errorCode;
  } else {
    LibDebug("**** Default : Command Error code : %08x ****", errorCode);
    status = TAMSEL_FW_STATUS_BASE | 1;
  }
  if (QrixIsKnownCmdErr(requestType, cmdErr)) status = TAMSEL_FW_CMD_STATUS_BASE | cmdErr;
  LibDebug("**** Returned error code : %08x ****", status);
  return status;
}
