#include "tamsel_lib/hal/nic/info/nic_health.h"

#include <algorithm>
#include <vector>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/port/port_stats.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/platform.h"

NicPcieLink niciDecodePcieLinkDwords(uint32_t caps, uint32_t status) {
  NicPcieLink link;
  link.MaxSpeed = uint8_t(caps & 0xF);
  link.MaxWidth = uint8_t((caps >> 4) & 0x3F);
  link.Speed = uint8_t((status >> 16) & 0xF);
  link.Width = uint8_t((status >> 20) & 0x3F);
  return link;
}

uint32_t niciPcieLink(uint32_t handle, NicPcieLink* link) {
  QrixExchange ex(handle, QRIX_FUNC_QCFG, QrixFuncQcfg::REQUEST_LENGTH, QrixFuncQcfg::RESPONSE_LENGTH);
  if (ex.Status() != 0 || link == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  *link = {};
  ex.Put(QrixFuncQcfg::FID, QrixFuncQcfg::FID_SELF);
  uint32_t status = ex.Send();
  link->MaxWidth = ex.Get8(QrixFuncQcfg::PCIE_MAX_WIDTH);
  link->MaxSpeed = ex.Get8(QrixFuncQcfg::PCIE_MAX_SPEED);
  link->Width = ex.Get8(QrixFuncQcfg::PCIE_WIDTH);
  link->Speed = ex.Get8(QrixFuncQcfg::PCIE_SPEED);
  // An answer without the link fields (a firmware older than them, or cut short) is read from
  // the configuration space like a failed one.
  status = ex.Result(status);
  if (status == 0 && (link->MaxWidth || link->MaxSpeed || link->Width || link->Speed)) return 0;
  *link = {};
  LibDebug("PCIe link from the firmware: status 0x%X, reading the configuration space", status);
  uint32_t caps = 0, linkStatus = 0;
  status = TamselPciBarReadDword(handle, NIC_PCI_LINK_CAPS_DWORD, &caps);
  if (status == 0) status = TamselPciBarReadDword(handle, NIC_PCI_LINK_STATE_DWORD, &linkStatus);
  if (status != 0) return status;
  *link = niciDecodePcieLinkDwords(caps, linkStatus);
  return 0;
}

uint32_t niciFirmwareDebugTrace(uint32_t handle, uint32_t type, std::string* text) {
  TamselDevice* device = QrixNicDevice(handle, nullptr);
  if (device == nullptr || text == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  text->clear();
  DriverManagement* driver = Platform().Driver;
  if (driver == nullptr) return TAMSEL_STATUS_FAILED;
  DriverValues out;
  uint32_t rc = driver->InvokeMethod(device->InterfaceName, "KRVN_FwCoredump", "DbgfsBufferInfo",
                                     {DriverNumber("type", type)}, out);
  const DriverValue* size = FindDriverValue(out, "max_buf_size");
  if (rc != 0 || size == nullptr || size->IsArray) {
    LibDebug("DbgfsBufferInfo failed: status 0x%X", rc);
    return rc != 0 ? rc : TAMSEL_STATUS_FAILED;
  }
  if (size->Number == 0) return TAMSEL_STATUS_NO_DEBUG_TRACE;
  // The size is the driver's word; a trace beyond any sensible size is not fetched.
  if (size->Number > NIC_DEBUG_TRACE_LIMIT) {
    LibDebug("DbgfsBufferInfo: a trace of %llu bytes is beyond the limit", static_cast<unsigned long long>(size->Number));
    return TAMSEL_STATUS_FAILED;
  }
  const uint64_t announced = size->Number;
  out.clear();
  rc = driver->InvokeMethod(device->InterfaceName, "KRVN_FwCoredump", "DbgFsRetrieveBuffer",
                            {DriverNumber("type", type), DriverNumber("BufferLength", announced)}, out);
  const DriverValue* bytes = FindDriverValue(out, "buffer");
  if (rc != 0 || bytes == nullptr || !bytes->IsArray) {
    LibDebug("DbgFsRetrieveBuffer failed: status 0x%X", rc);
    return rc != 0 ? rc : TAMSEL_STATUS_FAILED;
  }
  if (bytes->Bytes.empty()) return TAMSEL_STATUS_NO_DEBUG_TRACE;
  // No more than announced, and the text ends at its first NUL.
  size_t length = std::min<size_t>(bytes->Bytes.size(), size_t(announced));
  auto end = std::find(bytes->Bytes.begin(), bytes->Bytes.begin() + std::ptrdiff_t(length), uint8_t(0));
  text->assign(bytes->Bytes.begin(), end);
  return 0;
}

uint32_t niciGetGenericStats(uint32_t handle, NicGenericStats* stats) {
  namespace Q = QrixGenericQstatsRequest;
  namespace B = QrixGenericStatsBlock;
  QrixExchange ex(handle, QRIX_STAT_GENERIC_QSTATS, Q::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  if (ex.Status() != 0 || stats == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  *stats = {};
  uint8_t block[B::SIZE] = {};
  static_assert(Q::BLOCK == B::SIZE);
  ex.Put(Q::DATA_LEN, Q::BLOCK);
  // The counters come back by DMA; the answer itself carries nothing read here.
  const uint32_t status = ex.SendDma(Q::HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, block);
  if (status != 0) {
    if (status == TAMSEL_FW_STATUS_UNSUPPORTED) LibDebug("NVM option 945 should be enabled.");
    LibDebug("QRIX_STAT_GENERIC_QSTATS failed with status 0x%X", status);
    return status;
  }
  ConstByteSpan b(block);
  const QrixField* header[] = {&B::HDR_POSTED, &B::HDR_NONPOSTED, &B::HDR_CMPL};
  const QrixField* data[] = {&B::DATA_POSTED, &B::DATA_NONPOSTED, &B::DATA_CMPL};
  const QrixField* misses[] = {&B::CACHE_MISS_CFCQ, &B::CACHE_MISS_CFCS, &B::CACHE_MISS_CFCC, &B::CACHE_MISS_CFCM};
  for (size_t i = 0; i < 3; ++i) {
    stats->HeaderCredits[i] = QrixGet(b, *header[i]);
    stats->DataCredits[i] = QrixGet(b, *data[i]);
  }
  for (size_t i = 0; i < 4; ++i) stats->CacheMisses[i] = QrixGet(b, *misses[i]);
  return 0;
}

uint32_t niciRingDiscards(uint32_t handle, uint64_t* discards) {
  if (discards == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  *discards = 0;
  // The flags byte of this reading: 4 (bit 0, RoCE traffic only, stays clear).
  constexpr uint8_t kFlags = 4;
  uint8_t response[QrixFuncQstatsResponse::SIZE] = {};
  const uint32_t status = niciGetFuncQStats(handle, response, sizeof response, kFlags);
  if (status != 0) return status;
  *discards = QrixGet(ConstByteSpan(response), QrixFuncQstatsResponse::RX_DISCARD_PKTS);
  return 0;
}

uint32_t niciPcieTrouble(uint32_t handle, bool longBlock, NicPcieTrouble* trouble) {
  if (trouble == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  *trouble = {};
  std::vector<uint8_t> block;
  uint16_t filled = 0;
  const uint16_t length = longBlock ? QrixPcieQstatsRequest::LONG_BLOCK : QrixPcieQstatsRequest::SHORT_BLOCK;
  const uint32_t status = niciGetPcieStats(handle, length, &block, &filled);
  if (status != 0) return status;
  const std::vector<uint64_t> rows =
      niciPcieStatsValues(ConstByteSpan(block), longBlock && filled > QrixPcieQstatsRequest::SHORT_BLOCK);
  auto row = [&](size_t r) -> uint64_t { return r < rows.size() ? rows[r] : 0; };
  trouble->Physical = row(0);
  trouble->Dllp = row(1);
  trouble->Tlp = row(2);
  // Buckets 0 to 2 of the non-posted header, posted header and posted data histograms.
  constexpr size_t kFirstRows[] = {47, 55, 63};
  for (size_t kind = 0; kind < 3; ++kind)
    for (size_t bucket = 0; bucket < 3; ++bucket) trouble->TlCredits[3 * kind + bucket] = row(kFirstRows[kind] + bucket);
  return 0;
}
