// The in-band debug agent's requests.
#include <span>

#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/inband/inband_messages.h"

namespace {

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_DBG_QCAPS)},
    {QRIX_ROW(QRIX_DBG_PTRACE)},
};

}  // namespace

std::span<const QrixRequestRow> QrixInbandRequests() { return kRequests; }
