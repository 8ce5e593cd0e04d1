#include "tamsel_lib/hal/nic/tamsel_status.h"

#include <cstddef>

namespace {

struct StatusNameRow {
  uint32_t Status;
  const char* Name;
};

#define TAMSEL_STATUS_ROW(name, value) {value, #name},
constexpr StatusNameRow kStatusNames[] = {TAMSEL_NAMED_STATUSES(TAMSEL_STATUS_ROW)};
#undef TAMSEL_STATUS_ROW

}  // namespace

const char* TamselStatusNameOrNull(uint32_t status) {
  for (const auto& row : kStatusNames)
    if (row.Status == status) return row.Name;
  return nullptr;
}

std::string TamselStatusName(uint32_t status) {
  if (const char* name = TamselStatusNameOrNull(status)) return name;
  // Codes are printed in decimal; unsigned so that a code above 0x7FFFFFFF does not turn negative.
  return "Unknown: " + std::to_string(status);
}
