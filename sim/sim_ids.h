#pragma once
// The simulated maker's hardware identifiers. These are invented for the simulator; the
// program's own tables (supported device ids, board table, generation table) must list the
// same rows for the simulated adapters to be recognised.
#include <cstdint>

namespace sim {

inline constexpr uint16_t MAKER_NIC_VENDOR_ID = 0xE7C1;     // NIC functions
inline constexpr uint16_t MAKER_BRIDGE_VENDOR_ID = 0xE7C2;  // the maker's second PCI vendor id
inline constexpr uint16_t FOREIGN_VENDOR_ID = 0xE7F0;       // a vendor that is not the maker

// The NIC driver's file and service.
inline constexpr const char* MAKER_DRIVER_FILE = "zorxnd.sys";
inline constexpr const char* MAKER_DRIVER_SERVICE = "zorxnd";
inline constexpr const char* MAKER_DRIVER_IMAGE_PATH = "\\SystemRoot\\System32\\drivers\\zorxnd.sys";

// One simulated board: the row a preset picks an adapter from.
struct SimBoard {
  uint16_t DeviceId;
  uint16_t SubsystemId;
  uint32_t Generation;   // chip generation code 1, 3, 4, 5 or 6
  uint32_t FamilyCode;   // board family: 4 or 5 CALDER+, 6 BELMOT, 8 ARDEN, 10 ARDEN2
  uint8_t Revision;
  uint16_t ChipNumber;   // reported by QRIX_VER_GET
  uint8_t PortCount;
  uint16_t SpeedUnits;   // link speed in units of 100 Mbit/s
  uint8_t Media;         // 1 twisted pair, 2 direct attach copper, 3 fibre, 4 backplane
  const char* Product;   // product string the program's board table lists (at most 11 characters)
  const char* Model;     // board model description (at most 31 characters)
};

inline constexpr SimBoard SIM_BOARDS[] = {
    {0x3C04, 0x0410, 3, 4, 0x10, 0x3C04, 2, 100, 1, "KN-C3210T", "KN-C3210T 2x10GBASE-T"},
    {0x3C05, 0x0510, 3, 5, 0x10, 0x3C05, 2, 250, 2, "KN-C3225", "KN-C3225 2x25G SFP28"},
    {0x4B06, 0x0620, 4, 6, 0x01, 0x4B06, 2, 250, 3, "KN-B4225", "KN-B4225 2x25G SFP28"},
    {0x4B07, 0x0640, 4, 6, 0x01, 0x4B07, 4, 250, 2, "KN-B4425", "KN-B4425 4x25G SFP28"},
    {0x5A08, 0x0810, 5, 8, 0x11, 0x5A08, 2, 1000, 2, "KN-A5200", "KN-A5200 2x100G QSFP56"},
    {0x5A09, 0x0820, 5, 8, 0x11, 0x5A09, 1, 2000, 3, "KN-A5400", "KN-A5400 1x200G QSFP56"},
    {0x6A10, 0x1010, 6, 10, 0x02, 0x6A10, 2, 2000, 3, "KN-A6200", "KN-A6200 2x200G OCP3"},
    {0x6A11, 0x1020, 6, 10, 0x02, 0x6A11, 2, 1000, 2, "KN-A6100", "KN-A6100 2x100G QSFP112"},
};

inline const SimBoard* FindBoard(uint16_t deviceId) {
  for (const auto& b : SIM_BOARDS)
    if (b.DeviceId == deviceId) return &b;
  return nullptr;
}

}  // namespace sim
