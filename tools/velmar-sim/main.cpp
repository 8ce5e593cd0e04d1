// velmar-sim: creates, inspects and fault-injects simulated hosts.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/firmware/recovery/boot_rom.h"
#include "sim/nvm_image.h"
#include "sim/presets_discovery.h"
#include "sim/sim_host.h"
#include "sim/sim_modules.h"
#include "sim/sim_package.h"
#include "sim/sim_presets.h"
#include "sim/sim_store.h"
#include "tamsel_lib/platform/host_files.h"
#include "tools/velmar-sim/commands.h"

namespace {

const char* kHelp =
    "Usage: velmar-sim [--dir DIR] COMMAND [ARGS]\n"
    "\n"
    "Creates and inspects the simulated host that velmar runs against. The state folder is DIR,\n"
    "else $VELMAR_SIM_DIR, else ~/.velmar-sim.\n"
    "\n"
    "Commands:\n"
    "  create [--preset NAME]   make a new host from a preset (default: \"default\"), replacing the\n"
    "                           folder's host, its faults and its request log\n"
    "  presets                  list the presets\n"
    "  list                     list the adapters: name, device id, generation, family, functions,\n"
    "                           health, model\n"
    "  show ADAPTER             show one adapter: identity, firmware, functions, ports, registers,\n"
    "                           options and NVM directory\n"
    "  set ADAPTER KEY=VALUE... change fields of an adapter's state as written in its .state file,\n"
    "                           e.g. set adapter1 health_word=0x2 bar0.0x00000520=0x0\n"
    "                           or set adapter0 table.port.1.media=0x4 bytes.fw.0x00c1=0a0b...\n"
    "                           (an empty value removes an opt.*, bar0.*, reg.*, table.* or\n"
    "                           bytes.* key; bytes fw.0x<type>[.fn<i>] answer that request);\n"
    "                           set host device_services=0 changes the host settings\n"
    "  fault add WORDS...       add a fault, e.g.\n"
    "                             fault add adapter=adapter0 request=0xfff1 when=nth n=2 \\\n"
    "                                       action=fw_error error_code=2 cmd_err=1\n"
    "                           keys: adapter=NAME|*  request=TYPE | method=NAME\n"
    "                                 when=nth|every|from  n=N\n"
    "                                 action=fw_error (error_code, cmd_err, opaque0, opaque1)\n"
    "                                        transport (status) | missing | empty | short (length)\n"
    "                                        resp_offset | resp_offset_low | dma_range\n"
    "                                        opaque (opaque0, opaque1; register reads return opaque0)\n"
    "                                        crash (opaque0: the request is answered, then the\n"
    "                                        firmware stops with its status register at opaque0)\n"
    "  fault list               list the faults with their seen counters\n"
    "  fault clear              remove every fault\n"
    "  log on|off               record every firmware request in requests.log\n"
    "  log show                 print the request log\n"
    "  log clear                empty the request log\n"
    "  package ADAPTER -o FILE [--version X.Y.Z.W] [--size BYTES] [--corrupt crc|manifest|header]\n"
    "          [--pldm] [--livepatch X.Y.Z.W]\n"
    "                           write a firmware package for that adapter: its device and subsystem\n"
    "                           IDs, version (default: its firmware with the build number + 1) and\n"
    "                           images; --size grows the main image, --corrupt damages one part,\n"
    "                           --pldm wraps it in a PLDM firmware update header, --livepatch adds\n"
    "                           a live patch of that version per firmware target\n"
    "  fastboot-image ADAPTER [-o FILE] [--corrupt header|count|entry|short|crid]\n"
    "                           write the fastboot image the adapter's boot ROM accepts (its\n"
    "                           generation and CRID); without -o into the current folder under\n"
    "                           the name velmar looks for. An adapter whose firmware does not\n"
    "                           start: set adapter1 bar0.0x00000520=0xdeaddead (generations 5\n"
    "                           and 6) or set adapter2 reg.0x03100008=0xdeaddead (older ones)\n"
    "  clock on|off             virtual clock: sleeps advance time at once, calls cost 50 us\n"
    "  module ADAPTER PORT --load FILE\n"
    "                           put a module dump into the port's cage: the hex text of a Linux\n"
    "                           module dump (\"0x0000:  18 50 ...\" rows) or a binary image (lower\n"
    "                           memory, then upper pages 00h, 01h, ... in order; SFP: 0xA0 bytes\n"
    "                           0-255, then 0xA2 bytes 0-255)\n"
    "  module ADAPTER PORT --remove\n"
    "                           empty the port's cage\n"
    "  token-sign ADAPTER -i UNSIGNED_TOKEN -o SIGNATURE_FILE\n"
    "                           sign an unsigned debug token (from velmar debug --token --generate)\n"
    "                           with the adapter's token key, as the maker's signer would\n"
    "  --help, -h               this text\n";

int Fail(const std::string& message) { return SimToolFail(message); }
int Usage(const std::string& message) { return SimToolUsage(message); }

bool Load(sim::SimHost& host, const std::string& dir, std::string& error) {
  return host.Open(dir, error) == sim::SIM_OK;
}

// Codes 4 and 5 share one name, so the printed name alone does not tell them apart; show prints
// the code beside it. An unlisted code gives "?", which keeps the columns of list filled.
const char* FamilyName(uint32_t code) {
  switch (code) {
    case 4:
    case 5: return "CALDER+";
    case 6: return "BELMOT";
    case 8: return "ARDEN";
    case 10: return "ARDEN2";
    default: return "?";
  }
}

// The status register is looked at first and the health word only matters when that register is
// exactly 0x8000. With the register at 0x8000, a health word of 0x2 gives 0x2 & 0x1E2A = 0x2 and
// so "degraded", while 0x1 gives 0 and so "healthy".
const char* HealthText(const sim::SimAdapter& a) {
  // Generation 5 and later keep the status in Bar0 at 0x520, earlier ones in Regs at 0x3100008. An
  // absent register counts as 0, so removing the key with set has the same effect here as setting
  // it to 0: "not-operational".
  uint32_t fw = a.Generation >= 5 ? (a.Bar0.count(0x520) ? a.Bar0.at(0x520) : 0)
                                  : (a.Regs.count(0x3100008) ? a.Regs.at(0x3100008) : 0);
  if (fw != 0x8000) return "not-operational";
  return (a.HealthWord & 0x1E2A) ? "degraded" : "healthy";
}

// Reads exactly six bytes from m, which must point at that many. The text is 17 characters and a
// terminator, so it fits the buffer.
std::string Mac(const uint8_t* m) {
  char b[32];
  snprintf(b, sizeof b, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
  return b;
}

int List(sim::SimHost& host) {
  // The header and the row format below use the same widths, so a column must be changed in both.
  // A 16-bit device id printed as 0x%04x takes exactly the six places of DEVID.
  printf("%-10s %-6s %-3s %-8s %-4s %-16s %s\n", "ADAPTER", "DEVID", "GEN", "FAMILY", "FNS", "HEALTH", "MODEL");
  for (const auto& a : host.State().Adapters)
    printf("%-10s 0x%04x %-3u %-8s %-4zu %-16s %s\n", a.Name.c_str(), a.DeviceId, a.Generation, FamilyName(a.FamilyCode),
           a.Functions.size(), HealthText(a), a.Model.c_str());
  return 0;
}

int Show(sim::SimHost& host, const std::string& name) {
  sim::SimAdapter* a = host.FindAdapter(name);
  if (!a) return Fail("no adapter '" + name + "'");
  printf("adapter          %s\n", a->Name.c_str());
  printf("model            %s\n", a->Model.c_str());
  printf("ids              vendor 0x%04x device 0x%04x subsystem 0x%04x:0x%04x rev 0x%02x\n", a->VendorId, a->DeviceId,
         a->SubsysVendorId, a->SubsysId, a->Revision);
  printf("generation       %u (family code %u, %s)\n", a->Generation, a->FamilyCode, FamilyName(a->FamilyCode));
  printf("serial number    %s\n", a->SerialNumber.c_str());
  printf("base MAC         %s\n", Mac(a->BaseMac).c_str());
  printf("firmware         %u.%u.%u.%u (package %s, interface %u.%u.%u)\n", a->FwVersion[0], a->FwVersion[1],
         a->FwVersion[2], a->FwVersion[3], a->PackageVersion.c_str(), a->InterfaceVersion[0], a->InterfaceVersion[1],
         a->InterfaceVersion[2]);
  printf("dev_caps_cfg     0x%08x\n", a->DevCapsCfg);
  printf("health           %s (health word 0x%x)\n", HealthText(*a), a->HealthWord);
  printf("nvm              %u bytes, %u flushes%s\n", a->NvramSize, a->FlushCount,
         a->FlushPending ? ", changes pending" : "");
  for (size_t i = 0; i < a->Functions.size(); ++i) {
    const auto& f = a->Functions[i];
    printf("function %-2zu      %04x:%02x:%02x.%x port %u fid %u mac %s%s%s \"%s\"\n", i, f.Segment, f.Bus, f.Device,
           f.Function, f.Port, f.FunctionId, Mac(f.Mac).c_str(), f.Enabled ? "" : " disabled",
           f.DriverLoaded ? "" : " no-driver", f.InstanceName.c_str());
  }
  // Tables have no fixed columns, so each row prints its own column names beside the values, one
  // line per row with the row's index in front. That index is the one used in keys such as
  // table.port.1.media.
  for (const auto& [name, table] : a->Tables)
    for (size_t i = 0; i < table.Rows.size(); ++i) {
      printf("%-4s %-2zu         ", name.c_str(), i);
      for (const auto& [column, v] : table.Rows[i]) printf(" %s %llu", column.c_str(), (unsigned long long)v);
      printf("\n");
    }
  for (const auto& [key, bytes] : a->Bytes) printf("bytes %-10s %zu bytes\n", key.c_str(), bytes.size());
  for (const auto& [off, v] : a->Bar0) printf("bar0 0x%08x  0x%08x\n", off, v);
  for (const auto& [off, v] : a->Regs) printf("reg  0x%08x  0x%08x\n", off, v);
  printf("options          %zu stored\n", a->Options.size());
  for (const auto& m : a->MissingMethods) printf("missing method   %s\n", m.c_str());
  // The image is asked from the host and not read from the adapter's Nvm field, which has an
  // NvmLoaded flag beside it.
  const auto& nvm = host.Nvm(*a);
  uint32_t count = 0, len = 0;
  // An unreadable directory is reported as part of the adapter's state and still ends with status
  // 0, since everything above has already been printed.
  if (sim::NvmDirectoryInfo(nvm, count, len) != sim::NvmResult::Ok) {
    printf("nvm directory    unreadable\n");
    return 0;
  }
  printf("nvm directory    %u entries of %u bytes\n", count, len);
  printf("  %-3s %-5s %-4s %-4s %-4s %-10s %-10s %-10s %s\n", "IDX", "TYPE", "ORD", "EXT", "ATTR", "OFFSET", "ITEMLEN",
         "DATALEN", "CRC");
  for (uint32_t i = 0; i < count; ++i) {
    sim::NvmEntry e;
    sim::NvmGetEntry(nvm, i, e);
    printf("  %-3u %-5u %-4u %-4u 0x%02x 0x%08x 0x%08x 0x%08x 0x%08x\n", i, e.Type, e.Ordinal, e.Extension, e.Attribute,
           e.Offset, e.ItemLength, e.DataLength, e.CheckSum);
  }
  return 0;
}

// Applies KEY=VALUE words to a key-value view; empty values remove the map-like keys.
bool ApplyWords(const std::vector<std::string>& words, sim::KeyValues& kv, std::string& error) {
  for (const auto& w : words) {
    // Only the first '=' splits the word, so a value may contain more of them: opt.a=b=c sets
    // opt.a to b=c. A word that starts with '=' has no key and is refused.
    size_t eq = w.find('=');
    if (eq == std::string::npos || eq == 0) {
      error = "expected KEY=VALUE: " + w;
      return false;
    }
    std::string k = w.substr(0, eq), v = w.substr(eq + 1);
    bool mapKey = false;
    // rfind with position 0 can only match at the start, which makes it a prefix test.
    for (const char* prefix : {"opt.", "bar0.", "reg.", "table.", "bytes."}) mapKey = mapKey || k.rfind(prefix, 0) == 0;
    // Keys outside the map-like groups must already be in kv, so a misspelled field is refused
    // instead of being added. The name and the adapter list are refused even though they exist.
    // The words change only the caller's key-value copy, so an error in a later word leaves the
    // host's state as it was.
    if (k == "name" || k == "adapters" || (!mapKey && !kv.count(k))) {
      error = "cannot set '" + k + "'";
      return false;
    }
    // An empty value for a fixed field is stored as empty text and left for the conversion back
    // from key-values to judge. Words apply from left to right, so the last one wins when a key is
    // repeated.
    if (mapKey && v.empty()) kv.erase(k);
    else kv[k] = v;
  }
  return true;
}

// Writes FILE whole through a temporary in the same folder, so a failure leaves no partial file.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  HostOutputFile out;
  if (HostWriteOutputFile(path.c_str(), bytes.data(), bytes.size(), &out)) return true;
  error = HostFileErrorText(out);
  return false;
}

int FastbootImageCommand(sim::SimHost& host, const std::vector<std::string>& args) {
  std::string adapter, file, corrupt, error;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "-o" || a == "--corrupt") && i + 1 >= args.size()) return Usage(a + " needs a value");
    if (a == "-o") file = args[++i];
    else if (a == "--corrupt") corrupt = args[++i];
    else if (adapter.empty() && !a.empty() && a[0] != '-') adapter = a;
    else return Usage("fastboot-image does not take '" + a + "'");
  }
  if (adapter.empty()) return Usage("fastboot-image needs an adapter");
  const sim::SimAdapter* found = host.FindAdapter(adapter);
  if (!found) return Usage("no adapter '" + adapter + "'");
  std::vector<uint8_t> bytes;
  std::string name;
  if (!sim::SimBuildFastbootImage(*found, corrupt, bytes, name, error)) return Usage(error);
  if (file.empty()) file = name;
  if (!WriteWhole(file, bytes, error)) return Fail(error);
  printf("Wrote %s (%zu bytes) for %s\n", file.c_str(), bytes.size(), adapter.c_str());
  return 0;
}

