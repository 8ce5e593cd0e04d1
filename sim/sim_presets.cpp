#include "sim/sim_presets.h"

#include "sim/firmware/qos/qos_state.h"
#include "sim/sim_token.h"

#include <array>
#include <cstdio>
#include <map>

#include "sim/firmware/msix/msix.h"
#include "sim/firmware/pcie/pcie.h"
#include "sim/firmware/resmgmt/resmgmt.h"
#include "sim/firmware/timesync/timesync.h"
#include "sim/firmware/tunnel/tunnel.h"
#include "sim/firmware/update/fw_reset_patch.h"
#include "sim/nvm_image.h"
#include "sim/nvm_items.h"
#include "sim/sim_bytes.h"
#include "sim/sim_coredump.h"
#include "sim/sim_ids.h"
#include "sim/sim_link.h"
#include "sim/sim_modules.h"
#include "sim/sim_stats.h"

namespace sim {
namespace {

// Directory types used by the images built here.
constexpr uint16_t DIR_PKG_LOG = 1, DIR_VORN_PATCH = 3, DIR_VORN_BOOT = 4, DIR_VPD = 5, DIR_MBA = 6,
                   DIR_VORN_QRIX = 18, DIR_SHARED_CFG = 40, DIR_PORT_CFG = 41, DIR_FUNC_CFG = 42, DIR_SBI = 61,
                   DIR_SRT = 62, DIR_CRT = 63, DIR_FRU = 81, DIR_SYSTEM_CFG = 46;
constexpr uint16_t ATTR_TRAILER = 0x10;

// Locally administered MAC prefix of the simulated adapters.
constexpr uint8_t MAC_PREFIX[3] = {0x4A, 0x52, 0x56};

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

void AddField(std::vector<uint8_t>& v, const char* key, const std::string& value) {
  v.push_back(uint8_t(key[0]));
  v.push_back(uint8_t(key[1]));
  v.push_back(uint8_t(value.size()));
  v.insert(v.end(), value.begin(), value.end());
}

// VPD image: u32 image version 1, then the PCI VPD resources: identifier string, VPD-R with its
// fields and the "RV" checksum, end tag.
std::vector<uint8_t> VpdImage(const SimAdapter& a) {
  std::vector<uint8_t> v(4, 0);
  Put32(v, 0, 1);
  std::string name = "Korvane " + a.Model;
  v.push_back(0x82);
  v.push_back(uint8_t(name.size()));
  v.push_back(uint8_t(name.size() >> 8));
  v.insert(v.end(), name.begin(), name.end());
  std::vector<uint8_t> r;
  char pn[16];
  snprintf(pn, sizeof pn, "KN%04X%02X", a.DeviceId, a.SubsysId & 0xFF);
  AddField(r, "PN", pn);
  AddField(r, "EC", "A1");
  AddField(r, "MN", "E7C1");
  AddField(r, "SN", a.SerialNumber);
  AddField(r, "V0", "Korvane Ethernet");
  r.push_back('R');
  r.push_back('V');
  r.push_back(4);
  size_t vpdr = v.size();
  v.push_back(0x90);
  size_t rlen = r.size() + 4;
  v.push_back(uint8_t(rlen));
  v.push_back(uint8_t(rlen >> 8));
  v.insert(v.end(), r.begin(), r.end());
  // Checksum over the resources (after the image version) through the checksum byte.
  uint8_t sum = 0;
  for (size_t i = 4; i < v.size(); ++i) sum = uint8_t(sum + v[i]);
  v.push_back(uint8_t(0x100 - sum));
  v.insert(v.end(), {0, 0, 0});
  (void)vpdr;
  v.push_back(0x78);
  return v;
}

// FRU: description at 19 (32), serial number at 52 (14), part number at 67 (6), revision at 73 (3).
std::vector<uint8_t> FruItem(const SimAdapter& a) {
  std::vector<uint8_t> d(128, 0);
  PutText(d, 19, 32, a.Model);
  PutText(d, 52, 14, a.SerialNumber);
  char pn[8];
  snprintf(pn, sizeof pn, "%04X%02X", a.DeviceId, a.SubsysId & 0xFF);
  PutText(d, 67, 6, pn);
  PutText(d, 73, 3, "A1");
  return d;
}

std::vector<uint8_t> ConfigBlock(uint16_t type, uint16_t ordinal, size_t size) {
  std::vector<uint8_t> d(size, 0);
  Put16(d, 0, type);
  Put16(d, 2, ordinal);
  for (size_t i = 8; i < size; ++i) d[i] = uint8_t((i + ordinal) & 0x3F);
  return d;
}

void SeedOption(SimAdapter& a, uint16_t num, uint16_t dims, uint16_t i0, uint16_t bits, std::vector<uint8_t> value) {
  SimOptionKey k;
  k.OptionNum = num;
  k.Dimensions = dims;
  k.Index[0] = i0;
  SimOptionValue v;
  v.Bits = bits;
  v.Current = value;
  v.Default = std::move(value);
  a.Options[k] = std::move(v);
}

// Option 602 (nvm_cfg_version): three elements, addressed by index 0 with the major number in
// element 2 from generation 5, by index 1 with the major number first before.
void SeedConfigVersion(SimAdapter& a, uint32_t generation) {
  const uint8_t parts[3] = {uint8_t(SIM_NVM_CFG_VERSION >> 16), uint8_t(SIM_NVM_CFG_VERSION >> 8),
                            uint8_t(SIM_NVM_CFG_VERSION)};
  for (uint16_t e = 0; e < 3; ++e) {
    SimOptionKey k;
    k.OptionNum = 602;
    SimOptionValue v;
    if (generation >= 5) {
      k.Dimensions = 1, k.Index[0] = e;
      v.Bits = 8, v.Current = {parts[2 - e]};
    } else {
      k.Dimensions = 2, k.Index[1] = e;
      v.Bits = 16, v.Current = {parts[e], 0};
    }
    v.Default = v.Current;
    a.Options[k] = v;
  }
}

// The speeds a board's ports support, in the PHY configuration's masks: legacy bits 0x0002 100M,
// 0x0008 1G, 0x0020 2.5G, 0x0040 10G, 0x0100 25G, 0x0200 40G, 0x0400 50G, 0x0800 100G; PAM4 bits
// 0-2 50G, 100G, 200G; speeds2 bits 0-13 1G, 10G, 25G, 40G, 50G, 100G, 50G/100G/200G/400G PAM4,
// 100G/200G/400G/800G PAM4-112. Generation 6 reports the speeds2 form (option flag 0x04).
struct PhySpeeds {
  uint16_t Legacy;
  uint8_t Pam4;
  uint16_t Speeds2;
  uint8_t OptionFlags;
};

PhySpeeds BoardSpeeds(const SimBoard& b) {
  if (b.Media == 1) return {0x006A, 0, 0x0003, 0};  // 10GBASE-T: 100M, 1G, 2.5G, 10G
  if (b.SpeedUnits <= 250) return {0x0148, 0, 0x0007, 0};  // SFP28: 1G, 10G, 25G
  if (b.Generation >= 6)
    return b.SpeedUnits >= 2000 ? PhySpeeds{0x0F40, 0x07, 0x01FE, 0x04}   // up to 200G PAM4
                                : PhySpeeds{0x0D40, 0x03, 0x04B4, 0x04};  // 25G to 100G PAM4-112
  return {0x0F40, uint8_t(b.SpeedUnits >= 2000 ? 0x07 : 0x03), 0, 0};     // QSFP56
}

// The module a board's cages hold: QSFP-DD on 200G boards, QSFP28 on 100G, SFP+ on the rest.
SimModuleType ModuleTypeOfPort(const SimBoard& b, size_t) {
  if (b.SpeedUnits >= 2000) return SimModuleType::QsfpDd400gSr8;
  if (b.SpeedUnits >= 1000) return SimModuleType::Qsfp28Sr4;
  return SimModuleType::Sfp10gSr;
}

// The network_port_mode value of a board: ports x speed.
uint8_t PortModeValue(const SimBoard& b) {
  switch (b.PortCount) {
    case 1: return b.SpeedUnits >= 2000 ? 14 : b.SpeedUnits >= 1000 ? 9 : 0;
    case 2: return b.SpeedUnits >= 2000 ? 18 : b.SpeedUnits >= 1000 ? 12 : b.SpeedUnits >= 250 ? 4 : 1;
    default: return b.SpeedUnits >= 250 ? 11 : 2;
  }
}

// The flash a board carries: 32 MiB on the newest generation, 16 MiB on the others.
uint32_t BoardFlashSize(uint16_t deviceId) {
  const SimBoard* b = FindBoard(deviceId);
  return b != nullptr && b->Generation >= 6 ? 32u << 20 : 16u << 20;
}

}  // namespace

bool BuildNvmImage(SimAdapter& a, std::string& error) {
  uint32_t entryLength = NVM_ENTRY_SIZE;
  NvmFormat(a.Nvm, a.NvramSize, entryLength);
  a.NvmLoaded = true;
  struct Item {
    uint16_t Type, Ordinal, Attribute;
    std::vector<uint8_t> Data;
    uint32_t ItemLength;
  };
  std::vector<Item> items;
  char log[160];
  snprintf(log, sizeof log, "Korvane %s firmware package\t%s\t2026-10-30\n", a.Model.c_str(), a.PackageVersion.c_str());
  items.push_back({DIR_PKG_LOG, 0, 0, Bytes(log), 4096});
  if (a.Generation >= 5) {
    items.push_back({DIR_SBI, 0, 0, NvmSecureImage(1, 8192), 16384});
    items.push_back({DIR_SRT, 0, 0, NvmSecureImage(2, 16384), 32768});
    items.push_back({DIR_CRT, 0, 0, NvmSecureImage(3, 16384), 32768});
    for (size_t i = items.size() - 2; i < items.size(); ++i) NvmSetSecureImageVersion(items[i].Data, a.FwVersion);
  } else {
    items.push_back({DIR_VORN_BOOT, 0, 0, NvmFirmwareImage(5, a.FwVersion, 8192), 16384});
    items.push_back({DIR_VORN_PATCH, 0, 0, NvmFirmwareImage(21, a.FwVersion, 4096), 8192});
    items.push_back({DIR_VORN_QRIX, 0, 0, NvmFirmwareImage(5, a.FwVersion, 4096), 8192});
  }
  items.push_back({DIR_MBA, 0, ATTR_TRAILER, NvmExpansionRomItem(a.FwVersion, 4096), 8192});
  items.push_back({DIR_VPD, 0, 0, VpdImage(a), 1024});
  items.push_back({DIR_FRU, 0, 0, FruItem(a), 256});
  items.push_back({DIR_SHARED_CFG, 0, 0, ConfigBlock(DIR_SHARED_CFG, 0, 512), 1024});
  for (size_t p = 0; p < a.PortCount(); ++p)
    items.push_back({DIR_PORT_CFG, uint16_t(p), 0, ConfigBlock(DIR_PORT_CFG, uint16_t(p), 256), 512});
  for (size_t f = 0; f < a.Functions.size(); ++f)
    items.push_back({DIR_FUNC_CFG, uint16_t(f), 0, ConfigBlock(DIR_FUNC_CFG, uint16_t(f), 256), 512});
  // Boards of the newer families keep the system integrator's configuration in an item of its own.
  if (a.Generation >= 5) items.push_back({DIR_SYSTEM_CFG, 0, 0, ConfigBlock(DIR_SYSTEM_CFG, 0, 256), 512});
  for (const auto& it : items) {
    uint32_t index;
    if (NvmAddItem(a.Nvm, it.Type, it.Ordinal, 0, it.Attribute, it.Data, it.ItemLength, index) != NvmResult::Ok) {
      error = "flash image of " + a.Name + " is too small";
      return false;
    }
  }
  return true;
}

bool BuildAdapter(uint16_t deviceId, uint32_t ordinal, uint8_t bus, uint32_t functions, uint32_t nvramSize,
                  SimAdapter& a, std::string& error) {
  const SimBoard* b = FindBoard(deviceId);
  if (!b || functions == 0 || functions > 64) {
    error = "no such board or function count";
    return false;
  }
  a = SimAdapter{};
  a.Name = "adapter" + std::to_string(ordinal);
  a.VendorId = MAKER_NIC_VENDOR_ID;
  a.DeviceId = b->DeviceId;
  a.SubsysVendorId = MAKER_NIC_VENDOR_ID;
  a.SubsysId = b->SubsystemId;
  a.Revision = b->Revision;
  a.Generation = b->Generation;
  a.FamilyCode = b->FamilyCode;
  a.ChipNumber = b->ChipNumber;
  a.ChipRev = 1;
  a.ChipMetal = 0;
  a.Model = b->Model;
  a.BaseMac[0] = MAC_PREFIX[0], a.BaseMac[1] = MAC_PREFIX[1], a.BaseMac[2] = MAC_PREFIX[2];
  a.BaseMac[3] = uint8_t(ordinal >> 8), a.BaseMac[4] = uint8_t(ordinal), a.BaseMac[5] = 0x00;
  char serial[32];
  snprintf(serial, sizeof serial, "KN%02u%08u", b->Generation * 10 + b->FamilyCode % 10, 26100000 + ordinal);
  a.SerialNumber = serial;
  // Firmware by generation: (major, minor, build, patch).
  static const std::map<uint32_t, std::array<uint8_t, 4>> versions = {
      {3, {218, 0, 166, 0}}, {4, {222, 1, 58, 0}}, {5, {226, 0, 145, 0}}, {6, {230, 0, 155, 0}}};
  auto v = versions.count(b->Generation) ? versions.at(b->Generation) : std::array<uint8_t, 4>{1, 0, 0, 0};
  for (int i = 0; i < 4; ++i) a.FwVersion[i] = v[i];
  char pkg[32];
  snprintf(pkg, sizeof pkg, "%u.%u.%u.%u", v[0], v[1], v[2], v[3]);
  a.PackageVersion = pkg;
  a.InterfaceVersion[0] = 1, a.InterfaceVersion[1] = 10, a.InterfaceVersion[2] = 4;
  // Short commands (0x4|0x8); from generation 5 the on-chip mailbox (0x10), secure firmware
  // update (bit 15), debug tokens (bit 17) and factory/link defaults (bit 18); generation 6 keeps
  // its certificates in two banks (bit 20).
  a.DevCapsCfg = 0x0C | (b->Generation >= 5 ? (0x10u | 1u << 15 | 1u << 17 | 1u << 18) : 0) |
                 (b->Generation >= 6 ? 1u << 20 : 0);
  a.MaxRequestLength = 1024;
  a.HealthWord = 0;
  a.NvramSize = nvramSize;
  if (b->Generation >= 5) a.Bar0[0x520] = 0x8000;
  else a.Regs[0x3100008] = 0x8000;
  if (a.DevCapsCfg & (1u << 17)) SimTokenPreset(a);
  SeedFirmwareRuntime(a);

  SimTable& ports = a.Ports();
  for (size_t p = 0; p < b->PortCount; ++p) {
    ports.Set(p, PORT_LINK_STATE, 2);
    ports.Set(p, PORT_LINK_SPEED, b->SpeedUnits);
    ports.Set(p, PORT_MEDIA, b->Media);
    ports.Set(p, PORT_MODULE_STATUS, 0);
    PhySpeeds speeds = BoardSpeeds(*b);
    ports.Set(p, PORT_OPTION_FLAGS, speeds.OptionFlags);
    ports.Set(p, PORT_SUPPORTED_SPEEDS, speeds.Legacy);
    ports.Set(p, PORT_PAM4_SPEEDS, speeds.Pam4);
    ports.Set(p, PORT_SUPPORTED_SPEEDS_2, speeds.Speeds2);
    // Module access: statistics and the sideband pins from generation 5, banks from 6.
    ports.Set(p, PORT_PHY_CAPS, (b->Generation >= 5 ? 0x800 : 0) | (b->Generation >= 6 ? 0x4 : 0));
    ports.Set(p, PORT_SIDEBAND_CAPS, b->Generation >= 5 ? 0x44 : 0);
    ports.Set(p, PORT_SIDEBAND, 0);
    ports.Set(p, PORT_CDB_PENDING, 0);
    SimLinkPreset(a, p, b->Generation, b->SpeedUnits);
  }
  for (uint32_t i = 0; i < functions; ++i) {
    SimFunction f;
    f.Bus = bus;
    f.Device = uint8_t(i / 8);
    f.Function = uint8_t(i % 8);
    f.Port = uint16_t(i % b->PortCount);
    f.FunctionId = uint16_t(i + 1);
    f.Description = std::string("Korvane ") + b->Model + " Ethernet Adapter";
    f.Service = MAKER_DRIVER_SERVICE;
    for (int k = 0; k < 6; ++k) f.Mac[k] = a.BaseMac[k];
    f.Mac[5] = uint8_t(a.BaseMac[5] + i);
    std::copy(f.Mac, f.Mac + 6, f.PermanentMac);
    char suffix[48];
    snprintf(suffix, sizeof suffix, "6&%08X&0&%02X%02X", 0x1E7C1000u + ordinal, f.Device, f.Function);
    f.InstanceSuffix = suffix;
    char guid[48];
    snprintf(guid, sizeof guid, "{5E1A%04X-%04X-4000-8000-00004A525600}", ordinal & 0xFFFF, i);
    f.NetCfgInstanceId = guid;
    a.Functions.push_back(f);
    // Option 1: the MAC of PF i (index_0 = i); index 0 is the adapter's base MAC.
    SeedOption(a, 1, 1, uint16_t(i), 64, MacToOptionValue(f.Mac));
    // Option 512 (port_num): the port the PF serves.
    SeedOption(a, 512, 1, uint16_t(i), 8, {uint8_t(f.Port)});
  }
  // Capabilities set in manufacturing: NIC partitioning (160), wake on LAN (159), RDMA (161);
  // NPAR 1.2 (20) on generation 6.
  SeedOption(a, 160, 0, 0, 1, {1});
  SeedOption(a, 159, 0, 0, 1, {1});
  SeedOption(a, 161, 0, 0, 1, {1});
  if (b->Generation >= 5) SeedOption(a, 20, 0, 0, 1, {uint8_t(b->Generation >= 6 ? 1 : 0)});
  // Option 301 (network_port_mode, device-wide): the board's port count and speed.
  SeedOption(a, 301, 0, 0, 8, {PortModeValue(*b)});
  // Option 101 (pci_gen): the fastest generation the chip's PCIe offers.
  SeedOption(a, 101, 0, 0, b->Generation >= 6 ? 4 : 2, {uint8_t(b->Generation >= 6 ? 4 : b->Generation == 5 ? 3 : 2)});
  SeedConfigVersion(a, b->Generation);
  SimSeedResources(a);
  SimSeedCoredump(a);
  SimSeedStats(a);
  SimSeedPcieCompliance(a);
  SimSeedTunnel(a);
  SimSeedTimesync(a);
  SimSeedQos(a);
  SimSeedMsix(a);
  return BuildNvmImage(a, error);
}

void NameFunctions(SimHostState& state) {
  std::map<std::string, int> seen;
  unsigned key = 1, ethernet = 2;
  for (auto& a : state.Adapters)
    for (auto& f : a.Functions) {
      int n = ++seen[f.Description];
      f.InstanceName = n == 1 ? f.Description : f.Description + " #" + std::to_string(n);
      char dk[64];
      snprintf(dk, sizeof dk, "%s\\%04u", "{4D36E972-E325-11CE-BFC1-08002BE10318}", key++);
      f.DriverKey = dk;
      f.InterfaceName = "Ethernet " + std::to_string(ethernet++);
    }
}

std::vector<std::string> PresetNames() { return {"default", "single", "large", "twins", "multihost"}; }

bool BuildPreset(const std::string& name, SimHostState& out, std::string& error) {
  out = SimHostState{};
  out.Settings.Preset = name;
  struct Row {
    uint16_t DeviceId;
    uint32_t Functions;
  };
  std::vector<Row> rows;
  uint32_t nvram = 0;  // the board's own flash size
  if (name == "default") {
    rows = {{0x6A10, 2}, {0x5A08, 2}, {0x4B07, 4}, {0x3C05, 2}};
  } else if (name == "single") {
    rows = {{0x6A10, 2}};
  } else if (name == "multihost") {
    // A multi-host board (four PFs, one per endpoint) and a one-PF adapter.
    rows = {{0x6A11, 4}, {0x5A08, 1}};
  } else if (name == "twins") {
    rows = {{0x6A10, 2}, {0x6A10, 2}};
  } else if (name == "large") {
    for (uint32_t i = 0; i < 64; ++i) rows.push_back({SIM_BOARDS[i % std::size(SIM_BOARDS)].DeviceId, 4});
    nvram = 0x40000;
  } else {
    error = "unknown preset '" + name + "'";
    return false;
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    SimAdapter a;
    const uint32_t flash = nvram != 0 ? nvram : BoardFlashSize(rows[i].DeviceId);
    if (!BuildAdapter(rows[i].DeviceId, uint32_t(i), uint8_t(3 + i), rows[i].Functions, flash, a, error)) return false;
    // Modules in the cages (the large host, for timing discovery, keeps its state small). The
    // first adapter shows every kind of cage: a CMIS module in port 0, port 1 empty.
    const SimBoard* board = FindBoard(rows[i].DeviceId);
    for (size_t p = 0; name != "large" && p < a.PortCount(); ++p)
      InstallModule(a, p, ModuleTypeOfPort(*board, p), uint32_t(i * 16 + p + 1));
    if (name != "large" && i == 0 && a.PortCount() > 1) RemoveModule(a, 1);
    if (name == "multihost" && i == 0) SimSeedMultiHost(a, {1, 1, 1, 1});
    out.Adapters.push_back(std::move(a));
  }
  NameFunctions(out);
  return true;
}

}  // namespace sim

#include "sim/sim_host.h"
#include "sim/sim_store.h"

namespace sim {

uint32_t CreateHostFromPreset(const std::string& dir, const std::string& preset, std::string& error) {
  SimHostState state;
  if (!BuildPreset(preset, state, error)) return SIM_ERR_BAD_PRESET;
  if (uint32_t st = SimHost::Write(dir, state, {}, error)) return st;
  FolderLock lock(dir);
  WriteTextAtomic(dir, "requests.log", "");
  return SIM_OK;
}

}  // namespace sim
