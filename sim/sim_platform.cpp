/*
 * Creates the simulated host's state if there is none, opens it, then hands its services and, if
 * enabled, its clock to the program.
 */
#include "sim/sim_platform.h"

#include <cstdio>

#include "sim/sim_host.h"
#include "sim/sim_presets.h"
#include "sim/sim_store.h"

void SimInstallPlatform() {
  // Lives until the process ends: the installed services point into it.
  static sim::SimHost* host = new sim::SimHost;
  std::string dir = sim::SimDefaultDir();
  std::string error;
  // The preset is written only when host.state is missing, so existing state is kept even if
  // opening it fails.
  if (!sim::FileExists(dir + "/host.state") && sim::CreateHostFromPreset(dir, "default", error) != sim::SIM_OK) {
    fprintf(stderr, "velmar: cannot create the simulated host in %s: %s\n", dir.c_str(), error.c_str());
    return;
  }
  if (host->Open(dir, error) != sim::SIM_OK) {
    fprintf(stderr, "velmar: cannot load the simulated host: %s\n", error.c_str());
    return;
  }
  SetPlatform(host->Services());
  if (host->State().Settings.VirtualClock) SetHost(&host->ClockHost());
}
