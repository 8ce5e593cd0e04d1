/*
 * Lays out the blocks of a command's help text on the screen from rows gathered by the header's
 * templates, and reports an operation that has no handler.
 */
#include "commands/command_desc.h"

void zclPrintCommandHelp(const COMMAND_HELP& help, std::span<const COMMAND_SYNTAX_LINE> syntax,
                         std::span<const COMMAND_OPTION_TEXT> options) {
  PrintLine("%2s %s", " ", "DESCRIPTION :");
  for (const char* line : help.Description) PrintLine("%4s %s", " ", line);
  PrintLine("%s", "");
  PrintLine("%2s %s", " ", "SYNTAX :");
  // The bare command word stands in when no option row carries a syntax group.
  if (syntax.empty()) PrintLine("%4s %s", " ", help.Name);
  for (const COMMAND_SYNTAX_LINE& line : syntax) {
    PrintLine("%4s %s", " ", line.Text);
    if (line.More != nullptr) PrintLine("%37s %s", " ", line.More);
  }
  if (!options.empty()) {
    PrintLine("%s", "");
    PrintLine("%2s %s", " ", "OPTIONS :");
    for (const COMMAND_OPTION_TEXT& row : options) {
      PrintLine("%4s %-30s %s %s", row.Short ? row.Short : "", row.Long ? row.Long : "", ":", row.Help);
      // The columns before Help add up to 4 + 1 + 30 + 1 + 1 = 37 plus a space, so this width puts
      // the second line right under the first.
      if (row.HelpMore != nullptr) PrintLine("%37s %s", " ", row.HelpMore);
    }
  }
  if (!help.Examples.empty()) {
    PrintLine("%s", "");
    PrintLine("%2s %s", " ", "EXAMPLES :");
    for (const char* line : help.Examples) PrintLine("%4s %s", " ", line);
  }
}

uint32_t zclOperationNotAvailable(const char* command, const char* operation) {
  PrintError("The '%s' operation of the %s command is not available in this build.", operation, command);
  return ZCL_STATUS_NOT_AVAILABLE;
}
