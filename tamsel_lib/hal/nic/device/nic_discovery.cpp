// Library discovery through the NIC driver: enumeration, inspection of each function, the
// per-device completion (serial number, adapter grouping, health, current MAC and link) and the
// device list queries of the command-line layer.
#include "tamsel_lib/hal/nic/device/nic_discovery.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "generated/nvm_option_ids.h"
#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"
#include "tamsel_lib/hal/nic/device/pci_scan.h"
#include "tamsel_lib/hal/nic/device/serial_discovery.h"
#include "tamsel_lib/platform/devices.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/network.h"
#include "tamsel_lib/platform/platform.h"
#include "tamsel_lib/platform/registry.h"

namespace {

constexpr const char* kClassKeyRoot = "SYSTEM\\CurrentControlSet\\Control\\Class\\";
constexpr const char* kServicesKeyRoot = "SYSTEM\\CurrentControlSet\\Services\\";
constexpr const char* kNicDriverFile = "zorxnd.sys";
constexpr size_t kInstanceIdMax = 128;
constexpr uint32_t kCharacteristicsVirtual = 0x1;
constexpr uint32_t kCharacteristicsPhysical = 0x4;
// The firmware image item older chips are checked by, and the largest length taken as sane.
constexpr uint16_t kFwImageItemType = 5;
constexpr uint32_t kFwImageItemMax = 0x1000000;

// State of the list beyond the records themselves.
struct DiscoveryState {
  bool Initialized = false;
  uint32_t Kind = 0;
  TamselDiscoveryParams Params{};
  bool LastStartedNewAdapter = false;
  NicHealthResult LastAdapterHealth{false, TAMSEL_HEALTH_NOT_OPERATIONAL};
  char SerialSlots[NIC_SERIAL_SLOT_COUNT][NIC_SERIAL_SLOT_CHARS] = {};
};

DiscoveryState& State() {
  static DiscoveryState state;
  return state;
}

void CopyText(char* to, size_t capacity, const std::string& from) {
  if (capacity == 0) return;
  size_t n = from.size() < capacity - 1 ? from.size() : capacity - 1;
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// The record's own fields are the source; this copies them into the discovery fields, so only
// the record's are ever set directly.
void SyncRecord(TamselDevice* device) {
  TamselDeviceInfo& info = device->Info;
  info.ProductHandle = device->ProductHandle;
  info.InterfaceType = device->InterfaceType;
  info.ProductFamily = device->ProductFamily;
  info.ProductFamily2 = device->ProductFamily;
  info.ChipGeneration = device->ChipGeneration;
  info.DevCapsCfg = device->DevCapsCfg;
  info.MaxRequestLength = device->Channel.MaxRequestLength;
  info.InterfaceVersion = device->Channel.InterfaceVersion;
  info.CapabilityFlags = device->Channel.CapabilityFlags;
  info.FirmwareVersion = device->Channel.FirmwareVersion;
  CopyText(info.InterfaceName, sizeof info.InterfaceName, device->InterfaceName);
}

// ---- Driver register reads. ----

uint32_t ReadDriverRegister(TamselDevice* device, const char* method, uint32_t offset, uint32_t* value) {
  DriverManagement* driver = Platform().Driver;
  if (!driver) return TAMSEL_STATUS_FAILED;
  if (!TamselHasDriverInstance(device)) return TAMSEL_STATUS_NO_MANAGEMENT_INSTANCE;
  DriverValues in{DriverNumber("offset", offset)}, out;
  uint32_t status = driver->InvokeMethod(device->InterfaceName, "KRVN_HwDeviceAccess", method, in, out);
  if (status != 0) return status;
  const DriverValue* v = FindDriverValue(out, "value");
  if (!v || v->IsArray) return TAMSEL_STATUS_FAILED;
  *value = static_cast<uint32_t>(v->Number);
  return 0;
}

// ---- Firmware requests of discovery. ----

const char* HealthWord(uint32_t health) {
  if (health == TAMSEL_HEALTH_HEALTHY) return "healthy";
  if (health == TAMSEL_HEALTH_DEGRADED) return "degraded";
  return "not healthy";
}

double LaneRateForSpeed(uint16_t speed) {
  switch (speed) {
    case 100:
    case 400: return 10.3125e9;
    case 200: return 20.3125e9;
    case 250:
    case 500: return 25.3125e9;
    case 1000: return 100.78125e9;
    case 2000: return 200.78125e9;
    default: return 0.0;
  }
}

uint32_t QueryLink(TamselDevice* device) {
  namespace R = QrixPortPhyQcfgResponse;
  QrixExchange ex(device, QRIX_PORT_PHY_QCFG, QrixPortPhyQcfgRequest::SIZE, R::SIZE);
  ex.Put(QrixPortPhyQcfgRequest::PORT_ID, QrixPortPhyQcfg::PORT_ID_OWN);
  if (uint32_t status = ex.Send()) return status;
  // Nothing of a short answer is kept: its missing fields would read as a link that is down.
  if (!ex.Require(R::SUPPORT_SPEEDS2)) return ex.ReadStatus();
  TamselDeviceInfo& info = device->Info;
  info.LinkState = ex.Get8(R::LINK);
  info.LinkSpeed = ex.Get16(R::LINK_SPEED);
  info.SupportedSpeeds = ex.Get16(R::SUPPORT_SPEEDS);
  info.ModuleStatus = ex.Get8(R::MODULE_STATUS);
  info.MediaType = ex.Get8(R::MEDIA_TYPE);
  info.PortOptionFlags = ex.Get8(R::OPTION_FLAGS);
  info.SupportedPam4Speeds = ex.Get8(R::SUPPORT_PAM4_SPEEDS);
  info.SupportedSpeeds2 = ex.Get16(R::SUPPORT_SPEEDS2);
  info.LaneSignallingRate = LaneRateForSpeed(info.LinkSpeed);
  return 0;
}

// The interface name from the host's adapter list, for records that have none yet.
void LookUpInterfaceName(TamselDevice* device) {
  if (!device->InterfaceName.empty()) return;
  TamselDeviceInfo& info = device->Info;
  NetworkStack* network = Platform().Network;
  std::vector<HostAdapterAddress> adapters;
  if (network && network->ListAdapterAddresses(adapters) == NETWORK_OK) {
    for (const auto& a : adapters) {
      if (!a.HasIpv4 || a.PhysicalAddress.size() != 6) continue;
      char text[TAMSEL_MAC_TEXT_CHARS];
      std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", a.PhysicalAddress[0], a.PhysicalAddress[1],
                    a.PhysicalAddress[2], a.PhysicalAddress[3], a.PhysicalAddress[4], a.PhysicalAddress[5]);
      if (std::strcmp(text, info.CurrentMac) != 0) continue;
      device->InterfaceName = a.Description;
      CopyText(info.HostInterfaceState, sizeof info.HostInterfaceState,
               a.OperStatus == ADAPTER_OPER_UP ? "Up" : "Down");
      return;
    }
  }
  device->InterfaceName = "Not Available";
}

// Current MAC, interface name and link of a function whose firmware runs.
void CompleteOtherInformation(TamselDevice* device) {
  TamselDeviceInfo& info = device->Info;
  if (uint32_t st = niciKrvnNicGetMacAddress(device))
    LibDebug("Failed to get the current MAC address (0x%X) of %x:%x:%x", st, info.Bus, info.Device, info.Function);
  LookUpInterfaceName(device);
  if (uint32_t st = QueryLink(device)) {
    LibDebug("Failed to get the link information (0x%X) of %x:%x:%x", st, info.Bus, info.Device, info.Function);
    info.DiscoveryFlags |= TAMSEL_DISC_FLAG_LINK_UNKNOWN;
  }
}

// ---- Per-device completion after adding. ----

void CompleteAddedDevice(TamselDevice* device) {
  DiscoveryState& state = State();
  TamselDeviceInfo& info = device->Info;
  const uint32_t position = device->ProductHandle - 1;
  TamselDevice* previous = position ? TamselFindDevice(position) : nullptr;

  device->ChipGeneration = nicChipGeneration(info.DeviceId);

  if (position >= NIC_SERIAL_SLOT_COUNT) {
    LibDebug("NIC device count exceeds ChipInforamtion capacity (%zu), skipping.", NIC_SERIAL_SLOT_COUNT);
    return;
  }
  uint8_t mac[6];
  if (niciKrvnNicGetBaseMacAddress(device, mac) != 0) {
    LibDebug("Serial Number not found using NVM option");
    // The zero serial number still groups the function; the base MAC is shown as unknown.
    info.DiscoveryFlags |= TAMSEL_DISC_FLAG_IDENTITY_UNREAD;
    info.BaseMac[0] = '\0';
  }
  CopyText(state.SerialSlots[position], NIC_SERIAL_SLOT_CHARS, info.SerialNumber);

  // The slot before the first device is never stored: the first device compares with a fixed
  // text no adapter has.
  NicGroupingKey current{info.SerialNumber, info.Segment, info.Bus, info.DeviceId};
  NicGroupingKey before{position ? state.SerialSlots[position - 1] : NIC_SERIAL_BEFORE_FIRST, 0, 0, 0};
  if (previous) {
    before.Segment = previous->Info.Segment;
    before.Bus = previous->Info.Bus;
    before.DeviceId = previous->Info.DeviceId;
  }
  state.LastStartedNewAdapter = nicStartsNewAdapter(previous ? &before : nullptr, current);
  if (state.LastStartedNewAdapter) {
    info.FirstFunction = 1;
    niciCheckAdapterHealth(device, false, &state.LastAdapterHealth);
    if (info.HealthState != TAMSEL_HEALTH_NOT_OPERATIONAL) {
      uint8_t handshake[QRIX_VER_GET_RESPONSE_LENGTH] = {};
      if (QrixInterfaceHandshake(device, handshake, QrixHandshakeTrace::Inspection) == 0)
        info.HandshakeByte = LeGet8(ConstByteSpan(handshake), QrixVerGetResponse::CHIP_REV);
    }
  } else {
    info.FirstFunction = 0;
    device->DevCapsCfg = previous->DevCapsCfg;
    info.HandshakeByte = previous->Info.HandshakeByte;
    // The functions of one adapter run the same firmware.
    device->Channel.MaxRequestLength = previous->Channel.MaxRequestLength;
    device->Channel.InterfaceVersion = previous->Channel.InterfaceVersion;
    device->Channel.FirmwareVersion = previous->Channel.FirmwareVersion;
    device->Channel.CapabilityFlags = previous->Channel.CapabilityFlags;
    device->Channel.HandshakeDone = previous->Channel.HandshakeDone;
    info.HealthState = nicInheritedHealth(state.LastAdapterHealth);
  }

  LibDebug("Device 0x%X:0x%X:0x%X is %s.", info.Bus, info.Device, info.Function, HealthWord(info.HealthState));
  if (info.HealthState == TAMSEL_HEALTH_HEALTHY || info.HealthState == TAMSEL_HEALTH_DEGRADED)
    CompleteOtherInformation(device);

  info.AdapterNumber = nicNextAdapterNumber(previous ? previous->Info.AdapterNumber : 0, previous != nullptr,
                                            previous ? previous->Info.Segment : 0,
                                            previous ? previous->Info.Bus : 0, info.Segment, info.Bus);
  SyncRecord(device);
}

// ---- Inspecting one adapter function. ----

std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void FormatDriverMac(const std::vector<uint8_t>& bytes, char* text) {
  std::snprintf(text, TAMSEL_MAC_TEXT_CHARS, "%02x-%02x-%02x-%02x-%02x-%02x", bytes[0], bytes[1], bytes[2], bytes[3],
                bytes[4], bytes[5]);
}

uint32_t niciGetAdapterPciLocation(const DeviceNode& node, TamselDeviceInfo& info) {
  if (node.LegacyBusType != LEGACY_BUS_TYPE_PCI) {
    // Bus type GUIDs compare without regard to letter case.
    bool pci = node.BusTypeGuid.size() == std::strlen(PCI_BUS_TYPE_GUID);
    for (size_t i = 0; pci && i < node.BusTypeGuid.size(); ++i)
      pci = std::toupper(static_cast<unsigned char>(node.BusTypeGuid[i])) == PCI_BUS_TYPE_GUID[i];
    if (!pci) {
      LibDebug("%s: IsEqualGUID returned false\n", "niciGetAdapterPciLocation");
      return TAMSEL_STATUS_NOT_PCI_BUS;
    }
  }
  info.Device = static_cast<uint16_t>(node.Address >> 16);
  info.Function = static_cast<uint16_t>(node.Address & 0xFFFF);
  info.Bus = static_cast<uint16_t>(node.BusNumber & 0xFF);
  info.Segment = (node.BusNumber >> 8) & 0xFF;
  LibDebug("%s: seg:%u bus:%u dev:%u fn:%u\n", "niciGetAdapterPciLocation", info.Segment, info.Bus, info.Device,
           info.Function);
  return 0;
}

uint32_t niciGetL2DriverGeneratedInfo(TamselDeviceInfo& info) {
  NetworkStack* network = Platform().Network;
  uint64_t handle = 0;
  std::string path = std::string("\\\\.\\Global\\") + info.NetCfgInstanceId;
  uint32_t st = network ? network->OpenAdapterDevice(path, handle) : NETWORK_FILE_NOT_FOUND;
  if (st != NETWORK_OK) {
    LibDebug("%s: CreateFile failed(%lu), driver not loaded\n", "niciGetL2DriverGeneratedInfo",
             static_cast<unsigned long>(st));
    return TAMSEL_STATUS_DRIVER_NOT_LOADED;
  }
  struct {
    uint32_t Oid;
    char* Text;
  } queries[] = {{NDIS_OID_CURRENT_ADDRESS, info.CurrentMac}, {NDIS_OID_PERMANENT_ADDRESS, info.PermanentMac}};
  for (auto& q : queries) {
    std::vector<uint8_t> answer;
    uint32_t qs = network->QueryOid(handle, q.Oid, answer);
    if (qs == NETWORK_OK && answer.size() == 6)
      FormatDriverMac(answer, q.Text);
    else
      LibDebug("%s: query of OID 0x%08X failed (%u), %zu bytes", "niciGetL2DriverGeneratedInfo", q.Oid, qs,
               answer.size());
  }
  network->CloseAdapterDevice(handle);
  return 0;
}

uint32_t niciDiscoverAdapterInfo(const DeviceNode& node) {
  constexpr uint32_t kSkip = TAMSEL_STATUS_NO_DEVICE_FOUND;
  RegistryAccess* registry = Platform().Registry;
  if (!registry || node.Description.empty() || node.DriverKey.empty()) return kSkip;

  std::string classKey = kClassKeyRoot + node.DriverKey;
  uint32_t characteristics = 0;
  if (registry->ReadDword(classKey, "Characteristics", characteristics) != REGISTRY_OK) return kSkip;
  if (!(characteristics & (kCharacteristicsVirtual | kCharacteristicsPhysical))) return kSkip;

  if (node.InstanceId.empty() || node.InstanceId.size() > kInstanceIdMax || node.Service.empty()) return kSkip;
  std::string imagePath;
  if (registry->ReadString(kServicesKeyRoot + node.Service, "ImagePath", imagePath) != REGISTRY_OK) return kSkip;
  if (FileNameOf(imagePath) != kNicDriverFile) return kSkip;

  auto device = std::make_unique<TamselDevice>();
  device->InterfaceType = TAMSEL_INTERFACE_TYPE_NIC;
  device->ProductFamily = TAMSEL_PRODUCT_FAMILY_NIC;
  TamselDeviceInfo& info = device->Info;
  info.HealthState = TAMSEL_HEALTH_NOT_OPERATIONAL;
  CopyText(info.Description, sizeof info.Description, node.Description);
  CopyText(info.ServiceName, sizeof info.ServiceName, node.Service);
  std::string netCfg;
  if (registry->ReadString(classKey, "NetCfgInstanceId", netCfg) != REGISTRY_OK || netCfg.empty()) return kSkip;
  CopyText(info.NetCfgInstanceId, sizeof info.NetCfgInstanceId, netCfg);
  std::string name = node.FriendlyName.empty() ? node.Description : node.FriendlyName;
  device->InterfaceName = name.substr(0, TAMSEL_NAME_CHARS - 1);

  NicPciIdentity id{};
  if (!nicParseInstanceId(node.InstanceId.c_str(), &id)) return kSkip;
  info.VendorId = id.VendorId;
  info.DeviceId = info.DeviceIdCopy = id.DeviceId;
  info.SubsystemId = id.SubsystemId;
  info.SubsystemVendorId = id.SubsystemVendorId;
  info.RevisionId = id.RevisionId;

  if (uint32_t st = niciGetAdapterPciLocation(node, info)) return st;
  if (uint32_t st = niciGetL2DriverGeneratedInfo(info)) return st;

  info.DiscoveryFlags = TAMSEL_DISC_FLAG_ADDED | TAMSEL_DISC_FLAG_INBAND_CAPABLE;
  info.ListSizeWhenAdded = TamselDeviceListCount();
  TamselDevice* added = TamselDeviceListAdd(std::move(device));
  if (!added) return TAMSEL_STATUS_NIC_MALLOC_FAILURE;
  added->Info.FirstFunction = added->Info.Function == 0 ? 1 : 0;
  SyncRecord(added);
  CompleteAddedDevice(added);
  return 0;
}

// In-band preparation of new records: each is marked once; only devices that can carry in-band
// requests through the firmware channel (generation 6) keep the in-band flag.
void InitializeInBand() {
  for (uint32_t h = 1; h <= TamselDeviceListCount(); ++h) {
    TamselDevice* device = TamselFindDevice(h);
    if (!device) continue;
    uint32_t& flags = device->Info.DiscoveryFlags;
    if (flags & (TAMSEL_DISC_FLAG_ALREADY_DISCOVERED | TAMSEL_DISC_FLAG_ACTIVE)) continue;
    flags |= TAMSEL_DISC_FLAG_ALREADY_DISCOVERED | TAMSEL_DISC_FLAG_ACTIVE;
    bool capable = (flags & TAMSEL_DISC_FLAG_INBAND_CAPABLE) && device->ProductFamily == TAMSEL_PRODUCT_FAMILY_NIC &&
                   device->ChipGeneration == 6;
    if (!capable) flags &= ~TAMSEL_DISC_FLAG_INBAND_CAPABLE;
  }
}

}  // namespace