// Options and the adapter name may come in any order, and a repeated option keeps its last value.
// The package is built completely in memory before WriteWhole runs, so a build that fails leaves
// an existing FILE untouched.
int PackageCommand(sim::SimHost& host, const std::vector<std::string>& args) {
  std::string adapter, file, error;
  sim::PkgBuildOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool valued = a == "-o" || a == "--version" || a == "--size" || a == "--corrupt" || a == "--livepatch";
    // Checked once here so that each args[++i] below stays inside the vector.
    if (valued && i + 1 >= args.size()) return Usage(a + " needs a value");
    if (a == "-o") {
      file = args[++i];
    } else if (a == "--version") {
      o.Version = args[++i];
    } else if (a == "--size") {
      char* end = nullptr;
      // strtoull reports overflow only through errno and does not clear it on success, so an older
      // value would look like a failure.
      errno = 0;
      // Base 0 lets the prefix choose the base: 4096 and 0x1000 give the same size, and 010 means
      // 8.
      o.Size = strtoull(args[++i].c_str(), &end, 0);
      if (errno != 0 || end == args[i].c_str() || *end != 0) return Usage("--size needs a number of bytes");
    } else if (a == "--corrupt") {
      const std::string& k = args[++i];
      if (k == "crc") o.Corrupt = sim::PkgCorruption::Crc;
      else if (k == "manifest") o.Corrupt = sim::PkgCorruption::Manifest;
      else if (k == "header") o.Corrupt = sim::PkgCorruption::Header;
      else return Usage("--corrupt takes crc, manifest or header");
    } else if (a == "--pldm") {
      o.Pldm = true;
    } else if (a == "--livepatch") {
      o.LivePatch = args[++i];
    } else if (adapter.empty() && a[0] != '-') {
      adapter = a;
    } else {
      return Usage("package does not take '" + a + "'");
    }
  }
  if (adapter.empty() || file.empty()) return Usage("package needs an adapter and -o FILE");
  // The name is looked up after all words are parsed, so a wrong option is reported before an
  // unknown adapter.
  const sim::SimAdapter* found = host.FindAdapter(adapter);
  if (!found) return Usage("no adapter '" + adapter + "'");
  std::vector<uint8_t> bytes;
  if (!sim::PkgBuildForAdapter(*found, o, bytes, error)) return Usage(error);
  if (!WriteWhole(file, bytes, error)) return Fail(error);
  printf("Wrote %s (%zu bytes) for %s\n", file.c_str(), bytes.size(), adapter.c_str());
  return 0;
}

