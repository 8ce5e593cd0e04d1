#include "sim/nvm_image.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "sim/sim_bytes.h"

namespace sim {

void NvmFormat(std::vector<uint8_t>& nvm, uint32_t size, uint32_t entryLength) {
  nvm.assign(size, 0xFF);
  // Everything below the item area becomes zero instead of 0xFF, so unused directory slots read as
  // type 0. The min keeps the fill inside an image smaller than that area.
  std::fill(nvm.begin(), nvm.begin() + std::min<size_t>(size, NVM_ITEMS_START), 0);
  Put32(nvm, NvmBootBlock::MAGIC, NVM_BOOT_MAGIC);
  Put32(nvm, NvmBootBlock::DIR_OFFSET, NVM_DIR_OFFSET);
  Put32(nvm, NvmBootBlock::DIR_BLOCK, NVM_DIR_BLOCK);
  Put32(nvm, NVM_DIR_OFFSET + NvmDirHeader::MAGIC, NVM_DIR_MAGIC);
  Put32(nvm, NVM_DIR_OFFSET + NvmDirHeader::COUNT, 0);
  Put32(nvm, NVM_DIR_OFFSET + NvmDirHeader::ENTRY_LENGTH, entryLength);
}

// The size test comes first because the header reads after it rely on the image reaching at least
// to the item area.
NvmResult NvmDirectoryInfo(std::span<const uint8_t> nvm, uint32_t& count, uint32_t& entryLength) {
  if (nvm.size() < NVM_ITEMS_START || Get32(nvm, NvmBootBlock::MAGIC) != NVM_BOOT_MAGIC ||
      Get32(nvm, NVM_DIR_OFFSET + NvmDirHeader::MAGIC) != NVM_DIR_MAGIC)
    return NvmResult::BadImage;
  count = Get32(nvm, NVM_DIR_OFFSET + NvmDirHeader::COUNT);
  entryLength = Get32(nvm, NVM_DIR_OFFSET + NvmDirHeader::ENTRY_LENGTH);
  // The product is taken in 64 bits so a corrupt count cannot wrap past the limit. The block
  // leaves 4096 - 16 = 4080 bytes, which is 170 entries of 24 bytes. Longer entries are accepted,
  // shorter ones would overlap their neighbour's fields.
  if (entryLength < NVM_ENTRY_SIZE || uint64_t(count) * entryLength > NVM_DIR_BLOCK - NVM_DIR_HEADER)
    return NvmResult::BadImage;
  return NvmResult::Ok;
}

size_t NvmDirEntryPos(uint32_t index, uint32_t entryLength) {
  return NVM_DIR_OFFSET + NVM_DIR_HEADER + size_t(index) * entryLength;
}

NvmResult NvmGetEntry(std::span<const uint8_t> nvm, uint32_t index, NvmEntry& e) {
  uint32_t count, len;
  if (NvmResult r = NvmDirectoryInfo(nvm, count, len); r != NvmResult::Ok) return r;
  if (index >= count) return NvmResult::NoSuchEntry;
  namespace E = NvmDirEntry;
  size_t p = NvmDirEntryPos(index, len);
  e.Type = Get16(nvm, p + E::TYPE);
  e.Ordinal = Get16(nvm, p + E::ORDINAL);
  e.Extension = Get16(nvm, p + E::EXTENSION);
  e.Attribute = Get16(nvm, p + E::ATTRIBUTE);
  e.Offset = Get32(nvm, p + E::OFFSET);
  e.ItemLength = Get32(nvm, p + E::ITEM_LENGTH);
  e.DataLength = Get32(nvm, p + E::DATA_LENGTH);
  e.CheckSum = Get32(nvm, p + E::CHECKSUM);
  return NvmResult::Ok;
}

// Overwrites an existing slot only; it never raises the count, so a caller that appends must store
// the new count first. Bytes of a longer entry beyond the known fields keep their old content.
NvmResult NvmPutEntry(std::span<uint8_t> nvm, uint32_t index, const NvmEntry& e) {
  uint32_t count, len;
  if (NvmResult r = NvmDirectoryInfo(nvm, count, len); r != NvmResult::Ok) return r;
  if (index >= count) return NvmResult::NoSuchEntry;
  namespace E = NvmDirEntry;
  size_t p = NvmDirEntryPos(index, len);
  Put16(nvm, p + E::TYPE, e.Type);
  Put16(nvm, p + E::ORDINAL, e.Ordinal);
  Put16(nvm, p + E::EXTENSION, e.Extension);
  Put16(nvm, p + E::ATTRIBUTE, e.Attribute);
  Put32(nvm, p + E::OFFSET, e.Offset);
  Put32(nvm, p + E::ITEM_LENGTH, e.ItemLength);
  Put32(nvm, p + E::DATA_LENGTH, e.DataLength);
  Put32(nvm, p + E::CHECKSUM, e.CheckSum);
  return NvmResult::Ok;
}

NvmResult NvmAddItem(std::vector<uint8_t>& nvm, uint16_t type, uint16_t ordinal, uint16_t extension,
                     uint16_t attribute, std::span<const uint8_t> data, uint32_t itemLength, uint32_t& index) {
  uint32_t count, len;
  if (NvmResult r = NvmDirectoryInfo(nvm, count, len); r != NvmResult::Ok) return r;
  if (data.size() > 0xFFFFFFF0u) return NvmResult::NoSpace;
  uint64_t need = std::max<uint64_t>(itemLength, data.size());
  // Rounds up to a multiple of 4, for example 5 becomes 8 and 8 stays 8.
  need = (need + 3) & ~uint64_t(3);
  // First free space after every live item.
  uint64_t end = NVM_ITEMS_START;
  int64_t reuse = -1;
  for (uint32_t i = 0; i < count; ++i) {
    NvmEntry e;
    NvmGetEntry(nvm, i, e);
    if (e.Type == 0) {
      // The first deleted slot wins. Its old offset and length are ignored, so the space it
      // described is regained only if it lies after the last live item.
      if (reuse < 0) reuse = i;
      continue;
    }
    end = std::max<uint64_t>(end, uint64_t(e.Offset) + e.ItemLength);
  }
  // A live item at 0x2000 with length 0x1004 ends at 0x3004, so the new one starts at 0x4000.
  end = (end + NVM_ITEM_ALIGN - 1) / NVM_ITEM_ALIGN * NVM_ITEM_ALIGN;
  // Both this test and the directory test below come before the first write, so a refused item
  // leaves the image unchanged.
  if (end + need > nvm.size()) return NvmResult::NoSpace;
  uint32_t slot;
  if (reuse >= 0) {
    slot = uint32_t(reuse);
  } else {
    if (uint64_t(count + 1) * len > NVM_DIR_BLOCK - NVM_DIR_HEADER) return NvmResult::DirectoryFull;
    slot = count;
    // Must precede NvmPutEntry, which rejects an index that is not below the stored count.
    Put32(nvm, NVM_DIR_OFFSET + NvmDirHeader::COUNT, count + 1);
  }
  NvmEntry e;
  e.Type = type;
  e.Ordinal = ordinal;
  e.Extension = extension;
  e.Attribute = attribute;
  e.Offset = uint32_t(end);
  e.ItemLength = uint32_t(need);
  e.DataLength = uint32_t(data.size());
  e.CheckSum = Crc32(data);
  std::copy(data.begin(), data.end(), nvm.begin() + end);
  NvmPutEntry(nvm, slot, e);
  index = slot;
  return NvmResult::Ok;
}

NvmResult NvmFindItem(std::span<const uint8_t> nvm, uint16_t type, uint16_t ordinal, uint16_t extension,
                      uint32_t& index) {
  uint32_t count, len;
  if (NvmResult r = NvmDirectoryInfo(nvm, count, len); r != NvmResult::Ok) return r;
  for (uint32_t i = 0; i < count; ++i) {
    NvmEntry e;
    NvmGetEntry(nvm, i, e);
    if (e.Type == type && e.Ordinal == ordinal && e.Extension == extension) {
      index = i;
      return NvmResult::Ok;
    }
  }
  return NvmResult::NoSuchEntry;
}

NvmResult NvmItemData(std::span<const uint8_t> nvm, uint32_t index, std::vector<uint8_t>& out) {
  NvmEntry e;
  if (NvmResult r = NvmGetEntry(nvm, index, e); r != NvmResult::Ok) return r;
  // Offset and length come from the image, so they are checked before iterators are formed from
  // them.
  if (!Fits(nvm.size(), e.Offset, e.DataLength)) return NvmResult::OutOfRange;
  out.assign(nvm.begin() + e.Offset, nvm.begin() + e.Offset + e.DataLength);
  return NvmResult::Ok;
}

// Runs in three stages: check the old layout, plan the new one, then write. Entry indexes found
// earlier may no longer be valid afterwards, because dropping deleted entries shifts the later
// ones down.
NvmResult NvmCompact(std::vector<uint8_t>& nvm) {
  uint32_t count = 0, entryLength = 0;
  if (NvmResult r = NvmDirectoryInfo(nvm, count, entryLength); r != NvmResult::Ok) return r;
  std::vector<NvmEntry> live;
  for (uint32_t i = 0; i < count; ++i) {
    NvmEntry e;
    if (NvmGetEntry(nvm, i, e) == NvmResult::Ok && e.Type != 0) live.push_back(e);
  }
  // Sorting indexes instead of the entries gives the offset order for moving data while `live`
  // keeps the directory order for the rewrite.
  std::vector<size_t> order(live.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return live[a].Offset < live[b].Offset; });
  uint64_t previousEnd = NVM_ITEMS_START;
  for (size_t k : order) {
    const NvmEntry& e = live[k];
    // Starting previousEnd at the item area also rejects an item that lies over the boot block or
    // directory. Touching items pass, since an offset equal to the previous end is allowed.
    if (e.Offset < previousEnd || !Fits(nvm.size(), e.Offset, e.ItemLength)) return NvmResult::OutOfRange;
    previousEnd = uint64_t(e.Offset) + e.ItemLength;
  }
  // New places first: nothing is changed unless every item fits.
  std::vector<uint32_t> places(live.size());
  uint64_t at = NVM_ITEMS_START;
  for (size_t k : order) {
    at = (at + NVM_ITEM_ALIGN - 1) / NVM_ITEM_ALIGN * NVM_ITEM_ALIGN;
    if (!Fits(nvm.size(), at, live[k].ItemLength)) return NvmResult::OutOfRange;
    places[k] = uint32_t(at);
    at += live[k].ItemLength;
  }
  // Copied from a snapshot: an item whose old place was not aligned may move up over the next.
  const std::vector<uint8_t> before = nvm;
  // Take items at 0x2000 (length 0x100), 0x2200 (length 0x1000) and 0x3200. The second moves up to
  // 0x3000 and covers the third's old bytes, which are then still read from the snapshot.
  for (size_t k : order) {
    NvmEntry& e = live[k];
    std::copy(before.begin() + e.Offset, before.begin() + e.Offset + e.ItemLength, nvm.begin() + places[k]);
    e.Offset = places[k];
  }
  // Rewrite the directory with the live entries only, in their previous order.
  size_t dirStart = NvmDirEntryPos(0, entryLength);
  // Clears the dropped entries and also the tail of entries longer than 24 bytes, which
  // NvmPutEntry does not write.
  std::fill(nvm.begin() + dirStart, nvm.begin() + NVM_DIR_OFFSET + NVM_DIR_BLOCK, uint8_t(0));
  Put32(nvm, NVM_DIR_OFFSET + NvmDirHeader::COUNT, live.size());
  for (size_t i = 0; i < live.size(); ++i) NvmPutEntry(nvm, uint32_t(i), live[i]);
  return NvmResult::Ok;
}

