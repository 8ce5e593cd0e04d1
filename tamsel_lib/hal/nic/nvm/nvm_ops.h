#pragma once
// NVM operations built on the store: item versions, listings, views and verification of the
// installed items, items to and from files, raw dumps, FRU fields and the VPD item.
#include <cstdint>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"
#include "tamsel_lib/hal/nic/nvm/nvm_listing.h"
#include "tamsel_lib/hal/nic/nvm/nvm_vpd.h"

// Items above this size are not verified; no flash of these adapters holds a larger item.
constexpr uint32_t NVM_MAX_VERIFY_ITEM_LENGTH = 0x4000000;

// Version text of one kind for (type, ordinal, extension), at most 127 characters.
uint32_t niciNvmGetItemVersionString(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension,
                                     uint32_t kind, std::string* text);
// Field 2 of the package log's last line (at most 23 characters); empty when there is no log.
uint32_t niciNvmGetInstalledPackageVersion(uint32_t handle, std::string* version);

// The directory listing of the device (text appended to *out unless quiet; records when given).
uint32_t niciNvmListDirectory(uint32_t handle, const NvmListOptions& options, std::string* out,
                              std::vector<NvmListRecord>* records);

// One installed item (index and entry of the same directory read). Errors detail in *note.
uint32_t niciNvmVerifyInstalledItem(uint32_t handle, uint32_t index, const NvmDirEntry& entry, std::string* note);
// Every item (filter -1), every used item (0) or one type. Report lines go to *out, the failure
// line to *err.
uint32_t niciNvmVerify(uint32_t handle, int32_t filter, uint32_t detail, std::string* out, std::string* err);

// The item view: name of a type or "all". The view's lines (listing lines and item contents) are
// appended to *lines; the failure line goes to *err.
uint32_t niciNvmViewOperations(uint32_t handle, const char* name, uint32_t detail, std::vector<std::string>* lines,
                               std::string* err);

// Item (type, 0, 0) to a file after its integrity check (--dir_read).
uint32_t niciNvmReadItemToFile(uint32_t handle, uint16_t type, const char* fileName);
// File to item (--dir_write); VPD text files are converted. smallChunks for ARDEN2 devices.
uint32_t niciWriteNvm(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension, const char* fileName,
                      bool smallChunks);

// Raw dump of [offset, offset + length) to a file (length 0 with !hasLength: the whole NVRAM).
// The file appears under its name only when the dump succeeded.
uint32_t niciNvmDumpOperations(uint32_t handle, const char* fileName, uint32_t offset, uint32_t length,
                               bool hasLength);

// FRU field 1-4 as text.
uint32_t niciNvmGetFRUDataFromNvmDirectory(uint32_t handle, uint32_t field, std::string* text);

// VPD item.
uint32_t niciGetVitalProductDataImageLength(uint32_t handle, uint32_t* length);
uint32_t nicGetVitalProductDataInformation(uint32_t handle, VpdTable* table);
// The VPD item's resources, decoded (the item must hold the image version and at least one byte).
uint32_t niciVpdReadRecord(uint32_t handle, VpdRecord* record);
uint32_t nicPerformVpdWriteOperation(uint32_t handle, const char* keyword, const char* value);
uint32_t nicVpdOpsCreateWriteOperation(uint32_t handle, const char* keyword, const char* value);
// A VPD text file applied to the VPD item.
uint32_t nici_write_nvm_helper(uint32_t handle, const char* fileName);
// The data of the first VPD-R field with this keyword as text (at most 127 characters), "N/A"
// when the VPD-R resource lacks it; status 1 when the VPD item is missing or empty.
uint32_t niciVpdReadField(uint32_t handle, const char* keyword, std::string* text);
// Puts a saved serial number back into the VPD item's "SN" field (after a recovery).
uint32_t niciVpdRestoreSerialNumber(uint32_t handle, const char* serialNumber);

// The DataLength bytes of the item at directory index `index` (its entry as listed).
uint32_t niciNvmReadItemAt(uint32_t handle, uint32_t index, const NvmDirEntry& entry, std::vector<uint8_t>* data);
// The DataLength bytes of item (type, ordinal, extension).
uint32_t niciNvmReadItemData(uint32_t handle, uint16_t type, uint16_t ordinal, uint16_t extension,
                             std::vector<uint8_t>* data);
