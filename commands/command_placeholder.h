#pragma once
// Commands whose folder does not hold the real command yet: a minimal description (name and one
// line of description) from which the handler reports that the command is missing from this
// build, the help names the command and the index lists it without options.
#include <cstdint>

#include "commands/command_desc.h"

struct COMMAND_PLACEHOLDER {
  COMMAND_HELP Help;
};

// What VELMAR_COMMAND calls for a placeholder (command_placeholder.cpp).
uint32_t zclRunCommand(const COMMAND_PLACEHOLDER& placeholder, NicDevice* device, uint32_t wordCount, char** words);
void zclPrintCommandHelp(const COMMAND_PLACEHOLDER& placeholder, const NicDevice* device);
inline COMMAND_INDEX zclCommandIndex(const COMMAND_PLACEHOLDER& placeholder) { return {&placeholder.Help, {}}; }

// The VELMAR_COMMAND line of a placeholder: the three functions of handlers.h from the name and
// the description line.
#define VELMAR_PLACEHOLDER_COMMAND(prefix, name, description)                              \
  namespace {                                                                              \
  const char* const k##prefix##Description[] = {description};                              \
  const COMMAND_PLACEHOLDER k##prefix##Placeholder = {{name, k##prefix##Description, {}}}; \
  }                                                                                        \
  VELMAR_COMMAND(prefix, k##prefix##Placeholder)
