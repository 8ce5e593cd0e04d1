// The display path of a module dump (cable --module_info --show --from-file): a 640-byte QSFP28
// image (lower memory and pages 00h-03h) read from its file, taken into a page map, decoded and
// printed as text rows into memory, beside a plain read of the same file. Counters: dumps per
// second of each; their ratio is what the decode and the rows cost over reading the file.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "output/field_printer.h"
#include "tamsel_lib/hal/nic/module/module_dump.h"
#include "tamsel_lib/hal/nic/module/module_memory.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_paths.h"
#include "unit/module/module_images.h"

namespace {

struct DumpFile {
  std::string Folder, Path;
  bool Ok = false;
  DumpFile() {
    const std::vector<uint8_t> image = module_images::Sff8636Image().Bytes;
    Folder = Host().MakeTempDirectory("module-decode");
    if (image.size() != 640 || Folder.empty()) return;
    Path = Folder + "/qsfp28.bin";
    Ok = HostWriteOutputFile(Path.c_str(), image.data(), image.size());
  }
  ~DumpFile() {
    if (!Path.empty()) HostRemoveFile(Path.c_str());
    if (!Folder.empty()) HostRemoveFolder(Folder.c_str());
  }
};

void BM_ModuleDecodeOfTheDump(benchmark::State& state) {
  DumpFile f;
  if (!f.Ok) {
    state.SkipWithError("dump file not written");
    return;
  }
  size_t lines = 0;
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    ModulePageMap pages;
    std::string error, text;
    ModuleRows rows;
    if (HostReadInputFile(f.Path.c_str(), MODULE_DUMP_MAX_TEXT, &bytes) != HostFileError::None ||
        ModuleReadDump(bytes, pages, error) != 0 || ModuleDecode(pages, rows) != 0) {
      state.SkipWithError("dump not decoded");
      break;
    }
    TextFieldPrinter printer(&text);
    ModulePrintRows(rows, printer);
    lines = rows.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["rows"] = double(lines);
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_ModuleDecodeOfTheDump)->Unit(benchmark::kMicrosecond);

void BM_PlainReadOfTheDump(benchmark::State& state) {
  DumpFile f;
  if (!f.Ok) {
    state.SkipWithError("dump file not written");
    return;
  }
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    if (HostReadInputFile(f.Path.c_str(), MODULE_DUMP_MAX_TEXT, &bytes) != HostFileError::None) {
      state.SkipWithError("dump not read");
      break;
    }
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PlainReadOfTheDump)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
