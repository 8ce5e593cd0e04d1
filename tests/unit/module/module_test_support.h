#pragma once
// Helpers of the module decoder tests: decode an image, the text lines and JSON of the rows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "unit/module/module_images.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "tamsel_lib/hal/nic/module/module_dump.h"
#include "tamsel_lib/hal/nic/module/module_memory.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace module_test {

// Records which areas a decoder asked for.
class CountingSource : public ModulePageSource {
 public:
  explicit CountingSource(ModulePageMap& pages) : Pages(pages) {}
  bool ReadPage(const ModulePageId& id, ModuleHalfPage& out) override {
    Asked.insert(id);
    return Pages.ReadPage(id, out);
  }
  ModulePageMap& Pages;
  std::set<ModulePageId> Asked;
};

inline ModuleRows Decode(ModulePageSource& source) {
  ModuleRows rows;
  EXPECT_EQ(0u, ModuleDecode(source, rows));
  return rows;
}

inline ModuleRows DecodeImage(const module_images::Image& img) {
  ModulePageMap pages;
  std::string error;
  EXPECT_EQ(0u, ModuleReadBinaryImage(img.Bytes, pages, error)) << error;
  return Decode(pages);
}

// The text lines, through the text printer as the command prints them.
inline std::vector<std::string> Lines(const ModuleRows& rows) {
  std::string out;
  TextFieldPrinter printer(&out);
  ModulePrintRows(rows, printer);
  return niciTextLines(out);
}

inline std::string ValueOf(const ModuleRows& rows, const std::string& label) {
  for (const ModuleRow& row : rows) {
    if (row.Label == label) return row.Value;
  }
  return "";
}

inline bool Has(const ModuleRows& rows, const std::string& label) {
  for (const ModuleRow& row : rows) {
    if (row.Label == label) return true;
  }
  return false;
}

// The rendered document of the rows under "module_info"; *info gets that object parsed.
inline std::string JsonOf(const ModuleRows& rows, nlohmann::ordered_json* info) {
  JSON_NODE root = zclJsonNewObject("root", "");
  {
    JsonFieldPrinter json(&root);
    json.Begin("module_info");
    ModulePrintRows(rows, json);
    json.End();
    EXPECT_EQ(0u, json.Status());
  }
  std::string out;
  EXPECT_EQ(0u, zclJsonRender(&root, out));
  if (info != nullptr) *info = nlohmann::ordered_json::parse(out)["module_info"];
  return out;
}

inline size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The bytes as the Linux module dump prints them in hex, offsets running on from 0.
inline std::string HexDumpText(const std::vector<uint8_t>& bytes) {
  std::string out = "Offset\t\tValues\n------\t\t------";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) niciAppendf(&out, "\n0x%04zx:\t\t", i);
    niciAppendf(&out, "%02x ", bytes[i]);
  }
  return out + "\n";
}

}  // namespace module_test
