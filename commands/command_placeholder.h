#pragma once
// Stand-ins for commands whose folder does not hold the real command yet: the handler reports
// that the command is missing from this build, the help names the command.
#include <cstdint>

uint32_t nicCommandNotAvailable(const char* name);
uint32_t nicCommandPlaceholderHelp(const char* name, const char* description);
