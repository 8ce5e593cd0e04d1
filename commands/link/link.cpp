// The link command: the status of the selected device's port, its error counters, and the
// port's configuration: state (down, up, toggle), forced or autonegotiated speed with lanes and
// FEC, precoding, FEC force, the port module event log and the module's VDM.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/common/row_view.h"
#include "commands/handlers.h"
#include "commands/link/link_ops.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "syntax/option_parser.h"
#include "tamsel_lib/hal/nic/module/module_access.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/port/port_link.h"
#include "tamsel_lib/hal/nic/port/port_phy.h"
#include "tamsel_lib/hal/nic/module/module_messages.h"
#include "tamsel_lib/hal/nic/port/port_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/platform/host.h"

namespace {

// The byte members record that an option was given, and the values sit in separate members. That
// keeps a given zero apart from an absent option: "--port_state 0" sets PortState and leaves
// PortStateValue at 0, which is a real request for down. The option table reaches these members
// through member pointers, so a new option needs a member here and a row there.
struct LinkArgs {
  uint8_t Status, Counters, Show, PortState, PortSpeed, Autoneg, Training, Speed, Lanes, Fec, FecForce;
  uint8_t Precoding, PmEventLog, Vdm, Stats, Reset, Cfg, SamplingPeriod, Enable, Disable, Help;
  uint32_t PortStateValue, SpeedValue, LanesValue, FecValue, FecForceValue, SamplingPeriodValue;
  // The texts keep the word as typed. Handlers compare them with strcmp and no null test, so they
  // rely on the IsWord checks made during validation.
  char* AutonegText;
  char* TrainingText;
  char* PrecodingText;
};
using LinkOption = COMMAND_OPTION<LinkArgs>;

// Follows two pointers without a test, so the caller must hand in a device whose PtrDeviceInfo is
// set.
uint32_t Handle(const NicDevice* d) { return d->PtrDeviceInfo->ProductHandle; }

// ---- Port state ----

enum class PortStep { Down, Up };

// One half of a port state change; the link byte decides whether a request is needed.
uint32_t PortStateStep(uint32_t handle, uint16_t port, PortStep step) {
  NicPortPhyConfig phy;
  // The state is read afresh on each call, so in a toggle the Up half decides on what the port
  // reports after the Down half, not on an earlier snapshot.
  uint32_t status = nicGetPortPhyConfig(handle, port, &phy);
  if (status != 0) return status;
  NicPortPhyCfg cfg;
  cfg.Port = port;
  // LinkState 2 counts as up and 1 as down. Any other value matches neither test, so a request is
  // sent whichever step was asked for.
  if (step == PortStep::Up) {
    if (phy.LinkState == 2) {
      PrintDebug("Link is already up skipping issuing of qrix phy_cfg");
      return 0;
    }
    // Coming up is requested as a PHY reset, while going down forces the link down.
    cfg.Flags = QrixPortPhyCfgRequest::FLAGS_RESET_PHY;
  } else {
    if (phy.LinkState == 1) {
      PrintDebug("Link is already down skipping issuing of qrix phy_cfg");
      return 0;
    }
    cfg.Flags = QrixPortPhyCfgRequest::FLAGS_FORCE_LINK_DOWN;
  }
  return niciPortPhyCfg(handle, cfg);
}

// Outcome of a toggle: the first failure, and whether the port was left down by it.
struct ToggleOutcome {
  uint32_t Status = 0;
  bool LeftDown = false;
};

// Down, then up. Whatever failed on the way, the port is still brought up, so a failed toggle
// does not cut a remote administrator off; when even that fails the port is reported down.
ToggleOutcome Toggle(uint32_t handle, uint16_t port) {
  ToggleOutcome out;
  out.Status = PortStateStep(handle, port, PortStep::Down);
  Host().SleepMs(1);
  uint32_t up = PortStateStep(handle, port, PortStep::Up);
  if (up != 0) {
    // The link could not be read or the up request failed: ask for up without looking first.
    NicPortPhyCfg cfg;
    cfg.Port = port;
    cfg.Flags = QrixPortPhyCfgRequest::FLAGS_RESET_PHY;
    up = niciPortPhyCfg(handle, cfg);
  }
  if (out.Status == 0) out.Status = up;
  if (out.Status != 0) {
    NicPortPhyConfig phy;
    out.LeftDown = up != 0 || nicGetPortPhyConfig(handle, port, &phy) != 0 || phy.LinkState == 1;
  }
  return out;
}

void SayPortLeftDown() {
  PrintError("The port is down. Bring it up with 'link --port_state 1'.");
}

uint32_t RunPortState(const LinkArgs& a, NicDevice* device) {
  const uint32_t handle = Handle(device);
  uint16_t port = 0;
  NicPortPhyConfig phy;
  if (niciGetModulePortId(handle, &port) != 0 || nicGetPortPhyConfig(handle, port, &phy) != 0) {
    PrintError("Failed to configure the port state.");
    return LINK_CMD_STATUS_PORT_STATE_FAILED;
  }
  if (phy.ModuleStatus == 4) {
    PrintError("Transceiver module not inserted.");
    return LINK_CMD_STATUS_MODULE_NOT_INSERTED;
  }
  static const char* const kNotes[] = {"Configuring port state (Down) ....", "Configuring port state (Up) ....",
                                       "Toggling port state ...."};
  PrintLine("%s", kNotes[a.PortStateValue]);
  ToggleOutcome toggle;
  uint32_t status = 0;
  if (a.PortStateValue == 2) {
    toggle = Toggle(handle, port);
    status = toggle.Status;
  } else {
    status = PortStateStep(handle, port, a.PortStateValue == 1 ? PortStep::Up : PortStep::Down);
  }
  if (status != 0) {
    PrintDebug("Port state change failed (0x%x)", status);
    PrintError("Failed to configure the port state.");
    if (toggle.LeftDown) SayPortLeftDown();
    return LINK_CMD_STATUS_PORT_STATE_FAILED;
  }
  PrintLine("Port state configured successfully.");
  return 0;
}

// ---- Port speed ----

uint32_t SpeedFailed(uint32_t status) {
  PrintDebug("Port speed configuration failed (0x%x)", status);
  PrintError("Failed to set the port link parameters.");
  return LINK_CMD_STATUS_PORT_SPEED_FAILED;
}

// Builds one PHY request in one of two forms, autonegotiation or forced speed, and sends it at the
// end. Nothing is sent to the port until the whole request is ready, so an unsupported speed or
// lane count leaves its configuration untouched.
uint32_t RunPortSpeed(const LinkArgs& a, NicDevice* device) {
  namespace Q = QrixPortPhyCfgRequest;
  const uint32_t handle = Handle(device);
  uint16_t port = 0;
  NicPortPhyConfig phy;
  uint32_t status = niciGetModulePortId(handle, &port);
  if (status == 0) status = nicGetPortPhyConfig(handle, port, &phy);
  if (status != 0) return SpeedFailed(status);
  // Ports that report this option flag take their speeds through the Speeds2 fields, the others
  // through the older ones. The mask, its value and its enable bit must come from the same set.
  const bool speeds2 = phy.OptionFlags & QrixPortPhyQcfgResponse::OPTION_FLAGS_SPEEDS2;
  NicPortPhyCfg cfg;
  cfg.Port = port;
  // Validation lets through just "on" and "off", so the else branch means "off". TrainingText and
  // the numeric values are read there alone, because with "on" those options are refused and hold
  // nothing useful.
  if (std::strcmp(a.AutonegText, "on") == 0) {
    cfg.Flags = Q::FLAGS_RESTART_AUTONEG | Q::FLAGS_RESET_PHY;
    cfg.AutoMode = Q::AUTO_MODE_SPEED_MASK;
    if (speeds2) {
      cfg.Enables = Q::ENABLES_AUTO_LINK_SPEEDS2_MASK | Q::ENABLES_AUTO_MODE;
      // The whole supported mask is copied, so autonegotiation is offered every speed the port
      // reports rather than a chosen subset.
      cfg.AutoLinkSpeeds2Mask = phy.SupportedSpeeds2;
    } else {
      cfg.Enables = Q::ENABLES_AUTO_LINK_SPEED_MASK | Q::ENABLES_AUTO_MODE;
      cfg.AutoLinkSpeedMask = phy.SupportedSpeeds;
    }
  } else {
    LinkSpeedChoice choice;
    // Whether the port can do the speed is decided here, from its own PHY data; validation checks
    // the lane count and FEC number but not the speed. For "--speed 100000 --lanes 4" the call
    // gets 100000 and 4 and answers with a table row in choice.Row.
    status = nicLinkChooseSpeed(phy, a.SpeedValue, a.LanesValue, &choice);
    // Offered changes meaning with the status: it lists lane counts here and speeds in the next
    // case. Both cases return before choice.Row is used.
    if (status == LINK_CMD_STATUS_LANES_UNSUPPORTED) {
      PrintError("Invalid number of lanes provided for the given speed.");
      PrintLine("The valid lanes are: %s", choice.Offered.c_str());
      return status;
    }
    if (status == LINK_CMD_STATUS_SPEED_UNSUPPORTED) {
      PrintError("Firmware does not support the given speed.");
      PrintLine("Supported speed values in MB: %s", choice.Offered.c_str());
      PrintLine(" ");
      return status;
    }
    // For "--fec 4 --training on" this joins the flags for FEC choice 4 with training on, force
    // and PHY reset. One of the two training flags is always sent, so the setting is stated
    // explicitly either way.
    cfg.Flags = nicLinkFecFlags(a.FecValue) |
                (std::strcmp(a.TrainingText, "on") == 0 ? Q::FLAGS_LINK_TRAINING_ON : Q::FLAGS_LINK_TRAINING_OFF) |
                Q::FLAGS_FORCE | Q::FLAGS_RESET_PHY;
    // The row's mask says which field takes its code, since the three speed fields are separate.
    // The Second and Pam4 cases also name their field in Enables; the Legacy case fills its field
    // without adding an enable bit.
    switch (choice.Row->Mask) {
      case LinkSpeedMask::Second:
        cfg.ForceLinkSpeeds2 = choice.Row->Code;
        cfg.Enables = Q::ENABLES_FORCE_LINK_SPEEDS2;
        break;
      case LinkSpeedMask::Pam4:
        cfg.ForcePam4LinkSpeed = choice.Row->Code;
        cfg.Enables = Q::ENABLES_FORCE_PAM4_LINK_SPEED;
        break;
      case LinkSpeedMask::Legacy:
        cfg.ForceLinkSpeed = choice.Row->Code;
        break;
    }
  }
  status = niciPortPhyCfg(handle, cfg);
  if (status != 0) return SpeedFailed(status);
  PrintLine("Port speed configured successfully.");
  return 0;
}

// ---- Precoding and FEC force ----

uint32_t RunPrecoding(const LinkArgs& a, NicDevice* device) {
  const bool enable = std::strcmp(a.PrecodingText, "enable") == 0;
  const char* word = enable ? "enabled" : "disabled";
  PrintLine("Note: Precoding enable/disable operation will toggle the link. At this time firmware does not service");
  PrintLine("      other commands that operate on the PHY. System logs may indicate command timeouts.");
  PrintLine(" ");
  const uint32_t handle = Handle(device);
  uint16_t port = 0;
  uint32_t status = niciGetModulePortId(handle, &port);
  if (status == 0) {
    NicPortPhyCfg cfg;
    cfg.Port = port;
    cfg.Flags = enable ? QrixPortPhyCfgRequest::FLAGS_PRECODING_ON : QrixPortPhyCfgRequest::FLAGS_PRECODING_OFF;
    status = niciPortPhyCfg(handle, cfg);
  }
  if (status != 0) {
    PrintDebug("Precoding request failed (0x%x)", status);
    PrintError(enable ? "Failed to enable the precoding." : "Failed to disable the precoding.");
    return enable ? LINK_CMD_STATUS_PRECODING_ENABLE_FAILED : LINK_CMD_STATUS_PRECODING_DISABLE_FAILED;
  }
  const ToggleOutcome toggle = Toggle(handle, port);
  if (toggle.Status != 0) {
    // The precoding itself is set; the toggle that applies it failed.
    PrintDebug("Link toggle failed (0x%x)", toggle.Status);
    if (toggle.LeftDown)
      PrintError("Precoding %s, but the link toggle that applies it failed and the port is down. Bring it up "
                 "with 'link --port_state 1'.", word);
    else
      PrintError("Precoding %s, but the link toggle that applies it failed. Toggle the link with "
                 "'link --port_state 2'.", word);
    return toggle.Status;
  }
  PrintLine("Precoding %s successfully.", word);
  return 0;
}

// Both values send a PHY reset, so enabling disturbs the link as well. The request differs just by
// the disable flag, which is added for 0.
uint32_t RunFecForce(const LinkArgs& a, NicDevice* device) {
  const bool enable = a.FecForceValue == 1;
  PrintDebug(enable ? "Enabling FEC" : "Disabling FEC");
  const uint32_t handle = Handle(device);
  uint16_t port = 0;
  uint32_t status = niciGetModulePortId(handle, &port);
  if (status == 0) {
    NicPortPhyCfg cfg;
    cfg.Port = port;
    cfg.Flags = QrixPortPhyCfgRequest::FLAGS_RESET_PHY | (enable ? 0 : QrixPortPhyCfgRequest::FLAGS_FEC_DISABLE);
    status = niciPortPhyCfg(handle, cfg);
  }
  if (status != 0) {
    // A failed disable is a failure too: FEC is still on.
    PrintDebug("FEC request failed (0x%x)", status);
    PrintError(enable ? "Failed to enable FEC." : "Failed to disable FEC.");
    return enable ? LINK_CMD_STATUS_FEC_ENABLE_FAILED : LINK_CMD_STATUS_FEC_DISABLE_FAILED;
  }
  PrintLine(enable ? "FEC enabled successfully." : "FEC disabled successfully.");
  return 0;
}

// ---- Port module event log ----

uint32_t RunPmEventLog(const LinkArgs&, NicDevice* device) {
  const uint32_t handle = Handle(device);
  uint16_t port = 0;
  uint32_t flags = 0;
  if (niciGetModulePortId(handle, &port) != 0 || niciPortPhyQcaps(handle, port, &flags, nullptr) != 0 ||
      !(flags & QrixPortPhyQcapsResponse::FLAGS2_PM_EVENT_LOG)) {
    PrintError("port module event logs operation is not supported by the active firmware.");
    return LINK_CMD_STATUS_PM_LOG_UNSUPPORTED;
  }
  std::string text;
  uint32_t status = niciPortPmEventLog(handle, &text);
  if (status != 0 || text.empty()) {
    PrintDebug("Port module event log: 0x%x, %zu characters", status, text.size());
    PrintError("Failed to get the port module event logs.");
    return LINK_CMD_STATUS_PM_LOG_FAILED;
  }
  nicPrintLines(text);
  return 0;
}

// ---- Status and counters ----

uint32_t RunStatus(const LinkArgs&, NicDevice* device) {
  ViewRows rows;
  uint32_t status = nicLinkStatusRows(device, &rows);
  if (status != 0) {
    PrintDebug("Link details failed (0x%x)", status);
    PrintError("Failed to get the link details.");
    return LINK_CMD_STATUS_DETAILS_FAILED;
  }
  RowView("link status", 38).Rows(rows);
  return 0;
}

uint32_t RunCounters(const LinkArgs&, NicDevice* device) {
  ViewRows rows;
  uint32_t status = nicLinkCounterRows(device, &rows);
  if (status == LINK_CMD_STATUS_FDR_NOT_RUNNING) return status;
  if (status != 0) {
    PrintDebug("Link counters failed (0x%x)", status);
    PrintError("Failed to get the link counters.");
    return LINK_CMD_STATUS_COUNTERS_FAILED;
  }
  RowView("link counters", 38).Rows(rows);
  return 0;
}

// ---- VDM ----

uint32_t RunVdm(const LinkArgs& a, NicDevice* device) {
  namespace V = QrixPortVdmCfgRequest;
  const uint32_t handle = Handle(device);
  uint16_t port = 0, count = 0;
  uint32_t caps = 0;
  if (niciGetModulePortId(handle, &port) != 0 || niciPortPhyQcaps(handle, port, &caps, nullptr, &count) != 0 ||
      !(caps & QrixPortPhyQcapsResponse::FLAGS2_VDM)) {
    PrintError("VDM statistics not supported by firmware.");
    return LINK_CMD_STATUS_VDM_UNSUPPORTED;
  }
  if (a.Stats && a.Reset) {
    if (niciVdmCfg(handle, 0, 0, V::FLAGS_RESET_STATS) != 0) {
      PrintError("Failed to reset VDM statistics.");
      return LINK_CMD_STATUS_VDM_RESET_FAILED;
    }
    PrintLine("VDM statistics reset successfully.");
    return 0;
  }
  if (a.Stats) return nicLinkShowVdmStats(handle, count);
  if (a.Show) {
    uint32_t period = 0;
    uint8_t flags = 0;
    if (niciVdmQcfg(handle, &period, &flags) != 0) {
      PrintError("Failed to query VDM configuration.");
      return LINK_CMD_STATUS_VDM_QUERY_FAILED;
    }
    RowView view("vdm configuration", 30);
    view.Row("VDM State", !(flags & QrixPortVdmQcfgResponse::FLAGS_SUPPORTED) ? "Not Supported"
                          : (flags & QrixPortVdmQcfgResponse::FLAGS_POLLING)  ? "Enabled"
                                                                               : "Disabled");
    view.Row("VDM Sampling Period", niciFormat("%u seconds", period));
    return 0;
  }
  uint8_t flags = a.Enable ? V::FLAGS_ENABLE_POLLING : a.Disable ? V::FLAGS_DISABLE_POLLING : 0;
  uint8_t enables = a.SamplingPeriod ? V::ENABLES_SAMPLE_PERIOD : 0;
  if (niciVdmCfg(handle, a.SamplingPeriod ? a.SamplingPeriodValue : 0, enables, flags) != 0) {
    PrintError("Failed to configure VDM settings.");
    return LINK_CMD_STATUS_VDM_CFG_FAILED;
  }
  PrintLine("VDM configuration updated successfully.");
  return 0;
}

// ---- Table ----

uint32_t RunHelp(const LinkArgs&, NicDevice* device);

const char* const kDescription[] = {
    "Shows the link status and counters of the port and configures the port: port state, speed,",
    "autonegotiation, FEC, link training, precoding, the port module event log and the module's VDM.",
};

// The speed example carries all five words that a forced speed needs; leaving out any of them
// gives a syntax error from ValidatePortSpeed.
const char* const kExamples[] = {
    "link --status",
    "link --counters --show",
    "link --port_state 2",
    "link --port_speed --autoneg off --speed 100000 --lanes 4 --fec 4 --training on",
    "link --fec_force 1",
    "link --vdm --cfg --sampling_period 60",
};

// The speed operation, its companions and the FEC force share this mask, and the VDM rows use the
// next one. A companion should carry the mask of its operation; "--show" has none because it
// serves both the counters and VDM.
constexpr uint32_t kFromBelmot = FAMILY_MASK_FROM_BELMOT;
constexpr uint32_t kArden2 = FAMILY_MASK_ARDEN2;

// Rows with Operation set name the handler to run; the rest are companions that modify one.
// OthersGiven walks this table, so a new companion is refused by the operations until their
// validation lists it. An unsigned row stores into Number and a string row into Text, next to the
// mark in Given.
constexpr LinkOption kOptions[] = {
    {.Long = "--status", .Short = "-s", .Given = &LinkArgs::Status, .Help = "Show the link status.",
     .Operation = true, .Handler = RunStatus, .SyntaxGroup = 1, .Syntax = "link -s|--status"},
    {.Long = "--counters", .Short = "-c", .Given = &LinkArgs::Counters,
     .Help = "Show the FEC and CRC counters and the bit error rates (with --show).", .Operation = true,
     .Handler = RunCounters, .SyntaxGroup = 2, .Syntax = "link -c|--counters --show"},
    {.Long = "--show", .Given = &LinkArgs::Show, .Help = "Show."},
    {.Long = "--port_state", .Short = "-p", .Kind = OPTION_KIND_UNSIGNED, .Given = &LinkArgs::PortState,
     .Number = &LinkArgs::PortStateValue, .Help = "Port state: 0 down, 1 up, 2 toggle.", .Operation = true,
     .Handler = RunPortState, .SyntaxGroup = 3, .Syntax = "link -p|--port_state <0|1|2>"},
    {.Long = "--port_speed", .Short = "-S", .Given = &LinkArgs::PortSpeed,
     .Help = "Configure the speed, autonegotiation, FEC and link training.", .Families = kFromBelmot,
     .Operation = true, .Handler = RunPortSpeed, .SyntaxGroup = 4,
     .Syntax = "link -S|--port_speed -a|--autoneg <on|off> [--speed <Mbit/s> --lanes <1|2|4|8> --fec <0-7>",
     .SyntaxMore = "-t|--training <on|off>]"},
    {.Long = "--autoneg", .Short = "-a", .Kind = OPTION_KIND_STRING, .Given = &LinkArgs::Autoneg,
     .Text = &LinkArgs::AutonegText, .Help = "Autonegotiation: on or off.", .Families = kFromBelmot},
    {.Long = "--training", .Short = "-t", .Kind = OPTION_KIND_STRING, .Given = &LinkArgs::Training,
     .Text = &LinkArgs::TrainingText, .Help = "Link training: on or off.", .Families = kFromBelmot},
    {.Long = "--speed", .Kind = OPTION_KIND_UNSIGNED, .Given = &LinkArgs::Speed, .Number = &LinkArgs::SpeedValue,
     .Help = "Forced speed in Mbit/s (1000 to 800000).", .Families = kFromBelmot},
    {.Long = "--lanes", .Kind = OPTION_KIND_UNSIGNED, .Given = &LinkArgs::Lanes, .Number = &LinkArgs::LanesValue,
     .Help = "Lanes of the forced speed: 1, 2, 4 or 8.", .Families = kFromBelmot},
    {.Long = "--fec", .Kind = OPTION_KIND_UNSIGNED, .Given = &LinkArgs::Fec, .Number = &LinkArgs::FecValue,
     .Help = "FEC: 0 none, 1 autonegotiated, 2 CL74, 3 CL91, 4 RS544 1xN, 5 RS544 2xN, 6 RS272 1xN,",
     .HelpMore = "7 RS272 2xN.", .Families = kFromBelmot},
    {.Long = "--fec_force", .Short = "-r", .Kind = OPTION_KIND_UNSIGNED, .Given = &LinkArgs::FecForce,
     .Number = &LinkArgs::FecForceValue, .Help = "0 disables FEC, 1 enables it.", .Families = kFromBelmot,
     .Operation = true, .Handler = RunFecForce, .SyntaxGroup = 5, .Syntax = "link -r|--fec_force <0|1>"},
    {.Long = "--precoding", .Short = "-P", .Kind = OPTION_KIND_STRING, .Given = &LinkArgs::Precoding,
     .Text = &LinkArgs::PrecodingText, .Help = "Precoding: enable or disable (toggles the link).",
     .Operation = true, .Handler = RunPrecoding, .SyntaxGroup = 6, .Syntax = "link -P|--precoding <enable|disable>"},
    {.Long = "--pm_event_log", .Short = "-e", .Given = &LinkArgs::PmEventLog,
     .Help = "Show the port module event log.", .Operation = true, .Handler = RunPmEventLog, .SyntaxGroup = 7,
     .Syntax = "link -e|--pm_event_log"},
    {.Long = "--vdm", .Given = &LinkArgs::Vdm, .Help = "VDM statistics and configuration of the module.",
     .Families = kArden2, .Operation = true, .Handler = RunVdm, .SyntaxGroup = 8,
     .Syntax = "link --vdm --stats --show|--reset",
     .SyntaxMore = "link --vdm --cfg --show|--enable|--disable|-T|--sampling_period <10-2097152>"},
    {.Long = "--stats", .Given = &LinkArgs::Stats, .Help = "VDM statistics (with --show or --reset).",
     .Families = kArden2},
    {.Long = "--reset", .Given = &LinkArgs::Reset, .Help = "Reset the VDM statistics.", .Families = kArden2},
    {.Long = "--cfg", .Given = &LinkArgs::Cfg, .Help = "VDM configuration.", .Families = kArden2},
    {.Long = "--sampling_period", .Short = "-T", .Kind = OPTION_KIND_UNSIGNED, .Given = &LinkArgs::SamplingPeriod,
     .Number = &LinkArgs::SamplingPeriodValue, .Help = "VDM sampling period in seconds (10 to 2097152).",
     .Families = kArden2},
    {.Long = "--enable", .Given = &LinkArgs::Enable, .Help = "Start VDM polling.", .Families = kArden2},
    {.Long = "--disable", .Given = &LinkArgs::Disable, .Help = "Stop VDM polling.", .Families = kArden2},
    {.Long = "--help", .Short = "-h", .Given = &LinkArgs::Help, .Help = "prints the link help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
// Evaluated while building, which is why the table is constexpr: a table that breaks the rules of
// this check does not compile.
static_assert(zclCommandTableIsSound<LinkArgs>(kOptions));

// Declared ahead because kLink holds a pointer to it while its body reads kLink. RunHelp is
// declared before the table for the same kind of circle.
uint32_t Validate(const LinkArgs& a, const LinkOption** operation);
// Ignores which option it is handed and refuses it. The help row is the one row marked Offline,
// and its handler works from the description instead of the port.
uint32_t Offline(const LinkOption&) {
  PrintError("The link command needs a selected device.");
  return LINK_CMD_STATUS_INVALID_SYNTAX;
}

// The members are given by position, so their order must follow COMMAND_DESC. Parsing, help and
// the index all start from this object, which keeps the three in agreement.
const COMMAND_DESC<LinkArgs> kLink = {
    {"link", kDescription, kExamples}, kOptions, LINK_CMD_STATUS_INVALID_SYNTAX, "Command 'link' has invalid syntax.",
    Validate, Offline,
};

uint32_t RunHelp(const LinkArgs&, NicDevice* device) {
  zclPrintCommandHelp(kLink, device);
  return 0;
}

// Options other than the operation and the ones named: a companion the operation does not take.
bool OthersGiven(const LinkArgs& a, std::initializer_list<uint8_t LinkArgs::*> allowed) {
  // Operation rows are skipped because Validate counts those separately. Comparing member pointers
  // identifies the option itself, not its value: with "--status --speed 100000" and an empty
  // allowed list, the Speed row is set, matches nothing and gives true.
  for (const LinkOption& row : kOptions) {
    if (row.Operation || !(a.*row.Given)) continue;
    bool ok = false;
    for (auto m : allowed) ok = ok || m == row.Given;
    if (!ok) return true;
  }
  return false;
}

// The match is exact and case sensitive, so "On" is refused. A null text gives false, so a caller
// that returns on false can use strcmp on the text afterwards.
bool IsWord(const char* text, const char* a, const char* b) {
  return text != nullptr && (std::strcmp(text, a) == 0 || std::strcmp(text, b) == 0);
}

// First settles whether statistics or configuration is meant, then checks the options of that
// half. Once this returns 0, RunVdm can pick the form without looking for contradictions.
uint32_t ValidateVdm(const LinkArgs& a) {
  if (OthersGiven(a, {&LinkArgs::Stats, &LinkArgs::Cfg, &LinkArgs::Show, &LinkArgs::Reset, &LinkArgs::Enable,
                      &LinkArgs::Disable, &LinkArgs::SamplingPeriod}))
    return LINK_CMD_STATUS_INVALID_SYNTAX;
  // Equal marks mean both or neither was given; exactly one of the two is required.
  if (a.Stats == a.Cfg) {
    PrintDebug("'--enable', '--disable', and '--sampling_period' require '--cfg' with '--vdm'.");
    return LINK_CMD_STATUS_INVALID_SYNTAX;
  }
  if (a.Stats) {
    // The same comparison demands exactly one of show and reset. The configuration options are
    // refused here because the allowed list above covers both halves.
    if (a.Show == a.Reset || a.Enable || a.Disable || a.SamplingPeriod) {
      PrintDebug("Specify either '--show' or '--reset' with '--vdm --stats'.");
      return LINK_CMD_STATUS_INVALID_SYNTAX;
    }
    return 0;
  }
  // From here on the configuration half is certain, and reset belongs to statistics alone.
  if (a.Reset) return LINK_CMD_STATUS_INVALID_SYNTAX;
  if (a.Show) return a.Enable || a.Disable || a.SamplingPeriod ? LINK_CMD_STATUS_INVALID_SYNTAX : 0;
  if (a.Enable && a.Disable) {
    PrintDebug("'--enable' and '--disable' cannot be specified together.");
    return LINK_CMD_STATUS_INVALID_SYNTAX;
  }
  // A bare "--vdm --cfg" would send a request that changes nothing, so at least one action is
  // needed. A period may accompany enable or disable.
  if (!a.Enable && !a.Disable && !a.SamplingPeriod) {
    PrintDebug("Specify '--show', '--enable', '--disable', or '--sampling_period' with '--vdm --cfg'.");
    return LINK_CMD_STATUS_INVALID_SYNTAX;
  }
  // Both ends are included: 9 is refused, 10 and 2097152 pass. The value is tested only when the
  // option was given, since otherwise it holds no user input.
  if (a.SamplingPeriod && (a.SamplingPeriodValue < 10 || a.SamplingPeriodValue > 2097152)) {
    PrintError("Sampling period out of valid range. The valid range is from 10 to 2097152 seconds.");
    return LINK_CMD_STATUS_INVALID_SAMPLING_PERIOD;
  }
  return 0;
}

// Autoneg decides which options are needed: "on" takes no others, while "off" needs speed, lanes,
// FEC and training together. Missing or foreign words are refused before the values are judged.
uint32_t ValidatePortSpeed(const LinkArgs& a) {
  if (!a.Autoneg || a.Show) return LINK_CMD_STATUS_INVALID_SYNTAX;
  if (!IsWord(a.AutonegText, "on", "off")) {
    PrintError("Invalid autoneg value. The valid values are \"on\" and \"off\".");
    return LINK_CMD_STATUS_INVALID_AUTONEG;
  }
  const bool forcedWords = a.Speed || a.Lanes || a.Fec || a.Training;
  if (std::strcmp(a.AutonegText, "on") == 0) {
    // Speed words next to "on" get their own message and status. Other stray companions, such as
    // "--stats", fall to the general syntax error below.
    if (forcedWords) {
      PrintError("Provided options not supported when autoneg is \"on\".");
      return LINK_CMD_STATUS_AUTONEG_OPTIONS;
    }
    return OthersGiven(a, {&LinkArgs::Autoneg}) ? LINK_CMD_STATUS_INVALID_SYNTAX : 0;
  }
  if (!a.Speed || !a.Lanes || !a.Fec || !a.Training ||
      OthersGiven(a, {&LinkArgs::Autoneg, &LinkArgs::Speed, &LinkArgs::Lanes, &LinkArgs::Fec, &LinkArgs::Training}))
    return LINK_CMD_STATUS_INVALID_SYNTAX;
  if (!IsWord(a.TrainingText, "on", "off")) {
    PrintError("Invalid link training value. The valid values are \"on\" and \"off\".");
    return LINK_CMD_STATUS_INVALID_TRAINING;
  }
  // Limits the count to the four known values; whether this port offers it for the requested speed
  // is found out in RunPortSpeed.
  if (a.LanesValue != 1 && a.LanesValue != 2 && a.LanesValue != 4 && a.LanesValue != 8) {
    PrintError("Invalid lanes value. The valid values are 1,2,4 and 8.");
    return LINK_CMD_STATUS_INVALID_LANES;
  }
  // The value is unsigned, so the upper bound is enough. Raising it also means teaching
  // nicLinkFecFlags the new number.
  if (a.FecValue > 7) {
    PrintError("Invalid fec value. The valid values are from 0 to 7.");
    return LINK_CMD_STATUS_INVALID_FEC;
  }
  return 0;
}

// The checks in the command's order; the first that applies decides.
uint32_t Validate(const LinkArgs& a, const LinkOption** operation) {
  // Anything but exactly one operation is refused at once. The branches below each test a single
  // mark and depend on this, so their order does not let one operation hide another.
  if (zclGivenOperations(kLink, a, operation) != 1) return LINK_CMD_STATUS_INVALID_SYNTAX;
  // Help is accepted without looking at companions, so stray options beside it cause no error
  // here.
  if (a.Help) return 0;
  if (a.PmEventLog) {
    if (OthersGiven(a, {})) return LINK_CMD_STATUS_INVALID_SYNTAX;
    // The log is printed as plain text lines, not as LinkRows like the status and counters, so
    // JSON output is refused before the device is asked.
    if (gJsonEnabled) {
      PrintError("json option is not supported for port module event logs.");
      return LINK_CMD_STATUS_PM_LOG_JSON;
    }
    return 0;
  }
  if (a.Precoding) {
    if (OthersGiven(a, {})) return LINK_CMD_STATUS_INVALID_SYNTAX;
    if (!IsWord(a.PrecodingText, "enable", "disable")) {
      PrintError("Invalid precoding value. The valid values are \"enable\" and \"disable\".");
      return LINK_CMD_STATUS_INVALID_PRECODING;
    }
    return 0;
  }
  if (a.FecForce) {
    if (OthersGiven(a, {})) return LINK_CMD_STATUS_INVALID_SYNTAX;
    if (a.FecForceValue > 1) {
      PrintError("Invalid FEC value. The valid values are 0 and 1.");
      return LINK_CMD_STATUS_INVALID_FEC_FORCE;
    }
    return 0;
  }
  if (a.Vdm) return ValidateVdm(a);
  if (a.Status) return OthersGiven(a, {}) ? LINK_CMD_STATUS_INVALID_SYNTAX : 0;
  // The counters need "--show" and accept no other companion; "--counters" alone is a syntax
  // error.
  if (a.Counters) return a.Show && !OthersGiven(a, {&LinkArgs::Show}) ? 0 : LINK_CMD_STATUS_INVALID_SYNTAX;
  if (a.PortState) {
    if (OthersGiven(a, {})) return LINK_CMD_STATUS_INVALID_SYNTAX;
    if (a.PortStateValue > 2) {
      PrintError("Invalid port state value provided. The valid range is from 0 to 2.");
      return LINK_CMD_STATUS_INVALID_PORT_STATE;
    }
    return 0;
  }
  if (a.PortSpeed) return ValidatePortSpeed(a);
  // Reached when the single operation has no branch above. A new operation row in the table
  // therefore stays refused until it gets its checks here.
  return LINK_CMD_STATUS_INVALID_SYNTAX;
}

}  // namespace

VELMAR_COMMAND(nicLink, kLink)