// Mutating commands run as one call on the host: the lock is held from the (re)load through the
// save, so a change made by another process at the same time is neither lost nor overwritten.
int SetCommand(sim::SimHost& host, const std::vector<std::string>& args) {
  if (args.size() < 2) return Usage("set needs an adapter (or host) and KEY=VALUE words");
  std::vector<std::string> words(args.begin() + 1, args.end());
  std::string error;
  sim::SimCall call(host);
  if (!call.Ok()) return Fail(call.Error());
  if (args[0] == "host") {
    std::vector<std::string> names;
    // The adapter names are part of the settings' key-value form and have to be supplied for the
    // conversion. newNames only receives them back; it is not used, as ApplyWords refuses the
    // adapters key.
    for (const auto& a : host.State().Adapters) names.push_back(a.Name);
    sim::KeyValues kv;
    sim::SettingsToKeyValues(host.State().Settings, names, kv);
    sim::SimHostSettings s;
    std::vector<std::string> newNames;
    if (!ApplyWords(words, kv, error) || !sim::SettingsFromKeyValues(kv, s, newNames, error)) return Usage(error);
    // Replaced only after both the words and the conversion have succeeded, so a refused value
    // leaves the settings unchanged.
    host.State().Settings = s;
    host.MarkSettings();
  } else {
    sim::SimAdapter* a = host.FindAdapter(args[0]);
    if (!a) return Fail("no adapter '" + args[0] + "'");
    sim::KeyValues kv;
    // The edit goes through text: the adapter becomes key-values, the words change those, and a
    // separate adapter is parsed from the result. *a is not touched until every check below has
    // passed.
    sim::AdapterToKeyValues(*a, kv);
    sim::SimAdapter changed;
    if (!ApplyWords(words, kv, error) || !sim::AdapterFromKeyValues(kv, changed, error)) return Usage(error);
    if (changed.Name != a->Name) return Usage("cannot rename an adapter");
    // The changed adapter must still fit the host (PCI addresses and names stay unique).
    sim::SimHostState check;
    // Only names and functions are copied into the trial state, with the changed functions in
    // place of the adapter's present ones. The adapter is therefore not compared with its own old
    // addresses.
    for (const auto& other : host.State().Adapters) {
      check.Adapters.emplace_back();
      check.Adapters.back().Name = other.Name;
      check.Adapters.back().Functions = other.Name == a->Name ? changed.Functions : other.Functions;
    }
    if (!sim::CheckHostState(check, error)) return Usage(error);
    // The NVM image and its loaded flag are carried over from the old adapter, or the assignment
    // below would replace them with those of the parsed one. The move must stay after the last
    // check, because a return after it would leave the host's adapter without its image.
    changed.Nvm = std::move(a->Nvm);
    changed.NvmLoaded = a->NvmLoaded;
    *a = std::move(changed);
    host.MarkAdapter(*a);
  }
  return call.End() == sim::SIM_OK ? 0 : Fail(call.Error());
}

