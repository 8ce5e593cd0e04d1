// The tunnel command: the custom VXLAN destination port of the selected function (per IP
// version), the RSS hashing mode for tunnelled traffic and the offload of GRE tunnels that no
// UDP port identifies. Every operation is written out in full behind --cfg, and the number of
// words decides which forms are complete.
#include <cstdint>
#include <cstring>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/handlers.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/tunnel/tunnel.h"
#include "tamsel_lib/hal/nic/tunnel/tunnel_messages.h"

namespace {

struct TunnelArgs {
  uint8_t Cfg, Vxlan, Add, Del, Type, DestPort, Rss, Mode, Gre, State, Show, Set, Help;
  char* TypeText;
  uint32_t DestPortValue;
  char* ModeText;
  char* StateText;
};
using TunnelOption = COMMAND_OPTION<TunnelArgs>;

// Command words of the run being checked, the command's name included.
uint32_t sWords = 0;

uint32_t Handle(const NicDevice* d) { return d->PtrDeviceInfo->ProductHandle; }

bool Is(const char* text, const char* word) { return text != nullptr && std::strcmp(text, word) == 0; }

// A failed port or RSS request, by the firmware's answer.
uint32_t RequestFailed(uint32_t status) {
  PrintDebug("Tunnel request failed with status 0x%x", status);
  if (status == (TAMSEL_FW_STATUS_BASE | 0xFFFF)) {
    PrintError("Command not supported on this Hardware.");
    return TUNNEL_CMD_STATUS_NOT_SUPPORTED;
  }
  if (status == (TAMSEL_FW_STATUS_BASE | 2)) {
    PrintError("Please make sure configuration is valid or specify valid parameter.");
    return TUNNEL_CMD_STATUS_INVALID_CONFIG;
  }
  PrintError("Failed to execute custom tunnel command.");
  return TUNNEL_CMD_STATUS_FAILED;
}

// The firmware answered but refused to allocate or free the port.
uint32_t PortRefused(uint8_t result) {
  PrintError("Failed to execute custom tunnel command.");
  PrintLine("The firmware refused the request (result code %u).", result);
  return TUNNEL_CMD_STATUS_FAILED;
}

// ---- Custom VXLAN port ----

uint32_t RunVxlan(const TunnelArgs& a, NicDevice* device) {
  const uint32_t handle = Handle(device);
  const uint8_t type = Is(a.TypeText, "ipv6") ? QRIX_TUNNEL_TYPE_VXLAN_V6 : QRIX_TUNNEL_TYPE_VXLAN_V4;
  NicTunnelPort current;
  uint32_t status = niciQueryTunnelPort(handle, type, &current);
  if (status != 0) return RequestFailed(status);
  if (a.Show) {
    if (!gJsonEnabled) {
      PrintLine("Custom Tunnel Destination Port : %d", current.Port);
      return 0;
    }
    JSON_NODE json = zclJsonNewObject("tunnel", "tunnel");
    zclJsonAddNumber(&json, "Custom Tunnel Destination Port", "Custom Tunnel Destination Port", current.Port);
    zclJsonAddCollection(&json);
    zclJsonFree(&json);
    return 0;
  }
  // A port counts as configured when the function has the tunnel type on.
  const bool configured = (current.Flags & QrixTunnelDstPortQueryResponse::FLAGS_FUNCTION_ENABLED) != 0;
  const uint16_t port = static_cast<uint16_t>(a.DestPortValue);
  uint8_t result = 0;
  if (a.Add) {
    if (configured && current.Port == port) {
      PrintError("Tunnel destination port already configured.");
      return TUNNEL_CMD_STATUS_PORT_CONFIGURED;
    }
    status = niciAllocTunnelPort(handle, type, port, &result);
  } else {
    if (!configured || current.Port != port) {
      PrintError("Tunnel destination port not configured.");
      return TUNNEL_CMD_STATUS_PORT_NOT_CONFIGURED;
    }
    status = niciFreeTunnelPort(handle, type, port, &result);
  }
  if (status != 0) return RequestFailed(status);
  if (result != QRIX_TUNNEL_RESULT_OK) return PortRefused(result);
  PrintLine("Command Executed Successfully.");
  return 0;
}

// ---- RSS hashing mode ----

const char* HashModeName(uint8_t flags) {
  if (flags & QRIX_RSS_HASH_INNER) return "inner";
  if (flags & QRIX_RSS_HASH_OUTER) return "outer";
  return "None";
}

uint32_t RunRss(const TunnelArgs& a, NicDevice* device) {
  const uint32_t handle = Handle(device);
  if (a.Show) {
    uint8_t flags = 0;
    const uint32_t status = niciQueryRssMode(handle, &flags);
    if (status != 0) return RequestFailed(status);
    if (!gJsonEnabled) {
      PrintLine("RSS Hashing Mode : %s\n", HashModeName(flags));
      return 0;
    }
    JSON_NODE json = zclJsonNewObject("tunnel", "tunnel");
    zclJsonAddPair(&json, "RSS Hashing Mode", "RSS Hashing Mode", HashModeName(flags));
    zclJsonAddCollection(&json);
    zclJsonFree(&json);
    return 0;
  }
  const uint32_t status = niciConfigRssMode(handle, Is(a.ModeText, "inner") ? QRIX_RSS_HASH_INNER : QRIX_RSS_HASH_OUTER);
  if (status == (TAMSEL_FW_CMD_STATUS_BASE | QrixRssCfgRequest::CMD_ERR_LINK_DOWN)) {
    PrintError("Failed to configure %s rss mode. Because device interface link is down.", a.ModeText);
    return status;
  }
  if (status != 0) return RequestFailed(status);
  PrintLine("Command Executed Successfully.");
  return 0;
}

// ---- GRE offload (its messages are plain lines) ----

uint32_t RunGre(const TunnelArgs& a, NicDevice* device) {
  const uint32_t handle = Handle(device);
  if (a.Show) {
    uint8_t flags = 0;
    const uint32_t status = niciGetTunnelCfg(handle, &flags);
    if (status != 0) {
      PrintDebug("GRE tunnel query failed with status 0x%x", status);
      PrintLine("Failed to get GRE tunnel configuration.");
      return TUNNEL_CMD_STATUS_GRE_GET_FAILED;
    }
    PrintLine(flags & QrixTunnelDstPortQueryResponse::FLAGS_DEVICE_ENABLED ? "Device Level Tunnel Parsing is enabled."
                                                                            : "Device Level Tunnel Parsing is disabled.");
    PrintLine(flags & QrixTunnelDstPortQueryResponse::FLAGS_FUNCTION_ENABLED
                  ? "On this function tunnel parsing is enabled."
                  : "On this function tunnel parsing is disabled.");
    return 0;
  }
  const bool enable = Is(a.StateText, "enable");
  uint8_t result = 0;
  const uint32_t status = niciSetTunnelCfg(handle, enable, &result);
  if (status != 0) {
    PrintDebug("GRE tunnel configuration failed with status 0x%x", status);
    PrintLine("Failed to set GRE tunnel configuration.");
    return TUNNEL_CMD_STATUS_GRE_SET_FAILED;
  }
  switch (result) {
    case QRIX_TUNNEL_RESULT_OK:
      PrintLine(enable ? "GRE tunnel configuration enabled on chip level. This configuration is not persistent across reboots."
                       : "GRE tunnel configuration disabled on chip level. This configuration is not persistent across reboots.");
      return 0;
    case QRIX_TUNNEL_RESULT_ALLOCATED:
      if (enable) {
        PrintLine("Tunnel port is already allocated.");
        return TAMSEL_STATUS_TUNNEL_ALREADY_ALLOCATED;
      }
      PrintLine("This physical functions does not have admin privileges to changes the settings.");
      return TAMSEL_STATUS_TUNNEL_NO_ADMIN;
    case QRIX_TUNNEL_RESULT_ENABLED:
      PrintLine("Given tunnel type is already enabled.");
      return TAMSEL_STATUS_TUNNEL_ALREADY_ENABLED;
    default:
      // A result the firmware gives for no case above is a refusal, not a success.
      PrintLine("Failed to set GRE tunnel configuration.");
      PrintLine("The firmware refused the request (result code %u).", result);
      return TUNNEL_CMD_STATUS_GRE_SET_FAILED;
  }
}

uint32_t RunHelp(const TunnelArgs&, NicDevice* device);

const char* const kDescription[] = {"Performs Custom, GRE Tunnel and RSS(receive side scaling) operations"};
const char* const kExamples[] = {
    "To show the custom tunnel configuration",
    "    tunnel --cfg --vxlan --type ipv4 --show",
    "To add the custom tunnel configuration on destination port",
    "    tunnel --cfg --vxlan --add --type ipv4 --dest_port 1024",
    "To delete the custom tunnel configuration on destination port",
    "    tunnel --cfg --vxlan --del --type ipv4 --dest_port 1024",
    "To show the RSS mode configuration",
    "    tunnel --cfg --rss --show",
    "To configure the RSS inner mode",
    "    tunnel --cfg --rss --set --mode inner",
    "To show the state of GRE tunnel offload",
    "    tunnel --cfg --gre_tunnel_offload --show",
    "To enable the non udp port based GRE tunnel offload",
    "    tunnel --cfg --gre_tunnel_offload --set --state enable",
};

// The add, delete, mode and state rows carry syntax lines of their own, so each complete form
// has its line; the command's checks pick the operation.
constexpr TunnelOption kOptions[] = {
    {.Long = "--cfg", .Given = &TunnelArgs::Cfg,
     .Help = "Perform Custom, GRE Tunnel and RSS(receive side scaling) operations."},
    {.Long = "--vxlan", .Given = &TunnelArgs::Vxlan, .Help = "Option to query or configure vxlan type.",
     .Operation = true, .Handler = RunVxlan, .SyntaxGroup = 1,
     .Syntax = "tunnel --cfg --vxlan <-t|--type> <ipv4|ipv6> --show"},
    {.Long = "--add", .Given = &TunnelArgs::Add, .Help = "Allocate the custom tunnel destination port.",
     .Operation = true, .Handler = RunVxlan, .SyntaxGroup = 2,
     .Syntax = "tunnel --cfg --vxlan <--add> <-t|--type> <ipv4|ipv6> <-p|--dest_port> <value>"},
    {.Long = "--del", .Given = &TunnelArgs::Del, .Help = "Free the custom tunnel destination port.",
     .Operation = true, .Handler = RunVxlan, .SyntaxGroup = 3,
     .Syntax = "tunnel --cfg --vxlan <--del> <-t|--type> <ipv4|ipv6> <-p|--dest_port> <value>"},
    {.Long = "--type", .Short = "-t", .Kind = OPTION_KIND_STRING, .Given = &TunnelArgs::Type,
     .Text = &TunnelArgs::TypeText,
     .Help = "Option to provide the IP type. The valid values are \"ipv4\" and \"ipv6\"."},
    {.Long = "--dest_port", .Short = "-p", .Kind = OPTION_KIND_UNSIGNED, .Given = &TunnelArgs::DestPort,
     .Number = &TunnelArgs::DestPortValue, .Help = "Option to provide the destination port. Valid range is 0-65535."},
    {.Long = "--rss", .Given = &TunnelArgs::Rss, .Help = "Option to query and configure RSS(receive side scaling).",
     .Operation = true, .Handler = RunRss, .SyntaxGroup = 4, .Syntax = "tunnel --cfg <--rss> --show"},
    {.Long = "--mode", .Kind = OPTION_KIND_STRING, .Given = &TunnelArgs::Mode, .Text = &TunnelArgs::ModeText,
     .Help = "Option to configure the RSS mode. The valid values are \"inner\" and \"outer\".", .Operation = true,
     .Handler = RunRss, .SyntaxGroup = 5, .Syntax = "tunnel --cfg <--rss> --set <--mode> <inner/outer>"},
    {.Long = "--gre_tunnel_offload", .Short = "-g", .Given = &TunnelArgs::Gre,
     .Help = "Option to query and configure the custom GRE tunnel offload.", .Operation = true, .Handler = RunGre,
     .SyntaxGroup = 6, .Syntax = "tunnel --cfg <-g|--gre_tunnel_offload> --show"},
    {.Long = "--state", .Kind = OPTION_KIND_STRING, .Given = &TunnelArgs::State, .Text = &TunnelArgs::StateText,
     .Help = "Option to enable or disable the non udp port based GRE tunnel offload.", .Operation = true,
     .Handler = RunGre, .SyntaxGroup = 7,
     .Syntax = "tunnel --cfg <-g|--gre_tunnel_offload> --set --state <enable/disable>"},
    {.Long = "--show", .Given = &TunnelArgs::Show, .Help = "Query the configuration."},
    {.Long = "--set", .Given = &TunnelArgs::Set, .Help = "Change the configuration."},
    {.Long = "--help", .Short = "-h", .Given = &TunnelArgs::Help, .Help = "prints the tunnel help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
static_assert(zclCommandTableIsSound<TunnelArgs>(kOptions));

uint32_t Validate(const TunnelArgs& a, const TunnelOption** operation);
uint32_t Offline(const TunnelOption&) {
  PrintError("The tunnel command needs a selected device.");
  return TUNNEL_CMD_STATUS_INVALID_SYNTAX;
}

const COMMAND_DESC<TunnelArgs> kTunnel = {
    {"tunnel", kDescription, kExamples}, kOptions, TUNNEL_CMD_STATUS_INVALID_SYNTAX,
    "Command has invalid syntax.", Validate, Offline,
};

uint32_t RunHelp(const TunnelArgs&, NicDevice* device) {
  zclPrintCommandHelp(kTunnel, device);
  return 0;
}

uint32_t ValidateRss(const TunnelArgs& a) {
  if (a.Show) return sWords == 4 ? 0 : TUNNEL_CMD_STATUS_INVALID_SYNTAX;
  if (!a.Set || sWords != 6 || !a.Mode) return TUNNEL_CMD_STATUS_INVALID_SYNTAX;
  if (!Is(a.ModeText, "inner") && !Is(a.ModeText, "outer")) {
    PrintError("Invalid mode type. The valid values are \"inner\" and \"outer\".");
    return TUNNEL_CMD_STATUS_INVALID_MODE;
  }
  return 0;
}

uint32_t ValidateGre(const TunnelArgs& a) {
  if (a.Show) return sWords == 4 ? 0 : TUNNEL_CMD_STATUS_INVALID_SYNTAX;
  if (!a.Set || sWords != 6 || !a.State) return TUNNEL_CMD_STATUS_INVALID_SYNTAX;
  if (!Is(a.StateText, "enable") && !Is(a.StateText, "disable")) {
    PrintError("Invalid tunnel state. The valid values are \"enable\" and \"disable\".");
    return TUNNEL_CMD_STATUS_INVALID_STATE;
  }
  return 0;
}

uint32_t ValidateVxlan(const TunnelArgs& a) {
  if (a.Show) {
    if (sWords != 6 || !a.Type) return TUNNEL_CMD_STATUS_INVALID_SYNTAX;
  } else {
    if (a.Add == a.Del || sWords != 8 || !a.Type || !a.DestPort) return TUNNEL_CMD_STATUS_INVALID_SYNTAX;
    if (a.DestPortValue > 65535) {
      PrintError("Invalid port value. Valid range is 0-65535");
      return TUNNEL_CMD_STATUS_INVALID_PORT;
    }
  }
  if (!Is(a.TypeText, "ipv4") && !Is(a.TypeText, "ipv6")) {
    PrintError("Invalid ip type. The valid values are \"ipv4\" and \"ipv6\".");
    return TUNNEL_CMD_STATUS_INVALID_IP_TYPE;
  }
  return 0;
}

uint32_t Validate(const TunnelArgs& a, const TunnelOption** operation) {
  *operation = nullptr;
  const uint32_t chosen = (a.Vxlan != 0) + (a.Rss != 0) + (a.Gre != 0) + (a.Help != 0);
  if (a.Help && chosen == 1) {
    *operation = zclFindOption(kTunnel, &TunnelArgs::Help);
    return 0;
  }
  if (!a.Cfg) return TUNNEL_CMD_STATUS_INVALID_SYNTAX;
  if (chosen == 0) {
    PrintDebug("Unsupported command specified.");
    return TUNNEL_CMD_STATUS_INVALID_SYNTAX;
  }
  if (chosen > 1) {
    PrintError("Multiple operations specified.");
    return TUNNEL_CMD_STATUS_MULTIPLE_OPERATIONS;
  }
  if (a.Show && a.Set) return TUNNEL_CMD_STATUS_INVALID_SYNTAX;
  uint32_t status;
  if (a.Rss) {
    status = ValidateRss(a);
    *operation = zclFindOption(kTunnel, &TunnelArgs::Rss);
  } else if (a.Gre) {
    status = ValidateGre(a);
    *operation = zclFindOption(kTunnel, &TunnelArgs::Gre);
  } else {
    status = ValidateVxlan(a);
    *operation = zclFindOption(kTunnel, &TunnelArgs::Vxlan);
  }
  if (status != 0) *operation = nullptr;
  return status;
}

// The checks count the words of the run (a show or a set has a fixed length).
uint32_t RunWords(uint32_t wordCount, char** words) {
  sWords = wordCount;
  return zclRunCommand(kTunnel, gPtrCurrentDevice, wordCount, words);
}

}  // namespace

VELMAR_COMMAND_RUN_BY(nicTunnel, kTunnel, RunWords)
