#pragma once
// Readings of the health checkers that no other command makes: the PCIe link of the function,
// the firmware's debug trace kept by the driver, the generic statistics block, and the few
// counters of the port, function and PCIe statistics that tell of trouble.
#include <cstdint>
#include <string>

struct NicPcieLink {
  uint8_t MaxWidth = 0, MaxSpeed = 0, Width = 0, Speed = 0;  // speed codes 1-5: 2.5 to 32 GT/s
};

// The link from the two PCI Express capability dwords the driver reads (link capabilities at
// 0xB8, link status in the upper half of 0xBC).
constexpr uint32_t NIC_PCI_LINK_CAPS_DWORD = 0xB8;
constexpr uint32_t NIC_PCI_LINK_STATE_DWORD = 0xBC;
NicPcieLink niciDecodePcieLinkDwords(uint32_t caps, uint32_t status);

// The link as the firmware reports it (QRIX_FUNC_QCFG); when the firmware does not answer or
// reports nothing, as the configuration space says. All zero when neither can be read.
uint32_t niciPcieLink(uint32_t handle, NicPcieLink* link);

// The driver's firmware debug trace of a type, as text (cut at its first NUL).
// TAMSEL_STATUS_NO_DEBUG_TRACE when the driver keeps none.
constexpr uint32_t NIC_DEBUG_TRACE_ERRORS = 2;
constexpr uint64_t NIC_DEBUG_TRACE_LIMIT = 16u << 20;
uint32_t niciFirmwareDebugTrace(uint32_t handle, uint32_t type, std::string* text);

// The generic statistics block (QRIX_STAT_GENERIC_QSTATS): the PCIe flow control credits the
// host grants and the context cache miss counters.
struct NicGenericStats {
  uint64_t HeaderCredits[3] = {};  // posted, non-posted, completion
  uint64_t DataCredits[3] = {};    // posted, non-posted, completion
  uint64_t CacheMisses[4] = {};    // cfcq, cfcs, cfcc, cfcm
};
// All zero on a failure. A firmware without the block (0x0F00FFFF) is one whose NVM option 945
// is off.
uint32_t niciGetGenericStats(uint32_t handle, NicGenericStats* stats);

// ---- Counters of trouble, taken from the statistics blocks the counters command shows. ----
// The port's Rx and extended Rx error counters: niciGetPortRxErrors and niciGetPortExtRxErrors
// (port_stats.h).

// rx_discard_pkts of the function statistics: packets the host had no buffer for.
uint32_t niciRingDiscards(uint32_t handle, uint64_t* discards);

struct NicPcieTrouble {
  uint64_t Physical = 0, Dllp = 0, Tlp = 0;  // error rows 0, 1 and 2
  uint64_t TlCredits[9] = {};                // nph_htg[0..2], ph_htg[0..2], pd_htg[0..2]
};
// longBlock: the device family keeps the long PCIe block, which has the TL credit counters (they
// stay 0 when the firmware fills the short one only).
uint32_t niciPcieTrouble(uint32_t handle, bool longBlock, NicPcieTrouble* trouble);
