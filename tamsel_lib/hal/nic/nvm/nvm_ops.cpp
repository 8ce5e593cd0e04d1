#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/nvm/nvm_item_check.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/nvm/nvm_versions.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/nvm/nvm_messages.h"
#include "tamsel_lib/platform/host_files.h"

namespace {

constexpr uint32_t kDumpChunk = 32768;
constexpr uint32_t kDumpProgressStep = 0x20000;
constexpr uint32_t kDumpLengthLimit = 0xFFFFF000u;
constexpr uint32_t kVpdCreateItemLength = 4096;

// FRU item fields: offset and width.
struct FruField {
  uint32_t Offset;
  uint32_t Width;
};
const FruField kFruFields[] = {{52, 14}, {67, 6}, {73, 3}, {19, 32}};

// Items the installed verification does not check.
const uint16_t kUnverifiedTypes[] = {2, 53, 54, 55, 60, 67, 110, 111};

std::string StatusText(uint32_t status) { return TamselStatusName(status); }

// Lengths of a directory entry from the firmware, checked before they size a buffer or a read:
// the data fits its item, and the item is no larger than a flash of these adapters can be.
bool EntryLengthsSound(const NvmDirEntry& e) {
  return e.DataLength <= e.ItemLength && e.ItemLength <= NVM_MAX_VERIFY_ITEM_LENGTH;
}

uint32_t EntryVersion(uint32_t handle, uint32_t index, const NvmDirEntry& e, uint32_t kind, std::string* text) {
  if (!EntryLengthsSound(e)) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  uint32_t offset = 0, length = 0;
  uint32_t status = niciNvmVersionWindow(e, kind, &offset, &length);
  if (status != 0) return status;
  std::vector<uint8_t> window(length);
  status = niciLinuxGetItem(handle, index, offset, window.data(), length);
  if (status != 0) return status;
  NvmVersion v;
  status = niciNvmGetItemBufferVersion(e.Type, e.Attribute, kind, window.data(), window.size(), &v);
  if (status != 0) return status;
  *text = niciNvmFormatVersion(v);
  return 0;
}

// Listing context: the device and the directory index of the first entry handed to the listing.
struct ListingContext {
  uint32_t Handle;
  uint32_t FirstIndex;
};

uint32_t ListingVersion(void* context, uint32_t index, const NvmDirEntry& e, uint32_t kind, std::string* text) {
  const ListingContext* c = static_cast<const ListingContext*>(context);
  return EntryVersion(c->Handle, c->FirstIndex + index, e, kind, text);
}

// Whole item data (DataLength bytes). The length comes from the firmware's directory: one that
// does not fit its item is refused before it sizes a buffer.
uint32_t ReadData(uint32_t handle, uint32_t index, const NvmDirEntry& e, std::vector<uint8_t>* data) {
  data->clear();
  if (!EntryLengthsSound(e)) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  data->assign(e.DataLength, 0);
  return niciNvmImageGetItemFromDirInChunks(handle, index, 0, data->data(), e.DataLength);
}

// Output files go through the host's one writer (temporary name and rename for regular files,
// in place for devices, FIFOs and links, folders refused); the reason reaches the user here.
uint32_t ReportOutputFailure(const HostOutputFile& out) {
  LibText(nullptr, 1, "%s\n", HostFileErrorText(out).c_str());
  return out.Error == HostFileError::Write ? TAMSEL_STATUS_NIC_FILE_WRITE_FAILURE : TAMSEL_STATUS_FILE_OPEN_FAILED;
}

// Only a regular file is read, opened without blocking (a FIFO or a device has no end to wait
// for), and one longer than an item length can hold is refused unread.
uint32_t ReadWholeFile(const char* fileName, std::vector<uint8_t>* data, bool* openFailed) {
  *openFailed = false;
  switch (HostReadInputFile(fileName, 0xFFFFFFFFu, data)) {
    case HostFileError::None:
      return data->empty() ? TAMSEL_STATUS_FAILED : 0;
    case HostFileError::Open:
      *openFailed = true;
      return TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
    case HostFileError::TooLarge:
      return TAMSEL_STATUS_NIC_INVALID_FILE_SIZE;
    case HostFileError::Read:
      return TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
    default:  // a folder, a device, a FIFO or a socket
      return TAMSEL_STATUS_FAILED;
  }
}

bool IsText(const std::vector<uint8_t>& d) {
  for (uint8_t c : d)
    if (!(c == '\t' || c == '\n' || c == '\r' || (c >= 32 && c <= 126))) return false;
  return true;
}

bool InList(uint32_t t, const uint16_t* list, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (list[i] == t) return true;
  return false;
}

// The firmware image header as the item view shows it.
uint32_t ShowBinHeader(const uint8_t* d, size_t n, std::string* out) {
  if (n <= 27) return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
  if (LeGet32(ConstByteSpan(d, n), NVM_FW_HDR_MAGIC) != NVM_FW_HEADER_MAGIC) return TAMSEL_STATUS_NIC_PKG_INVALID_SIGNATURE;
  niciAppendf(out, "%22s\n", "BIN Header");
  niciAppendf(out, "%22s : %u\n", "Code Type", d[NVM_FW_HDR_CODE_TYPE]);
  niciAppendf(out, "%22s : %u\n", "Device", d[NVM_FW_HDR_DEVICE]);
  niciAppendf(out, "%22s : %u\n", "Media", d[NVM_FW_HDR_MEDIA]);
  niciAppendf(out, "%22s : 0x%02x\n", "Flags", d[NVM_FW_HDR_FLAGS]);
  if (d[NVM_FW_HDR_FLAGS] & NVM_FW_FLAG_EXTENDED) {
    uint32_t ext = LeGet32(ConstByteSpan(d, n), NVM_FW_HDR_EXT_OFFSET);
    if (ext > n || n - ext < NVM_FW_EXT_MIN_ROOM) return TAMSEL_STATUS_NIC_PKG_INVALID_FILE_HEADER;
    const char* text = reinterpret_cast<const char*>(d + ext + NVM_FW_EXT_VERSION_TEXT);
    int len = static_cast<int>(strnlen(text, NVM_FW_EXT_VERSION_TEXT_LEN));
    if (len > 0) niciAppendf(out, "%22s : %.*s\n", "Version Str", len, text);
    ConstByteSpan num(d + ext + NVM_FW_EXT_VERSION_NUM, 8);
    niciAppendf(out, "%22s : %u.%u.%u.%u\n", "Version Num", LeGet16(num, 0), LeGet16(num, 2), LeGet16(num, 4),
                LeGet16(num, 6));
    return 0;
  }
  const char* text = reinterpret_cast<const char*>(d + NVM_FW_HDR_VERSION_TEXT);
  int len = static_cast<int>(strnlen(text, NVM_FW_HDR_VERSION_TEXT_LEN));
  if (len > 0) niciAppendf(out, "%22s : %.*s\n", "Version Str", len, text);
  const uint8_t* v = d + NVM_FW_HDR_VERSION_NUM;
  niciAppendf(out, "%22s : %u.%u.%u.%u\n", "Version Num", v[3], v[2], v[1], v[0]);
  return 0;
}

std::string FruText(const std::vector<uint8_t>& d, uint32_t field) {
  const FruField& f = kFruFields[field - 1];
  if (f.Offset >= d.size()) return {};
  size_t end = std::min<size_t>(d.size(), f.Offset + f.Width);
  size_t i = f.Offset;
  while (i < end && d[i] != 0 && d[i] != 0xFF) ++i;
  return std::string(reinterpret_cast<const char*>(d.data() + f.Offset), i - f.Offset);
}

// Builds and writes a VPD image from a table; the item stays as it was unless the image is whole.
uint32_t WriteVpdTable(uint32_t handle, const VpdTable& table, uint32_t itemDataLength) {
  uint32_t size = niciVpdImageTableSize(table, itemDataLength);
  LibDebug("Required image size = %d", size);
  std::vector<uint8_t> image;
  std::string message;
  uint32_t status = createVpdImage(table, size, NIC_VPD_IMAGE_VERSION, &image, &message);
  if (status != 0) {
    LibText(nullptr, 1, "%s", message.c_str());
    LibDebug("Failed to create VPD image");
    return status;
  }
  // The built image must pass the check a binary VPD file passes: the item is never written with
  // content that --verify would refuse and the VPD readers could no longer read.
  status = vpdVerify(image.data() + 4, image.size() - 4);
  if (status != 0) {
    const char* why = status == TAMSEL_STATUS_NIC_INVALID_STRING
                          ? ": the product name may hold only letters, digits, blanks and punctuation"
                          : "";
    LibText(nullptr, 1, "The new VPD image fails its check (%s)%s; the VPD item is left unchanged.\n",
            StatusText(status).c_str(), why);
    return status;
  }
  LibDebug("----------- Modified VPD start-----------");
  LibHexDump(image.data(), image.size());
  LibDebug("----------- Modified VPD end ------------");
  status = niciNvmImageWriteItem(handle, NVM_TYPE_VPD, 0, 0, 0, image.data(), static_cast<uint32_t>(image.size()),
                                 itemDataLength == 0 ? kVpdCreateItemLength : 0);
  if (status != 0) {
    LibDebug("Failed to write the data to NVM");
    return status;
  }
  return niciNvmFlush(handle);
}

// The VPD table of the device, or an empty one (and *hasData false) when the item holds nothing.
uint32_t CurrentVpdTable(uint32_t handle, VpdTable* table, uint32_t* dataLength, bool* hasData) {
  memset(table, 0, sizeof *table);
  *dataLength = 0;
  *hasData = false;
  uint32_t status = niciGetVitalProductDataImageLength(handle, dataLength);
  if (status == TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND || (status == 0 && *dataLength == 0)) return 0;
  if (status != 0) return status;
  *hasData = true;
  return nicGetVitalProductDataInformation(handle, table);
}

}  // namespace

