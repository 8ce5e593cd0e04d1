// The qos command: the DCB state of the selected port (ETS, PFC, application priorities and TC
// rate limits), its DSCP-to-priority map, the ingress and egress CoSQ parameters at run time or
// in NVM, and the timed transmit pacing profile.
#include <cstring>
#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/handlers.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/qos/qos_ops.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

struct QosArgs {
  uint8_t Ets, Dscp2prio, Ingress, Egress, Pacing, Cosq, Show, Set, State, Mode, Persistent, Help;
  uint8_t Port, Max, Ep0, Ep1, Ep2, Ep3;
  uint32_t StateValue, ModeValue, PortValue, MaxValue, Ep0Value, Ep1Value, Ep2Value, Ep3Value;
  uint32_t Words;  // command words, "qos" included
};
using QosOption = COMMAND_OPTION<QosArgs>;

uint32_t Handle(const NicDevice* d) { return d->PtrDeviceInfo->ProductHandle; }

// The adapter's host interface name; empty when discovery found none.
const char* InterfaceName(const NicDevice* device) {
  const char* name = device->PtrDeviceInfo->InterfaceName;
  return name[0] != '\0' ? name : nullptr;
}

uint32_t InterfaceNotFound() {
  PrintError("Interface name not found.");
  return QOS_CMD_STATUS_INTERFACE_NOT_FOUND;
}

// ---- DCB display ----

void PrintApps(const std::vector<NicDcbApp>& apps, FieldPrinter& out) {
  if (apps.empty()) return;
  out.Text("IEEE 8021QAZ APP TLV:");
  for (size_t i = 0; i < apps.size() && i < NIC_DCB_MAX_APPS; ++i) {
    const NicDcbApp& app = apps[i];
    out.Text(niciFormat("\t APP#%zu:", i));
    out.Text(niciFormat("\t  Priority: %d", app.Priority));
    out.Text(niciFormat("\t  Sel: %d", app.Selector));
    switch (app.Selector) {
      case NIC_DCB_APP_SEL_ETHERTYPE: out.Text(niciFormat("\t  Ethertype: 0x%x", app.Protocol)); break;
      case NIC_DCB_APP_SEL_TCP: out.Text(niciFormat("\t  TCP or SCTP Port: %d", app.Protocol)); break;
      case NIC_DCB_APP_SEL_UDP: out.Text(niciFormat("\t  UDP or DCCP: %d", app.Protocol)); break;
      case NIC_DCB_APP_SEL_ANY_PORT: out.Text(niciFormat("\t  TCP, SCTP, UDP, or DCCP: %d", app.Protocol)); break;
      case NIC_DCB_APP_SEL_DSCP: out.Text(niciFormat("\t  DSCP: %d", app.Protocol)); break;
      case NIC_DCB_APP_SEL_MPLS: out.Text(niciFormat("\t  MPLS: %d", app.Protocol)); break;
      default: break;
    }
    out.Text(" ");
  }
}

void PrintEtsAndPfc(const NicDcbParams& dcb, FieldPrinter& out) {
  const NicIeeeEts& ets = dcb.Ets;
  const size_t tcs = ets.TcCount < 8 ? ets.TcCount : 8;
  std::string prioMap, bandwidth, tsaMap, pfc;
  for (int p = 0; p < 8; ++p) prioMap += niciFormat("%d:%i ", p, ets.PrioTc[p]);
  for (size_t tc = 0; tc < tcs; ++tc) bandwidth += niciFormat("%i%% ", ets.TcTxBandwidth[tc]);
  for (size_t tc = 0; tc < tcs; ++tc)
    tsaMap += niciFormat("%zu:%s ", tc, ets.TcTsa[tc] == NIC_IEEE_TSA_ETS ? "ets" : "strict");
  const std::string etsTitle = "IEEE 8021QAZ ETS Configuration TLV:";
  out.Begin("IEEE 8021QAZ ETS Configuration TLV", &etsTitle);
  const std::string prioLine = "\t PRIO_MAP: " + prioMap, bwLine = "\t TC Bandwidth: " + bandwidth,
                    tsaLine = "\t TSA_MAP: " + tsaMap;
  out.Row("PRIO_MAP", prioMap, &prioLine);
  out.Row("TC Bandwidth", bandwidth, &bwLine);
  out.Row("TSA_MAP", tsaMap, &tsaLine);
  out.End();
  for (int p = 0; p < 8; ++p)
    if (dcb.Pfc.PfcEnable & (1u << p)) pfc += niciFormat("%i ", p);
  if (pfc.empty()) pfc = "none";
  const std::string pfcTitle = "IEEE 8021QAZ PFC TLV:", pfcLine = "\t PFC enabled: " + pfc;
  out.Begin("IEEE 8021QAZ PFC TLV", &pfcTitle);
  out.Row("PFC enabled", pfc, &pfcLine);
  out.End();
}

