// The helper-driver PCI scan: the driver's service and device, configuration access, BAR
// sizing and mapping, and qualifying and adding the functions found.
#include "tamsel_lib/hal/nic/device/pci_scan.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/platform/helper_driver.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/platform.h"

namespace {

constexpr uint32_t kSegments = 16, kBuses = 256, kDevices = 32, kFunctions = 8;
constexpr uint32_t kCommandMask = 0x7;
constexpr uint32_t kCommandMemoryAndMaster = 0x6;  // memory space and bus master on, I/O space off
constexpr uint32_t kFirstBar = 0x10, kBarSizingEnd = 0x18;
constexpr size_t kMappedBars = 4;

struct HelperState {
  bool Loaded = false;
  bool Touched = false;       // a scan asked for the driver in this process
  bool OwnService = false;    // this process installed the service
  uint64_t Handle = 0;
  // Buffers of the configuration requests, kept: a scan sends over a million of them.
  std::vector<uint8_t> In = std::vector<uint8_t>(32, 0);
  std::vector<uint8_t> Out = std::vector<uint8_t>(8, 0);
};

HelperState& Helper() {
  static HelperState state;
  return state;
}

void TraceSystemError(HelperDriver& driver, uint32_t error) {
  std::string text = driver.ErrorText(error);
  if (!text.empty()) text.pop_back();  // its line end
  if (!text.empty() && text.back() == '\r') text.pop_back();
  LibDebug("Error Code %u: %s", error, text.c_str());
}

// Removes a service this process installed (after a failed start or at unload).
void RemoveOwnService(HelperDriver& driver) {
  HelperState& h = Helper();
  if (!h.OwnService) return;
  driver.StopKernelService(HELPER_SERVICE_NAME);
  driver.DeleteKernelService(HELPER_SERVICE_NAME);
  h.OwnService = false;
}

void PutRequest(std::vector<uint8_t>& in, const uint32_t (&fields)[8]) {
  for (size_t i = 0; i < 8; ++i) LePut32(ByteSpan(in), i * 4, fields[i]);
}

uint32_t Control(uint32_t code, size_t outLength, uint32_t* returned) {
  HelperState& h = Helper();
  HelperDriver* driver = Platform().Helper;
  *returned = 0;
  if (!h.Loaded || !driver) return TAMSEL_STATUS_FAILED;
  h.Out.resize(outLength);
  return driver->DeviceControl(h.Handle, code, h.In, h.Out, *returned) == HELPER_OK ? 0 : TAMSEL_STATUS_FAILED;
}

}  // namespace

std::string niciHelperDriverFilePath() {
  std::string exe = Host().ExecutablePath();
  const size_t slash = exe.find_last_of("/\\");
  const char sep = slash == std::string::npos ? '/' : exe[slash];
  std::string folder = slash == std::string::npos ? std::string(".") + sep : exe.substr(0, slash + 1);
  return folder + "sdrv" + sep + "win" + sep + "pexd.sys";
}

bool niciHelperDriverLoaded() { return Helper().Loaded; }

uint32_t niciHelperDriverLoad() {
  HelperState& h = Helper();
  LibDebug("Please wait while loading the pexd driver...");
  if (h.Loaded) return 0;
  HelperDriver* driver = Platform().Helper;
  if (!driver) {
    LibDebug("Unable to initialize PexdDriver");
    return TAMSEL_STATUS_FAILED;
  }
  h.Touched = true;
  // A driver someone else runs is used as it is and left to its owner.
  uint64_t handle = 0;
  if (driver->OpenDevice(HELPER_DEVICE_PATH, handle) == HELPER_OK) {
    h.Handle = handle;
    h.Loaded = true;
    LibDebug("PexdDriver has been loaded.");
    return 0;
  }

  const std::string path = niciHelperDriverFilePath();
  LibDebug("Pexd Driver: '%s'", path.c_str());
  // Kernel code runs with every privilege: a file others could have replaced is never loaded.
  const std::string refusal = HostTrustedCodeFileRefusal(path.c_str());
  if (!refusal.empty()) {
    if (refusal.rfind("it cannot be found", 0) == 0) {
      LibDebug("Unable to locate the driver.");
      LibDebug("Unable to install PexdDriver");
      return TAMSEL_STATUS_FAILED;
    }
    LibText(nullptr, 1, "The helper driver '%s' is not loaded: %s.\n", path.c_str(), refusal.c_str());
    LibDebug("Unable to install PexdDriver");
    return TAMSEL_STATUS_HELPER_DRIVER_REFUSED;
  }

  const uint32_t created = driver->CreateKernelService(HELPER_SERVICE_NAME, HELPER_SERVICE_NAME, path);
  if (created == HELPER_OK) {
    h.OwnService = true;
  } else if (created != HELPER_SERVICE_EXISTS) {
    TraceSystemError(*driver, created);
    LibDebug("Unable to load the driver '%s'", HELPER_SERVICE_NAME);
    LibDebug("Unable to initialize PexdDriver");
    return TAMSEL_STATUS_FAILED;
  }
  const uint32_t started = driver->StartKernelService(HELPER_SERVICE_NAME);
  if (started != HELPER_OK && started != HELPER_SERVICE_ALREADY_RUNNING) {
    TraceSystemError(*driver, started);
    LibDebug("Unable to start driver");
    LibDebug("Unable to initialize PexdDriver");
    RemoveOwnService(*driver);
    return TAMSEL_STATUS_FAILED;
  }
  if (driver->OpenDevice(HELPER_DEVICE_PATH, handle) != HELPER_OK) {
    LibDebug("Unable to setup create file.");
    RemoveOwnService(*driver);
    return TAMSEL_STATUS_FAILED;
  }
  h.Handle = handle;
  h.Loaded = true;
  LibDebug("PexdDriver has been loaded.");
  return 0;
}