int FaultCommand(sim::SimHost& host, const std::vector<std::string>& args) {
  if (args.empty()) return Usage("fault needs add, list or clear");
  sim::SimCall call(host);
  if (!call.Ok()) return Fail(call.Error());
  if (args[0] == "list") {
    // Listing returns from here, before MarkFaults and End, because it changes nothing.
    for (const auto& f : host.Faults()) printf("%s\n", sim::FormatFault(f).c_str());
    return 0;
  }
  if (args[0] == "clear") {
    host.Faults().clear();
  } else if (args[0] == "add") {
    std::string line;
    // The shell has split the fault into words, so they are joined again with single blanks into
    // the one line that ParseFault takes. Index 0 is the word add itself.
    for (size_t i = 1; i < args.size(); ++i) line += (i > 1 ? " " : "") + args[i];
    sim::SimFault f;
    std::string error;
    if (!sim::ParseFault(line, f, error)) return Usage(error);
    // "*" stands for every adapter and has no entry to look up.
    if (f.Adapter != "*" && !host.FindAdapter(f.Adapter)) return Usage("no adapter '" + f.Adapter + "'");
    // Counting starts when the fault is added, whatever ParseFault left in the counter.
    f.Seen = 0;
    host.Faults().push_back(f);
  } else {
    return Usage("unknown fault command '" + args[0] + "'");
  }
  // Only add and clear get here; list and unknown words have already returned.
  host.MarkFaults();
  return call.End() == sim::SIM_OK ? 0 : Fail(call.Error());
}

