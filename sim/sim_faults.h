#pragma once
// Fault injection. A fault matches an adapter ("*" for any) and either a firmware request type
// or a driver method name, counts the matching events, and fires by occurrence:
//   nth     only at the n-th matching event
//   every   at every matching event
//   from    at the n-th and every later one
// When it fires, its action replaces the normal outcome. The seen counter is kept in
// faults.state, so "n-th" counts from when the fault was added, across runs.
//
// faults.state holds one fault per line of blank-separated key=value words, e.g.
//   adapter=adapter0 request=0xfff1 when=nth n=2 action=fw_error error_code=0x2 cmd_err=0x1 seen=0
//   adapter=* method=QrixPtVb when=every n=1 action=transport status=0x7 seen=0
// A method fault may also name a request number, which then has to match as well (the helper
// driver's configuration reads pass their offset):
//   adapter=adapter0 method=PexdConfigRead request=0x4 when=every n=1 action=opaque opaque0=0x7
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

enum class FaultWhen : uint32_t { Nth, Every, From };

enum class FaultAction : uint32_t {
  FirmwareError,        // failed response: error_code, cmd_err, opaque_0, opaque_1
  TransportStatus,      // the driver method returns `Status`
  MissingMethod,        // the driver method is absent (255)
  EmptyOutput,          // the method succeeds with an empty output
  ResponseOffset,       // QrixPtVb: response offset beyond the out buffer
  ResponseOffsetLow,    // QrixPtVb: response offset inside the header and entries
  DmaOutOfRange,        // QrixPtVb: a direction-1 entry's data runs past the out buffer
  ShortResponse,        // the response is cut to `Length` bytes (resp_len says so too)
  Opaque,               // successful response with `Opaque0` written at offset 8 and `Opaque1` at 12
  Crash,                // the request is answered, then the firmware stops: its status register
                        // reads `Opaque0` (0x8000 would keep it running)
  // Register mailbox steps, for a request that came over the mailbox:
  MailboxStuck,         // the ready-for-host-data bit stays set after the doorbell: no answer starts
  MailboxWrongToken,    // the echoed token is not the request's
  MailboxOversize,      // a DMA block (or the response) announced 4 KiB longer than its data
  MailboxShortBlock,    // a block's header announces its length, then only half its words come
  MailboxTimeout,       // the request is taken but never answered
};

inline constexpr uint32_t FAULT_ANY_REQUEST = 0xFFFFFFFF;

struct SimFault {
  std::string Adapter = "*";
  uint32_t RequestType = FAULT_ANY_REQUEST;  // used when Method is empty
  std::string Method;                        // driver method name, e.g. "QrixPtVb", "Bar0Read32"
  FaultWhen When = FaultWhen::Every;
  uint32_t N = 1;
  FaultAction Action = FaultAction::FirmwareError;
  uint16_t ErrorCode = 0;
  uint8_t CmdErr = 0;
  uint32_t Opaque0 = 0;
  uint16_t Opaque1 = 0;
  uint32_t Status = 0;
  uint32_t Length = 0;
  uint32_t Seen = 0;
};

bool ParseFault(const std::string& line, SimFault& f, std::string& error);
std::string FormatFault(const SimFault& f);
bool ParseFaults(const std::string& text, std::vector<SimFault>& out, std::string& error);
std::string FormatFaults(const std::vector<SimFault>& faults);
// Names of the actions and occurrence modes as written in faults.state.
const char* FaultActionName(FaultAction a);
const char* FaultWhenName(FaultWhen w);

// Counts the event on every matching fault and returns the first that fires (or nullptr).
// `changed` is set when a counter moved, so the caller can save the faults.
SimFault* MatchFault(std::vector<SimFault>& faults, const std::string& adapter, uint32_t requestType,
                     const std::string& method, bool& changed);

}  // namespace sim
