#pragma once
// The simulated firmware's core dump: the segments it announces in its component list, how it
// pages that list and chunks each segment, and the crash dump the driver keeps in host memory.
// All of it is adapter state in tables and bytes, so a test or `velmar-sim set` changes it:
//
//   table.coredump.<i>.<column>  one row per announced segment (COREDUMP_* columns below)
//   table.coredump_pager.0.*     page_entries (entries per list page, default 2), chunk (bytes
//                                per retrieve, default 65535), endless (1: every list page says
//                                "more"); with table.coredump_pager.rows=1
//   bytes.host_ram_crashdump     the driver's crash dump in host memory (empty: none)
//
// Segment data is not stored: byte k of a segment is SimCoredumpByte(component, segment, k),
// so a large dump costs no state and a test can check every byte it reads back.
#include <cstdint>

#include "sim/sim_state.h"

namespace sim {

inline constexpr const char* COREDUMP_TABLE = "coredump";
inline constexpr const char* COREDUMP_COMPONENT = "component";
inline constexpr const char* COREDUMP_SEGMENT = "segment";
inline constexpr const char* COREDUMP_MAX_INSTANCES = "max_instances";
inline constexpr const char* COREDUMP_VERSION_HI = "version_hi";
inline constexpr const char* COREDUMP_VERSION_LOW = "version_low";
inline constexpr const char* COREDUMP_SEG_FLAGS = "seg_flags";
inline constexpr const char* COREDUMP_FW_FLAGS = "fw_flags";
inline constexpr const char* COREDUMP_ANNOUNCED = "announced";  // segment_len in the list
inline constexpr const char* COREDUMP_LENGTH = "length";        // bytes the retrieval delivers

inline constexpr const char* COREDUMP_PAGER_TABLE = "coredump_pager";
inline constexpr const char* COREDUMP_PAGE_ENTRIES = "page_entries";
inline constexpr const char* COREDUMP_CHUNK = "chunk";
inline constexpr const char* COREDUMP_ENDLESS = "endless";

inline constexpr const char* HOST_RAM_CRASHDUMP = "host_ram_crashdump";

inline uint8_t SimCoredumpByte(uint32_t component, uint32_t segment, uint64_t offset) {
  return uint8_t(offset * 131 + (offset >> 8) + component * 7 + segment * 13);
}

// The default dump of a new adapter: five segments over three list pages, two of them
// delivering another length than announced; a driver debug text and a crash dump in host RAM.
void SimSeedCoredump(SimAdapter& a);

}  // namespace sim
