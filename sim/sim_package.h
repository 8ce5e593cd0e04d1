#pragma once
// Package files as the simulated firmware sees them: the checker its install runs over a staged
// package, and the writer behind `velmar-sim package` (a package for one simulated adapter,
// optionally damaged in one way). Layout: the Pkg* offsets in sim/nvm_image.h.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/sim_state.h"

namespace sim {

struct PkgItem {
  uint8_t Directive = 0;  // 0 install, 1 replace if present, 2 create if absent, 3 remove, 4 patch
  uint16_t Type = 0, Ordinal = 0, Extension = 0, Attribute = 0;
  uint32_t ItemLength = 0;
  std::span<const uint8_t> Data;
};

// Checks a whole package and reads its records. False when it is not sound: `bad` is the record
// at fault, or -1 when the package itself is (header, properties, manifest, package checksum).
// Every record and its data must lie before the trailer, the data after the records, no two
// records' data may overlap unless they are the same bytes, and every CRC must hold.
bool PkgRead(std::span<const uint8_t> pkg, std::vector<PkgItem>& items, int64_t& bad);

// The first property of `type` as text (cut at a NUL); empty when absent or the header is bad.
std::string PkgPropertyText(std::span<const uint8_t> pkg, uint8_t type);

enum class PkgCorruption { None, Crc, Manifest, Header };

struct PkgBuildOptions {
  std::string Version;      // "X.Y.Z.W"; empty: the adapter's firmware with the build number + 1
  uint64_t Size = 0;        // at least this many bytes (the main firmware image grows)
  PkgCorruption Corrupt = PkgCorruption::None;
  bool Pldm = false;        // wrapped in a PLDM firmware update package header
  std::string LivePatch;    // "X.Y.Z.W": a live-patch record per firmware target at that version
};

// A package for the adapter: its device and subsystem IDs, a description and version, and the
// firmware images of its generation at that version. False with `error` for a bad version text.
bool PkgBuildForAdapter(const SimAdapter& adapter, const PkgBuildOptions& options, std::vector<uint8_t>& out,
                        std::string& error);

}  // namespace sim
