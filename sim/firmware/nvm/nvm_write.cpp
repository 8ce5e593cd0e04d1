// NVM item creation and writes, raw block writes, defragmentation and position reads: the
// firmware side that changes the flash.
//
// Allocation: a new item goes after every live item (4 KiB aligned). Space of deleted entries
// (type 0) is only reclaimed by QRIX_NVM_DEFRAG, so a flash whose free space lies in such holes
// refuses creation as fragmented until it is defragmented.
//
// DataLength and CRC: the firmware keeps them up to date. A modify ending a transfer (flags 0,
// or 3 for the last chunk of a multi-chunk transfer) sets DataLength to the end of the written
// range and erases the rest of the item. An intermediate chunk (flags 1) at offset 0 starts the
// item's content anew (DataLength = its end); any other intermediate chunk only grows DataLength.
// Writes past the item's reserved length are refused. The CRC is carried across appends (a chunk
// at offset DataLength), so a transfer costs one pass over its data however many chunks it has.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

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

// Marks flash bytes for saving: `fresh` when they lie outside every item's data as the last save
// left it, so they need no journal (see ByteRange::Fresh).
void Mark(FwExchange& ex, size_t offset, size_t length, bool fresh) {
  if (fresh)
    ex.Host->MarkNvmFresh(*ex.Adapter, offset, length);
  else
    ex.Host->MarkNvm(*ex.Adapter, offset, length);
}

// Erases [offset, offset + length) of the flash. Only the blocks that were not erased already
// change, and only those are marked for saving: erasing the free space of a large item would
// otherwise write the whole item again.
void Erase(FwExchange& ex, size_t offset, size_t length, bool fresh) {
  constexpr size_t kBlock = 4096;
  static const std::vector<uint8_t> kErased(kBlock, 0xFF);
  auto& nvm = ex.Host->Nvm(*ex.Adapter);
  if (offset >= nvm.size()) return;
  length = std::min(length, nvm.size() - offset);
  size_t run = 0, runLength = 0;  // the changed blocks next to each other, marked as one range
  for (size_t at = offset, end = offset + length; at < end;) {
    const size_t n = std::min(kBlock - at % kBlock, end - at);
    auto first = nvm.begin() + ptrdiff_t(at), last = first + ptrdiff_t(n);
    if (std::memcmp(&*first, kErased.data(), n) != 0) {
      std::fill(first, last, uint8_t(0xFF));
      if (runLength == 0) run = at;
      runLength += n;
    } else if (runLength != 0) {
      Mark(ex, run, runLength, fresh);
      runLength = 0;
    }
    at += n;
  }
  if (runLength != 0) Mark(ex, run, runLength, fresh);
}

// Writes data at `offset` of item `index` with the modify rules above. `ownSpace`: no other
// item's data (as last saved) lies in the item's space; false for an item made this request over
// space an item it replaced still held.
bool WriteIntoItem(FwExchange& ex, uint32_t index, uint16_t flags, uint32_t offset, std::span<const uint8_t> data,
                   bool ownSpace = true) {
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
  const uint32_t end = offset + uint32_t(data.size());
  const uint32_t before = e.DataLength;
  const bool more = flags == MODIFY_FLAG_MORE;
  const uint32_t after = more ? std::max(before, end) : end;  // the data length after the chunk
  // The CRC follows the transfer without a pass over the whole item for every chunk. The first
  // chunk (offset 0) starts it from the item's bytes. A later chunk that overwrites data changes
  // it by the CRC difference of the old and new bytes, shifted past the data after them (CRC-32
  // is linear); the part beyond the data is appended to it. A chunk past a gap, or an end inside
  // the old data, takes the whole pass.
  bool exact = false;
  uint32_t crc = 0;
  if (offset == 0 && Fits(nvm.size(), e.Offset, after)) {
    crc = Crc32(data);
    if (after > end)
      crc = Crc32Combine(crc, Crc32(std::span<const uint8_t>(nvm).subspan(size_t(e.Offset) + end, after - end)),
                         after - end);
    exact = true;
  } else if (offset <= before && after == std::max(before, end) && Fits(nvm.size(), e.Offset, before)) {
    const uint32_t overlap = std::min(end, before) - offset;
    crc = e.CheckSum;
    if (overlap != 0) {
      const uint32_t oldBytes = Crc32(std::span<const uint8_t>(nvm).subspan(size_t(e.Offset) + offset, overlap));
      crc ^= Crc32Combine(oldBytes ^ Crc32(data.first(overlap)), 0, before - offset - overlap);
    }
    if (end > before) crc = Crc32Combine(crc, Crc32(data.subspan(overlap)), end - before);
    exact = true;
  }
  std::copy(data.begin(), data.end(), nvm.begin() + e.Offset + offset);
  e.DataLength = after;
  if (!more) {
    // What follows the new end: the old data up to its end, then space no data ever reached.
    // A directory entry may claim more data than its item holds: nothing past the item is erased.
    const uint32_t old = std::min(std::max(end, before), e.ItemLength);
    Erase(ex, size_t(e.Offset) + end, old - end, false);
    Erase(ex, size_t(e.Offset) + old, e.ItemLength - old, ownSpace);
  }
  if (exact) {
    e.CheckSum = crc;
    NvmPutEntry(nvm, index, e);
  } else {
    RefreshChecksum(nvm, index, e);
  }
  // Only this entry of the directory changed.
  uint32_t count = 0, entryLength = 0;
  if (NvmDirectoryInfo(nvm, count, entryLength) == NvmResult::Ok)
    ex.Host->MarkNvm(*ex.Adapter, NvmDirEntryPos(index, entryLength), NvmDirEntry::SIZE);
  else
    MarkDirectory(ex);
  Mark(ex, size_t(e.Offset) + offset, data.size(), ownSpace && offset >= before);
  return true;
}


// QRIX_NVM_WRITE: creates (type, ordinal, extension) with the item length; with data (data
// length and a host buffer) the data is written into it too. `saved`: the flash as last saved
// when this request already changed it (it replaces an item), else null.
void Create(FwExchange& ex, const std::vector<uint8_t>* saved);

void Write(FwExchange& ex) { Create(ex, nullptr); }

void Create(FwExchange& ex, const std::vector<uint8_t>* saved) {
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
    Create(ex, &before);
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
  // A new item in free space: nothing reads its bytes before the directory names it. Over the
  // space of an item it replaces, that item's data stays readable until then.
  const bool ownSpace = saved != nullptr ? NvmRangeHoldsNoData(*saved, created.Offset, created.ItemLength)
                                         : NvmRangeHoldsNoData(nvm, created.Offset, created.ItemLength, index);
  Erase(ex, created.Offset, created.ItemLength, ownSpace);
  MarkDirectory(ex);
  if (!data.empty() && !WriteIntoItem(ex, index, 0, 0, data, ownSpace)) return;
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
