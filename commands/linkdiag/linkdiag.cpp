// The linkdiag command: TX FIR coefficients of a SerDes lane (show, set), the FEC data recording
// of the port (start, stop, clear, counters) and the SerDes DSC dump into a file.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>


#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/common/row_view.h"
#include "commands/handlers.h"
#include "commands/link/link_ops.h"
#include "commands/common/device_options.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/module/module_access.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/port/port_link.h"
#include "tamsel_lib/hal/nic/port/port_phy.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_files.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

// Coefficients, in the order of the option table and of the --show rows.
enum Coef { PRE1, PRE2, PRE3, MAIN, POST1, POST2, POST3, AMP, NLCL, NLCU, COEF_COUNT };
// Indexed by Coef, so the entries must keep the enum's order. A name is both the row label on
// screen and the JSON key, so changing it changes both outputs.
const char* const kCoefNames[COEF_COUNT] = {"Pre1", "Pre2", "Pre3", "Main", "Post1", "Post2", "Post3", "Amp", "Nlcl", "Nlcu"};

// Filled through the member pointers in kOptions. The one-byte fields record that an option was
// given, and a number or text field counts only while its own flag is set. The code therefore
// tests the flag and not the value: lane 0 and diag level 0 are valid inputs.
struct LinkdiagArgs {
  uint8_t TxFir, Show, Set, Modulation, Lane, FdrStat, Start, Stop, Clear, Counters, DscDump, DiagLevel, Verbose, File,
      Help;
  uint8_t GPre1, GPre2, GPre3, GMain, GPost1, GPost2, GPost3, GAmp, GNlcl, GNlcu;
  uint32_t LaneValue, DiagLevelValue;
  char* ModulationText;
  char* FileText;
  char *Pre1Text, *Pre2Text, *Pre3Text, *MainText, *Post1Text, *Post2Text, *Post3Text, *AmpText, *NlclText, *NlcuText;
};
// The coefficient options by Coef.
constexpr uint8_t LinkdiagArgs::*kCoefGiven[COEF_COUNT] = {&LinkdiagArgs::GPre1, &LinkdiagArgs::GPre2, &LinkdiagArgs::GPre3, &LinkdiagArgs::GMain, &LinkdiagArgs::GPost1, &LinkdiagArgs::GPost2, &LinkdiagArgs::GPost3, &LinkdiagArgs::GAmp, &LinkdiagArgs::GNlcl, &LinkdiagArgs::GNlcu};
// Runs parallel to kCoefGiven: an index must name the same coefficient in both, or the presence
// check would look at one option and CoefValue would parse the text of another.
constexpr char* LinkdiagArgs::*kCoefText[COEF_COUNT] = {&LinkdiagArgs::Pre1Text, &LinkdiagArgs::Pre2Text, &LinkdiagArgs::Pre3Text, &LinkdiagArgs::MainText, &LinkdiagArgs::Post1Text, &LinkdiagArgs::Post2Text, &LinkdiagArgs::Post3Text, &LinkdiagArgs::AmpText, &LinkdiagArgs::NlclText, &LinkdiagArgs::NlcuText};

// Looks at presence, not value, so a coefficient given as 0 counts. The validators use it to
// refuse coefficients where they do not apply.
bool AnyCoefficient(const LinkdiagArgs& a) {
  for (auto given : kCoefGiven)
    if (a.*given) return true;
  return false;
}
using LinkdiagOption = COMMAND_OPTION<LinkdiagArgs>;

uint32_t Handle(const NicDevice* d) { return d->PtrDeviceInfo->ProductHandle; }

// ---- TX FIR ----

// The modulations, their codes, the chip they need and the coefficient each of the eight
// message slots carries (COEF_COUNT: an unused slot, sent as 0).
enum class FirFamily { Nrz, Pam4_112, Lpo };
// Family picks the coefficient layout, while Code goes into the TX FIR requests and is what
// ModulationOnChip tests. The two are separate: C2MPAM4 shares the layout of the 112G kinds but
// not their chip requirement.
struct Modulation {
  const char* Name;
  uint8_t Code;
  FirFamily Family;
  uint32_t Refused;  // status when the chip lacks it, 0: every chip has it
};
// The rows with Refused 0 are codes 0 and 2, which ModulationOnChip never refuses. A new row that
// can be refused needs a nonzero status, or the refusal would be returned as success.
constexpr Modulation kModulations[] = {
    {"NRZ", 0, FirFamily::Nrz, 0},
    {"PAM4", 1, FirFamily::Nrz, LINKDIAG_CMD_STATUS_NO_PAM4},
    {"C2MNRZ", 2, FirFamily::Nrz, 0},
    // Its coefficients are those of the 112G kinds (it takes Pre3 and no Post3).
    {"C2MPAM4", 3, FirFamily::Pam4_112, LINKDIAG_CMD_STATUS_NO_C2MPAM4},
    {"PAM4-112", 4, FirFamily::Pam4_112, LINKDIAG_CMD_STATUS_NO_PAM4_112},
    {"C2MPAM4-112G", 5, FirFamily::Pam4_112, LINKDIAG_CMD_STATUS_NO_C2MPAM4_112G},
    {"LPOPAM4-112G", 6, FirFamily::Lpo, LINKDIAG_CMD_STATUS_NO_LPOPAM4_112G},
};

