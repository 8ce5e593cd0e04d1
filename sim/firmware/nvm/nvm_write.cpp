// NVM item creation and writes, raw block writes, defragmentation and position reads: the
// firmware side that changes the flash.
//
// Allocation: a new item goes after every live item (4 KiB aligned). Space of deleted entries
// (type 0) is only reclaimed by QRIX_NVM_DEFRAG, so a flash whose free space lies in such holes
// refuses creation as fragmented until it is defragmented.
//
// DataLength and CRC: the firmware keeps them up to date. A modify ending a transfer (flags 0,
// or 3 for the last chunk of a multi-chunk transfer) sets DataLength to the end of the written
// range and erases the rest of the item; an intermediate chunk (flags 1) only grows DataLength.
// Writes past the item's reserved length are refused.
#include <algorithm>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/nvm_image.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/firmware/nvm/nvm_messages.h"

namespace sim {
namespace {

// Command-specific errors.
constexpr uint8_t NVM_WRITE_ERR_FRAGMENTED = 1;  // enough free space, but not in one piece
constexpr uint8_t NVM_WRITE_ERR_NO_SPACE = 2;
constexpr uint8_t NVM_WRITE_ERR_EXISTS = 3;
constexpr uint8_t NVM_WRITE_ERR_DIR_FULL = 4;
constexpr uint8_t NVM_MODIFY_ERR_NO_ITEM = 1;
constexpr uint8_t NVM_MODIFY_ERR_RANGE = 2;
constexpr uint8_t NVM_DEFRAG_ERR_DAMAGED = 1;  // an item runs past the flash or over another item

// More parts of the item follow; any other value (the host sends 0x3) ends the transfer.
constexpr uint16_t MODIFY_FLAG_MORE = 0x1;

uint64_t AlignUp(uint64_t v) { return (v + NVM_ITEM_ALIGN - 1) / NVM_ITEM_ALIGN * NVM_ITEM_ALIGN; }

std::vector<NvmEntry> Entries(std::span<const uint8_t> nvm) {
  std::vector<NvmEntry> out;
  uint32_t count = 0, len = 0;
  if (NvmDirectoryInfo(nvm, count, len) != NvmResult::Ok) return out;
  out.resize(count);
  for (uint32_t i = 0; i < count; ++i) NvmGetEntry(nvm, i, out[i]);
  return out;
}

void RefreshChecksum(std::span<uint8_t> nvm, uint32_t index, NvmEntry& e) {
  e.CheckSum = Fits(nvm.size(), e.Offset, e.DataLength) ? Crc32(nvm.subspan(e.Offset, e.DataLength)) : 0;
  NvmPutEntry(nvm, index, e);
}

// The directory block: every change of an entry lies in it.
void MarkDirectory(FwExchange& ex) { ex.Host->MarkNvm(*ex.Adapter, NVM_DIR_OFFSET, NVM_DIR_BLOCK); }

// Writes data at `offset` of item `index` with the modify rules above.
bool WriteIntoItem(FwExchange& ex, uint32_t index, uint16_t flags, uint32_t offset, std::span<const uint8_t> data) {
  auto& nvm = ex.Host->Nvm(*ex.Adapter);
  NvmEntry e;
  if (NvmGetEntry(nvm, index, e) != NvmResult::Ok || e.Type == 0) {
    ex.Fail(FW_ERR_INVALID_PARAMS, NVM_MODIFY_ERR_NO_ITEM);
    return false;
  }
  // The whole item must lie in the flash: the end of a transfer erases up to its end.
  if (!Fits(e.ItemLength, offset, data.size()) || !Fits(nvm.size(), e.Offset, e.ItemLength)) {
    ex.Fail(FW_ERR_INVALID_PARAMS, NVM_MODIFY_ERR_RANGE);
    return false;
  }
  std::copy(data.begin(), data.end(), nvm.begin() + e.Offset + offset);
  uint32_t end = offset + uint32_t(data.size());
  if (flags == MODIFY_FLAG_MORE) {
    e.DataLength = std::max(e.DataLength, end);
  } else {
    e.DataLength = end;
    std::fill(nvm.begin() + e.Offset + end, nvm.begin() + e.Offset + e.ItemLength, uint8_t(0xFF));
  }
  RefreshChecksum(nvm, index, e);
  MarkDirectory(ex);
  ex.Host->MarkNvm(*ex.Adapter, e.Offset + offset, (flags == MODIFY_FLAG_MORE ? end : e.ItemLength) - offset);
  return true;
}

// QRIX_NVM_WRITE: creates (type, ordinal, extension) with the item length; with data (data
// length and a host buffer) the data is written into it too.
void Write(FwExchange& ex) {
  auto& nvm = ex.Host->Nvm(*ex.Adapter);
  namespace Q = FwNvmWriteRequest;
  uint16_t type = Get(ex.Request, Q::DIR_TYPE), ordinal = Get(ex.Request, Q::DIR_ORDINAL);
  uint16_t ext = Get(ex.Request, Q::DIR_EXT), attr = Get(ex.Request, Q::DIR_ATTR);
  uint32_t dataLength = Get(ex.Request, Q::DIR_DATA_LENGTH), itemLength = Get(ex.Request, Q::DIR_ITEM_LENGTH);
  if (type == 0) return ex.Fail(FW_ERR_INVALID_PARAMS);
  uint32_t existing;
  if (NvmFindItem(nvm, type, ordinal, ext, existing) == NvmResult::Ok) {
    // The update staging area is scratch space: creating it again replaces it (its old space
    // becomes a hole), which is how a host grows it for a larger package. A refused creation
    // keeps the old one.
    if (!(type == NVM_STAGING_TYPE && ordinal == 0 && ext == 0))
      return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_WRITE_ERR_EXISTS);
    std::vector<uint8_t> before = nvm;
    NvmEntry old;
    NvmGetEntry(nvm, existing, old);
    old.Type = 0;
    NvmPutEntry(nvm, existing, old);
    Write(ex);
    if (ex.ErrorCode != 0) nvm = std::move(before);
    return;
  }
  std::vector<uint8_t> data;
  if (dataLength != 0 && !ex.DmaRead(ex.HostAddress(), dataLength, data)) return;
  uint64_t need = (std::max<uint64_t>(itemLength, dataLength) + 3) & ~uint64_t(3);
  if (need == 0) return ex.Fail(FW_ERR_INVALID_PARAMS);

