// Command lookup and dispatch, the help command and the command listings.
#include <cstring>

#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "output/messages.h"

namespace {

// Resolves a command name to a table row, runs the row's handler and prints help. A table is an
// array ended by a row with a null Name, and the first exact, case-sensitive match wins.
// zclLookupCommand tries the generic table before the table of gPtrCurrentDevice, so the device
// selected at the moment of the call decides what a name means. zclDispatchCommand and the help
// for a selected device share that lookup; without a device, help searches the command categories
// instead.
const ZCL_COMMAND* FindRow(const ZCL_COMMAND* table, const char* name) {
  if (!table || !name) return nullptr;
  for (const ZCL_COMMAND* row = table; row->Name; ++row)
    if (std::strcmp(row->Name, name) == 0) return row;
  return nullptr;
}

// With a device a row must offer its help too; the generic rows without one step aside for
// the device table's rows of the same name.
bool Usable(const ZCL_COMMAND* row, bool withDevice) {
  return row && row->Handler && (!withDevice || row->Help);
}

bool HiddenInOneLine(const char* name) {
  return gRunMode == RUN_MODE_ONELINE && (std::strcmp(name, "select") == 0 || std::strcmp(name, "probe") == 0);
}

const char* const kHintLine = "Use ' --help or -h' to display the valid command options.\n";
const char* const kCommandsFollow = "Following are the list of commands available, \n";

}  // namespace

// Matches by name alone, so a device table's row called "list" would get the packed word count as
// well.
bool zclTakesRunMode(const ZCL_COMMAND* row) {
  return row && row->Name && (std::strcmp(row->Name, "select") == 0 || std::strcmp(row->Name, "list") == 0);
}

const ZCL_COMMAND* zclLookupCommand(const char* name) {
  const bool withDevice = gPtrCurrentDevice != nullptr;
  const ZCL_COMMAND* row = FindRow(gGenericCommands, name);
  if (row) {
    // Without a device a missing Help is accepted here, so a caller must not call Help on the
    // result unchecked.
    if (!withDevice) return row->Handler ? row : nullptr;
    if (Usable(row, true)) return row;
  } else if (!withDevice) {
    return nullptr;
  }
  // Reached only with a device selected, when the generic row is absent or lacks a handler or
  // help. A null device table simply finds nothing.
  row = FindRow(gPtrCurrentDevice->PtrCommandTable, name);
  return Usable(row, true) ? row : nullptr;
}

uint32_t zclDispatchCommand(uint32_t wordCount, char** words, CLI_ARGUMENTS* args) {
  (void)args;
  // Cleared first, so a caller that reads it after a failure, as zclRunBatch does, never sees the
  // previous command's value.
  gLastCommandStatus = 0;
  if (wordCount == 0 || !words || !words[0]) {
    gLastCommandStatus = ZCL_COMMAND_STATUS_SYNTAX_ERROR;
    PrintError("Invalid or unknown command. Command string is empty.");
    return ZCL_STATUS_UNKNOWN_COMMAND;
  }
  const ZCL_COMMAND* row = zclLookupCommand(words[0]);
  if (!row) {
    gLastCommandStatus = ZCL_COMMAND_STATUS_UNKNOWN_COMMAND;
    PrintError("Invalid or unknown command '%s'", words[0]);
    PrintLine("%s", kHintLine);
    zclPrintUsageText();
    return ZCL_STATUS_UNKNOWN_COMMAND;
  }
  if (zclTakesRunMode(row)) {
    // The count has to fit in the low 16 bits, or it would alter the run mode above it. With 3
    // words and a run mode of 2 the handler gets 0x00020003.
    if (wordCount > 0xFFFF) {
      PrintError("Too many arguments(exceeds max: %d) for interface dependent command.", 0xFFFF);
      return ZCL_STATUS_INVALID_SYNTAX;
    }
    return row->Handler(wordCount | (gRunMode << 16), words);
  }
  return row->Handler(wordCount, words);
}

void zclPrintCommandListing(const ZCL_COMMAND* table) {
  if (!table) return;
  for (const ZCL_COMMAND* row = table; row->Name; ++row) {
    if (gRunMode == RUN_MODE_ONELINE && std::strcmp(row->Name, "select") == 0) continue;
    if (!row->Listed) continue;
    // A listed row without help prints only its description, as a continuation of the row above.
    // Both formats put 33 characters (4 + 1 + 25 + 3) before the description, which keeps the
    // column aligned.
    if (row->Help)
      PrintLine("%4s %-25s : %s", " ", row->Name, row->Description);
    else
      PrintLine("%4s %25s   %s", " ", " ", row->Description);
  }
}

uint32_t zclHelpCommand(uint32_t wordCount, char** words) {
  if (wordCount == 1) {
    zclPrintUsageText();
    return ZCL_STATUS_SUCCESS;
  }
  if (wordCount == 2 && words && words[0] && words[1] && std::strcmp(words[0], "help") != 0) {
    const char* topic = words[1];
    if (gPtrCurrentDevice) {
      const ZCL_COMMAND* row = zclLookupCommand(topic);
      // Help needs no null check: with a device selected the lookup returns only rows that have
      // one.
      if (row) return row->Help();
      PrintError("Invalid or unknown command '%s'", topic);
      zclPrintUsageText();
      return ZCL_STATUS_UNKNOWN_COMMAND;
    }
    bool found = false;
    for (const ZCL_CATEGORY* category = gCommandCategories; category->Table; ++category) {
      const ZCL_COMMAND* row = FindRow(category->Table, topic);
      if (!row || !row->Handler || HiddenInOneLine(row->Name)) continue;
      // A match without help does not end the search, since a later category may hold the same
      // name with help. If none does, the command still counts as known and the result is success.
      found = true;
      if (row->Help) return row->Help();
    }
    if (found) return ZCL_STATUS_SUCCESS;
    PrintError("Invalid or unknown command '%s'", topic);
    PrintLine("%s", kCommandsFollow);
    zclPrintUsageText();
    return ZCL_STATUS_UNKNOWN_COMMAND;
  }
  PrintError("Invalid 'help' syntax specified.");
  PrintLine("%s", kCommandsFollow);
  zclPrintUsageText();
  return ZCL_STATUS_VALIDATION_FAILED;
}

uint32_t zclHelpCommandHelp() {
  PrintLine("Help Command:");
  PrintLine("Lists the available commands.");
  PrintLine("%4s %s", " ", " -h|--help <command> ");
  PrintLine("%4s %s", " ", " Example : --help show");
  PrintLine("%4s %s", " ", " NOTE: 'show' command is an example given. Please check the user ");
  PrintLine("%4s %s", " ", "       guide for the valid command which may differ.");
  return ZCL_STATUS_SUCCESS;
}
