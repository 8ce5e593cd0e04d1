// NVM directory, item read, raw dump and device information requests.
#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/nvm_image.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/firmware/nvm/nvm_messages.h"

namespace sim {
namespace {

// QRIX_NVM_GET_DIR_INFO: entry count and entry length of the directory.
void GetDirInfo(FwExchange& ex) {
  uint32_t count, len;
  if (NvmDirectoryInfo(ex.Host->Nvm(*ex.Adapter), count, len) != NvmResult::Ok) return ex.Fail(FW_ERR_RESOURCE);
  ex.Respond(FwNvmDirInfoResponse::LENGTH);
  Put(ex.Response, FwNvmDirInfoResponse::ENTRIES, count);
  Put(ex.Response, FwNvmDirInfoResponse::ENTRY_LENGTH, len);
}

// QRIX_NVM_GET_DIR_ENTRIES: the entries (count x entry length bytes) are written to the host
// buffer.
void GetDirEntries(FwExchange& ex) {
  const auto& nvm = ex.Host->Nvm(*ex.Adapter);
  uint32_t count, len;
  if (NvmDirectoryInfo(nvm, count, len) != NvmResult::Ok) return ex.Fail(FW_ERR_RESOURCE);
  size_t start = NVM_DIR_OFFSET + NVM_DIR_HEADER, size = size_t(count) * len;
  ex.RespondWithHostData(std::span<const uint8_t>(nvm).subspan(start, size));
}

// QRIX_NVM_READ into the host buffer. The range must lie inside the item's reserved length.
void Read(FwExchange& ex) {
  const auto& nvm = ex.Host->Nvm(*ex.Adapter);
  namespace Q = FwNvmReadRequest;
  uint32_t index = Get(ex.Request, Q::DIR_IDX), offset = Get(ex.Request, Q::OFFSET),
           length = Get(ex.Request, Q::LEN);
  if (index == 0xFFFF) return FwNvmReadByPosition(ex);
  NvmEntry e;
  if (NvmGetEntry(nvm, index, e) != NvmResult::Ok || e.Type == 0)
    return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_READ_ERR_NO_ITEM);
  if (!Fits(e.ItemLength, offset, length) || !Fits(nvm.size(), uint64_t(e.Offset) + offset, length))
    return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_READ_ERR_RANGE);
  ex.RespondWithHostData(std::span<const uint8_t>(nvm).subspan(e.Offset + size_t(offset), length));
}

// QRIX_NVM_RAW_DUMP: flash bytes by NVM address into the host buffer.
void RawDump(FwExchange& ex) {
  const auto& nvm = ex.Host->Nvm(*ex.Adapter);
  uint32_t address = Get(ex.Request, FwNvmRawRequest::NVM_ADDR);
  uint32_t length = Get(ex.Request, FwNvmRawRequest::LEN);
  if (!Fits(nvm.size(), address, length)) return ex.Fail(FW_ERR_INVALID_PARAMS);
  ex.RespondWithHostData(std::span<const uint8_t>(nvm).subspan(address, length));
}

// QRIX_NVM_GET_DEV_INFO: flash identity and sizes; the reserved size covers the boot block and
// directory.
void GetDevInfo(FwExchange& ex) {
  const auto& nvm = ex.Host->Nvm(*ex.Adapter);
  namespace R = FwNvmDevInfoResponse;
  ex.Respond(R::LENGTH);
  auto r = std::span<uint8_t>(ex.Response);
  Put(r, R::MANUFACTURER_ID, 0x00C2);
  Put(r, R::DEVICE_ID, 0x2018);
  Put(r, R::SECTOR_SIZE, NVM_ITEM_ALIGN);
  Put(r, R::NVRAM_SIZE, nvm.size());
  Put(r, R::RESERVED_SIZE, NVM_ITEMS_START);
  Put(r, R::AVAILABLE_SIZE, nvm.size() > NVM_ITEMS_START ? nvm.size() - NVM_ITEMS_START : 0);
  const uint64_t cfg = ex.Adapter->Tables[NVM_ADMIN_TABLE].Get(0, NVM_ADMIN_ACTIVE_CFG_VERSION, SIM_NVM_CFG_VERSION);
  Put(r, R::CFG_VERSION_MAJOR, cfg >> 16 & 0xFF);
  Put(r, R::CFG_VERSION_MINOR, cfg >> 8 & 0xFF);
  Put(r, R::CFG_VERSION_UPDATE, cfg & 0xFF);
}

const FwRequestRow kRows[] = {
    {QRIX_NVM_GET_DIR_INFO, "QRIX_NVM_GET_DIR_INFO", FwRequestHeader::SIZE, GetDirInfo},
    {QRIX_NVM_GET_DIR_ENTRIES, "QRIX_NVM_GET_DIR_ENTRIES", FwNvmDirEntriesRequest::MIN_LENGTH, GetDirEntries},
    {QRIX_NVM_READ, "QRIX_NVM_READ", FwNvmReadRequest::MIN_LENGTH, Read},
    {QRIX_NVM_RAW_DUMP, "QRIX_NVM_RAW_DUMP", FwNvmRawRequest::MIN_LENGTH, RawDump},
    {QRIX_NVM_GET_DEV_INFO, "QRIX_NVM_GET_DEV_INFO", FwNvmDevInfoRequest::MIN_LENGTH, GetDevInfo},
};

}  // namespace

std::span<const FwRequestRow> FwNvmDirRequests() { return kRows; }

}  // namespace sim