// The match is exact and case-sensitive, so "pam4" finds nothing. A null name gives nullptr as
// well.
const Modulation* FindModulation(const char* name) {
  for (const Modulation& m : kModulations)
    if (name != nullptr && std::strcmp(m.Name, name) == 0) return &m;
  return nullptr;
}

// Slots maps a message position to a coefficient and serves both directions, set and show. Needs
// and Refuses add to the five coefficients that every --set requires, and Shown gives the row
// order of --show.
struct FirLayout {
  Coef Slots[NIC_TX_FIR_COEFFICIENTS];
  std::vector<Coef> Needs, Refuses, Shown;
  uint32_t NeedsStatus, RefusesStatus;
  const char* NeedsMessage;
  const char* RefusesMessage;
};

// Returns a reference to one of three static tables, so callers may hold on to it. The slot order
// differs by family: the fourth slot is Amp for NRZ but Main for the other two.
const FirLayout& LayoutOf(FirFamily f) {
  static const FirLayout kNrz = {
      {PRE1, MAIN, POST1, AMP, PRE2, POST2, POST3, COEF_COUNT},
      {AMP, POST3},
      {NLCL, NLCU, PRE3},
      {PRE1, PRE2, MAIN, POST1, POST2, POST3, AMP},
      LINKDIAG_CMD_STATUS_NRZ_NEEDS,
      LINKDIAG_CMD_STATUS_NRZ_REFUSES,
      "Invalid Syntax. Parameters '--amp' and '--post3' are mandatory for modulation types \"NRZ\", \"C2MNRZ\" and "
      "\"PAM4\".",
      "Invalid Syntax. Parameters '--nlcl', '--nlcu' and '--pre3' are not applicable for modulation types \"NRZ\", "
      "\"C2MNRZ\" and \"PAM4\".",
  };
  static const FirLayout kPam4_112 = {
      {PRE3, PRE2, PRE1, MAIN, POST1, POST2, AMP, COEF_COUNT},
      {PRE3, AMP},
      {NLCL, NLCU, POST3},
      {PRE1, PRE2, PRE3, MAIN, POST1, POST2, AMP},
      LINKDIAG_CMD_STATUS_PAM4_112_NEEDS,
      LINKDIAG_CMD_STATUS_PAM4_112_REFUSES,
      "Invalid Syntax. Parameters '--pre3' and '--amp' are mandatory for modulation types \"C2MPAM4\", "
      "\"C2MPAM4-112G\" and \"PAM4-112\".",
      "Invalid Syntax. Parameters '--nlcl', '--nlcu' and '--post3' are not applicable for modulation types "
      "\"C2MPAM4\", \"C2MPAM4-112G\" and \"PAM4-112\".",
  };
  // The one layout that fills all eight slots: Nlcl and Nlcu take the last two positions, and Amp
  // and Post3 have none, which matches the options it refuses.
  static const FirLayout kLpo = {
      {PRE3, PRE2, PRE1, MAIN, POST1, POST2, NLCL, NLCU},
      {NLCL, NLCU},
      {AMP, POST3},
      {PRE1, PRE2, PRE3, MAIN, POST1, POST2, NLCL, NLCU},
      LINKDIAG_CMD_STATUS_LPO_NEEDS,
      LINKDIAG_CMD_STATUS_LPO_REFUSES,
      "Invalid Syntax. Parameters '--nlcl' and '--nlcu' are mandatory for modulation type \"LPOPAM4-112G\".",
      "Invalid Syntax. Parameters '--amp' and '--post3' are not applicable for modulation type \"LPOPAM4-112G\".",
  };
  // Any family other than the first two falls through to the LPO layout, so a new FirFamily value
  // needs its own branch here.
  return f == FirFamily::Nrz ? kNrz : f == FirFamily::Pam4_112 ? kPam4_112 : kLpo;
}

// A coefficient's value: a signed decimal inside its range.
uint32_t CoefValue(const LinkdiagArgs& a, Coef c, int16_t* value) {
  // The text goes to strtol as it is, so call this only for a coefficient whose flag is set.
  const char* text = a.*kCoefText[c];
  char* end = nullptr;
  // strtol reports overflow through errno and does not clear it on success, so an earlier error
  // left there would reject a good number.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  const bool nonlinear = c == NLCL || c == NLCU;
  const long low = nonlinear ? -100 : -32768, high = nonlinear ? 100 : 32767;
  // Each test catches a different input: an empty text leaves end at the start, "12x" stops at the
  // x, a number too big for long sets errno, and 40000 parses but is over 32767. For the two
  // nonlinear coefficients 101 is already too much. On failure *value is left untouched.
  if (end == text || *end != '\0' || errno != 0 || v < low || v > high) {
    if (nonlinear)
      PrintError("Invalid '--%s' value %s specified. Valid range is between -100 to 100.", c == NLCL ? "nlcl" : "nlcu",
                 text);
    else
      PrintError("Invalid value %s specified. Valid range is between -32768 to 32767.", text);
    return LINKDIAG_CMD_STATUS_INVALID_COEFFICIENT;
  }
  *value = static_cast<int16_t>(v);
  return 0;
}

