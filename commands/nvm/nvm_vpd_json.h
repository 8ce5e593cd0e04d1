#pragma once
// The VPD item as a JSON object for nvm --view in JSON mode.
#include <cstddef>
#include <cstdint>

#include "output/json_document.h"

// Adds "VPD Resource Tag ID" and the "VPD Resource Tag VPD-R" object to parent. Problems are
// printed as errors; a malformed image returns TAMSEL_STATUS_FAILED.
uint32_t nicNvmViewParseVpdData(const uint8_t* data, size_t length, JSON_NODE* parent);
