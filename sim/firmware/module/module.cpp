// Transceiver module requests: port PHY capabilities, module memory reads and writes through
// the I2C master (with the CMIS command engine on page 9Fh), the sideband pins and the module
// statistics record.
#include <algorithm>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/sim_link.h"
#include "sim/sim_modules.h"
#include "sim/firmware/module/module_messages.h"

namespace sim {
namespace {

constexpr uint32_t CAPS_BANK_SELECT = 1u << 2;
constexpr uint32_t CAPS_MODULE_DIAG = 1u << 11;
constexpr uint32_t SIDEBAND_LOW_POWER = 1u << 6;
constexpr uint32_t SIDEBAND_TX_DISABLE = 1u << 2;

// Command data block (CMIS page 9Fh): command id at 128-129, arguments at 130-133, the reply
// from 134. The lower memory reports completion in byte 8 (0x40) and the status in byte 37.
constexpr int CDB_PAGE = 0x9F;
constexpr size_t CDB_COMMAND = 0;  // area offsets (page byte - 128)
constexpr size_t CDB_REPLY = 6;
constexpr size_t LOWER_CDB_COMPLETE = 8;
constexpr size_t LOWER_CDB_STATUS = 37;

bool PortOf(FwExchange& ex, uint16_t port, size_t& out) {
  out = port == 0xFFFF ? ex.Function().Port : port;
  if (out >= ex.Adapter->PortCount()) {
    ex.Fail(FW_ERR_INVALID_PARAMS);
    return false;
  }
  return true;
}

bool ModulePresent(FwExchange& ex, size_t port) {
  return ex.Adapter->Ports().Get(port, PORT_MODULE_STATUS) <= 2;
}

// The histogram command carries no extended payload, a one-byte local payload and its check code.
bool HistogramArgumentsValid(const std::vector<uint8_t>& cdb) {
  static const uint8_t expected[4] = {0x00, 0x00, 0x01, 0xEC};
  constexpr size_t ARGUMENTS = 130 - 128;
  if (cdb.size() < ARGUMENTS + 4) return false;
  return std::equal(std::begin(expected), std::end(expected), cdb.begin() + ARGUMENTS);
}

// Runs a command the host wrote, at the host's first poll of the completion byte.
void RunPendingCdb(FwExchange& ex, size_t port) {
  SimAdapter& a = *ex.Adapter;
  uint64_t command = a.Ports().Get(port, PORT_CDB_PENDING);
  std::vector<uint8_t>* lower = ModuleArea(a, port, 0xA0, 0, MODULE_LOWER);
  std::vector<uint8_t>* cdb = ModuleArea(a, port, 0xA0, 0, CDB_PAGE);
  if (command == 0 || !lower || !cdb) return;
  a.Ports().Set(port, PORT_CDB_PENDING, 0);
  uint8_t status = 1;  // success
  std::fill(cdb->begin() + CDB_REPLY, cdb->end(), 0);
  if (command == 0x0042) {
    (*cdb)[154 - 128] = 0x01;  // command 0290h supported
  } else if (command == 0x0290 && !HistogramArgumentsValid(*cdb)) {
    status = 0x46;  // arguments or check code do not match the command
  } else if (command == 0x0290) {
    auto& r = *cdb;
    r[137 - 128] = 5;  // hours to the next write
    static const uint32_t bins[11] = {0, 0, 0, 3600, 86400, 172800, 7200, 0, 0, 0, 0};
    uint32_t total = 0;
    for (int i = 0; i < 11; ++i) {
      total += bins[i];
      for (int b = 0; b < 4; ++b) r[144 - 128 + 4 * i + b] = uint8_t(bins[i] >> (8 * (3 - b)));
    }
    for (int b = 0; b < 4; ++b) r[140 - 128 + b] = uint8_t(total >> (8 * (3 - b)));
  } else {
    status = 0x42;  // unknown command
  }
  (*lower)[LOWER_CDB_COMPLETE] |= 0x40;
  (*lower)[LOWER_CDB_STATUS] = status;
  ex.Host->MarkAdapter(a);
}

// The area and position of byte n (0-255) of the window, or nullptr when the module lacks it.
std::vector<uint8_t>* WindowArea(SimAdapter& a, size_t port, uint8_t address, uint8_t bank, uint16_t page,
                                 size_t n) {
  if (n < MODULE_AREA) return ModuleArea(a, port, address, 0, MODULE_LOWER);
  if (page > 0xFF) return nullptr;
  // Banks apply to pages 10h and above; the lower pages are the same in every bank.
  return ModuleArea(a, port, address, page >= 0x10 ? bank : 0, page);
}

struct I2cRange {
  size_t Port = 0;
  uint8_t Address = 0, Bank = 0;
  uint16_t Page = 0, Offset = 0;
  size_t Length = 0;
};

bool ReadI2cRange(FwExchange& ex, I2cRange& r) {
  namespace M = FwModuleI2c;
  if (!PortOf(ex, uint16_t(Get(ex.Request, M::PORT_ID)), r.Port)) return false;
  r.Address = uint8_t(Get(ex.Request, M::I2C_ADDR));
  r.Bank = (Get(ex.Request, M::ENABLES) & 0x2) ? uint8_t(Get(ex.Request, M::BANK)) : 0;
  r.Page = uint16_t(Get(ex.Request, M::PAGE));
  r.Offset = uint16_t(Get(ex.Request, M::OFFSET));
  r.Length = size_t(Get(ex.Request, M::LENGTH));
  if (r.Length == 0 || r.Length > M::MAX_DATA || r.Offset + r.Length > 2 * MODULE_AREA) {
    ex.Fail(FW_ERR_INVALID_PARAMS);
    return false;
  }
  if (r.Bank != 0 && !(ex.Adapter->Ports().Get(r.Port, PORT_PHY_CAPS) & CAPS_BANK_SELECT)) {
    ex.Fail(FW_ERR_INVALID_PARAMS);
    return false;
  }
  // No module, or a part of the window it does not have: the module does not acknowledge.
  if (!ModulePresent(ex, r.Port)) {
    ex.Fail(FW_ERR_FAIL);
    return false;
  }
  for (size_t n = r.Offset; n < r.Offset + r.Length; ++n)
    if (!WindowArea(*ex.Adapter, r.Port, r.Address, r.Bank, r.Page, n)) {
      ex.Fail(FW_ERR_FAIL);
      return false;
    }
  return true;
}

void PortPhyQcaps(FwExchange& ex) {
  namespace R = FwPortPhyQcapsResponse;
  size_t port;
  if (!PortOf(ex, uint16_t(Get(ex.Request, FwPortPhyQcapsRequest::PORT_ID)), port)) return;
  ex.Respond(R::LENGTH);
  uint32_t caps = uint32_t(ex.Adapter->Ports().Get(port, PORT_PHY_CAPS));
  Put(ex.Response, R::FLAGS2, caps);
  Put(ex.Response, R::MODULE_DIAG_DATA_SIZE, (caps & CAPS_MODULE_DIAG) ? MODULE_DIAG_RECORD : 0);
  Put(ex.Response, R::VDM_STATS_COUNT, ex.Adapter->Ports().Get(port, PORT_VDM_COUNT));
}

void ModuleI2cRead(FwExchange& ex) {
  I2cRange r;
  if (!ReadI2cRange(ex, r)) return;
  if (r.Address == 0xA0 && r.Offset <= LOWER_CDB_COMPLETE && LOWER_CDB_COMPLETE < r.Offset + r.Length)
    RunPendingCdb(ex, r.Port);
  ex.Respond(FwModuleI2cReadResponse::LENGTH);
  for (size_t i = 0; i < r.Length; ++i) {
    size_t n = r.Offset + i;
    const auto* area = WindowArea(*ex.Adapter, r.Port, r.Address, r.Bank, r.Page, n);
    ex.Response[FwModuleI2cReadResponse::DATA.Offset + i] = (*area)[n % MODULE_AREA];
  }
}

// The identification bytes are read-only: the identifier, revision and status bytes of the lower
// memory and upper page 00h at 0xA0 (all of the SFP identification memory).
bool ReadOnly(SimAdapter& a, const I2cRange& r, size_t n) {
  if (r.Address != 0xA0) return false;
  const auto* lower = ModuleArea(a, r.Port, 0xA0, 0, MODULE_LOWER);
  const bool sfp = lower && ((*lower)[0] == 0x03 || (*lower)[0] == 0x04);
  if (n < MODULE_AREA) return sfp || n <= 2;
  return r.Page == 0;
}

void ModuleI2cWrite(FwExchange& ex) {
  I2cRange r;
  if (!ReadI2cRange(ex, r)) return;
  SimAdapter& a = *ex.Adapter;
  for (size_t n = r.Offset; n < r.Offset + r.Length; ++n)
    if (ReadOnly(a, r, n)) return ex.Fail(FW_ERR_INVALID_PARAMS);
  for (size_t i = 0; i < r.Length; ++i) {
    size_t n = r.Offset + i;
    auto* area = WindowArea(a, r.Port, r.Address, r.Bank, r.Page, n);
    (*area)[n % MODULE_AREA] = ex.Request[FwModuleI2cWriteRequest::DATA.Offset + i];
  }
  // A command id written to page 9Fh waits for the host's poll; its completion flag clears.
  if (r.Address == 0xA0 && r.Page == CDB_PAGE && r.Offset <= 129 && 129 < r.Offset + r.Length) {
    const auto& cdb = *ModuleArea(a, r.Port, 0xA0, 0, CDB_PAGE);
    a.Ports().Set(r.Port, PORT_CDB_PENDING, uint64_t(cdb[CDB_COMMAND]) << 8 | cdb[CDB_COMMAND + 1]);
    if (auto* lower = ModuleArea(a, r.Port, 0xA0, 0, MODULE_LOWER)) {
      (*lower)[LOWER_CDB_COMPLETE] &= uint8_t(~0x40);
      (*lower)[LOWER_CDB_STATUS] = 0x81;  // captured
    }
  }
  ex.Host->MarkAdapter(a);
  ex.Respond(FW_HEADER_SIZE);
}

// What the pins do to the module's own memory: low power shows in its state, a disabled
// transmitter in its disable controls.
void ApplySideband(SimAdapter& a, size_t port, uint32_t sideband) {
  auto* lower = ModuleArea(a, port, 0xA0, 0, MODULE_LOWER);
  if (!lower) return;
  const uint8_t id = (*lower)[0];
  const bool low = sideband & SIDEBAND_LOW_POWER, off = sideband & SIDEBAND_TX_DISABLE;
  if (id == 0x03 || id == 0x04) {
    if (auto* a2 = ModuleArea(a, port, 0xA2, 0, MODULE_LOWER)) (*a2)[110] = off ? ((*a2)[110] | 0x80) : ((*a2)[110] & 0x7F);
  } else if (id == 0x0C || id == 0x0D || id == 0x11) {
    (*lower)[86] = off ? 0x0F : 0x00;
    (*lower)[93] = low ? 0x03 : 0x00;  // power override with power set
  } else {
    (*lower)[3] = uint8_t(((low ? 1 : 3) << 1) | ((*lower)[3] & 0x01));
    if (auto* p10 = ModuleArea(a, port, 0xA0, 0, 0x10)) (*p10)[130 - 128] = off ? 0xFF : 0x00;
  }
}

void SfpSidebandCfg(FwExchange& ex) {
  namespace R = FwSfpSidebandCfgRequest;
  size_t port;
  if (!PortOf(ex, uint16_t(Get(ex.Request, R::PORT_ID)), port)) return;
  SimTable& ports = ex.Adapter->Ports();
  const uint32_t mask = uint32_t(Get(ex.Request, R::MASK)), value = uint32_t(Get(ex.Request, R::VALUE));
  // Pins the board does not wire cannot be driven.
  if (mask == 0 || (mask & ~uint32_t(ports.Get(port, PORT_SIDEBAND_CAPS))) != 0) return ex.Fail(FW_ERR_UNSUPPORTED);
  uint32_t sideband = (uint32_t(ports.Get(port, PORT_SIDEBAND)) & ~mask) | (value & mask);
  ports.Set(port, PORT_SIDEBAND, sideband);
  ApplySideband(*ex.Adapter, port, sideband);
  ex.Host->MarkAdapter(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

// The caller's port; a port without a module has no record (length 0).
void ModuleDiagQstats(FwExchange& ex) {
  namespace R = FwModuleDiagQstatsResponse;
  const size_t port = ex.Function().Port;
  if (!(ex.Adapter->Ports().Get(port, PORT_PHY_CAPS) & CAPS_MODULE_DIAG)) return ex.Fail(FW_ERR_UNSUPPORTED);
  const size_t room = size_t(Get(ex.Request, FwModuleDiagQstatsRequest::DATA_LEN));
  auto it = ex.Adapter->Bytes.find("module." + std::to_string(port) + ".diag");
  std::vector<uint8_t> record;
  if (it != ex.Adapter->Bytes.end() && ModulePresent(ex, port)) record = it->second;
  if (record.size() > room) return ex.Fail(FW_ERR_RESOURCE);
  if (!record.empty() && !ex.DmaWrite(ex.HostAddress(), record)) return;
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::DIAG_DATA_LEN, record.size());
  for (size_t i = 0; i < 7 && record.size() >= 42; ++i) ex.Response[R::LANE_FLAGS + i] = record[36 + i];
}

const FwRequestRow kRows[] = {
    {QRIX_PORT_PHY_QCAPS, "QRIX_PORT_PHY_QCAPS", FwPortPhyQcapsRequest::MIN_LENGTH, PortPhyQcaps},
    {QRIX_PORT_PHY_I2C_WRITE, "QRIX_PORT_PHY_I2C_WRITE", FwModuleI2cWriteRequest::MIN_LENGTH, ModuleI2cWrite},
    {QRIX_PORT_PHY_I2C_READ, "QRIX_PORT_PHY_I2C_READ", FwModuleI2cReadRequest::MIN_LENGTH, ModuleI2cRead},
    {QRIX_PORT_SFP_SIDEBAND_CFG, "QRIX_PORT_SFP_SIDEBAND_CFG", FwSfpSidebandCfgRequest::MIN_LENGTH, SfpSidebandCfg},
    {QRIX_PORT_MODULE_DIAG_QSTATS, "QRIX_PORT_MODULE_DIAG_QSTATS", FwModuleDiagQstatsRequest::MIN_LENGTH,
     ModuleDiagQstats},
};

}  // namespace

std::span<const FwRequestRow> FwModuleRequests() { return kRows; }

}  // namespace sim
