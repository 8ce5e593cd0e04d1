#include "tamsel_lib/hal/nic/module/module_source.h"

#include <string>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/module/module_access.h"

bool ModuleFirmwareSource::ReadPage(const ModulePageId& id, ModuleHalfPage& out) {
  const bool lower = id.Page == MODULE_LOWER_PAGE;
  const uint16_t page = lower ? 0 : id.Page;
  const uint16_t offset = lower ? 0 : MODULE_HALF_PAGE;
  uint32_t status = niciModuleReadRange(Handle, Port, id.Address, lower ? 0 : id.Bank, page, offset, out);
  if (status != 0)
    LibDebug("Module memory 0x%02x bank %u page %s unreadable (0x%x)", id.Address, id.Bank,
             lower ? "lower" : std::to_string(id.Page).c_str(), status);
  return status == 0;
}