void niciCompleteAddedDevice(TamselDevice* PtrDevice) {
  SyncRecord(PtrDevice);
  CompleteAddedDevice(PtrDevice);
}

// ---- Library start and the list queries. ----

uint32_t TamselInitializeLibrary() {
  State().Initialized = true;
  return 0;
}

void TamselShutdownLibrary() {
  niciReleaseScanMappings();
  TamselDeviceListRelease();
  niciHelperDriverUnload();
  DiscoveryState& state = State();
  state = DiscoveryState{};
}

bool TamselLibraryInitialized() { return State().Initialized; }

uint32_t TamselDiscoverDevices(uint32_t kind, const TamselDiscoveryParams* PtrParams) {
  DiscoveryState& state = State();
  if (!state.Initialized) return TAMSEL_STATUS_NOT_INITIALIZED;
  niciReleaseScanMappings();
  TamselDeviceListReset();
  std::memset(state.SerialSlots, 0, sizeof state.SerialSlots);
  state.LastAdapterHealth = {false, TAMSEL_HEALTH_NOT_OPERATIONAL};
  state.Kind = kind;
  state.Params = PtrParams ? *PtrParams : TamselDiscoveryParams{};
  LibDebug("Library Version %2d:%2d:%2d:%2d:%2d", 4, 19, 0, 6, 0);

  if (kind == TAMSEL_DISCOVERY_KIND_SERIAL) {
    if (uint32_t st = niciSerialDiscovery(state.Params)) LibDebug("Serial-port discovery ended with status 0x%X", st);
    const uint32_t found = TamselDeviceListCount();
    LibDebug("Number of valid device found : %u", found);
    return found == 0 ? TAMSEL_STATUS_NO_DEVICE_FOUND : 0;
  }
  DeviceInstallServices* devices = Platform().Devices;
  if (!devices || devices->Load() != DEVICES_OK) return TAMSEL_STATUS_NO_DEVICE_FOUND;
  std::vector<DeviceNode> nodes;
  uint32_t st = devices->EnumeratePresent(NETWORK_ADAPTER_CLASS_GUID, nodes);
  if (st != DEVICES_OK) return TAMSEL_STATUS_NO_DEVICE_FOUND;
  for (size_t i = 0; i < nodes.size(); ++i) {
    uint32_t s = niciDiscoverAdapterInfo(nodes[i]);
    if (s != 0) LibDebug("niciDiscoverAdapterInfo Failed with status 0x%x for device Index %zu\n", s, i);
  }
  uint32_t count = TamselDeviceListCount();
  LibDebug("Number of valid device found : %u", count);
  if (count == 0) return TAMSEL_STATUS_NO_DEVICE_FOUND;
  InitializeInBand();
  return 0;
}

