// The command tables: the generic table searched for every command word, the tables of the
// device families, of a controller that is not operational and of a serial-port device, and
// the device command catalogue shown in the usage text when no device is selected.
#include <array>
#include <cstddef>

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
    // Decodes a module dump file without a device (cable --module_info --show --from-file).
    {"cable", kDescCable, nullptr, 1, nicCableCommand},
    {"select", "Select a device from the discovered list (Applicable in interactive mode only)", zclSelectHelp, 1,
     zclSelectCommand},
    // Not in the listings, whose text is fixed; "--help list" and the prompt find it.
    {"list", "Lists the discovered devices", zclListHelp, 0, zclListLineCommand},
    {"quit", "Quits from the application (Applicable in interactive mode only)", zclQuitHelp, 1, zclQuitCommand},
    ZCL_END_ROW,
};

namespace {

// Every command a PCI device may offer, once, with its place in each family's listing
// (DeviceFamily 0x1001 to 0x1004; 0: the family does not offer it). The family tables are built
// from it when compiling.
struct FAMILY_COMMAND {
  ZCL_COMMAND Command;
  uint8_t Position[4];
};

constexpr FAMILY_COMMAND kFamilyCommands[] = {
    {{"show", kDescShow, nicShowHelp, 1, nicShowCommand}, {1, 1, 1, 1}},
    {{"nvm", kDescNvm, nicNvmHelp, 1, nicNvmCommand}, {2, 2, 2, 2}},
    {{"fw", kDescFw, nicFwHelp, 1, nicFwCommand}, {3, 3, 3, 3}},
    {{"cable", kDescCable, nicCableHelp, 1, nicCableCommand}, {4, 0, 0, 4}},
    {{"cable", kDescCableModule, nicCableHelp, 1, nicCableCommand}, {0, 0, 4, 0}},
    {{"debug", kDescDebug, nicDebugHelp, 1, nicDebugCommand}, {5, 4, 5, 6}},
    {{"qos", kDescQos, nicQosHelp, 1, nicQosCommand}, {6, 0, 7, 7}},
    {{"link", kDescLink, nicLinkHelp, 1, nicLinkCommand}, {7, 0, 6, 5}},
    {{"counters", kDescCounters, nicCountersHelp, 1, nicCountersCommand}, {8, 5, 8, 8}},
    {{"ccparams", kDescCcparams, nicCcparamsHelp, 1, nicCcparamsCommand}, {0, 0, 9, 15}},
    {{"tunnel", kDescTunnel, nicTunnelHelp, 1, nicTunnelCommand}, {9, 0, 10, 9}},
    {{"linkdiag", kDescLinkdiag, nicLinkdiagHelp, 1, nicLinkdiagCommand}, {10, 6, 11, 10}},
    {{"resmgmt", kDescResmgmt, nicResmgmtHelp, 1, nicResmgmtCommand}, {11, 7, 12, 11}},
    {{"msix", kDescMsix, nicMsixHelp, 1, nicMsixCommand}, {0, 0, 13, 12}},
    {{" ", kDescMsixMore, nullptr, 1, nullptr}, {0, 0, 14, 13}},
    {{"mh", kDescMh, nicMhHelp, 1, nicMhCommand}, {0, 0, 15, 14}},
    {{"timesync", kDescTimesync, nicTimesyncHelp, 1, nicTimesyncCommand}, {12, 0, 16, 16}},
    {{"pcie", kDescPcie, nicPcieHelp, 1, nicPcieCommand}, {0, 0, 0, 17}},
};

constexpr size_t FamilyCommandCount(size_t family) {
  size_t count = 0;
  for (const FAMILY_COMMAND& row : kFamilyCommands) count += row.Position[family] != 0;
  return count;
}

// The help row, the family's commands by position, the end row. A gap or a position used twice
// stops the build.
template <size_t Family>
constexpr auto BuildFamilyTable() {
  constexpr size_t count = FamilyCommandCount(Family);
  std::array<ZCL_COMMAND, count + 2> table{};
  table[0] = ZCL_HELP_ROW;
  for (size_t position = 1; position <= count; ++position) {
    const ZCL_COMMAND* found = nullptr;
    for (const FAMILY_COMMAND& row : kFamilyCommands)
      if (row.Position[Family] == position) {
        if (found != nullptr) throw "two commands at one position";
        found = &row.Command;
      }
    if (found == nullptr) throw "a position without a command";
    table[position] = *found;
  }
  table[count + 1] = ZCL_END_ROW;
  return table;
}

constexpr auto kFamily1001 = BuildFamilyTable<0>();
constexpr auto kFamily1002 = BuildFamilyTable<1>();
constexpr auto kFamily1003 = BuildFamilyTable<2>();
constexpr auto kFamily1004 = BuildFamilyTable<3>();

}  // namespace

const ZCL_COMMAND* const gCommandsFamily1001 = kFamily1001.data();
const ZCL_COMMAND* const gCommandsFamily1002 = kFamily1002.data();
const ZCL_COMMAND* const gCommandsFamily1003 = kFamily1003.data();
const ZCL_COMMAND* const gCommandsFamily1004 = kFamily1004.data();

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
