#pragma once
// The simulated host: the state of a state folder and the platform services that answer from it.
// Several processes may work on one folder at once, as several programs use one real machine:
// every platform call that reads or changes adapter state runs as a SimCall, which holds the
// folder's lock, reloads the state when another process saved since it was loaded, and saves what
// the call changed before the lock is released. So no process loses another's update.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sim/sim_faults.h"
#include "sim/sim_mailbox.h"
#include "sim/sim_state.h"
#include "sim/sim_store.h"
#include "tamsel_lib/platform/platform.h"

namespace sim {

// Statuses of the host's own operations (not of the platform services).
inline constexpr uint32_t SIM_OK = 0;
inline constexpr uint32_t SIM_ERR_NO_HOST = 1;      // the folder holds no host
inline constexpr uint32_t SIM_ERR_BAD_STATE = 2;    // a state file cannot be read
inline constexpr uint32_t SIM_ERR_WRITE = 3;        // a state file cannot be written
inline constexpr uint32_t SIM_ERR_BAD_PRESET = 4;
inline constexpr uint32_t SIM_ERR_NOT_FOUND = 5;
inline constexpr uint32_t SIM_ERR_LOCK = 6;         // the folder's lock cannot be taken

class SimHost {
 public:
  SimHost();
  ~SimHost();
  SimHost(const SimHost&) = delete;
  SimHost& operator=(const SimHost&) = delete;

  // Loads the host of `dir`.
  uint32_t Open(const std::string& dir, std::string& error);
  // A platform call: takes the lock (nested calls share it) and brings the state up to date;
  // EndCall() saves what changed and releases the lock. Use SimCall rather than these.
  uint32_t BeginCall(std::string& error);
  uint32_t EndCall(std::string& error);
  // Writes a whole new host (state and flash images) into `dir`, replacing what was there.
  static uint32_t Write(const std::string& dir, SimHostState& state, const std::vector<SimFault>& faults,
                        std::string& error);

  const std::string& Dir() const { return dir_; }
  SimHostState& State() { return state_; }
  std::vector<SimFault>& Faults() { return faults_; }
  SimAdapter* FindAdapter(const std::string& name);
  // The management instance (WMI instance name) of a function.
  bool FindInstance(const std::string& instanceName, size_t& adapter, size_t& function);
  // The flash image, read from the folder on first use.
  std::vector<uint8_t>& Nvm(SimAdapter& a);

  // Changes to be written by SaveDirty().
  void MarkAdapter(const SimAdapter& a);
  // Moves on whenever adapter state may have changed (for services that cache views of it).
  uint64_t Changes() const { return changes_; }
  // The whole flash image changed, or only these bytes of it (saved in place: see WriteRangesInPlace).
  void MarkNvm(const SimAdapter& a);
  void MarkNvm(const SimAdapter& a, size_t offset, size_t length);
  // Bytes outside every item's data that the journaled directory will name (see ByteRange::Fresh).
  void MarkNvmFresh(const SimAdapter& a, size_t offset, size_t length);
  void MarkFaults() { faultsDirty_ = true; }
  void MarkSettings() { settingsDirty_ = true; }
  // Everything, e.g. after a test changed the state directly.
  void MarkAll();
  uint32_t SaveDirty();

  // Counts a firmware or driver event against the faults; the fault that fires, or nullptr.
  const SimFault* CheckFault(const SimAdapter& a, uint32_t requestType, const std::string& method);
  // Request log line (when the log is on): the request exactly as the program sent it, then the
  // data of each host-to-device buffer:
  //   <adapter> fn=<i> via=<method> type=0x<type> len=<n> req=<hex>[ dma=<hex>]...
  void LogRequest(const SimAdapter& a, size_t function, const char* via, std::span<const uint8_t> request,
                  const std::vector<std::span<const uint8_t>>& hostData = {});

  // Virtual clock: every driver call costs a little time; sleeps advance it at once.
  void ChargeCall();
  uint64_t VirtualMicros() const { return virtualUs_.load(); }
  void AdvanceMicros(uint64_t us) { virtualUs_ += us; }

  // Runtime state of an adapter's register mailbox (sim_mailbox.cpp), made on first use; it
  // lasts for this run and is never saved.
  SimMailbox& Mailbox(const SimAdapter& a);

  // The platform services of this host.
  PlatformServices Services();
  // A replacement for Host() whose time is the virtual clock (other services are Linux's).
  HostServices& ClockHost();

 private:
  uint32_t Load(std::string& error);
  void MarkNvmRange(const SimAdapter& a, const ByteRange& range);

  std::string dir_;
  std::unique_ptr<StateLock> lock_;
  uint64_t loadedStamp_ = 0;  // the folder's stamp the loaded state belongs to
  int callDepth_ = 0;
  SimHostState state_;
  std::vector<SimFault> faults_;
  std::vector<bool> adapterDirty_, nvmDirty_;
  std::vector<std::vector<ByteRange>> nvmRanges_;  // per adapter, when not the whole image is dirty
  bool faultsDirty_ = false, settingsDirty_ = false;
  uint64_t changes_ = 0;
  std::atomic<uint64_t> virtualUs_{0};
  std::map<std::string, std::unique_ptr<SimMailbox, void (*)(SimMailbox*)>> mailboxes_;
  struct ServiceSet;
  std::unique_ptr<ServiceSet> services_;
};

// One platform call on the host (see above). End() returns SIM_OK or why the state could not be
// brought up to date or saved; the call must then fail.
class SimCall {
 public:
  explicit SimCall(SimHost& host) : host_(host) { status_ = host_.BeginCall(error_); }
  ~SimCall() { End(); }
  SimCall(const SimCall&) = delete;
  SimCall& operator=(const SimCall&) = delete;
  bool Ok() const { return status_ == SIM_OK; }
  const std::string& Error() const { return error_; }
  uint32_t End() {
    if (ended_) return status_;
    ended_ = true;
    uint32_t saved = begun() ? host_.EndCall(error_) : SIM_OK;
    if (status_ == SIM_OK) status_ = saved;
    return status_;
  }

 private:
  bool begun() const { return status_ != SIM_ERR_LOCK; }
  SimHost& host_;
  uint32_t status_ = SIM_OK;
  std::string error_;
  bool ended_ = false;
};

// Whether the adapter's firmware runs: its status register (BAR0 0x520 from generation 5, chip
// register 0x3100008 before) reads 0x8000. Firmware that does not run answers no request.
bool SimFirmwareRunning(const SimAdapter& a);
// That status register.
uint32_t& SimFirmwareStatusRegister(SimAdapter& a);

// PCI configuration dword of a function, made from the adapter's identity.
uint32_t SimPciConfigRead(const SimAdapter& a, const SimFunction& f, uint32_t offset);
// "PCI\VEN_vvvv&DEV_dddd&SUBSYS_ssssuuuu&REV_rr\<suffix>"
std::string SimInstanceId(const SimAdapter& a, const SimFunction& f);

// Default state folder: VELMAR_SIM_DIR, else "$HOME/.velmar-sim".
std::string SimDefaultDir();

}  // namespace sim
