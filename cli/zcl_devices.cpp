// The command-line layer's device list: full discovery through the device library, claiming
// each discovered function as a NicDevice with the command table it may use, selection of
// gPtrCurrentDevice by the global selector, and the three device listings.
#include "cli/zcl_devices.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "output/json_document.h"
#include "output/messages.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/platform/platform.h"
#include "tamsel_lib/platform/registry.h"

namespace {

// Port counter of the legacy list for devices that are not healthy.
uint32_t gLegacyPortCounter = 0;

// The package log item and its version kind, whose text names a healthy device in the legacy list.
constexpr uint16_t kPackageLogType = 1;
constexpr uint32_t kPackageLogVersionKind = 3;

// Product string of a serial-port device whose identity is not one of the boards.
constexpr const char* kSerialProductString = "KN-A6 Serial";

// Family 0, the value of an entry that was never classified, gives false. Claiming, selection and
// the listings rely on this to keep such entries out.
bool IsNicFamily(uint32_t family) {
  return family == DEVICE_FAMILY_CALDER_PLUS || family == DEVICE_FAMILY_BELMOT || family == DEVICE_FAMILY_ARDEN ||
         family == DEVICE_FAMILY_ARDEN2;
}

// Two board codes share the Calder Plus family. The result 0 means that the code has no family
// here, and the caller then leaves the entry's family as it was.
uint32_t FamilyFromBoardCode(uint32_t code) {
  switch (code) {
    case NIC_FAMILY_CODE_CALDER_PLUS:
    case NIC_FAMILY_CODE_CALDER_PLUS_B: return DEVICE_FAMILY_CALDER_PLUS;
    case NIC_FAMILY_CODE_BELMOT: return DEVICE_FAMILY_BELMOT;
    case NIC_FAMILY_CODE_ARDEN: return DEVICE_FAMILY_ARDEN;
    case NIC_FAMILY_CODE_ARDEN2: return DEVICE_FAMILY_ARDEN2;
    default: return 0;
  }
}

// A text longer than the field is cut and still terminated.
void SetProductString(NicDevice& entry, const char* text) {
  std::snprintf(entry.ProductString, sizeof entry.ProductString, "%s", text);
}

// Qualifies the function against the maker's ids and sets its family and product string.
// false: the device is not one the program supports and is dropped.
bool nicIsQualifyAndAssignHal(NicDevice& entry) {
  const TamselDeviceInfo* info = entry.PtrDeviceInfo;
  PrintDebug("NIC Devices [VID : DID] : [0x%x : 0x%x]", info->VendorId, info->DeviceId);
  // The result is true, yet a PCIe function of another vendor is still dropped: its family stays
  // 0, so zclCommandTableFor returns null and the claim frees it.
  if (info->VendorId != TAMSEL_KRVN_VENDOR_ID) return true;  // stays without a family
  if (!nicIsSupportedDeviceId(info->DeviceId)) {
    PrintDebug("KRVN NIC Device Not supported [VID : DID] : [0x%x : 0x%x]", info->VendorId, info->DeviceId);
    return false;
  }
  // A supported id without a board row, or with an unknown family code, leaves the family as the
  // caller set it: 0 for a PCIe function, which then gets no command table, or Arden2 for a serial
  // device.
  const NicBoardRow* board = nicFindBoard(info->DeviceId);
  uint32_t family = board ? FamilyFromBoardCode(board->FamilyCode) : 0;
  if (family) {
    entry.DeviceFamily = family;
    SetProductString(entry, board->ModelName);
    PrintDebug("NIC Device : 0x%X [%s]", info->DeviceId, board->ModelName);
  }
  return true;
}

// ListFull is kept apart from NotOurs so that the caller can count supported functions that found
// no room; a NotOurs function leaves only debug output.
enum class ClaimResult { Claimed, NotOurs, ListFull };

// Claims one discovered function; takes ownership of info (freed when not claimed).
ClaimResult nicdiClaimNicDevice(TamselDeviceInfo* info) {
  NicDevice entry{};
  entry.PtrDeviceInfo = info;
  const bool serial = info->InterfaceType == ZCL_INTERFACE_TYPE_SERIAL;
  // Set before qualification because a serial device may have no board row to give it a family,
  // and without one zclCommandTableFor would refuse it. A board row that is found overrides this
  // value.
  if (serial) entry.DeviceFamily = DEVICE_FAMILY_ARDEN2;
  // An unsupported id ends the claim only for a PCIe function. A serial device goes on under a
  // general product string.
  if (!nicIsQualifyAndAssignHal(entry)) {
    if (!serial) {
      std::free(info);
      return ClaimResult::NotOurs;
    }
    SetProductString(entry, kSerialProductString);
  }
  // The choice uses the health state that discovery reported and is stored in the entry, where the
  // refresh in BuildListRow does not touch it.
  entry.PtrCommandTable = zclCommandTableFor(entry.DeviceFamily, info->InterfaceType, info->HealthState);
  if (!entry.PtrCommandTable) {
    PrintDebug("Unable to classify one of the KRVN PCIe device [DID : VID] : [%d : %d]", info->DeviceId,
               info->VendorId);
    PrintDebug("NIC is identified but failed to allocate HAL.");
    std::free(info);
    return ClaimResult::NotOurs;
  }
  // The entry is copied into the list, so from here the slot owns info. When the list is full
  // nothing has taken it over, and it is freed below.
  if (zclAddNicDevice(entry)) return ClaimResult::Claimed;
  std::free(info);
  return ClaimResult::ListFull;
}

// The list holds ZCL_MAX_NIC_DEVICES entries; the user learns how many claimed functions did not fit.
void ReportDevicesLeftOut(uint32_t leftOut) {
  if (leftOut == 0) return;
  char text[160];
  std::snprintf(text, sizeof text, "Device list cut at %u devices: %u more device(s) were left out.",
                ZCL_MAX_NIC_DEVICES, leftOut);
  if (gJsonEnabled)
    zclJsonAddLog(text);  // a console line would break the JSON document on the same stream
  else
    PrintWarning("%s", text);
}

uint32_t discClaimDiscoveredDevices() {
  uint32_t count = 0;
  // A failing count is treated like an empty system: the list stays empty and
  // disciInitiateFullDiscovery decides whether that is an error.
  if (TamselGetDeviceCount(&count) != 0) return ZCL_STATUS_SUCCESS;
  uint32_t leftOut = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Each function gets a block of its own because its list entry keeps it. It must come from the
    // malloc family, since the claim and zclReleaseDevices release it with free.
    auto* info = static_cast<TamselDeviceInfo*>(std::calloc(1, sizeof(TamselDeviceInfo)));
    // Functions claimed before this point stay in the list and are freed by the next
    // zclReleaseDevices.
    if (!info) {
      PrintError("Memory allocation failed.");
      return ZCL_STATUS_NO_MEMORY;
    }
    uint32_t status = TamselGetDeviceInfo(i, sizeof(TamselDeviceInfo), info);
    // One unreadable function, or one of another product family, is skipped without stopping the
    // search for the rest.
    if (status != 0 || info->ProductFamily != TAMSEL_PRODUCT_FAMILY_NIC) {
      std::free(info);
      continue;
    }
    // The loop goes on after the list is full so that the total is right: three supported
    // functions beyond the capacity give leftOut = 3.
    if (nicdiClaimNicDevice(info) == ClaimResult::ListFull) ++leftOut;
  }
  ReportDevicesLeftOut(leftOut);
  return ZCL_STATUS_SUCCESS;
}

