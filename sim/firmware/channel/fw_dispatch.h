#pragma once
// The simulated adapter firmware: one request message in, one response message out, with the
// host's DMA buffers reachable by the addresses the driver placed in the request.
//
// Message layouts: sim/firmware/<area>/<area>_messages.h.
//
// Requests are answered by rows of handler tables (request type, name, minimum request length,
// handler); each area under sim/firmware/<area>/ has its table, and sim/firmware/fw_tables.cpp
// lists them, one line each.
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

// One host data buffer of the exchange. Direction 0: host to device (firmware reads it),
// 1: device to host (firmware writes it).
struct FwDmaBuffer {
  uint64_t Address = 0;
  uint16_t Direction = 1;
  std::vector<uint8_t> Data;
  // A device-to-host buffer without a size of its own (the register mailbox streams what the
  // firmware writes): a write makes it as long as it needs, up to FW_DMA_GROW_MAX.
  bool Grows = false;
};
inline constexpr size_t FW_DMA_GROW_MAX = 16u << 20;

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

// What areas above add to the requests of lower ones (sim/firmware/fw_tables.cpp lists them): a
// firmware reset puts each area's configured state into effect, and an area's mode may refuse an
// NVM option read or write, or a flush (true: the exchange failed).
void FwApplyReset(SimAdapter& a);
bool FwOptionTransferRefused(FwExchange& ex, bool set);
bool FwNvmFlushRefused(FwExchange& ex);
// The answer to the structured-data request (0x00CB) for a structure of another area than the
// debug tokens' claims tables (listed in sim/firmware/fw_tables.cpp), or nullptr.
FwHandler FwFindStructureAnswer(uint16_t structureId);
// QRIX_NVM_READ addressed by position (dir index 0xFFFF), nvm_write.cpp.
void FwNvmReadByPosition(FwExchange& ex);
// Command-specific errors of QRIX_NVM_READ.
inline constexpr uint8_t NVM_READ_ERR_NO_ITEM = 1;
inline constexpr uint8_t NVM_READ_ERR_RANGE = 2;
// The handler row of a request type, from the area tables listed in sim/firmware/fw_tables.cpp
// (in lookup order), or nullptr.
const FwRequestRow* FwFindRequest(uint16_t reqType);
std::span<const std::span<const FwRequestRow>> FwRequestTables();

// Runs one request: faults, handler, response header. The response is always at least a
// 16-byte message. A request type with bytes "fw.0x<type>.fn<function>" or "fw.0x<type>" in the
// adapter's bytes store is answered with those bytes (header fields are filled in), before any
// handler: read-only answers of later features can be plain data.
void FwRun(FwExchange& ex);

}  // namespace sim