// Stops at the first failed check, so at most one message appears. Both actions need a known
// modulation and a lane; the coefficient rules after that concern --set. Some failures return the
// plain syntax status without a message of their own.
uint32_t ValidateTxFir(const LinkdiagArgs& a) {
  if (a.FdrStat || a.Start || a.Stop || a.Clear || a.Counters || a.DiagLevel || a.Verbose || a.File)
    return LINKDIAG_CMD_STATUS_INVALID_SYNTAX;
  if (!a.Show && !a.Set) {
    PrintError("Invalid Syntax. '--show' or '--set' is a mandatory argument.");
    return LINKDIAG_CMD_STATUS_SHOW_OR_SET;
  }
  if (a.Show && a.Set) {
    PrintError("Invalid Syntax. '--show' and '--set' cannot be combined.");
    return LINKDIAG_CMD_STATUS_SHOW_AND_SET;
  }
  if (!a.Modulation) {
    PrintError("Invalid Syntax. '-m|--modulation_type' is a mandatory argument.");
    return LINKDIAG_CMD_STATUS_MODULATION_MISSING;
  }
  if (!a.Lane) {
    PrintError("Invalid Syntax. '-l|--lane' is a mandatory argument.");
    return LINKDIAG_CMD_STATUS_LANE_MISSING;
  }
  const Modulation* m = FindModulation(a.ModulationText);
  if (m == nullptr) {
    PrintError("Invalid command. '%s' invalid modulation type argument.", a.ModulationText);
    return LINKDIAG_CMD_STATUS_INVALID_MODULATION;
  }
  // RunTxFir casts the lane to uint8_t, where 256 would become 0, so larger values have to stop
  // here.
  if (a.LaneValue > 255) {
    PrintError("Invalid lane value. '-l|--lane' cannot have the value greater than 255.");
    return LINKDIAG_CMD_STATUS_INVALID_LANE;
  }
  // The checks end here for --show, which is why it accepts lane 0.
  if (a.Show) return AnyCoefficient(a) ? LINKDIAG_CMD_STATUS_INVALID_SYNTAX : 0;
  // For --set the value is a bit mask, and 0 would select no lane.
  if (a.LaneValue == 0) {
    PrintError("Invalid lane mask. -l|--lane argument takes lane number <1-255>.");
    return LINKDIAG_CMD_STATUS_INVALID_LANE_MASK;
  }
  // These five have a slot in each of the layouts, so they are required before the family's own
  // rules are looked at.
  for (Coef c : {PRE1, PRE2, MAIN, POST1, POST2})
    if (!(a.*kCoefGiven[c])) return LINKDIAG_CMD_STATUS_INVALID_SYNTAX;
  const FirLayout& l = LayoutOf(m->Family);
  // Missing parameters are reported before refused ones: NRZ with --pre3 and without --amp gets
  // the message about the mandatory parameters.
  for (Coef c : l.Needs)
    if (!(a.*kCoefGiven[c])) {
      PrintError("%s", l.NeedsMessage);
      return l.NeedsStatus;
    }
  for (Coef c : l.Refuses)
    if (a.*kCoefGiven[c]) {
      PrintError("%s", l.RefusesMessage);
      return l.RefusesStatus;
    }
  // Parses each given value now, so that a bad one is refused before anything is sent to the
  // device. The number is dropped, and RunTxFir parses the text again.
  for (size_t c = 0; c < COEF_COUNT; ++c) {
    int16_t v = 0;
    if (a.*kCoefGiven[c])
      if (uint32_t status = CoefValue(a, static_cast<Coef>(c), &v)) return status;
  }
  return 0;
}

// Chips before generation 5 have no PAM4; the 112G kinds need generation 6.
uint32_t ModulationOnChip(const Modulation& m, uint32_t generation) {
  // Codes 1 and 3 are refused on generations 3 and 4, and codes from 4 up on anything but
  // generation 6. On generation 5, C2MPAM4 (3) passes and PAM4-112 (4) is refused. Codes 0 and 2
  // meet neither test.
  const bool refused = (m.Code == 1 || m.Code == 3) ? (generation == 3 || generation == 4) : m.Code >= 4 && generation != 6;
  if (!refused) return 0;
  PrintError(m.Code == 3 ? "Invalid value. Hardware does not support C2MPAM4 modulation."
                         : "Invalid value. Hardware does not support %s modulation.",
             m.Name);
  return m.Refused;
}

