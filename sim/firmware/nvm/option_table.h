#pragma once
// The simulated firmware's option table: which options an adapter holds (by chip bit), their
// width, element width and factory default. Read once from the option catalogue's data file,
// compiled into the simulator, as a real firmware carries an option table of its own.
#include <cstdint>

namespace sim {

struct SimOptionRow {
  uint16_t Option = 0;
  uint16_t DirType = 0;
  uint16_t Bits = 0;
  uint8_t ElemBits = 0;
  uint32_t ChipMask = 0;
  uint64_t Default = 0;  // the factory default of the value (of each element for an array)
};

// The chip bit of a chip generation code (0: the chip holds no option).
uint32_t SimOptionChipBit(uint32_t generation);
// The option's row for the chip bit, or null when the adapter does not hold the option.
const SimOptionRow* SimFindOptionRow(uint16_t option, uint32_t chipBit);

}  // namespace sim
