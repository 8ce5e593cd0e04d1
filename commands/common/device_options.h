#pragma once
// The NVM options as the commands read them from a selected device: the option rules' view of
// the device, one option of its own function by number or by name, the walk of the options the
// listing covers (with current and default values as text) and the network port mode.
#include <cstdint>
#include <string>

#include "tamsel_lib/hal/nic/nvm/nvm_option_catalogue.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"

struct NicDevice;

NvmOptionDevice nicNvmOptionDeviceOf(const NicDevice* device);

// An option of the device's own function: its row for the chip in *row, the value read in
// *reading. 0, TAMSEL_STATUS_INVALID_PARAMETER when the chip has no such option, or the failure
// of the read.
uint32_t nicNvmReadOwnOption(const NvmOptionDevice& d, uint16_t option, const NvmOptionRow** row,
                             NvmOptionReading* reading);

// The current value of an option of the own function, as the listing shows it.
uint32_t nicNvmOptionCurrentText(NicDevice* device, const char* name, std::string* text);

// The rows the option listing covers on the device, each with its current and default value as
// text; status nonzero: the row could not be read. The walk stops when visit returns false.
template <typename Visit>
void nicNvmForEachListedOption(const NvmOptionDevice& d, Visit&& visit) {
  const uint32_t filter = d.ChipGeneration == 5 ? 0x04 : d.ChipGeneration == 6 ? 0x08 : 0xFFFFFFFF;
  for (const NvmOptionRow& row : niciNvmOptionRows()) {
    if (!(row.ChipMask & filter) || (row.Flags & NVM_OPTION_FLAG_WITHDRAWN) || row.Flags == 0 ||
        row.DirType == NVM_OPTION_DIR_OOBM_CFG)
      continue;
    // Another row of the same number serves this chip.
    if (niciNvmFindOptionRow(row.Option, d.ChipBit) != &row) continue;
    NvmOptionInstance instance;
    NvmOptionReading current, factory;
    uint32_t status = niciNvmOwnInstance(d, row, &instance);
    if (status == 0) status = niciNvmReadOption(d, row, instance, false, &current);
    if (status == 0) status = niciNvmReadOption(d, row, instance, true, &factory);
    std::string now, dflt;
    if (status == 0) {
      now = niciNvmListText(d, row, current);
      dflt = niciNvmListText(d, row, factory);
    }
    if (!visit(row, status, now, dflt)) return;
  }
}

// The number of listed options whose current value differs from the default (a row that cannot
// be read fails the count).
uint32_t nicNvmCountNonDefaultOptions(NicDevice* device, uint32_t* count);

// The network port mode; false when it cannot be read or is 0.
bool nicNvmNetworkPortMode(NicDevice* device, uint64_t* value);
