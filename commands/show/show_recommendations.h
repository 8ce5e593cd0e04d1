#pragma once
// show --recommendations: the health checkers run against the selected adapter.
#include <cstdint>

struct NicDevice;

// The full run (or the PCIe checkers alone), printed line by line. Returns 0 once the checkers
// ran, whatever they found; an adapter that does not offer them gets
// SHOW_CMD_STATUS_RECOMMENDATIONS_NOT_SUPPORTED.
uint32_t nicShowRecommendations(NicDevice* device, bool pcieOnly, bool verbose);

// The same request on a controller that is not operational: only the firmware's state can be
// told, and it is known already.
uint32_t nicShowRecommendationsNotOperational(NicDevice* device);