uint32_t niciNvmGetItemVersionString(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension,
                                     uint32_t kind, std::string* text) {
  if (!niciNvmHasVersionDetails(type)) return TAMSEL_STATUS_NIC_NVM_UNSUPPORTED_DETAIL;
  uint32_t index = 0;
  NvmDirEntry e;
  uint32_t status = niciNvmGetDirectoryEntry(handle, type, ordinal, extension, &index, &e);
  if (status != 0) return status;
  return EntryVersion(handle, index, e, kind, text);
}

uint32_t niciNvmGetInstalledPackageVersion(uint32_t handle, std::string* version) {
  version->clear();
  uint32_t index = 0;
  NvmDirEntry e;
  uint32_t status = niciNvmGetDirectoryEntry(handle, NVM_TYPE_PKG_LOG, 0, 0, &index, &e);
  if (status != 0) return status;
  std::vector<uint8_t> data;
  status = ReadData(handle, index, e, &data);
  if (status != 0) return status;
  std::string text;
  if (niciNvmPackageLogField(data.data(), data.size(), 2, false, 23, &text) == 0) *version = text;
  return 0;
}

uint32_t niciNvmListDirectory(uint32_t handle, const NvmListOptions& options, std::string* out,
                              std::vector<NvmListRecord>* records) {
  NvmDirEntry entries[NVM_DIR_MAX_ENTRIES];
  uint32_t count = 0;
  uint32_t status = niciGetDir(handle, NVM_DIR_MAX_ENTRIES, entries, &count);
  if (status != 0) return status;
  ListingContext context{handle, 0};
  niciNvmFormatListing(entries, count, options, ListingVersion, &context, out, records);
  return 0;
}

