// Program entry: installs the simulated host as the platform, then runs the front end.
#include "cli/zcl_main.h"
#include "sim/sim_platform.h"

int main(int argc, char** argv) {
  SimInstallPlatform();
  return zclMain(argc, argv);
}
