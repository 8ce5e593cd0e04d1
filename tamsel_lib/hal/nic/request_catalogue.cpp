// The request catalogue's list of tables: every area's request table, one line each. A new area
// adds its line here; a new request of an existing area only adds its row to the area's table.
#include <span>

#include "tamsel_lib/hal/nic/channel/request_catalogue.h"

#define QRIX_REQUEST_TABLES(X)                                                 \
  X(QrixChannelRequests)  /* channel/channel_requests.cpp */                   \
  X(QrixModuleRequests)   /* module/module_requests.cpp */                     \
  X(QrixInbandRequests)   /* inband/inband_requests.cpp */                     \
  X(QrixPortRequests)     /* port/port_requests.cpp */                         \
  X(QrixNvmRequests)      /* nvm/nvm_requests.cpp */                           \
  X(QrixUpdateRequests)   /* update/update_requests.cpp */                     \
  X(QrixDebugRequests)    /* debug/debug_requests.cpp */                       \
  X(QrixInfoRequests)     /* info/info_requests.cpp */                         \
  X(QrixQosRequests)      /* qos/qos_requests.cpp */                           \
  X(QrixCcRequests)       /* cc/cc_requests.cpp */                             \
  X(QrixPcieRequests)     /* pcie/pcie_requests.cpp */                         \
  X(QrixTunnelRequests)   /* tunnel/tunnel_requests.cpp */                     \
  X(QrixTimesyncRequests) /* timesync/timesync_requests.cpp */                 \
  X(QrixFirmwareRequests) /* channel/firmware_requests.cpp: no area yet */

#define QRIX_DECLARE_TABLE(table) std::span<const QrixRequestRow> table();
QRIX_REQUEST_TABLES(QRIX_DECLARE_TABLE)
#undef QRIX_DECLARE_TABLE

namespace {

const std::span<const QrixRequestRow> kTables[] = {
#define QRIX_LIST_TABLE(table) table(),
    QRIX_REQUEST_TABLES(QRIX_LIST_TABLE)
#undef QRIX_LIST_TABLE
};

}  // namespace

std::span<const std::span<const QrixRequestRow>> QrixRequestTables() { return kTables; }

const QrixRequestRow* QrixFindRequest(uint32_t requestType) {
  for (const auto& table : kTables)
    for (const QrixRequestRow& row : table)
      if (row.Type == requestType) return &row;
  return nullptr;
}
