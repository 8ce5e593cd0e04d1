#pragma once
// The parsed command line of one debug run, shared by the command table (debug.cpp) and the
// handler files of its operations.
#include <cstdint>

#include "commands/command_desc.h"

struct DebugArgs {
  // Core and snap dumps.
  uint8_t Coredump, Snapdump, Ddr, L1cc, File, Help;
  char* FileText;
  // Debug tokens.
  uint8_t Token, SupportedClaims, ActiveClaims, Generate, Insert, Enable, Disable, Show, OutputFile, SignatureFile;
  char* OutputFileText;
  char* SignatureFileText;
};
using DebugOption = COMMAND_OPTION<DebugArgs>;

// Operations (dumps.cpp).
uint32_t nicDebugRunCoredump(const DebugArgs& args, NicDevice* device);
uint32_t nicDebugRunSnapdump(const DebugArgs& args, NicDevice* device);
// Debug tokens (token.cpp): the checks the table cannot make, and every token form.
uint32_t nicDebugTokenValidate(const DebugArgs& args);
uint32_t nicDebugRunToken(const DebugArgs& args, NicDevice* device);
