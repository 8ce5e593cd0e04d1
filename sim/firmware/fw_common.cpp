// Identity, function, port and health requests.
#include <algorithm>

#include "sim/firmware/fw_dispatch.h"
#include "sim/sim_bytes.h"

namespace sim {
namespace {

// QRIX_VER_GET: 24-byte request (program's interface version in bytes 16-18), 192-byte response:
//   @8  interface version major, minor, update (u8 each)
//   @12 firmware version major, minor, build, patch (u8 each)
//   @24 dev_caps_cfg u32
//   @80 active package version text (16 bytes, NUL padded)
//   @112 chip number u16, @114 chip revision u8, @115 metal revision u8
//   @118 maximum request length u16
//   @176 mandated minimum version: major, minor, update, patch (u16 each)
void VerGet(FwExchange& ex) {
  const SimAdapter& a = *ex.Adapter;
  ex.Respond(192);
  auto r = std::span<uint8_t>(ex.Response);
  for (int i = 0; i < 3; ++i) Put8(r, 8 + i, a.InterfaceVersion[i]);
  for (int i = 0; i < 4; ++i) Put8(r, 12 + i, a.FwVersion[i]);
  Put32(r, 24, a.DevCapsCfg);
  PutText(r, 80, 16, a.PackageVersion);
  Put16(r, 112, a.ChipNumber);
  Put8(r, 114, a.ChipRev);
  Put8(r, 115, a.ChipMetal);
  Put16(r, 118, a.MaxRequestLength);
  for (int i = 0; i < 4; ++i) Put16(r, 176 + 2 * i, a.MinVersion[i]);
}

// The function a request names: 0xFFFF is the caller's own function.
SimFunction* NamedFunction(FwExchange& ex, uint16_t fid) {
  if (fid == 0xFFFF) return &ex.Function();
  for (auto& f : ex.Adapter->Functions)
    if (f.FunctionId == fid) return &f;
  return nullptr;
}

// QRIX_FUNC_QCAPS: 24-byte request (function id u16 @16), 144-byte response:
//   @8 function id u16, @10 port id u16, @12 flags u32 (bit 18 may administer the adapter),
//   @16 MAC address (6 bytes), @80 flags_ext u32 (bit 13 reboot capability, bit 16 NPAR 1.2),
//   @88 flags u32 (bit 21 second-generation SRT/CRT images), @132 flags u32 (bit 11 adaptive QoS
//   statistics, bit 21 remove onboard configuration).
// Function ids 128 and above are virtual functions of the caller's function.
void FuncQcaps(FwExchange& ex) {
  uint16_t fid = Get16(ex.Request, 16);
  const SimAdapter& a = *ex.Adapter;
  uint8_t mac[6];
  uint16_t port;
  if (fid >= 128 && fid != 0xFFFF) {
    if (fid > 256) return ex.Fail(FW_ERR_INVALID_PARAMS);
    std::copy(ex.Function().Mac, ex.Function().Mac + 6, mac);
    mac[0] |= 0x02;  // locally administered
    mac[5] = uint8_t(mac[5] + (fid - 127));
    port = ex.Function().Port;
  } else {
    SimFunction* f = NamedFunction(ex, fid);
    if (!f) return ex.Fail(FW_ERR_INVALID_PARAMS);
    std::copy(f->Mac, f->Mac + 6, mac);
    port = f->Port;
  }
  ex.Respond(144);
  auto r = std::span<uint8_t>(ex.Response);
  Put16(r, 8, fid == 0xFFFF ? ex.Function().FunctionId : fid);
  Put16(r, 10, port);
  Put32(r, 12, 1u << 18);
  for (int i = 0; i < 6; ++i) Put8(r, 16 + i, mac[i]);
  Put32(r, 80, a.Generation >= 5 ? (1u << 13 | 1u << 16) : 0);
  Put32(r, 88, a.Generation >= 6 ? (1u << 21) : 0);
  Put32(r, 132, (1u << 11) | (a.Generation >= 5 ? (1u << 21) : 0));
}

// QRIX_FUNC_QCFG: 24-byte request (function id u16 @16), 176-byte response:
//   @8 function id u16, @10 port id u16, @14 host type flags u16, @16 MAC address (6 bytes),
//   @24 PCI bus u8, @25 device u8, @26 function u8.
void FuncQcfg(FwExchange& ex) {
  SimFunction* f = NamedFunction(ex, Get16(ex.Request, 16));
  if (!f) return ex.Fail(FW_ERR_INVALID_PARAMS);
  ex.Respond(176);
  auto r = std::span<uint8_t>(ex.Response);
  Put16(r, 8, f->FunctionId);
  Put16(r, 10, f->Port);
  Put16(r, 14, f->HostTypeFlags);
  for (int i = 0; i < 6; ++i) Put8(r, 16 + i, f->Mac[i]);
  Put8(r, 24, f->Bus);
  Put8(r, 25, f->Device);
  Put8(r, 26, f->Function);
}

// QRIX_PORT_PHY_QCFG: 24-byte request (port id u16 @16; 0xFFFF = the caller's port), 152-byte
// response: @8 link state u8, @10 link speed u16 (100 Mbit/s units), @14 supported speeds u16,
// @27 module status u8, @36 media type u8, @55 option flags u8, @88 PAM4 speeds u16,
// @96 supported speeds (second form) u16.
void PortPhyQcfg(FwExchange& ex) {
  uint16_t port = Get16(ex.Request, 16);
  if (port == 0xFFFF) port = ex.Function().Port;
  if (port >= ex.Adapter->Ports.size()) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const SimPort& p = ex.Adapter->Ports[port];
  ex.Respond(152);
  auto r = std::span<uint8_t>(ex.Response);
  Put8(r, 8, p.LinkState);
  Put16(r, 10, p.LinkState == 2 ? p.LinkSpeed : 0);
  Put16(r, 14, p.SupportedSpeeds);
  Put8(r, 27, p.ModuleStatus);
  Put8(r, 36, p.Media);
  Put8(r, 55, p.OptionFlags);
  Put16(r, 88, p.Pam4Speeds);
  Put16(r, 96, p.SupportedSpeeds2);
}

// QRIX_FW_HEALTH_CHECK: 16-byte request, 16-byte response with the status word u32 @8.
void FwHealthCheck(FwExchange& ex) {
  ex.Respond(16);
  Put32(ex.Response, 8, ex.Adapter->HealthWord);
}

// Temperature query (0x00E0): 16-byte request; 24-byte response: device, PHY and module
// temperatures u8 @8, @9, @10 (Celsius), flags u8 @11 (0x1 device, 0x2 PHY, 0x4 and 0x8 module
// not available).
void TempMonitorQuery(FwExchange& ex) {
  ex.Respond(24);
  for (int i = 0; i < 3; ++i) Put8(ex.Response, 8 + i, ex.Adapter->Temperatures[i]);
  Put8(ex.Response, 11, ex.Adapter->TemperatureFlags);
}

const FwRequestRow kRows[] = {
    {QRIX_VER_GET, "QRIX_VER_GET", 24, VerGet},
    {QRIX_FUNC_QCAPS, "QRIX_FUNC_QCAPS", 24, FuncQcaps},
    {QRIX_FUNC_QCFG, "QRIX_FUNC_QCFG", 24, FuncQcfg},
    {QRIX_PORT_PHY_QCFG, "QRIX_PORT_PHY_QCFG", 24, PortPhyQcfg},
    {QRIX_FW_HEALTH_CHECK, "QRIX_FW_HEALTH_CHECK", 16, FwHealthCheck},
    {QRIX_TEMP_MONITOR_QUERY, "temperature query", 16, TempMonitorQuery},
};

}  // namespace

std::span<const FwRequestRow> FwCommonRequests() { return kRows; }

}  // namespace sim