// Expects arguments that passed ValidateTxFir: the modulation lookup is dereferenced directly, and
// the status of CoefValue is not looked at. After the chip check --set sends its values and
// returns; the rest is --show.
uint32_t RunTxFir(const LinkdiagArgs& a, NicDevice* device) {
  const Modulation& m = *FindModulation(a.ModulationText);
  if (uint32_t status = ModulationOnChip(m, device->PtrDeviceInfo->ChipGeneration)) return status;
  const FirLayout& l = LayoutOf(m.Family);
  // The zero start is what makes an unused slot go out as 0, since the loop for --set skips it.
  int16_t c[NIC_TX_FIR_COEFFICIENTS] = {};
  if (a.Set) {
    // Turns coefficients into message order. For NRZ, --amp 8 lands in c[3] and --post3 in c[6].
    for (size_t slot = 0; slot < NIC_TX_FIR_COEFFICIENTS; ++slot)
      if (l.Slots[slot] != COEF_COUNT) CoefValue(a, l.Slots[slot], &c[slot]);
    // Printed ahead of the request, because the links may toggle as soon as the settings are
    // applied.
    PrintLine("Warning: Link toggling is expected on all the ports during the TX FIR settings.");
    PrintLine("");
    uint32_t status = niciTxFirSet(Handle(device), m.Code, static_cast<uint8_t>(a.LaneValue), c);
    if (status != 0) {
      PrintDebug("TX FIR set failed (0x%x)", status);
      PrintError("Failed to configure TxFIR settings.");
      return LINKDIAG_CMD_STATUS_TXFIR_SET_FAILED;
    }
    PrintLine("Command executed successfully.");
    if (gJsonEnabled) {
      JSON_NODE object = zclJsonNewObject("Configure TxFIR settings", "Configure TxFIR settings");
      zclJsonAddPair(&object, "status", "status", "Command executed successfully");
      zclJsonAddCollection(&object);
      zclJsonFree(&object);
    }
    return 0;
  }
  // Here the lane value is a lane number, where the set request above takes it as a mask.
  uint32_t status = niciTxFirGet(Handle(device), m.Code, static_cast<uint8_t>(a.LaneValue), c);
  if (status != 0) {
    PrintDebug("TX FIR query failed (0x%x)", status);
    PrintError("Failed to get the TxFIR values.");
    return LINKDIAG_CMD_STATUS_TXFIR_GET_FAILED;
  }
  // Reverses the slot mapping, from message positions back to Coef indexes, so that the rows can
  // follow Shown. Coefficients without a slot stay 0 and do not appear in Shown.
  int value[COEF_COUNT] = {};
  for (size_t slot = 0; slot < NIC_TX_FIR_COEFFICIENTS; ++slot)
    if (l.Slots[slot] != COEF_COUNT) value[l.Slots[slot]] = c[slot];
  PrintLine("Transmit Finite Impulse Response (TxFIR):");
  const char* kObject = "Transmit Finite Impulse Response (TxFIR)";
  JSON_NODE object = zclJsonNewObject(kObject, kObject);
  for (Coef k : l.Shown) {
    PrintLine("%4s %-6s : %d", "", kCoefNames[k], value[k]);
    // Coefficients are signed; the document's numbers are not, so the value goes as its text.
    const std::string text = std::to_string(value[k]);
    zclJsonAddPair(&object, kCoefNames[k], kCoefNames[k], text.c_str());
  }
  // The object is built in both modes so that one loop serves screen and JSON. It joins the result
  // document only in JSON mode but is freed either way.
  if (gJsonEnabled) zclJsonAddCollection(&object);
  zclJsonFree(&object);
  return 0;
}

// ---- FDR ----

uint32_t FdrCountersFailed() {
  PrintError("Failed to get the fdrstat counters.");
  return LINKDIAG_CMD_STATUS_FDR_COUNTERS_FAILED;
}

// The port mode and its maximum speed, printed; false when the port cannot record (10G or an
// invalid mode). A speed mask of no known speed is traced and the counters are still read.
bool FdrPortMode(NicDevice* device, const NicPortPhyConfig& phy, ViewRows* rows) {
  uint64_t v = 0;
  if (!nicNvmNetworkPortMode(device, &v)) {
    PrintError(" NVM GET Option SHARED_NETWORK_PORT_MODE_NUM failed");
    return false;
  }
  PrintDebug("NVM GET Option SHARED_NETWORK_PORT_MODE_NUM Value:0x%llx", static_cast<unsigned long long>(v));
  if ((v >= 21 && v <= 26) || v == 28 || v == 29) {
    PrintDebug("Invalid port mode type:0x%llx", static_cast<unsigned long long>(v));
    return false;
  }
  const bool pam4 = (v >= 13 && v <= 18) || v == 20 || v == 27;
  const char* max = nullptr;
  if (pam4) {
    const uint8_t m = phy.SupportedPam4Speeds;
    max = m & 0x4 ? "200GB" : m & 0x2 ? "100GB" : m & 0x1 ? "50GB" : nullptr;
    if (max == nullptr) PrintDebug("Unknown supported PAM4 speed mask value:0x%x", m);
  } else {
    const uint16_t m = phy.SupportedSpeeds;
    max = m & 0x800 ? "100GB" : m & 0x400 ? "50GB" : m & 0x100 ? "25GB" : m & 0x40 ? "10GB" : nullptr;
    if (max == nullptr) PrintDebug("Unknown supported NRZ speed mask value:0x%x", m);
  }
  rows->Add("Port mode type", pam4 ? "PAM4" : "NRZ");
  PrintLine("Port mode type: %s", pam4 ? "PAM4" : "NRZ");
  if (max == nullptr) return true;
  rows->Add("Max speed", max);
  PrintLine("Max speed: %s", max);
  if (std::strcmp(max, "10GB") == 0) {
    PrintDebug("Operation unsupported on the hardware.");
    return false;
  }
  return true;
}