bool NvmRangeHoldsNoData(std::span<const uint8_t> nvm, uint64_t offset, uint64_t length, uint32_t skip) {
  if (offset < NVM_ITEMS_START) return false;
  uint32_t count = 0, entryLength = 0;
  if (NvmDirectoryInfo(nvm, count, entryLength) != NvmResult::Ok) return false;
  for (uint32_t i = 0; i < count; ++i) {
    NvmEntry e;
    if (i == skip || NvmGetEntry(nvm, i, e) != NvmResult::Ok || e.Type == 0 || e.DataLength == 0) continue;
    if (offset < uint64_t(e.Offset) + e.DataLength && e.Offset < offset + length) return false;
  }
  return true;
}

size_t NvmUsedLength(std::span<const uint8_t> nvm) {
  constexpr size_t kBlock = 4096;
  static const std::vector<uint8_t> kErased(kBlock, 0xFF);
  size_t used = std::min<size_t>(nvm.size(), NVM_ITEMS_START);
  // Block by block from the end: the erased tail of a large flash is most of it.
  for (size_t at = nvm.size(); at > used;) {
    const size_t n = std::min(kBlock, at - used);
    if (std::memcmp(nvm.data() + at - n, kErased.data(), n) != 0) {
      used = at;
      break;
    }
    at -= n;
  }
  uint32_t count = 0, entryLength = 0;
  if (NvmDirectoryInfo(nvm, count, entryLength) == NvmResult::Ok)
    for (uint32_t i = 0; i < count; ++i) {
      NvmEntry e;
      if (NvmGetEntry(nvm, i, e) == NvmResult::Ok && e.Type != 0)
        used = std::max<size_t>(used, std::min<uint64_t>(nvm.size(), uint64_t(e.Offset) + e.DataLength));
    }
  return std::min(nvm.size(), (used + kBlock - 1) / kBlock * kBlock);
}

}  // namespace sim
