#include "tamsel_lib/hal/nic/base/tamsel_status.h"

#include <cstring>

namespace {
constexpr const char kLibraryPrefix[] = "TAMSEL_STATUS_";
}  // namespace

const char* TamselStatusNameOrNull(uint32_t status) {
  const char* name = VelmarStatusName(status, kLibraryPrefix);
  return name ? name + std::strlen(kLibraryPrefix) : nullptr;
}

std::string TamselStatusName(uint32_t status) {
  if (const char* name = TamselStatusNameOrNull(status)) return name;
  // Codes are printed in decimal; unsigned so that a code above 0x7FFFFFFF does not turn negative.
  return "Unknown: " + std::to_string(status);
}