uint32_t niciNvmVerifyInstalledItem(uint32_t handle, uint32_t index, const NvmDirEntry& e, std::string* note) {
  if (InList(e.Type, kUnverifiedTypes, std::size(kUnverifiedTypes))) return 0;
  uint32_t found = 0;
  uint32_t status = niciNvmGetDirectoryEntry(handle, e.Type, e.Ordinal, e.Extension, &found, nullptr);
  if (status != 0) return status;
  if (found != index) return TAMSEL_STATUS_NIC_NVM_DUPLICATE_ITEM;
  if (e.ItemLength == 0) return TAMSEL_STATUS_NIC_NVM_ZERO_LENGTH_ITEM;
  if (e.ItemLength > NVM_MAX_VERIFY_ITEM_LENGTH) return TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH;
  if (!EntryLengthsSound(e)) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  std::vector<uint8_t> item(e.ItemLength);
  status = niciNvmImageGetItemFromDirInChunks(handle, index, 0, item.data(), e.ItemLength);
  if (status != 0) return status;
  status = niciVerifyItem(e, item.data(), e.DataLength);
  if (status != 0) return status;
  char message[128];
  status = niciNvmCheckUnusedBytes(e, item.data(), item.size(), message, sizeof message);
  if (status != 0 && note != nullptr) *note += message;
  return status;
}

