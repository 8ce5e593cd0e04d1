#include "tamsel_lib/hal/nic/nvm/nvm_store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <new>
#include <vector>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"

namespace {

constexpr uint32_t kLinuxChunk = 4096;
constexpr uint32_t kLargeChunk = 65536;
constexpr uint32_t kSmallChunk = 4096;
constexpr uint32_t kFallbackChunk = 4080;
constexpr uint32_t kRawWriteChunk = 4096;
constexpr uint32_t kRawWriteBlock = 0x40000;
constexpr uint32_t kPositionOffsetLimit = 1u << 24;

uint32_t ReadChunk(TamselDevice* d, uint16_t index, uint32_t offset, uint8_t* buffer, uint32_t length) {
  QrixExchange m(d, QRIX_NVM_READ, QrixNvmReadRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  m.Put(QrixNvmReadRequest::DIR_IDX, index);
  m.Put(QrixNvmReadRequest::OFFSET, offset);
  m.Put(QrixNvmReadRequest::LEN, length);
  return m.SendDma(QRIX_HOST_ADDR.Offset, QRIX_DMA_DEVICE_TO_HOST, buffer, length);
}

uint32_t ModifyChunk(TamselDevice* d, uint32_t index, uint16_t flags, uint32_t offset, const uint8_t* data,
                     uint32_t length, uint8_t* scratch) {
  QrixExchange m(d, QRIX_NVM_MODIFY, QrixNvmModifyRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  m.Put(QrixNvmModifyRequest::DIR_IDX, static_cast<uint16_t>(index));
  m.Put(QrixNvmModifyRequest::FLAGS, flags);
  m.Put(QrixNvmModifyRequest::OFFSET, offset);
  m.Put(QrixNvmModifyRequest::LEN, length);
  memcpy(scratch, data, length);
  return m.SendDma(QRIX_HOST_ADDR.Offset, QRIX_DMA_HOST_TO_DEVICE, scratch, length);
}

// The chunked reader shared by the three item readers.
uint32_t ReadInChunks(TamselDevice* d, uint32_t index, uint32_t offset, uint8_t* buffer, uint32_t length,
                      uint32_t chunk) {
  if (index > 0xFFFF) return TAMSEL_STATUS_INVALID_PARAMETER;
  if (length != 0 && buffer == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  if (static_cast<uint64_t>(offset) + length > 0xFFFFFFFFull) return TAMSEL_STATUS_INVALID_PARAMETER;
  for (uint32_t done = 0; done < length;) {
    uint32_t n = std::min(chunk, length - done);
    uint32_t status = ReadChunk(d, static_cast<uint16_t>(index), offset + done, buffer + done, n);
    if (status != 0) return status;
    done += n;
  }
  return 0;
}

}  // namespace

uint32_t niciNvmSetRecoveryMode(uint32_t handle, bool on) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  d->RecoveryMode = on;
  return 0;
}

bool niciNvmRecoveryMode(uint32_t handle) {
  const TamselDevice* d = QrixNicDevice(handle, nullptr);
  return d != nullptr && d->RecoveryMode;
}

uint32_t niciNvmGetDirectoryInformation(uint32_t handle, uint32_t* count, uint32_t* entryLength) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  QrixExchange m(d, QRIX_NVM_GET_DIR_INFO, QrixRequestHeader::SIZE, QrixNvmDirInfoResponse::SIZE);
  uint32_t status = m.Send();
  // A failed response carries error detail where a good one carries the count: never read it.
  if (status != 0) return status;
  const uint32_t entries = m.Get32(QrixNvmDirInfoResponse::ENTRIES);
  const uint32_t length = m.Get32(QrixNvmDirInfoResponse::ENTRY_LENGTH);
  if ((status = m.ReadStatus()) != 0) return status;
  *count = entries;
  *entryLength = length;
  return 0;
}

namespace {
// Directory info and the 4096-byte entry block.
uint32_t ReadDirBlock(uint32_t handle, uint32_t* count, uint32_t* entryLength, std::vector<uint8_t>* block) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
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
  QrixExchange m(d, QRIX_NVM_GET_DIR_ENTRIES, QrixNvmDirEntriesRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  status = m.SendDma(QRIX_HOST_ADDR.Offset, QRIX_DMA_DEVICE_TO_HOST, block->data(),
                   static_cast<uint32_t>(block->size()));
  if (status != 0) {
    uint32_t errorCode = LeGet16(m.Resp(), QrixResponseHeader::ERROR_CODE);
    // The status already carries the translated firmware error; the raw code is only traced.
    LibDebug("Status:%x, Resp.error_code:%x\n", status, errorCode);
    return status;
  }
  return 0;
}
}  // namespace

uint32_t niciGetDir(uint32_t handle, uint32_t maxEntries, NvmDirEntry* entries, uint32_t* count) {
  uint32_t entryLength = 0;
  std::vector<uint8_t> block;
  uint32_t status = ReadDirBlock(handle, count, &entryLength, &block);
  if (status != 0) return status;
  LibDebug("niciGetDir rc:%d entries:%p max:%d count:%d\n", status, static_cast<void*>(entries), maxEntries, *count);
  status = niciNvmParseDirBlock(block.data(), block.size(), *count, entryLength, maxEntries, entries);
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
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  uint32_t status = ReadInChunks(d, index, offset, buffer, length, kLinuxChunk);
  if (status != 0) LibDebug("niciLinuxGetItem failed with status 0x%x\n", status);
  return status;
}

uint32_t niciNvmImageGetItemFromDirInChunks(uint32_t handle, uint32_t index, uint32_t offset, uint8_t* buffer,
                                            uint32_t length) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  uint32_t chunk = kLargeChunk;
  if (d->RecoveryMode) {
    LibDebug("Recovery mode is enabled. Setting the max nvm size as 4K.");
    chunk = kSmallChunk;
  }
  uint32_t status = ReadInChunks(d, index, offset, buffer, length, chunk);
  if (status != 0) LibDebug("niciNvmImageGetItemFromDirInChunks : QRIX error status = 0x%x", status);
  return status;
}

