// The transceiver module requests (and the port PHY queries they read first).
#include <span>

#include "tamsel_lib/hal/nic/channel/request_catalogue.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"

namespace {

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_PORT_PHY_QCFG)},
    {QRIX_ROW(QRIX_PORT_PHY_QCAPS)},
    {QRIX_ROW(QRIX_PORT_PHY_I2C_WRITE)},
    {QRIX_ROW(QRIX_PORT_PHY_I2C_READ)},
    {QRIX_ROW(QRIX_PORT_SFP_SIDEBAND_CFG)},
    {QRIX_ROW(QRIX_PORT_MODULE_DIAG_QSTATS)},
};

}  // namespace

std::span<const QrixRequestRow> QrixModuleRequests() { return kRequests; }
