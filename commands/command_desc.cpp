#include "commands/command_desc.h"

#include <algorithm>

#include "tamsel_lib/hal/nic/base/nic_device_info.h"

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

std::vector<const char*> zclExamplesWithout(const COMMAND_HELP& help, const std::vector<std::string_view>& withheld) {
  std::vector<const char*> kept;
  std::vector<const char*> captions;
  const std::string_view command = help.Name ? help.Name : "";
  auto usesWithheld = [&](std::string_view line) {
    while (!line.empty()) {
      const size_t blank = line.find(' ');
      std::string_view word = line.substr(0, blank);
      word = word.substr(0, word.find('='));
      if (std::find(withheld.begin(), withheld.end(), word) != withheld.end()) return true;
      if (blank == std::string_view::npos) break;
      line.remove_prefix(blank + 1);
    }
    return false;
  };
  for (const char* line : help.Examples) {
    const std::string_view text = line;
    const bool commandLine = text.size() > command.size() && text.compare(0, command.size(), command) == 0 &&
                             text[command.size()] == ' ';
    if (!commandLine) {
      captions.push_back(line);
      continue;
    }
    if (!usesWithheld(text)) {
      kept.insert(kept.end(), captions.begin(), captions.end());
      kept.push_back(line);
    }
    captions.clear();
  }
  kept.insert(kept.end(), captions.begin(), captions.end());
  return kept;
}

uint32_t zclOperationNotAvailable(const char* command, const char* operation) {
  PrintError("The '%s' operation of the %s command is not available in this build.", operation, command);
  return ZCL_STATUS_NOT_AVAILABLE;
}

uint32_t zclLockAdapterNvm(const NicDevice* device, NvmWriteLock* lock) {
  if (device == nullptr || device->PtrDeviceInfo == nullptr) return 0;
  const uint32_t status = lock->Acquire(device->PtrDeviceInfo->ProductHandle);
  if (status != 0 && !lock->Text.empty()) PrintError("%s", lock->Text.c_str());
  return status;
}
