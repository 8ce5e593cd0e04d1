#pragma once
// The adapter's USHI register mailbox, as the firmware side of a register handshake: the host
// writes a request into BAR0 0x200.. and rings the doorbell at BAR0 0x300; the firmware offers
// to take host data (CTRL bit 17), then answers through CTRL/DATA in blocks, each announced by a
// header word (bits 0-23 length, 24-31 type: 0 DMA data, 1 response, 2 and 3 the same preceded
// by the echoed token). A request that comes over the mailbox runs through the same firmware
// dispatcher as one from the driver.
//
// CTRL sits at 0x3100030 before generation 5 and at 0x88100000 from generation 5 (DATA at
// CTRL + 4, ReadReg32/WriteReg32 space). Settings, table "mailbox" row 0:
//   absent=1       no mailbox: CTRL reads without its signature
//   ctrl=0x...     CTRL at this address instead (generation 5 and 6 name it through the probe
//                  registers 0xA0000030 = "USHI" and 0xA0000034 = the address)
//   token=1        token mode: requests carry a token the firmware echoes
//   busy_reads=N   busy after reset: the first N CTRL reads of a run (and after a firmware reset
//                  over the mailbox) show bit 18
// Faults (request=<type> action=mbx_stuck|mbx_token|mbx_oversize|mbx_short|mbx_timeout) break
// one step of the answer; see FaultAction.
//
// The handshake's state lives for the run of the program and is not saved: an exchange never
// spans two runs, and a register access of the mailbox writes nothing to the state folder.
#include <cstddef>
#include <cstdint>

#include "sim/sim_state.h"

namespace sim {

class SimHost;

inline constexpr const char* MAILBOX_TABLE = "mailbox";
inline constexpr uint32_t SIM_USHI_CTRL_LEGACY = 0x3100030;
inline constexpr uint32_t SIM_USHI_CTRL_GEN5 = 0x88100000;
inline constexpr uint32_t SIM_USHI_PROBE_SIGNATURE_REG = 0xA0000030;
inline constexpr uint32_t SIM_USHI_PROBE_CTRL_REG = 0xA0000034;
inline constexpr uint32_t SIM_USHI_SIGNATURE = 0x55534849;
inline constexpr uint32_t SIM_USHI_REQUEST_BAR0 = 0x200;
inline constexpr uint32_t SIM_USHI_REQUEST_WORDS = 32;
inline constexpr uint32_t SIM_USHI_DOORBELL_BAR0 = 0x300;
inline constexpr uint32_t SIM_USHI_DMA_BLOCK = 4096;  // bytes of one DMA block the firmware sends

// A register access that belongs to the mailbox is answered here (true); any other is not
// (false) and goes to the adapter's register maps. bar0 selects BAR0, else the chip registers.
bool SimMailboxRead(SimHost& host, SimAdapter& a, size_t function, bool bar0, uint32_t offset, uint32_t* value);
bool SimMailboxWrite(SimHost& host, SimAdapter& a, size_t function, bool bar0, uint32_t offset, uint32_t value);

// The runtime state of one adapter's mailbox (owned by the host, see SimHost::Mailbox).
struct SimMailbox;
void SimMailboxDelete(SimMailbox* m);

}  // namespace sim
