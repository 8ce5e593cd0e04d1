#pragma once
// Core dump and snap dump collection into a core file (layout: coredump_file.h).
//
// The file the user names (or the default name) is written under a temporary name and renamed
// into place only when the whole dump is collected: a failed collection leaves no file, and an
// existing file of that name is neither appended to nor removed. Each segment is staged in a
// scratch file of a private folder (HostScratchFolder), never in the current folder.
#include <cstdint>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/debug/coredump_file.h"

// Largest segment the program collects; a segment that grows past it is recorded without data.
constexpr uint64_t CORE_SEGMENT_LIMIT = 0x10000000;  // 256 MiB
// Pages of the component list a firmware may send before the list counts as endless.
constexpr uint32_t CORE_LIST_PAGE_LIMIT = 256;
// Chunks of one segment a firmware may send (a segment at the limit in 256-byte chunks).
constexpr uint32_t CORE_RETRIEVE_CHUNK_LIMIT = 0x100000;
constexpr size_t CORE_FILE_NAME_MAX = 511;

struct CoreDumpRequest {
  bool Snap = false;     // add the driver's debug text and this program's debug log
  bool HostRam = false;  // the crash dump the driver holds in host memory, raw
  bool L1Cache = false;  // ask the firmware to include the L1 context cache
  const char* FileName = nullptr;  // null: <computer>_<date>_<time>_<pid>.core
  uint64_t SegmentLimit = CORE_SEGMENT_LIMIT;
  uint32_t ListPageLimit = CORE_LIST_PAGE_LIMIT;
};

// A segment kept in the file as a header without data, and why.
struct CoreDumpSkipped {
  uint32_t ComponentId = 0;
  uint32_t SegmentId = 0;
  uint32_t Status = 0;
};

struct CoreDumpOutcome {
  std::string FileName;
  uint32_t SegmentCount = 0;  // segment headers in the file
  std::vector<CoreDumpSkipped> Skipped;
  std::string Detail;         // one sentence more about a failure, or empty
};

// Collects a dump of the device into a core file. 0, or a DEBUG_CMD_STATUS_... status (or the
// file-open status 0x0B003008, or 0x0C000001 for a scratch or write failure).
uint32_t niciRetrieveCoreDump(uint32_t handle, const CoreDumpRequest& request, CoreDumpOutcome* outcome);

// One page of the component list (the response and the host buffer it filled): its whole
// entries are added to *list, at most as many as the page counts, as its data length covers and
// as the buffer holds. Entries 0 means the list ends here.
struct CoreListPage {
  size_t Entries = 0;
  bool More = false;  // the firmware announces another page
  bool Cut = false;   // the page claimed more than it could hold
};
CoreListPage niciCoreDumpListPage(ConstByteSpan response, ConstByteSpan buffer, std::vector<uint8_t>* list);

// The size of the crash dump the driver keeps in host memory (0: none). DRIVER_METHOD_MISSING
// when the driver has no such query.
uint32_t niciCoreDumpHostRamSize(uint32_t handle, uint64_t* size);

// False only when the function is known to run in secure mode without the right to administer
// the adapter; a failed query does not refuse.
bool niciCoreDumpMayAdminister(uint32_t handle);