void niciHelperDriverUnload() {
  HelperState& h = Helper();
  if (!h.Touched) return;  // never asked for: the service manager is not touched at all
  LibDebug("Unloading the PexdDriver");
  HelperDriver* driver = Platform().Helper;
  if (driver && h.Loaded) driver->CloseDevice(h.Handle);
  h.Loaded = false;
  h.Handle = 0;
  if (driver) RemoveOwnService(*driver);
  h.Touched = false;
}

uint32_t niciHelperConfigRead(const TamselPciLocation& location, uint32_t offset, uint32_t* value) {
  if (!value) return TAMSEL_STATUS_FAILED;
  PutRequest(Helper().In, {location.Segment, location.Bus, location.Device, location.Function, offset, 0, 0, 4});
  uint32_t returned = 0;
  if (Control(HELPER_IOCTL_CONFIG_READ, 4, &returned) != 0 || returned != 4) return TAMSEL_STATUS_FAILED;
  *value = LeGet32(ConstByteSpan(Helper().Out), 0);
  return 0;
}

uint32_t niciHelperConfigWrite(const TamselPciLocation& location, uint32_t offset, uint32_t value) {
  HelperState& h = Helper();
  PutRequest(h.In, {location.Segment, location.Bus, location.Device, location.Function, offset, 0, 0, 4});
  h.Out.assign(4, 0);
  LePut32(ByteSpan(h.Out), 0, value);
  uint32_t returned = 0;
  HelperDriver* driver = Platform().Helper;
  if (!h.Loaded || !driver) return TAMSEL_STATUS_FAILED;
  if (driver->DeviceControl(h.Handle, HELPER_IOCTL_CONFIG_WRITE, h.In, h.Out, returned) != HELPER_OK || returned != 4)
    return TAMSEL_STATUS_FAILED;
  return 0;
}

uint32_t niciHelperMap(const TamselPciLocation& location, uint64_t physical, uint32_t length, uint64_t* mapped) {
  if (!mapped) return TAMSEL_STATUS_FAILED;
  *mapped = 0;
  PutRequest(Helper().In, {0, location.Bus, location.Device, location.Function, 0, static_cast<uint32_t>(physical >> 32),
                           static_cast<uint32_t>(physical), length});
  uint32_t returned = 0;
  const uint32_t status = Control(HELPER_IOCTL_MAP, 8, &returned);
  if (status != 0 || returned != 8) {
    LibDebug("Unable to get the memory map.");
    LibDebug("Status = %08x", status);
    LibDebug("Received bytes = %08x", returned);
    LibDebug("Sizeof PVOID = %08x", 8u);
    return TAMSEL_STATUS_FAILED;
  }
  *mapped = LeGet64(ConstByteSpan(Helper().Out), 0);
  LibDebug("Memory mapped successfully '%08x'.", static_cast<uint32_t>(*mapped));
  return 0;
}

void niciHelperUnmap(uint64_t mapped, uint32_t length) {
  HelperState& h = Helper();
  std::fill(h.In.begin(), h.In.end(), uint8_t{0});
  LePut64(ByteSpan(h.In), 16, mapped);
  LePut32(ByteSpan(h.In), 24, length);
  uint32_t returned = 0;
  Control(HELPER_IOCTL_UNMAP, 0, &returned);
}

