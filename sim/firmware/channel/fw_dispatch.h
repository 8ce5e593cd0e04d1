#pragma once
// The simulated adapter firmware: one request message in, one response message out, with the
// host's DMA buffers reachable by the addresses the driver placed in the request.
//
// Message layouts: sim/firmware/<area>/<area>_messages.h.
//
// Requests are answered by rows of handler tables (request type, name, minimum request length,
// handler); each file under sim/firmware/ contributes its table to FwTables().
#include <cstdint>
#include <span>
#include <vector>

#include "sim/firmware/channel/channel_messages.h"
#include "sim/sim_faults.h"
#include "sim/sim_state.h"

namespace sim {

class SimHost;

// General error codes of the simulated firmware.
inline constexpr uint16_t FW_ERR_FAIL = 0x0001;
inline constexpr uint16_t FW_ERR_INVALID_PARAMS = 0x0002;
inline constexpr uint16_t FW_ERR_NO_PERMISSION = 0x0003;   // needs administrative access
inline constexpr uint16_t FW_ERR_RESOURCE = 0x0004;        // item, option or DMA buffer not usable
inline constexpr uint16_t FW_ERR_UNSUPPORTED = 0xFFFF;     // request type not known

// Request types this firmware answers.
inline constexpr uint16_t QRIX_VER_GET = 0x0000;
inline constexpr uint16_t QRIX_ERROR_RECOVERY_QCFG = 0x000C;
inline constexpr uint16_t QRIX_FUNC_QCAPS = 0x0015;
inline constexpr uint16_t QRIX_FUNC_QCFG = 0x0016;
inline constexpr uint16_t QRIX_PORT_PHY_QCFG = 0x0027;
inline constexpr uint16_t QRIX_PORT_PHY_QCAPS = 0x002A;
inline constexpr uint16_t QRIX_PORT_PHY_I2C_WRITE = 0x002B;
inline constexpr uint16_t QRIX_PORT_PHY_I2C_READ = 0x002C;
inline constexpr uint16_t QRIX_PORT_SFP_SIDEBAND_CFG = 0x00D6;
inline constexpr uint16_t QRIX_PORT_MODULE_DIAG_QSTATS = 0x0236;
inline constexpr uint16_t QRIX_PORT_PHY_CFG = 0x0020;
inline constexpr uint16_t QRIX_PORT_MAC_QCFG = 0x0028;
inline constexpr uint16_t QRIX_PORT_PHY_MDIO_MAD_QCFG = 0x0066;
inline constexpr uint16_t QRIX_PORT_PM_EVENT_LOG = 0x0067;
inline constexpr uint16_t QRIX_PORT_SFP_SIDEBAND_QCFG = 0x00D7;
inline constexpr uint16_t QRIX_PORT_TX_FIR_CFG = 0x00BB;
inline constexpr uint16_t QRIX_PORT_TX_FIR_QCFG = 0x00BC;
inline constexpr uint16_t QRIX_PORT_FDR_STATS = 0x0232;
inline constexpr uint16_t QRIX_PORT_VDM_CFG = 0x0233;
inline constexpr uint16_t QRIX_PORT_VDM_QCFG = 0x0234;
inline constexpr uint16_t QRIX_PORT_VDM_QSTATS = 0x0235;
inline constexpr uint16_t QRIX_DSC_DUMP = 0x00D9;
inline constexpr uint16_t QRIX_LIVEPATCH_QUERY = 0x00BE;
inline constexpr uint16_t QRIX_LIVEPATCH = 0x00BF;
inline constexpr uint16_t QRIX_FW_RESET = 0x00C0;
inline constexpr uint16_t QRIX_REBOOT_STATUS = 0x00C1;
inline constexpr uint16_t QRIX_FW_HEALTH_CHECK = 0x00C2;
inline constexpr uint16_t QRIX_MFG_OTP_QUERY = 0x0208;
inline constexpr uint16_t QRIX_TEMP_MONITOR_QUERY = 0x00E0;
inline constexpr uint16_t QRIX_FUNC_CFG_WRITE = 0x000F;
inline constexpr uint16_t QRIX_FW_SYNC = 0x00C3;
inline constexpr uint16_t QRIX_NVM_FACTORY_DEFAULTS = 0xFFEE;
inline constexpr uint16_t QRIX_DBG_COREDUMP_LIST = 0xFF17;
inline constexpr uint16_t QRIX_DBG_COREDUMP_INITIATE = 0xFF18;
inline constexpr uint16_t QRIX_DBG_COREDUMP_RETRIEVE = 0xFF19;
inline constexpr uint16_t QRIX_DBG_READ_DIRECT = 0xFF10;
inline constexpr uint16_t QRIX_NVM_DEFRAG = 0xFFEC;
inline constexpr uint16_t QRIX_NVM_FLUSH = 0xFFF0;
inline constexpr uint16_t QRIX_NVM_GET_VARIABLE = 0xFFF1;
inline constexpr uint16_t QRIX_NVM_SET_VARIABLE = 0xFFF2;
inline constexpr uint16_t QRIX_NVM_INSTALL_UPDATE = 0xFFF3;
inline constexpr uint16_t QRIX_NVM_MODIFY = 0xFFF4;
inline constexpr uint16_t QRIX_NVM_GET_DEV_INFO = 0xFFF6;
inline constexpr uint16_t QRIX_NVM_GET_DIR_ENTRIES = 0xFFFA;
inline constexpr uint16_t QRIX_NVM_GET_DIR_INFO = 0xFFFB;
inline constexpr uint16_t QRIX_NVM_RAW_DUMP = 0xFFFC;
inline constexpr uint16_t QRIX_NVM_READ = 0xFFFD;
inline constexpr uint16_t QRIX_NVM_WRITE = 0xFFFE;
inline constexpr uint16_t QRIX_NVM_RAW_WRITE_BLK = 0xFFFF;
// Statistics.
inline constexpr uint16_t QRIX_FUNC_QSTATS = 0x0018;
inline constexpr uint16_t QRIX_PORT_QSTATS = 0x0023;
inline constexpr uint16_t QRIX_PORT_CLR_STATS = 0x0025;
inline constexpr uint16_t QRIX_PORT_QSTATS_EXT = 0x00B4;
inline constexpr uint16_t QRIX_PORT_PFC_ADV_QSTATS = 0x00BA;
inline constexpr uint16_t QRIX_ROCE_QSTATS = 0x00E6;
inline constexpr uint16_t QRIX_ROCE_QSTATS_EXT = 0x00E7;
inline constexpr uint16_t QRIX_FUNC_QSTATS_EXT = 0x0198;
inline constexpr uint16_t QRIX_PCIE_QSTATS = 0x0204;
inline constexpr uint16_t QRIX_STAT_GENERIC_QSTATS = 0x0218;
inline constexpr uint16_t QRIX_ADPTV_QOS_RX_QSTATS = 0x0264;
inline constexpr uint16_t QRIX_ADPTV_QOS_TX_QSTATS = 0x0265;
inline constexpr uint16_t QRIX_CRASH_TIMESTAMP = 0xFF1D;
inline constexpr uint16_t QRIX_CERT_STATE = 0x0213;
inline constexpr uint16_t QRIX_NVM_MEASUREMENT = 0x0214;

// One host data buffer of the exchange. Direction 0: host to device (firmware reads it),
// 1: device to host (firmware writes it).
struct FwDmaBuffer {
  uint64_t Address = 0;
  uint16_t Direction = 1;
  std::vector<uint8_t> Data;
};

struct FwExchange {
  SimHost* Host = nullptr;
  SimAdapter* Adapter = nullptr;
  size_t FunctionIndex = 0;
  std::vector<uint8_t> Request;            // whole request message
  std::vector<FwDmaBuffer>* Dma = nullptr;  // may be null: no DMA buffers
  // Filled by the handler: Response is sized to the full response length (header included)
  // and its fields from offset 8 written; or Fail() was called.
  std::vector<uint8_t> Response;
  uint16_t ErrorCode = 0;
  uint8_t CmdErr = 0;
  uint32_t Opaque0 = 0;
  uint16_t Opaque1 = 0;
  // A fault whose action belongs to the transport (the driver applies it), or nullptr.
  const SimFault* TransportFault = nullptr;
  // The firmware is not running: nothing answered, the driver's wait ran out.
  bool NoAnswer = false;

