#include "tamsel_lib/hal/nic/nvm_store.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/qrix_channel.h"
#include "tamsel_lib/hal/nic/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/tamsel_device.h"
#include "tamsel_lib/hal/nic/tamsel_status.h"

namespace {

constexpr uint32_t kLinuxChunk = 4096;
// Normal transfer size, and the size of the scratch buffer in niciNvmAdaptiveModify, so no
// adaptive chunk may grow beyond it.
constexpr uint32_t kLargeChunk = 65536;
// Transfer size in recovery mode. It is also the floor of the adaptive writer: a chunk this small
// that fails is not split again.
constexpr uint32_t kSmallChunk = 4096;
constexpr uint32_t kFallbackChunk = 4080;
constexpr uint32_t kRawWriteChunk = 4096;
// Exactly 64 chunks of kRawWriteChunk, so a block boundary never cuts a chunk short.
constexpr uint32_t kRawWriteBlock = 0x40000;
// 16 MiB: the offset has only the low 24 bits of a by-position read address.
constexpr uint32_t kPositionOffsetLimit = 1u << 24;

bool gRecoveryMode = false;

// One request of the NVM family: a zeroed request and response of the given lengths.
struct NvmMessage {
  uint8_t Request[64];
  uint8_t Response[NvmRequest::DEV_INFO_RESPONSE];
  uint16_t RequestLength;
  uint16_t ResponseLength;
  NvmMessage(size_t requestLength, size_t responseLength) {
    memset(Request, 0, sizeof Request);
    memset(Response, 0, sizeof Response);
    RequestLength = static_cast<uint16_t>(requestLength);
    ResponseLength = static_cast<uint16_t>(responseLength);
  }
  ByteSpan Req() { return ByteSpan(Request, RequestLength); }
  ConstByteSpan Resp() const { return ConstByteSpan(Response, ResponseLength); }
};

// The request type also goes into the header: the channel reads the type of 0xFFFF
// (QRIX_NVM_RAW_WRITE_BLK) from there.
uint32_t Send(TamselDevice* d, uint16_t type, NvmMessage& m) {
  LeWrite<uint16_t>(m.Req(), QrixRequestHeader::REQ_TYPE, type);
  return QrixSend(d, type, m.Request, m.RequestLength, m.Response, m.ResponseLength, 0, nullptr, 0, nullptr);
}

uint32_t SendDma(TamselDevice* d, uint16_t type, NvmMessage& m, uint16_t direction, uint8_t* data, uint32_t length) {
  LeWrite<uint16_t>(m.Req(), QrixRequestHeader::REQ_TYPE, type);
  return QrixSendDma(d, type, m.Request, m.RequestLength, m.Response, m.ResponseLength,
                     static_cast<uint16_t>(NvmRequest::HOST_ADDRESS), direction, data, length);
}

uint32_t ReadChunk(TamselDevice* d, uint16_t index, uint32_t offset, uint8_t* buffer, uint32_t length) {
  NvmMessage m(NvmRequest::ITEM_REQUEST, NvmRequest::PLAIN_RESPONSE);
  LeWrite<uint16_t>(m.Req(), NvmRequest::ITEM_DIR_INDEX, index);
  LeWrite<uint32_t>(m.Req(), NvmRequest::ITEM_OFFSET, offset);
  LeWrite<uint32_t>(m.Req(), NvmRequest::ITEM_LENGTH, length);
  return SendDma(d, QRIX_NVM_READ, m, QRIX_DMA_DEVICE_TO_HOST, buffer, length);
}

uint32_t ModifyChunk(TamselDevice* d, uint32_t index, uint16_t flags, uint32_t offset, const uint8_t* data,
                     uint32_t length, uint8_t* scratch) {
  NvmMessage m(NvmRequest::ITEM_REQUEST, NvmRequest::PLAIN_RESPONSE);
  LeWrite<uint16_t>(m.Req(), NvmRequest::ITEM_DIR_INDEX, static_cast<uint16_t>(index));
  LeWrite<uint16_t>(m.Req(), NvmRequest::ITEM_FLAGS, flags);
  LeWrite<uint32_t>(m.Req(), NvmRequest::ITEM_OFFSET, offset);
  LeWrite<uint32_t>(m.Req(), NvmRequest::ITEM_LENGTH, length);
  memcpy(scratch, data, length);
  return SendDma(d, QRIX_NVM_MODIFY, m, QRIX_DMA_HOST_TO_DEVICE, scratch, length);
}

// The chunked reader shared by the three item readers.
uint32_t ReadInChunks(TamselDevice* d, uint32_t index, uint32_t offset, uint8_t* buffer, uint32_t length,
                      uint32_t chunk) {
  if (index > 0xFFFF) return TAMSEL_STATUS_INVALID_PARAMETER;
  if (length != 0 && buffer == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  // The sum is formed in 64 bits because a 32-bit one could wrap: offset 0xFFFFF000 with length
  // 0x2000 would come out as 0x1000 and pass.
  if (static_cast<uint64_t>(offset) + length > 0xFFFFFFFFull) return TAMSEL_STATUS_INVALID_PARAMETER;
  for (uint32_t done = 0; done < length;) {
    // The last chunk takes what is left: 10000 bytes in chunks of 4096 go as 4096, 4096 and 1808.
    // On a failure the chunks before it are already in the caller's buffer.
    uint32_t n = std::min(chunk, length - done);
    uint32_t status = ReadChunk(d, static_cast<uint16_t>(index), offset + done, buffer + done, n);
    if (status != 0) return status;
    done += n;
  }
  return 0;
}

}  // namespace

void niciNvmSetRecoveryMode(bool on) { gRecoveryMode = on; }
bool niciNvmRecoveryMode() { return gRecoveryMode; }

uint32_t niciNvmGetDirectoryInformation(uint32_t handle, uint32_t* count, uint32_t* entryLength) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  NvmMessage m(QrixRequestHeader::SIZE, NvmRequest::DIR_INFO_RESPONSE);
  uint32_t status = Send(d, QRIX_NVM_GET_DIR_INFO, m);
  // A failed response carries error detail where a good one carries the count: never read it.
  if (status != 0) return status;
  *count = LeGet32(m.Resp(), NvmRequest::DIR_INFO_ENTRIES);
  *entryLength = LeGet32(m.Resp(), NvmRequest::DIR_INFO_ENTRY_LENGTH);
  return 0;
}

