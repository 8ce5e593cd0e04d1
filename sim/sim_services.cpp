// Device installation services, registry, network stack, helper driver and serial ports of the
// simulated host, answered from the adapters' functions.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/sim_ids.h"
#include "sim/sim_internal.h"
#include "tamsel_lib/platform/serial_termios.h"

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

  // Only the LatencyTimer of a USB serial bridge can be written.
  uint32_t WriteDword(const std::string& keyPath, const std::string& valueName, uint32_t value) override {
    host_.ChargeCall();
    if (Lower(valueName) != "latencytimer") return REGISTRY_ACCESS_DENIED;
    SimCall call(host_);
    if (!call.Ok()) return REGISTRY_ACCESS_DENIED;
    for (auto& a : host_.State().Adapters)
      if (a.SerialLatency != 0 && Lower(keyPath) == Lower(BridgeKey(a))) {
        a.SerialLatency = value;
        host_.MarkAdapter(a);
        return call.End() == SIM_OK ? REGISTRY_OK : REGISTRY_ACCESS_DENIED;
      }
    return REGISTRY_NOT_FOUND;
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
  // SYSTEM\CurrentControlSet\Enum\FTDIBUS\<bridge>\0000\Device Parameters of a serial adapter.
  static std::string BridgeKey(const SimAdapter& a) {
    return "SYSTEM\\CurrentControlSet\\Enum\\FTDIBUS\\KRVN+" + a.Name + "A\\0000\\Device Parameters";
  }
  // The tree is rebuilt only after the host's adapters changed.
  const Tree& Current() {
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
    for (const auto& a : host_.State().Adapters) {
      if (a.SerialPort.empty() || a.SerialLatency == 0) continue;
      auto& bridge = t[Lower(BridgeKey(a))];
      bridge["portname"] = text(RegistryValueType::String, a.SerialPort);
      if (a.SerialLatency != 0xFFFFFFFF) {
        RegistryValue latency;
        latency.Type = RegistryValueType::Dword;
        latency.Number = a.SerialLatency;
        bridge["latencytimer"] = latency;
      }
    }
    EachFunction(host_, [&](SimAdapter& a, SimFunction& f) {
      auto& cls = t[Lower("SYSTEM\\CurrentControlSet\\Control\\Class\\" + f.DriverKey)];
      RegistryValue ch;
      ch.Type = RegistryValueType::Dword;
      ch.Number = f.Characteristics;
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
    if (oid == NDIS_OID_CURRENT_ADDRESS) out.assign(f->Mac, f->Mac + 6);
    else if (oid == NDIS_OID_PERMANENT_ADDRESS) out.assign(f->PermanentMac, f->PermanentMac + 6);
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

// The helper driver: a service table kept for the process (a service someone else installed
// is added by calling CreateKernelService before the program does), and a device that answers
// PCI configuration requests from the adapters' identities. Configuration dwords and BARs can be
// changed per function in the adapter table "pci" (row = function index): "cfg_0x<offset>" sets
// a dword, "size_0x<offset>" the size of the BAR at that offset. By default BAR0 is a 64-bit
// memory BAR of 1 MiB. A function that is not enabled has its command register cleared.
// Mapping a range hands out zeroed process memory.
//
// Faults (by driver method name, adapter "*" unless the event belongs to a function):
//   PexdCreateService / PexdStartService / PexdStopService / PexdDeleteService / PexdOpenDevice:
//     action transport status=<system error> makes the call fail with that error;
//   PexdConfigRead (adapter, request=<offset> optional): transport fails the read, opaque makes
//     it read opaque0 (e.g. 0xFFFFFFFF);
//   PexdMap (adapter): transport fails the mapping.
// A fault whose n is never reached only counts: its seen counter tells how often the call ran.
class SimHelper : public HelperDriver {
 public:
  explicit SimHelper(SimHost& host) : host_(host) {}

  uint32_t CreateKernelService(const std::string& name, const std::string& displayName,
                               const std::string& driverFile) override {
    if (uint32_t st = HostFault("PexdCreateService")) return st;
    if (services_.count(name)) return HELPER_SERVICE_EXISTS;
    services_[name] = false;
    return HELPER_OK;
  }
  uint32_t StartKernelService(const std::string& name) override {
    if (uint32_t st = HostFault("PexdStartService")) return st;
    auto it = services_.find(name);
    if (it == services_.end()) return HELPER_SERVICE_DOES_NOT_EXIST;
    if (it->second) return HELPER_SERVICE_ALREADY_RUNNING;
    it->second = true;
    return HELPER_OK;
  }
  uint32_t StopKernelService(const std::string& name) override {
    if (uint32_t st = HostFault("PexdStopService")) return st;
    auto it = services_.find(name);
    if (it == services_.end()) return HELPER_SERVICE_DOES_NOT_EXIST;
    if (!it->second) return HELPER_SERVICE_NOT_ACTIVE;
    it->second = false;
    return HELPER_OK;
  }
  uint32_t DeleteKernelService(const std::string& name) override {
    if (uint32_t st = HostFault("PexdDeleteService")) return st;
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

  uint32_t OpenDevice(const std::string& path, uint64_t& handle) override {
    if (uint32_t st = HostFault("PexdOpenDevice")) return st;
    auto it = services_.find(HELPER_SERVICE_NAME);
    if (path != HELPER_DEVICE_PATH || it == services_.end() || !it->second) return HELPER_FILE_NOT_FOUND;
    handle = kHandle;
    open_ = true;
    return HELPER_OK;
  }
  void CloseDevice(uint64_t handle) override {
    if (handle == kHandle) open_ = false;
  }

  uint32_t DeviceControl(uint64_t handle, uint32_t code, const std::vector<uint8_t>& in, std::vector<uint8_t>& out,
                         uint32_t& returned) override {
    returned = 0;
    host_.ChargeCall();
    if (handle != kHandle || !open_) return HELPER_INVALID_HANDLE;
    if (in.size() < 32) return HELPER_GEN_FAILURE;
    const uint32_t seg = Get32(in, 0), bus = Get32(in, 4), dev = Get32(in, 8), fn = Get32(in, 12),
                   reg = Get32(in, 16);
    switch (code) {
      case HELPER_IOCTL_CONFIG_READ: {
        if (out.size() < 4 || reg > 0xFFC) return HELPER_GEN_FAILURE;
        uint32_t value = 0;
        if (uint32_t st = ConfigRead(seg, bus, dev, fn, reg, value)) return st;
        Put32(out, 0, value);
        returned = 4;
        return HELPER_OK;
      }
      case HELPER_IOCTL_CONFIG_WRITE: {
        if (out.size() < 4 || reg > 0xFFC) return HELPER_GEN_FAILURE;
        Located at = Locate(seg, bus, dev, fn);
        // Writes to absent functions vanish, as on a real bus; only BAR sizing is modelled.
        if (at.Adapter && reg >= 0x10 && reg < 0x28) {
          const uint32_t v = Get32(out, 0);
          sizing_[Key(seg, bus, dev, fn, reg)] = v == 0xFFFFFFFFu || v == 0xFFFFFFF0u || v == 0xFFFFFFFCu;
        }
        returned = 4;
        return HELPER_OK;
      }
      case HELPER_IOCTL_MAP: {
        const uint32_t length = Get32(in, 28);
        if (out.size() < 8 || length == 0 || length > 0x1000000) return HELPER_GEN_FAILURE;
        Located at = Locate(0, bus, dev, fn);
        if (at.Adapter && Fault(*at.Adapter, "PexdMap", FAULT_ANY_REQUEST, nullptr)) return HELPER_GEN_FAILURE;
        auto mem = std::make_unique<uint8_t[]>(length);
        std::fill_n(mem.get(), length, 0);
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
  struct Located {
    SimAdapter* Adapter = nullptr;
    size_t Index = 0;
  };
  static uint64_t Key(uint32_t seg, uint32_t bus, uint32_t dev, uint32_t fn, uint32_t reg) {
    return uint64_t(seg & 0xFFFF) << 48 | uint64_t(bus & 0xFF) << 40 | uint64_t(dev & 0xFF) << 32 |
           uint64_t(fn & 0xFF) << 24 | (reg & 0xFFF);
  }
  // A full scan reads every location of 16 segments: the functions are looked up in an index
  // rebuilt only when the host changed, so a read of an empty slot costs one hash look-up.
  Located Locate(uint32_t seg, uint32_t bus, uint32_t dev, uint32_t fn) {
    if (!indexed_ || indexedAt_ != host_.Changes() || indexedAdapters_ != host_.State().Adapters.size()) {
      index_.clear();
      auto& adapters = host_.State().Adapters;
      for (size_t ai = 0; ai < adapters.size(); ++ai)
        for (size_t fi = 0; fi < adapters[ai].Functions.size(); ++fi) {
          const SimFunction& f = adapters[ai].Functions[fi];
          index_.emplace(Key(f.Segment, f.Bus, f.Device, f.Function, 0), std::make_pair(ai, fi));
        }
      indexed_ = true;
      indexedAt_ = host_.Changes();
      indexedAdapters_ = adapters.size();
    }
    if (seg > 0xFFFF || bus > 0xFF || dev > 0xFF || fn > 0xFF) return {};
    auto it = index_.find(Key(seg, bus, dev, fn, 0));
    if (it == index_.end()) return {};
    return {&host_.State().Adapters[it->second.first], it->second.second};
  }
  static std::string Column(const char* prefix, uint32_t reg) {
    char name[24];
    snprintf(name, sizeof name, "%s_0x%x", prefix, reg);
    return name;
  }
  // The dword as the function holds it (before any sizing write).
  uint32_t Plain(SimAdapter& a, size_t fi, uint32_t reg) {
    const SimFunction& f = a.Functions[fi];
    auto t = a.Tables.find("pci");
    if (t != a.Tables.end() && fi < t->second.Rows.size()) {
      auto c = t->second.Rows[fi].find(Column("cfg", reg));
      if (c != t->second.Rows[fi].end()) return uint32_t(c->second);
    }
    if (reg == 0x04 && !f.Enabled) return 0x00100000;
    return SimPciConfigRead(a, f, reg);
  }
  uint64_t BarSize(SimAdapter& a, size_t fi, uint32_t reg) {
    auto t = a.Tables.find("pci");
    if (t != a.Tables.end() && fi < t->second.Rows.size()) {
      auto c = t->second.Rows[fi].find(Column("size", reg));
      if (c != t->second.Rows[fi].end()) return c->second;
    }
    return reg == 0x10 ? 0x100000 : 0;
  }
  // What a BAR reads after all ones were written to it: the size mask with the flag bits kept.
  uint32_t SizeMask(SimAdapter& a, size_t fi, uint32_t reg) {
    const uint32_t value = Plain(a, fi, reg);
    if (reg > 0x10) {
      const uint32_t below = Plain(a, fi, reg - 4);
      if ((below & 0x7) == 0x4) {  // the high half of a 64-bit memory BAR
        const uint64_t size = BarSize(a, fi, reg - 4);
        return size ? uint32_t(~(size - 1) >> 32) : 0;
      }
    }
    if (value == 0) return 0;  // not implemented
    const uint64_t size = BarSize(a, fi, reg);
    if (size == 0) return 0;
    const uint32_t flags = (value & 1) ? (value & 0x3) : (value & 0xF);
    return (uint32_t(~(size - 1)) & ((value & 1) ? ~0x3u : ~0xFu)) | flags;
  }
  uint32_t ConfigRead(uint32_t seg, uint32_t bus, uint32_t dev, uint32_t fn, uint32_t reg, uint32_t& value) {
    Located at = Locate(seg, bus, dev, fn);
    if (!at.Adapter) {
      value = 0xFFFFFFFF;
      return HELPER_OK;
    }
    uint32_t forced = 0;
    if (const SimFault* f = Fault(*at.Adapter, "PexdConfigRead", reg & ~3u, &forced)) {
      if (f->Action != FaultAction::Opaque) return HELPER_GEN_FAILURE;
      value = forced;
      return HELPER_OK;
    }
    auto s = sizing_.find(Key(seg, bus, dev, fn, reg & ~3u));
    value = (s != sizing_.end() && s->second) ? SizeMask(*at.Adapter, at.Index, reg & ~3u)
                                              : Plain(*at.Adapter, at.Index, reg & ~3u);
    return HELPER_OK;
  }
  const SimFault* Fault(const SimAdapter& a, const char* method, uint32_t request, uint32_t* opaque) {
    bool changed = false;
    const SimFault* f = MatchFault(host_.Faults(), a.Name, request, method, changed);
    if (changed) host_.MarkFaults();
    if (f && opaque) *opaque = f->Opaque0;
    return f;
  }
  // A fault on a service call: the system error it makes the call fail with, else 0.
  uint32_t HostFault(const char* method) {
    host_.ChargeCall();
    SimCall call(host_);  // faults added by other processes are seen
    if (!call.Ok()) return HELPER_GEN_FAILURE;
    bool changed = false;
    const SimFault* f = MatchFault(host_.Faults(), "", FAULT_ANY_REQUEST, method, changed);
    if (changed) host_.MarkFaults();
    if (!f) return HELPER_OK;
    return f->Status ? f->Status : HELPER_GEN_FAILURE;
  }
  SimHost& host_;
  std::map<std::string, bool> services_;  // name -> running
  bool open_ = false;
  std::map<uint64_t, bool> sizing_;
  std::map<uint64_t, std::unique_ptr<uint8_t[]>> mapped_;
  std::unordered_map<uint64_t, std::pair<size_t, size_t>> index_;
  bool indexed_ = false;
  uint64_t indexedAt_ = 0;
  size_t indexedAdapters_ = 0;
};

// A simulated adapter on a serial port: a thread on the master side of a pseudo-terminal that
// answers the register protocol ("r<hex address>\r\n") with the echo of the command, the value in
// lower-case hex, "\r\n" and the prompt ">". Values: 0x80000000 the identity (device id << 16 |
// vendor id), 0x80000008 the class code above the revision, 0x80001A00 the bridge version in the
// top byte, anything else from the adapter's chip registers (0 when not set). It answers from a
// copy of the adapter taken when the port is opened, so it never touches the host's state while
// the program runs.
//
// Reply faults (method "SerialReply", counted per connection): short length=<n> cuts the reply to
// n bytes, empty answers nothing, opaque opaque0=1 leaves the prompt off and opaque0=2
// answers garbage. Port faults: "SerialOpen" and "SerialConfigure" (transport status=<error>) make
// those calls fail, "SerialWrite" short length=<n> writes only n bytes, "SerialRead" transport
// makes reads fail.
class SimSerialDevice {
 public:
  SimSerialDevice(const SimAdapter& a, std::vector<SimFault> faults) : faults_(std::move(faults)) {
    regs_ = a.Regs;
    regs_[0x80000000u] = uint32_t(a.DeviceId) << 16 | a.VendorId;
    regs_[0x80000008u] = 0x020000u << 8 | a.Revision;
    regs_[0x80001A00u] = (a.BridgeVersion & 0xFF) << 24;
  }
  ~SimSerialDevice() { Stop(); }

  bool Start() {
    if (!pty_.Open()) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    pty_.Close();
  }
  const std::string& TerminalPath() const { return pty_.TerminalPath(); }

  // The program wrote `commands` complete lines more: waits (bounded) until they are answered,
  // as a device at the line's speed would have answered before the program reads.
  void AwaitAnswers(uint64_t commands) {
    std::unique_lock<std::mutex> lock(mutex_);
    expected_ += commands;
    done_.wait_for(lock, std::chrono::seconds(2), [&] { return answered_ >= expected_; });
  }

 private:
  void Run() {
    std::string line;
    uint8_t buffer[256];
    while (!stop_) {
      const long n = pty_.Read(buffer, sizeof buffer, 20);
      if (n <= 0) {
        if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // terminal side not open yet
        continue;
      }
      line.append(reinterpret_cast<const char*>(buffer), size_t(n));
      for (size_t end; (end = line.find("\r\n")) != std::string::npos;) {
        const std::string command = line.substr(0, end + 2);
        line.erase(0, end + 2);
        Answer(command);
        std::lock_guard<std::mutex> lock(mutex_);
        ++answered_;
        done_.notify_all();
      }
    }
  }
  void Answer(const std::string& command) {
    uint32_t value = 0;
    if (command.size() > 3 && command[0] == 'r') {
      const uint32_t address = uint32_t(std::strtoul(command.c_str() + 1, nullptr, 16));
      auto it = regs_.find(address);
      if (it != regs_.end()) value = it->second;
    }
    char text[16];
    snprintf(text, sizeof text, "%x", value);
    std::string reply = command + text + "\r\n>";
    bool changed = false;
    if (const SimFault* f = MatchFault(faults_, "", FAULT_ANY_REQUEST, "SerialReply", changed)) {
      if (f->Action == FaultAction::EmptyOutput) return;
      if (f->Action == FaultAction::ShortResponse) reply.resize(std::min<size_t>(reply.size(), f->Length));
      if (f->Action == FaultAction::Opaque && f->Opaque0 == 1) reply.pop_back();
      if (f->Action == FaultAction::Opaque && f->Opaque0 == 2) reply = "?#@ERR garbage\r\n$";
    }
    pty_.Write(reinterpret_cast<const uint8_t*>(reply.data()), reply.size());
  }

  PseudoTerminal pty_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::map<uint32_t, uint32_t> regs_;
  std::vector<SimFault> faults_;
  std::mutex mutex_;
  std::condition_variable done_;
  uint64_t expected_ = 0, answered_ = 0;
};

// Serial ports of the simulated host: a port name (e.g. COM3, without regard to letter case)
// names the adapter whose serial_port it is; opening it starts that adapter's serial device and
// opens the terminal side of its pseudo-terminal through the Linux serial ports, so the program
// talks termios to a real terminal.
class SimSerial : public SerialPorts {
 public:
  explicit SimSerial(SimHost& host) : host_(host), linux_(MakeTermiosSerialPorts()) {}

  uint32_t ListPorts(std::vector<std::string>& names) override {
    names.clear();
    SimCall call(host_);
    for (const auto& a : host_.State().Adapters)
      if (!a.SerialPort.empty()) names.push_back(a.SerialPort);
    return SERIAL_OK;
  }

  uint32_t Open(const std::string& name, uint64_t& handle) override {
    std::unique_ptr<SimSerialDevice> device;
    {
      SimCall call(host_);
      if (!call.Ok()) return SERIAL_IO_FAILED;
      if (uint32_t st = PortFault("SerialOpen")) return st;
      for (const auto& a : host_.State().Adapters)
        if (!a.SerialPort.empty() && SameText(a.SerialPort, name)) {
          std::vector<SimFault> faults;
          for (const auto& f : host_.Faults())
            if (f.Method == "SerialReply" && (f.Adapter == "*" || f.Adapter == a.Name)) faults.push_back(f);
          device = std::make_unique<SimSerialDevice>(a, std::move(faults));
          break;
        }
    }
    if (!device) return SERIAL_NOT_FOUND;
    if (!device->Start()) return SERIAL_IO_FAILED;
    if (uint32_t st = linux_->Open(device->TerminalPath(), handle)) return st;
    devices_[handle] = std::move(device);
    return SERIAL_OK;
  }
  uint32_t Configure(uint64_t handle, const SerialPortSettings& settings) override {
    if (!devices_.count(handle)) return SERIAL_INVALID_HANDLE;
    {
      SimCall call(host_);
      if (uint32_t st = PortFault("SerialConfigure")) return st;
    }
    return linux_->Configure(handle, settings);
  }
  uint32_t Purge(uint64_t handle) override { return linux_->Purge(handle); }
  uint32_t Flush(uint64_t handle) override { return linux_->Flush(handle); }
  uint32_t Write(uint64_t handle, const uint8_t* data, size_t length, size_t& written) override {
    written = 0;
    auto it = devices_.find(handle);
    if (it == devices_.end()) return SERIAL_INVALID_HANDLE;
    size_t send = length;
    {
      SimCall call(host_);
      bool changed = false;
      const SimFault* f = MatchFault(host_.Faults(), "", FAULT_ANY_REQUEST, "SerialWrite", changed);
      if (changed) host_.MarkFaults();
      if (f && f->Action == FaultAction::ShortResponse) send = std::min<size_t>(length, f->Length);
    }
    const uint32_t st = linux_->Write(handle, data, send, written);
    if (st == SERIAL_OK) {
      uint64_t lines = 0;
      for (size_t i = 1; i < written; ++i) lines += data[i - 1] == '\r' && data[i] == '\n';
      if (lines) it->second->AwaitAnswers(lines);
    }
    return st;
  }
  uint32_t Read(uint64_t handle, uint8_t* data, size_t capacity, size_t& got) override {
    got = 0;
    if (!devices_.count(handle)) return SERIAL_INVALID_HANDLE;
    {
      SimCall call(host_);
      bool changed = false;
      const SimFault* f = MatchFault(host_.Faults(), "", FAULT_ANY_REQUEST, "SerialRead", changed);
      if (changed) host_.MarkFaults();
      if (f && f->Action == FaultAction::TransportStatus) return f->Status ? f->Status : SERIAL_IO_FAILED;
    }
    return linux_->Read(handle, data, capacity, got);
  }
  uint32_t Close(uint64_t handle) override {
    auto it = devices_.find(handle);
    if (it == devices_.end()) return SERIAL_INVALID_HANDLE;
    const uint32_t st = linux_->Close(handle);
    devices_.erase(it);
    return st;
  }

 private:
  // Within a SimCall: the error a port fault makes the call fail with, else 0.
  uint32_t PortFault(const char* method) {
    bool changed = false;
    const SimFault* f = MatchFault(host_.Faults(), "", FAULT_ANY_REQUEST, method, changed);
    if (changed) host_.MarkFaults();
    if (!f) return SERIAL_OK;
    return f->Status ? f->Status : SERIAL_IO_FAILED;
  }
  SimHost& host_;
  std::unique_ptr<SerialPorts> linux_;
  std::map<uint64_t, std::unique_ptr<SimSerialDevice>> devices_;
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