uint32_t TamselReDiscoverDevices(uint32_t kind, const TamselDiscoveryParams* PtrParams) {
  DiscoveryState& state = State();
  if (!state.Initialized) return TAMSEL_STATUS_NOT_INITIALIZED;
  LibDebug("vlibiReDiscoverDevices (%X, %X)", kind, PtrParams ? 1u : 0u);
  LibDebug("Library Version %2d:%2d:%2d:%2d:%2d", 4, 19, 0, 6, 0);
  if (!TamselDeviceListHeld()) TamselDeviceListReset();
  state.LastStartedNewAdapter = false;
  state.Kind = kind;
  if (PtrParams) state.Params = *PtrParams;
  // The way's own status is only traced: the list decides the result.
  const uint32_t status =
      kind == TAMSEL_DISCOVERY_KIND_SERIAL ? niciSerialDiscovery(state.Params) : pcisScanForDevices();
  if (status != 0) LibDebug("Rediscovery of kind %u ended with status 0x%X", kind, status);
  const uint32_t count = TamselDeviceListCount();
  LibDebug("Number of valid device found : %u", count);
  return count == 0 ? TAMSEL_STATUS_NO_DEVICE_FOUND : 0;
}

uint32_t TamselGetDeviceCount(uint32_t* PtrCount) {
  if (!State().Initialized) return TAMSEL_STATUS_NOT_INITIALIZED;
  if (!PtrCount) return TAMSEL_STATUS_MISSING_BUFFER;
  *PtrCount = TamselDeviceListCount();
  return *PtrCount == 0 ? TAMSEL_STATUS_LIST_EMPTY : 0;
}

