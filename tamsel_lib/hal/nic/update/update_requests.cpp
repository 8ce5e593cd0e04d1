// The firmware update and runtime requests: reset, recovery counters, register reads, live
// patches, the OTP revision ids and the recovery path's requests.
#include <span>

#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/update/update_messages.h"

namespace {

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_ERROR_RECOVERY_QCFG)},
    {QRIX_ROW(QRIX_FW_RESET)},
    {QRIX_ROW(QRIX_DBG_READ_DIRECT)},
    {.Type = QRIX_REQ_LIVEPATCH_QUERY},
    {.Type = QRIX_REQ_LIVEPATCH, .CmdErrs = {{1, 9}}},
    {.Type = QRIX_REQ_MFG_OTP},
    {.Type = QRIX_REQ_SET_FW_TIME, .DriverOnly = true},
    {.Type = QRIX_REQ_FF12, .DriverOnly = true},
    {.Type = QRIX_REQ_ERASE, .TimeoutSeconds = 180, .DriverOnly = true},
};

}  // namespace

std::span<const QrixRequestRow> QrixUpdateRequests() { return kRequests; }
