// The simulated host's state files: "key=value" text, the adapter and host settings read from
// it with the check of impossible state, and the fault list. What is read must write back to text that reads to the same state.
#include <string>
#include <vector>

#include "common/fuzz_support.h"
#include "sim/sim_faults.h"
#include "sim/sim_state.h"

namespace {

// A kv that AdapterFromKeyValues refuses ends the test quietly; once it is accepted, each later
// step has to succeed. The input itself is not compared, only the first written form with the
// second, so a key the reader drops or rewrites is no failure as long as writing has settled after
// one pass.
void AdapterRoundTrip(const sim::KeyValues& kv) {
  sim::SimAdapter adapter;
  std::string error;
  if (!sim::AdapterFromKeyValues(kv, adapter, error)) return;
  sim::SimHostState state;
  state.Adapters.push_back(adapter);
  // The result is not looked at: this only runs the check over whatever adapter was read. The host
  // state holds its own copy, so the adapter written below is the one that was read.
  sim::CheckHostState(state, error);
  sim::KeyValues written;
  sim::AdapterToKeyValues(adapter, written);
  sim::KeyValues reread;
  fuzz::Check(sim::ParseKeyValues(sim::FormatKeyValues(written), reread), "a written adapter state does not parse");
  sim::SimAdapter again;
  fuzz::Check(sim::AdapterFromKeyValues(reread, again, error), "a written adapter state is refused");
  sim::KeyValues rewritten;
  sim::AdapterToKeyValues(again, rewritten);
  fuzz::Check(rewritten == written, "an adapter state changed on its way through a file");
}

void SettingsRoundTrip(const sim::KeyValues& kv) {
  sim::SimHostSettings settings;
  std::vector<std::string> names;
  std::string error;
  if (!sim::SettingsFromKeyValues(kv, settings, names, error)) return;
  sim::KeyValues written;
  sim::SettingsToKeyValues(settings, names, written);
  sim::KeyValues reread;
  fuzz::Check(sim::ParseKeyValues(sim::FormatKeyValues(written), reread), "written host settings do not parse");
  sim::SimHostSettings again;
  std::vector<std::string> namesAgain;
  fuzz::Check(sim::SettingsFromKeyValues(reread, again, namesAgain, error), "written host settings are refused");
  fuzz::Check(namesAgain == names, "the adapter list changed on its way through a file");
}

// The lists are compared through their written text, which needs no equality on SimFault.
void FaultsRoundTrip(const std::string& text) {
  std::vector<sim::SimFault> faults;
  std::string error;
  if (!sim::ParseFaults(text, faults, error)) return;
  const std::string written = sim::FormatFaults(faults);
  std::vector<sim::SimFault> again;
  fuzz::Check(sim::ParseFaults(written, again, error), "a written fault list is refused");
  fuzz::Check(sim::FormatFaults(again) == written, "a fault changed on its way through a file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sim::KeyValues kv;
  if (sim::ParseKeyValues(text, kv)) {
    AdapterRoundTrip(kv);
    SettingsRoundTrip(kv);
  }
  // Runs on every input, as text that is no key=value file may still be a fault list.
  FaultsRoundTrip(text);
  return 0;
}
