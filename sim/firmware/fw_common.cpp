// Identity, function and health requests (the port's PHY state is in port/link.cpp). The function's
// capability and configuration words carry bits of many areas (reset and recovery, PCIe
// compliance, time sync, statistics), so these answers sit above the area folders and read each
// area's state through its header.
#include <algorithm>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/pcie/pcie.h"
#include "sim/firmware/timesync/timesync.h"
#include "sim/firmware/update/fw_reset_patch.h"
#include "sim/sim_bytes.h"
#include "sim/sim_stats.h"

namespace sim {
namespace {

// QRIX_VER_GET: identity, versions (the package version is the active one) and the mandated
// minimum version.
void VerGet(FwExchange& ex) {
  const SimAdapter& a = *ex.Adapter;
  namespace R = FwVerGetResponse;
  ex.Respond(R::LENGTH);
  auto r = std::span<uint8_t>(ex.Response);
  for (int i = 0; i < 3; ++i) Put8(r, R::INTERFACE_VERSION + i, a.InterfaceVersion[i]);
  for (int i = 0; i < 4; ++i) Put8(r, R::FW_VERSION + i, a.FwVersion[i]);
  Put32(r, R::DEV_CAPS_CFG, a.DevCapsCfg);
  PutText(r, R::PACKAGE_VERSION, R::PACKAGE_VERSION_LENGTH, a.PackageVersion);
  Put16(r, R::CHIP_NUMBER, a.ChipNumber);
  Put8(r, R::CHIP_REV, a.ChipRev);
  Put8(r, R::CHIP_METAL, a.ChipMetal);
  Put16(r, R::MAX_REQUEST_LENGTH, a.MaxRequestLength);
  for (int i = 0; i < 4; ++i) Put16(r, R::MIN_VERSION + 2 * i, a.MinVersion[i]);
  PutText(r, R::FW_NAME, R::FW_NAME_LENGTH, a.Model + " firmware");
  // The RoCE firmware ships in the same image from generation 5 on.
  for (int i = 0; i < 4 && a.Generation >= 5; ++i) Put8(r, R::ROCE_VERSION + i, a.FwVersion[i]);
}

// The function a request names: 0xFFFF is the caller's own function.
SimFunction* NamedFunction(FwExchange& ex, uint16_t fid) {
  if (fid == 0xFFFF) return &ex.Function();
  for (auto& f : ex.Adapter->Functions)
    if (f.FunctionId == fid) return &f;
  return nullptr;
}

// QRIX_FUNC_QCAPS. Flag bits: FLAGS bit 18 may administer the adapter, bit 23 error recovery; FLAGS_EXT bit 10 live
// patches, bit 13 reboot capability, bit 16 NPAR 1.2; FLAGS_EXT2 bit 21 second-generation
// SRT/CRT images; FLAGS_EXT3 bit 11 adaptive QoS statistics, bit 21 remove onboard configuration.
// Function ids 128 and above are virtual functions of the caller's function.
void FuncQcaps(FwExchange& ex) {
  uint16_t fid = Get16(ex.Request, FwFuncRequest::FUNCTION_ID);
  const SimAdapter& a = *ex.Adapter;
  uint8_t mac[6];
  uint16_t port;
  if (fid >= 128 && fid != 0xFFFF) {
    if (fid > 256) return ex.Fail(FW_ERR_INVALID_PARAMS);
    std::copy(ex.Function().Mac, ex.Function().Mac + 6, mac);
    mac[0] |= 0x02;  // locally administered
    mac[5] = uint8_t(mac[5] + (fid - 127));
    // An address written with the function configuration write replaces the derived one.
    auto vf = a.Tables.find(VF_MAC_TABLE);
    if (vf != a.Tables.end() && vf->second.Get(fid - 128, VF_MAC_SET) == 1) {
      uint64_t written = vf->second.Get(fid - 128, VF_MAC_ADDRESS);
      for (int i = 0; i < 6; ++i) mac[i] = uint8_t(written >> (8 * (5 - i)));
    }
    port = ex.Function().Port;
  } else {
    SimFunction* f = NamedFunction(ex, fid);
    if (!f) return ex.Fail(FW_ERR_INVALID_PARAMS);
    std::copy(f->Mac, f->Mac + 6, mac);
    port = f->Port;
  }
  namespace R = FwFuncQcapsResponse;
  ex.Respond(R::LENGTH);
  auto r = std::span<uint8_t>(ex.Response);
  Put16(r, R::FUNCTION_ID, fid == 0xFFFF ? ex.Function().FunctionId : fid);
  Put16(r, R::PORT_ID, port);
  const auto recovery = a.Tables.find(ERROR_RECOVERY_TABLE);
  const bool recovers =
      recovery == a.Tables.end() || recovery->second.Get(0, ERROR_RECOVERY_CAPABLE, 1) != 0;
  Put32(r, R::FLAGS, 1u << 18 | (recovers ? 1u << 23 : 0) | SimTimesyncQcapsFlags(a));
  for (int i = 0; i < 6; ++i) Put8(r, R::MAC + i, mac[i]);
  const uint32_t livePatch = ex.Adapter->Tables[LIVEPATCH_TABLE].Get(0, LIVEPATCH_CAPABLE) ? 1u << 10 : 0;
  Put32(r, R::FLAGS_EXT, (a.Generation >= 5 ? (1u << 13 | 1u << 16) : 0) | livePatch);
  // Bit 29: the timed transmit pacing profile (the port's qos row says whether it is offered).
  const auto qos = a.Tables.find("qos");
  const bool pacing = qos != a.Tables.end() && qos->second.Get(port, "pacing_capable") != 0;
  Put32(r, R::FLAGS_EXT2, (a.Generation >= 6 ? (1u << 21) : 0) | (pacing ? 1u << 29 : 0) |
                               SimTimesyncQcapsFlagsExt2(a));
  const auto stats = a.Tables.find(FUNC_STATS_TABLE);
  const bool adaptiveQos =
      stats == a.Tables.end() || stats->second.Get(ex.FunctionIndex, FUNC_STATS_ADAPTIVE_QOS, 1) != 0;
  const size_t self = fid >= 128 && fid != 0xFFFF ? ex.FunctionIndex : size_t(NamedFunction(ex, fid) - a.Functions.data());
  Put32(r, R::FLAGS_EXT3, (adaptiveQos ? (1u << 11) : 0) | (a.Generation >= 5 ? (1u << 21) : 0) |
                              (SimPcieComplianceCapable(a, self) ? FW_QCAPS_EXT3_PCIE_COMPLIANCE : 0));
  if (fid < 128 || fid == 0xFFFF) Put16(r, R::FIRST_VF_ID, SimFirstVfId(a, self));
}

// QRIX_FUNC_QCFG: the named function's port, host type flags, MAC address and PCI location.
void FuncQcfg(FwExchange& ex) {
  namespace R = FwFuncQcfgResponse;
  SimFunction* f = NamedFunction(ex, Get16(ex.Request, FwFuncRequest::FUNCTION_ID));
  if (!f) return ex.Fail(FW_ERR_INVALID_PARAMS);
  ex.Respond(R::LENGTH);
  auto r = std::span<uint8_t>(ex.Response);
  Put16(r, R::FUNCTION_ID, f->FunctionId);
  Put16(r, R::PORT_ID, f->Port);
  Put16(r, R::HOST_TYPE_FLAGS, f->HostTypeFlags);
  for (int i = 0; i < 6; ++i) Put8(r, R::MAC + i, f->Mac[i]);
  Put8(r, R::PCI_BUS, f->Bus);
  Put8(r, R::PCI_DEVICE, f->Device);
  Put8(r, R::PCI_FUNCTION, f->Function);
  Put16(r, R::ACTIVE_VFS, SimActiveVfs(*ex.Adapter, size_t(f - ex.Adapter->Functions.data())));
  Put8(r, R::PCIE_COMPLIANCE, SimPcieComplianceState(*ex.Adapter, size_t(f - ex.Adapter->Functions.data())));
  // The PCIe link: the chip's best unless the pcie table says the slot holds it back.
  const size_t row = size_t(f - ex.Adapter->Functions.data());
  const auto pcie = ex.Adapter->Tables.find(PCIE_TABLE);
  const bool held = pcie != ex.Adapter->Tables.end();
  const uint64_t maxWidth = 16, maxSpeed = ex.Adapter->Generation >= 6 ? 5 : ex.Adapter->Generation == 5 ? 4 : 3;
  Put8(r, R::PCIE_MAX_WIDTH, maxWidth);
  Put8(r, R::PCIE_MAX_SPEED, maxSpeed);
  Put8(r, R::PCIE_WIDTH, held ? pcie->second.Get(row, PCIE_WIDTH, maxWidth) : maxWidth);
  Put8(r, R::PCIE_SPEED, held ? pcie->second.Get(row, PCIE_SPEED, maxSpeed) : maxSpeed);
}

// QRIX_FW_HEALTH_CHECK: the status word.
void FwHealthCheck(FwExchange& ex) {
  ex.Respond(FwHealthCheckResponse::LENGTH);
  Put32(ex.Response, FwHealthCheckResponse::STATUS, ex.Adapter->HealthWord);
}

const FwRequestRow kRows[] = {
    {QRIX_VER_GET, "QRIX_VER_GET", FwVerGetRequest::MIN_LENGTH, VerGet},
    {QRIX_FUNC_QCAPS, "QRIX_FUNC_QCAPS", FwFuncRequest::MIN_LENGTH, FuncQcaps},
    {QRIX_FUNC_QCFG, "QRIX_FUNC_QCFG", FwFuncRequest::MIN_LENGTH, FuncQcfg},
    // Chips before generation 5 have no health request (their health is read from the flash).
    {QRIX_FW_HEALTH_CHECK, "QRIX_FW_HEALTH_CHECK", FwRequestHeader::SIZE, FwHealthCheck, 5},
};

}  // namespace

std::span<const FwRequestRow> FwCommonRequests() { return kRows; }

}  // namespace sim