namespace {
// Directory info and the 4096-byte entry block.
uint32_t ReadDirBlock(uint32_t handle, uint32_t* count, uint32_t* entryLength, std::vector<uint8_t>* block) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  uint32_t status = niciNvmGetDirectoryInformation(handle, count, entryLength);
  if (status != 0) {
    LibDebug("No NVM DIR entries\n");
    return status;
  }
  if (*count == 0) {
    LibDebug("No NVM DIR entries\n");
    return NVM_NO_DIR_ENTRIES;
  }
  LibDebug("# DIR entires:%d\n", *count);
  block->assign(NVM_DIR_BLOCK_SIZE, 0);
  NvmMessage m(NvmRequest::DIR_ENTRIES_LENGTH, NvmRequest::PLAIN_RESPONSE);
  status = SendDma(d, QRIX_NVM_GET_DIR_ENTRIES, m, QRIX_DMA_DEVICE_TO_HOST, block->data(),
                   static_cast<uint32_t>(block->size()));
  if (status != 0) {
    uint32_t errorCode = LeGet16(m.Resp(), QrixResponseHeader::ERROR_CODE);
    LibDebug("Status:%x, Resp.error_code:%x\n", status, errorCode);
    return status | (errorCode << 20);
  }
  return 0;
}
}  // namespace

