// Program entry: installs the platform, then runs the front end. On Windows the real backend
// serves the program unless the simulated host is asked for (VELMAR_PLATFORM=sim); a test build
// defaults to the simulated host. Elsewhere the simulated host is the only platform.
#include <string>

#include "cli/zcl_main.h"
#include "tamsel_lib/platform/host.h"
#include "sim/sim_platform.h"
#ifdef _WIN32
#include "tamsel_lib/platform/windows/windows_platform.h"
#endif

namespace {

bool UseSimulatedHost() {
#ifdef _WIN32
  std::string choice;
  if (Host().GetEnvironment("VELMAR_PLATFORM", choice) && !choice.empty()) return choice == "sim";
#ifdef VELMAR_DEFAULT_SIM
  return true;
#else
  return false;
#endif
#else
  return true;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (UseSimulatedHost()) {
    SimInstallPlatform();
  } else {
#ifdef _WIN32
    WindowsInstallPlatform();
#endif
  }
  return zclMain(argc, argv);
}
