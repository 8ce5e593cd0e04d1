#pragma once
// The request catalogue: one row per firmware request type with everything the channel needs to
// know of it (its name, the driver's time-out, the command-specific errors the program knows,
// its route and the driver's per-request method). Each area declares the rows of its requests in
// <area>/<area>_requests.cpp, next to its layouts; tamsel_lib/hal/nic/request_catalogue.cpp lists
// the area tables, one line each, and the channel looks rows up by type.
#include <cstdint>
#include <span>

// ---- The driver's per-request methods. The older driver interface serves each firmware request
// through a method of its own, with the request fields as named inputs and the answer as named
// outputs. A method row says where each input comes from and where each output goes.
enum class QrixMethodInputFrom : uint8_t {
  None = 0,
  Request,      // little-endian field of the request message
  DmaLength,    // length of the DMA buffer
  DmaData,      // the DMA buffer itself (host-to-device data), as a byte array
  RequestText,  // NUL-terminated text inside the request, as a byte array
  Zero,         // constant 0
};

enum class QrixMethodOutputTo : uint8_t {
  None = 0,
  ResponseField,    // number written into the response at Offset/Width
  DmaBuffer,        // byte array copied into the DMA buffer
  ResponseMessage,  // byte array that is the whole response message
};

struct QrixMethodInput {
  const char* Name;
  QrixMethodInputFrom From;
  uint8_t Offset;
  uint8_t Width;
};

struct QrixMethodOutput {
  const char* Name;
  QrixMethodOutputTo To;
  uint8_t Offset;
  uint8_t Width;
};

struct QrixDriverMethod {
  const char* ClassName;
  const char* MethodName;  // nullptr: the class's properties are read instead
  QrixMethodInput Inputs[8];
  QrixMethodOutput Outputs[5];
};

// A range of command-specific errors (cmd_err) the program knows for a request type. Last 0
// marks an unused range, so a range may start at 0.
struct QrixCmdErrRange {
  uint8_t First = 0;
  uint8_t Last = 0;
};

// ---- One request type.
struct QrixRequestRow {
  uint16_t Type = 0;
  const char* Name = nullptr;        // "QRIX_..." or nullptr for a type without a name of its own
  uint16_t TimeoutSeconds = 0;       // the driver's time-out for it; 0: QRIX_DEFAULT_TIMEOUT_SECONDS
  QrixCmdErrRange CmdErrs[2] = {};   // command-specific errors reported as such
  bool DriverOnly = false;           // stays on the driver when the register mailbox is on
  bool MethodOnly = false;           // the driver serves it only through its per-request method
  bool NoPlainFallback = false;      // never sent through the plain passthrough (QrixPt)
  const QrixDriverMethod* Method = nullptr;  // the driver's per-request method, if it has one
};

constexpr uint16_t QRIX_DEFAULT_TIMEOUT_SECONDS = 12;

// Name and type of a row in one: QRIX_ROW(QRIX_NVM_READ) gives .Type and .Name together.
#define QRIX_ROW(type) .Type = type, .Name = #type

// The row of a request type, or nullptr when the catalogue does not know it.
const QrixRequestRow* QrixFindRequest(uint32_t requestType);
// Every area's table, in lookup order (for checks over the whole catalogue).
std::span<const std::span<const QrixRequestRow>> QrixRequestTables();

// Whether cmdErr is one of the command-specific errors known for the request type.
bool QrixRowKnowsCmdErr(const QrixRequestRow& row, uint32_t cmdErr);
