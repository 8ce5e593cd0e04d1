// The PCIe requests: the function configuration that sets the compliance mode.
#include <span>

#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/pcie/pcie_messages.h"

namespace {

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_FUNC_CFG), .CmdErrs = {{1, 20}, {27, 34}}},
};

}  // namespace

std::span<const QrixRequestRow> QrixPcieRequests() { return kRequests; }
