// Discovery rules that need no platform access.
#include "tamsel_lib/hal/nic/device/nic_discovery_rules.h"

#include <cstdio>
#include <cstring>

namespace {

uint16_t HexAt(const char* text, size_t length, size_t first, size_t count) {
  uint16_t value = 0;
  for (size_t i = first; i < first + count; ++i) {
    uint16_t digit = 0;
    if (i < length) {
      char c = text[i];
      if (c >= '0' && c <= '9') digit = static_cast<uint16_t>(c - '0');
      else if (c >= 'a' && c <= 'f') digit = static_cast<uint16_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') digit = static_cast<uint16_t>(c - 'A' + 10);
    }
    value = static_cast<uint16_t>((value << 4) | digit);
  }
  return value;
}

}  // namespace

bool nicParseInstanceId(const char* instanceId, NicPciIdentity* identity) {
  if (!instanceId || !identity) return false;
  const char* base = std::strchr(instanceId, '\\');
  if (!base) return false;
  size_t length = std::strlen(base);
  identity->VendorId = HexAt(base, length, 5, 4);
  identity->DeviceId = HexAt(base, length, 14, 4);
  identity->SubsystemId = HexAt(base, length, 26, 4);
  identity->SubsystemVendorId = HexAt(base, length, 30, 4);
  identity->RevisionId = HexAt(base, length, 39, 2);
  return true;
}

void nicFormatSerialNumber(const uint8_t* optionValue, char serial[NIC_SERIAL_TEXT_MAX],
                           char baseMac[NIC_MAC_TEXT_MAX], uint8_t mac[6]) {
  static const uint8_t kOrder[6] = {1, 0, 7, 6, 5, 4};
  for (int i = 0; i < 6; ++i) mac[i] = optionValue ? optionValue[kOrder[i]] : 0;
  std::snprintf(serial, NIC_SERIAL_TEXT_MAX, "%02x-%02x-%02x-ff-fe-%02x-%02x-%02x", mac[0], mac[1], mac[2],
                mac[3], mac[4], mac[5]);
  std::snprintf(baseMac, NIC_MAC_TEXT_MAX, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3],
                mac[4], mac[5]);
}

bool nicStartsNewAdapter(const NicGroupingKey* previous, const NicGroupingKey& current) {
  if (!previous) return true;
  const char* a = previous->SerialNumber ? previous->SerialNumber : "";
  const char* b = current.SerialNumber ? current.SerialNumber : "";
  return std::strcmp(a, b) != 0 || previous->Segment != current.Segment || previous->Bus != current.Bus ||
         previous->DeviceId != current.DeviceId;
}

uint32_t nicNextAdapterNumber(uint32_t previousNumber, bool hasPrevious, uint32_t previousSegment,
                              uint16_t previousBus, uint32_t segment, uint16_t bus) {
  if (!hasPrevious) return 1;
  return previousNumber + ((previousSegment != segment || previousBus != bus) ? 1 : 0);
}

NicFwStatusRegister nicFirmwareStatusRegister(uint32_t generation) {
  if (generation == 5 || generation == 6) return {NIC_FW_STATUS_BAR0, NIC_FW_STATUS_BAR0_OFFSET};
  if (generation == 3 || generation == 4) return {NIC_FW_STATUS_READ_REG, NIC_FW_STATUS_REG_LEGACY};
  return {NIC_FW_STATUS_NONE, 0};
}

NicHealthResult nicHealthFromFirmwareStatus(uint32_t generation, uint32_t readStatus, uint32_t value) {
  if (nicFirmwareStatusRegister(generation).Access == NIC_FW_STATUS_NONE)
    return {false, TAMSEL_HEALTH_NOT_OPERATIONAL};
  if (readStatus != 0 || value != NIC_FW_STATUS_RUNNING) return {false, TAMSEL_HEALTH_NOT_OPERATIONAL};
  return {true, TAMSEL_HEALTH_HEALTHY};
}

uint32_t nicInheritedHealth(const NicHealthResult& firstFunction) {
  if (firstFunction.Determined && firstFunction.Health == TAMSEL_HEALTH_HEALTHY) return TAMSEL_HEALTH_HEALTHY;
  if (firstFunction.Health == TAMSEL_HEALTH_DEGRADED) return TAMSEL_HEALTH_DEGRADED;
  return TAMSEL_HEALTH_NOT_OPERATIONAL;
}

uint32_t nicDecodeFunctionId(uint32_t sourceId, const uint16_t* vfCount, const uint16_t* firstVfId,
                             uint32_t pfCount, NicFunctionIdResult* result) {
  constexpr uint32_t kInvalid = 0x18;
  if (!result || (pfCount && (!vfCount || !firstVfId))) return kInvalid;
  // The PF whose VF id range holds the source id.
  for (uint32_t pf = 0; pf < pfCount; ++pf) {
    bool last = pf + 1 == pfCount;
    if (sourceId < firstVfId[pf] || (!last && sourceId >= firstVfId[pf + 1])) continue;
    uint32_t end = last ? static_cast<uint32_t>(firstVfId[pf]) + vfCount[pf] : firstVfId[pf + 1];
    if (vfCount[pf] == 0 && sourceId < end) {
      *result = {sourceId - firstVfId[pf], pf, true};
      return 0;
    }
    break;
  }
  if (sourceId < TAMSEL_NIC_STARTING_VF_ID) {
    if (sourceId == 0) return kInvalid;  // PF ids start at 1
    *result = {sourceId - 1, 0, false};
    return 0;
  }
  for (uint32_t pf = 0; pf < pfCount; ++pf) {
    if (vfCount[pf] == 0) continue;
    if (sourceId >= firstVfId[pf] && sourceId < static_cast<uint32_t>(firstVfId[pf]) + vfCount[pf]) {
      *result = {sourceId - firstVfId[pf], pf, true};
      return 0;
    }
  }
  return kInvalid;
}