uint32_t pcisiGetConfigurationSpace(const TamselPciLocation& location, uint8_t* PtrConfig256) {
  if (!PtrConfig256) return TAMSEL_STATUS_FAILED;
  std::memset(PtrConfig256, 0, TAMSEL_CONFIG_SPACE_BYTES);
  ByteSpan config(PtrConfig256, TAMSEL_CONFIG_SPACE_BYTES);
  for (uint32_t offset = 0; offset < TAMSEL_CONFIG_SPACE_BYTES; offset += 4) {
    uint32_t value = 0;
    if (niciHelperConfigRead(location, offset, &value) != 0) return TAMSEL_STATUS_FAILED;
    if (offset == 0 && value == 0xFFFFFFFF) return TAMSEL_STATUS_FAILED;
    LePut32(config, offset, value);
  }
  return 0;
}

uint32_t niciSizeAndMapBars(const TamselPciLocation& location, TamselBarEntry (&bars)[TAMSEL_BAR_COUNT]) {
  uint32_t offset = kFirstBar;
  for (size_t entry = 0; offset < kBarSizingEnd && entry < TAMSEL_BAR_COUNT; ++entry, offset += 4) {
    TamselBarEntry& bar = bars[entry];
    bar.Base = 0;
    bar.Mapped = 0;
    uint32_t value = 0;
    if (niciHelperConfigRead(location, offset, &value) != 0) {
      LibDebug("Unable to read the BAR register value.");
      return TAMSEL_STATUS_FAILED;
    }
    if (value == 0 || value == 0xFFFFFFFF) continue;
    bar.ConfigOffset = offset;
    const bool io = (value & 1) != 0;
    const uint32_t flagBits = io ? 0x3u : 0xFu;
    uint32_t mask = 0;
    if (niciHelperConfigWrite(location, offset, io ? 0xFFFFFFFCu : 0xFFFFFFF0u) != 0 ||
        niciHelperConfigRead(location, offset, &mask) != 0 || niciHelperConfigWrite(location, offset, value) != 0) {
      // The original value goes back even when sizing failed half way.
      niciHelperConfigWrite(location, offset, value);
      LibDebug("Unable to read the BAR register value.");
      return TAMSEL_STATUS_FAILED;
    }
    bar.Memory = io ? 0 : 1;
    bar.Size = ~(mask & ~flagBits) + 1;
    bar.Base = value & ~flagBits;
    if (!io && (value & 0x4)) {
      bar.Is64Bit = 1;
      uint32_t high = 0;
      if (niciHelperConfigRead(location, offset + 4, &high) != 0) {
        LibDebug("Unable to read the BAR register value.");
        return TAMSEL_STATUS_FAILED;
      }
      bar.Base |= uint64_t(high) << 32;
      offset += 4;
    }
  }
  for (size_t entry = 0; entry < kMappedBars; ++entry) {
    TamselBarEntry& bar = bars[entry];
    if (bar.Base == 0) continue;
    const uint32_t high = static_cast<uint32_t>(bar.Base >> 32), low = static_cast<uint32_t>(bar.Base);
    if (niciHelperMap(location, bar.Base & ~uint64_t{0xFFF}, bar.Size, &bar.Mapped) == 0)
      LibDebug("Mapping '%08x%08x' for BAR%zu (Success), bytes %x", high, low, entry, bar.Size);
    else
      LibDebug("Mapping '%08x%08x' for BAR%zu (Failed)", high, low, entry);
  }
  return 0;
}

