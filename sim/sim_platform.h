#pragma once
// Installs the simulated host (state folder from VELMAR_SIM_DIR or the per-user default) as the
// platform the program runs on.
void SimInstallPlatform();
