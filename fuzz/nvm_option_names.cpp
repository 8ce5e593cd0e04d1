// Option texts as a user types them: every line is resolved for every chip bit, as the user and
// as the program's own callers. A row that is found must be one the text names (its name without
// regard to case, or its number written in decimal), that the chip bit supports and that the
// caller may reach; its detailed help must print.
#include <strings.h>

#include <cstdlib>
#include <string>

#include "common/fuzz_support.h"
#include "output/field_printer.h"
#include "tamsel_lib/hal/nic/nvm/nvm_option_catalogue.h"

namespace {

bool NamesRow(const std::string& text, const NvmOptionRow& row) {
  if (strcasecmp(text.c_str(), row.Name) == 0) return true;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  return std::strtoul(text.c_str(), nullptr, 10) == row.Option;
}

void ResolveLine(const std::string& line) {
  // The program sees a text only up to its first NUL.
  const std::string text(line.c_str());
  for (uint32_t chipBit : {0u, 0x01u, 0x02u, 0x04u, 0x08u, 0x10u}) {
    for (NvmOptionCaller caller : {NVM_OPTION_CALLER_USER, NVM_OPTION_CALLER_INTERNAL}) {
      const NvmOptionRow* row = nullptr;
      if (niciNvmResolveOption(text.c_str(), chipBit, caller, &row) != 0) {
        fuzz::Check(row == nullptr, "a refused text left a row behind");
        continue;
      }
      fuzz::Check(row != nullptr && NamesRow(text, *row), "found a row the text does not name");
      fuzz::Check(niciNvmRowSupports(*row, chipBit), "found a row the chip bit does not support");
      fuzz::Check(caller == NVM_OPTION_CALLER_INTERNAL || (row->Flags & NVM_OPTION_FLAG_PUBLIC) != 0,
                  "the user reached an internal row");
      std::string help;
      TextFieldPrinter out(&help);
      niciNvmGetSetOptionsDetailedHelp(*row, chipBit, out);
      fuzz::Check(help.find(row->Name) != std::string::npos, "the help does not name its option");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t start = 0;
  while (start <= size) {
    size_t end = start;
    while (end < size && data[end] != '\n') ++end;
    ResolveLine(std::string(reinterpret_cast<const char*>(data + start), end - start));
    start = end + 1;
  }
  return 0;
}