uint32_t TamselGetDeviceInfo(uint32_t index, uint32_t size, TamselDeviceInfo* PtrInfo) {
  if (!State().Initialized) return TAMSEL_STATUS_NOT_INITIALIZED;
  if (!PtrInfo) return TAMSEL_STATUS_MISSING_BUFFER;
  if (size != sizeof(TamselDeviceInfo)) return TAMSEL_STATUS_INFO_SIZE_MISMATCH;
  TamselDevice* device = index < TamselDeviceListCount() ? TamselFindDevice(index + 1) : nullptr;
  if (!device) return TAMSEL_STATUS_INDEX_BEYOND_LIST;
  SyncRecord(device);
  std::memcpy(PtrInfo, &device->Info, sizeof(TamselDeviceInfo));
  return 0;
}

const char* niciSerialSlot(uint32_t position) {
  return position < NIC_SERIAL_SLOT_COUNT ? State().SerialSlots[position] : "";
}

// ---- Per-device operations. ----

uint32_t niciKrvnNicGetBaseMacAddress(TamselDevice* PtrDevice, uint8_t mac[6]) {
  if (!PtrDevice) return TAMSEL_STATUS_INVALID_PARAMETER;
  QrixExchange ex(PtrDevice, QRIX_NVM_GET_VARIABLE, QrixNvmVariable::REQUEST_LENGTH, QrixNvmVariable::RESPONSE_LENGTH);
  uint8_t value[NVM_OPT_MAC_ADDRESS_BITS / 8] = {};
  ex.Put(QrixNvmVariable::DATA_LEN, NVM_OPT_MAC_ADDRESS_BITS);
  ex.Put(QrixNvmVariable::OPTION_NUM, NVM_OPT_MAC_ADDRESS);
  ex.Put(QrixNvmVariable::DIMENSIONS, 1);
  ex.Put(QrixNvmVariable::INDEX_0, 0);
  ex.Put(QrixNvmVariable::FLAGS, QrixNvmVariable::FLAGS_CURRENT);
  // The value comes back by DMA; the answer itself carries nothing read here.
  const uint32_t status = ex.SendDma(QrixNvmVariable::HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, value);
  TamselDeviceInfo& info = PtrDevice->Info;
  nicFormatSerialNumber(status == 0 ? value : nullptr, info.SerialNumber, info.BaseMac, mac);
  return status;
}

