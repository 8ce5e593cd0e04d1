#include "sim/sim_platform.h"

void SimInstallPlatform() {}