  SimFunction& Function() { return Adapter->Functions[FunctionIndex]; }
  uint16_t ReqType() const;
  void Fail(uint16_t errorCode, uint8_t cmdErr = 0) {
    ErrorCode = errorCode;
    CmdErr = cmdErr;
  }
  void Respond(size_t length) { Response.assign(length < FW_HEADER_SIZE ? FW_HEADER_SIZE : length, 0); }
  // DMA access by host address; false (and the exchange failed with FW_ERR_RESOURCE) when the
  // address is not a buffer of the right direction or the range does not fit it.
  bool DmaWrite(uint64_t address, std::span<const uint8_t> data);
  bool DmaRead(uint64_t address, size_t length, std::vector<uint8_t>& out);
  // The request's host buffer address (FW_REQ_HOST_ADDRESS).
  uint64_t HostAddress() const;
  // Writes data to that buffer and answers with the plain 16-byte response.
  void RespondWithHostData(std::span<const uint8_t> data);
};

// Read-only answers as data: a response made from one row of a state table, each column at its
// offset and width; columns the row lacks read as 0.
struct FwColumn {
  const char* Column;
  size_t Offset;
  size_t Width;
};
void FwRespondFromRow(FwExchange& ex, const SimTable& table, size_t row, size_t length,
                      std::span<const FwColumn> columns);

using FwHandler = void (*)(FwExchange&);
struct FwRequestRow {
  uint16_t ReqType;
  const char* Name;
  uint16_t MinRequestLength;
  FwHandler Handler;
  uint32_t MinGeneration = 0;  // older chip generations do not know the request
};

std::span<const FwRequestRow> FwCommonRequests();   // fw_common.cpp
std::span<const FwRequestRow> FwNvmDirRequests();   // nvm_dir.cpp
std::span<const FwRequestRow> FwNvmOptionRequests();  // nvm_options.cpp
std::span<const FwRequestRow> FwNvmWriteRequests();   // nvm_write.cpp
std::span<const FwRequestRow> FwNvmInstallRequests();  // nvm_install.cpp
std::span<const FwRequestRow> FwModuleRequests();      // module.cpp
std::span<const FwRequestRow> FwCoredumpRequests();    // coredump.cpp
std::span<const FwRequestRow> FwDebugTokenRequests();  // debug_token.cpp
std::span<const FwRequestRow> FwStatsRequests();       // stats.cpp
std::span<const FwRequestRow> FwLinkRequests();        // link.cpp
std::span<const FwRequestRow> FwResetPatchRequests();  // fw_reset_patch.cpp
std::span<const FwRequestRow> FwDeviceStateRequests();  // device_state.cpp
std::span<const FwRequestRow> FwPcieRequests();         // pcie/pcie.cpp
std::span<const FwRequestRow> FwTunnelRequests();       // tunnel/tunnel.cpp
std::span<const FwRequestRow> FwTimesyncRequests();     // timesync/timesync.cpp
std::span<const FwRequestRow> FwQosRequests();          // qos/qos.cpp
// Structured data 0x0421, the DCBX application table (qos/qos.cpp).
void FwDcbxAppAnswer(FwExchange& ex);
// Structured data 500, the backup power configuration (device_state.cpp).
void FwBackupPowerAnswer(FwExchange& ex);
// QRIX_NVM_READ addressed by position (dir index 0xFFFF), nvm_write.cpp.
void FwNvmReadByPosition(FwExchange& ex);
// Command-specific errors of QRIX_NVM_READ.
inline constexpr uint8_t NVM_READ_ERR_NO_ITEM = 1;
inline constexpr uint8_t NVM_READ_ERR_RANGE = 2;
// Every table, in lookup order.
const FwRequestRow* FwFindRequest(uint16_t reqType);

// Runs one request: faults, handler, response header. The response is always at least a
// 16-byte message. A request type with bytes "fw.0x<type>.fn<function>" or "fw.0x<type>" in the
// adapter's bytes store is answered with those bytes (header fields are filled in), before any
// handler: read-only answers of later features can be plain data.
void FwRun(FwExchange& ex);

}  // namespace sim
