// The congestion control requests.
#include <span>

#include "tamsel_lib/hal/nic/cc/cc_messages.h"
#include "tamsel_lib/hal/nic/channel/request_catalogue.h"

namespace {

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_DYNAMIC_CC_CFG), .CmdErrs = {{1, 4}}},
};

}  // namespace

std::span<const QrixRequestRow> QrixCcRequests() { return kRequests; }
