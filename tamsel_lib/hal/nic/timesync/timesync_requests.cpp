// The time-synchronization requests: the PTP hardware clock, the PTP extended parameters, SyncE
// and the TSIO pins.
#include <span>

#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/timesync/timesync_messages.h"

namespace {

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_TSIO_PIN_QCFG)},
    {QRIX_ROW(QRIX_TSIO_PIN_CFG)},
    {QRIX_ROW(QRIX_FUNC_PTP_CFG), .CmdErrs = {{1, 5}}},
    {QRIX_ROW(QRIX_FUNC_PTP_EXT_CFG)},
    {QRIX_ROW(QRIX_FUNC_PTP_EXT_QCFG)},
    {QRIX_ROW(QRIX_SYNCE_CFG)},
    {QRIX_ROW(QRIX_SYNCE_QCFG)},
};

}  // namespace

std::span<const QrixRequestRow> QrixTimesyncRequests() { return kRequests; }
