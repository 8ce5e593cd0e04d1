// Module records from outside: the firmware's module statistics record (rendered into display
// lines at every fill length) and a module dump file loaded into a simulated port. The areas of a
// parsed dump, written as hex text with page headers, must parse back to the same areas.
#include <string>
#include <vector>

#include "common/fuzz_support.h"
#include "sim/sim_modules.h"
#include "tamsel_lib/hal/nic/module/module_diag_stats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<uint8_t> rest(data + 1, data + size);
  if (data[0] & 1) {
    std::vector<std::string> lines;
    niciModuleDiagStatsLines(rest, static_cast<uint32_t>(rest.size()), &lines);
    niciModuleDiagStatsLines(rest, ModuleDiagRecord::SIZE, &lines);
    return 0;
  }
  sim::ModuleAreas areas;
  std::string error;
  if (!sim::ParseModuleDump(rest, areas, error)) return 0;
  sim::SimAdapter adapter;
  adapter.Ports().Set(0, sim::PORT_MODULE_STATUS, 0);
  sim::LoadModuleDump(adapter, 0, rest, error);
  const std::string text = sim::ModuleDumpText(areas);
  sim::ModuleAreas again;
  fuzz::Check(sim::ParseModuleDump(std::vector<uint8_t>(text.begin(), text.end()), again, error) && again == areas,
              "a dump written as hex text parses back to the same areas");
  return 0;
}