uint32_t niciKrvnNicGetMacAddress(TamselDevice* PtrDevice) {
  if (!PtrDevice) return TAMSEL_STATUS_INVALID_PARAMETER;
  QrixExchange ex(PtrDevice, QRIX_FUNC_QCFG, QrixFuncQcfg::REQUEST_LENGTH, QrixFuncQcfg::RESPONSE_LENGTH);
  ex.Put(QrixFuncQcfg::FID, QrixFuncQcfg::FID_SELF);
  uint32_t status = ex.Send();
  // A MAC the answer does not hold reads as zeros, like one of a failed query.
  const ConstByteSpan bytes = ex.GetBytes(QrixFuncQcfg::MAC_ADDRESS);
  status = ex.Result(status);
  uint8_t mac[6] = {};
  static_assert(QrixFuncQcfg::MAC_ADDRESS.Width == sizeof mac);
  if (status == 0) std::copy(bytes.begin(), bytes.end(), mac);
  std::snprintf(PtrDevice->Info.CurrentMac, TAMSEL_MAC_TEXT_CHARS, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1],
                mac[2], mac[3], mac[4], mac[5]);
  return status;
}

uint32_t niciDetailedHealthCheck(TamselDevice* PtrDevice, bool* PtrOperational) {
  if (!PtrDevice || !PtrOperational) return TAMSEL_STATUS_INVALID_PARAMETER;
  *PtrOperational = true;
  uint32_t generation = PtrDevice->ChipGeneration;
  if (generation != 5 && generation != 6) {
    // Older chips have no health request: their firmware image is judged by whether its item
    // can be read whole.
    NvmDirEntry entry{};
    uint32_t index = 0;
    if (niciNvmGetDirectoryEntry(PtrDevice->ProductHandle, kFwImageItemType, 0, 0, &index, &entry) != 0 ||
        entry.DataLength == 0 || entry.DataLength > kFwImageItemMax) {
      *PtrOperational = false;
      return 0;
    }
    std::vector<uint8_t> image(entry.DataLength);
    *PtrOperational =
        niciNvmReadItemWithFallback(PtrDevice->ProductHandle, index, 0, image.data(), entry.DataLength) == 0;
    return 0;
  }
  QrixExchange ex(PtrDevice, QRIX_FW_HEALTH_CHECK, QrixFwHealthCheck::REQUEST_LENGTH, QrixFwHealthCheck::RESPONSE_LENGTH);
  if (uint32_t status = ex.Send()) return status;
  const uint32_t word = ex.Get32(QrixFwHealthCheck::FW_STATUS);
  if (uint32_t status = ex.ReadStatus()) return status;
  if (word & QrixFwHealthCheck::DEGRADED_MASK) {
    LibDebug("FW Image Status is Degraded (Requires firmware sync)");
    *PtrOperational = false;
  } else {
    LibDebug("FW Image Status operational");
  }
  return 0;
}

