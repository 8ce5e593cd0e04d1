#pragma once
// Commands whose folder does not hold the real command yet: a minimal description (name and one
// line of description) from which the handler reports that the command is missing from this
// build, the help names the command and the index lists it without options.
#include <cstdint>

#include "commands/command_desc.h"

uint32_t nicCommandNotAvailable(const char* name);
uint32_t nicCommandPlaceholderHelp(const COMMAND_HELP& help);

// Defines prefix##Command, prefix##Help and prefix##Index of handlers.h for a placeholder.
#define VELMAR_PLACEHOLDER_COMMAND(prefix, name, description)                                 \
  namespace {                                                                                 \
  const char* const k##prefix##Description[] = {description};                                 \
  const COMMAND_HELP k##prefix##Desc = {name, k##prefix##Description, {}};                    \
  }                                                                                           \
  uint32_t prefix##Command(uint32_t, char**) { return nicCommandNotAvailable(name); }         \
  uint32_t prefix##Help() { return nicCommandPlaceholderHelp(k##prefix##Desc); }              \
  COMMAND_INDEX prefix##Index() { return {&k##prefix##Desc, {}}; }