uint32_t GetqosFailed() {
  PrintError("getqos command failed.");
  return QOS_CMD_STATUS_GETQOS_FAILED;
}

uint32_t ShowEts(NicDevice* device) {
  if (InterfaceName(device) == nullptr) return InterfaceNotFound();
  NicDcbParams dcb;
  if (niciGetIEEQRIXCmd(Handle(device), true, &dcb) != 0) {
    PrintDebug("Failed to get the dcb parameters.");
    return GetqosFailed();
  }
  JSON_NODE root = zclJsonNewObject("getqos", "getqos");
  uint32_t status = 0;
  {
    TextFieldPrinter text;
    JsonFieldPrinter json(&root);
    FieldPrinter& out = gJsonEnabled ? static_cast<FieldPrinter&>(json) : text;
    PrintEtsAndPfc(dcb, out);
    PrintApps(dcb.Apps, out);
    bool anyBandwidth = false;
    for (uint8_t bw : dcb.Ets.TcTxBandwidth) anyBandwidth = anyBandwidth || bw != 0;
    if (anyBandwidth) {
      uint32_t rates[8];
      if (niciQosTcRateLimits(Handle(device), dcb.Ets, rates) != 0) {
        status = GetqosFailed();
      } else {
        std::string limits;
        for (uint32_t r : rates) limits += niciFormat("%u%% ", r);
        const std::string line = "TC Rate Limit: " + limits;
        out.Row("TC Rate Limit", limits, &line);
      }
    }
  }
  if (status == 0 && gJsonEnabled) zclJsonAddCollection(&root);
  zclJsonFree(&root);
  return status;
}

// --ets without --show: nothing here carries ETS parameters, so the checks run and the command
// ends in its invalid-syntax report.
uint32_t ConfigureEts(NicDevice* device) {
  bool configurable = false;
  if (niciQosEtsConfigurable(Handle(device), &configurable) != 0 || !configurable) {
    PrintError("Configuring ets is not supported on this hardware.");
    return QOS_CMD_STATUS_ETS_CONFIG_UNSUPPORTED;
  }
  const char* name = InterfaceName(device);
  if (name == nullptr) return InterfaceNotFound();
  NicDcbParams dcb;
  if (niciGetIEEQRIXCmd(Handle(device), false, &dcb) != 0) {
    PrintError("Failed to configure the enhanced transmission selection (ets).");
    return QOS_CMD_STATUS_ETS_CONFIG_FAILED;
  }
  if (std::strcmp(name, "Not Available") != 0) PrintError("Failed to configure the enhanced transmission selection (ets).");
  return QOS_CMD_STATUS_INVALID_SYNTAX;
}

// ---- DSCP display ----

uint32_t ShowDscp2Prio(NicDevice* device) {
  if (InterfaceName(device) == nullptr) return InterfaceNotFound();
  NicDcbParams dcb;
  if (niciGetIEEQRIXCmd(Handle(device), true, &dcb) != 0) {
    PrintDebug("Failed to get the dcb parameters.");
    PrintError("Failed to get dscp2prio list.");
    return QOS_CMD_STATUS_DSCP2PRIO_FAILED;
  }
  if (dcb.Apps.empty()) {
    PrintError("DSCP to priority mapping not found.");
    return QOS_CMD_STATUS_DSCP2PRIO_NOT_FOUND;
  }
  constexpr size_t kMaxPerPriority = 64;
  std::vector<uint16_t> byPriority[8];
  for (const NicDcbApp& app : dcb.Apps) {
    if (app.Selector != NIC_DCB_APP_SEL_DSCP) continue;
    if (app.Priority >= 8) {
      PrintDebug("Skipping DSCP %d: priority %d is out of range", app.Protocol, app.Priority);
      continue;
    }
    if (byPriority[app.Priority].size() >= kMaxPerPriority) {
      PrintDebug("Skipping DSCP %d: priority %d holds %zu values", app.Protocol, app.Priority, kMaxPerPriority);
      continue;
    }
    byPriority[app.Priority].push_back(app.Protocol);
  }
  JSON_NODE root = zclJsonNewArray("dscp2prio", "dscp2prio");
  {
    JsonFieldPrinter json(&root);
    PrintText("dscp2prio mapping:");
    for (int p = 0; p < 8; ++p) {
      if (byPriority[p].empty()) continue;
      std::string screen, list;
      for (size_t i = 0; i < byPriority[p].size(); ++i) {
        const bool last = i + 1 == byPriority[p].size();
        screen += niciFormat(last ? "%d" : "%d,", byPriority[p][i]);
        list += niciFormat(last ? "%d" : "%d, ", byPriority[p][i]);
      }
      PrintText("\n\t  priority:%d dscp:%s", p, screen.c_str());
      if (gJsonEnabled) {
        // The priority's DSCP values travel with it.
        json.Begin(niciFormat("priority %d dscp", p).c_str());
        json.Row("dscp", list);
        json.End();
      }
    }
    PrintText("\n");
  }
  if (gJsonEnabled) zclJsonAddCollection(&root);
  zclJsonFree(&root);
  return 0;
}