uint32_t niciNvmVerify(uint32_t handle, int32_t filter, uint32_t detail, std::string* out, std::string* err) {
  NvmDirEntry entries[NVM_DIR_MAX_ENTRIES];
  uint32_t count = 0;
  uint32_t status = niciGetDir(handle, NVM_DIR_MAX_ENTRIES, entries, &count);
  if (status == NVM_NO_DIR_ENTRIES) return TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND;
  if (status != 0) return status;
  if (detail > 0) {
    NvmListOptions o;
    o.Detail = detail;
    o.TypeFilter = filter;
    ListingContext context{handle, 0};
    niciNvmFormatListing(entries, count, o, ListingVersion, &context, out, nullptr);
    niciAppendf(out, "\n");
  }
  uint32_t verified = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const NvmDirEntry& e = entries[i];
    if (e.Type == NVM_TYPE_MAILBOX_ENTRY || !niciNvmListSelects(e, filter)) continue;
    std::string note;
    status = niciNvmVerifyInstalledItem(handle, i, e, &note);
    if (status != 0) {
      if (err != nullptr) *err += note;
      niciAppendf(err, "Verification of NVM item #%u (%s) error: %s\n", i, niciNvmItemLabel(e).c_str(),
              StatusText(status).c_str());
      return status;
    }
    ++verified;
    if (detail > 0)
      niciAppendf(out, "Verification of NVM item #%u (%s) is SUCCESS\n", i, niciNvmItemLabel(e).c_str());
    for (uint32_t j = 0; j < count; ++j) {
      if (j != i && niciNvmEntriesOverlap(e, entries[j])) {
        LibDebug("Overlapping NVM item:#%d\n", i);
        niciAppendf(err, "Verification of NVM item #%u (%s) error: %s\n", i, niciNvmItemLabel(e).c_str(),
                StatusText(TAMSEL_STATUS_NIC_NVM_OVERLAPPING_ITEM).c_str());
        return TAMSEL_STATUS_NIC_NVM_OVERLAPPING_ITEM;
      }
    }
  }
  if (verified == 0) return TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND;
  niciAppendf(out, "All the NVM components are verified successfully\n");
  return 0;
}

namespace {

uint32_t ViewText(uint32_t handle, const char* name, uint32_t detail, std::string* out, std::string* err) {
  NvmDirEntry entries[NVM_DIR_MAX_ENTRIES];
  uint32_t count = 0;
  uint32_t status = niciGetDir(handle, NVM_DIR_MAX_ENTRIES, entries, &count);
  if (status != 0) {
    niciAppendf(err, "Failed to Get NVM directories for %d\n", handle);
    return status;
  }
  const bool all = name == nullptr || strcasecmp(name, "all") == 0;
  uint32_t shown = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const NvmDirEntry& e = entries[i];
    const char* typeName = niciNvmDirTypeName(e.Type);
    if (e.Type == 0 || (!all && (typeName == nullptr || strcasecmp(typeName, name) != 0))) continue;
    NvmListOptions o;
    o.Detail = detail;
    o.Header = shown == 0;
    o.TypeFilter = -1;
    ListingContext context{handle, i};
    niciNvmFormatListing(&entries[i], 1, o, ListingVersion, &context, out, nullptr);
    ++shown;
    std::vector<uint8_t> data;
    status = 0;
    if (e.Type == NVM_TYPE_PKG_LOG || e.Type == NVM_TYPE_VPD || e.Type == NVM_TYPE_FRU ||
        niciNvmIsFirmwareImage(e.Type))
      status = ReadData(handle, i, e, &data);
    if (status == 0) {
      if (e.Type == NVM_TYPE_PKG_LOG) {
        size_t n = data.size();
        while (n > 0 && (data[n - 1] == 0 || data[n - 1] == 0xFF)) --n;
        out->append(reinterpret_cast<const char*>(data.data()), n);
        if (n > 0 && data[n - 1] != '\n') out->append("\n");
      } else if (e.Type == NVM_TYPE_VPD) {
        if (data.size() < 4) {
          niciAppendf(out, "Error: VPD buffer too small (size: %u, required: %zu)\n", static_cast<unsigned>(data.size()),
                  static_cast<size_t>(4));
        } else {
          niciAppendf(out, "VPD Image Version: %x\n", LeGet32(data, 0));
          niciVpdDisplay(data.data() + 4, data.size() - 4, detail, out);
        }
      } else if (e.Type == NVM_TYPE_FRU) {
        static const char* const kLabels[] = {"Serial Number", "Part Number", "Revision", "Description"};
        for (uint32_t f = 1; f <= 4; ++f) niciAppendf(out, "%-15s : %s\n", kLabels[f - 1], FruText(data, f).c_str());
      } else if (niciNvmIsFirmwareImage(e.Type)) {
        status = ShowBinHeader(data.data(), data.size(), out);
      }
    }
    if (status != 0) {
      niciAppendf(err, "View of NVM item #%u (%s) error: %s\n", i, niciNvmDirTypeListName(e.Type).c_str(),
              StatusText(status).c_str());
      return status;
    }
  }
  if (shown == 0) {
    LibDebug("niciNvmViewOperations: NVM directory %s not found\n", name ? name : "");
    niciAppendf(err, "niciNvmViewOperations: NVM directory %s not found\n", name ? name : "");
    return TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND;
  }
  return 0;
}

}  // namespace

