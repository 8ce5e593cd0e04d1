#pragma once
// Firmware answers replayed from the fuzz input. The input is a series of QrixPtVb out buffers,
// each a u32 little-endian length and that many bytes; every QrixPtVb call of the library takes
// the next one, and once the input is used up the driver call fails. Seeds come from recording
// the simulated host's answers to the same calls (Record below), so the fuzzer starts from
// well-formed envelopes and directory blocks and mutates their fields.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/fuzz_support.h"

namespace fuzz {

class ReplayDriver : public Driver {
 public:
  ReplayDriver(const uint8_t* data, size_t size);

 private:
  uint32_t Answer(const std::string& method, DriverValues& out);
  const uint8_t* data_;
  size_t size_;
};

// With VELMAR_FUZZ_RECORD=<file> set: runs `calls` against a fresh simulated host of the default
// preset (adapter0's first function as ProductHandle 1) and writes `prefix` followed by the
// recorded out buffers to the file, then ends the process. Does nothing otherwise.
void RecordSeedIfAsked(const std::vector<uint8_t>& prefix, const std::function<void(uint32_t handle)>& calls);

}  // namespace fuzz