// Changes one host setting under the host's lock.
int SetSetting(sim::SimHost& host, bool sim::SimHostSettings::*setting, bool on) {
  sim::SimCall call(host);
  if (!call.Ok()) return Fail(call.Error());
  // The member pointer picks the field, so log on|off and clock on|off share this one path:
  // RequestLog for the first, VirtualClock for the second.
  host.State().Settings.*setting = on;
  host.MarkSettings();
  return call.End() == sim::SIM_OK ? 0 : Fail(call.Error());
}

// on and off change a host setting through SetSetting, while show and clear work directly on
// requests.log in the host's folder.
int LogCommand(sim::SimHost& host, const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("log needs on, off, show or clear");
  const std::string& a = args[0];
  if (a == "on" || a == "off") return SetSetting(host, &sim::SimHostSettings::RequestLog, a == "on");
  if (a == "show") {
    std::string text;
    // A log that cannot be read, for example because none has been written yet, prints nothing and
    // still counts as success.
    if (sim::ReadTextFile(host.Dir() + "/requests.log", text)) fputs(text.c_str(), stdout);
    return 0;
  }
  if (a == "clear") {
    // The lock is a local object, so it is held until the return expression, including the write,
    // has been evaluated.
    sim::FolderLock lock(host.Dir());
    return sim::WriteTextAtomic(host.Dir(), "requests.log", "") ? 0 : Fail("cannot write requests.log");
  }
  return Usage("unknown log command '" + a + "'");
}