uint32_t niciNvmViewOperations(uint32_t handle, const char* name, uint32_t detail, std::vector<std::string>* lines,
                               std::string* err) {
  // The item contents (the package log above all) are text of their own, so the view is built
  // as text and handed back as its lines.
  std::string text;
  uint32_t status = ViewText(handle, name, detail, &text, err);
  for (std::string& line : niciTextLines(text)) lines->push_back(std::move(line));
  return status;
}

uint32_t niciNvmReadItemToFile(uint32_t handle, uint16_t type, const char* fileName) {
  uint32_t index = 0;
  NvmDirEntry e;
  uint32_t status = niciNvmGetDirectoryEntry(handle, type, 0, 0, &index, &e);
  if (status != 0) return status;
  if (e.DataLength == 0) return TAMSEL_STATUS_NIC_NVM_ZERO_LENGTH_ITEM;
  if (!EntryLengthsSound(e)) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  std::vector<uint8_t> data(e.DataLength);
  status = niciLinuxGetItem(handle, index, 0, data.data(), e.DataLength);
  if (status != 0) return status;
  status = niciVerifyItem(e, data.data(), data.size());
  if (status != 0) return status;
  HostOutputFile out;
  if (!HostWriteOutputFileOwnerOnly(fileName, data.data(), data.size(), &out)) return ReportOutputFailure(out);
  return 0;
}

uint32_t niciWriteNvm(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension, const char* fileName,
                      bool smallChunks) {
  std::vector<uint8_t> data;
  bool openFailed = false;
  uint32_t readStatus = ReadWholeFile(fileName, &data, &openFailed);
  if (readStatus != 0) {
    if (openFailed) {
      // The message names what was asked for: only a VPD write reads a VPD file.
      if (type == NVM_TYPE_VPD)
        LibText(nullptr, 1, "VPD file not found\n");
      else
        LibText(nullptr, 1, "File %s not found\n", fileName);
    } else if (readStatus == TAMSEL_STATUS_FAILED) {
      LibText(nullptr, 1, "File %s is empty or is not a regular file. Nothing was written.\n", fileName);
    } else {
      LibText(nullptr, 1, "File %s could not be read whole. Nothing was written.\n", fileName);
    }
    return readStatus;
  }
  if (type == NVM_TYPE_VPD && IsText(data)) return nici_write_nvm_helper(handle, fileName);
  if (type == NVM_TYPE_VPD) {
    if (data.size() < 5) {
      LibDebug("niciWriteNvm: Invalid VPD length data %d\n", static_cast<int>(data.size()));
      LibText(nullptr, 1, "VPD file %s is too short (%d bytes). Nothing was written.\n", fileName,
              static_cast<int>(data.size()));
      return TAMSEL_STATUS_NIC_NVM_INVALID_DATA_LENGTH;
    }
    uint32_t status = vpdVerify(data.data() + 4, data.size() - 4);
    if (status != 0) {
      LibDebug("niciWriteNvm: vpdVerify failed with status 0x%x\n", status);
      LibText(nullptr, 1, "VPD file %s does not hold a valid VPD image. Nothing was written.\n", fileName);
      return status;
    }
  }
  NvmItemWrite w;
  w.Type = type;
  w.Ordinal = ordinal;
  w.Extension = extension;
  w.ItemLength = static_cast<uint32_t>(data.size());
  w.Chunks = smallChunks ? NvmWriteChunks::AdaptiveSmall : NvmWriteChunks::Adaptive;
  return niciNvmWriteItemSafely(handle, w, data.data(), static_cast<uint32_t>(data.size()));
}

