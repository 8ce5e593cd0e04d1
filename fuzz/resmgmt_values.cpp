// The resmgmt "--bw" value list: the first byte picks the kind (1 to 4) and the working PF count
// (1 to 20), the rest is the list text. Values the parser takes fit their entries, set exactly
// the mask bits of their entries, and shown the way the displays show them and parsed again they
// give the same entry (what a user reads back is what was stored).
#include <string>
#include <vector>

#include "commands/resmgmt/resmgmt_values.h"
#include "common/fuzz_support.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/resmgmt/resmgmt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint16_t kind = uint16_t(1 + data[0] % 4);
  const uint32_t pfs = 1 + (data[0] >> 2) % RESMGMT_MAX_ENTRIES;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string> items = nicResmgmtSplitList(text.c_str());
  fuzz::Check(!items.empty(), "a list without items");
  ResmgmtOption request;
  uint32_t count = pfs;
  std::string error;
  const uint32_t status = nicResmgmtPutValues(items, kind, &count, &request, &error);
  if (status != 0) {
    fuzz::Check(status == RESMGMT_CMD_STATUS_SET_FAILED && !error.empty(), "a refusal without its message");
    return 0;
  }
  fuzz::Check(count == items.size() && count >= 1 && count <= RESMGMT_MAX_ENTRIES, "a count the rules refuse");
  fuzz::Check(kind == RESMGMT_KIND_ROCE_MAX ? count <= pfs : count == pfs, "a count other than the PFs'");
  const bool rings = kind == RESMGMT_KIND_RINGS;
  for (uint32_t n = 0; n < count; ++n) {
    const bool masked = (request.PfMask >> n) & 1;
    fuzz::Check(masked == (n < RESMGMT_MASK_ENTRIES), "a mask bit other than its entry's");
    const uint16_t value = request.Values[n];
    // The largest entry stands for "too large" and is refused later; every other one reads back.
    if (value == 0xFFFF) continue;
    uint32_t again = 0;
    bool fraction = false;
    fuzz::Check(niciResmgmtParseValue(niciResmgmtValueText(value, rings), rings, &again, &fraction),
                "a stored value whose display does not parse");
    fuzz::Check(again == value, "a stored value that reads back as another");
  }
  return 0;
}