uint32_t niciReadFirmwareStatus(uint32_t handle, uint32_t* value) {
  TamselDevice* device = QrixNicDevice(handle, nullptr);
  if (!device || !value) return TAMSEL_STATUS_INVALID_HANDLE;
  NicFwStatusRegister reg = nicFirmwareStatusRegister(device->ChipGeneration);
  if (reg.Access == NIC_FW_STATUS_NONE) return TAMSEL_STATUS_FAILED;
  return ReadDriverRegister(device, reg.Access == NIC_FW_STATUS_BAR0 ? "Bar0Read32" : "ReadReg32", reg.Offset, value);
}

uint32_t TamselPciBarReadDword(uint32_t handle, uint32_t offset, uint32_t* value) {
  TamselDevice* device = TamselFindDevice(handle);
  if (!device || !value) return TAMSEL_STATUS_INVALID_HANDLE;
  return ReadDriverRegister(device, "PCICfgRead32", offset, value);
}

uint32_t niciCheckAdapterHealth(TamselDevice* PtrDevice, bool detailed, NicHealthResult* PtrResult) {
  if (!PtrDevice || !PtrResult) return TAMSEL_STATUS_INVALID_PARAMETER;
  uint32_t generation = PtrDevice->ChipGeneration;
  NicFwStatusRegister reg = nicFirmwareStatusRegister(generation);
  uint32_t value = 0, status = TAMSEL_STATUS_FAILED;
  if (reg.Access == NIC_FW_STATUS_BAR0) {
    status = ReadDriverRegister(PtrDevice, "Bar0Read32", reg.Offset, &value);
  } else if (reg.Access == NIC_FW_STATUS_READ_REG) {
    status = ReadDriverRegister(PtrDevice, "ReadReg32", reg.Offset, &value);
    LibDebug("For Calder plus, qrixniciReadFwStatusRegister status=0x%X, firmwareStatus=0x%X", status, value);
  }
  NicHealthResult result = nicHealthFromFirmwareStatus(generation, status, value);
  if (detailed && result.Determined) {
    bool operational = true;
    niciDetailedHealthCheck(PtrDevice, &operational);
    if (!operational)
      result.Health = generation >= 5 ? TAMSEL_HEALTH_DEGRADED : TAMSEL_HEALTH_NOT_OPERATIONAL;
  }
  PtrDevice->Info.HealthState = result.Health;
  *PtrResult = result;
  return 0;
}

