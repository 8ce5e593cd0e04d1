// Device installation services, registry, network stack, helper driver and serial ports of the
// simulated host, answered from the adapters' functions.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/sim_ids.h"
#include "sim/sim_internal.h"

namespace sim {
namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 0x7F can be. Registry names, GUIDs and instance ids go through this, since
// Windows compares them without regard to case.
std::string Lower(std::string s) {
  for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool SameText(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// Calls f(adapter, function) for every function of the host, in adapter order.
template <typename F>
void EachFunction(SimHost& host, F f) {
  for (auto& a : host.State().Adapters)
    for (auto& fn : a.Functions) f(a, fn);
}

class SimDevices : public DeviceInstallServices {
 public:
  explicit SimDevices(SimHost& host) : host_(host) {}

  uint32_t Load() override {
    host_.ChargeCall();
    return host_.State().Settings.DeviceServicesAvailable ? DEVICES_OK : DEVICES_NOT_AVAILABLE;
  }

  uint32_t EnumeratePresent(const std::string& classGuid, std::vector<DeviceNode>& out) override {
    out.clear();
    host_.ChargeCall();
    SimCall call(host_);  // a new look at the host: what other processes changed is seen
    if (!call.Ok()) return DEVICES_NOT_AVAILABLE;
    if (!host_.State().Settings.DeviceServicesAvailable) return DEVICES_NOT_AVAILABLE;
    // Every simulated function is a network adapter on the PCI bus.
    if (!classGuid.empty() && !SameText(classGuid, NETWORK_ADAPTER_CLASS_GUID)) return DEVICES_OK;
    EachFunction(host_, [&](SimAdapter& a, SimFunction& f) {
      DeviceNode n;
      n.ClassGuid = NETWORK_ADAPTER_CLASS_GUID;
      n.InstanceId = SimInstanceId(a, f);
      n.Description = f.Description;
      n.FriendlyName = f.InstanceName;
      n.DriverKey = f.DriverKey;
      n.Service = f.Service;
      n.LegacyBusType = LEGACY_BUS_TYPE_PCI;
      n.BusTypeGuid = PCI_BUS_TYPE_GUID;
      // The low byte is the bus and the next byte the low eight bits of the segment: segment 1,
      // bus 0x3B gives 0x13B.
      n.BusNumber = uint32_t(f.Segment & 0xFF) << 8 | f.Bus;
      // For a PCI device Windows reports the address with the device number in the high 16 bits
      // and the function in the low 16: device 2, function 1 gives 0x20001.
      n.Address = uint32_t(f.Device) << 16 | f.Function;
      char loc[64];
      snprintf(loc, sizeof loc, "PCI bus %u, device %u, function %u", f.Bus, f.Device, f.Function);
      n.LocationText = loc;
      n.Enabled = f.Enabled;
      out.push_back(std::move(n));
    });
    return DEVICES_OK;
  }

  // Walks the functions until one has the wanted instance id and sets its Enabled flag; a change
  // other than Enable counts as a disable. scope has no influence here, and no change asks for a
  // restart.
  uint32_t ChangeState(const std::string& instanceId, DeviceStateChange change, DeviceChangeScope scope,
                       bool& restartNeeded) override {
    restartNeeded = false;
    host_.ChargeCall();
    SimCall call(host_);
    if (!call.Ok()) return DEVICES_CHANGE_FAILED;
    for (auto& a : host_.State().Adapters)
      for (auto& f : a.Functions)
        if (SameText(SimInstanceId(a, f), instanceId)) {
          f.Enabled = change == DeviceStateChange::Enable;
          // The adapter is marked before End(), whose result decides the answer: if ending the
          // call fails, the caller gets DEVICES_CHANGE_FAILED although the flag was already set
          // above.
          host_.MarkAdapter(a);
          return call.End() == SIM_OK ? DEVICES_OK : DEVICES_CHANGE_FAILED;
        }
    return DEVICES_NOT_FOUND;
  }

 private:
  SimHost& host_;
};

// The registry is made from the functions on each read:
//   SYSTEM\CurrentControlSet\Control\Class\<driver key>: Characteristics, NetCfgInstanceId, DriverDesc
//   SYSTEM\CurrentControlSet\Services\<service>: ImagePath ("\SystemRoot\System32\drivers\<service>.sys",
//     the maker's driver file for its own service)
class SimRegistry : public RegistryAccess {
 public:
  explicit SimRegistry(SimHost& host) : host_(host) {}

  uint32_t ReadValue(const std::string& keyPath, const std::string& valueName, RegistryValue& out) override {
    host_.ChargeCall();
    const Tree& tree = Current();
    auto k = tree.find(Lower(keyPath));
    if (k == tree.end()) return REGISTRY_NOT_FOUND;
    auto v = k->second.find(Lower(valueName));
    if (v == k->second.end()) return REGISTRY_NOT_FOUND;
    out = v->second;
    return REGISTRY_OK;
  }

  uint32_t WriteDword(const std::string& keyPath, const std::string& valueName, uint32_t value) override {
    return REGISTRY_ACCESS_DENIED;
  }

  // Finds subkeys by prefix, since the tree holds only full paths. Asking for
  // SYSTEM\CurrentControlSet cuts each path after its next part and gives "control" and "services"
  // once each, in lower case. A key with nothing below it gives REGISTRY_NOT_FOUND, even when it
  // has values.
  uint32_t EnumerateSubkeys(const std::string& keyPath, std::vector<std::string>& out) override {
    out.clear();
    // The closing backslash keeps the key itself, and longer names with the same start such as
    // ClassX for Class, from matching.
    std::string prefix = Lower(keyPath) + "\\";
    bool any = false;
    for (const auto& [path, values] : Current()) {
      (void)values;
      if (path.rfind(prefix, 0) != 0) continue;
      any = true;
      std::string rest = path.substr(prefix.size());
      rest = rest.substr(0, rest.find('\\'));
      if (std::find(out.begin(), out.end(), rest) == out.end()) out.push_back(rest);
    }
    return any ? REGISTRY_OK : REGISTRY_NOT_FOUND;
  }

 private:
  using Tree = std::map<std::string, std::map<std::string, RegistryValue>>;
  // The tree is rebuilt only after the host's adapters changed.
  const Tree& Current() {
    // built_ is needed besides the counter: builtAt_ starts at 0, and a host whose counter is also
    // 0 would otherwise be answered from an empty tree.
    if (!built_ || builtAt_ != host_.Changes()) {
      tree_ = Build();
      builtAt_ = host_.Changes();
      built_ = true;
    }
    return tree_;
  }
  Tree Build() {
    Tree t;
    auto text = [](RegistryValueType type, std::string s) {
      RegistryValue v;
      v.Type = type;
      v.Text = std::move(s);
      return v;
    };
    EachFunction(host_, [&](SimAdapter& a, SimFunction& f) {
      auto& cls = t[Lower("SYSTEM\\CurrentControlSet\\Control\\Class\\" + f.DriverKey)];
      RegistryValue ch;
      ch.Type = RegistryValueType::Dword;
      ch.Number = f.Characteristics;
      // Value names must be written in lower case here; one with a capital would never be found,
      // as ReadValue lowers the name it is asked for.
      cls["characteristics"] = ch;
      if (!f.NetCfgInstanceId.empty()) cls["netcfginstanceid"] = text(RegistryValueType::String, f.NetCfgInstanceId);
      cls["driverdesc"] = text(RegistryValueType::String, f.Description);
      auto& svc = t[Lower("SYSTEM\\CurrentControlSet\\Services\\" + f.Service)];
      std::string image = f.Service == MAKER_DRIVER_SERVICE ? MAKER_DRIVER_IMAGE_PATH
                                                            : "\\SystemRoot\\System32\\drivers\\" + f.Service + ".sys";
      svc["imagepath"] = text(RegistryValueType::ExpandString, image);
    });
    return t;
  }
  SimHost& host_;
  Tree tree_;
  uint64_t builtAt_ = 0;
  bool built_ = false;
};

// A handle is an encoded position in the adapter list, so opening a device stores nothing here and
// closing it has nothing to release. OpenAdapterDevice makes the handle and Resolve turns it back
// for QueryOid.
class SimNetwork : public NetworkStack {
 public:
  explicit SimNetwork(SimHost& host) : host_(host) {}

  uint32_t OpenAdapterDevice(const std::string& devicePath, uint64_t& handle) override {
    host_.ChargeCall();
    const std::string prefix = "\\\\.\\Global\\";
    if (devicePath.rfind(prefix, 0) != 0) return NETWORK_FILE_NOT_FOUND;
    std::string guid = devicePath.substr(prefix.size());
    auto& adapters = host_.State().Adapters;
    for (size_t ai = 0; ai < adapters.size(); ++ai)
      for (size_t fi = 0; fi < adapters[ai].Functions.size(); ++fi) {
        const SimFunction& f = adapters[ai].Functions[fi];
        if (SameText(f.NetCfgInstanceId, guid) && f.DriverLoaded && f.Enabled) {
          // The adapter index sits above the low 16 bits and the function index in them, plus one
          // so that no valid handle is 0: adapter 2, function 1 gives 0x20002.
          handle = (uint64_t(ai) << 16 | fi) + 1;
          return NETWORK_OK;
        }
      }
    return NETWORK_FILE_NOT_FOUND;
  }

  uint32_t QueryOid(uint64_t handle, uint32_t oid, std::vector<uint8_t>& out) override {
    out.clear();
    host_.ChargeCall();
    const SimFunction* f = Resolve(handle);
    if (!f) return NETWORK_INVALID_HANDLE;
    if (oid == OID_802_3_CURRENT_ADDRESS) out.assign(f->Mac, f->Mac + 6);
    else if (oid == OID_802_3_PERMANENT_ADDRESS) out.assign(f->PermanentMac, f->PermanentMac + 6);
    else return NETWORK_NOT_SUPPORTED;
    return NETWORK_OK;
  }

  void CloseAdapterDevice(uint64_t handle) override {}

  uint32_t ListAdapterAddresses(std::vector<HostAdapterAddress>& out) override {
    out.clear();
    host_.ChargeCall();
    EachFunction(host_, [&](SimAdapter& a, SimFunction& f) {
      // This return ends the lambda for one function, not the loop. Disabled functions are left
      // out, while an enabled one without a driver stays listed as down.
      if (!f.Enabled) return;
      HostAdapterAddress h;
      h.AdapterName = f.NetCfgInstanceId;
      h.Description = f.Description;
      h.FriendlyName = f.InterfaceName;
      h.PhysicalAddress.assign(f.Mac, f.Mac + 6);
      // A link state of 2 counts as up, but only with the driver loaded. The state comes from the
      // port's row, so functions on one port share it.
      bool up = a.Ports().Get(f.Port, PORT_LINK_STATE) == 2 && f.DriverLoaded;
      h.OperStatus = up ? ADAPTER_OPER_UP : ADAPTER_OPER_DOWN;
      out.push_back(std::move(h));
    });
    return NETWORK_OK;
  }

 private:
  // Undoes the encoding of OpenAdapterDevice: 0x20002 minus one is 0x20001, which is adapter 2,
  // function 1. Both indexes are checked against the present lists, which may be shorter than when
  // the handle was made. Gives null for a bad handle; the pointer belongs to the host's state.
  const SimFunction* Resolve(uint64_t handle) {
    if (handle == 0) return nullptr;
    uint64_t v = handle - 1;
    size_t ai = size_t(v >> 16), fi = size_t(v & 0xFFFF);
    auto& adapters = host_.State().Adapters;
    if (ai >= adapters.size() || fi >= adapters[ai].Functions.size()) return nullptr;
    return &adapters[ai].Functions[fi];
  }
  SimHost& host_;
};

// The helper driver: a service table kept for the process, and a device that answers PCI
// configuration requests from the adapters' identities. BAR sizing follows PCI rules for BAR0
// (a 64-bit memory BAR of 1 MiB). Mapping a range hands out zeroed process memory.
class SimHelper : public HelperDriver {
 public:
  explicit SimHelper(SimHost& host) : host_(host) {}

  uint32_t CreateKernelService(const std::string& name, const std::string& displayName,
                               const std::string& driverFile) override {
    if (services_.count(name)) return HELPER_SERVICE_EXISTS;
    services_[name] = false;
    return HELPER_OK;
  }
  uint32_t StartService(const std::string& name) override {
    auto it = services_.find(name);
    if (it == services_.end()) return HELPER_SERVICE_DOES_NOT_EXIST;
    if (it->second) return HELPER_SERVICE_ALREADY_RUNNING;
    it->second = true;
    return HELPER_OK;
  }
  uint32_t StopService(const std::string& name) override {
    auto it = services_.find(name);
    if (it == services_.end()) return HELPER_SERVICE_DOES_NOT_EXIST;
    if (!it->second) return HELPER_SERVICE_NOT_ACTIVE;
    it->second = false;
    return HELPER_OK;
  }
  uint32_t DeleteService(const std::string& name) override {
    return services_.erase(name) ? HELPER_OK : HELPER_SERVICE_DOES_NOT_EXIST;
  }
  std::string ErrorText(uint32_t error) override {
    switch (error) {
      case HELPER_OK: return "The operation completed successfully.\r\n";
      case HELPER_FILE_NOT_FOUND: return "The system cannot find the file specified.\r\n";
      case HELPER_ACCESS_DENIED: return "Access is denied.\r\n";
      case HELPER_SERVICE_ALREADY_RUNNING: return "An instance of the service is already running.\r\n";
      case HELPER_SERVICE_DOES_NOT_EXIST: return "The specified service does not exist as an installed service.\r\n";
      default: return "Unknown error.\r\n";
    }
  }

  // The device exists only while the helper's service is running, so the service must be created
  // and started first. Every open gives the same handle.
  uint32_t OpenDevice(const std::string& path, uint64_t& handle) override {
    auto it = services_.find(HELPER_SERVICE_NAME);
    if (path != HELPER_DEVICE_PATH || it == services_.end() || !it->second) return HELPER_FILE_NOT_FOUND;
    handle = kHandle;
    return HELPER_OK;
  }
  void CloseDevice(uint64_t handle) override {}

  // Requests carry 32-bit fields at offsets 0, 4, 8, 12 and 16 for segment, bus, device, function
  // and register. Unmapping reads a 64-bit address at 16 instead, and mapping a length at 28. The
  // caller must size out beforehand, as it is not resized here.
  uint32_t DeviceControl(uint64_t handle, uint32_t code, const std::vector<uint8_t>& in, std::vector<uint8_t>& out,
                         uint32_t& returned) override {
    returned = 0;
    host_.ChargeCall();
    if (handle != kHandle) return HELPER_INVALID_HANDLE;
    // The farthest field read is the four-byte length at offset 28, so 32 bytes cover every
    // request below.
    if (in.size() < 32) return HELPER_GEN_FAILURE;
    uint32_t seg = Get32(in, 0), bus = Get32(in, 4), dev = Get32(in, 8), fn = Get32(in, 12), reg = Get32(in, 16);
    switch (code) {
      case HELPER_IOCTL_CONFIG_READ: {
        if (out.size() < 4) return HELPER_GEN_FAILURE;
        Put32(out, 0, ConfigRead(seg, bus, dev, fn, reg));
        returned = 4;
        return HELPER_OK;
      }
      case HELPER_IOCTL_CONFIG_WRITE: {
        if (out.size() < 4) return HELPER_GEN_FAILURE;
        // The value to write arrives in out. Writing all ones to BAR0 (0x10) or its upper half
        // (0x14) is how PCI software asks for the size, and ConfigRead then answers with the size
        // mask. Writing an ordinary address, such as 0xFE000000, ends this. Other registers accept
        // the write without effect.
        if (reg == 0x10 || reg == 0x14) barSizing_[Key(seg, bus, dev, fn, reg)] = Get32(out, 0) >= 0xFFFFFFF0u;
        returned = 4;
        return HELPER_OK;
      }
      case HELPER_IOCTL_MAP: {
        uint32_t length = Get32(in, 28);
        if (out.size() < 8 || length == 0 || length > 0x1000000) return HELPER_GEN_FAILURE;
        auto mem = std::make_unique<uint8_t[]>(length);
        std::fill_n(mem.get(), length, 0);
        // The address must be taken before the move, which leaves mem empty. mapped_ owns the
        // memory until it is unmapped or this object goes away.
        uint64_t address = reinterpret_cast<uintptr_t>(mem.get());
        mapped_[address] = std::move(mem);
        Put64(out, 0, address);
        returned = 8;
        return HELPER_OK;
      }
      case HELPER_IOCTL_UNMAP:
        mapped_.erase(Get64(in, 16));
        return HELPER_OK;
      default: return HELPER_GEN_FAILURE;
    }
  }

 private:
  static constexpr uint64_t kHandle = 0x5E1;
  // Packs the location so that each register of a function has its own sizing flag: segment 0, bus
  // 3, device 0, function 1, register 0x10 gives 0x0000030001000010.
  static uint64_t Key(uint32_t seg, uint32_t bus, uint32_t dev, uint32_t fn, uint32_t reg) {
    return uint64_t(seg & 0xFFFF) << 48 | uint64_t(bus & 0xFF) << 40 | uint64_t(dev & 0xFF) << 32 |
           uint64_t(fn & 0xFF) << 24 | (reg & 0xFFF);
  }
  uint32_t ConfigRead(uint32_t seg, uint32_t bus, uint32_t dev, uint32_t fn, uint32_t reg) {
    for (auto& a : host_.State().Adapters)
      for (auto& f : a.Functions)
        if (f.Segment == seg && f.Bus == bus && f.Device == dev && f.Function == fn) {
          auto s = barSizing_.find(Key(seg, bus, dev, fn, reg));
          // The size is the two's complement of the mask without its low flag bits: 0xFFF00000
          // gives 0x100000, 1 MiB. The low 0xC marks a prefetchable 64-bit memory BAR, and the
          // upper half reads as all ones.
          if (s != barSizing_.end() && s->second) return reg == 0x10 ? 0xFFF0000Cu : 0xFFFFFFFFu;
          return SimPciConfigRead(a, f, reg);
        }
    // A PCI read of an absent function gives all ones, which scanning code takes as no device.
    return 0xFFFFFFFF;
  }
  SimHost& host_;
  std::map<std::string, bool> services_;  // name -> running
  std::map<uint64_t, bool> barSizing_;
  std::map<uint64_t, std::unique_ptr<uint8_t[]>> mapped_;
};

// No serial ports on the simulated host yet.
class SimSerial : public SerialPorts {
 public:
  explicit SimSerial(SimHost& host) {}
  uint32_t ListPorts(std::vector<std::string>& names) override {
    names.clear();
    return SERIAL_OK;
  }
  uint32_t Open(const std::string& name, uint64_t& handle) override { return SERIAL_NOT_FOUND; }
  uint32_t Configure(uint64_t, const SerialPortSettings&) override { return SERIAL_INVALID_HANDLE; }
  uint32_t Purge(uint64_t) override { return SERIAL_INVALID_HANDLE; }
  uint32_t Flush(uint64_t) override { return SERIAL_INVALID_HANDLE; }
  uint32_t Write(uint64_t, const uint8_t*, size_t, size_t& written) override {
    written = 0;
    return SERIAL_INVALID_HANDLE;
  }
  uint32_t Read(uint64_t, uint8_t*, size_t, size_t& got) override {
    got = 0;
    return SERIAL_INVALID_HANDLE;
  }
  uint32_t Close(uint64_t) override { return SERIAL_INVALID_HANDLE; }
};

// Time is the host's virtual clock; everything else is the Linux host.
class SimClockHost : public LinuxForwardingHost {
 public:
  explicit SimClockHost(SimHost& host) : host_(host) {}
  // Whole milliseconds of virtual time on top of the start value: 2500 virtual microseconds give
  // 1000002.
  uint64_t TickMs() override { return kStartMs + host_.VirtualMicros() / 1000; }
  // Moves the virtual clock instead of waiting. The widening comes before the multiplication,
  // because from 4294968 ms on the product no longer fits 32 bits.
  void SleepMs(uint32_t ms) override { host_.AdvanceMicros(uint64_t(ms) * 1000); }

 private:
  static constexpr uint64_t kStartMs = 1000000;
  SimHost& host_;
};

}  // namespace

// The factories hand ownership to the caller. Apart from the serial ports, the objects keep a
// reference to host, so it must outlive them.
std::unique_ptr<DeviceInstallServices> MakeSimDevices(SimHost& host) { return std::make_unique<SimDevices>(host); }
std::unique_ptr<RegistryAccess> MakeSimRegistry(SimHost& host) { return std::make_unique<SimRegistry>(host); }
std::unique_ptr<NetworkStack> MakeSimNetwork(SimHost& host) { return std::make_unique<SimNetwork>(host); }
std::unique_ptr<HelperDriver> MakeSimHelper(SimHost& host) { return std::make_unique<SimHelper>(host); }
std::unique_ptr<SerialPorts> MakeSimSerial(SimHost& host) { return std::make_unique<SimSerial>(host); }
std::unique_ptr<HostServices> MakeSimClockHost(SimHost& host) { return std::make_unique<SimClockHost>(host); }

}  // namespace sim
