// The health checkers' readings of a selected adapter, each one query of the library, and the
// entry of show --recommendations that runs the checkers over them.
#include "commands/show/show_recommendations.h"

#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/common/row_view.h"
#include "commands/common/device_options.h"
#include "commands/show/health_checkers.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/update/fw_runtime.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/info/nic_health.h"
#include "tamsel_lib/hal/nic/info/nic_show.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/port/port_phy.h"
#include "tamsel_lib/hal/nic/port/port_stats.h"
#include "tamsel_lib/platform/host.h"

namespace {

// Answers the checkers' questions for one adapter. An override that queries the library returns 0
// or the library's status, and a failure leaves a debug line through Traced before the checker
// sees it. The device is borrowed, so it must outlive this object.
class DeviceHealthSource : public HealthSource {
 public:
  // The handle is copied here from PtrDeviceInfo, which must therefore be set before construction.
  explicit DeviceHealthSource(NicDevice* device)
      : device_(device), handle_(device->PtrDeviceInfo->ProductHandle) {}

  uint32_t PortPhy(NicPortPhyConfig* phy) override {
    // The port is asked once; its state every time, since the link may change during the run.
    if (!havePort_) {
      // A failed lookup returns before havePort_ is set, so the PHY query never runs with an
      // unknown port and the next call asks for the port again.
      if (uint32_t status = niciStatsPortId(handle_, &port_)) return Traced("port id", status);
      havePort_ = true;
    }
    return Traced("port PHY state", nicGetPortPhyConfig(handle_, port_, phy));
  }
  uint32_t OptionText(const char* option, std::string* text) override {
    // The option's name doubles as the reading's name in the debug line.
    return Traced(option, nicNvmOptionCurrentText(device_, option, text));
  }
  uint32_t PortRx(HealthPortRx* rx) override { return Traced("port statistics", niciGetPortRxErrors(handle_, rx)); }
  uint32_t PortExtRx(HealthPortExtRx* rx) override {
    return Traced("extended port statistics", niciGetPortExtRxErrors(handle_, rx));
  }
  uint32_t RingDiscards(uint64_t* discards) override {
    return Traced("function statistics", niciRingDiscards(handle_, discards));
  }
  uint32_t FirmwareStatus(uint32_t* value) override {
    return Traced("firmware status register", niciReadFirmwareStatus(handle_, value));
  }
  uint32_t SyncStatus(uint32_t* word) override {
    return Traced("firmware health check", niciNvmHealthWord(handle_, word));
  }
  uint32_t ErrorRecovery(HealthRecovery* recovery) override {
    uint32_t status = niciReadErrorRecoveryCounter(handle_, &recovery->Counter);
    // The crash time is read only if the counter was, so status holds the first failure and one
    // trace covers both. On failure the struct may be partly filled: Counter can be new while
    // CrashTimeText is untouched.
    if (status == 0) status = niciCrashTimestamp(handle_, &recovery->CrashTime);
    if (status != 0) return Traced("error recovery counter or crash time", status);
    recovery->CrashTimeText = niciCrashTimeText(recovery->CrashTime);
    return 0;
  }
  uint32_t FirmwareTrace(std::string* text) override {
    return Traced("firmware debug trace", niciFirmwareDebugTrace(handle_, NIC_DEBUG_TRACE_ERRORS, text));
  }
  uint32_t NonDefaultOptions(uint32_t* count) override {
    return Traced("option listing", nicNvmCountNonDefaultOptions(device_, count));
  }
  uint32_t PcieLink(HealthPcieLink* link) override { return Traced("PCIe link", niciPcieLink(handle_, link)); }
  uint32_t PcieErrors(HealthPcieErrors* errors) override {
    return Traced("PCIe statistics", niciPcieTrouble(handle_, TlCreditsKept(), errors));
  }
  bool TlCreditsKept() override { return device_->DeviceFamily == DEVICE_FAMILY_ARDEN2; }
  uint32_t GenericStats(HealthGenericStats* stats) override {
    return Traced("generic statistics", niciGetGenericStats(handle_, stats));
  }
  void SleepMs(uint32_t ms) override { Host().SleepMs(ms); }

 private:
  // Hands the status back unchanged, so a reading can be wrapped in its return statement. With
  // "PCIe link" and status 5 it logs "the PCIe link could not be read (status 0x5)" and returns 5;
  // with 0 it logs nothing.
  static uint32_t Traced(const char* reading, uint32_t status) {
    if (status != 0) PrintDebug("Health checkers: the %s could not be read (status 0x%x)", reading, status);
    return status;
  }

  NicDevice* device_;
  uint32_t handle_;
  uint16_t port_ = 0;
  // Tells whether port_ has been filled in; the initial 0 in port_ is no sign of that.
  bool havePort_ = false;
};

}  // namespace

uint32_t nicShowRecommendations(NicDevice* device, bool pcieOnly, bool verbose) {
  // The checkers read what only chips from generation 5 report.
  if (device->PtrDeviceInfo->ChipGeneration < 5 || device->DeviceFamily == DEVICE_FAMILY_CALDER_PLUS) {
    PrintError("option '--recommendations' is not supported on this device.");
    return SHOW_CMD_STATUS_RECOMMENDATIONS_NOT_SUPPORTED;
  }
  // The report is for a reader: a JSON run gets nothing of it.
  if (gJsonEnabled) return 0;
  PrintLine("Checking NIC status...");
  DeviceHealthSource source(device);
  // The report follows the readings' traces, as a whole.
  std::string report;
  TextFieldPrinter out(&report);
  healthRunCheckers(source, pcieOnly, verbose, out);
  nicPrintLines(report);
  return 0;
}

uint32_t nicShowRecommendationsNotOperational(NicDevice* device) {
  if (gJsonEnabled) return 0;
  if (device->DeviceFamily == DEVICE_FAMILY_CALDER_PLUS) {
    PrintError("This command is not supported on this adapter.");
    return SHOW_CMD_STATUS_ADAPTER_UNSUPPORTED;
  }
  PrintLine("Checking NIC status...");
  std::string report;
  TextFieldPrinter out(&report);
  healthFirmwareCrashed(out);
  nicPrintLines(report);
  return 0;
}
