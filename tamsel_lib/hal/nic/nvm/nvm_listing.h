#pragma once
// Directory listing text and records: the header, one line per selected entry with its versions,
// the totals line, and the record each listed entry gives the JSON document.
#include <cstdint>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/nvm/nvm_dir.h"

struct NvmListOptions {
  uint32_t Detail = 0;       // 0-3
  bool Tab = false;          // tab-separated form
  bool NumericType = false;  // type column as a number
  int32_t TypeFilter = 0;    // -1 every entry, 0 every used entry, else that type
  bool Totals = false;
  bool Quiet = false;        // records only
  bool Header = true;        // the column header line (not in tab form)
};

struct NvmListRecord {
  std::string Name;
  std::string OrdExt;
  std::string Lengths;
  std::string Attribute;
  std::string Version;
  std::string CheckSum;
  std::string Offset;
  std::string Description;
};

// Reads the version text of one kind for an entry (0 or a status: the listing stops there).
typedef uint32_t (*NvmVersionReader)(void* context, uint32_t index, const NvmDirEntry& entry, uint32_t kind,
                                     std::string* text);

// True when the entry is selected by the filter.
bool niciNvmListSelects(const NvmDirEntry& entry, int32_t filter);

// Appends the listing to *out (unless quiet) and the records to *records (may be null).
void niciNvmFormatListing(const NvmDirEntry* entries, uint32_t count, const NvmListOptions& options,
                          NvmVersionReader reader, void* context, std::string* out,
                          std::vector<NvmListRecord>* records);
