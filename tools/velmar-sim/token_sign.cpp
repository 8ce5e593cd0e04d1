// velmar-sim token-sign: plays the maker's signer for a simulated adapter, so the whole debug
// token flow can be walked without the maker's signing service.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/sim_host.h"
#include "sim/sim_store.h"
#include "sim/sim_token.h"
#include "tamsel_lib/platform/host_files.h"
#include "tools/velmar-sim/commands.h"

int TokenSignCommand(sim::SimHost& host, const std::vector<std::string>& args) {
  std::string adapter, input, output;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "-i" || args[i] == "-o") && i + 1 < args.size()) {
      std::string& target = args[i] == "-i" ? input : output;
      target = args[++i];
    } else if (adapter.empty() && args[i][0] != '-') {
      adapter = args[i];
    } else {
      return SimToolUsage("token-sign takes ADAPTER -i UNSIGNED_TOKEN -o SIGNATURE_FILE");
    }
  }
  if (adapter.empty() || input.empty() || output.empty())
    return SimToolUsage("token-sign needs ADAPTER -i UNSIGNED_TOKEN -o SIGNATURE_FILE");
  std::vector<uint8_t> token, toBeSigned, signature;
  if (!sim::ReadWholeFile(input, token)) return SimToolFail("cannot read '" + input + "'");
  if (!sim::SimTokenUnwrap(token, &toBeSigned))
    return SimToolFail("'" + input + "' is not an unsigned token (one CBOR byte string)");
  sim::SimCall call(host);
  if (!call.Ok()) return SimToolFail(call.Error());
  sim::SimAdapter* a = host.FindAdapter(adapter);
  if (!a) return SimToolFail("no adapter '" + adapter + "'");
  bool created = false;
  std::string error;
  if (!sim::SimTokenSign(*a, toBeSigned, &signature, &created, &error)) return SimToolFail(error);
  if (created) host.MarkAdapter(*a);
  if (call.End() != sim::SIM_OK) return SimToolFail(call.Error());
  if (!HostWriteOutputFile(output.c_str(), signature.data(), signature.size()))
    return SimToolFail("cannot write '" + output + "'");
  printf("Signed with %s's token key: %zu-byte signature in %s\n", adapter.c_str(), signature.size(), output.c_str());
  return 0;
}