int ClockCommand(sim::SimHost& host, const std::vector<std::string>& args) {
  // The size is tested first, so args[0] is not read when there are no words.
  if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return Usage("clock needs on or off");
  return SetSetting(host, &sim::SimHostSettings::VirtualClock, args[0] == "on");
}

// Changes the module in one port under the host's lock.
int ModuleCommand(sim::SimHost& host, const std::vector<std::string>& args) {
  // The first test makes args[2] valid for the others. --load needs exactly four words and
  // --remove exactly three, so args[3] exists whenever a file is to be read.
  if (args.size() < 3 || (args[2] == "--load" && args.size() != 4) || (args[2] == "--remove" && args.size() != 3) ||
      (args[2] != "--load" && args[2] != "--remove"))
    return Usage("module needs ADAPTER PORT --load FILE, or ADAPTER PORT --remove");
  char* end = nullptr;
  unsigned long port = strtoul(args[1].c_str(), &end, 10);
  // The empty word needs its own test: strtoul returns 0 for it with end at the terminator, which
  // would select port 0. The test on *end refuses words such as 1x.
  if (args[1].empty() || *end != '\0') return Usage("PORT must be a number");
  std::vector<uint8_t> file;
  if (args[2] == "--load") {
    // The dump is read before the call on the host starts, so an unreadable file ends the command
    // without taking the lock.
    if (!sim::ReadWholeFile(args[3], file)) return Fail("cannot read " + args[3]);
  }
  sim::SimCall call(host);
  if (!call.Ok()) return Fail(call.Error());
  sim::SimAdapter* a = host.FindAdapter(args[0]);
  if (!a) return Fail("no adapter '" + args[0] + "'");
  // Ports count from 0, so an adapter with two ports accepts 0 and 1. This also refuses -1 and
  // numbers too large for strtoul, as both come back as ULONG_MAX.
  if (port >= a->PortCount()) return Fail("adapter '" + args[0] + "' has no port " + args[1]);
  std::string error;
  if (args[2] == "--remove") sim::RemoveModule(*a, port);
  else if (!sim::LoadModuleDump(*a, port, file, error)) return Fail(args[3] + ": " + error);
  // Reached only after the module was removed or the dump was accepted; a refused dump returns
  // above with the adapter unmarked.
  host.MarkAdapter(*a);
  return call.End() == sim::SIM_OK ? 0 : Fail(call.Error());
}

}  // namespace