// ---- CoSQ ----

const char* Side(uint8_t direction) { return direction == NIC_COSQ_INGRESS ? "ingressqos" : "egressqos"; }

struct Refusal {
  uint32_t Status;
  const char* Message;
  const char* More;
};
constexpr Refusal kRefusals[] = {
    {QOS_CMD_STATUS_TCS_INTERFACES_UP, "Cannot configure TCs with interfaces up.", nullptr},
    {QOS_CMD_STATUS_TCS_BELOW_MINIMUM, "Configured TCs are less than the minimum required.",
     "If RoCE is enabled the minimum is 3 TC's else the minimum is the one."},
    {QOS_CMD_STATUS_TCS_ABOVE_MAXIMUM, "Configured TCs are more than the maximum allowed.", nullptr},
    {QOS_CMD_STATUS_TCS_NOT_CONTIGUOUS, "Configured TCs are not contiguous.", nullptr},
    {QOS_CMD_STATUS_TC_PRIORITY_MAPPED, "Cannot configure TC that has a priority mapping.", nullptr},
    {QOS_CMD_STATUS_TC_PFC_PRIORITY, "Cannot configure TC that has a priority with pfc enabled.", nullptr},
    {QOS_CMD_STATUS_LOSSLESS_LAYOUT,
     "Cannot configure TCs 0-2 differently than TC 0 and 2 as lossy and tc 1 as lossless.",
     "A maximum of 4 TCs can be configured as lossless. TCs 1, 3, 4, 5, 6, and 7 can be configured as lossless."},
    {QOS_CMD_STATUS_TOO_MANY_LOSSLESS, "Cannot configure more than 4 lossless TCs.",
     "TCs 1, 3, 4, 5, 6, and 7 can be configured as lossless."},
};

uint32_t SetCosq(const QosArgs& a, NicDevice* device, uint8_t direction) {
  NicCosqParams p;
  p.Direction = direction;
  p.Persistent = a.Persistent;
  if (a.State) {
    p.Valid |= NIC_COSQ_VALID_STATE;
    p.State = uint8_t(a.StateValue);
  }
  if (a.Mode) {
    p.Valid |= NIC_COSQ_VALID_MODE;
    p.Mode = uint8_t(a.ModeValue);
  }
  NicCosqSetOutcome outcome;
  const uint32_t status = niciSetAdptvQoSFTRParams(Handle(device), p, &outcome);
  const char* side = Side(direction);
  if (status == 0) {
    if (!a.Persistent) {
      PrintLine("%s parameters configured successfully", side);
    } else {
      PrintLine("%s parameters saved successfully. This configuration will be applied across the device.", side);
      PrintLine("Please reboot the host or power cycling the system for changes to take effect.");
    }
    return 0;
  }
  if (status == TAMSEL_STATUS_QOS_TOO_MANY_TCS) {
    PrintError("Failed to configure CoSQ. Because trying to configure more than hardware supported traffic classes.");
    return QOS_CMD_STATUS_TOO_MANY_TCS;
  }
  if (a.Persistent) {
    PrintDebug("Failed to persistent the feature parameters (0x%x)", status);
    PrintError("Failed to persistent the %s feature configuration.", side);
    if (outcome.RestoreFailed)
      PrintError("The options written before the failure could not all be put back: the NVM copy may hold part of "
                 "the new settings.");
    return direction == NIC_COSQ_INGRESS ? QOS_CMD_STATUS_INGRESS_PERSIST_FAILED : QOS_CMD_STATUS_EGRESS_PERSIST_FAILED;
  }
  PrintDebug("Failed to set feature parameters (0x%x)", status);
  const uint32_t base = direction == NIC_COSQ_INGRESS ? TAMSEL_QOS_INGRESS_REFUSAL_BASE : TAMSEL_QOS_EGRESS_REFUSAL_BASE;
  if (status >= base + QOS_COSQ_FIRST_REFUSAL && status <= base + QOS_COSQ_LAST_REFUSAL) {
    const Refusal& r = kRefusals[status - base - QOS_COSQ_FIRST_REFUSAL];
    PrintError("%s", r.Message);
    if (r.More != nullptr) PrintError("%s", r.More);
    return r.Status;
  }
  PrintError("Failed to set %s parameters.", side);
  return direction == NIC_COSQ_INGRESS ? QOS_CMD_STATUS_INGRESS_SET_FAILED : QOS_CMD_STATUS_EGRESS_SET_FAILED;
}

