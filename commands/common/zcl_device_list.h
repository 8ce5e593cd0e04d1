#pragma once
// The device list: the NicDevice entries claimed by discovery (at most 256, in discovery order)
// and the one the commands work on, gPtrCurrentDevice.
#include <cstdint>

struct TamselDeviceInfo;
struct ZCL_COMMAND;

constexpr uint32_t ZCL_MAX_NIC_DEVICES = 256;
constexpr uint32_t ZCL_PRODUCT_STRING_MAX = 255;

// Device families of the maker's NICs.
enum : uint32_t {
  DEVICE_FAMILY_CALDER_PLUS = 0x1001,
  DEVICE_FAMILY_BELMOT = 0x1002,
  DEVICE_FAMILY_ARDEN = 0x1003,
  DEVICE_FAMILY_ARDEN2 = 0x1004,
};

// One bit per family, for command rows and options offered on some families only.
enum : uint32_t {
  FAMILY_MASK_CALDER_PLUS = 1u << 0,
  FAMILY_MASK_BELMOT = 1u << 1,
  FAMILY_MASK_ARDEN = 1u << 2,
  FAMILY_MASK_ARDEN2 = 1u << 3,
  FAMILY_MASK_ALL = 0xF,
  FAMILY_MASK_FROM_BELMOT = FAMILY_MASK_BELMOT | FAMILY_MASK_ARDEN | FAMILY_MASK_ARDEN2,
};
constexpr uint32_t zclFamilyMask(uint32_t deviceFamily) {
  return deviceFamily >= DEVICE_FAMILY_CALDER_PLUS && deviceFamily <= DEVICE_FAMILY_ARDEN2
             ? 1u << (deviceFamily - DEVICE_FAMILY_CALDER_PLUS)
             : 0u;
}

// Interface types of a device record.
constexpr uint32_t ZCL_INTERFACE_TYPE_PCIE = 0x1006;
constexpr uint32_t ZCL_INTERFACE_TYPE_SERIAL = 0x103;
// Health state of a controller that is not operational.
constexpr uint32_t ZCL_HEALTH_NOT_OPERATIONAL = 0x0B008001;

struct NicDevice {
  TamselDeviceInfo* PtrDeviceInfo;      // the entry's own copy of the library record (malloc)
  uint32_t DeviceFamily;
  const ZCL_COMMAND* PtrCommandTable;   // commands this device offers
  char ProductString[ZCL_PRODUCT_STRING_MAX + 1];
  uint32_t DisplayIndex;                // the index it was selected by, 0 until then
};

// Whether something offered on these families applies to the device; with no device selected
// everything does (the help then shows every option).
inline bool zclDeviceOffers(const NicDevice* device, uint32_t families) {
  return device == nullptr || (zclFamilyMask(device->DeviceFamily) & families) != 0;
}

// The selected device, null until one is selected.
extern NicDevice* gPtrCurrentDevice;

// Entries in discovery order. zclAddNicDevice stores a copy (null when the list is full).
uint32_t zclGetDeviceCount();
NicDevice* zclGetDevice(uint32_t position);  // 0-based; null beyond the list
NicDevice* zclAddNicDevice(const NicDevice& entry);
// Releases every entry (and its info copy) and clears gPtrCurrentDevice.
void zclReleaseDevices();

// Number of PCI functions of the device's adapter: the stored PF count, else the claimed NIC
// entries that share its serial number; 0 (unknown) when the adapter's identity is unread.
uint32_t zclGetPfCount(const NicDevice* device);

// True when discovery could not read the identity (base MAC) of a function on the device's PCI
// segment and bus: the adapter is then known only in part (its functions fall apart into
// adapters of their own under the zero serial number).
bool zclAdapterIdentityUnread(const NicDevice* device);
// Prints why a command refuses such an adapter; `outcome` says what did not happen.
void zclReportUnreadIdentity(const char* outcome);