// Defined outside the unnamed namespace, as SimToolUsage is, because commands in other source
// files end through them too.
int SimToolFail(const std::string& message) {
  fprintf(stderr, "velmar-sim: %s\n", message.c_str());
  return 1;
}

int SimToolUsage(const std::string& message) {
  fprintf(stderr, "velmar-sim: %s\nTry 'velmar-sim --help'.\n", message.c_str());
  return 2;
}

int main(int argc, char** argv) {
  std::string dir, preset = "default";
  bool presetGiven = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--dir" || a == "--preset") {
      if (i + 1 >= argc) return Usage(a + " needs a value");
      (a == "--dir" ? dir : preset) = argv[++i];
      presetGiven = presetGiven || a == "--preset";
      continue;
    }
    words.push_back(a);
  }
  if (words.empty()) return Usage("no command");
  if (dir.empty()) dir = sim::SimDefaultDir();
  std::string cmd = words[0];
  std::vector<std::string> args(words.begin() + 1, words.end());
  if (presetGiven && cmd != "create") return Usage("--preset belongs to create");

  if (cmd == "presets") {
    for (const auto& p : sim::PresetNames()) printf("%s\n", p.c_str());
    for (const auto& p : sim::DiscoveryPresetNames()) printf("%s\n", p.c_str());
    return 0;
  }
  std::string error;
  if (cmd == "create") {
    if (!args.empty()) return Usage("create takes no words");
    auto discovery = sim::DiscoveryPresetNames();
    bool isDiscovery = std::find(discovery.begin(), discovery.end(), preset) != discovery.end();
    uint32_t st = isDiscovery ? sim::CreateDiscoveryHost(dir, preset, error)
                              : sim::CreateHostFromPreset(dir, preset, error);
    if (st != sim::SIM_OK) return Fail(error);
    printf("Created the \"%s\" host in %s\n", preset.c_str(), dir.c_str());
    return 0;
  }
  static const char* const kCommands[] = {"list", "show",   "set",    "fault",     "log",
                                          "clock", "module", "package", "token-sign", "fastboot-image"};
  if (std::find(std::begin(kCommands), std::end(kCommands), cmd) == std::end(kCommands))
    return Usage("unknown command '" + cmd + "'");
  if (cmd == "fault" && !args.empty() && args[0] == "add") {
    std::string line;
    for (size_t i = 1; i < args.size(); ++i) line += (i > 1 ? " " : "") + args[i];
    sim::SimFault f;
    if (!sim::ParseFault(line, f, error)) return Usage(error);
  }
  sim::SimHost host;
  if (!Load(host, dir, error)) return Fail(error + " (use 'velmar-sim create')");
  if (cmd == "list") return args.empty() ? List(host) : Usage("list takes no words");
  if (cmd == "show") return args.size() == 1 ? Show(host, args[0]) : Usage("show needs one adapter name");
  if (cmd == "set") return SetCommand(host, args);
  if (cmd == "fault") return FaultCommand(host, args);
  if (cmd == "log") return LogCommand(host, args);
  if (cmd == "clock") return ClockCommand(host, args);
  if (cmd == "module") return ModuleCommand(host, args);
  if (cmd == "package") return PackageCommand(host, args);
  if (cmd == "fastboot-image") return FastbootImageCommand(host, args);
  if (cmd == "token-sign") return TokenSignCommand(host, args);
  return Usage("unknown command '" + cmd + "'");
}