uint32_t ShowCosq(const QosArgs& a, NicDevice* device, uint8_t direction, JSON_NODE* array) {
  NicCosqParams p;
  p.Direction = direction;
  p.Persistent = a.Persistent;
  const bool ingress = direction == NIC_COSQ_INGRESS;
  const uint32_t status = niciGetAdptvQoSFTRParams(Handle(device), &p);
  if (status == TAMSEL_FW_STATUS_UNSUPPORTED) {
    PrintError("Query %s does not support by active firmware.", Side(direction));
    return ingress ? QOS_CMD_STATUS_INGRESS_QUERY_UNSUPPORTED : QOS_CMD_STATUS_EGRESS_QUERY_UNSUPPORTED;
  }
  if (status != 0) {
    PrintDebug("Failed to query %s CoSQ feature params (0x%x)", Side(direction), status);
    PrintError("Failed to query %s CoSQ feature params.", Side(direction));
    return ingress ? QOS_CMD_STATUS_INGRESS_QUERY_FAILED : QOS_CMD_STATUS_EGRESS_QUERY_FAILED;
  }
  PrintLine("");
  PrintLine(ingress ? "Receive side CoSQ Information :" : "Transmit side CoSQ Information :");
  PrintLine("");
  if (ingress) {
    PrintLine("%-4s %-10s %-10s", "TC", "State", "Mode");
    PrintLine("%-4s %-10s %-10s", "**", "******", "*****");
  } else {
    PrintLine("%-4s %-10s", "TC", "State");
    PrintLine("%-4s %-10s", "**", "******");
  }
  JsonFieldPrinter json(array);
  for (int tc = 0; tc < 8; ++tc) {
    const char* state = (p.State >> tc) & 1 ? "Enabled" : "Disabled";
    const char* mode = (p.Mode >> tc) & 1 ? "Lossless" : "Lossy";
    if (ingress)
      PrintLine(" %-3d %-10s %-10s", tc, state, mode);
    else
      PrintLine(" %-3d %-10s", tc, state);
    if (!gJsonEnabled) continue;
    json.Begin(niciFormat("TC-%d", tc).c_str());
    json.Row("State", state);
    if (ingress) json.Row("Mode", mode);
    json.End();
  }
  return 0;
}

uint32_t RunCosq(const QosArgs& a, NicDevice* device) {
  const uint8_t direction = a.Ingress ? NIC_COSQ_INGRESS : NIC_COSQ_EGRESS;
  const char* key = a.Ingress ? "ingress" : "egress";
  JSON_NODE array = zclJsonNewArray(key, key);
  const uint32_t status = a.Set ? SetCosq(a, device, direction) : ShowCosq(a, device, direction, &array);
  // The array goes into the document whatever the outcome.
  if (gJsonEnabled) zclJsonAddCollection(&array);
  zclJsonFree(&array);
  return status;
}

// ---- Timed transmit pacing ----

