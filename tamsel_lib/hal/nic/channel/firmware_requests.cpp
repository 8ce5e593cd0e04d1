// Firmware request types no area of the program builds yet, with what the channel knows of them:
// the names of the ones that have a name, and the command-specific errors they report. An area
// that starts sending one moves its row (and its type) into its own folder.
#include <span>

#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/channel/request_catalogue.h"

namespace {

constexpr QrixRequestRow kRequests[] = {
    {QRIX_ROW(QRIX_CFA_FLOW_FLUSH)},
    {QRIX_ROW(QRIX_CFA_ADV_FLOW_MGNT_QCAPS)},
    // Known only by their command-specific errors.
    {.Type = 0x0032, .CmdErrs = {{1, 3}}},
    {.Type = 0x0038, .CmdErrs = {{1, 4}}},
    {.Type = 0x003D, .CmdErrs = {{1, 2}}},
    {.Type = 0x0040, .CmdErrs = {{1, 4}}},
    {.Type = 0x0042, .CmdErrs = {{1, 9}}},
    {.Type = 0x0043, .CmdErrs = {{1, 2}}},
    {.Type = 0x0044, .CmdErrs = {{1, 3}}},
    {.Type = 0x0045, .CmdErrs = {{1, 3}}},
    {.Type = 0x0048, .CmdErrs = {{1, 1}}},
    {.Type = 0x004B, .CmdErrs = {{1, 4}}},
    {.Type = 0x0050, .CmdErrs = {{1, 16}}},
    {.Type = 0x0051, .CmdErrs = {{1, 5}}},
    {.Type = 0x0052, .CmdErrs = {{1, 3}}},
    {.Type = 0x0053, .CmdErrs = {{1, 11}}},
    {.Type = 0x0062, .CmdErrs = {{1, 4}}},
    {.Type = 0x0063, .CmdErrs = {{1, 2}, {4, 4}}},
    {.Type = 0x0070, .CmdErrs = {{1, 3}}},
    {.Type = 0x0073, .CmdErrs = {{1, 3}}},
    {.Type = 0x0074, .CmdErrs = {{1, 3}}},
    {.Type = 0x0075, .CmdErrs = {{1, 1}}},
    {.Type = 0x0086, .CmdErrs = {{1, 1}}},
    {.Type = 0x008E, .CmdErrs = {{1, 1}}},
    {.Type = 0x0090, .CmdErrs = {{101, 130}}},
    {.Type = 0x0092, .CmdErrs = {{1, 1}}},
    {.Type = 0x0093, .CmdErrs = {{1, 4}}},
    {.Type = 0x0095, .CmdErrs = {{101, 130}}},
    {.Type = 0x0096, .CmdErrs = {{101, 130}}},
    {.Type = 0x0099, .CmdErrs = {{101, 130}}},
    {.Type = 0x009A, .CmdErrs = {{101, 130}}},
    {.Type = 0x00A3, .CmdErrs = {{1, 1}}},
    {.Type = 0x00B0, .CmdErrs = {{1, 6}}},
    {.Type = 0x00B1, .CmdErrs = {{1, 3}}},
    {.Type = 0x00CC, .CmdErrs = {{3, 3}}},
    {.Type = 0x00DB, .CmdErrs = {{1, 6}}},
    {.Type = 0x0103, .CmdErrs = {{1, 7}}},
    {.Type = 0x010D, .CmdErrs = {{1, 7}}},
    {.Type = 0x010E, .CmdErrs = {{1, 3}}},
    {.Type = 0x010F, .CmdErrs = {{1, 1}}},
    {.Type = 0x0128, .CmdErrs = {{101, 130}}},
    {.Type = 0x0129, .CmdErrs = {{101, 130}}},
    {.Type = 0x0193, .CmdErrs = {{1, 11}}},
    {.Type = 0x01A3, .CmdErrs = {{1, 19}}},
    {.Type = 0x01A4, .CmdErrs = {{1, 4}}},
    {.Type = 0x01B0, .CmdErrs = {{1, 15}}},
    {.Type = 0x01B1, .CmdErrs = {{1, 13}}},
    {.Type = 0x01B2, .CmdErrs = {{1, 13}}},
    {.Type = 0x01B3, .CmdErrs = {{1, 14}}},
    {.Type = 0x0207, .CmdErrs = {{1, 18}}},
    {.Type = 0x0209, .CmdErrs = {{0, 1}}},
    {.Type = 0x0211, .CmdErrs = {{1, 2}}},
    {.Type = 0x0212, .CmdErrs = {{1, 8}}},
    {.Type = 0x0219, .CmdErrs = {{1, 4}}},
    {.Type = 0x021C, .CmdErrs = {{1, 8}}},
    {.Type = 0x0259, .CmdErrs = {{1, 9}}},
    {.Type = 0x025B, .CmdErrs = {{1, 5}}},
    {.Type = 0x025C, .CmdErrs = {{1, 2}}},
    {.Type = 0x025D, .CmdErrs = {{1, 2}}},
    {.Type = 0x025F, .CmdErrs = {{1, 2}}},
    {.Type = 0x0260, .CmdErrs = {{1, 2}}},
    {.Type = 0x0262, .CmdErrs = {{1, 2}}},
    {.Type = 0x026C, .CmdErrs = {{1, 2}}},
    {.Type = 0x026D, .CmdErrs = {{1, 1}}},
    {.Type = 0x026E, .CmdErrs = {{1, 2}}},
    {.Type = 0x026F, .CmdErrs = {{1, 1}}},
    {.Type = 0xFF1C, .CmdErrs = {{1, 6}}},
    {.Type = 0xFFEA, .CmdErrs = {{1, 3}}},
    {.Type = 0xFFEF, .CmdErrs = {{1, 2}}},
    {.Type = 0xFFF7, .CmdErrs = {{1, 1}, {5, 5}}},
    {.Type = 0xFFF8, .CmdErrs = {{1, 1}, {5, 5}}},
    {.Type = 0xFFF9, .CmdErrs = {{1, 2}}},
};

}  // namespace

std::span<const QrixRequestRow> QrixFirmwareRequests() { return kRequests; }
