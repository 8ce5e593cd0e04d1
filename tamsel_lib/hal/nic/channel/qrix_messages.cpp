#include "tamsel_lib/hal/nic/channel/channel_messages.h"

namespace {

struct RequestTypeRow {
  uint16_t Code;
  const char* Name;
};

#define QRIX_REQUEST_TYPE_ROW(name, code) {code, #name},
constexpr RequestTypeRow kRequestTypes[] = {QRIX_REQUEST_TYPES(QRIX_REQUEST_TYPE_ROW)};
#undef QRIX_REQUEST_TYPE_ROW

struct TimeoutRow {
  uint16_t RequestType;
  uint32_t Seconds;
};

// Long-running requests get more time from the driver; everything else gets the default.
constexpr TimeoutRow kPtVbTimeouts[] = {
    {QRIX_NVM_INSTALL_UPDATE, 150}, {QRIX_NVM_DEFRAG, 150}, {QRIX_REQ_FW_SYNC, 40},
    {QRIX_REQ_DSC_DUMP, 180},       {QRIX_REQ_ERASE, 180},  {QRIX_NVM_WRITE, 60},
    {QRIX_NVM_RAW_WRITE_BLK, 60},
};
constexpr uint32_t kPtVbDefaultTimeout = 12;

}  // namespace

const char* QrixRequestTypeName(uint32_t requestType) {
  for (const auto& row : kRequestTypes)
    if (row.Code == requestType) return row.Name;
  return nullptr;
}

uint32_t QrixPtVbTimeoutSeconds(uint32_t requestType) {
  for (const auto& row : kPtVbTimeouts)
    if (row.RequestType == requestType) return row.Seconds;
  return kPtVbDefaultTimeout;
}