// Fetches the block and has it parsed into the caller's array, which must have room for maxEntries
// entries. The count is that of the adapter and is set even when parsing then fails.
uint32_t niciGetDir(uint32_t handle, uint32_t maxEntries, NvmDirEntry* entries, uint32_t* count) {
  uint32_t entryLength = 0;
  std::vector<uint8_t> block;
  uint32_t status = ReadDirBlock(handle, count, &entryLength, &block);
  if (status != 0) return status;
  LibDebug("niciGetDir rc:%d entries:%p max:%d count:%d\n", status, static_cast<void*>(entries), maxEntries, *count);
  status = niciNvmParseDirBlock(block.data(), block.size(), *count, entryLength, maxEntries, entries);
  // The geometry message is meant for counts that fit the caller's array; with a larger count the
  // array is too small and the message would mislead.
  if (status != 0 && *count <= maxEntries)
    LibDebug("Invalid NVM directory: count:%d entry_size:%d exceeds block size\n", *count, entryLength);
  return status;
}

uint32_t niciNvmGetDirectory(uint32_t handle, uint32_t maxEntries, std::vector<NvmDirEntry>* entries,
                             std::string* message) {
  uint32_t count = 0, entryLength = 0;
  uint32_t status = niciNvmGetDirectoryInformation(handle, &count, &entryLength);
  if (status != 0) {
    *message = "Nvm get directory information failed.";
    return status;
  }
  // The geometry is checked before any entry is transferred, and the check supplies its own
  // message text.
  if (niciNvmCheckDirGeometryStrict(count, entryLength, message) != 0) return TAMSEL_STATUS_FAILED;
  if (count > maxEntries) {
    *message = "Memory allocation failed.";
    return TAMSEL_STATUS_NIC_MALLOC_FAILURE;
  }
  entries->assign(count, NvmDirEntry{});
  uint32_t got = 0;
  status = niciGetDir(handle, maxEntries, entries->data(), &got);
  if (status != 0) {
    *message = "Nvm get directory information failed.";
    return status;
  }
  entries->resize(got);
  return 0;
}

// Reads the whole directory anew on each call, so the index is the item's position at that moment.
// The entry pointer may be null when only the index is wanted, as in CreateItem; the index pointer
// may not.
uint32_t niciNvmGetDirectoryEntry(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension,
                                  uint32_t* index, NvmDirEntry* entry) {
  NvmDirEntry entries[NVM_DIR_MAX_ENTRIES];
  uint32_t count = 0;
  uint32_t status = niciGetDir(handle, NVM_DIR_MAX_ENTRIES, entries, &count);
  if (status != 0) return status;
  int found = niciNvmFindEntry(entries, count, type, ordinal, extension);
  if (found < 0) {
    LibDebug("niciNvmImageGetDirectoryEntry : Item not found");
    return TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND;
  }
  *index = static_cast<uint32_t>(found);
  if (entry != nullptr) *entry = entries[found];
  return 0;
}

uint32_t niciLinuxGetItem(uint32_t handle, uint32_t index, uint32_t offset, uint8_t* buffer, uint32_t length) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  uint32_t status = ReadInChunks(d, index, offset, buffer, length, kLinuxChunk);
  if (status != 0) LibDebug("niciLinuxGetItem failed with status 0x%x\n", status);
  return status;
}

uint32_t niciNvmImageGetItemFromDirInChunks(uint32_t handle, uint32_t index, uint32_t offset, uint8_t* buffer,
                                            uint32_t length) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  uint32_t chunk = kLargeChunk;
  if (gRecoveryMode) {
    LibDebug("Recovery mode is enabled. Setting the max nvm size as 4K.");
    chunk = kSmallChunk;
  }
  uint32_t status = ReadInChunks(d, index, offset, buffer, length, chunk);
  if (status != 0) LibDebug("niciNvmImageGetItemFromDirInChunks : QRIX error status = 0x%x", status);
  return status;
}

uint32_t nicNvmGetItemFromEeprom(uint32_t handle, uint32_t index, uint32_t offset, uint8_t* buffer, uint32_t length) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  if (length != 0 && buffer == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  // The position packs (index + 1) into the top byte and the offset into the low 24 bits: an
  // index or an end offset that does not fit would address another item (or the directory).
  if (index >= 0xFF || static_cast<uint64_t>(offset) + length > kPositionOffsetLimit)
    return TAMSEL_STATUS_INVALID_PARAMETER;
  for (uint32_t done = 0; done < length;) {
    uint32_t n = std::min(kFallbackChunk, length - done);
    // Index 2 at offset 0x100 gives 0x03000100. Index 0 gives a top byte of 1, which leaves 0 free
    // for positions outside the items, and 0xFF is refused above because adding 1 would shift the
    // top bit out.
    uint32_t position = ((index + 1) << 24) | (offset + done);
    uint32_t status = ReadChunk(d, NVM_READ_BY_POSITION, position, buffer + done, n);
    if (status != 0) return status;
    done += n;
  }
  return 0;
}