uint32_t RunPacing(const QosArgs&, NicDevice* device) {
  JSON_NODE array = zclJsonNewArray("Tx-Pacing-Rate-Profile", "Tx-Pacing-Rate-Profile");
  uint32_t status = 0;
  bool supported = false;
  uint8_t answer[QrixTimedTxPacingProfileQcfgResponse::SIZE] = {};
  if (niciTimedTxPacingSupported(Handle(device), &supported) != 0) {
    PrintError("Failed to query the timed tx rate pacing profile.");
    status = QOS_CMD_STATUS_PACING_QUERY_FAILED;
  } else if (!supported) {
    PrintError("Timed tx pacing rate profile does not support on this hardware.");
    status = QOS_CMD_STATUS_PACING_UNSUPPORTED;
  } else if (niciQueryTTXPacingRateProfile(Handle(device), answer, sizeof answer) != 0) {
    PrintError("Failed to query the timed tx rate pacing profile.");
    status = QOS_CMD_STATUS_PACING_QUERY_FAILED;
  } else {
    const uint8_t profile = answer[QrixTimedTxPacingProfileQcfgResponse::PROFILE.Offset];
    const char* text = profile == 0 ? "60 Mbps" : profile == 1 ? "50 Gbps" : "Not applicable";
    PrintLine("Active timed tx pacing rate profile : %s", text);
    if (gJsonEnabled) {
      JsonFieldPrinter json(&array);
      json.Row("Active timed tx pacing rate profile", text);
    }
  }
  if (gJsonEnabled) zclJsonAddCollection(&array);
  zclJsonFree(&array);
  return status;
}

// ---- Table ----

uint32_t RunHelp(const QosArgs&, NicDevice* device);
uint32_t RunEts(const QosArgs& a, NicDevice* device) { return a.Show ? ShowEts(device) : ConfigureEts(device); }
uint32_t RunDscp(const QosArgs&, NicDevice* device) { return ShowDscp2Prio(device); }

const char* const kDescription[] = {
    "This command can be used to query and configure the various QOS parameters such as",
    "ETS, transmit(egress) and receive(ingress) buffer threshold input parameters",
};

const char* const kExamples[] = {
    "To show the ETS(enhanced transmission selection) configuration",
    "    qos --ets --show",
    "To query the dscp to priority mapping",
    "    qos --dscp2prio",
    "To query the ingress cosq parameters",
    "    qos --ingress --cosq --show",
    "To enable all the 8 traffic classes and mode lossless(1) is configured on traffic class 4",
    "    qos --ingress --cosq --set --state 255 --mode 16",
    "To query the egress cosq parameters",
    "    qos --egress --cosq --show",
    "To configure the egress cosq parameters. Below example enables all the 8 queues",
    "    qos --egress --cosq --set --state 255",
    "To query the timed tx pacing rate profile.",
    "    qos --timed_tx_pacing_rate_profile --show",
};

constexpr uint32_t kCosqFamilies = FAMILY_MASK_FROM_BELMOT;
constexpr uint32_t kPacingFamilies = FAMILY_MASK_ARDEN2;

