#pragma once
// Installs the simulated host (state folder from VELMAR_SIM_DIR or the per-user default
// "~/.velmar-sim", created with the default preset on first use) as the platform the program
// runs on, and its virtual clock as the host's time when the host has it turned on. When the
// folder cannot be loaded the platform stays empty (and a line on standard error says why).
void SimInstallPlatform();