uint32_t niciNvmReadItemWithFallback(uint32_t handle, uint32_t index, uint32_t offset, uint8_t* buffer,
                                     uint32_t length) {
  uint32_t status = niciLinuxGetItem(handle, index, offset, buffer, length);
  // A read that succeeds but starts with a zero byte is taken as having delivered nothing and is
  // repeated by position. A failed first read returns at once without a second try. The repeat has
  // the tighter limits of nicNvmGetItemFromEeprom, and its status replaces the first one.
  if (status == 0 && length > 0 && buffer[0] == 0) {
    LibDebug("NVM get item failed through QRIX. Getting command throught ETHOOL Interface.");
    status = nicNvmGetItemFromEeprom(handle, index, offset, buffer, length);
    if (status != 0) LibDebug("NVM get item failed through QRIX.");
  }
  return status;
}

uint32_t qrixiNvmCreate(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension, uint16_t attribute,
                        uint32_t itemLength) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  NvmMessage m(NvmRequest::WRITE_REQUEST, NvmRequest::PLAIN_RESPONSE);
  LeWrite<uint16_t>(m.Req(), NvmRequest::WRITE_TYPE, type);
  LeWrite<uint16_t>(m.Req(), NvmRequest::WRITE_ORDINAL, ordinal);
  LeWrite<uint16_t>(m.Req(), NvmRequest::WRITE_EXTENSION, extension);
  LeWrite<uint16_t>(m.Req(), NvmRequest::WRITE_ATTRIBUTE, attribute);
  LeWrite<uint32_t>(m.Req(), NvmRequest::WRITE_DATA_LENGTH, 0);
  LeWrite<uint32_t>(m.Req(), NvmRequest::WRITE_ITEM_LENGTH, itemLength);
  return Send(d, QRIX_NVM_WRITE, m);
}

uint32_t qrixiNvmModiy(uint32_t handle, uint32_t index, uint32_t offset, const uint8_t* data, uint32_t length) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  if (length != 0 && data == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  if (index > 0xFFFF || static_cast<uint64_t>(offset) + length > 0xFFFFFFFFull) return TAMSEL_STATUS_INVALID_PARAMETER;
  const uint32_t chunk = gRecoveryMode ? kSmallChunk : kLargeChunk;
  std::vector<uint8_t> scratch(std::min(chunk, std::max<uint32_t>(length, 1)));
  for (uint32_t done = 0; done < length;) {
    uint32_t n = std::min(chunk, length - done);
    uint32_t status = ModifyChunk(d, index, 0, offset + done, data + done, n, scratch.data());
    if (status != 0) {
      LibDebug("qrixiNvmModiy : Failed Status = 0x%x", status);
      return TAMSEL_STATUS_FAILED;
    }
    done += n;
  }
  return 0;
}

