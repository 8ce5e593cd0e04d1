// The interactive and batch modes: many command lines in one process, each split into words
// and run through the command dispatch against the device selected at that moment.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/prompt/zcl_line_editor.h"
#include "cli/zcl_cli.h"
#include "cli/zcl_devices.h"
#include "cli/zcl_tokenize.h"
#include "commands/common/zcl_files.h"
#include "output/messages.h"
#include "tamsel_lib/platform/host.h"

namespace {

constexpr size_t kBatchMinSize = 3;
constexpr size_t kBatchMaxSize = 0x200000;
constexpr size_t kBatchLineLimit = 4095;   // a line reaching this length is refused
constexpr int kBatchLineLimitShown = 4096;
// Read errors in a row after which the console is taken as gone.
constexpr int kMaxConsoleErrors = 3;

const char* const kLineTooLong = "Invalid command specified. Unknown command or invalid length of the command.";

// One line of the interactive mode: the dispatch of the one-line mode, except that an unknown
// command (or a handler that reports one) prints the error and the usage text without the hint.
void RunInteractiveWords(const ZCL_WORD_LIST& words) {
  gLastCommandStatus = 0;
  const ZCL_COMMAND* row = zclLookupCommand(words.PtrWords[0]);
  uint32_t status = ZCL_STATUS_UNKNOWN_COMMAND;
  if (row) {
    uint32_t count = words.Count;
    if (zclTakesRunMode(row)) count |= RUN_MODE_INTERACTIVE << 16;
    status = row->Handler(count, words.PtrWords);
  } else {
    gLastCommandStatus = ZCL_COMMAND_STATUS_UNKNOWN_COMMAND;
  }
  if (status == ZCL_STATUS_UNKNOWN_COMMAND) {
    PrintError("Invalid or unknown command '%s'", words.PtrWords[0]);
    zclPrintUsageText();
  }
}

bool IsLineEnd(uint8_t byte) { return byte == '\n' || byte == '\r' || byte == '\0' || byte == 0xFF; }
bool IsPrintable(uint8_t byte) { return byte >= 0x20 && byte <= 0x7E; }

uint32_t BatchFileFailed() {
  PrintError("Batch failed in parsing the script file.");
  return ZCL_STATUS_INVALID_SYNTAX;
}

}  // namespace

uint32_t zclRunInteractive(CLI_ARGUMENTS* args) {
  if (!gPtrCurrentDevice) zclListCommand(RUN_MODE_INTERACTIVE << 16, nullptr, args);
  int consoleErrors = 0;
  for (;;) {
    const char* name = gPtrCurrentDevice ? gPtrCurrentDevice->ProductString : ZCL_PROGRAM_NAME;
    std::string line;
    bool truncated = false;
    HostReadResult read;
    if (zclLineEditorActive()) {
      read = zclLineEditorRead((std::string(name) + "> ").c_str(), line, ZCL_LINE_MAX, truncated);
    } else {
      PrintText("%s> ", name);
      std::fflush(stdout);
      read = Host().ReadConsoleLine(line, ZCL_LINE_MAX, truncated);
    }
    if (read == HostReadResult::EndOfInput) {
      PrintLine("%s", "");
      zclExit(ZCL_STATUS_SUCCESS);
      return ZCL_STATUS_SUCCESS;
    }
    if (read == HostReadResult::Error) {
      // A console that keeps failing would otherwise spin here forever.
      if (++consoleErrors >= kMaxConsoleErrors) {
        PrintError("Unable to read the command input. Leaving the interactive mode.");
        return ZCL_STATUS_INVALID_SYNTAX;
      }
      continue;
    }
    consoleErrors = 0;
    if (truncated) {
      // The rest of an over-long line was drained: refuse the whole line rather than run its pieces.
      PrintError("%s", kLineTooLong);
      zclPrintUsage();
      continue;
    }
    ZCL_WORD_LIST words{};
    if (zclTokenizeLine(line.c_str(), &words) != ZCL_STATUS_SUCCESS) continue;
    RunInteractiveWords(words);
    zclFreeWordList(&words);
  }
}

uint32_t zclRunBatch(const char* fileName, CLI_ARGUMENTS* args) {
  if (!fileName || !zclFileExists(fileName) || zclIsDirectory(fileName)) {
    PrintError("Invalid file '%s' specified", fileName ? fileName : "");
    return BatchFileFailed();
  }
  uint8_t* data = nullptr;
  size_t size = 0;
  HostFileError problem = HostFileError::None;
  // Bounded, so an oversized file is refused unread.
  if (zclReadWholeFile(fileName, &data, &size, kBatchMaxSize, &problem) != ZCL_STATUS_SUCCESS &&
      problem != HostFileError::TooLarge) {
    if (problem == HostFileError::NotRegular)
      PrintError("Invalid file '%s' specified. It is not a regular file.", fileName);
    else
      PrintError("Invalid file '%s' specified. Unable to open the file.", fileName);
    return BatchFileFailed();
  }
  if (problem == HostFileError::TooLarge || size < kBatchMinSize || size > kBatchMaxSize) {
    zclFreeFileBuffer(data);
    PrintError("Invalid file '%s' specified. Invalid file length or Max size supported is '%d' bytes.", fileName,
               static_cast<int>(kBatchMaxSize));
    return BatchFileFailed();
  }
  uint32_t result = ZCL_STATUS_SUCCESS;
  size_t position = 0;
  std::string line;
  while (position < size && result == ZCL_STATUS_SUCCESS) {
    const size_t start = position;
    while (position < size && !IsLineEnd(data[position])) {
      if (!IsPrintable(data[position])) {
        PrintError("Invalid file contents for the batch script. Offset '%d' has unknown character",
                   static_cast<int>(position));
        result = ZCL_STATUS_INVALID_SYNTAX;
        break;
      }
      if (position - start + 1 >= kBatchLineLimit) {
        PrintError("Invalid file contents for the batch script. Line length should not exceed '%d'",
                   kBatchLineLimitShown);
        result = ZCL_STATUS_INVALID_SYNTAX;
        break;
      }
      ++position;
    }
    if (result != ZCL_STATUS_SUCCESS) break;
    line.assign(reinterpret_cast<const char*>(data + start), position - start);
    ++position;  // past the line end
    if (line.empty() || line[0] == '#') continue;

    ZCL_WORD_LIST words{};
    uint32_t status = zclTokenizeLine(line.c_str(), &words);
    if (status == ZCL_STATUS_SUCCESS) {
      PrintLine("%s", "");
      PrintText("Executing command : '%s'\n", line.c_str());
      PrintLine("%s", "");
      status = zclDispatchCommand(words.Count, words.PtrWords, args);
      zclFreeWordList(&words);
    }
    if (status != ZCL_STATUS_SUCCESS && status != ZCL_STATUS_NOTHING_TO_RUN) {
      if (gLastCommandStatus == 0) PrintDebug("Handle this error condition and change the error code.");
      result = ZCL_STATUS_INVALID_SYNTAX;
    }
  }
  zclFreeFileBuffer(data);
  return result;
}