// The counters table: on screen as columns, in JSON mode as an object per row.
void PrintFdrTable(uint16_t port, const NicFdrCounters& c, const ViewRows& rows) {
  const std::string start = niciFormat("%.9f sec", double(c.StartNs) / 1e9);
  const std::string end = niciFormat("%.9f sec", double(c.EndNs) / 1e9);
  PrintLine("port %u: Collecting Data ...", port);
  PrintLine("FDR start to collect data timestamp  : %s", start.c_str());
  PrintLine("FDR end to collect data timestamp    : %s", end.c_str());
  PrintLine("");
  PrintLine("%-45s %20s %35s", " ", "Accumulated", "Last cycle");
  PrintLine("%-45s %20s %35s", " ", "--------------", "---------------");
  struct Line {
    std::string Label;
    uint64_t Accumulated, Last;
  };
  std::vector<Line> lines = {
      {"Number of Uncorrected codewords:", c.Accumulated.Uncorrected, c.Last.Uncorrected},
      {"Number of Corrected codewords:", c.Accumulated.Corrected, c.Last.Corrected},
      {"Symbol errors:", c.Accumulated.SymbolErrors, c.Last.SymbolErrors},
  };
  for (size_t k = 0; k < 17; ++k)
    lines.push_back({niciFormat("Code words err S%zu:", k), c.Accumulated.Histogram[k], c.Last.Histogram[k]});
  JSON_NODE object = zclJsonNewObject("fdrstat counters", "fdrstat counters");
  for (const ViewRow& r : rows.Rows) zclJsonAddPair(&object, r.Label.c_str(), r.Label.c_str(), r.Value.c_str());
  const std::string portText = std::to_string(port);
  zclJsonAddPair(&object, "port", "port", portText.c_str());
  zclJsonAddPair(&object, "FDR start to collect data timestamp", "start", start.c_str());
  zclJsonAddPair(&object, "FDR end to collect data timestamp", "end", end.c_str());
  for (const Line& l : lines) {
    PrintLine("%-45s %20llu %35llu", l.Label.c_str(), static_cast<unsigned long long>(l.Accumulated),
              static_cast<unsigned long long>(l.Last));
    const std::string key = l.Label.substr(0, l.Label.size() - 1);  // without the colon
    JSON_NODE row = zclJsonNewObject(key.c_str(), key.c_str());
    const std::string acc = std::to_string(l.Accumulated), last = std::to_string(l.Last);
    zclJsonAddPair(&row, "Accumulated", "Accumulated", acc.c_str());
    zclJsonAddPair(&row, "Last cycle", "Last cycle", last.c_str());
    zclJsonAddNode(&object, &row);
    zclJsonFree(&row);
  }
  if (gJsonEnabled) zclJsonAddCollection(&object);
  zclJsonFree(&object);
}

uint32_t RunFdrCounters(NicDevice* device) {
  const uint32_t handle = Handle(device);
  uint16_t port = 0;
  NicPortPhyConfig phy;
  uint32_t status = niciGetModulePortId(handle, &port);
  if (status == 0) status = nicGetPortPhyConfig(handle, port, &phy);
  if (status != 0) {
    PrintDebug("%s():QRIX_PORT_PHY_QCFG failed: rc=0x%x, result:%d", "nicPerformFdrstatCounters", status, -1);
    return FdrCountersFailed();
  }
  ViewRows rows;
  if (!FdrPortMode(device, phy, &rows)) return FdrCountersFailed();
  NicFdrCounters counters;
  status = niciGetPortStats(handle, QrixPortFdrStatsRequest::OP_COUNTERS, &counters);
  if (status == (TAMSEL_FW_CMD_STATUS_BASE | 1)) {
    PrintError("Please start the fdrstats to get the counters.");
    PrintError("%6s To start the fdrstats use the command 'linkdiag --fdrstat --start'", "");
    return LINKDIAG_CMD_STATUS_FDR_NOT_STARTED;
  }
  if (status != 0) {
    // Said on screen too: a failed read must not end the command without a word.
    PrintDebug("FDR counters read failed (0x%x)", status);
    FdrCountersFailed();
    return status;
  }
  PrintFdrTable(port, counters, rows);
  return 0;
}

// Start, stop and clear are one request without a counters buffer, and their texts and error
// status come from a table row. --counters takes its own path because it has a result to print.
uint32_t RunFdrStat(const LinkdiagArgs& a, NicDevice* device) {
  namespace Q = QrixPortFdrStatsRequest;
  if (a.Counters) return RunFdrCounters(device);
  struct Op {
    uint8_t Code;
    const char* Failure;
    uint32_t Status;
    const char* Success;
  };
  static const Op kStart = {Q::OP_START, "Unable to start the FDRSTAT.", LINKDIAG_CMD_STATUS_FDR_START_FAILED,
                            "fdrstats started successfully."};
  static const Op kStop = {Q::OP_STOP, "Unable to stop the FDRSTAT.", LINKDIAG_CMD_STATUS_FDR_STOP_FAILED,
                           "fdrstats stopped successfully."};
  static const Op kClear = {Q::OP_CLEAR, "Unable to clear the FDRSTAT.", LINKDIAG_CMD_STATUS_FDR_CLEAR_FAILED,
                            "fdrstats cleared successfully."};
  // Clear is what remains when neither start nor stop is given. This relies on Validate having let
  // exactly one of the four actions through.
  const Op& op = a.Start ? kStart : a.Stop ? kStop : kClear;
  uint32_t status = niciGetPortStats(Handle(device), op.Code, nullptr);
  if (status != 0) {
    PrintDebug("FDR operation %u failed (0x%x)", op.Code, status);
    PrintError("%s", op.Failure);
    return op.Status;
  }
  PrintLine("%s", op.Success);
  return 0;
}

