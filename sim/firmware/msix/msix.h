#pragma once
// MSI-X vectors of the VFs and the multi-host PF allocation.
//
// Per PF (table "msix", row = PF number): vf_count, first_vf (the adapter-wide number of its
// first VF), max_vectors (what all its VFs may take together) and the eight rows start_<r> and
// vectors_<r>. Rules of the adapter (table "msix_rules", row 0, each column optional):
// vf_multiple (4: a row's start VF counts from the first VF in steps of it), config_size (1024:
// the most vectors one VF's PCIe configuration can announce), small_vf and small_vf_max (VFs
// below small_vf may take at most small_vf_max vectors; 0: no such VFs), refuse=1 (refuse every
// table with the generic reason 11 and opaque_0 = refuse_status, which may be 0).
//
// A refused table answers error code 2 with the reason in the low byte of opaque_1, the row in
// its high byte, and two values in opaque_0 (bits 15-0 and 31-16).
//
// Multi-host: the allocation is option 163 (elements 0 to 4) and option 666 says whether the
// host can use it; a preset with a multi-host board sets both (SimSeedMultiHost).
#include <cstdint>

#include "sim/sim_state.h"

namespace sim {

struct FwExchange;

inline constexpr const char* MSIX_TABLE = "msix";
inline constexpr const char* MSIX_RULES_TABLE = "msix_rules";

// Refusal reasons of a table set.
enum : uint8_t {
  MSIX_REFUSE_PF_RANGE = 1,
  MSIX_REFUSE_NO_VFS = 2,
  MSIX_REFUSE_FIRST_ROW_ZERO = 3,
  MSIX_REFUSE_FIRST_VF = 4,
  MSIX_REFUSE_VF_RANGE = 5,
  MSIX_REFUSE_NOT_MULTIPLE = 6,
  MSIX_REFUSE_NOT_ASCENDING = 7,
  MSIX_REFUSE_SMALL_VF = 8,
  MSIX_REFUSE_CONFIG_SIZE = 9,
  MSIX_REFUSE_SUM = 10,
  MSIX_REFUSE_OTHER = 11,
};

// Each PF of a generation 5 or later adapter gets 8 VFs (numbered on from the previous PF's),
// 64 vectors for them, and one row: 4 vectors each from its first VF.
void SimSeedMsix(SimAdapter& a);
// A multi-host board: bifurcation by straps, and the PF counts of endpoints 0 to 3.
void SimSeedMultiHost(SimAdapter& a, const uint8_t (&counts)[4]);

// Structure 200 of the structured-data query.
void FwMsixTableAnswer(FwExchange& ex);

}  // namespace sim
