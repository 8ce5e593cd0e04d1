// Module memory dumps (hex text or binary image) read into pages, then every decoder over the
// pages, printed as text and JSON; the same bytes also as the CMIS command replies. A dump that
// reads must decode without touching memory outside its pages, and the text view must have one
// line per row.
#include <string>
#include <vector>

#include "common/fuzz_support.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "tamsel_lib/hal/nic/module/module_dump.h"
#include "tamsel_lib/hal/nic/module/module_memory.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

void PrintBoth(const ModuleRows& rows) {
  std::string text;
  TextFieldPrinter textPrinter(&text);
  ModulePrintRows(rows, textPrinter);
  fuzz::Check(niciTextLines(text).size() == rows.size(), "module rows and text lines differ in number");
  JSON_NODE root = zclJsonNewObject("root", "");
  {
    JsonFieldPrinter json(&root);
    json.Begin("module_info");
    ModulePrintRows(rows, json);
  }
  std::string out;
  zclJsonRender(&root, out);
  zclJsonFree(&root);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact-size copy so a read one byte past the input is caught.
  std::vector<uint8_t> input(data, data + size);
  ModulePageMap pages;
  std::string error;
  if (ModuleReadDump(input, pages, error) == 0) {
    fuzz::Check(error.empty(), "a dump that reads left an error text");
    ModuleRows rows;
    ModuleDecode(pages, rows);
    PrintBoth(rows);
    // Every decoder over the same pages, whatever the identifier says.
    for (auto decode : {ModuleDecodeSff8472, ModuleDecodeSff8636, ModuleDecodeCmis}) {
      ModuleRows forced;
      decode(pages, forced);
      PrintBoth(forced);
    }
  } else {
    fuzz::Check(!error.empty(), "a refused dump has no reason");
    fuzz::Check(pages.Empty(), "a refused dump left pages behind");
  }
  ModuleRows histogram;
  ModuleCdbHistogramSupported(input);
  ModuleDecodeThermalHistogram(input, histogram);
  PrintBoth(histogram);
  return 0;
}
