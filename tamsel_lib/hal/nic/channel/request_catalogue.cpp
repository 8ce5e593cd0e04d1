// What the channel reads from the request catalogue: names, time-outs and command-specific errors.
#include "tamsel_lib/hal/nic/channel/request_catalogue.h"

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

const char* QrixRequestTypeName(uint32_t requestType) {
  const QrixRequestRow* row = QrixFindRequest(requestType);
  return row ? row->Name : nullptr;
}

uint32_t QrixPtVbTimeoutSeconds(uint32_t requestType) {
  // Long-running requests get more time from the driver; everything else gets the default.
  const QrixRequestRow* row = QrixFindRequest(requestType);
  return row && row->TimeoutSeconds ? row->TimeoutSeconds : QRIX_DEFAULT_TIMEOUT_SECONDS;
}

bool QrixRowKnowsCmdErr(const QrixRequestRow& row, uint32_t cmdErr) {
  for (const QrixCmdErrRange& range : row.CmdErrs)
    if (range.Last != 0 && cmdErr >= range.First && cmdErr <= range.Last) return true;
  return false;
}
