#include "tamsel_lib/hal/nic/module/module_fields.h"
void ModuleDecodeCmis(ModulePageSource&, ModuleRows&) {}
bool ModuleCdbHistogramSupported(std::span<const uint8_t>) { return false; }
bool ModuleDecodeThermalHistogram(std::span<const uint8_t>, ModuleRows&) { return false; }
