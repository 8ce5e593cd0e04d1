#pragma once
// The maker's hardware identifiers: vendor id, the device ids the command-line layer accepts,
// the board table (family code and model per device id and subsystem id) and the chip
// generation per device id. The tables are data; the look-ups below walk them.
#include <cstddef>
#include <cstdint>

constexpr uint16_t TAMSEL_KRVN_VENDOR_ID = 0xE7C1;
// The maker's second PCI vendor id (bridges and other functions that are not NICs).
constexpr uint16_t TAMSEL_KRVN_BRIDGE_VENDOR_ID = 0xE7C2;
// The generic device id an unprogrammed NIC function reports; never taken by the PCI scan.
constexpr uint16_t TAMSEL_KRVN_GENERIC_NIC_DEVICE_ID = 0x1C7F;
// The lowest device id of the ARDEN2 family: a serial-port device at or above it can carry
// in-band requests.
constexpr uint16_t NIC_ARDEN2_FIRST_DEVICE_ID = 0x6A08;

// Board family codes (also the device type number of update and option rules).
constexpr uint32_t NIC_FAMILY_CODE_CALDER_PLUS = 4;
constexpr uint32_t NIC_FAMILY_CODE_CALDER_PLUS_B = 5;
constexpr uint32_t NIC_FAMILY_CODE_BELMOT = 6;
constexpr uint32_t NIC_FAMILY_CODE_ARDEN = 8;
constexpr uint32_t NIC_FAMILY_CODE_ARDEN2 = 10;

// The board table ends with a row whose device id is this value.
constexpr uint16_t NIC_BOARD_TABLE_END = 255;

struct NicBoardRow {
  uint16_t DeviceId;
  uint16_t SubsystemId;   // 0: any subsystem (the family row of the device id)
  uint32_t FamilyCode;
  char ModelName[32];
  char PartNumber[32];
};

struct NicGenerationRow {
  uint16_t DeviceId;
  uint32_t Generation;    // 1, 3, 4, 5 or 6
};

extern const uint16_t gNicSupportedDeviceIds[];
extern const size_t gNicSupportedDeviceIdCount;
extern const NicBoardRow gNicBoardTable[];
extern const NicGenerationRow gNicGenerationTable[];
extern const size_t gNicGenerationTableCount;

// The device ids the helper-driver PCI scan adds (the chips it knows how to reach that way).
extern const uint16_t gNicScanDeviceIds[];
extern const size_t gNicScanDeviceIdCount;

bool nicIsSupportedDeviceId(uint16_t deviceId);
bool nicIsScanDeviceId(uint16_t deviceId);
// Chip generation code of the device id, 0 when the id is not listed.
uint32_t nicChipGeneration(uint16_t deviceId);
// First board row of the device id, or null.
const NicBoardRow* nicFindBoard(uint16_t deviceId);
// Row matching device id and subsystem id, or null.
const NicBoardRow* nicFindBoardExact(uint16_t deviceId, uint16_t subsystemId);
// "ARDEN", "CALDER+", "BELMOT", "ARDEN2", else "KRVN NIC".
const char* nicBoardFamilyName(uint32_t familyCode);

// Board look-up for display: family code and family name from the first row of the device id,
// model name from the exact (device id, subsystem id) row when there is one.
struct NicBoardInfo {
  uint32_t FamilyCode;
  const char* FamilyName;
  const char* ModelName;    // "" when no row
  const char* PartNumber;   // "" when no row
};
NicBoardInfo nicLookupBoard(uint16_t deviceId, uint16_t subsystemId);

// Chip families by device id, for limits that follow the chip rather than the board: the
// completion-ring limit of resource management.
struct NicChipFamilyRow {
  uint16_t FirstDeviceId;
  uint16_t LastDeviceId;
  const char* Name;        // "TVQ", "ARDEN", "ARDEN2"
  uint16_t RingLimit;      // completion rings the adapter can hand out
};
extern const NicChipFamilyRow gNicChipFamilyTable[];
extern const size_t gNicChipFamilyTableCount;
// The family row of the device id, or null when the id belongs to none.
const NicChipFamilyRow* nicChipFamily(uint16_t deviceId);