// Writes part of an item with the largest chunk the firmware accepts, halving the chunk after a
// failure and repeating from the same place. RecoveryMode is not consulted here: a caller that
// needs small transfers asks for them with smallChunks. Unlike qrixiNvmModiy it returns the status
// of the last failed request.
uint32_t niciNvmAdaptiveModify(uint32_t handle, uint32_t index, uint32_t offset, const uint8_t* data,
                               uint32_t length, bool smallChunks) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  if (length != 0 && data == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  if (index > 0xFFFF || static_cast<uint64_t>(offset) + length > 0xFFFFFFFFull) return TAMSEL_STATUS_INVALID_PARAMETER;
  // Doubles up to the first power of two that covers the length, with 65536 as the cap: 10000
  // bytes start at 16384, so the first try sends everything at once.
  uint32_t chunk = 2;
  while (chunk < length && chunk < kLargeChunk) chunk <<= 1;
  if (smallChunks) chunk = kSmallChunk;
  uint8_t* scratch = new (std::nothrow) uint8_t[kLargeChunk];
  if (scratch == nullptr) {
    LibDebug("Memory allocation for inBuf failed.");
    return TAMSEL_STATUS_NIC_MALLOC_FAILURE;
  }
  // Decided from the total length, not from the chunk: up to 4096 bytes always fit one request,
  // because the starting chunk covers them, and that request goes out without flags.
  const bool multi = length > kSmallChunk;
  uint32_t status = 0;
  for (uint32_t done = 0; done < length;) {
    uint32_t n = std::min(chunk, length - done);
    // The flag is worked out anew for each try, since halving can turn a last chunk into an inner
    // one. With 10000 bytes the first try is 10000 with LAST; if it fails, 8192 goes with MULTI
    // and then 1808 with LAST.
    uint16_t flags = !multi ? 0 : (done + n == length ? NVM_MODIFY_FLAG_LAST : NVM_MODIFY_FLAG_MULTI);
    status = ModifyChunk(d, index, flags, offset + done, data + done, n, scratch);
    if (status == 0) {
      done += n;
      continue;
    }
    // The chunk is a power of two above 4096 here, so halving never takes it below 4096. done
    // stays as it was, so the retry covers the same bytes, and the smaller chunk is kept for the
    // rest of the transfer.
    if (n > kSmallChunk) {
      LibDebug("QRIX_NVM_MODIFY failed with Status:0x%x, dataLen:%d \n", status, n);
      chunk /= 2;
      continue;
    }
    LibDebug("QRIX_NVM_MODIFY failed with Status:0x%x, dataLen:%d exiting...\n", status, n);
    break;
  }
  delete[] scratch;
  return status;
}

uint32_t qrixiNvmDefragmentNVM(uint32_t handle) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  NvmMessage m(NvmRequest::DEFRAG_REQUEST, NvmRequest::PLAIN_RESPONSE);
  LeWrite<uint32_t>(m.Req(), NvmRequest::DEFRAG_FLAGS, 1);
  return Send(d, QRIX_NVM_DEFRAG, m);
}

uint32_t niciNvmFlush(uint32_t handle) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  NvmMessage m(QrixRequestHeader::SIZE, NvmRequest::PLAIN_RESPONSE);
  return Send(d, QRIX_NVM_FLUSH, m);
}

uint32_t niciNvmImageWriteItem(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension,
                               uint16_t attribute, const uint8_t* data, uint32_t length, uint32_t itemLength) {
  uint32_t index = 0;
  uint32_t status = niciNvmGetDirectoryEntry(handle, type, ordinal, extension, &index, nullptr);
  if (status == TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND) {
    uint32_t reserve = std::max(itemLength, length);
    status = qrixiNvmCreate(handle, type, ordinal, extension, attribute, reserve);
    if (status == (TAMSEL_FW_CMD_STATUS_BASE | 1) || status == (TAMSEL_FW_CMD_STATUS_BASE | 2)) {
      uint32_t defrag = qrixiNvmDefragmentNVM(handle);
      if (defrag != 0) {
        LibDebug("niciNvmImageWrite. Command NVM defrag command failed with status 0x%x", defrag);
        return defrag;
      }
      status = qrixiNvmCreate(handle, type, ordinal, extension, attribute, reserve);
    }
    if (status != 0) return status;
    status = niciNvmGetDirectoryEntry(handle, type, ordinal, extension, &index, nullptr);
  }
  if (status != 0) return status;
  if (qrixiNvmModiy(handle, index, 0, data, length) != 0) return TAMSEL_STATUS_NIC_NVM_WRITE_FAILED;
  return 0;
}

uint32_t niciNvmGetDevInfo(uint32_t handle, uint8_t flag, uint8_t* info96) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  NvmMessage m(NvmRequest::DEV_INFO_REQUEST, NvmRequest::DEV_INFO_RESPONSE);
  m.Request[NvmRequest::DEV_INFO_FLAG] = flag;
  uint32_t status = Send(d, QRIX_NVM_GET_DEV_INFO, m);
  if (status == 0 && info96 != nullptr) memcpy(info96, m.Response, NvmRequest::DEV_INFO_RESPONSE);
  return status;
}

