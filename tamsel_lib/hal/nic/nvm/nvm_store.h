#pragma once
// NVM store operations over the firmware channel: directory, item reads (three readers), item
// creation and writes (fixed and adaptive chunks), defragmentation, flush, device information
// and raw (address-based) access. Every operation takes the device's ProductHandle.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

// Modify flags.
constexpr uint16_t NVM_MODIFY_FLAG_MULTI = 0x1;  // the transfer is larger than 4096 bytes
constexpr uint16_t NVM_MODIFY_FLAG_LAST = 0x3;   // its last chunk

// The fallback reader addresses (index + 1) << 24 | offset in the read offset, with this index.
constexpr uint16_t NVM_READ_BY_POSITION = 0xFFFF;

constexpr uint32_t NVM_DEFAULT_NVRAM_SIZE = 4096;         // assumed when the size cannot be read

// Recovery mode shrinks item reads and writes of this device to 4096-byte requests.
uint32_t niciNvmSetRecoveryMode(uint32_t handle, bool on);
bool niciNvmRecoveryMode(uint32_t handle);

// Directory.
uint32_t niciNvmGetDirectoryInformation(uint32_t handle, uint32_t* count, uint32_t* entryLength);
uint32_t niciGetDir(uint32_t handle, uint32_t maxEntries, NvmDirEntry* entries, uint32_t* count);
// The command line's reader with its stricter geometry rule; message receives its error text.
uint32_t niciNvmGetDirectory(uint32_t handle, uint32_t maxEntries, std::vector<NvmDirEntry>* entries,
                             std::string* message);
// Index of the first entry with (type, ordinal, extension); entry filled when given.
uint32_t niciNvmGetDirectoryEntry(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension,
                                  uint32_t* index, NvmDirEntry* entry);

// Item readers: length bytes from offset of item `index` into buffer.
uint32_t niciLinuxGetItem(uint32_t handle, uint32_t index, uint32_t offset, uint8_t* buffer, uint32_t length);
uint32_t niciNvmImageGetItemFromDirInChunks(uint32_t handle, uint32_t index, uint32_t offset, uint8_t* buffer,
                                            uint32_t length);
uint32_t nicNvmGetItemFromEeprom(uint32_t handle, uint32_t index, uint32_t offset, uint8_t* buffer, uint32_t length);
// niciLinuxGetItem, then the fallback reader when the data starts with a 0 byte.
uint32_t niciNvmReadItemWithFallback(uint32_t handle, uint32_t index, uint32_t offset, uint8_t* buffer,
                                     uint32_t length);

// Creation and writes.
uint32_t qrixiNvmCreate(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension, uint16_t attribute,
                        uint32_t itemLength);
uint32_t qrixiNvmModiy(uint32_t handle, uint32_t index, uint32_t offset, const uint8_t* data, uint32_t length);
// Adaptive chunks: halves a failing chunk above 4096 bytes; smallChunks starts at 4096.
uint32_t niciNvmAdaptiveModify(uint32_t handle, uint32_t index, uint32_t offset, const uint8_t* data,
                               uint32_t length, bool smallChunks);
// Writes data into (type, ordinal, extension), creating it (item length max(itemLength, length))
// and defragmenting once when the firmware reports fragmentation. Written as niciNvmWriteItemSafely.
uint32_t niciNvmImageWriteItem(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension,
                               uint16_t attribute, const uint8_t* data, uint32_t length, uint32_t itemLength);

// How the data of an item write is cut into QRIX_NVM_MODIFY requests.
enum class NvmWriteChunks : uint32_t {
  Fixed,          // qrixiNvmModiy: 64 KiB chunks (4 KiB in recovery mode)
  Adaptive,       // niciNvmAdaptiveModify from the data's size
  AdaptiveSmall,  // niciNvmAdaptiveModify with 4 KiB chunks (ARDEN2)
};

struct NvmItemWrite {
  uint16_t Type = 0;
  uint16_t Ordinal = 0;
  uint16_t Extension = 0;
  uint16_t Attribute = 0;       // of a created item
  uint32_t ItemLength = 0;      // reserved for a created item (at least the data's length)
  NvmWriteChunks Chunks = NvmWriteChunks::Fixed;
  bool DefragWhenFragmented = false;  // defragment once and create again when creation finds no room
};

// Writes data into an item so that a failure leaves it as it was wherever the firmware allows:
// data that does not fit an existing item is refused before anything is sent; an existing item's
// content is read first and written back when the write fails; a missing item is created together
// with its data in one request when the data fits one transfer, so a refused write creates nothing.
// What failed, and what state the item is left in, is printed in words.
uint32_t niciNvmWriteItemSafely(uint32_t handle, const NvmItemWrite& w, const uint8_t* data, uint32_t length);

// A failure status in words for messages ("the firmware refused the request (0x0F0F0002)").
std::string niciNvmStatusWords(uint32_t status);
uint32_t qrixiNvmDefragmentNVM(uint32_t handle);
uint32_t niciNvmFlush(uint32_t handle);

// Device information (the QRIX_NVM_GET_DEV_INFO response) and the NVRAM size.
uint32_t niciNvmGetDevInfo(uint32_t handle, uint8_t flag, uint8_t (&info)[QrixNvmDevInfoResponse::SIZE]);
uint32_t niciNvmGetNvramSize(uint32_t handle, uint32_t* size);

// Raw access by NVM address.
uint32_t niciNvmRawRead(uint32_t handle, uint32_t address, uint8_t* buffer, uint32_t length, uint32_t chunk);
uint32_t nicNvmFwRawProgramCommand(uint32_t handle, uint32_t address, const uint8_t* data, uint32_t length);
uint32_t niciNvmFill(uint32_t handle, uint32_t address, uint32_t length, uint8_t value);
