#pragma once
// Statuses of the device-access library. Every library operation returns a 32-bit status; 0 is
// success. Three families share the space:
//   - library statuses TAMSEL_STATUS_..., mostly in 0x0B00xxxx (a few small legacy codes),
//   - firmware statuses: 0x0F000000 | error_code, and 0x0F0F0000 | cmd_err for a command-specific
//     error the program knows for the request type (QrixTranslateError),
//   - driver transport statuses 1..16 and 255 of the QrixPtVb exchange (QRIX_PTVB_...).
// All of them are rows of the program's one status table (output/statuses.h).
#include <cstdint>
#include <string>

#include "output/statuses.h"

// Device health states.
constexpr uint32_t TAMSEL_HEALTH_NOT_OPERATIONAL = 0x0B008001;
constexpr uint32_t TAMSEL_HEALTH_HEALTHY = 0x0B008002;
constexpr uint32_t TAMSEL_HEALTH_DEGRADED = 0x0B008003;

// Bases of the firmware statuses.
constexpr uint32_t TAMSEL_FW_STATUS_BASE = 0x0F000000;       // | error_code (or | driver fallback status)
constexpr uint32_t TAMSEL_FW_CMD_STATUS_BASE = 0x0F0F0000;   // | cmd_err

// The name of a library status without the TAMSEL_STATUS_ prefix, or "Unknown: <decimal code>".
std::string TamselStatusName(uint32_t status);
// The name when the status is a named one, else nullptr.
const char* TamselStatusNameOrNull(uint32_t status);