// Port names compare without regard to ASCII letter case, and only at equal length.
bool SamePortName(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

uint32_t zclAdjustSerialLatency(const char* port) {
  static const std::string kBridges = "SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS";
  constexpr size_t kSubkeyNameMax = 255;
  RegistryAccess* registry = Platform().Registry;
  std::vector<std::string> bridges;
  if (!port || !registry || registry->EnumerateSubkeys(kBridges, bridges) != REGISTRY_OK)
    return ZCL_STATUS_SERIAL_PORT_NOT_FOUND;
  for (const std::string& bridge : bridges) {
    if (bridge.size() > kSubkeyNameMax) continue;
    const std::string key = kBridges + "\\" + bridge + "\\0000\\Device Parameters";
    std::string name;
    if (registry->ReadString(key, "PortName", name) != REGISTRY_OK || !SamePortName(name, port)) continue;
    uint32_t latency = 0;
    if (registry->ReadDword(key, "LatencyTimer", latency) != REGISTRY_OK) {
      PrintDebug("FTDI USB Serial Optimization - Port %s latency value is unknown and can't be configured", port);
    } else if (latency != 1) {
      if (registry->WriteDword(key, "LatencyTimer", 1) == REGISTRY_OK)
        PrintDebug("FTDI USB Serial Optimization - Port %s has been updated with the good latency value.", port);
      else
        PrintDebug("FTDI USB Serial Optimization - Port %s latency value could not be written", port);
    } else {
      PrintDebug("FTDI USB Serial Optimization - Port %s already has a valid latency value.", port);
    }
    return ZCL_STATUS_SUCCESS;
  }
  return ZCL_STATUS_SERIAL_PORT_NOT_FOUND;
}

namespace {

uint32_t discPerformDiscovery(const CLI_ARGUMENTS* args) {
  TamselDiscoveryParams params{};
  uint32_t kind = TAMSEL_DISCOVERY_KIND_DEFAULT;
  switch (args->DiscoveryType) {
    case DISCOVERY_TYPE_PCI:
      kind = TAMSEL_DISCOVERY_KIND_PCI;
      params.Segment = args->PciSegment;
      params.Bus = args->PciBus;
      params.Device = args->PciDevice;
      params.Function = args->PciFunction;
      break;
    case DISCOVERY_TYPE_ETHERNET:
      kind = TAMSEL_DISCOVERY_KIND_INTERFACE;
      std::snprintf(params.InterfaceName, sizeof params.InterfaceName, "%s", args->InterfaceName);
      break;
    case DISCOVERY_TYPE_MAC:
      kind = TAMSEL_DISCOVERY_KIND_MAC;
      std::memcpy(params.Mac, args->MacAddress, sizeof params.Mac);
      break;
    case DISCOVERY_TYPE_SERIAL:
      // A USB serial bridge answers the register protocol's short replies late unless its
      // latency timer is at its lowest; the port need not be behind one.
      zclAdjustSerialLatency(args->PtrSerialPort ? args->PtrSerialPort : "");
      kind = TAMSEL_DISCOVERY_KIND_SERIAL;
      std::snprintf(params.SerialPort, sizeof params.SerialPort, "%s", args->PtrSerialPort ? args->PtrSerialPort : "");
      break;
    default:
      break;
  }
  return TamselDiscoverDevices(kind, &params);
}

uint32_t disciInitiateFullDiscovery(CLI_ARGUMENTS* args) {
  zclReleaseDevices();
  uint32_t status = discPerformDiscovery(args);
  if (status == TAMSEL_STATUS_DISCOVERY_ACCESS_DENIED) {
    PrintError("Operation not permitted. Root privileges required.");
    return ZCL_DISCOVERY_ACCESS_DENIED;
  }
  if (status == 0) {
    status = discClaimDiscoveredDevices();
    if (status != ZCL_STATUS_SUCCESS) return status;
  }
  if (zclGetDeviceCount() == 0 && !args->FileOnly) {
    switch (args->DiscoveryType) {
      case DISCOVERY_TYPE_PCI:
        PrintError("Unable to locate the given PCI location '%04X:%02X:%02X.%X'", args->PciSegment, args->PciBus,
                   args->PciDevice, args->PciFunction);
        break;
      case DISCOVERY_TYPE_ETHERNET:
        PrintError("Unable to locate the given Interface '%s'", args->InterfaceName);
        break;
      case DISCOVERY_TYPE_MAC:
        PrintError("Unable to locate the given MACAddress '%02X:%02X:%02X:%02X:%02X:%02X'", args->MacAddress[0],
                   args->MacAddress[1], args->MacAddress[2], args->MacAddress[3], args->MacAddress[4],
                   args->MacAddress[5]);
        break;
      default:
        break;
    }
    PrintError("Discovery failed. Unable to discover any supported device(s).");
    return ZCL_STATUS_DISCOVERY_FAILED;
  }
  return ZCL_STATUS_SUCCESS;
}

// Also guards the device information pointer: callers test this first in their conditions and read
// PtrDeviceInfo only when it holds.
bool IsPciNic(const NicDevice& d) {
  return IsNicFamily(d.DeviceFamily) && d.PtrDeviceInfo && d.PtrDeviceInfo->InterfaceType == ZCL_INTERFACE_TYPE_PCIE;
}

uint32_t Select(uint32_t position, uint32_t displayIndex) {
  gPtrCurrentDevice = zclGetDevice(position);
  gPtrCurrentDevice->DisplayIndex = displayIndex;
  return ZCL_STATUS_SUCCESS;
}

uint32_t SelectDevice(const CLI_ARGUMENTS* args) {
  switch (args->DiscoveryType) {
    case DISCOVERY_TYPE_NONE:
      return ZCL_STATUS_SUCCESS;
    case DISCOVERY_TYPE_INDEX:
      if (args->DeviceIndex >= 1 && args->DeviceIndex <= zclGetDeviceCount())
        return Select(args->DeviceIndex - 1, args->DeviceIndex);
      zclPrintIndexRangeError(zclGetDeviceCount());
      PrintError("'--list' command displays the valid list of devices.");
      gLastCommandStatus = ZCL_COMMAND_STATUS_SYNTAX_ERROR;
      zclPrintUsage();
      return ZCL_STATUS_INDEX_OUT_OF_RANGE;
    case DISCOVERY_TYPE_PCI:
      for (uint32_t i = 0; i < zclGetDeviceCount(); ++i) {
        const TamselDeviceInfo* info = zclGetDevice(i)->PtrDeviceInfo;
        if (IsPciNic(*zclGetDevice(i)) && info->Segment == args->PciSegment && info->Bus == args->PciBus &&
            info->Device == args->PciDevice && info->Function == args->PciFunction)
          return Select(i, i + 1);
      }
      PrintError("Unable to locate the given PCI location '%x:%x:%x.%x'", args->PciSegment, args->PciBus,
                 args->PciDevice, args->PciFunction);
      return ZCL_STATUS_INVALID_SYNTAX;
    case DISCOVERY_TYPE_WWID:
      PrintError("Unable to locate the given WWID/SAS Address '%s'", args->InterfaceName);
      return ZCL_STATUS_INVALID_SYNTAX;
    case DISCOVERY_TYPE_ETHERNET:
      for (uint32_t i = 0; i < zclGetDeviceCount(); ++i)
        if (IsPciNic(*zclGetDevice(i)) && std::strcmp(zclGetDevice(i)->PtrDeviceInfo->InterfaceName, args->InterfaceName) == 0)
          return Select(i, i + 1);
      PrintError("Unable to locate the given Interface name '%s'", args->InterfaceName);
      return ZCL_STATUS_INVALID_SYNTAX;
    case DISCOVERY_TYPE_MAC: {
      const uint8_t* m = args->MacAddress;
      char text[TAMSEL_MAC_TEXT_CHARS];
      std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
      for (uint32_t i = 0; i < zclGetDeviceCount(); ++i)
        if (IsPciNic(*zclGetDevice(i)) && std::strcmp(zclGetDevice(i)->PtrDeviceInfo->CurrentMac, text) == 0)
          return Select(i, i + 1);
      PrintError("Unable to locate the given MacAddress '%02x:%02x:%02x:%02x:%02x:%02x'", m[0], m[1], m[2], m[3], m[4],
                 m[5]);
      return ZCL_STATUS_INVALID_SYNTAX;
    }
    case DISCOVERY_TYPE_SERIAL:
      if (zclGetDeviceCount() == 0) return ZCL_STATUS_INVALID_SYNTAX;
      return Select(0, 1);
    default:
      PrintError("Device is not selected due to unknown parsing type.");
      return ZCL_STATUS_INVALID_SYNTAX;
  }
}

// Segment 0, bus 0x3B, device 0, function 1 gives "0000:3B:00.1", 12 characters, which fits the
// 20-byte buffers of the callers.
void FormatPciAddress(const TamselDeviceInfo* info, char* text, size_t size) {
  std::snprintf(text, size, "%04X:%02X:%02X.%X", info->Segment, info->Bus, info->Device, info->Function);
}

// One row of the table list (and of the JSON list): the six column values.
struct ListRow {
  char Product[ZCL_PRODUCT_STRING_MAX + 1];
  char Mac[40];
  char Version[40];
  char Pci[20];
  // Type and Mode point to string literals and own nothing.
  const char* Type;
  const char* Mode;
  bool Operational;
};

// Handshake for revision and firmware version, the detailed health check of newer chips, and
// the row values. Updates the entry's product string and health.
void BuildListRow(NicDevice& entry, ListRow& row) {
  TamselDeviceInfo* info = entry.PtrDeviceInfo;
  std::memset(&row, 0, sizeof row);
  FormatPciAddress(info, row.Pci, sizeof row.Pci);
  if (info->InterfaceType == ZCL_INTERFACE_TYPE_SERIAL) {
    std::snprintf(row.Product, sizeof row.Product, "%s", entry.ProductString);
    std::snprintf(row.Mac, sizeof row.Mac, "NA");
    std::snprintf(row.Version, sizeof row.Version, "NA");
    std::snprintf(row.Pci, sizeof row.Pci, "NA");
    row.Type = "NIC";
    row.Mode = "UART";
    return;
  }
  uint8_t response[QrixVerGetResponse::SIZE] = {};
  char revision[16] = "NA";
  if (TamselNicInterfaceHandshake(&info->ProductHandle, response) == 0) {
    std::snprintf(revision, sizeof revision, "%c%d", 'A' + response[QrixVerGetResponse::CHIP_REV],
                  response[QrixVerGetResponse::CHIP_METAL]);
    std::snprintf(row.Version, sizeof row.Version, "%d.%d.%d.%d", response[QrixVerGetResponse::FW_MAJOR],
                  response[QrixVerGetResponse::FW_MINOR], response[QrixVerGetResponse::FW_BUILD],
                  response[QrixVerGetResponse::FW_PATCH]);
  } else {
    // Only the revision is lost: the version discovery read stays valid.
    const uint32_t v = info->FirmwareVersion;
    std::snprintf(row.Version, sizeof row.Version, "%u.%u.%u.%u", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  // The listing names the board with its revision; the device's own name stays as discovery
  // made it, so the prompt reads the same whether the device was picked from a listing or not.
  std::string product = entry.ProductString;
  if (product.empty() || product.back() != ')') product += std::string("(") + revision + ")";
  if (info->HealthState == TAMSEL_HEALTH_HEALTHY && (info->ChipGeneration == 5 || info->ChipGeneration == 6)) {
    uint32_t health = info->HealthState;
    if (TamselNicRefreshHealth(&info->ProductHandle, &health) == 0) info->HealthState = health;
  }
  std::snprintf(row.Product, sizeof row.Product, "%s", product.c_str());
  row.Type = "NIC";
  row.Operational = info->HealthState == TAMSEL_HEALTH_HEALTHY || info->HealthState == TAMSEL_HEALTH_DEGRADED;
  if (row.Operational) {
    std::snprintf(row.Mac, sizeof row.Mac, "%s", info->CurrentMac);
    row.Mode = info->HealthState == TAMSEL_HEALTH_DEGRADED ? "PCI(DEG)" : "PCI";
  } else {
    std::snprintf(row.Mac, sizeof row.Mac, "NA");
    std::snprintf(row.Version, sizeof row.Version, "%s",
                  info->HealthState == TAMSEL_HEALTH_NOT_OPERATIONAL ? "Card not in operational state"
                                                                     : "Card is in unknown state");
    row.Mode = "PCI";
  }
}

uint32_t ListJson() {
  JSON_NODE list = zclJsonNewObject("list-devices", "list-devices");
  uint32_t status = ZCL_STATUS_SUCCESS;
  for (uint32_t i = 0; i < zclGetDeviceCount() && status == ZCL_STATUS_SUCCESS; ++i) {
    NicDevice& entry = *zclGetDevice(i);
    if (!IsNicFamily(entry.DeviceFamily)) {
      PrintLine("%u)   Device not supported. Unknown device family", i + 1);
      continue;
    }
    ListRow row;
    BuildListRow(entry, row);
    char key[32];
    std::snprintf(key, sizeof key, "Adapter %u", i + 1);
    JSON_NODE adapter = zclJsonNewObject(key, key);
    const struct {
      const char* Key;
      const char* Value;
    } pairs[] = {{"BoardId(Rev)", row.Product}, {"MAC Address", row.Mac}, {"FwVersion", row.Version},
                 {"PCIAddr", row.Pci},          {"Type", row.Type},       {"Mode", row.Mode}};
    for (const auto& p : pairs)
      if (status == ZCL_STATUS_SUCCESS) status = zclJsonAddPair(&adapter, p.Key, p.Key, p.Value);
    if (status == ZCL_STATUS_SUCCESS) status = zclJsonAddNode(&list, &adapter);
    zclJsonFree(&adapter);
  }
  if (status == ZCL_STATUS_SUCCESS) status = zclJsonAddCollection(&list);
  zclJsonFree(&list);
  return status;
}

}  // namespace

// The wording follows the count: 5 devices give "between '1' to '5'", while 0, 1 and 2 have
// sentences of their own.
void zclPrintIndexRangeError(uint32_t count) {
  if (count == 0)
    PrintError("There are no devices discovered.");
  else if (count == 1)
    PrintError("Invalid index value specified. The valid index value is '1'");
  else if (count == 2)
    PrintError("Invalid index value specified. The valid index value should be '1' or '2'");
  else
    PrintError("Invalid index value specified. The valid index value should be between '1' to '%u'", count);
}

const ZCL_COMMAND* zclCommandTableFor(uint32_t deviceFamily, uint32_t interfaceType, uint32_t healthState) {
  // A device of no family of ours is never claimed, whatever its state: a later firmware update
  // must not be able to write into another maker's adapter.
  if (!IsNicFamily(deviceFamily)) return nullptr;
  // Tested before the interface type, so a controller that is down gets the short recovery table
  // whether it is reached over PCIe or a serial port.
  if (healthState == ZCL_HEALTH_NOT_OPERATIONAL) return gCommandsNotOperational;
  if (interfaceType == ZCL_INTERFACE_TYPE_SERIAL) return deviceFamily == DEVICE_FAMILY_ARDEN2 ? gCommandsSerial : nullptr;
  if (interfaceType != ZCL_INTERFACE_TYPE_PCIE) return nullptr;
  switch (deviceFamily) {
    case DEVICE_FAMILY_CALDER_PLUS: return gCommandsFamily1001;
    case DEVICE_FAMILY_BELMOT: return gCommandsFamily1002;
    case DEVICE_FAMILY_ARDEN: return gCommandsFamily1003;
    case DEVICE_FAMILY_ARDEN2: return gCommandsFamily1004;
    default: return nullptr;
  }
}

uint32_t zclLibraryStart() { return TamselInitializeLibrary(); }

void zclLibraryStop() { TamselShutdownLibrary(); }

// Discovers, then selects. Success does not promise a selected device: without a selector
// gPtrCurrentDevice is null, so callers must test it.
uint32_t zclInitializeDiscovery(CLI_ARGUMENTS* args) {
  if (!args) return ZCL_STATUS_INVALID_SYNTAX;
  uint32_t status = disciInitiateFullDiscovery(args);
  if (status != ZCL_STATUS_SUCCESS) return status;
  return SelectDevice(args);
}

uint32_t zclClaimAndSelect(CLI_ARGUMENTS* args) {
  if (!args) return ZCL_STATUS_INVALID_SYNTAX;
  zclReleaseDevices();
  if (uint32_t status = discClaimDiscoveredDevices()) return status;
  return SelectDevice(args);
}

// Refreshes the list without selecting; gPtrCurrentDevice is null afterwards.
uint32_t zclFullDiscovery(CLI_ARGUMENTS* args) { return args ? disciInitiateFullDiscovery(args) : ZCL_STATUS_INVALID_SYNTAX; }

uint32_t zclListDevices(bool json) {
  if (zclGetDeviceCount() == 0) {
    PrintError("There are no devices discovered.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  if (json) return ListJson();
  PrintLine("  %-18s %-18s %-12s %-14s %-6s %-6s", "   BoardId(Rev)", "MAC Address", "FwVersion", "PCIAddr", "Type",
            "Mode");
  for (uint32_t i = 0; i < zclGetDeviceCount(); ++i) {
    NicDevice& entry = *zclGetDevice(i);
    const uint32_t n = i + 1;
    if (!IsNicFamily(entry.DeviceFamily)) {
      PrintLine("  %u) Unsupported device. Device family unknown.", n);
      continue;
    }
    ListRow row;
    BuildListRow(entry, row);
    if (entry.PtrDeviceInfo->InterfaceType == ZCL_INTERFACE_TYPE_SERIAL)
      PrintLine("%3u) %-15s %-31s %-11s %-6s %-6s", n, row.Product, "NA", "NA", "  NIC", "  UART");
    else if (row.Operational)
      PrintLine("%3u) %-15s %-18s %-12s %-14s %-6s %s", n, row.Product, row.Mac, row.Version, row.Pci, "NIC", row.Mode);
    else
      PrintLine("%3u) %-15s %-31s %-11s %-6s %s", n, row.Product, row.Version, row.Pci, "  NIC", "  PCI");
  }
  PrintLine("%s", "");
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclListDevicesLegacy() {
  if (zclGetDeviceCount() == 0) {
    PrintError("There are no devices discovered.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  for (uint32_t i = 0; i < zclGetDeviceCount(); ++i) {
    const NicDevice& entry = *zclGetDevice(i);
    if (!IsNicFamily(entry.DeviceFamily)) continue;
    const TamselDeviceInfo* info = entry.PtrDeviceInfo;
    const uint32_t n = i + 1;
    uint32_t adapter = info->AdapterNumber, port = 1;
    const bool healthy = info->HealthState == TAMSEL_HEALTH_HEALTHY;
    if (healthy) {
      for (uint32_t j = 0; j < i; ++j) {
        const TamselDeviceInfo* before = zclGetDevice(j)->PtrDeviceInfo;
        if (!before || std::strcmp(before->SerialNumber, info->SerialNumber) != 0) continue;
        if (std::strcmp(before->SerialNumber, NIC_SERIAL_NONE) != 0)
          adapter = before->AdapterNumber;
        else
          port = info->Function;
        ++port;
      }
      // The name is the installed package's version text; the board name stands in without one.
      std::string name;
      if (niciNvmGetItemVersionString(info->ProductHandle, kPackageLogType, 0, 0, kPackageLogVersionKind, &name) != 0 ||
          name.empty())
        name = entry.ProductString;
      PrintLine("%-2u) %s (Adp#%u Port#%u)", n, name.c_str(), adapter, port);
      PrintLine("%4s %-25s : %s", " ", "Device Interface Name", info->InterfaceName);
    } else {
      gLegacyPortCounter = info->Device == 0 ? info->Function + 1u : gLegacyPortCounter + 1;
      const char* state = info->HealthState == TAMSEL_HEALTH_DEGRADED ? "Firmware is in degraded state"
                                                                       : "Controller not in operational state";
      PrintLine("%-2u) %s 0x%X (Adp#%u Port#%u) (%s)", n, "Device", info->DeviceId, adapter, gLegacyPortCounter,
                state);
      PrintLine("%4s %-25s : %s", " ", "Device Interface Name",
                info->InterfaceName[0] ? info->InterfaceName : "Not Available");
    }
    const char* mac = info->CurrentMac;
    if (!healthy && !mac[0]) mac = "Not Available";
    char pci[20];
    FormatPciAddress(info, pci, sizeof pci);
    PrintLine("%4s %-25s : %s", " ", "MAC Address", mac);
    PrintLine("%4s %-25s : %s", " ", "PCI Address", pci);
    PrintLine("%s", "");
  }
  return ZCL_STATUS_SUCCESS;
}

uint32_t zclListCommand(uint32_t wordCount, char** words, CLI_ARGUMENTS* args) {
  (void)words;
  const uint32_t runMode = wordCount >> 16;
  const uint32_t count = wordCount & 0xFFFF;
  if (runMode == RUN_MODE_BATCH) {
    PrintError("'list' command cannot be used with Batch mode.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  if (count > 1) {
    PrintError("Invalid argument(s) specified.");
    return ZCL_STATUS_INVALID_SYNTAX;
  }
  if (!args) return ZCL_STATUS_INVALID_SYNTAX;
  uint32_t status = disciInitiateFullDiscovery(args);
  gPtrCurrentDevice = nullptr;
  if (zclGetDeviceCount() == 0) {
    PrintError("There are no devices discovered.");
    PrintError("Unable to list the devices.");
    return status != ZCL_STATUS_SUCCESS ? status : ZCL_STATUS_INVALID_SYNTAX;
  }
  status = zclListDevices(gJsonEnabled);
  if (status != ZCL_STATUS_SUCCESS || runMode != RUN_MODE_INTERACTIVE) return status;
  uint32_t index = 0;
  PROMPT_DESCRIPTOR prompt{&index, "Enter the target index to connect with : ",
                           "Invalid value specified. Specify valid input.", 1, zclGetDeviceCount(), 0};
  status = zclPromptNumber(&prompt, true);
  if (status != ZCL_STATUS_SUCCESS) return status;  // end of input or a console that fails
  return Select(index - 1, index);
}
