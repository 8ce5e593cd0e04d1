#pragma once
// The rules discovery applies to each function it finds, kept free of any platform access so
// they can be checked on their own: instance-id identity, serial number and base MAC from the
// base-MAC option value, adapter grouping and numbering, firmware status to health, and the
// function id decoding of the resource operations.
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/base/tamsel_status.h"  // health states
#include "tamsel_lib/hal/nic/channel/qrix_registers.h"  // the firmware status register

constexpr size_t NIC_SERIAL_TEXT_MAX = 128;
constexpr size_t NIC_MAC_TEXT_MAX = 20;
constexpr size_t NIC_SERIAL_SLOT_COUNT = 256;
constexpr size_t NIC_SERIAL_SLOT_CHARS = 64;
constexpr const char* NIC_SERIAL_NONE = "00-00-00-ff-fe-00-00-00";
constexpr const char* NIC_SERIAL_BEFORE_FIRST = "ff-ff-ff-ff-ff-ff-ff-ff";

struct NicPciIdentity {
  uint16_t VendorId;
  uint16_t DeviceId;
  uint16_t SubsystemId;
  uint16_t SubsystemVendorId;
  uint16_t RevisionId;
};

// Reads PCI\VEN_vvvv&DEV_dddd&SUBSYS_ssssuuuu&REV_rr\... at fixed positions counted from the
// first backslash. A position past the end of the text or a character that is not a hex digit
// counts as 0. Returns false when the text has no backslash.
bool nicParseInstanceId(const char* instanceId, NicPciIdentity* identity);

// Serial number ("%02x-%02x-%02x-ff-fe-%02x-%02x-%02x") and base MAC ("%02X:..") from the
// eight value bytes of the base MAC option; a null value (option not readable) counts as zeros.
void nicFormatSerialNumber(const uint8_t* optionValue, char serial[NIC_SERIAL_TEXT_MAX],
                           char baseMac[NIC_MAC_TEXT_MAX], uint8_t mac[6]);

// What discovery compares between a function and the one added just before it.
struct NicGroupingKey {
  const char* SerialNumber;
  uint32_t Segment;
  uint16_t Bus;
  uint16_t DeviceId;
};

// A function starts a new adapter when it has no predecessor, or when its serial number,
// segment, bus or PCI device id differ from the predecessor's.
bool nicStartsNewAdapter(const NicGroupingKey* previous, const NicGroupingKey& current);

// Adapter number of a function: 1 for the first; otherwise the predecessor's, plus one when the
// segment or bus changed.
uint32_t nicNextAdapterNumber(uint32_t previousNumber, bool hasPrevious, uint32_t previousSegment,
                              uint16_t previousBus, uint32_t segment, uint16_t bus);

// The firmware status register of a chip generation.
enum NicFwStatusAccess : uint32_t { NIC_FW_STATUS_NONE = 0, NIC_FW_STATUS_READ_REG = 1, NIC_FW_STATUS_BAR0 = 2 };
struct NicFwStatusRegister {
  NicFwStatusAccess Access;
  uint32_t Offset;
};
NicFwStatusRegister nicFirmwareStatusRegister(uint32_t generation);

// Overall health from one read of the firmware status register (readStatus 0 = read worked).
// Generations without a status register are not operational: nothing confirms their firmware
// runs. `determined` is true only for a running firmware.
struct NicHealthResult {
  bool Determined;
  uint32_t Health;
};
NicHealthResult nicHealthFromFirmwareStatus(uint32_t generation, uint32_t readStatus, uint32_t value);

// Health a further function of an adapter takes from the check of its first function.
uint32_t nicInheritedHealth(const NicHealthResult& firstFunction);

// Firmware function ids: PFs below 128, VFs from each PF's first VF id.
constexpr uint32_t TAMSEL_NIC_STARTING_VF_ID = 128;
struct NicFunctionIdResult {
  uint32_t DestinationId;
  uint32_t PfNumber;
  bool IsVf;
};
// 0 on success; 0x18 when the source id cannot be decoded (no PFs, PF id 0, or a VF id that lies
// in no PF's registered range).
uint32_t nicDecodeFunctionId(uint32_t sourceId, const uint16_t* vfCount, const uint16_t* firstVfId,
                             uint32_t pfCount, NicFunctionIdResult* result);
