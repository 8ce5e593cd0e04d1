// Translation of a failed firmware response into a firmware status.
#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

struct CmdErrRange {
  uint8_t First;
  uint8_t Last;
};

// The command-specific errors the program knows, and the request types that report them.
// Types end at the first 0 entry (0x0000 reports no command-specific error).
struct CmdErrRow {
  CmdErrRange Ranges[2];
  uint8_t RangeCount;
  uint16_t Types[20];
};

constexpr CmdErrRow kKnownCmdErrs[] = {
    {{{0, 1}}, 1, {0x0209}},
    {{{1, 1}}, 1, {0x0030, 0x0048, 0x0075, 0x0086, 0x008E, 0x0092, 0x00A3, 0x010F, 0x0232, 0x026D, 0x026F, 0xFFF0, 0xFFFA}},
    {{{1, 2}}, 1, {0x0020, 0x003D, 0x0043, 0x0198, 0x0211, 0x025C, 0x025D, 0x025F, 0x0260, 0x0262, 0x026C, 0x026E, 0xFFEC, 0xFFEF, 0xFFF9}},
    {{{1, 3}}, 1, {0x0032, 0x003C, 0x0044, 0x0045, 0x0047, 0x0052, 0x0070, 0x0073, 0x0074, 0x00B1,
                   0x00C3, 0x010E, 0x0204, 0x0213, 0x0264, 0x0265, 0xFFEA, 0xFFEE, 0xFFFC, 0xFFFF}},
    {{{3, 3}}, 1, {0x00CB, 0x00CC}},
    {{{1, 2}, {4, 4}}, 2, {0x0063}},
    {{{1, 4}}, 1, {0x0038, 0x0040, 0x004B, 0x0062, 0x0093, 0x01A4, 0x0219, 0x025E, 0xFFF1, 0xFFFD}},
    {{{1, 1}, {5, 5}}, 2, {0xFFF7, 0xFFF8}},
    {{{1, 5}}, 1, {0x003A, 0x0051, 0x00CA, 0x019E, 0x0218, 0x025B}},
    {{{1, 6}}, 1, {0x00B0, 0x00DB, 0xFF1C, 0xFFF3}},
    {{{1, 7}}, 1, {0x0103, 0x010D, 0xFFFE}},
    {{{1, 8}}, 1, {0x0212, 0x021C, 0xFFF4}},
    {{{1, 9}}, 1, {0x0042, 0x0089, 0x008B, 0x00BF, 0x0259, 0xFFF2}},
    {{{1, 11}}, 1, {0x0053, 0x0193, 0xFF30}},
    {{{1, 12}, {15, 16}}, 2, {0x000F}},
    {{{1, 13}}, 1, {0x01B1, 0x01B2}},
    {{{1, 14}}, 1, {0x0046, 0x01B3}},
    {{{1, 15}}, 1, {0x01B0}},
    {{{1, 16}}, 1, {0x0050}},
    {{{1, 18}}, 1, {0x0207}},
    {{{1, 19}}, 1, {0x01A3}},
    {{{1, 20}, {27, 34}}, 2, {0x0017}},
    {{{101, 130}}, 1, {0x0090, 0x0095, 0x0096, 0x0099, 0x009A, 0x0128, 0x0129}},
};

bool RowHasType(const CmdErrRow& row, uint32_t type) {
  for (uint16_t t : row.Types) {
    if (t == 0) break;
    if (t == type) return true;
  }
  return false;
}

bool RowHasCmdErr(const CmdErrRow& row, uint32_t cmdErr) {
  for (uint8_t i = 0; i < row.RangeCount; ++i)
    if (cmdErr >= row.Ranges[i].First && cmdErr <= row.Ranges[i].Last) return true;
  return false;
}

// General firmware errors keep their own number in the status; anything else is "failed".
bool IsGeneralFirmwareError(uint32_t errorCode) {
  return (errorCode >= 1 && errorCode <= 20) || errorCode == 0x8000 || errorCode == 0xFFFE || errorCode == 0xFFFF;
}

}  // namespace

bool QrixIsKnownCmdErr(uint32_t requestType, uint32_t cmdErr) {
  for (const auto& row : kKnownCmdErrs)
    if (RowHasType(row, requestType)) return RowHasCmdErr(row, cmdErr);
  return false;
}

uint32_t QrixTranslateError(uint32_t requestType, uint32_t errorCode, uint32_t cmdErr) {
  LibDebug("**** QRIX Request(REQ = %04x) failed : Error Code = %08x, Sub Error Code = %08x ****", requestType,
           errorCode, cmdErr);
  uint32_t status;
  if (IsGeneralFirmwareError(errorCode)) {
    status = TAMSEL_FW_STATUS_BASE | errorCode;
  } else {
    LibDebug("**** Default : Command Error code : %08x ****", errorCode);
    status = TAMSEL_FW_STATUS_BASE | 1;
  }
  if (QrixIsKnownCmdErr(requestType, cmdErr)) status = TAMSEL_FW_CMD_STATUS_BASE | cmdErr;
  LibDebug("**** Returned error code : %08x ****", status);
  return status;
}
