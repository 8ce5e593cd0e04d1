#pragma once
// Readings of the health checkers that no other command makes: the PCIe link of the function
// and the firmware's debug trace kept by the driver.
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