  // Free space: the tail after the last live item, and the holes of deleted entries.
  uint64_t end = NVM_ITEMS_START, holes = 0;
  bool freeSlot = false;
  for (const NvmEntry& e : Entries(nvm)) {
    if (e.Type == 0) {
      holes += e.ItemLength;
      freeSlot = true;
    } else {
      end = std::max<uint64_t>(end, uint64_t(e.Offset) + e.ItemLength);
    }
  }
  uint64_t tail = nvm.size() > AlignUp(end) ? nvm.size() - AlignUp(end) : 0;
  if (need > tail) return ex.Fail(FW_ERR_RESOURCE, need <= tail + holes ? NVM_WRITE_ERR_FRAGMENTED : NVM_WRITE_ERR_NO_SPACE);
  uint32_t index;
  NvmResult r = NvmAddItem(nvm, type, ordinal, ext, attr, {}, uint32_t(need), index);
  if (r == NvmResult::DirectoryFull && !freeSlot) return ex.Fail(FW_ERR_RESOURCE, NVM_WRITE_ERR_DIR_FULL);
  if (r != NvmResult::Ok) return ex.Fail(FW_ERR_RESOURCE, NVM_WRITE_ERR_NO_SPACE);
  // The new item may lie over bytes of deleted items: it starts erased.
  NvmEntry created;
  NvmGetEntry(nvm, index, created);
  std::fill(nvm.begin() + created.Offset, nvm.begin() + created.Offset + created.ItemLength, uint8_t(0xFF));
  MarkDirectory(ex);
  ex.Host->MarkNvm(*ex.Adapter, created.Offset, created.ItemLength);
  if (!data.empty() && !WriteIntoItem(ex, index, 0, 0, data)) return;
  ex.Respond(FW_HEADER_SIZE);
}

// QRIX_NVM_MODIFY: the host buffer supplies the bytes.
void Modify(FwExchange& ex) {
  namespace Q = FwNvmModifyRequest;
  uint32_t length = Get(ex.Request, Q::LEN);
  std::vector<uint8_t> data;
  if (length != 0 && !ex.DmaRead(ex.HostAddress(), length, data)) return;
  if (!WriteIntoItem(ex, Get(ex.Request, Q::DIR_IDX), Get(ex.Request, Q::FLAGS), Get(ex.Request, Q::OFFSET),
                     data))
    return;
  ex.Respond(FW_HEADER_SIZE);
}

// QRIX_NVM_RAW_WRITE_BLK: flash bytes by NVM address from the host buffer.
void RawWrite(FwExchange& ex) {
  auto& nvm = ex.Host->Nvm(*ex.Adapter);
  uint32_t address = Get(ex.Request, FwNvmRawRequest::NVM_ADDR);
  uint32_t length = Get(ex.Request, FwNvmRawRequest::LEN);
  if (!Fits(nvm.size(), address, length)) return ex.Fail(FW_ERR_INVALID_PARAMS);
  std::vector<uint8_t> data;
  if (length != 0 && !ex.DmaRead(ex.HostAddress(), length, data)) return;
  std::copy(data.begin(), data.end(), nvm.begin() + address);
  ex.Host->MarkNvm(*ex.Adapter, address, length);
  ex.Respond(FW_HEADER_SIZE);
}

// QRIX_NVM_DEFRAG: compacts the flash (NvmCompact). A directory with an item that runs past the
// flash or over another item is refused and nothing is changed: moving it would lose or mix data.
void Defrag(FwExchange& ex) {
  auto& nvm = ex.Host->Nvm(*ex.Adapter);
  uint32_t count = 0, entryLength = 0;
  if (NvmDirectoryInfo(nvm, count, entryLength) != NvmResult::Ok) return ex.Fail(FW_ERR_RESOURCE);
  if (NvmCompact(nvm) != NvmResult::Ok) return ex.Fail(FW_ERR_RESOURCE, NVM_DEFRAG_ERR_DAMAGED);
  ex.Host->MarkNvm(*ex.Adapter);
  ex.Respond(FW_HEADER_SIZE);
}

}  // namespace

