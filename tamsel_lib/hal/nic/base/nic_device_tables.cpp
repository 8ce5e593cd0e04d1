// Look-ups over the hardware identifier tables.
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"

bool nicIsSupportedDeviceId(uint16_t deviceId) {
  for (size_t i = 0; i < gNicSupportedDeviceIdCount; ++i)
    if (gNicSupportedDeviceIds[i] == deviceId) return true;
  return false;
}

bool nicIsScanDeviceId(uint16_t deviceId) {
  for (size_t i = 0; i < gNicScanDeviceIdCount; ++i)
    if (gNicScanDeviceIds[i] == deviceId) return true;
  return false;
}

uint32_t nicChipGeneration(uint16_t deviceId) {
  for (size_t i = 0; i < gNicGenerationTableCount; ++i)
    if (gNicGenerationTable[i].DeviceId == deviceId) return gNicGenerationTable[i].Generation;
  return 0;
}

const NicChipFamilyRow* nicChipFamily(uint16_t deviceId) {
  for (size_t i = 0; i < gNicChipFamilyTableCount; ++i)
    if (deviceId >= gNicChipFamilyTable[i].FirstDeviceId && deviceId <= gNicChipFamilyTable[i].LastDeviceId)
      return &gNicChipFamilyTable[i];
  return nullptr;
}

const NicBoardRow* nicFindBoard(uint16_t deviceId) {
  for (const NicBoardRow* row = gNicBoardTable; row->DeviceId != NIC_BOARD_TABLE_END; ++row)
    if (row->DeviceId == deviceId) return row;
  return nullptr;
}

const NicBoardRow* nicFindBoardExact(uint16_t deviceId, uint16_t subsystemId) {
  for (const NicBoardRow* row = gNicBoardTable; row->DeviceId != NIC_BOARD_TABLE_END; ++row)
    if (row->DeviceId == deviceId && row->SubsystemId == subsystemId) return row;
  return nullptr;
}

const char* nicBoardFamilyName(uint32_t familyCode) {
  switch (familyCode) {
    case NIC_FAMILY_CODE_ARDEN: return "ARDEN";
    case NIC_FAMILY_CODE_CALDER_PLUS:
    case NIC_FAMILY_CODE_CALDER_PLUS_B: return "CALDER+";
    case NIC_FAMILY_CODE_BELMOT: return "BELMOT";
    case NIC_FAMILY_CODE_ARDEN2: return "ARDEN2";
    default: return "KRVN NIC";
  }
}

NicBoardInfo nicLookupBoard(uint16_t deviceId, uint16_t subsystemId) {
  NicBoardInfo info{0, nicBoardFamilyName(0), "", ""};
  const NicBoardRow* first = nicFindBoard(deviceId);
  if (!first) return info;
  info.FamilyCode = first->FamilyCode;
  info.FamilyName = nicBoardFamilyName(first->FamilyCode);
  info.ModelName = first->ModelName;
  info.PartNumber = first->PartNumber;
  if (const NicBoardRow* exact = nicFindBoardExact(deviceId, subsystemId)) {
    info.ModelName = exact->ModelName;
    info.PartNumber = exact->PartNumber;
  }
  return info;
}
