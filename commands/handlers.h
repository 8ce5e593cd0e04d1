#pragma once
// Handlers, help operations and indexes of the commands, one set per commands/<cmd>/ folder.
// The command tables of the front end refer to these names; a command folder defines all three.
// A handler receives the command words (words[0] is the command name) and returns its status;
// a help operation prints the command's help text and returns 0; the index gives the command's
// texts and option texts from its description (for help search, man pages, completions).
#include <cstdint>

#include "commands/command_desc.h"

#define VELMAR_DECLARE_COMMAND(name)                         \
  uint32_t name##Command(uint32_t wordCount, char** words);  \
  uint32_t name##Help();                                     \
  COMMAND_INDEX name##Index();

VELMAR_DECLARE_COMMAND(nicShow)
VELMAR_DECLARE_COMMAND(nicNvm)
VELMAR_DECLARE_COMMAND(nicFw)
VELMAR_DECLARE_COMMAND(nicVerify)
VELMAR_DECLARE_COMMAND(nicDevid)
VELMAR_DECLARE_COMMAND(nicDebug)
VELMAR_DECLARE_COMMAND(nicCable)
VELMAR_DECLARE_COMMAND(nicLink)
VELMAR_DECLARE_COMMAND(nicLinkdiag)
VELMAR_DECLARE_COMMAND(nicCounters)
VELMAR_DECLARE_COMMAND(nicQos)
VELMAR_DECLARE_COMMAND(nicCcparams)
VELMAR_DECLARE_COMMAND(nicTunnel)
VELMAR_DECLARE_COMMAND(nicTimesync)
VELMAR_DECLARE_COMMAND(nicResmgmt)
VELMAR_DECLARE_COMMAND(nicMsix)
VELMAR_DECLARE_COMMAND(nicMh)
VELMAR_DECLARE_COMMAND(nicPcie)
// Keyword search over the help texts (the "--search" row).
VELMAR_DECLARE_COMMAND(zclSearch)

#undef VELMAR_DECLARE_COMMAND

// The show command of a device whose controller is not operational (reduced output).
uint32_t nicShowNotOperationalCommand(uint32_t wordCount, char** words);
