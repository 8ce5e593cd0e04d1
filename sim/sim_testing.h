#pragma once
// Test support: a simulated host made from a preset in a folder and installed in-process as the
// platform (and, when asked, its virtual clock as the host's time).
//
//   sim::SimTestHost host("default");          // fresh temp folder, installed
//   ASSERT_TRUE(host.Ok()) << host.Error();
//   host.AddFault("adapter=adapter0 request=0xfff1 when=nth n=1 action=fw_error error_code=2 cmd_err=1");
//   host.EnableRequestLog(true);
//   ... run library code against Platform() ...
//   auto log = host.RequestLog();               // what the firmware received
//   host.Adapter("adapter1")->HealthWord = 0x2; host.Save();   // tweak the state
//
// The destructor restores the previous platform and host and removes the temp folder it made.
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_host.h"

namespace sim {

struct SimLoggedRequest {
  std::string Adapter;
  size_t Function = 0;
  std::string Via;      // driver method that carried it, e.g. "QrixPtVb", "GetNvmOpt"
  uint16_t Type = 0;
  std::vector<uint8_t> Bytes;
  std::vector<std::vector<uint8_t>> HostData;  // data of each host-to-device buffer, in order
};
bool ParseRequestLogLine(const std::string& line, SimLoggedRequest& out);

class SimTestHost {
 public:
  // `preset`: any name of PresetNames() or DiscoveryPresetNames().
  // `dir` empty: a new temp folder, removed again by the destructor.
  explicit SimTestHost(const std::string& preset = "default", const std::string& dir = "");
  ~SimTestHost();
  SimTestHost(const SimTestHost&) = delete;
  SimTestHost& operator=(const SimTestHost&) = delete;

  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }
  const std::string& Dir() const { return dir_; }
  SimHost& Host() { return *host_; }

  std::vector<std::string> AdapterNames();
  SimAdapter* Adapter(const std::string& name);
  // Management instance names of an adapter's functions (every function when empty).
  std::vector<std::string> InstanceNames(const std::string& adapter = "");

  bool AddFault(const std::string& line);  // faults.state syntax; saved at once
  void ClearFaults();
  void EnableRequestLog(bool on);
  std::vector<SimLoggedRequest> RequestLog();
  void ClearRequestLog();
  // Turns the virtual clock on or off and (un)installs it as Host().
  void UseVirtualClock(bool on);

  // Writes state changed directly through Adapter()/Host().State(); call it before using the
  // platform services again, as they may cache views of the state.
  bool Save();
  // Drops the loaded state and reads the folder again, as a new run of the program would. Call it
  // after running the program's binary against Dir(): only changed files are written back, but
  // what this process holds is stale until then.
  bool Reload();

 private:
  std::unique_ptr<SimHost> host_;
  std::string dir_;
  bool ownDir_ = false;
  bool ok_ = false;
  std::string error_;
  PlatformServices previous_;
  bool clockInstalled_ = false;
};

}  // namespace sim
