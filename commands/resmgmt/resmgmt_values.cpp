// The resmgmt command's value lists (see resmgmt_values.h).
#include "commands/resmgmt/resmgmt_values.h"

#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

const char* const kStrategyNames[] = {"maximal", "minimal", "minimal-static"};

}  // namespace

std::vector<std::string> nicResmgmtSplitList(const char* text) {
  std::vector<std::string> items;
  const std::string s = text != nullptr ? text : "";
  size_t start = 0;
  for (;;) {
    const size_t comma = s.find(',', start);
    items.push_back(s.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return items;
    start = comma + 1;
  }
}

uint32_t nicResmgmtPutValues(const std::vector<std::string>& items, uint16_t kind, uint32_t* pfCount,
                             ResmgmtOption* request, std::string* error) {
  const uint32_t count = uint32_t(items.size());
  const bool countOk = kind == RESMGMT_KIND_ROCE_MAX ? count >= 1 && count <= *pfCount : count == *pfCount;
  if (!countOk) {
    *error = "Number of values do not match number of PFs.";
    return RESMGMT_CMD_STATUS_SET_FAILED;
  }
  if (count > RESMGMT_MAX_ENTRIES) {
    *error = niciFormat("PF count %u exceeds maximum allowed %u", count, RESMGMT_MAX_ENTRIES);
    return RESMGMT_CMD_STATUS_SET_FAILED;
  }
  *pfCount = count;
  const bool rings = kind == RESMGMT_KIND_RINGS;
  for (uint32_t n = 0; n < count; ++n) {
    uint32_t value = 0;
    bool fraction = false;
    if (!niciResmgmtParseValue(items[n], false, &value, &fraction)) {
      *error = niciFormat("please enter valid number for instance %u", n);
      return RESMGMT_CMD_STATUS_SET_FAILED;
    }
    if (rings && fraction) {
      *error = "Decimal values not allowed for max_cmpl";
      return RESMGMT_CMD_STATUS_SET_FAILED;
    }
    if (rings) niciResmgmtParseValue(items[n], true, &value, &fraction);
    request->Values[n] = uint16_t(value > 0xFFFF ? 0xFFFF : value);
    if (n < RESMGMT_MASK_ENTRIES) request->PfMask |= uint16_t(1u << n);
  }
  return 0;
}

uint32_t nicResmgmtPutStrategies(const std::vector<std::string>& items, uint32_t pfCount, ResmgmtOption* request,
                                 std::string* error) {
  if (items.size() != pfCount || pfCount > RESMGMT_MAX_ENTRIES) {
    *error = "Number of values do not match number of PFs.";
    return RESMGMT_CMD_STATUS_SET_FAILED;
  }
  for (uint32_t n = 0; n < pfCount; ++n) {
    bool known = false;
    for (uint16_t s = 0; s < std::size(kStrategyNames); ++s)
      if (items[n] == kStrategyNames[s]) {
        request->Strategies[n] = s;
        known = true;
      }
    if (!known) {
      *error = "Please specify the correct strategy";
      return RESMGMT_CMD_STATUS_SET_FAILED;
    }
    if (n < RESMGMT_MASK_ENTRIES) request->PfMask |= uint16_t(1u << n);
  }
  return 0;
}

const char* nicResmgmtStrategyName(uint16_t strategy) {
  return strategy < std::size(kStrategyNames) ? kStrategyNames[strategy] : nullptr;
}