// QRIX_NVM_READ with dir index 0xFFFF: the offset field is a position, (index + 1) << 24 |
// offset; a top byte of 0 reads the directory block.
void FwNvmReadByPosition(FwExchange& ex) {
  const auto& nvm = ex.Host->Nvm(*ex.Adapter);
  uint32_t position = Get(ex.Request, FwNvmReadRequest::OFFSET), length = Get(ex.Request, FwNvmReadRequest::LEN);
  uint32_t top = position >> 24, offset = position & 0xFFFFFF;
  uint64_t start;
  if (top == 0) {
    if (!Fits(NVM_DIR_BLOCK, offset, length)) return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_READ_ERR_RANGE);
    start = uint64_t(NVM_DIR_OFFSET) + offset;
  } else {
    NvmEntry e;
    if (NvmGetEntry(nvm, top - 1, e) != NvmResult::Ok || e.Type == 0)
      return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_READ_ERR_NO_ITEM);
    if (!Fits(e.ItemLength, offset, length)) return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_READ_ERR_RANGE);
    start = uint64_t(e.Offset) + offset;
  }
  if (!Fits(nvm.size(), start, length)) return ex.Fail(FW_ERR_INVALID_PARAMS, NVM_READ_ERR_RANGE);
  ex.RespondWithHostData(std::span<const uint8_t>(nvm).subspan(start, length));
}

namespace {
const FwRequestRow kRows[] = {
    {QRIX_NVM_WRITE, "QRIX_NVM_WRITE", FwNvmWriteRequest::MIN_LENGTH, Write},
    {QRIX_NVM_MODIFY, "QRIX_NVM_MODIFY", FwNvmModifyRequest::MIN_LENGTH, Modify},
    {QRIX_NVM_RAW_WRITE_BLK, "QRIX_NVM_RAW_WRITE_BLK", FwNvmRawRequest::MIN_LENGTH, RawWrite},
    {QRIX_NVM_DEFRAG, "QRIX_NVM_DEFRAG", FwNvmDefragRequest::MIN_LENGTH, Defrag},
};
}  // namespace

std::span<const FwRequestRow> FwNvmWriteRequests() { return kRows; }

}  // namespace sim