// ---- DSC dump ----

class OutputSink : public NicDscSink {
 public:
  // Keeps a pointer without owning the file: RunDscDump opens it, and commits or abandons it after
  // the dump.
  explicit OutputSink(HostOutputFile* f) : f_(f) {}
  bool Write(const uint8_t* bytes, size_t length) override { return HostOutputWrite(f_, bytes, length); }

 private:
  HostOutputFile* f_;
};

class FdSink : public NicDscSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool Write(const uint8_t* p, size_t n) override {
    while (n > 0) {
      int64_t w = HostWrite(fd_, p, n);
      if (w <= 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }

 private:
  int fd_;
};

// 256 << 20 is 268435456 bytes, or 256 MiB. It is the limit passed for reading the file back, not
// one on the dump written.
constexpr size_t kDscShowMax = 256u << 20;  // a dump read back for the console

std::string DefaultDumpName() {
  const HostLocalTime t = Host().LocalTime();
  std::string computer = Host().ComputerName();
  std::replace(computer.begin(), computer.end(), '/', '_');
  if (computer.empty()) computer = "host";
  return niciFormat("%s_%02u%02u%02u_%02u%02u%02u_%u.dmp", computer.c_str(), unsigned(t.Year), unsigned(t.Month),
                    unsigned(t.Day), unsigned(t.Hour), unsigned(t.Minute), unsigned(t.Second), Host().ProcessId());
}

// Prints a dump file's lines to the console.
bool ShowDump(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (HostReadInputFile(path.c_str(), kDscShowMax, &bytes) != HostFileError::None) return false;
  nicPrintLines(std::string(bytes.begin(), bytes.end()));
  return true;
}

// Prints one line per failed level, and nothing when the list is empty, so it can follow any
// failure message.
void ReportLevels(const NicDscOutcome& outcome) {
  for (const NicDscLevelFailure& f : outcome.Failures)
    PrintError("The dump of diag level %u failed (0x%X).", f.Level, f.Status);
}

uint32_t RunDscDump(const LinkdiagArgs& a, NicDevice* device) {
  PrintLine("Note : While the dscdump operation is running, firmware does not service other commands that operate on "
            "the PHY");
  PrintLine("       System logs may indicate command timeouts while the dscdump operation is in progress.");
  PrintLine("");
  PrintLine("Retrieving dsc dump, please wait...");
  Host().SleepMs(1000);
  const uint16_t level = a.DiagLevel ? static_cast<uint16_t>(a.DiagLevelValue) : NIC_DSC_ALL_LEVELS;
  const uint16_t lane = static_cast<uint16_t>(a.LaneValue);
  NicDscOutcome outcome;

  // Shown and not kept: the dump goes to a private scratch file, never into the working folder.
  if (a.Verbose && !a.File) {
    HostScratchFolder scratch;
    std::string path;
    int fd = scratch.Create("velmar-dsc") ? scratch.NewFile("dscdump.dmp", &path) : -1;
    if (fd < 0) {
      PrintError("Failed to retrieve dscdump.");
      return LINKDIAG_CMD_STATUS_DSCDUMP_FAILED;
    }
    FdSink sink(fd);
    uint32_t status = niciDscDump(Handle(device), lane, level, &sink, &outcome);
    const bool shown = !outcome.Collected.empty() && !outcome.WriteFailed && ShowDump(path);
    scratch.RemoveFile(fd, path);
    if (status != 0 || !shown) {
      PrintDebug("Failed to retrieve dsc dump (0x%x)", status);
      PrintError("Failed to retrieve dscdump.");
      ReportLevels(outcome);
      return LINKDIAG_CMD_STATUS_DSCDUMP_FAILED;
    }
    return 0;
  }

  const std::string name = a.File ? a.FileText : DefaultDumpName();
  HostOutputFile file;
  if (!HostOutputOpen(name.c_str(), &file)) {
    PrintError("Failed to retrieve dscdump.");
    PrintError("%s", HostFileErrorText(file).c_str());
    return LINKDIAG_CMD_STATUS_DSCDUMP_FAILED;
  }
  OutputSink sink(&file);
  uint32_t status = niciDscDump(Handle(device), lane, level, &sink, &outcome);
  // The levels collected are kept even when others failed; a file with nothing in it is not
  // made, and an older file of that name stays as it was.
  if (outcome.WriteFailed || outcome.Collected.empty() || !HostOutputCommit(&file)) {
    if (file.Error != HostFileError::None) PrintError("%s", HostFileErrorText(file).c_str());
    HostOutputAbandon(&file);
    PrintDebug("Failed to retrieve dsc dump (0x%x)", status);
    PrintError("Failed to retrieve dscdump.");
    ReportLevels(outcome);
    return LINKDIAG_CMD_STATUS_DSCDUMP_FAILED;
  }
  if (a.Verbose && !ShowDump(name)) {
    PrintError("Failed to retrieve dscdump.");
    return LINKDIAG_CMD_STATUS_DSCDUMP_FAILED;
  }
  if (status != 0) {
    PrintError("Failed to retrieve dscdump.");
    ReportLevels(outcome);
    PrintLine("The levels collected are in %s.", name.c_str());
    return LINKDIAG_CMD_STATUS_DSCDUMP_FAILED;
  }
  PrintLine("\nGenerated dscdump file %s successfully", name.c_str());
  if (gJsonEnabled) {
    JSON_NODE object = zclJsonNewObject("dscdump", "dscdump");
    zclJsonAddPair(&object, "Generated dscdump file", "Generated dscdump file", name.c_str());
    zclJsonAddCollection(&object);
    zclJsonFree(&object);
  }
  return 0;
}

// Refuses the options that belong to the other operations, then checks lane and level. A missing
// --file is no error, since RunDscDump then uses a default name or a scratch file.
uint32_t ValidateDscDump(const LinkdiagArgs& a) {
  if (AnyCoefficient(a) || a.Show || a.Set || a.Modulation || a.Start || a.Stop || a.Clear || a.Counters)
    return LINKDIAG_CMD_STATUS_INVALID_SYNTAX;
  if (!a.Lane) {
    PrintError("Invalid Syntax. '-l|--lane' is a mandatory argument.");
    return LINKDIAG_CMD_STATUS_LANE_MISSING;
  }
  if (a.LaneValue > 255) {
    PrintError("Invalid lane value. '-l|--lane' cannot have the value greater than 255.");
    return LINKDIAG_CMD_STATUS_INVALID_LANE;
  }
  if (a.DiagLevel && a.DiagLevelValue > NIC_DSC_MAX_LEVEL) {
    PrintError("Invalid diag level. Valid range is 0 to 12.");
    return LINKDIAG_CMD_STATUS_INVALID_DIAG_LEVEL;
  }
  // The dump's lines go to the console as they are and would not form part of a JSON document.
  if (a.Verbose && gJsonEnabled) {
    PrintError("json is not supported along with '-V' option.");
    return LINKDIAG_CMD_STATUS_VERBOSE_JSON;
  }
  return 0;
}

// ---- Table ----

uint32_t RunHelp(const LinkdiagArgs&, NicDevice* device);

const char* const kDescription[] = {
    "Link diagnostics: TX FIR coefficients of the SerDes lanes, FEC data recording statistics and",
    "the SerDes DSC dump.",
};

const char* const kExamples[] = {
    "linkdiag --txfir --show --modulation_type PAM4 --lane 0",
    "linkdiag --txfir --set -M NRZ -l 3 --pre1 -4 --pre2 0 --main 96 --post1 -12 --post2 0 --post3 0 --amp 8",
    "linkdiag --fdrstat --start",
    "linkdiag --fdrstat --counters",
    "linkdiag --dscdump --lane 0 --diag_level 0 --file lane0.dmp",
};

constexpr uint32_t kArden2 = FAMILY_MASK_ARDEN2;

// The values stay text because they can be negative and their ranges differ, which CoefValue
// checks later. The index ties the option to its Coef in both pointer tables.
#define LINKDIAG_COEF(name, index, help)                                                               \
  {.Long = name, .Kind = OPTION_KIND_NUMBER_TEXT, .Given = kCoefGiven[index],                           \
   .Text = kCoefText[index], .Help = help}

// Rows with Operation set carry a handler, and the others modify them. A new option also needs a
// field in LinkdiagArgs and a place in the validators, which name one by one the options an
// operation refuses.
constexpr LinkdiagOption kOptions[] = {
    {.Long = "--txfir", .Short = "-T", .Given = &LinkdiagArgs::TxFir, .Help = "TX FIR coefficients of a lane.",
     .Operation = true, .Handler = RunTxFir, .SyntaxGroup = 1,
     .Syntax = "linkdiag -T|--txfir --show|--set -M|--modulation_type <type> -l|--lane <lane|lane mask>",
     .SyntaxMore = "[--pre1 --pre2 --pre3 --main --post1 --post2 --post3 --amp --nlcl --nlcu <value>]"},
    {.Long = "--show", .Given = &LinkdiagArgs::Show, .Help = "Show the coefficients."},
    {.Long = "--set", .Given = &LinkdiagArgs::Set, .Help = "Set the coefficients (toggles the links)."},
    {.Long = "--modulation_type", .Short = "-M", .Kind = OPTION_KIND_STRING, .Given = &LinkdiagArgs::Modulation,
     .Text = &LinkdiagArgs::ModulationText,
     .Help = "NRZ, PAM4, C2MNRZ, C2MPAM4, PAM4-112, C2MPAM4-112G or LPOPAM4-112G."},
    {.Long = "--lane", .Short = "-l", .Kind = OPTION_KIND_UNSIGNED, .Given = &LinkdiagArgs::Lane,
     .Number = &LinkdiagArgs::LaneValue, .Help = "Lane number (show, dscdump) or lane mask (set), 0 to 255."},
    LINKDIAG_COEF("--pre1", PRE1, "Pre-cursor 1 (-32768 to 32767)."),
    LINKDIAG_COEF("--pre2", PRE2, "Pre-cursor 2 (-32768 to 32767)."),
    LINKDIAG_COEF("--pre3", PRE3, "Pre-cursor 3 (-32768 to 32767)."),
    LINKDIAG_COEF("--main", MAIN, "Main cursor (-32768 to 32767)."),
    LINKDIAG_COEF("--post1", POST1, "Post-cursor 1 (-32768 to 32767)."),
    LINKDIAG_COEF("--post2", POST2, "Post-cursor 2 (-32768 to 32767)."),
    LINKDIAG_COEF("--post3", POST3, "Post-cursor 3 (-32768 to 32767)."),
    LINKDIAG_COEF("--amp", AMP, "Amplitude (-32768 to 32767)."),
    LINKDIAG_COEF("--nlcl", NLCL, "Non-linear compensation, lower (-100 to 100)."),
    LINKDIAG_COEF("--nlcu", NLCU, "Non-linear compensation, upper (-100 to 100)."),
    {.Long = "--fdrstat", .Short = "-F", .Given = &LinkdiagArgs::FdrStat, .Help = "FEC data recording statistics.",
     .Families = kArden2, .Operation = true, .Handler = RunFdrStat, .SyntaxGroup = 2,
     .Syntax = "linkdiag -F|--fdrstat --start|--stop|--clear|--counters"},
    {.Long = "--start", .Given = &LinkdiagArgs::Start, .Help = "Start recording.", .Families = kArden2},
    {.Long = "--stop", .Given = &LinkdiagArgs::Stop, .Help = "Stop recording.", .Families = kArden2},
    {.Long = "--clear", .Given = &LinkdiagArgs::Clear, .Help = "Clear the counters.", .Families = kArden2},
    {.Long = "--counters", .Given = &LinkdiagArgs::Counters, .Help = "Show the counters.", .Families = kArden2},
    {.Long = "--dscdump", .Short = "-D", .Given = &LinkdiagArgs::DscDump, .Help = "SerDes DSC dump of a lane into a file.",
     .Operation = true, .Handler = RunDscDump, .SyntaxGroup = 3,
     .Syntax = "linkdiag -D|--dscdump -l|--lane <lane> [-a|--diag_level <0-12>] [-V] [-f|--file <file name>]"},
    {.Long = "--diag_level", .Short = "-a", .Kind = OPTION_KIND_UNSIGNED, .Given = &LinkdiagArgs::DiagLevel,
     .Number = &LinkdiagArgs::DiagLevelValue, .Help = "DSC dump level, 0 to 12 (all levels when not given)."},
    {.Short = "-V", .Given = &LinkdiagArgs::Verbose, .Help = "Show the DSC dump on the console."},
    {.Long = "--file", .Short = "-f", .Kind = OPTION_KIND_STRING, .Given = &LinkdiagArgs::File,
     .Text = &LinkdiagArgs::FileText, .Help = "DSC dump file name."},
    {.Long = "--help", .Short = "-h", .Given = &LinkdiagArgs::Help, .Help = "prints the linkdiag help",
     .Operation = true, .Handler = RunHelp, .Offline = true},
};
#undef LINKDIAG_COEF
// Evaluated at compile time, so an option table that fails the shared check stops the build.
static_assert(zclCommandTableIsSound<LinkdiagArgs>(kOptions));

// Declared ahead because kLinkdiag points to it while its body needs kLinkdiag. RunHelp is
// declared early for the same reason, through kOptions.
uint32_t Validate(const LinkdiagArgs& a, const LinkdiagOption** operation);
uint32_t Offline(const LinkdiagOption&) {
  PrintError("The linkdiag command needs a selected device.");
  return LINKDIAG_CMD_STATUS_INVALID_SYNTAX;
}

// Ties the help texts, the option table, the syntax error and the two callbacks into the one
// object that the functions at the end pass to the shared command code.
const COMMAND_DESC<LinkdiagArgs> kLinkdiag = {
    {"linkdiag", kDescription, kExamples}, kOptions, LINKDIAG_CMD_STATUS_INVALID_SYNTAX,
    "Command 'linkdiag' has invalid syntax.", Validate, Offline,
};

uint32_t RunHelp(const LinkdiagArgs&, NicDevice* device) {
  zclPrintCommandHelp(kLinkdiag, device);
  return 0;
}

// Demands exactly one operation first, so --txfir with --fdrstat is refused before any detailed
// check. With --help the remaining options are not examined.
uint32_t Validate(const LinkdiagArgs& a, const LinkdiagOption** operation) {
  if (zclGivenOperations(kLinkdiag, a, operation) != 1) return LINKDIAG_CMD_STATUS_INVALID_SYNTAX;
  if (a.Help) return 0;
  if (a.TxFir) return ValidateTxFir(a);
  if (a.DscDump) return ValidateDscDump(a);
  // --fdrstat: exactly one of its operations and nothing else.
  const bool others =
      a.Show || a.Set || a.Modulation || a.Lane || a.DiagLevel || a.Verbose || a.File || AnyCoefficient(a);
  // The sum counts the actions given: --start alone makes 1 and passes, --start --stop makes 2,
  // and no action makes 0; both of these are refused. It relies on a given flag holding 1.
  return !others && a.Start + a.Stop + a.Clear + a.Counters == 1 ? 0 : LINKDIAG_CMD_STATUS_INVALID_SYNTAX;
}

}  // namespace

VELMAR_COMMAND(nicLinkdiag, kLinkdiag)