uint32_t TamselNicInterfaceHandshake(const uint32_t* PtrProductHandle, uint8_t* PtrResponse192) {
  if (!State().Initialized) return TAMSEL_STATUS_NOT_INITIALIZED;
  TamselDevice* device = PtrProductHandle ? QrixNicDevice(*PtrProductHandle, nullptr) : nullptr;
  if (!device) return TAMSEL_STATUS_INVALID_HANDLE;
  uint32_t status = QrixInterfaceHandshake(device, PtrResponse192);
  SyncRecord(device);
  return status;
}

uint32_t TamselNicRefreshHealth(const uint32_t* PtrProductHandle, uint32_t* PtrHealth) {
  if (!State().Initialized) return TAMSEL_STATUS_NOT_INITIALIZED;
  TamselDevice* device = PtrProductHandle ? QrixNicDevice(*PtrProductHandle, nullptr) : nullptr;
  if (!device || !PtrHealth) return TAMSEL_STATUS_INVALID_HANDLE;
  uint32_t status = 0;
  // Firmware can stop after discovery: a status register that reads back but no longer says
  // running makes the controller not operational from here on.
  if (device->Info.HealthState != TAMSEL_HEALTH_NOT_OPERATIONAL) {
    const NicFwStatusRegister reg = nicFirmwareStatusRegister(device->ChipGeneration);
    uint32_t value = NIC_FW_STATUS_RUNNING;
    if (reg.Access != NIC_FW_STATUS_NONE &&
        ReadDriverRegister(device, reg.Access == NIC_FW_STATUS_BAR0 ? "Bar0Read32" : "ReadReg32", reg.Offset,
                           &value) == 0 &&
        value != NIC_FW_STATUS_RUNNING) {
      LibDebug("Firmware status register reads 0x%X: the controller stopped", value);
      device->Info.HealthState = TAMSEL_HEALTH_NOT_OPERATIONAL;
      SyncRecord(device);
    }
  }
  if (device->Info.HealthState == TAMSEL_HEALTH_HEALTHY &&
      (device->ChipGeneration == 5 || device->ChipGeneration == 6)) {
    bool operational = true;
    status = niciDetailedHealthCheck(device, &operational);
    if (status == 0 && !operational) device->Info.HealthState = TAMSEL_HEALTH_DEGRADED;
  }
  *PtrHealth = device->Info.HealthState;
  return status;
}

