#include "tamsel_lib/hal/nic/module/module_fields.h"
void ModuleDecodeSff8636(ModulePageSource&, ModuleRows&) {}