uint32_t niciNvmDumpOperations(uint32_t handle, const char* fileName, uint32_t offset, uint32_t length,
                               bool hasLength) {
  // The flash is read in 4-byte words: a range that had to be rounded is named, and one that
  // rounds to nothing is refused instead of leaving an empty file behind.
  if (hasLength && (length & ~3u) == 0) {
    if (length == 0)
      LibText(nullptr, 1, "The dump length is 0: nothing to dump.\n");
    else
      LibText(nullptr, 1, "Length 0x%x rounds down to 0 (the flash is read in 4-byte words): nothing to dump.\n", length);
    return TAMSEL_STATUS_INVALID_PARAMETER;
  }
  if (offset & 3u)
    LibText(nullptr, 1, "Offset 0x%x rounded down to 0x%x: the flash is read in 4-byte words.\n", offset, offset & ~3u);
  if (hasLength && (length & 3u))
    LibText(nullptr, 1, "Length 0x%x rounded down to 0x%x: the flash is read in 4-byte words.\n", length, length & ~3u);
  // The output is created first, so a name that cannot be written is reported before the flash is read.
  HostOutputFile out;
  out.OwnerOnly = true;
  if (!HostOutputOpen(fileName, &out)) {
    ReportOutputFailure(out);
    LibText(nullptr, 1, "File open not successful for file '%s'. Exiting niciNvmDumpOperations\n", fileName);
    return TAMSEL_STATUS_FAILED;
  }
  uint8_t info[QrixNvmDevInfoResponse::SIZE];
  if (niciNvmGetDevInfo(handle, 0, info) != 0) {
    LibText(nullptr, 1, "Nvm get directory information failed.\n");
    return TAMSEL_STATUS_FAILED;
  }
  const uint32_t nvramSize = static_cast<uint32_t>(QrixGet(info, QrixNvmDevInfoResponse::NVRAM_SIZE));
  length = hasLength ? (length & ~3u) : nvramSize;
  offset &= ~3u;
  if (length >= kDumpLengthLimit) {
    LibText(nullptr, 1, "Invalid NVM length 0x%x reported by device. Exiting niciNvmDumpOperations\n", length);
    return TAMSEL_STATUS_FAILED;
  }
  if (offset >= nvramSize) {
    LibText(nullptr, 1, "Initial offset 0x%x exceeds NVRAM size 0x%x\n", offset, nvramSize);
    return TAMSEL_STATUS_FAILED;
  }
  // The flash goes to the file chunk by chunk through one buffer, instead of being gathered
  // into a buffer of the whole length first: a dump costs its own bytes and no more memory.
  std::vector<uint8_t> chunk(kDumpChunk);
  uint32_t readCount = length;
  if (static_cast<uint64_t>(offset) + length > nvramSize) {
    readCount = nvramSize - offset;
    LibDebug("Adjusted length from 0x%x to 0x%x to stay within NVRAM bounds (offset=0x%x, NvramSize=0x%x)", length,
             readCount, offset, nvramSize);
  }
  uint32_t status = 0;
  uint32_t nextDot = kDumpProgressStep;
  for (uint32_t done = 0; done < readCount;) {
    uint32_t n = std::min(kDumpChunk, readCount - done);
    status = niciNvmRawRead(handle, offset + done, chunk.data(), n, kDumpChunk);
    if (status != 0) {
      LibText(nullptr, 1, "QRIX_NVM_RAW_DUMP failed at offset 0x%x, length 0x%x\n", offset + done, n);
      LibText(nullptr, 1, "Raw dump not successful. Exiting niciNvmDumpOperations\n");
      return TAMSEL_STATUS_FAILED;
    }
    if (!HostOutputWrite(&out, chunk.data(), n)) return ReportOutputFailure(out);
    done += n;
    if (done >= nextDot) {
      LibText(nullptr, 1, ".");
      nextDot += kDumpProgressStep;
    }
  }
  // The file holds the NVRAM bytes in address order, which is the file's little-endian words;
  // bytes past the NVRAM end are zero so the file keeps the requested length.
  std::fill(chunk.begin(), chunk.end(), uint8_t{0});
  for (uint32_t done = readCount; done < length;) {
    uint32_t n = std::min(kDumpChunk, length - done);
    if (!HostOutputWrite(&out, chunk.data(), n)) return ReportOutputFailure(out);
    done += n;
  }
  return HostOutputCommit(&out) ? 0 : ReportOutputFailure(out);
}