// ---- Enabling and disabling the PCI functions of an adapter. ----

namespace {

bool LocationMatches(const DeviceNode& node, uint32_t bus, uint32_t device, uint32_t function) {
  int b = -1, d = -1, f = -1;
  const char* text = node.LocationText.c_str();
  bool parsed = std::sscanf(text, "PCI bus %d, device %d, function %d", &b, &d, &f) == 3 ||
                std::sscanf(text, "PCI Express Bus %d, Device %d, Function %d", &b, &d, &f) == 3 ||
                std::sscanf(text, "PCI Express Root Port %*d, Bus %d, Device %d, Function %d", &b, &d, &f) == 3;
  if (parsed) return uint32_t(b) == bus && uint32_t(d) == device && uint32_t(f) == function;
  return (node.BusNumber & 0xFF) == bus && node.Address == (device << 16 | function);
}

}  // namespace

uint32_t TamselNicSetAdapterFunctionsState(const uint32_t* PtrProductHandle, uint32_t count, bool enable) {
  TamselDevice* device = PtrProductHandle ? QrixNicDevice(*PtrProductHandle, nullptr) : nullptr;
  DeviceInstallServices* services = Platform().Devices;
  if (!device || !services) return TAMSEL_STATUS_FAILED;
  const uint32_t bus = device->Info.Bus;
  const uint32_t start = device->Info.Device & ~1u;
  std::vector<DeviceNode> nodes;
  if (services->Load() != DEVICES_OK || services->EnumeratePresent("", nodes) != DEVICES_OK) nodes.clear();
  uint32_t changed = 0;
  for (uint32_t j = 0; j < count; ++j) {
    const uint32_t dev = start + j / 8, fn = j % 8;
    bool done = false;
    for (const DeviceNode& node : nodes) {
      if (node.InstanceId.rfind("PCI\\", 0) != 0 || !LocationMatches(node, bus, dev, fn)) continue;
      bool restart = false;
      uint32_t st;
      if (enable) {
        st = services->ChangeState(node.InstanceId, DeviceStateChange::Enable, DeviceChangeScope::Global, restart);
        bool restartConfig = false;
        uint32_t st2 = services->ChangeState(node.InstanceId, DeviceStateChange::Enable,
                                             DeviceChangeScope::ConfigSpecific, restartConfig);
        restart = restart || restartConfig;
        if (st != DEVICES_OK) st = st2;
      } else {
        st = services->ChangeState(node.InstanceId, DeviceStateChange::Disable, DeviceChangeScope::ConfigSpecific,
                                   restart);
      }
      if (restart) LibText(nullptr, 1, "Warning: device state changed but reboot may be required.\n");
      done = st == DEVICES_OK;
      Host().SleepMs(2000);
      break;
    }
    if (done) ++changed;
    LibText(nullptr, 1, "%s %s PCI device %02lx:%02lx.%lu\n", done ? "Successfully" : "Failed to",
            enable ? (done ? "enabled" : "enable") : (done ? "disabled" : "disable"), static_cast<unsigned long>(bus),
            static_cast<unsigned long>(dev), static_cast<unsigned long>(fn));
  }
  if (changed == 0) {
    LibText(nullptr, 1, "No PCI devices %s on bus %02lx.\n", enable ? "enabled" : "disabled",
            static_cast<unsigned long>(bus));
    return TAMSEL_STATUS_FAILED;
  }
  return 0;
}
