#pragma once
// The value lists of the resmgmt command line: "--bw" (one bandwidth share or ring count per
// PF) and "--strategy" (one strategy name per PF), checked and put into a request.
#include <cstdint>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/resmgmt/resmgmt.h"

// The items of a list separated by ","; an empty text is one empty item. Every item is kept:
// the count rules decide what too many means.
std::vector<std::string> nicResmgmtSplitList(const char* text);

// Puts the "--bw" items of a kind (1 to 4) into the request's values and PF mask. *pfCount is
// the working PF count (a RoCE share takes the number of values). 0, or the command's set
// failure with *error holding the message. A value too large for its entry is kept as the
// largest entry, which the library's check refuses with the message of its range.
uint32_t nicResmgmtPutValues(const std::vector<std::string>& items, uint16_t kind, uint32_t* pfCount,
                             ResmgmtOption* request, std::string* error);

// Puts the "--strategy" names into the request's strategies and PF mask (names compared
// exactly). 0, or the command's set failure with *error holding the message.
uint32_t nicResmgmtPutStrategies(const std::vector<std::string>& items, uint32_t pfCount, ResmgmtOption* request,
                                 std::string* error);

// "maximal", "minimal", "minimal-static", or null for another value.
const char* nicResmgmtStrategyName(uint16_t strategy);
