#pragma once
// The health checkers of `show --recommendations`: sixteen fixed checks, each reading a few
// decoded values through a HealthSource and printing what it found and what to do about it.
// The decisions and texts live here, apart from the device, so they can be run against any
// readings; the command supplies a source backed by the library.
#include <cstdint>
#include <string>
#include <vector>

#include "output/field_printer.h"
#include "tamsel_lib/hal/nic/info/nic_health.h"
#include "tamsel_lib/hal/nic/port/port_phy.h"
#include "tamsel_lib/hal/nic/port/port_stats.h"

// The checkers read the library's decoded records as they are.
using HealthPortRx = NicPortRxErrors;
using HealthPortExtRx = NicPortExtRxErrors;
using HealthPcieLink = NicPcieLink;  // speed codes 1 to 5 are 2.5 to 32 GT/s; all 0: not read
using HealthPcieErrors = NicPcieTrouble;
using HealthGenericStats = NicGenericStats;

struct HealthRecovery {
  uint32_t Counter = 0;
  uint64_t CrashTime = 0;      // 0: no crash recorded
  std::string CrashTimeText;   // date and time of CrashTime
};

// Where the checkers read. Each call returns 0 or the status of the failed query.
class HealthSource {
 public:
  virtual ~HealthSource() = default;
  virtual uint32_t PortPhy(NicPortPhyConfig* phy) = 0;
  // Current value of an NVM option of the port as text (at most 32 characters).
  virtual uint32_t OptionText(const char* option, std::string* text) = 0;
  virtual uint32_t PortRx(HealthPortRx* rx) = 0;
  virtual uint32_t PortExtRx(HealthPortExtRx* rx) = 0;
  virtual uint32_t RingDiscards(uint64_t* discards) = 0;
  virtual uint32_t FirmwareStatus(uint32_t* value) = 0;
  virtual uint32_t SyncStatus(uint32_t* word) = 0;
  virtual uint32_t ErrorRecovery(HealthRecovery* recovery) = 0;
  // TAMSEL_STATUS_NO_DEBUG_TRACE when the driver keeps no trace.
  virtual uint32_t FirmwareTrace(std::string* text) = 0;
  virtual uint32_t NonDefaultOptions(uint32_t* count) = 0;
  virtual uint32_t PcieLink(HealthPcieLink* link) = 0;
  virtual uint32_t PcieErrors(HealthPcieErrors* errors) = 0;
  // The PCIe block of this device family carries the TL credit counters.
  virtual bool TlCreditsKept() = 0;
  virtual uint32_t GenericStats(HealthGenericStats* stats) = 0;
  virtual void SleepMs(uint32_t ms) = 0;
};

// Out-of-sync bits of the firmware synchronization word.
constexpr uint32_t HEALTH_SYNC_NEEDED_MASK = 0x55E2A;

// The speed of the fastest speed class the port supports, in units of 100 Mbit/s; 0 when it
// reports none of the classes.
uint16_t healthMaxSupportedSpeed(const NicPortPhyConfig& phy);

// Runs the checkers (all, or only the PCIe ones numbered from 1) and prints their lines, a text
// report only. A firmware found not operational ends the run after its checker.
void healthRunCheckers(HealthSource& source, bool pcieOnly, bool verbose, FieldPrinter& out);

// The block of a firmware that has crashed, as checker 1, for a controller that no longer answers
// at all (nothing else can be read from it).
void healthFirmwareCrashed(FieldPrinter& out);
