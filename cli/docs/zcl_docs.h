#pragma once
// The manual page and the bash completion script, made from the program's own tables: the
// global options, the command tables (generic, device families, catalogue), each command's
// option index and the NVM option catalogue. The build writes both files with velmar-docs, so
// they cannot drift from what the program accepts.
#include <string>
#include <vector>

#include "commands/command_desc.h"

struct ZCL_DOC_COMMAND {
  const char* Name;
  const char* Description;    // from the first table row that lists the word
  bool HasIndex;              // false: a front-end command without options of its own
  COMMAND_INDEX Index;
};

// Every command word of the tables, once, in table order. Fails (error set) when a word is
// neither a front-end command nor one with an option index, so a new command cannot be left out.
bool zclDocCommands(std::vector<ZCL_DOC_COMMAND>* commands, std::string* error);

// The global options in table order.
std::vector<const char*> zclDocGlobalOptions();

// Option names a user may give to nvm --getoption, --setoption and --optionhelp.
std::vector<std::string> zclDocNvmOptionNames();

std::string zclManPage(const std::vector<ZCL_DOC_COMMAND>& commands);
std::string zclBashCompletion(const std::vector<ZCL_DOC_COMMAND>& commands);
