// The command tables: the generic table searched for every command word, the tables of the
// device families, of a controller that is not operational and of a serial-port device, and
// the device command catalogue shown in the usage text when no device is selected.
#include "cli/zcl_cli.h"
#include "commands/handlers.h"

namespace {
constexpr const char* kDescShow = "Shows NIC specific device information";
constexpr const char* kDescNvm = "NVRAM Option Management";
constexpr const char* kDescFw = "Performs Firmware operations";
constexpr const char* kDescCable = "Display the cable information";
constexpr const char* kDescCableModule = "Query/Decode Module EEPROM information and optical diagnostics.";
constexpr const char* kDescDebug = "Dumps device internal configuration registers";
constexpr const char* kDescQos = "QOS query and configuration";
constexpr const char* kDescLink = "Query the link status information, phyical counters and configure the port state";
constexpr const char* kDescCounters = "Display and clear the PCIe port counters";
constexpr const char* kDescCcparams = "Query and configure the congestion control params for the RoCE";
constexpr const char* kDescTunnel = "Performs Custom, GRE Tunnel and RSS(receive side scaling) operations";
constexpr const char* kDescLinkdiag = "Performs the link diagnostic tests";
constexpr const char* kDescResmgmt = "Query and Configure resources of the device.";
constexpr const char* kDescMsix = "Query and configure maximum MSI-X vector counts";
constexpr const char* kDescMsixMore = "for VFs associated with each PF";
constexpr const char* kDescMh = "Modify and retrieve the PF count for each PCIe endpoint.";
constexpr const char* kDescTimesync = "Performs phy timesync operations";
constexpr const char* kDescPcie = "Query and configure the PCIe operations";
constexpr const char* kDescHelp = "Lists the available commands";
}  // namespace

#define ZCL_HELP_ROW {"help", "Shows the supported commands", zclHelpCommandHelp, 0, zclHelpCommand}
#define ZCL_END_ROW {nullptr, nullptr, nullptr, 0, nullptr}

const ZCL_COMMAND gGenericCommands[] = {
    {"--help", kDescHelp, zclHelpCommandHelp, 0, zclHelpCommand},
    {"-h", kDescHelp, zclHelpCommandHelp, 0, zclHelpCommand},
    {"help", kDescHelp, zclHelpCommandHelp, 0, zclHelpCommand},
    {"--search", kDescHelp, zclSearchHelp, 0, zclSearchCommand},
    {"devid", "Query Korvane device id's.", nicDevidHelp, 1, nicDevidCommand},
    {"verify", "Verify FW packages & NVM", nicVerifyHelp, 1, nicVerifyCommand},
    // No help operation: with a device selected these resolve to the device table's rows.
    {"nvm", kDescNvm, nullptr, 1, nicNvmCommand},
    {"show", kDescShow, nicShowHelp, 1, nicShowCommand},
    {"fw", kDescFw, nullptr, 1, nicFwCommand},
    {"select", "Select a device from the discovered list (Applicable in interactive mode only)", zclSelectHelp, 1,
     zclSelectCommand},
    {"quit", "Quits from the application (Applicable in interactive mode only)", zclQuitHelp, 1, zclQuitCommand},
    ZCL_END_ROW,
};

const ZCL_COMMAND gCommandsFamily1001[] = {
    ZCL_HELP_ROW,
    {"show", kDescShow, nicShowHelp, 1, nicShowCommand},
    {"nvm", kDescNvm, nicNvmHelp, 1, nicNvmCommand},
    {"fw", kDescFw, nicFwHelp, 1, nicFwCommand},
    {"cable", kDescCable, nicCableHelp, 1, nicCableCommand},
    {"debug", kDescDebug, nicDebugHelp, 1, nicDebugCommand},
    {"qos", kDescQos, nicQosHelp, 1, nicQosCommand},
    {"link", kDescLink, nicLinkHelp, 1, nicLinkCommand},
    {"counters", kDescCounters, nicCountersHelp, 1, nicCountersCommand},
    {"tunnel", kDescTunnel, nicTunnelHelp, 1, nicTunnelCommand},
    {"linkdiag", kDescLinkdiag, nicLinkdiagHelp, 1, nicLinkdiagCommand},
    {"resmgmt", kDescResmgmt, nicResmgmtHelp, 1, nicResmgmtCommand},
    {"timesync", kDescTimesync, nicTimesyncHelp, 1, nicTimesyncCommand},
    ZCL_END_ROW,
};

const ZCL_COMMAND gCommandsFamily1002[] = {
    ZCL_HELP_ROW,
    {"show", kDescShow, nicShowHelp, 1, nicShowCommand},
    {"nvm", kDescNvm, nicNvmHelp, 1, nicNvmCommand},
    {"fw", kDescFw, nicFwHelp, 1, nicFwCommand},
    {"debug", kDescDebug, nicDebugHelp, 1, nicDebugCommand},
    {"counters", kDescCounters, nicCountersHelp, 1, nicCountersCommand},
    {"linkdiag", kDescLinkdiag, nicLinkdiagHelp, 1, nicLinkdiagCommand},
    {"resmgmt", kDescResmgmt, nicResmgmtHelp, 1, nicResmgmtCommand},
    ZCL_END_ROW,
};