uint32_t niciNvmGetFRUDataFromNvmDirectory(uint32_t handle, uint32_t field, std::string* text) {
  if (field < 1 || field > 4) return TAMSEL_STATUS_INVALID_PARAMETER;
  uint32_t index = 0;
  NvmDirEntry e;
  uint32_t status = niciNvmGetDirectoryEntry(handle, NVM_TYPE_FRU, 0, 0, &index, &e);
  if (status == TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND) {
    LibDebug("Could not find the tFRU Nvm directory.");
    return TAMSEL_STATUS_NIC_FRU_NOT_FOUND;
  }
  if (status != 0) return status;
  if (e.DataLength == 0) {
    LibDebug("tFRU entry found, but directory length is empty.");
    return TAMSEL_STATUS_FAILED;
  }
  if (!EntryLengthsSound(e)) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  std::vector<uint8_t> data(e.DataLength);
  status = niciNvmReadItemWithFallback(handle, index, 0, data.data(), e.DataLength);
  if (status != 0) return status;
  // A field cut off by the end of the item is no field: the caller falls back to the VPD.
  const FruField& f = kFruFields[field - 1];
  if (data.size() < size_t(f.Offset) + f.Width) {
    LibDebug("tFRU item of %u bytes holds no whole field at %u (%u bytes).", e.DataLength, f.Offset, f.Width);
    return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  }
  *text = FruText(data, field);
  return 0;
}

uint32_t niciGetVitalProductDataImageLength(uint32_t handle, uint32_t* length) {
  uint32_t index = 0;
  NvmDirEntry e;
  uint32_t status = niciNvmGetDirectoryEntry(handle, NVM_TYPE_VPD, 0, 0, &index, &e);
  if (status != 0) return status;
  *length = e.DataLength;
  return 0;
}

uint32_t nicGetVitalProductDataInformation(uint32_t handle, VpdTable* table) {
  uint32_t index = 0;
  NvmDirEntry e;
  uint32_t status = niciNvmGetDirectoryEntry(handle, NVM_TYPE_VPD, 0, 0, &index, &e);
  if (status != 0) {
    LibDebug("nicGetVitalProductDataInformation : Get VPD Image Length failed");
    return status;
  }
  if (!EntryLengthsSound(e)) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  std::vector<uint8_t> image((static_cast<size_t>(e.DataLength) + 4095) / 4096 * 4096, 0);
  status = niciLinuxGetItem(handle, index, 0, image.data(), e.DataLength);
  if (status != 0) return status;
  LibDebug(" ------- VPD Data (%d bytes) ------ ", e.DataLength);
  LibHexDump(image.data(), e.DataLength);
  LibDebug(" ------- VPD Data (%d bytes) end ------ ", e.DataLength);
  std::string messages;
  status = niciVpdParseImage(image.data(), e.DataLength, true, table, &messages);
  if (!messages.empty()) LibDebug("%s", messages.c_str());
  return status;
}

uint32_t niciVpdReadRecord(uint32_t handle, VpdRecord* record) {
  record->Resources.clear();
  std::vector<uint8_t> image;
  uint32_t status = niciNvmReadItemData(handle, NVM_TYPE_VPD, 0, 0, &image);
  if (status != 0) return status;
  if (image.size() <= VPD_IMG_ID_TAG) return TAMSEL_STATUS_NIC_INVALID_LENGTH;
  niciVpdDecode(image.data() + VPD_IMG_ID_TAG, image.size() - VPD_IMG_ID_TAG, record);
  return 0;
}

uint32_t nicPerformVpdWriteOperation(uint32_t handle, const char* keyword, const char* value) {
  if (strlen(value) > NIC_VPD_MAX_DATA) return TAMSEL_STATUS_NIC_VPD_VALUE_TOO_LONG;
  VpdTable table;
  uint32_t dataLength = 0;
  bool hasData = false;
  uint32_t status = CurrentVpdTable(handle, &table, &dataLength, &hasData);
  if (status != 0) {
    LibDebug("nicPerformVpdWriteOperation : niciGetVitalProductDataTable failed. Status = 0x%x", status);
    return status;
  }
  if (!hasData) return nicVpdOpsCreateWriteOperation(handle, keyword, value);
  status = niciVpdTableSetField(&table, keyword, value);
  if (status != 0) return status;
  return WriteVpdTable(handle, table, dataLength);
}

uint32_t nicVpdOpsCreateWriteOperation(uint32_t handle, const char* keyword, const char* value) {
  if (strlen(value) > NIC_VPD_MAX_DATA) return TAMSEL_STATUS_NIC_VPD_VALUE_TOO_LONG;
  VpdTable table;
  memset(&table, 0, sizeof table);
  uint32_t status = niciVpdTableSetField(&table, keyword, value);
  if (status != 0) return status;
  return WriteVpdTable(handle, table, 0);
}

