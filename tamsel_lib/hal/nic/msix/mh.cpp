// Multi-host PF allocation over the NVM options (see mh.h).
#include "tamsel_lib/hal/nic/msix/mh.h"

#include <string>

#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"

namespace {

const NvmOptionRow* Row(const NvmOptionDevice& device, uint16_t option) {
  return niciNvmFindOptionRow(option, device.ChipBit);
}

// The plan text of a whole allocation: highest element first ("e4:e3:e2:e1:e0").
std::string AllocationText(const std::vector<int64_t>& elements) {
  std::string text;
  for (size_t e = elements.size(); e-- > 0;) text += niciFormat("%lld%s", static_cast<long long>(elements[e]), e ? ":" : "");
  return text;
}

uint32_t Write(const NvmOptionDevice& device, const NvmOptionRow& row, const std::vector<int64_t>& elements,
               NvmOptionMessages* messages) {
  NvmOptionWritePlan plan;
  uint32_t status = niciNvmPlanSet(device, row, {}, AllocationText(elements).c_str(), &plan, messages);
  if (status == 0) status = niciNvmApplySet(device, row, plan, messages);
  return status;
}

}  // namespace

uint32_t niciMhReadAllocation(const NvmOptionDevice& device, uint32_t (&counts)[MH_ENDPOINTS]) {
  const NvmOptionRow* row = Row(device, MH_OPT_PF_ALLOCATION);
  if (row == nullptr) return TAMSEL_STATUS_NOT_SUPPORTED;
  NvmOptionReading reading;
  uint32_t status = niciNvmReadOption(device, *row, {}, false, &reading);
  if (status != 0) return status;
  if (reading.Elements.size() < MH_ENDPOINTS + 1) return TAMSEL_STATUS_SHORT_RESPONSE;
  for (uint32_t ep = 0; ep < MH_ENDPOINTS; ++ep) counts[ep] = uint32_t(reading.Elements[ep + 1]);
  return 0;
}

uint32_t niciMhBifurcationMethod(const NvmOptionDevice& device, uint64_t* method) {
  *method = 0;
  const NvmOptionRow* row = Row(device, MH_OPT_BIFURCATION_METHOD);
  if (row == nullptr) return TAMSEL_STATUS_NOT_SUPPORTED;
  NvmOptionReading reading;
  uint32_t status = niciNvmReadOption(device, *row, {}, false, &reading);
  if (status == 0) *method = reading.Number;
  return status;
}

uint32_t niciMhWriteAllocation(const NvmOptionDevice& device, const uint32_t (&counts)[MH_ENDPOINTS],
                               NvmOptionMessages* messages) {
  const NvmOptionRow* row = Row(device, MH_OPT_PF_ALLOCATION);
  if (row == nullptr) return TAMSEL_STATUS_NOT_SUPPORTED;
  NvmOptionReading old;
  uint32_t status = niciNvmReadOption(device, *row, {}, false, &old);
  if (status != 0) return status;
  std::vector<int64_t> elements(old.Elements.size(), 0);
  if (elements.size() < MH_ENDPOINTS + 1) return TAMSEL_STATUS_SHORT_RESPONSE;
  for (uint32_t ep = 0; ep < MH_ENDPOINTS; ++ep) elements[ep + 1] = counts[ep];
  // The element writes put back what they wrote when one of them fails.
  status = Write(device, *row, elements, messages);
  if (status != 0) return status;
  status = niciNvmFlush(device.Handle);
  if (status == 0) return 0;
  LibDebug("NVM flush after the PF allocation failed, status=0x%x", status);
  const bool restored = Write(device, *row, old.Elements, messages) == 0 && niciNvmFlush(device.Handle) == 0;
  messages->Errors.push_back(restored ? "The NVM flush failed; the previous PF allocation was put back."
                                      : "The NVM flush failed and the previous PF allocation could not be put back.");
  return status;
}