uint32_t niciNvmGetNvramSize(uint32_t handle, uint32_t* size) {
  uint8_t info[NvmRequest::DEV_INFO_RESPONSE];
  uint32_t status = niciNvmGetDevInfo(handle, 0, info);
  if (status != 0) return status;
  *size = LeGet32(ConstByteSpan(info, sizeof info), NvmRequest::DEV_INFO_NVRAM_SIZE);
  return 0;
}

uint32_t niciNvmRawRead(uint32_t handle, uint32_t address, uint8_t* buffer, uint32_t length, uint32_t chunk) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  if (chunk == 0 || (length != 0 && buffer == nullptr)) return TAMSEL_STATUS_INVALID_PARAMETER;
  if (static_cast<uint64_t>(address) + length > 0x100000000ull) return TAMSEL_STATUS_INVALID_PARAMETER;
  for (uint32_t done = 0; done < length;) {
    uint32_t n = std::min(chunk, length - done);
    NvmMessage m(NvmRequest::RAW_REQUEST, NvmRequest::PLAIN_RESPONSE);
    LeWrite<uint32_t>(m.Req(), NvmRequest::RAW_ADDRESS, address + done);
    LeWrite<uint32_t>(m.Req(), NvmRequest::RAW_LENGTH, n);
    uint32_t status = SendDma(d, QRIX_NVM_RAW_DUMP, m, QRIX_DMA_DEVICE_TO_HOST, buffer + done, n);
    if (status != 0) {
      LibDebug("QRIX_NVM_RAW_DUMP failed at offset 0x%x, length 0x%x", address + done, n);
      return status;
    }
    done += n;
  }
  return 0;
}

uint32_t nicNvmFwRawProgramCommand(uint32_t handle, uint32_t address, const uint8_t* data, uint32_t length) {
  TamselDevice* d = TamselFindDevice(handle);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  if (length != 0 && data == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  if (static_cast<uint64_t>(address) + length > 0x100000000ull) return TAMSEL_STATUS_INVALID_PARAMETER;
  std::vector<uint8_t> scratch(kRawWriteChunk);
  for (uint32_t block = 0; block < length; block += kRawWriteBlock) {
    uint32_t blockEnd = std::min<uint32_t>(length, block + kRawWriteBlock);
    for (uint32_t done = block; done < blockEnd;) {
      uint32_t n = std::min(kRawWriteChunk, blockEnd - done);
      NvmMessage m(NvmRequest::RAW_REQUEST, NvmRequest::PLAIN_RESPONSE);
      LeWrite<uint32_t>(m.Req(), NvmRequest::RAW_ADDRESS, address + done);
      LeWrite<uint32_t>(m.Req(), NvmRequest::RAW_LENGTH, n);
      memcpy(scratch.data(), data + done, n);
      uint32_t status = SendDma(d, QRIX_NVM_RAW_WRITE_BLK, m, QRIX_DMA_HOST_TO_DEVICE, scratch.data(), n);
      if (status != 0) {
        LibDebug("NVM raw block write not successful.");
        return status;
      }
      done += n;
    }
  }
  return 0;
}

// Programs a range with one byte value. The length is rounded up to a multiple of 4, so up to
// three bytes beyond the requested range are overwritten too: a length of 5 writes 8 bytes.
uint32_t niciNvmFill(uint32_t handle, uint32_t address, uint32_t length, uint8_t value) {
  uint64_t rounded = (static_cast<uint64_t>(length) + 3) & ~3ull;
  // Lengths above 0xFFFFFFFC round up to 2^32, which the 32-bit length below would turn into 0.
  if (rounded > 0xFFFFFFFFull) return TAMSEL_STATUS_INVALID_PARAMETER;
  std::vector<uint8_t> data(static_cast<size_t>(rounded), value);
  return nicNvmFwRawProgramCommand(handle, address, data.data(), static_cast<uint32_t>(rounded));
}
