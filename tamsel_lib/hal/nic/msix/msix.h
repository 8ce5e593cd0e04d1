#pragma once
// The MSI-X vector table of a PF's VFs: up to eight rows, each a starting VF and the vectors every
// VF from there on gets. Queried for all PFs of the adapter at once, set one PF at a time; the
// firmware checks a new table and says why it refuses one.
#include <cstdint>

#include "tamsel_lib/hal/nic/msix/msix_messages.h"

constexpr uint32_t MSIX_TABLE_ROWS = QrixMsixTableEntry::ROWS;
constexpr uint32_t MSIX_MAX_VECTORS_PER_VF = 2048;

struct MsixRow {
  uint16_t StartVf = 0;
  uint16_t Vectors = 0;
};

struct MsixTable {
  uint16_t Pf = 0;
  uint16_t RowCount = 0;  // rows in use as the firmware reports them (at most 8)
  MsixRow Rows[MSIX_TABLE_ROWS];
};

// What a query found besides a failed exchange.
enum class MsixQuery { Found, StructureMismatch, NotFound };

// The table of PF `pf`, asked for as part of the tables of `pfCount` PFs. A nonzero status is a
// failed exchange; otherwise *found says whether the answer held the PF's table.
uint32_t niciGetMsixVectorInformation(uint32_t handle, uint32_t pfCount, uint16_t pf, MsixTable* table,
                                      MsixQuery* found);

// Why the firmware refused a table: the reason (1 to 11; 0 when the answer named none), the row,
// and the two values of its message (opaque_0 bits 15-0 and 31-16).
struct MsixRefusal {
  uint8_t Reason = 0;
  uint8_t Row = 0;
  uint16_t Low = 0;
  uint16_t High = 0;
  uint32_t Opaque0 = 0;
};

// Sends the PF's table (eight rows) after the 10 ms the firmware needs between a query and a
// set. A nonzero status with refusal->Reason set is the firmware's refusal.
uint32_t niciSetMsixVectorTable(uint32_t handle, const MsixTable& table, MsixRefusal* refusal);
