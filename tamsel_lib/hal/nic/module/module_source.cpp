#include "tamsel_lib/hal/nic/module/module_source.h"

#include <algorithm>
#include <vector>
#include <span>
#include <string>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/module/module_access.h"

bool ModuleFirmwareSource::ReadPage(const ModulePageId& id, ModuleHalfPage& out) {
  const bool lower = id.Page == MODULE_LOWER_PAGE;
  const uint16_t page = lower ? 0 : id.Page;
  const uint16_t offset = lower ? 0 : MODULE_HALF_PAGE;
  out.fill(0);
  size_t failed = 0, pieces = 0;
  for (size_t done = 0; done < out.size(); done += MODULE_I2C_MAX_DATA, ++pieces) {
    const size_t piece = std::min<size_t>(MODULE_I2C_MAX_DATA, out.size() - done);
    std::span<uint8_t> part = std::span<uint8_t>(out).subspan(done, piece);
    uint32_t status = niciModuleReadRange(Handle, Port, id.Address, lower ? 0 : id.Bank, page,
                                          static_cast<uint16_t>(offset + done), part);
    if (status == 0) continue;
    std::fill(part.begin(), part.end(), uint8_t{0});
    ++failed;
    LibDebug("Module memory 0x%02x bank %u page %s bytes %zu-%zu unreadable (0x%x)", id.Address, id.Bank,
             lower ? "lower" : std::to_string(id.Page).c_str(), offset + done, offset + done + piece - 1, status);
  }
  // The last read of an area is the one a decoder holds.
  std::erase_if(Faults, [&](const Damaged& d) { return d.Id == id; });
  if (failed == 0) return true;
  const bool whole = failed == pieces;
  Faults.push_back({id, whole});
  // The identity stands as zeros, so the rows of the other areas are still shown.
  const bool identity = id.Address == MODULE_I2C_A0 && (lower || id.Page == 0);
  return identity || !whole;
}
