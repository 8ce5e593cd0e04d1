#pragma once
// The MSI-X per-VF vector table (structured data 200) and the request that sets one PF's table.
// The query is the structured-data request of the debug area (QrixGetStructuredDataRequest).
#include <cstddef>
#include <cstdint>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"

// QRIX_FW_SET_STRUCTURED_DATA: one structure from a host buffer (host to device).
namespace QrixSetStructuredDataRequest {
inline constexpr QrixField HOST_ADDR{"host_addr", 16, 8};
inline constexpr QrixField DATA_LEN{"data_len", 24, 2};
inline constexpr QrixField STRUCTURE_ID{"structure_id", 26, 2};
inline constexpr QrixField COUNT{"count", 30, 1};
inline constexpr QrixField FIELDS[] = {HOST_ADDR, DATA_LEN, STRUCTURE_ID, COUNT};
constexpr size_t SIZE = 32;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixSetStructuredDataRequest

// The table's header.
namespace QrixMsixTableHeader {
inline constexpr QrixField STRUCTURE_ID{"structure_id", 0, 2};
inline constexpr QrixField DATA_LEN{"data_len", 2, 2};
inline constexpr QrixField VERSION{"version", 4, 1};
inline constexpr QrixField COUNT{"count", 5, 1};
inline constexpr QrixField FIELDS[] = {STRUCTURE_ID, DATA_LEN, VERSION, COUNT};
constexpr size_t SIZE = 16;
constexpr uint16_t ID = 200;
constexpr uint8_t SET_VERSION = 1;
constexpr size_t BYTES_PER_PF = 56;  // what a query asks for per PF, and the size of a set
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixMsixTableHeader

// One PF's entry after the header.
namespace QrixMsixTableEntry {
inline constexpr QrixField PF{"pf", 0, 2};
inline constexpr QrixField ROW_COUNT{"row_count", 2, 2};
inline constexpr QrixField FIELDS[] = {PF, ROW_COUNT};
constexpr size_t SIZE = 40;
constexpr size_t ROWS = 8;
static_assert(QrixFieldsFit(FIELDS, SIZE));
}  // namespace QrixMsixTableEntry

// One row of an entry: the first VF it applies to and the vectors of each VF from there on.
namespace QrixMsixTableRow {
inline constexpr QrixField START_VF{"start_vf", 0, 2};
inline constexpr QrixField VECTORS{"msix", 2, 2};
inline constexpr QrixField FIELDS[] = {START_VF, VECTORS};
constexpr size_t OFFSET = 8;  // of row 0 in its entry
constexpr size_t SIZE = 4;
static_assert(QrixFieldsFit(FIELDS, SIZE));
static_assert(OFFSET + QrixMsixTableEntry::ROWS * SIZE == QrixMsixTableEntry::SIZE);
}  // namespace QrixMsixTableRow

static_assert(QrixMsixTableHeader::SIZE + QrixMsixTableEntry::SIZE == QrixMsixTableHeader::BYTES_PER_PF);
