#pragma once
// The firmware's view of the MSI-X per-VF vector table (structure 200) and of the request that
// sets one PF's table. The query is the structured-data request of the debug area.
#include "sim/firmware/channel/channel_messages.h"

namespace sim {

// 0x00CA: one structure from a host buffer (host to device).
namespace FwSetStructuredDataRequest {
inline constexpr FwField HOST_ADDR{"host_addr", 16, 8};
inline constexpr FwField DATA_LEN{"data_len", 24, 2};
inline constexpr FwField STRUCTURE_ID{"structure_id", 26, 2};
inline constexpr FwField COUNT{"count", 30, 1};
inline constexpr FwField FIELDS[] = {HOST_ADDR, DATA_LEN, STRUCTURE_ID, COUNT};
inline constexpr size_t MIN_LENGTH = 32;
static_assert(FwFieldsFit(FIELDS, MIN_LENGTH));
}  // namespace FwSetStructuredDataRequest

// Structure 200: a 16-byte header, then one entry per PF.
namespace FwMsixTableHeader {
inline constexpr FwField STRUCTURE_ID{"structure_id", 0, 2};
inline constexpr FwField DATA_LEN{"data_len", 2, 2};
inline constexpr FwField VERSION{"version", 4, 1};
inline constexpr FwField COUNT{"count", 5, 1};
inline constexpr FwField FIELDS[] = {STRUCTURE_ID, DATA_LEN, VERSION, COUNT};
inline constexpr size_t LENGTH = 16;
inline constexpr uint16_t ID = 200;
inline constexpr size_t BYTES_PER_PF_ASKED = 56;  // what a query asks for per PF
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwMsixTableHeader

// One PF's entry: its number, the rows in use, then eight rows from byte 8.
namespace FwMsixTableEntry {
inline constexpr FwField PF{"pf", 0, 2};
inline constexpr FwField ROW_COUNT{"row_count", 2, 2};
inline constexpr FwField FIELDS[] = {PF, ROW_COUNT};
inline constexpr size_t ROWS = 8;
inline constexpr size_t LENGTH = 40;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwMsixTableEntry

// One row: the VF it starts at and the vectors each VF from there on gets.
namespace FwMsixTableRow {
inline constexpr FwField START_VF{"start_vf", 0, 2};
inline constexpr FwField VECTORS{"msix", 2, 2};
inline constexpr FwField FIELDS[] = {START_VF, VECTORS};
inline constexpr size_t OFFSET = 8;  // of row 0 in an entry
inline constexpr size_t LENGTH = 4;
static_assert(FwFieldsFit(FIELDS, LENGTH));
}  // namespace FwMsixTableRow

// The record a set carries: the header, then one entry.
inline constexpr size_t FW_MSIX_SET_LENGTH = 56;
static_assert(FwMsixTableHeader::LENGTH + FwMsixTableEntry::LENGTH == FW_MSIX_SET_LENGTH);

}  // namespace sim