const ZCL_COMMAND gCommandsFamily1003[] = {
    ZCL_HELP_ROW,
    {"show", kDescShow, nicShowHelp, 1, nicShowCommand},
    {"nvm", kDescNvm, nicNvmHelp, 1, nicNvmCommand},
    {"fw", kDescFw, nicFwHelp, 1, nicFwCommand},
    {"cable", kDescCableModule, nicCableHelp, 1, nicCableCommand},
    {"debug", kDescDebug, nicDebugHelp, 1, nicDebugCommand},
    {"link", kDescLink, nicLinkHelp, 1, nicLinkCommand},
    {"qos", kDescQos, nicQosHelp, 1, nicQosCommand},
    {"counters", kDescCounters, nicCountersHelp, 1, nicCountersCommand},
    {"ccparams", kDescCcparams, nicCcparamsHelp, 1, nicCcparamsCommand},
    {"tunnel", kDescTunnel, nicTunnelHelp, 1, nicTunnelCommand},
    {"linkdiag", kDescLinkdiag, nicLinkdiagHelp, 1, nicLinkdiagCommand},
    {"resmgmt", kDescResmgmt, nicResmgmtHelp, 1, nicResmgmtCommand},
    {"msix", kDescMsix, nicMsixHelp, 1, nicMsixCommand},
    {" ", kDescMsixMore, nullptr, 1, nullptr},
    {"mh", kDescMh, nicMhHelp, 1, nicMhCommand},
    {"timesync", kDescTimesync, nicTimesyncHelp, 1, nicTimesyncCommand},
    ZCL_END_ROW,
};

const ZCL_COMMAND gCommandsFamily1004[] = {
    ZCL_HELP_ROW,
    {"show", kDescShow, nicShowHelp, 1, nicShowCommand},
    {"nvm", kDescNvm, nicNvmHelp, 1, nicNvmCommand},
    {"fw", kDescFw, nicFwHelp, 1, nicFwCommand},
    {"cable", kDescCable, nicCableHelp, 1, nicCableCommand},
    {"link", kDescLink, nicLinkHelp, 1, nicLinkCommand},
    {"debug", kDescDebug, nicDebugHelp, 1, nicDebugCommand},
    {"qos", kDescQos, nicQosHelp, 1, nicQosCommand},
    {"counters", kDescCounters, nicCountersHelp, 1, nicCountersCommand},
    {"tunnel", kDescTunnel, nicTunnelHelp, 1, nicTunnelCommand},
    {"linkdiag", kDescLinkdiag, nicLinkdiagHelp, 1, nicLinkdiagCommand},
    {"resmgmt", kDescResmgmt, nicResmgmtHelp, 1, nicResmgmtCommand},
    {"msix", kDescMsix, nicMsixHelp, 1, nicMsixCommand},
    {" ", kDescMsixMore, nullptr, 1, nullptr},
    {"mh", kDescMh, nicMhHelp, 1, nicMhCommand},
    {"ccparams", kDescCcparams, nicCcparamsHelp, 1, nicCcparamsCommand},
    {"timesync", kDescTimesync, nicTimesyncHelp, 1, nicTimesyncCommand},
    {"pcie", kDescPcie, nicPcieHelp, 1, nicPcieCommand},
    ZCL_END_ROW,
};

// A controller that is not operational. Its "show" row only gives the listing text: the generic
// "show" row is found first.
const ZCL_COMMAND gCommandsNotOperational[] = {
    {"show", "Shows device information", nicShowHelp, 1, nicShowNotOperationalCommand},
    {"fw", kDescFw, nicFwHelp, 1, nicFwCommand},
    {"debug", kDescDebug, nicDebugHelp, 1, nicDebugCommand},
    ZCL_END_ROW,
};

// A device reached over a serial port offers only the generic commands.
const ZCL_COMMAND gCommandsSerial[] = {
    ZCL_END_ROW,
};

const ZCL_COMMAND gDeviceCommandCatalogue[] = {
    {"show", "Displays NIC device related Information", nicShowHelp, 1, nicShowCommand},
    {"nvm", "Query or Configure device NVM", nicNvmHelp, 1, nicNvmCommand},
    {"fw", kDescFw, nicFwHelp, 1, nicFwCommand},
    {"qos", "Query or configure device QOS parameters", nicQosHelp, 1, nicQosCommand},
    {"linkdiag", "Link Diagnostics", nicLinkdiagHelp, 1, nicLinkdiagCommand},
    {"cable", kDescCable, nicCableHelp, 1, nicCableCommand},
    {"link", "Link Operations", nicLinkHelp, 1, nicLinkCommand},
    {"timesync", kDescTimesync, nicTimesyncHelp, 1, nicTimesyncCommand},
    {"counters", kDescCounters, nicCountersHelp, 1, nicCountersCommand},
    {"tunnel", kDescTunnel, nicTunnelHelp, 1, nicTunnelCommand},
    {"msix", "Query or configure MSIX vector of VF's for each PF", nicMsixHelp, 1, nicMsixCommand},
    {"mh", "Modify and retrieve the PF count for each PCIe endpoint", nicMhHelp, 1, nicMhCommand},
    {"resmgmt", "Query and Configure resources of the device", nicResmgmtHelp, 1, nicResmgmtCommand},
    {"ccparams", "Query or configure the congestion control(cc) parameters for RoCE.", nicCcparamsHelp, 1,
     nicCcparamsCommand},
    {"debug", kDescDebug, nicDebugHelp, 1, nicDebugCommand},
    {"pcie", kDescPcie, nicPcieHelp, 1, nicPcieCommand},
    ZCL_END_ROW,
};

const ZCL_CATEGORY gCommandCategories[] = {
    {gGenericCommands, "Generic/Offline/Interface not required", nullptr},
    {gDeviceCommandCatalogue, "Command categories (require specifying device - index or PCIE BDF or MAC)", nullptr},
    {nullptr, nullptr, nullptr},
};