uint32_t nici_write_nvm_helper(uint32_t handle, const char* fileName) {
  std::vector<uint8_t> bytes;
  bool openFailed = false;
  if (ReadWholeFile(fileName, &bytes, &openFailed) != 0) return TAMSEL_STATUS_FILE_OPEN_FAILED;
  VpdTable fromFile;
  bool hasName = false;
  std::string message;
  uint32_t status = niciVpdParseTextFile(std::string(bytes.begin(), bytes.end()), &fromFile, &hasName, &message);
  if (status != 0) {
    LibText(nullptr, 1, "%s", message.c_str());
    return status;
  }
  // All fields of the file are applied to one table and written once, so a failure leaves the
  // item as it was.
  VpdTable table;
  uint32_t dataLength = 0;
  bool hasData = false;
  status = CurrentVpdTable(handle, &table, &dataLength, &hasData);
  if (status != 0) return status;
  if (hasName) {
    memcpy(table.ProductName, fromFile.ProductName, sizeof table.ProductName);
    table.ProductNameLength = fromFile.ProductNameLength;
  }
  for (uint32_t i = 0; i < fromFile.FieldCount; ++i) {
    const VpdField& f = fromFile.Fields[i];
    VpdField* target = nullptr;
    for (uint32_t j = 0; j < table.FieldCount; ++j)
      if (strcmp(table.Fields[j].Keyword, f.Keyword) == 0) target = &table.Fields[j];
    if (target == nullptr) {
      if (table.FieldCount >= NIC_MAX_VPD_TAG) {
        LibText(nullptr, 1,
                "VPD has no room for field %s: the adapter's VPD and the file together have more tags than "
                "maximum (%u).\n",
                f.Keyword, NIC_MAX_VPD_TAG);
        return TAMSEL_STATUS_NIC_VPD_WRITE_FAILED;
      }
      target = &table.Fields[table.FieldCount++];
    }
    *target = f;
  }
  return WriteVpdTable(handle, table, hasData ? dataLength : 0);
}

uint32_t niciNvmReadItemAt(uint32_t handle, uint32_t index, const NvmDirEntry& entry, std::vector<uint8_t>* data) {
  return ReadData(handle, index, entry, data);
}

uint32_t niciNvmReadItemData(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension,
                             std::vector<uint8_t>* data) {
  uint32_t index = 0;
  NvmDirEntry e;
  uint32_t status = niciNvmGetDirectoryEntry(handle, type, ordinal, extension, &index, &e);
  if (status != 0) return status;
  return ReadData(handle, index, e, data);
}

uint32_t niciVpdReadField(uint32_t handle, const char* keyword, std::string* text) {
  std::vector<uint8_t> image;
  if (niciNvmReadItemData(handle, NVM_TYPE_VPD, 0, 0, &image) != 0 || image.size() <= VPD_IMG_ID_TAG)
    return TAMSEL_STATUS_FAILED;
  VpdTable table;
  std::string notes;
  *text = "N/A";
  if (niciVpdParseImage(image.data(), image.size(), false, &table, &notes) != 0) return 0;
  for (uint32_t i = 0; i < table.FieldCount; ++i) {
    if (strcmp(table.Fields[i].Keyword, keyword) != 0) continue;
    size_t n = table.Fields[i].DataLength < 127 ? table.Fields[i].DataLength : 127;
    text->assign(reinterpret_cast<const char*>(table.Fields[i].Data), n);
    break;
  }
  return 0;
}

uint32_t niciVpdRestoreSerialNumber(uint32_t handle, const char* serialNumber) {
  std::vector<uint8_t> image;
  uint32_t index = 0;
  NvmDirEntry e;
  if (niciNvmGetDirectoryEntry(handle, NVM_TYPE_VPD, 0, 0, &index, &e) != 0) {
    LibDebug("Failed to get VPD image information!!\n");
    return TAMSEL_STATUS_FAILED;
  }
  VpdTable table;
  std::string notes;
  if (ReadData(handle, index, e, &image) != 0 || e.DataLength == 0 ||
      niciVpdParseImage(image.data(), image.size(), false, &table, &notes) != 0) {
    LibDebug("getVpdInfoFromImage failed\n");
    return TAMSEL_STATUS_FAILED;
  }
  bool present = false;
  for (uint32_t i = 0; i < table.FieldCount; ++i) present = present || strcmp(table.Fields[i].Keyword, "SN") == 0;
  if (!present) LibDebug("VPD tag not found. Adding a new VDP tag ..\n");
  uint32_t status = niciVpdTableSetField(&table, "SN", serialNumber);
  if (status != 0) return status;
  status = WriteVpdTable(handle, table, e.DataLength);
  if (status != 0) LibDebug("Failed to program updated VPD image !!\n");
  return status;
}