constexpr QosOption kOptions[] = {
    {.Long = "--ets", .Short = "-E", .Given = &QosArgs::Ets,
     .Help = "Query or Configure enhanced transmission selection, priority to traffic class,",
     .HelpMore = "traffic class bandwidths and the list of configured application tlvs.", .Operation = true,
     .Handler = RunEts, .SyntaxGroup = 1, .Syntax = "qos <-E|--ets> --show"},
    {.Long = "--dscp2prio", .Short = "-D", .Given = &QosArgs::Dscp2prio, .Help = "query the dscp to priority mapping.",
     .Operation = true, .Handler = RunDscp, .SyntaxGroup = 2, .Syntax = "qos <-D|--dscp2prio>"},
    {.Long = "--ingress", .Short = "-n", .Given = &QosArgs::Ingress,
     .Help = "Query and configure the QoS dynamically at receive buffer thresholds by configuring different input "
             "parameters.",
     .Families = kCosqFamilies, .Operation = true, .Handler = RunCosq, .SyntaxGroup = 3,
     .Syntax = "qos <-n|--ingress> --cosq --show [-p|--persistent]",
     .SyntaxMore = "qos <-n|--ingress> --cosq --set --state <value> [--mode <value>] [-p|--persistent]"},
    {.Long = "--egress", .Short = "-e", .Given = &QosArgs::Egress,
     .Help = "Query and configure the QoS dynamically at transmit buffer thresholds by configuring different input "
             "parameters.",
     .Families = kCosqFamilies, .Operation = true, .Handler = RunCosq, .SyntaxGroup = 4,
     .Syntax = "qos <-e|--egress> --cosq --show [-p|--persistent]",
     .SyntaxMore = "qos <-e|--egress> --cosq --set --state <value> [-p|--persistent]"},
    {.Long = "--cosq", .Given = &QosArgs::Cosq,
     .Help = "This option is used to query or set the cosq parameter i.e. cosq state and the mode.",
     .Families = kCosqFamilies},
    {.Long = "--show", .Given = &QosArgs::Show, .Help = "show"},
    {.Long = "--set", .Given = &QosArgs::Set, .Help = "set", .Families = kCosqFamilies},
    {.Long = "--state", .Kind = OPTION_KIND_UNSIGNED, .Given = &QosArgs::State, .Number = &QosArgs::StateValue,
     .Help = "Bitmask field indicating which traffic classes are enabled or disabled. Each bit represents a specific",
     .HelpMore = "traffic class, where bit 0 represents traffic class 0 and so on. A value of 0 indicates that the "
                 "traffic class is not enabled.",
     .Families = kCosqFamilies},
    {.Long = "--mode", .Kind = OPTION_KIND_UNSIGNED, .Given = &QosArgs::Mode, .Number = &QosArgs::ModeValue,
     .Help = "Bitmask field indicating which traffic class is lossy or lossless. Each bit represents a specific traffic",
     .HelpMore = "class, where bit 0 represents traffic class 0 and so on. A value of 0 indicates that the traffic "
                 "class is lossy and value 1 indicates that the traffic class is lossless.",
     .Families = kCosqFamilies},
    {.Long = "--persistent", .Short = "-p", .Given = &QosArgs::Persistent,
     .Help = "read or write the NVM copy instead of the run-time state", .Families = kCosqFamilies},
    {.Long = "--timed_tx_pacing_rate_profile", .Short = "-g", .Given = &QosArgs::Pacing,
     .Help = "Query the timed tx pacing rate profile.", .Families = kPacingFamilies, .Operation = true,
     .Handler = RunPacing, .SyntaxGroup = 5, .Syntax = "qos <-g|--timed_tx_pacing_rate_profile> --show"},
    {.Long = "--port", .Kind = OPTION_KIND_UNSIGNED, .Given = &QosArgs::Port, .Number = &QosArgs::PortValue,
     .Help = "accepted and ignored"},
    {.Long = "--max", .Kind = OPTION_KIND_UNSIGNED, .Given = &QosArgs::Max, .Number = &QosArgs::MaxValue,
     .Help = "accepted and ignored"},
    {.Long = "--ep0", .Kind = OPTION_KIND_UNSIGNED, .Given = &QosArgs::Ep0, .Number = &QosArgs::Ep0Value,
     .Help = "accepted and ignored"},
    {.Long = "--ep1", .Kind = OPTION_KIND_UNSIGNED, .Given = &QosArgs::Ep1, .Number = &QosArgs::Ep1Value,
     .Help = "accepted and ignored"},
    {.Long = "--ep2", .Kind = OPTION_KIND_UNSIGNED, .Given = &QosArgs::Ep2, .Number = &QosArgs::Ep2Value,
     .Help = "accepted and ignored"},
    {.Long = "--ep3", .Kind = OPTION_KIND_UNSIGNED, .Given = &QosArgs::Ep3, .Number = &QosArgs::Ep3Value,
     .Help = "accepted and ignored"},
    {.Long = "--help", .Short = "-h", .Given = &QosArgs::Help, .Help = "prints the qos help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
static_assert(zclCommandTableIsSound<QosArgs>(kOptions));

uint32_t Validate(const QosArgs& a, const QosOption** operation);
uint32_t Offline(const QosOption&) {
  PrintError("The qos command needs a selected device.");
  return QOS_CMD_STATUS_INVALID_SYNTAX;
}

const COMMAND_DESC<QosArgs> kQos = {
    {"qos", kDescription, kExamples}, kOptions, QOS_CMD_STATUS_INVALID_SYNTAX, "Command 'qos' has invalid syntax.",
    Validate, Offline,
};

uint32_t RunHelp(const QosArgs&, NicDevice* device) {
  zclPrintCommandHelp(kQos, device);
  return 0;
}

const QosOption* Row(uint8_t QosArgs::*given) { return zclFindOption(kQos, given); }

// --cosq with exactly one of --show and --set; --set with a state or a mode in range.
uint32_t CheckCosq(const QosArgs& a) {
  if (!a.Cosq || (a.Show && a.Set) || (!a.Show && !a.Set)) return QOS_CMD_STATUS_INVALID_SYNTAX;
  if (a.Show) return a.State || a.Mode ? QOS_CMD_STATUS_INVALID_SYNTAX : 0;
  if (a.State && a.StateValue > 255) {
    PrintError("Invalid cosq state. Max 8 traffic classes can be configured. The valid range is from 0 to 255.");
    return QOS_CMD_STATUS_INVALID_COSQ_STATE;
  }
  if (a.Mode && a.ModeValue > 255) {
    PrintError("Invalid cosq mode. The valid range is from 0 to 255.");
    return QOS_CMD_STATUS_INVALID_COSQ_MODE;
  }
  if (!a.State && !a.Mode) {
    PrintError("Invalid user input. Please specify atleast one optional parameter \"--state\" or \"--mode\".");
    return QOS_CMD_STATUS_COSQ_VALUE_MISSING;
  }
  return 0;
}

// The word-count and combination rules; *operation is what runs.
uint32_t Validate(const QosArgs& a, const QosOption** operation) {
  *operation = nullptr;
  const uint32_t w = a.Words;
  if (a.Ets + a.Dscp2prio + a.Pacing + a.Help > 1 && !a.Ets) return QOS_CMD_STATUS_INVALID_SYNTAX;
  uint32_t status = 0;
  if (a.Help) {
    *operation = Row(&QosArgs::Help);
    return 0;
  }
  if (a.Ingress || a.Egress) {
    if (a.Show && (w > 5 || (w == 5 && !a.Persistent))) return QOS_CMD_STATUS_INVALID_SYNTAX;
    if (!a.Ingress && a.Set && a.Mode) return QOS_CMD_STATUS_INVALID_SYNTAX;
    status = CheckCosq(a);
    if (status != 0) return status;
    // --ets rides along: its own path runs (and ends in the invalid-syntax report).
    *operation = Row(a.Ets ? &QosArgs::Ets : a.Dscp2prio ? &QosArgs::Dscp2prio : a.Ingress ? &QosArgs::Ingress
                                                                                        : &QosArgs::Egress);
    return 0;
  }
  if (a.Ets) {
    if (!a.Show || w != 3) return QOS_CMD_STATUS_INVALID_SYNTAX;
    *operation = Row(&QosArgs::Ets);
  } else if (a.Dscp2prio) {
    if (w != 2) return QOS_CMD_STATUS_INVALID_SYNTAX;
    *operation = Row(&QosArgs::Dscp2prio);
  } else if (a.Pacing) {
    if (!a.Show || w > 3) return QOS_CMD_STATUS_INVALID_SYNTAX;
    *operation = Row(&QosArgs::Pacing);
  } else {
    return QOS_CMD_STATUS_INVALID_SYNTAX;
  }
  return 0;
}

// Parse, the word-count rules (they need the number of words), the operation; the invalid-syntax
// result prints its message and the help text.
uint32_t RunQos(uint32_t wordCount, char** words) {
  NicDevice* device = gPtrCurrentDevice;
  QosArgs args;
  uint32_t status = zclParseCommandWords(kQos, device, wordCount, words, &args);
  if (status != 0) {
    if (status == ZCL_STATUS_NO_OPTIONS) PrintError("No command options specified.");
    zclPrintCommandHelp(kQos, device);
    return status;
  }
  args.Words = wordCount;
  const QosOption* operation = nullptr;
  status = Validate(args, &operation);
  if (status == QOS_CMD_STATUS_INVALID_SYNTAX) PrintVerbose("nicQosValidateOptions failed");
  if (status == 0 && operation != nullptr) {
    status = device == nullptr && !operation->Offline ? Offline(*operation) : zclRunOperation(kQos, *operation, args, device);
    if (status == QOS_CMD_STATUS_INVALID_SYNTAX) PrintDebug("nicQosCmdExecute failed");
  }
  if (status == QOS_CMD_STATUS_INVALID_SYNTAX) {
    PrintError("%s", kQos.InvalidSyntaxMessage);
    zclPrintCommandHelp(kQos, device);
  }
  zclReleaseCommandWords(kQos, &args);
  return status;
}

}  // namespace

VELMAR_COMMAND_RUN_BY(nicQos, kQos, RunQos)
