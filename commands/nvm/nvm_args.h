#pragma once
// The parsed command line of one nvm run (filled by the option table in nvm.cpp).
#include <cstdint>

#include "syntax/option_parser.h"

struct NvmArgs {
  uint8_t GetOption, SetOption, Value, Scope, RestoreDefaults, Link, RemoveOnboard, Default;
  uint8_t DirRead, DirWrite, SaveOptions, ListOptions, Diff, OptionHelp, Sync, Silent, Defrag;
  uint8_t List, View, Verify, Type, Verbose, File, Cfg, Backup, Dump, Offset, Length, Help;
  char* GetOptionText;
  char* SetOptionText;
  char* ValueText;
  char* ScopeText;
  char* OptionHelpText;
  char* TypeText;
  uint32_t OffsetValue;
  uint32_t LengthValue;
  OPTION_LIST Files;
};
