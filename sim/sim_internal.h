/*
 * Declares one factory function per platform service, each taking the host by reference and giving
 * the caller sole ownership of the result under the platform's own type, so code that uses the
 * services needs no simulator class names.
 */
#pragma once
// Makers of the simulated platform services (each answers from one SimHost).
#include <memory>

#include "tamsel_lib/platform/devices.h"
#include "tamsel_lib/platform/driver.h"
#include "tamsel_lib/platform/helper_driver.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/network.h"
#include "tamsel_lib/platform/registry.h"
#include "tamsel_lib/platform/serial.h"

namespace sim {

// A forward declaration is enough, since the functions below only take references; this spares
// includers sim_host.h and the state and store headers it pulls in.
class SimHost;

std::unique_ptr<DriverManagement> MakeSimDriver(SimHost& host);
std::unique_ptr<DeviceInstallServices> MakeSimDevices(SimHost& host);
std::unique_ptr<RegistryAccess> MakeSimRegistry(SimHost& host);
std::unique_ptr<NetworkStack> MakeSimNetwork(SimHost& host);
std::unique_ptr<HelperDriver> MakeSimHelper(SimHost& host);
std::unique_ptr<SerialPorts> MakeSimSerial(SimHost& host);
std::unique_ptr<HostServices> MakeSimClockHost(SimHost& host);

}  // namespace sim
