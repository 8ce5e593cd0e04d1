// Firmware reset and its counter, and live patches.
//
// State: the pending reboots of the "nvm_admin" table (a reset clears a pending device reset),
// the reset and error recovery counter registers (BAR0 from generation 5, chip memory before), and the "livepatch"
// table: row 0
// column "capable" (the capability flag of QRIX_FUNC_QCAPS), rows 1 and 2 one per firmware
// target with installed, active, nvm_version and active_version (versions packed a.b.c.d).
#include <cstdio>
#include <string>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/update/fw_reset_patch.h"

#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/firmware/update/update_messages.h"

namespace sim {
namespace {

// Command-specific errors of the live-patch command.
constexpr uint8_t LIVEPATCH_ERR_UNSUPPORTED = 3;
constexpr uint8_t LIVEPATCH_ERR_NOT_INSTALLED = 4;
constexpr uint8_t LIVEPATCH_ERR_NOT_PATCHED = 5;
constexpr uint8_t LIVEPATCH_ERR_HEADER = 7;
constexpr uint8_t LIVEPATCH_ERR_SIZE = 8;
constexpr uint8_t LIVEPATCH_ERR_ALREADY_PATCHED = 9;

uint32_t& ResetCounter(SimAdapter& a) {
  return a.Generation >= 5 ? a.Bar0[SIM_RESET_COUNTER_BAR0] : a.Regs[SIM_RESET_COUNTER_CHIP_ADDRESS];
}

// The reset takes effect at once: the counter moves and a pending device reset is done.
void FwReset(FwExchange& ex) {
  if (Get(ex.Request, FwResetRequest::RESET_KIND) != 0x0106) return ex.Fail(FW_ERR_INVALID_PARAMS);
  ++ResetCounter(*ex.Adapter);
  SimTable& admin = ex.Adapter->Tables[NVM_ADMIN_TABLE];
  for (const char* column : {NVM_ADMIN_REBOOT_0, NVM_ADMIN_REBOOT_1})
    if (admin.Get(0, column) == 1) admin.Set(0, column, 0);
  FwApplyReset(*ex.Adapter);
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

// Register words: the address with the register space in the low two bits (1 BAR0, 2 chip memory).
uint32_t RegisterWord(const SimAdapter& a, uint32_t bar0, uint32_t chipAddress) {
  return a.Generation >= 5 ? (bar0 | 1) : ((0x4F000000 + chipAddress) | 2);
}

void ErrorRecoveryQcfg(FwExchange& ex) {
  namespace R = FwErrorRecoveryQcfgResponse;
  ex.Respond(R::LENGTH);
  const SimAdapter& a = *ex.Adapter;
  Put(ex.Response, R::RESET_COUNTER_REG, RegisterWord(a, SIM_RESET_COUNTER_BAR0, SIM_RESET_COUNTER_CHIP_ADDRESS));
  Put(ex.Response, R::RECOVERY_COUNTER_REG,
      RegisterWord(a, SIM_RECOVERY_COUNTER_BAR0, SIM_RECOVERY_COUNTER_CHIP_ADDRESS));
}

// Words of chip memory: the registers of the adapter.
void DbgReadDirect(FwExchange& ex) {
  namespace Q = FwDbgReadDirectRequest;
  const uint64_t words = Get(ex.Request, Q::READ_LEN32);
  if (words == 0 || words > 1024) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const uint32_t address = uint32_t(Get(ex.Request, Q::READ_ADDR));
  std::vector<uint8_t> data(words * 4);
  for (uint64_t i = 0; i < words; ++i) {
    auto it = ex.Adapter->Regs.find(uint32_t(address + 4 * i));
    PutLe(data, 4 * i, 4, it == ex.Adapter->Regs.end() ? 0 : it->second);
  }
  ex.RespondWithHostData(data);
}

std::string VersionText(uint64_t packed) {
  char text[32];
  snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(packed >> 24 & 0xFF), unsigned(packed >> 16 & 0xFF),
           unsigned(packed >> 8 & 0xFF), unsigned(packed & 0xFF));
  return text;
}

// Firmware targets: 1 on every chip, 2 (secure firmware) from generation 5.
bool KnownTarget(const FwExchange& ex, uint64_t target) {
  return target == 1 || (target == 2 && ex.Adapter->Generation >= 5);
}

void LivePatchQuery(FwExchange& ex) {
  namespace R = FwLivePatchQueryResponse;
  const uint64_t target = Get(ex.Request, FwLivePatchQueryRequest::TARGET);
  if (!KnownTarget(ex, target)) return ex.Fail(FW_ERR_INVALID_PARAMS);
  const SimTable& patches = ex.Adapter->Tables[LIVEPATCH_TABLE];
  ex.Respond(R::LENGTH);
  uint16_t flags = 0;
  if (patches.Get(target, LIVEPATCH_INSTALLED)) {
    flags |= 0x1;
    PutText(ex.Response, R::INSTALL_VERSION.Offset, R::INSTALL_VERSION.Width,
            VersionText(patches.Get(target, LIVEPATCH_NVM_VERSION)));
  }
  if (patches.Get(target, LIVEPATCH_ACTIVE)) {
    flags |= 0x2;
    PutText(ex.Response, R::ACTIVE_VERSION.Offset, R::ACTIVE_VERSION.Width,
            VersionText(patches.Get(target, LIVEPATCH_ACTIVE_VERSION)));
  }
  Put(ex.Response, R::STATUS_FLAGS, flags);
}

// A patch image from the host: the magic "KLP1", its version (packed, little-endian) and code.
bool CheckHostPatch(FwExchange& ex, uint64_t* version) {
  namespace Q = FwLivePatchRequest;
  const uint64_t length = Get(ex.Request, Q::PATCH_LENGTH);
  if (length < 8 || length > SIM_LIVEPATCH_MAX_SIZE) {
    ex.Fail(FW_ERR_FAIL, LIVEPATCH_ERR_SIZE);
    return false;
  }
  std::vector<uint8_t> patch;
  if (!ex.DmaRead(Get(ex.Request, Q::PATCH_ADDR), length, patch)) return false;
  if (patch[0] != 'K' || patch[1] != 'L' || patch[2] != 'P' || patch[3] != '1') {
    ex.Fail(FW_ERR_FAIL, LIVEPATCH_ERR_HEADER);
    return false;
  }
  *version = GetLe(patch, 4, 4);
  return true;
}

void LivePatch(FwExchange& ex) {
  namespace Q = FwLivePatchRequest;
  const uint64_t target = Get(ex.Request, Q::TARGET);
  const uint64_t opcode = Get(ex.Request, Q::OPCODE);
  const uint64_t load = Get(ex.Request, Q::LOAD_TYPE);
  if (!KnownTarget(ex, target) || (opcode != 1 && opcode != 2) || (load != 1 && load != 2))
    return ex.Fail(FW_ERR_INVALID_PARAMS);
  SimTable& patches = ex.Adapter->Tables[LIVEPATCH_TABLE];
  if (!patches.Get(0, LIVEPATCH_CAPABLE)) return ex.Fail(FW_ERR_FAIL, LIVEPATCH_ERR_UNSUPPORTED);
  if (opcode == 2) {
    if (!patches.Get(target, LIVEPATCH_ACTIVE)) return ex.Fail(FW_ERR_FAIL, LIVEPATCH_ERR_NOT_PATCHED);
    patches.Set(target, LIVEPATCH_ACTIVE, 0);
    patches.Set(target, LIVEPATCH_ACTIVE_VERSION, 0);
  } else if (load == 1) {
    if (!patches.Get(target, LIVEPATCH_INSTALLED)) return ex.Fail(FW_ERR_FAIL, LIVEPATCH_ERR_NOT_INSTALLED);
    if (patches.Get(target, LIVEPATCH_ACTIVE)) return ex.Fail(FW_ERR_FAIL, LIVEPATCH_ERR_ALREADY_PATCHED);
    patches.Set(target, LIVEPATCH_ACTIVE, 1);
    patches.Set(target, LIVEPATCH_ACTIVE_VERSION, patches.Get(target, LIVEPATCH_NVM_VERSION));
  } else {
    if (patches.Get(target, LIVEPATCH_ACTIVE)) return ex.Fail(FW_ERR_FAIL, LIVEPATCH_ERR_ALREADY_PATCHED);
    uint64_t version = 0;
    if (!CheckHostPatch(ex, &version)) return;
    patches.Set(target, LIVEPATCH_ACTIVE, 1);
    patches.Set(target, LIVEPATCH_ACTIVE_VERSION, version);
  }
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

const FwRequestRow kRows[] = {
    {QRIX_ERROR_RECOVERY_QCFG, "QRIX_ERROR_RECOVERY_QCFG", FW_HEADER_SIZE, ErrorRecoveryQcfg},
    {QRIX_LIVEPATCH_QUERY, "live-patch query", FwLivePatchQueryRequest::MIN_LENGTH, LivePatchQuery},
    {QRIX_LIVEPATCH, "live-patch command", FwLivePatchRequest::MIN_LENGTH, LivePatch},
    {QRIX_FW_RESET, "QRIX_FW_RESET", FwResetRequest::MIN_LENGTH, FwReset},
    {QRIX_DBG_READ_DIRECT, "QRIX_DBG_READ_DIRECT", FwDbgReadDirectRequest::MIN_LENGTH, DbgReadDirect},
};

}  // namespace

std::span<const FwRequestRow> FwResetPatchRequests() { return kRows; }

void SeedFirmwareRuntime(SimAdapter& a) {
  SimTable& patches = a.Tables[LIVEPATCH_TABLE];
  patches.Set(0, LIVEPATCH_CAPABLE, 1);
  // A patch for the first target waits in the NVM; the running firmware is not patched.
  patches.Set(1, LIVEPATCH_INSTALLED, 1);
  patches.Set(1, LIVEPATCH_NVM_VERSION, uint64_t(a.FwVersion[0]) << 24 | uint64_t(a.FwVersion[1]) << 16 |
                                            uint64_t(a.FwVersion[2]) << 8 | 1);
  patches.Set(1, LIVEPATCH_ACTIVE, 0);
  if (a.Generation >= 5) patches.Set(2, LIVEPATCH_INSTALLED, 0);
  ResetCounter(a) = 0;
}

}  // namespace sim
