// NVM directory, item read, raw dump and device information requests.
#include "sim/firmware/fw_dispatch.h"
#include "sim/nvm_image.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"

namespace sim {
namespace {

// QRIX_NVM_GET_DIR_INFO: 16-byte request; 24-byte response: entries u32 @8, entry length u32 @12.
void GetDirInfo(FwExchange& ex) {
  uint32_t count, len;
  if (NvmDirectoryInfo(ex.Host->Nvm(*ex.Adapter), count, len) != NvmResult::Ok) return ex.Fail(FW_ERR_RESOURCE);
  ex.Respond(24);
  Put32(ex.Response, 8, count);
  Put32(ex.Response, 12, len);
}

// QRIX_NVM_GET_DIR_ENTRIES: host address u64 @16; the entries (count x entry length bytes) are
// written to the host buffer. 16-byte response.
void GetDirEntries(FwExchange& ex) {
  const auto& nvm = ex.Host->Nvm(*ex.Adapter);
  uint32_t count, len;
  if (NvmDirectoryInfo(nvm, count, len) != NvmResult::Ok) return ex.Fail(FW_ERR_RESOURCE);
  size_t start = NVM_DIR_OFFSET + NVM_DIR_HEADER, size = size_t(count) * len;
  ex.RespondWithHostData(std::span<const uint8_t>(nvm).subspan(start, size));
}

// QRIX_NVM_READ: host address u64 @16, dir index u16 @24, offset u32 @28, length u32 @32.
// The range must lie inside the item's reserved length. 16-byte response.
void Read(FwExchange& ex) {
  const auto& nvm = ex.Host->Nvm(*ex.Adapter);
  uint32_t index = Get16(ex.Request, 24), offset = Get32(ex.Request, 28), length = Get32(ex.Request, 32);
  if (index == 0xFFFF) return FwNvmReadByPosition(ex);
  NvmEntry e;
  if (NvmGetEntry(nvm, index, e) != NvmResult::Ok || e.Type == 0)
    return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_READ_ERR_NO_ITEM);
  if (!Fits(e.ItemLength, offset, length) || !Fits(nvm.size(), uint64_t(e.Offset) + offset, length))
    return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_READ_ERR_RANGE);
  ex.RespondWithHostData(std::span<const uint8_t>(nvm).subspan(e.Offset + size_t(offset), length));
}

// QRIX_NVM_RAW_DUMP: host address u64 @16, NVM address u32 @24, length u32 @28. 16-byte response.
void RawDump(FwExchange& ex) {
  const auto& nvm = ex.Host->Nvm(*ex.Adapter);
  uint32_t address = Get32(ex.Request, 24), length = Get32(ex.Request, 28);
  if (!Fits(nvm.size(), address, length)) return ex.Fail(FW_ERR_INVALID_PARAMS);
  ex.RespondWithHostData(std::span<const uint8_t>(nvm).subspan(address, length));
}

// QRIX_NVM_GET_DEV_INFO: flag byte @16; 96-byte response:
//   @8 manufacturer id u16, @10 device id u16, @12 sector size u32, @16 NVRAM size u32,
//   @20 reserved size u32 (boot block and directory), @24 available size u32.
void GetDevInfo(FwExchange& ex) {
  const auto& nvm = ex.Host->Nvm(*ex.Adapter);
  ex.Respond(96);
  auto r = std::span<uint8_t>(ex.Response);
  Put16(r, 8, 0x00C2);
  Put16(r, 10, 0x2018);
  Put32(r, 12, NVM_ITEM_ALIGN);
  Put32(r, 16, nvm.size());
  Put32(r, 20, NVM_ITEMS_START);
  Put32(r, 24, nvm.size() > NVM_ITEMS_START ? nvm.size() - NVM_ITEMS_START : 0);
}

const FwRequestRow kRows[] = {
    {QRIX_NVM_GET_DIR_INFO, "QRIX_NVM_GET_DIR_INFO", 16, GetDirInfo},
    {QRIX_NVM_GET_DIR_ENTRIES, "QRIX_NVM_GET_DIR_ENTRIES", 24, GetDirEntries},
    {QRIX_NVM_READ, "QRIX_NVM_READ", 36, Read},
    {QRIX_NVM_RAW_DUMP, "QRIX_NVM_RAW_DUMP", 32, RawDump},
    {QRIX_NVM_GET_DEV_INFO, "QRIX_NVM_GET_DEV_INFO", 17, GetDevInfo},
};

}  // namespace

std::span<const FwRequestRow> FwNvmDirRequests() { return kRows; }

}  // namespace sim