namespace {

void UnmapBars(TamselDevice& device) {
  for (size_t i = 0; i < kMappedBars; ++i) {
    if (device.Bars[i].Mapped) niciHelperUnmap(device.Bars[i].Mapped, device.Bars[i].Size);
    device.Bars[i].Mapped = 0;
  }
}

// Adds a qualified function: 0, or a failure when its BAR0 cannot be had or adding failed.
uint32_t qrixiDiscoverNicAdapters(const TamselPciLocation& loc, const uint8_t* config) {
  auto device = std::make_unique<TamselDevice>();
  LibDebug("Found NIC Device PtrDevice:%p [%x:%x:%x]", static_cast<void*>(device.get()), loc.Bus, loc.Device,
           loc.Function);
  device->Access = TamselAccess::HelperScan;
  device->InterfaceType = TAMSEL_INTERFACE_TYPE_NIC;
  device->ProductFamily = TAMSEL_PRODUCT_FAMILY_NIC;
  device->HelperHandle = Helper().Handle;
  TamselDeviceInfo& info = device->Info;
  info.HealthState = TAMSEL_HEALTH_NOT_OPERATIONAL;
  info.ListSizeWhenAdded = TamselDeviceListCount();
  info.Segment = loc.Segment;
  info.Bus = loc.Bus;
  info.Device = loc.Device;
  info.Function = loc.Function;
  const ConstByteSpan cfg(config, TAMSEL_CONFIG_SPACE_BYTES);
  info.RevisionId = LeGet8(cfg, 0x08);
  info.VendorId = LeGet16(cfg, 0x00);
  info.DeviceId = info.DeviceIdCopy = LeGet16(cfg, 0x02);
  info.SubsystemVendorId = LeGet16(cfg, 0x2C);
  info.SubsystemId = LeGet16(cfg, 0x2E);
  std::memcpy(device->ConfigSpace, config, TAMSEL_CONFIG_SPACE_BYTES);
  device->ProgrammingInterface = LeGet8(cfg, 0x09);
  device->ClassCode = LeGet16(cfg, 0x0A);

  if (niciSizeAndMapBars(loc, device->Bars) != 0 || device->Bars[0].Mapped == 0) {
    LibDebug("Nic PCI Device '%x:%x:%x' not add failed BAR0 not avaialable", loc.Bus, loc.Device, loc.Function);
    UnmapBars(*device);
    return TAMSEL_STATUS_FAILED;
  }
  info.DiscoveryFlags = TAMSEL_DISC_FLAG_ADDED | TAMSEL_DISC_FLAG_INBAND_CAPABLE;
  TamselDevice* added = TamselDeviceListAdd(std::move(device));
  if (!added) return TAMSEL_STATUS_NIC_MALLOC_FAILURE;
  added->Info.FirstFunction = added->Info.Function == 0 ? 1 : 0;
  niciCompleteAddedDevice(added);
  return 0;
}

// Whether a function is one of the maker's NICs the scan adds, and adding it.
uint32_t niciQualifyDevice(const TamselPciLocation& loc) {
  uint8_t config[TAMSEL_CONFIG_SPACE_BYTES];
  if (pcisiGetConfigurationSpace(loc, config) != 0) {
    LibDebug("niciQualifyDevice : Get pcisiGetConfigurationSpace failed. Ignoring");
    return 2;
  }
  const ConstByteSpan cfg(config, sizeof config);
  const uint16_t vendor = LeGet16(cfg, 0), deviceId = LeGet16(cfg, 2);
  LibDebug("In NIC Qualify device [VID, DID] = [0x%X, 0x%X]", vendor, deviceId);
  if (vendor != TAMSEL_KRVN_VENDOR_ID) return 0;
  if (deviceId == TAMSEL_KRVN_GENERIC_NIC_DEVICE_ID) {
    LibDebug("Generic NIC device 0x%X (%x:%x:%x) ignored.", deviceId, loc.Bus, loc.Device, loc.Function);
    return 2;
  }
  if (!nicIsScanDeviceId(deviceId)) {
    LibDebug("Device 0x%X (%x:%x:%x) is not supported.", deviceId, loc.Bus, loc.Device, loc.Function);
    return 0;
  }
  const uint32_t status = qrixiDiscoverNicAdapters(loc, config);
  if (status != 0) LibDebug("niciAddDevices : Adding NIC device to global failed.");
  return status;
}

}  // namespace

uint32_t pcisScanForDevices() {
  if (niciHelperDriverLoad() != 0) return TAMSEL_STATUS_FAILED;
  for (uint32_t seg = 0; seg < kSegments; ++seg)
    for (uint32_t bus = 0; bus < kBuses; ++bus)
      for (uint32_t dev = 0; dev < kDevices; ++dev)
        for (uint32_t fn = 0; fn < kFunctions; ++fn) {
          const TamselPciLocation loc{static_cast<uint16_t>(bus), static_cast<uint16_t>(dev),
                                      static_cast<uint16_t>(fn), seg};
          uint32_t id = 0;
          if (niciHelperConfigRead(loc, 0, &id) != 0) {
            LibDebug("Unable to read the PCI slot.");
            continue;
          }
          const uint16_t vendor = static_cast<uint16_t>(id & 0xFFFF);
          if (id == 0xFFFFFFFF || (vendor != TAMSEL_KRVN_VENDOR_ID && vendor != TAMSEL_KRVN_BRIDGE_VENDOR_ID)) continue;
          uint32_t command = 0;
          if (niciHelperConfigRead(loc, 4, &command) != 0) {
            LibDebug("Unable to get the Bus Master State Value.");
            continue;
          }
          LibDebug("PCI config space dword at offset 0x04 is 0x%x", command);
          if ((command & kCommandMask) == kCommandMemoryAndMaster) {
            LibDebug("Device %x:%x:%x:%x enabled", seg, bus, dev, fn);
            niciQualifyDevice(loc);
          } else {
            LibDebug("Device %x:%x:%x:%x not enabled", seg, bus, dev, fn);
          }
        }
  return 0;
}

void niciReleaseScanMappings() {
  for (uint32_t h = 1; h <= TamselDeviceListCount(); ++h) {
    TamselDevice* device = TamselFindDevice(h);
    if (device && device->Access == TamselAccess::HelperScan) UnmapBars(*device);
  }
}