uint32_t nicNvmGetItemFromEeprom(uint32_t handle, uint32_t index, uint32_t offset, uint8_t* buffer, uint32_t length) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  if (length != 0 && buffer == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  // The position packs (index + 1) into the top byte and the offset into the low 24 bits: an
  // index or an end offset that does not fit would address another item (or the directory).
  if (index >= 0xFF || static_cast<uint64_t>(offset) + length > kPositionOffsetLimit)
    return TAMSEL_STATUS_INVALID_PARAMETER;
  for (uint32_t done = 0; done < length;) {
    uint32_t n = std::min(kFallbackChunk, length - done);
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
  if (status == 0 && length > 0 && buffer[0] == 0) {
    LibDebug("NVM get item failed through QRIX. Getting command throught ETHOOL Interface.");
    status = nicNvmGetItemFromEeprom(handle, index, offset, buffer, length);
    if (status != 0) LibDebug("NVM get item failed through QRIX.");
  }
  return status;
}

uint32_t qrixiNvmCreate(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension, uint16_t attribute,
                        uint32_t itemLength) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  QrixExchange m(d, QRIX_NVM_WRITE, QrixNvmWriteRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  m.Put(QrixNvmWriteRequest::DIR_TYPE, type);
  m.Put(QrixNvmWriteRequest::DIR_ORDINAL, ordinal);
  m.Put(QrixNvmWriteRequest::DIR_EXT, extension);
  m.Put(QrixNvmWriteRequest::DIR_ATTR, attribute);
  m.Put(QrixNvmWriteRequest::DIR_DATA_LENGTH, 0);
  m.Put(QrixNvmWriteRequest::DIR_ITEM_LENGTH, itemLength);
  return m.Send();
}

uint32_t qrixiNvmModiy(uint32_t handle, uint32_t index, uint32_t offset, const uint8_t* data, uint32_t length) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  if (length != 0 && data == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  if (index > 0xFFFF || static_cast<uint64_t>(offset) + length > 0xFFFFFFFFull) return TAMSEL_STATUS_INVALID_PARAMETER;
  const uint32_t chunk = d->RecoveryMode ? kSmallChunk : kLargeChunk;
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

uint32_t niciNvmAdaptiveModify(uint32_t handle, uint32_t index, uint32_t offset, const uint8_t* data,
                               uint32_t length, bool smallChunks) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  if (length != 0 && data == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  if (index > 0xFFFF || static_cast<uint64_t>(offset) + length > 0xFFFFFFFFull) return TAMSEL_STATUS_INVALID_PARAMETER;
  uint32_t chunk = 2;
  while (chunk < length && chunk < kLargeChunk) chunk <<= 1;
  if (smallChunks) chunk = kSmallChunk;
  uint8_t* scratch = new (std::nothrow) uint8_t[kLargeChunk];
  if (scratch == nullptr) {
    LibDebug("Memory allocation for inBuf failed.");
    return TAMSEL_STATUS_NIC_MALLOC_FAILURE;
  }
  const bool multi = length > kSmallChunk;
  uint32_t status = 0;
  for (uint32_t done = 0; done < length;) {
    uint32_t n = std::min(chunk, length - done);
    uint16_t flags = !multi ? 0 : (done + n == length ? NVM_MODIFY_FLAG_LAST : NVM_MODIFY_FLAG_MULTI);
    status = ModifyChunk(d, index, flags, offset + done, data + done, n, scratch);
    if (status == 0) {
      done += n;
      continue;
    }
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
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  QrixExchange m(d, QRIX_NVM_DEFRAG, QrixNvmDefragRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  m.Put(QrixNvmDefragRequest::FLAGS, QrixNvmDefragRequest::FLAGS_DEFRAG);
  return m.Send();
}

uint32_t niciNvmFlush(uint32_t handle) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  QrixExchange m(d, QRIX_NVM_FLUSH, QrixRequestHeader::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  return m.Send();
}

uint32_t niciNvmImageWriteItem(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension,
                               uint16_t attribute, const uint8_t* data, uint32_t length, uint32_t itemLength) {
  NvmItemWrite w;
  w.Type = type;
  w.Ordinal = ordinal;
  w.Extension = extension;
  w.Attribute = attribute;
  w.ItemLength = itemLength;
  w.Chunks = NvmWriteChunks::Fixed;
  w.DefragWhenFragmented = true;
  return niciNvmWriteItemSafely(handle, w, data, length);
}

std::string niciNvmStatusWords(uint32_t status) {
  char code[16];
  snprintf(code, sizeof code, "0x%08X", status);
  if (status == TAMSEL_FW_STATUS_UNSUPPORTED) return std::string("the firmware does not know the request (") + code + ")";
  if ((status & 0xFFFF0000u) == TAMSEL_FW_CMD_STATUS_BASE)
    return std::string("the firmware refused the request (") + code + ")";
  if ((status & 0xFF000000u) == TAMSEL_FW_STATUS_BASE) return std::string("the firmware failed the request (") + code + ")";
  if (const char* name = TamselStatusNameOrNull(status)) return std::string(name) + " (" + code + ")";
  return std::string("status ") + code;
}

namespace {

bool IsFragmentedOrFull(uint32_t status) {
  return status == (TAMSEL_FW_CMD_STATUS_BASE | 1) || status == (TAMSEL_FW_CMD_STATUS_BASE | 2);
}

// QRIX_NVM_WRITE carrying data: the firmware creates the item and fills it in one step.
uint32_t CreateWithData(uint32_t handle, const NvmItemWrite& w, uint32_t itemLength, const uint8_t* data,
                        uint32_t length) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  QrixExchange m(d, QRIX_NVM_WRITE, QrixNvmWriteRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  m.Put(QrixNvmWriteRequest::DIR_TYPE, w.Type);
  m.Put(QrixNvmWriteRequest::DIR_ORDINAL, w.Ordinal);
  m.Put(QrixNvmWriteRequest::DIR_EXT, w.Extension);
  m.Put(QrixNvmWriteRequest::DIR_ATTR, w.Attribute);
  m.Put(QrixNvmWriteRequest::DIR_DATA_LENGTH, length);
  m.Put(QrixNvmWriteRequest::DIR_ITEM_LENGTH, itemLength);
  std::vector<uint8_t> scratch(data, data + length);
  return m.SendDma(QRIX_HOST_ADDR.Offset, QRIX_DMA_HOST_TO_DEVICE, scratch.data(), length);
}

uint32_t WriteRange(uint32_t handle, const NvmItemWrite& w, uint32_t index, uint32_t offset, const uint8_t* data,
                    uint32_t length) {
  if (w.Chunks == NvmWriteChunks::Fixed)
    return qrixiNvmModiy(handle, index, offset, data, length) == 0 ? 0 : TAMSEL_STATUS_NIC_NVM_WRITE_FAILED;
  return niciNvmAdaptiveModify(handle, index, offset, data, length, w.Chunks == NvmWriteChunks::AdaptiveSmall);
}

std::string ItemName(const NvmItemWrite& w) {
  std::string name = niciNvmDirTypeListName(w.Type);
  if (w.Ordinal != 0 || w.Extension != 0) name += ":" + std::to_string(w.Ordinal) + "." + std::to_string(w.Extension);
  return name;
}

uint32_t CreateItem(uint32_t handle, const NvmItemWrite& w, const uint8_t* data, uint32_t length) {
  const std::string name = ItemName(w);
  const uint32_t reserve = std::max(w.ItemLength, length);
  // The creation carries as much of the data as one request can: up to 64 KiB a refused write
  // then leaves nothing behind.
  const uint32_t first = std::min(length, niciNvmRecoveryMode(handle) ? kSmallChunk : kLargeChunk);
  uint32_t status = CreateWithData(handle, w, reserve, data, first);
  if (w.DefragWhenFragmented && IsFragmentedOrFull(status)) {
    uint32_t defrag = qrixiNvmDefragmentNVM(handle);
    if (defrag != 0) {
      LibDebug("niciNvmImageWrite. Command NVM defrag command failed with status 0x%x", defrag);
      LibText(nullptr, 1, "Creating NVM item %s failed: the NVM has no room in one piece, and defragmenting it failed: %s.\n",
              name.c_str(), niciNvmStatusWords(defrag).c_str());
      return defrag;
    }
    status = CreateWithData(handle, w, reserve, data, first);
  }
  if (status != 0) {
    // An answer lost on the way back can hide a creation that happened.
    uint32_t index = 0;
    if (niciNvmGetDirectoryEntry(handle, w.Type, w.Ordinal, w.Extension, &index, nullptr) == 0)
      LibText(nullptr, 1,
              "Creating NVM item %s of %u bytes failed: %s, but the item exists now; read it back and compare "
              "it with the data before relying on it.\n",
              name.c_str(), reserve, niciNvmStatusWords(status).c_str());
    else
      LibText(nullptr, 1, "Creating NVM item %s of %u bytes failed: %s. Nothing was written.\n", name.c_str(),
              reserve, niciNvmStatusWords(status).c_str());
    return status;
  }
  // Without the passthrough the creation goes to the driver's own Create method, which carries
  // no data: the item is made empty and all of the data follows through the adaptive modify.
  const TamselDevice* d = QrixNicDevice(handle, nullptr);
  const bool createdEmpty = d != nullptr && d->Channel.QrixPtVb == DriverMethodPresence::Missing;
  const uint32_t written = createdEmpty ? 0 : first;
  if (written == length) return 0;
  // Data above one transfer goes in after the creation; an item cannot be removed again, so a
  // failure from here on leaves it incomplete and says how to finish it.
  uint32_t index = 0;
  status = niciNvmGetDirectoryEntry(handle, w.Type, w.Ordinal, w.Extension, &index, nullptr);
  if (status == 0)
    status = createdEmpty ? niciNvmAdaptiveModify(handle, index, 0, data, length, false)
                          : WriteRange(handle, w, index, written, data + written, length - written);
  if (status != 0)
    LibText(nullptr, 1,
            "Writing NVM item %s failed after %u of %u bytes: %s. This command created the item and it is "
            "incomplete; write the same data again to complete it.\n",
            name.c_str(), written, length, niciNvmStatusWords(status).c_str());
  return status;
}

}  // namespace

uint32_t niciNvmWriteItemSafely(uint32_t handle, const NvmItemWrite& w, const uint8_t* data, uint32_t length) {
  if (length != 0 && data == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  if (length == 0) return TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH;
  const std::string name = ItemName(w);
  uint32_t index = 0;
  NvmDirEntry e;
  uint32_t status = niciNvmGetDirectoryEntry(handle, w.Type, w.Ordinal, w.Extension, &index, &e);
  if (status == TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND) return CreateItem(handle, w, data, length);
  if (status != 0) {
    LibText(nullptr, 1, "Reading the NVM directory failed: %s. Nothing was written.\n",
            niciNvmStatusWords(status).c_str());
    return status;
  }
  if (length > e.ItemLength) {
    LibText(nullptr, 1, "The data (%u bytes) does not fit NVM item %s (%u bytes reserved). Nothing was written.\n",
            length, name.c_str(), e.ItemLength);
    return TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH;
  }
  if (e.DataLength > e.ItemLength) {
    LibText(nullptr, 1, "NVM item %s reports more data than it holds. Nothing was written.\n", name.c_str());
    return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  }
  // The previous content is kept so that a write failing part way can be undone.
  std::vector<uint8_t> previous(e.DataLength);
  status = niciNvmImageGetItemFromDirInChunks(handle, index, 0, previous.data(), e.DataLength);
  if (status != 0) {
    LibText(nullptr, 1, "Reading the current content of NVM item %s failed: %s. Nothing was written.\n",
            name.c_str(), niciNvmStatusWords(status).c_str());
    return status;
  }
  status = WriteRange(handle, w, index, 0, data, length);
  if (status == 0) return 0;
  // A write cannot make an item empty again: an item that was empty cannot be put back.
  if (previous.empty()) {
    LibText(nullptr, 1,
            "Writing NVM item %s failed: %s. The item was empty before and may now hold part of the new data; "
            "write it again before the adapter is reset.\n",
            name.c_str(), niciNvmStatusWords(status).c_str());
    return status;
  }
  uint32_t restore = WriteRange(handle, w, index, 0, previous.data(), e.DataLength);
  if (restore == 0)
    LibText(nullptr, 1, "Writing NVM item %s failed: %s. The item was restored to its previous content.\n",
            name.c_str(), niciNvmStatusWords(status).c_str());
  else
    LibText(nullptr, 1,
            "Writing NVM item %s failed: %s, and writing back its previous content failed too: %s. "
            "The item is now inconsistent (part new, part old data); write it again before the adapter is reset.\n",
            name.c_str(), niciNvmStatusWords(status).c_str(), niciNvmStatusWords(restore).c_str());
  return status;
}

uint32_t niciNvmGetDevInfo(uint32_t handle, uint8_t flag, uint8_t (&info)[QrixNvmDevInfoResponse::SIZE]) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  QrixExchange m(d, QRIX_NVM_GET_DEV_INFO, QrixNvmDevInfoRequest::SIZE, QrixNvmDevInfoResponse::SIZE);
  m.Put(QrixNvmDevInfoRequest::FLAGS, flag);
  uint32_t status = m.Send();
  // The callers read the answer's fields from the copy: it must hold them all.
  if (status == 0 && !m.Require(QrixLastField(QrixNvmDevInfoResponse::FIELDS))) status = m.ReadStatus();
  if (status == 0) memcpy(info, m.Resp().data(), sizeof info);
  return status;
}

uint32_t niciNvmGetNvramSize(uint32_t handle, uint32_t* size) {
  uint8_t info[QrixNvmDevInfoResponse::SIZE];
  uint32_t status = niciNvmGetDevInfo(handle, 0, info);
  if (status != 0) return status;
  *size = static_cast<uint32_t>(QrixGet(info, QrixNvmDevInfoResponse::NVRAM_SIZE));
  return 0;
}

uint32_t niciNvmRawRead(uint32_t handle, uint32_t address, uint8_t* buffer, uint32_t length, uint32_t chunk) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  if (chunk == 0 || (length != 0 && buffer == nullptr)) return TAMSEL_STATUS_INVALID_PARAMETER;
  if (static_cast<uint64_t>(address) + length > 0x100000000ull) return TAMSEL_STATUS_INVALID_PARAMETER;
  for (uint32_t done = 0; done < length;) {
    uint32_t n = std::min(chunk, length - done);
    QrixExchange m(d, QRIX_NVM_RAW_DUMP, QrixNvmRawRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
    m.Put(QrixNvmRawRequest::NVM_ADDR, address + done);
    m.Put(QrixNvmRawRequest::LEN, n);
    uint32_t status = m.SendDma(QRIX_HOST_ADDR.Offset, QRIX_DMA_DEVICE_TO_HOST, buffer + done, n);
    if (status != 0) {
      LibDebug("QRIX_NVM_RAW_DUMP failed at offset 0x%x, length 0x%x", address + done, n);
      return status;
    }
    done += n;
  }
  return 0;
}

uint32_t nicNvmFwRawProgramCommand(uint32_t handle, uint32_t address, const uint8_t* data, uint32_t length) {
  TamselDevice* d = QrixNicDevice(handle, nullptr);
  if (d == nullptr) return TAMSEL_STATUS_INVALID_HANDLE;
  if (length != 0 && data == nullptr) return TAMSEL_STATUS_MISSING_BUFFER;
  if (static_cast<uint64_t>(address) + length > 0x100000000ull) return TAMSEL_STATUS_INVALID_PARAMETER;
  std::vector<uint8_t> scratch(kRawWriteChunk);
  for (uint32_t block = 0; block < length; block += kRawWriteBlock) {
    uint32_t blockEnd = std::min<uint32_t>(length, block + kRawWriteBlock);
    for (uint32_t done = block; done < blockEnd;) {
      uint32_t n = std::min(kRawWriteChunk, blockEnd - done);
      QrixExchange m(d, QRIX_NVM_RAW_WRITE_BLK, QrixNvmRawRequest::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
      m.Put(QrixNvmRawRequest::NVM_ADDR, address + done);
      m.Put(QrixNvmRawRequest::LEN, n);
      memcpy(scratch.data(), data + done, n);
      uint32_t status = m.SendDma(QRIX_HOST_ADDR.Offset, QRIX_DMA_HOST_TO_DEVICE, scratch.data(), n);
      if (status != 0) {
        LibDebug("NVM raw block write not successful.");
        return status;
      }
      done += n;
    }
  }
  return 0;
}

uint32_t niciNvmFill(uint32_t handle, uint32_t address, uint32_t length, uint8_t value) {
  uint64_t rounded = (static_cast<uint64_t>(length) + 3) & ~3ull;
  if (rounded > 0xFFFFFFFFull) return TAMSEL_STATUS_INVALID_PARAMETER;
  std::vector<uint8_t> data(static_cast<size_t>(rounded), value);
  return nicNvmFwRawProgramCommand(handle, address, data.data(), static_cast<uint32_t>(rounded));
}
