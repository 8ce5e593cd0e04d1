#pragma once
// Backup of an adapter's NVM into a package file that the package reader, `nvm --list -f` and an
// update can take back: the items of the directory (every one, or the configuration alone), a
// property stream naming the adapter, the creator and the time, written through the package
// writer (temporary name, then rename: a failed backup never leaves a partial file).
#include <cstdint>
#include <string>

// Directory types a full backup leaves out, and those it takes only with ordinal 0.
constexpr uint16_t NVM_BACKUP_SKIPPED_TYPES[] = {0, 1, 67, 84, 86};
constexpr uint16_t NVM_BACKUP_ORDINAL0_TYPES[] = {6, 47, 61, 62, 63};
constexpr size_t NVM_BACKUP_PROPERTY_STREAM = 512;

struct NvmBackupResult {
  std::string FileName;        // the file written (or that would have been)
  bool Overwrote = false;      // a file of that name existed before
  int32_t FailingItem = -1;    // writer: the record that failed, -1 when none
  std::string Error;           // one line for the user when the file could not be written
};

// The file name of a backup: the adapter's MAC address without separators, then ".pkg". Fails
// when the MAC text is not twelve hex digits (the name must never carry a path).
uint32_t niciBackupFileName(uint32_t handle, std::string* fileName);

// Backs up the adapter's NVM into its backup file in the current folder. cfgOnly takes only the
// system configuration items with data (TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND when there is none);
// creator goes into the package as "created with". Trace lines go to the library log.
uint32_t niciBackupNvmDir(uint32_t handle, bool cfgOnly, const std::string& creator, NvmBackupResult* result);
