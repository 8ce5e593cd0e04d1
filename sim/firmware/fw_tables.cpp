// Every area's table of request handlers, in lookup order, one line each: a new area adds its
// line here; a new request of an area only adds its row to the area's table.
#include <span>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/recovery/boot_rom.h"
#include "sim/firmware/pcie/pcie.h"
#include "sim/firmware/resmgmt/resmgmt.h"

namespace sim {

#define FW_REQUEST_TABLES(X)                                     \
  X(FwCommonRequests)      /* fw_common.cpp */                   \
  X(FwNvmDirRequests)      /* nvm/nvm_dir.cpp */                 \
  X(FwNvmOptionRequests)   /* nvm/nvm_options.cpp */             \
  X(FwNvmWriteRequests)    /* nvm/nvm_write.cpp */               \
  X(FwNvmInstallRequests)  /* update/nvm_install.cpp */          \
  X(FwModuleRequests)      /* module/module.cpp */               \
  X(FwInbandRequests)      /* inband/inband.cpp */               \
  X(FwCoredumpRequests)    /* debug/coredump.cpp */              \
  X(FwDebugTokenRequests)  /* debug/debug_token.cpp */           \
  X(FwStatsRequests)       /* port/stats.cpp */                  \
  X(FwLinkRequests)        /* port/link.cpp */                   \
  X(FwResetPatchRequests)  /* update/fw_reset_patch.cpp */       \
  X(FwDeviceStateRequests) /* info/device_state.cpp */           \
  X(FwPcieRequests)        /* pcie/pcie.cpp */                   \
  X(FwTunnelRequests)      /* tunnel/tunnel.cpp */               \
  X(FwTimesyncRequests)    /* timesync/timesync.cpp */           \
  X(FwQosRequests)         /* qos/qos.cpp */            \
  X(FwMsixRequests)        /* msix/msix.cpp */

#define FW_DECLARE_TABLE(table) std::span<const FwRequestRow> table();
FW_REQUEST_TABLES(FW_DECLARE_TABLE)
#undef FW_DECLARE_TABLE

// Structures of other areas that the structured-data request answers beside the claims tables.
void FwBackupPowerAnswer(FwExchange& ex);  // info/device_state.cpp, structure 500
void FwDcbxAppAnswer(FwExchange& ex);      // qos/qos.cpp, structure 0x0421
void FwMsixTableAnswer(FwExchange& ex);    // msix/msix.cpp, structure 200

namespace {

const std::span<const FwRequestRow> kTables[] = {
#define FW_LIST_TABLE(table) table(),
    FW_REQUEST_TABLES(FW_LIST_TABLE)
#undef FW_LIST_TABLE
};

struct StructureAnswer {
  uint16_t StructureId;
  FwHandler Answer;
};
const StructureAnswer kStructures[] = {
    {500, FwBackupPowerAnswer},
    {0x0421, FwDcbxAppAnswer},
    {200, FwMsixTableAnswer},
};

}  // namespace

void FwApplyReset(SimAdapter& a) {
  SimPcieComplianceReset(a);  // pcie/pcie.cpp: the configured compliance mode takes effect
  SimBootRomFirmwareReset(a);  // recovery/boot_rom.cpp: a fastbooted image gives way to the NVM's firmware
}

// resmgmt/resmgmt.cpp: its access-denied and flush-failure modes.
bool FwOptionTransferRefused(FwExchange& ex, bool set) { return FwOptionAccessRefused(ex, set); }
bool FwNvmFlushRefused(FwExchange& ex) { return FwFlushRefused(ex); }

FwHandler FwFindStructureAnswer(uint16_t structureId) {
  for (const auto& s : kStructures)
    if (s.StructureId == structureId) return s.Answer;
  return nullptr;
}

std::span<const std::span<const FwRequestRow>> FwRequestTables() { return kTables; }

const FwRequestRow* FwFindRequest(uint16_t reqType) {
  for (const auto& table : kTables)
    for (const auto& row : table)
      if (row.ReqType == reqType) return &row;
  return nullptr;
}

}  // namespace sim
