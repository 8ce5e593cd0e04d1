// The show command: what the program knows of the selected adapter. Each row is read once and
// printed as a "%-35s : %s" line and, with JSON output, as a member of the "show" object named by
// its label. The basic view is a list of sections run in order; a section reads its sources
// through the library and prints its rows, and a busy adapter ends the run.
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "commands/common/zcl_device_list.h"
#include "commands/command_desc.h"
#include "commands/common/command_targets.h"
#include "commands/common/device_options.h"
#include "commands/common/package_files.h"
#include "commands/common/row_view.h"
#include "commands/handlers.h"
#include "commands/show/show_recommendations.h"
#include "output/field_printer.h"
#include "output/json_document.h"
#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/debug/coredump.h"
#include "tamsel_lib/hal/nic/update/fw_runtime.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/device/nic_discovery.h"
#include "tamsel_lib/hal/nic/update/nic_package.h"
#include "tamsel_lib/hal/nic/info/nic_show.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/platform/driver.h"

namespace {

// The parsed command line. The rows of kOptions point into it by member pointer, so a new option
// needs a flag here and a row there. A flag says whether the option was given; its value sits
// apart in SlotNumber, BankNumber or Files and counts only when the flag is set.
struct ShowArgs {
  uint8_t DeviceInfo, All, PkgVer, DevicePciIds, File, Certificate, Slot, Bank, NvmMeasurement, Health,
      Recommendations, Pcie, Verbose, Help;
  uint32_t SlotNumber, BankNumber;
  OPTION_LIST Files;
};
using ShowOption = COMMAND_OPTION<ShowArgs>;

// Declared ahead because kOptions stores the addresses of these handlers, while RunHelp in turn
// needs kShow, which is built on kOptions.
uint32_t RunBasic(const ShowArgs& a, NicDevice* device);
uint32_t RunAll(const ShowArgs& a, NicDevice* device);
uint32_t RunPackages(const ShowArgs& a, NicDevice* device);
uint32_t RunPciIds(const ShowArgs& a, NicDevice* device);
uint32_t RunCertificate(const ShowArgs& a, NicDevice* device);
uint32_t RunMeasurement(const ShowArgs& a, NicDevice* device);
uint32_t RunHealth(const ShowArgs& a, NicDevice* device);
uint32_t RunRecommendations(const ShowArgs& a, NicDevice* device);
uint32_t RunHelp(const ShowArgs& a, NicDevice* device);

const char* const kDescription[] = {
    "Shows NIC specific device information",
    "This command shows the identity, addresses, versions, configuration versions, counters,",
    "temperatures and health of the selected device, and by option package versions, PCI IDs,",
    "the certificate provisioning state, the NVM configuration measurement and the",
    "recommendations of the health checkers.",
};
const char* const kExamples[] = {"-i 1 show", "-i 1 show --all", "-i 1 show --health", "show -p -f firmware.pkg",
                                 "-i 1 show -c -s 0", "-i 1 show -r -V", "-j -i 1 show"};

// Rows marked Operation carry a handler and are the ones Validate counts; the others only modify
// an operation that lists them as Companions. Rows marked Offline can run without a selected
// device, so their handlers must cope with a null device. Validate singles out the --all row by
// its Given member, so that pairing must stay.
constexpr ShowOption kOptions[] = {
    {.Long = "--device_info", .Short = "-d", .Given = &ShowArgs::DeviceInfo, .Help = "Shows the basic details (default).",
     .Operation = true, .Handler = RunBasic, .SyntaxGroup = 1, .Syntax = "show [-d|--device_info]"},
    {.Long = "--all", .Given = &ShowArgs::All,
     .Help = "Shows the basic details, livepatch versions and backup power configuration.", .Operation = true,
     .Handler = RunAll, .SyntaxGroup = 2, .Syntax = "show --all"},
    {.Long = "--pkg_ver", .Short = "-p", .Given = &ShowArgs::PkgVer,
     .Help = "Shows the package versions of the device, or of the package files given with -f.", .Operation = true,
     .Handler = RunPackages, .Offline = true, .SyntaxGroup = 3, .Syntax = "show -p|--pkg_ver [-f <package file> ...]",
     .Companions = {&ShowArgs::File}},
    {.Long = "--device_pci_ids", .Short = "-D", .Given = &ShowArgs::DevicePciIds,
     .Help = "Shows the PCI IDs of the device, or the target PCI IDs of the package files given with -f.",
     .Operation = true, .Handler = RunPciIds, .Offline = true, .SyntaxGroup = 4,
     .Syntax = "show -D|--device_pci_ids [-f <package file> ...]", .Companions = {&ShowArgs::File}},
    {.Short = "-f", .Kind = OPTION_KIND_STRING_LIST, .Given = &ShowArgs::File, .List = &ShowArgs::Files,
     .Help = "Package file(s) for -p and -D."},
    {.Long = "--certificate", .Short = "-c", .Given = &ShowArgs::Certificate,
     .Help = "Shows the certificate provisioning state (with --all: of every bank).", .Operation = true,
     .Handler = RunCertificate, .SyntaxGroup = 5, .Syntax = "show -c|--certificate [-s|--slot <0-7>] [--bank <0|1>|--all]",
     .Companions = {&ShowArgs::Slot, &ShowArgs::Bank}},
    {.Long = "--slot", .Short = "-s", .Kind = OPTION_KIND_UNSIGNED, .Given = &ShowArgs::Slot,
     .Number = &ShowArgs::SlotNumber, .Help = "Certificate slot, 0 to 7 (default 0)."},
    {.Long = "--bank", .Kind = OPTION_KIND_UNSIGNED, .Given = &ShowArgs::Bank, .Number = &ShowArgs::BankNumber,
     .Help = "Certificate bank: 0 ECDSA, 1 MLDSA."},
    {.Long = "--nvm_measurement", .Short = "-n", .Given = &ShowArgs::NvmMeasurement,
     .Help = "Shows the NVM configuration measurement.", .Operation = true, .Handler = RunMeasurement,
     .SyntaxGroup = 6, .Syntax = "show -n|--nvm_measurement"},
    {.Long = "--health", .Given = &ShowArgs::Health, .Help = "Shows the detailed health report.", .Operation = true,
     .Handler = RunHealth, .SyntaxGroup = 7, .Syntax = "show --health"},
    {.Long = "--recommendations", .Short = "-r", .Given = &ShowArgs::Recommendations,
     .Help = "Runs the health checkers and prints their recommendations.", .Operation = true,
     .Handler = RunRecommendations, .SyntaxGroup = 8,
     .Syntax = "show -r|--recommendations [--pcie] [-V]", .Companions = {&ShowArgs::Pcie, &ShowArgs::Verbose}},
    {.Long = "--pcie", .Given = &ShowArgs::Pcie, .Help = "With -r: only the PCIe checkers."},
    {.Short = "-V", .Given = &ShowArgs::Verbose, .Help = "With -r: detail lines with the raw values."},
    {.Long = "--help", .Short = "-h", .Given = &ShowArgs::Help, .Help = "prints the show help", .Operation = true,
     .Handler = RunHelp, .Offline = true},
};
// Checks the table while compiling, which is why kOptions has to stay constexpr.
static_assert(zclCommandTableIsSound<ShowArgs>(kOptions));

// Declared before kShow because the two refer to each other: kShow holds this address, and the
// body passes kShow to zclCompanionsFit.
uint32_t Validate(const ShowArgs& a, const ShowOption** operation);
// The row is ignored: the same message serves whichever option lacked a device. nicShowCommand
// also calls this directly for a bare show with nothing selected.
uint32_t Offline(const ShowOption&) {
  PrintError("The show command needs a selected device.");
  return SHOW_CMD_STATUS_INVALID_SYNTAX;
}

// The one description of the command. The runner, the help text and the command index are all fed
// from it, so they follow a change to kOptions together.
const COMMAND_DESC<ShowArgs> kShow = {
    {"show", kDescription, kExamples}, kOptions, SHOW_CMD_STATUS_INVALID_SYNTAX, "show command has invalid syntax.",
    Validate, Offline,
};

// Exactly one operation, its companions only; --all is a companion of -c (every bank).
uint32_t Validate(const ShowArgs& a, const ShowOption** operation) {
  *operation = nullptr;
  // Counting, rather than stopping at the first match, is what catches two operations in one call.
  // With "-c --all" the --all row is skipped and the count is 1, for -c; with "--all --health" it
  // is 2 and the call is refused.
  uint32_t operations = 0;
  for (const ShowOption& row : kOptions)
    if (row.Operation && a.*row.Given && !(row.Given == &ShowArgs::All && a.Certificate)) {
      ++operations;
      *operation = &row;
    }
  // A count of 0 is refused too, for example "show -V" with nothing to modify. A bare show does
  // not come through here; nicShowCommand handles it first.
  if (operations != 1) return SHOW_CMD_STATUS_INVALID_SYNTAX;
  // Reached with exactly one match, so *operation is not null when it is dereferenced.
  return zclCompanionsFit(kShow, a, **operation) ? 0 : SHOW_CMD_STATUS_INVALID_SYNTAX;
}

uint32_t RunHelp(const ShowArgs&, NicDevice* device) {
  zclPrintCommandHelp(kShow, device);
  return 0;
}

constexpr const char* kNotAvailable = "Not Available";
constexpr int kLabelWidth = 35;

// Covers an empty string and "NA", but not the "N/A" spelling, which FruOrVpd clears before its
// result gets here.
std::string OrNotAvailable(const std::string& s) { return s.empty() || s == "NA" ? kNotAvailable : s; }

// ---- The basic view ----

// What the sections of one basic view share: the device, its readings so far and the first busy
// status (which ends the view).
struct BasicView {
  NicDevice* Device;
  const TamselDeviceInfo* Info;
  uint32_t Handle;
  uint32_t Health;
  NicBoardInfo Board;
  NvmOptionDevice Options;
  RowView& Out;
  // Set by Firmware. Handshake holds an answer only while this is true, so Packages,
  // RebootRequired and Security test it before they rely on the handshake.
  bool HaveHandshake = false;
  NicHandshakeView Handshake;
  // Versions left by Packages (NvmPackage) and ConfigVersions (the other two) for RebootRequired
  // to compare. Empty means unknown.
  std::string NvmPackage, ActiveConfig, NvmConfig;
  // The first busy status seen, or 0. The loops in RunBasicThen test it after each section.
  uint32_t Busy = 0;

  // True when the source answered; a busy adapter is remembered.
  bool Answered(uint32_t status) {
    // Only a busy status is kept; any other failure just yields false, so the section prints a
    // placeholder or leaves the row out and the view goes on. Passing a status through here is
    // what lets a section end the view.
    if (status == TAMSEL_STATUS_MBX_BUSY && Busy == 0) Busy = status;
    return status == 0;
  }
  // Chip generations 5 and 6 differ from the rest in several sections: the mailbox wording, the
  // image status row and the live patch blocks.
  bool FiveOrSix() const { return Info->ChipGeneration == 5 || Info->ChipGeneration == 6; }
};

// A device-wide option (*status: 0, or why it could not be read).
bool ReadOption(const NvmOptionDevice& d, uint16_t option, const NvmOptionRow** row, NvmOptionReading* r,
                uint32_t* status) {
  *status = nicNvmReadOwnOption(d, option, row, r);
  return *status == 0;
}

// The option as --getoption shows it (elements joined the option's way); empty when unread.
std::string OptionText(BasicView& v, uint16_t option) {
  const NvmOptionRow* row = nullptr;
  NvmOptionReading r;
  uint32_t status = 0;
  const bool read = ReadOption(v.Options, option, &row, &r, &status);
  // The status goes to Answered before the text is returned, since an empty result alone would not
  // tell the view that the adapter was busy.
  v.Answered(status);
  return read ? niciNvmDisplayText(v.Options, *row, r) : std::string();
}

// A scalar option that reads as something other than zero.
bool OptionSet(const NvmOptionDevice& d, uint16_t option, uint32_t* status) {
  // False means either zero or unread; *status tells the two apart. ReadOption comes first in the
  // condition because r holds a value only after it succeeds.
  const NvmOptionRow* row = nullptr;
  NvmOptionReading r;
  return ReadOption(d, option, &row, &r, status) && r.Number != 0;
}
// The form for sections of the basic view: the status goes to Answered, so a busy adapter ends the
// view while any other failure reads as not set.
bool OptionSet(BasicView& v, uint16_t option) {
  uint32_t status = 0;
  const bool set = OptionSet(v.Options, option, &status);
  v.Answered(status);
  return set;
}

// Generation 4 adapters with a secure SoC also name the firmware version of the SoC, from the
// version of its table-of-contents image (empty when that cannot be read).
void AddSecureSocVersion(const NvmOptionDevice& d, uint32_t handle, uint32_t chipGeneration,
                         NicPackageVersions* versions) {
  constexpr uint16_t kSecureSocTocImage = 102;
  uint32_t status = 0;
  if (chipGeneration != 4 || !OptionSet(d, NVM_OPT_SECURITY_SOC, &status)) return;
  std::string text;
  if (niciNvmGetItemVersionString(handle, kSecureSocTocImage, 0, 0, 0, &text) != 0) text.clear();
  versions->Rows.emplace_back("Secure SOC firmware Version", text);
}

// The FRU field, else the VPD keyword.
std::string FruOrVpd(BasicView& v, uint32_t fruField, const char* keyword) {
  // A FRU field that reads successfully but is empty also falls back to VPD. For the serial
  // number, that means field 1 is tried first and keyword "SN" second; if neither gives text, the
  // row shows "Not Available".
  std::string text;
  if (v.Answered(niciNvmGetFRUDataFromNvmDirectory(v.Handle, fruField, &text)) && !text.empty()) return text;
  text.clear();
  // "N/A" is turned into an empty string here because OrNotAvailable does not recognise that
  // spelling.
  if (!v.Answered(niciVpdReadField(v.Handle, keyword, &text)) || text == "N/A") text.clear();
  return text;
}

void StateAndIdentity(BasicView& v) {
  const TamselDeviceInfo* info = v.Info;
  // A link discovery could not read is neither up nor down.
  v.Out.Row("NIC State", (info->DiscoveryFlags & TAMSEL_DISC_FLAG_LINK_UNKNOWN) ? "Not Available"
                         : info->LinkState == 2                                ? "Up"
                                                                                : "Down");
  v.Out.Row("Device Type", v.Board.FamilyName);
  v.Out.Row("PCI Vendor ID", niciFormat("0x%X", info->VendorId));
  v.Out.Row("PCI Device ID", niciFormat("0x%X", info->DeviceId));
  v.Out.Row("PCI Revision ID", niciFormat("0x%X", info->RevisionId));
  v.Out.Row("PCI Subsys Vendor ID", niciFormat("0x%X", info->SubsystemVendorId));
  v.Out.Row("PCI Subsys Device ID", niciFormat("0x%04X", info->SubsystemId));
  v.Out.Row("Device Interface Name", info->InterfaceName);
  v.Out.Row("MAC Address", OrNotAvailable(info->CurrentMac));
  v.Out.Row("Base MAC Address", OrNotAvailable(info->BaseMac));
}

void SerialAndAddress(BasicView& v) {
  v.Out.Row("Serial Number", OrNotAvailable(FruOrVpd(v, 1, "SN")));
  v.Out.Row("Part Number", OrNotAvailable(FruOrVpd(v, 2, "PN")));
  // The usual PCI notation in hexadecimal: segment 0, bus 59, device 0, function 1 gives
  // 0000:3b:00.1.
  v.Out.Row("PCI Address",
            niciFormat("%04x:%02x:%02x.%x", v.Info->Segment, v.Info->Bus, v.Info->Device, v.Info->Function));
  v.Out.Row("Chip Number", OrNotAvailable(v.Board.PartNumber));
  v.Out.Row("Chip Name", OrNotAvailable(v.Board.ModelName));
}

// The FRU description; without one, the interface name (less its " #n" instance suffix) when the
// package log can be read, else that log's version text.
void Description(BasicView& v) {
  constexpr uint32_t kFruDescription = 4;
  constexpr uint32_t kLogVersionKind = 3;
  std::string description;
  if (!v.Answered(niciNvmGetFRUDataFromNvmDirectory(v.Handle, kFruDescription, &description)) ||
      description.empty()) {
    std::string logVersion;
    description.clear();
    // The package log read decides whether the interface name may stand in at all. If it fails,
    // description stays empty and the row shows "Not Available".
    if (v.Answered(niciNvmGetItemVersionString(v.Handle, NVM_TYPE_PKG_LOG, 0, 0, kLogVersionKind, &logVersion))) {
      description = v.Info->InterfaceName;
      // Cuts the last three characters when the name has a '#': "Adapter #2" becomes "Adapter".
      // The size test keeps the unsigned subtraction from wrapping on a very short name.
      if (description.find('#') != std::string::npos && description.size() >= 3)
        description.resize(description.size() - 3);
      if (description.empty()) description = logVersion;
    }
  }
  v.Out.Row("Description", OrNotAvailable(description));
}

void Firmware(BasicView& v) {
  v.HaveHandshake = v.Answered(niciShowHandshake(v.Handle, &v.Handshake));
  if (!v.HaveHandshake) {
    v.Out.Row("Firmware Version", kNotAvailable);
    return;
  }
  const NicHandshakeView& hs = v.Handshake;
  v.Out.Row("Firmware Name", OrNotAvailable(hs.FirmwareName));
  v.Out.Row("Firmware Version", hs.FirmwareVersion);
  v.Out.Row("RoCE Firmware Version", hs.RoceVersion);
  v.Out.Row("QRIX Interface Spec", hs.InterfaceVersion);
  v.Out.Row("Minimum Package Version", hs.MinimumPackage);
  v.Out.Row("Zell mailbox channel", hs.ZellMailbox ? "Enabled" : v.FiveOrSix() ? "Not Applicable" : "Disabled");
  if (hs.TrustedVfs) v.Out.Row("Trusted VFs", "Supported");
}

// Package version rows: "%-35s : %s", or indented below an adapter heading.
void PackageRows(RowView& out, const NicPackageVersions& versions, bool indented) {
  for (const auto& [label, value] : versions.Rows) {
    const std::string shown = OrNotAvailable(value);
    if (indented)
      out.LineRow(label, shown, niciFormat("%4s %-28s : %s", "", label.c_str(), shown.c_str()));
    else
      out.Row(label.c_str(), shown);
  }
}

void Packages(BasicView& v) {
  NicPackageVersions versions;
  const std::string active = v.HaveHandshake ? v.Handshake.ActivePackage : std::string();
  v.Out.Text("Package Information :");
  if (!v.Answered(niciShowPackageVersions(v.Handle, v.Info->ChipGeneration, active, &versions))) {
    v.Out.Text("Failed to get the package version.");
    return;
  }
  AddSecureSocVersion(v.Options, v.Handle, v.Info->ChipGeneration, &versions);
  for (const auto& [label, value] : versions.Rows)
    if (label == "Package Version on NVM") v.NvmPackage = value;
  PackageRows(v.Out, versions, false);
}

void ConfigVersions(BasicView& v) {
  if (!v.Answered(niciActiveNvmConfigVersion(v.Handle, &v.ActiveConfig))) v.ActiveConfig.clear();
  v.Out.Row("Active NVM config version", OrNotAvailable(v.ActiveConfig));
  v.NvmConfig = OptionText(v, NVM_OPT_NVM_CFG_VERSION);
  v.Out.Row("NVM config version", OrNotAvailable(v.NvmConfig));
}

// Whether a reboot would change what runs: the two package versions or the two configuration
// versions differ (an unknown version on either side is no difference).
void RebootRequired(BasicView& v) {
  const std::string& active = v.Handshake.ActivePackage;
  const bool differ = (v.HaveHandshake && !active.empty() && !v.NvmPackage.empty() && active != v.NvmPackage) ||
                      (!v.ActiveConfig.empty() && !v.NvmConfig.empty() && v.ActiveConfig != v.NvmConfig);
  std::string text;
  if (v.Health == TAMSEL_HEALTH_NOT_OPERATIONAL) {
    text = kNotAvailable;
  } else if (v.Device->DeviceFamily <= DEVICE_FAMILY_BELMOT) {
    text = differ ? "Yes" : "No";
  } else {
    uint8_t s0 = 0, s1 = 0;
    uint32_t status = 0;
    for (uint32_t query = 0; query < 2 && status == 0; ++query) {
      status = niciNvmRebootStatus(v.Handle, query, query == 0 ? &s0 : &s1);
      v.Answered(status);
    }
    if (status == TAMSEL_HEALTH_NOT_OPERATIONAL) v.Out.Text("Controller is not operational.");
    // In this order: a pending boot of query 0 counts only when the versions differ, and
    // otherwise settles the answer as "No".
    if (status != 0)
      text = kNotAvailable;
    else if (s1 == 3)
      text = "Yes (Cold Boot)";
    else if (s0 == 3)
      text = differ ? "Yes (Cold Boot)" : "No";
    else if (s1 == 2)
      text = "Yes (Warm Boot)";
    else if (s0 == 2)
      text = differ ? "Yes (Warm Boot/Reset)" : "No";
    else if (s0 == 1 || s1 == 1)
      text = "Yes (Self Reset Pending)";
    else
      text = "No";
  }
  v.Out.Row("Reboot Required", text);
}

// The hardware configuration profile, where the NVM holds one (an item of type 76 with data).
void Profile(BasicView& v) {
  constexpr uint16_t kProfileItemType = 76;
  uint32_t index = 0;
  NvmDirEntry entry{};
  if (!v.Answered(niciNvmGetDirectoryEntry(v.Handle, kProfileItemType, 0, 0, &index, &entry)) || entry.DataLength == 0)
    return;
  const NvmOptionRow* row = nullptr;
  NvmOptionReading profile;
  uint32_t status = 0;
  const bool haveId = ReadOption(v.Options, NVM_OPT_PROFILE_ID, &row, &profile, &status);
  v.Answered(status);
  const std::string version = OptionText(v, NVM_OPT_PROFILE_VERSION);
  const bool both = haveId && !version.empty();
  v.Out.Row("HCRM Profile ID", both ? niciFormat("%llu", static_cast<unsigned long long>(profile.Number)) : kNotAvailable);
  v.Out.Row("HCRM Profile Version", both ? version : kNotAvailable);
}

void Counters(BasicView& v) {
  uint32_t count = 0;
  // Captures count by reference. The query stands in the argument list of the call, so it has
  // finished and written count before this body formats it. After a failure count is not looked
  // at, which keeps the first counter's value out of the second row.
  auto row = [&](const char* label, uint32_t status) {
    v.Out.Row(label, v.Answered(status) ? niciFormat("%u", count) : std::string(kNotAvailable));
  };
  row("Firmware Reset Counter", niciReadResetCounter(v.Handle, &count));
  row("Error Recovery Counter", niciReadErrorRecoveryCounter(v.Handle, &count));
}

void CrashTime(BasicView& v) {
  uint64_t seconds = 0;
  // Resets the value so that nothing a failed read may have left is turned into a date.
  if (!v.Answered(niciCrashTimestamp(v.Handle, &seconds))) seconds = 0;
  v.Out.Row("Crash Dump Timestamp", OrNotAvailable(niciCrashTimeText(seconds)));
}

void Security(BasicView& v) {
  if (!v.HaveHandshake) {
    v.Out.Row("Secure Boot", kNotAvailable);
    v.Out.Row("Secure Firmware Update", kNotAvailable);
    return;
  }
  // The handshake reports no secure boot state of its own: firmware before major version 220 always
  // boots securely, later firmware is shown as not doing so.
  v.Out.Row("Secure Boot", v.Handshake.FirmwareMajor < 220 ? "Enabled" : "Disabled");
  v.Out.Row("Secure Firmware Update", v.Handshake.SecureFirmwareUpdate ? "Enabled" : "Disabled");
}

void ImageAndCrashDump(BasicView& v) {
  if (v.FiveOrSix()) {
    uint32_t word = 0;
    v.Out.Row("FW Image Status",
              v.Answered(niciNvmHealthWord(v.Handle, &word)) ? niciImageStatusText(word) : kNotAvailable);
  }
  if (v.Device->DeviceFamily > DEVICE_FAMILY_BELMOT) {
    uint64_t size = 0;
    const uint32_t status = niciCoreDumpHostRamSize(v.Handle, &size);
    // A driver without the query has no crash dump to offer: no row.
    if (status != DRIVER_METHOD_MISSING) v.Out.Row("Crash Dump Available in DDR", status == 0 && size != 0 ? "Yes" : "No");
  } else {
    v.Out.Row("Secure SOC Enabled", OptionSet(v, NVM_OPT_SECURITY_SOC) ? "Yes" : "No");
  }
}

void Temperatures(BasicView& v) {
  NicTemperatures t;
  const bool read = v.Answered(niciGetTemperatures(v.Handle, &t));
  // A value needs both a successful query and its own presence flag, so one missing sensor leaves
  // the other rows intact. A reading of 47 is shown as "47 Celsius".
  auto celsius = [&](bool has, int value) {
    return read && has ? niciFormat("%d Celsius", value) : std::string(kNotAvailable);
  };
  v.Out.Row("Device Temperature", celsius(t.HasDevice, t.Device));
  v.Out.Row("PHY Temperature", celsius(t.HasPhy, t.Phy));
  // A module is read only over a link that is up.
  v.Out.Row("Optical Module Temperature", celsius(t.HasModule && v.Info->LinkState == 2, t.Module));
}

void DeviceHealth(BasicView& v) {
  // The firmware may have stopped while the rows above were read.
  uint32_t now = v.Health;
  if (TamselNicRefreshHealth(&v.Info->ProductHandle, &now) == 0) v.Health = now;
  const char* text = v.Health == TAMSEL_HEALTH_HEALTHY    ? "Good"
                     : v.Health == TAMSEL_HEALTH_DEGRADED ? "Bad (Firmware Degraded)"
                                                          : "Bad (Flash/Recover card)";
  v.Out.Row("Device Health", text);
}

using BasicSection = void (*)(BasicView&);
// The order is the print order and also a data dependency: Firmware has to come before Packages,
// RebootRequired and Security, and Packages and ConfigVersions before RebootRequired. Moved
// earlier, a reader would find empty values and report "Not Available" or no difference without
// any error.
constexpr BasicSection kBasicSections[] = {
    StateAndIdentity, SerialAndAddress, Description, Firmware,  Packages,     ConfigVersions, RebootRequired,
    Profile,          Counters,         CrashTime,   Security,          ImageAndCrashDump, Temperatures,   DeviceHealth,
};

// The basic view, then the sections given (each stops at a busy adapter too).
uint32_t RunBasicThen(NicDevice* device, std::initializer_list<BasicSection> more) {
  const TamselDeviceInfo* info = device->PtrDeviceInfo;
  uint32_t health = info->HealthState;
  if (TamselNicRefreshHealth(&info->ProductHandle, &health) == TAMSEL_STATUS_MBX_BUSY) return TAMSEL_STATUS_MBX_BUSY;
  RowView out("show", kLabelWidth);
  BasicView v{device, info, info->ProductHandle, health, nicLookupBoard(info->DeviceId, info->SubsystemId),
              nicNvmOptionDeviceOf(device), out};
  for (BasicSection section : kBasicSections) {
    section(v);
    if (v.Busy) return v.Busy;
  }
  for (BasicSection section : more) {
    section(v);
    if (v.Busy) return v.Busy;
  }
  return 0;
}

// The default view, reached through -d and also directly from nicShowCommand for a bare show. The
// arguments are not used.
uint32_t RunBasic(const ShowArgs&, NicDevice* device) { return RunBasicThen(device, {}); }

// ---- --all: live patches and the backup power configuration ----

// Newer chips run a common and a secure firmware, each patched on its own; older ones run one.
void LivePatches(BasicView& v) {
  struct Block {
    const char* Name;
    uint8_t Target;
  };
  constexpr Block kCommon[] = {{"Common", LIVEPATCH_TARGET_COMMON}, {"Secure", LIVEPATCH_TARGET_SECURE}};
  constexpr Block kVorn[] = {{"Vorn", LIVEPATCH_TARGET_COMMON}};
  // Picks the blocks by chip: two on generations 5 and 6, giving four rows, and one on the others,
  // giving two rows.
  const std::span<const Block> blocks = v.FiveOrSix() ? std::span<const Block>(kCommon) : std::span<const Block>(kVorn);
  const char* heading = v.FiveOrSix() ? "Morlan Firmware Livepatch Versions" : "Vorn Firmware Livepatch Versions";
  v.Out.Begin(heading, heading);
  for (const Block& b : blocks) {
    LivePatchState state;
    const bool read = v.Answered(niciLivePatchQuery(v.Handle, b.Target, &state));
    // Three outcomes are kept apart: "Not Available" when the query failed, "N/A" when it worked
    // but there is no patch, and otherwise the version.
    auto text = [&](bool present, const std::string& version) {
      return !read ? std::string(kNotAvailable) : present ? version : std::string("N/A");
    };
    v.Out.Row(niciFormat("%s Active Livepatch Version", b.Name).c_str(), text(state.Active, state.ActiveVersion));
    v.Out.Row(niciFormat("%s Livepatch Version on NVM", b.Name).c_str(),
              text(state.Installed, state.InstalledVersion));
    // Leaves the loop rather than the function, so that End still closes the JSON object opened
    // above. RunBasicThen then returns the busy status.
    if (v.Busy) break;
  }
  v.Out.End();
}

void BackupPower(BasicView& v) {
  NicBackupPower p;
  const bool read = v.Answered(niciBackupPowerInfo(v.Handle, &p));
  auto value = [&](uint32_t number, const char* unit) {
    return read ? niciFormat("%u%s", number, unit) : std::string(kNotAvailable);
  };
  v.Out.Text("Backup Power Configuration :");
  v.Out.Row("Backup Power Info Ver", value(p.InfoVersion, ""));
  v.Out.Row("Backup Power Load", value(p.LoadMw, " MW"));
  v.Out.Row("Backup Time", value(p.BackupTimeMs, " MS"));
  v.Out.Row("Platform Backup Power Count", value(p.PlatformCount, ""));
  v.Out.Row("Backup Power Status", value(p.Status, ""));
  v.Out.Row("Backup Power Charge Time", value(p.ChargeTimeMs, " MS"));
}

// The two extra sections run after the whole basic view and share its BasicView, including the
// busy handling.
uint32_t RunAll(const ShowArgs&, NicDevice* device) { return RunBasicThen(device, {LivePatches, BackupPower}); }

// ---- --health ----

uint32_t RunHealth(const ShowArgs&, NicDevice* device) {
  const TamselDeviceInfo* info = device->PtrDeviceInfo;
  const uint32_t handle = info->ProductHandle;
  uint32_t health = info->HealthState;
  if (TamselNicRefreshHealth(&info->ProductHandle, &health) == TAMSEL_STATUS_MBX_BUSY) return TAMSEL_STATUS_MBX_BUSY;
  PrintLine("Device Health Information :");
  auto notOperational = [] {
    PrintLine("Controller is not operational.");
    PrintLine("Device is not in a healthy state.");
    PrintLine("Recover/Install fimware on the card.");
    return SHOW_CMD_STATUS_NOT_HEALTHY;
  };
  if (health == TAMSEL_HEALTH_NOT_OPERATIONAL) return notOperational();
  // A request that fails may be the first sign that the firmware has stopped.
  auto stoppedSince = [&] {
    uint32_t now = health;
    return TamselNicRefreshHealth(&info->ProductHandle, &now) == 0 && now == TAMSEL_HEALTH_NOT_OPERATIONAL;
  };
  RowView out("show", kLabelWidth);
  auto row = [&](const char* format, const char* label, const std::string& value) {
    out.LineRow(label, value, niciFormat(format, "", label, value.c_str()));
  };
  if (info->ChipGeneration != 5 && info->ChipGeneration != 6) {
    // Older chips: the image item reads back whole or it does not.
    bool readable = false;
    const uint32_t status = niciShowNvmReadCheck(handle, &readable);
    if (status == TAMSEL_STATUS_MBX_BUSY) return status;
    if (status != 0 && stoppedSince()) return notOperational();
    const bool good = status == 0 && readable;
    row("%2s %-15s : %s", "NVM Read", good ? "Success" : "Failed");
    row("%2s %-15s : %s", "NVM Write", good ? "Success" : "Failed");
    row("%2s %-15s : %s", "Overall Device Health", good ? "Good" : "Bad");
    return 0;
  }
  uint32_t word = 0;
  const uint32_t status = niciNvmHealthWord(handle, &word);
  if (status != 0) {
    if (stoppedSince()) return notOperational();
    PrintError("Failed to read the firmware health status (0x%x).", status);
    return status;
  }
  bool secondRuntimes = false;
  if (niciSecondRuntimesSupported(handle, &secondRuntimes) != 0) secondRuntimes = false;
  const NicHealthReport report = niciHealthReport(word, secondRuntimes);
  for (const NicHealthCheckRow& r : report.Rows) {
    row("%2s %-32s : %s", r.Label, r.Value);
    for (const std::string& w : r.Warnings) out.Text(niciFormat("%35s   %s", "", w.c_str()));
  }
  out.Text("---------------------------------------------");
  row("%2s %-32s : %s", "Overall Device Health", report.Healthy ? "Healthy" : "Bad");
  return 0;
}

// ---- -r: the health checkers ----

uint32_t RunRecommendations(const ShowArgs& a, NicDevice* device) {
  return nicShowRecommendations(device, a.Pcie, a.Verbose);
}

// ---- -p: package versions of files and adapters ----

uint32_t PackageFile(const char* file, uint32_t number, RowView& out) {
  HostFileBuffer bytes;
  PackageFileInfo info;
  // The information reader checks the header itself, with a status for each fault.
  uint32_t status = readPackageFile(file, &bytes);
  if (status == 0) status = niciQelPackageGetFileInformation(ConstByteSpan(bytes), &info);
  if (status != 0) {
    PrintError("%s firmware file read error.", file);
    return status;
  }
  out.Begin(niciFormat("Package File %u", number), "");
  out.LineRow("Package File", file, niciFormat("Package File : %s", file));
  auto row = [&](const char* label, const std::string& value) {
    out.LineRow(label, value, niciFormat("%4s %-25s : %s", "", label, value.c_str()));
  };
  row("Package Version", info.Version);
  row("Timestamp", info.Date);
  row("Checksum", info.Checksum);
  row("Description", info.Description);
  if (info.HasSbi) row("SBI Revision ID", niciFormat("0x%x", info.SbiRevision));
  if (info.HasSrt) row("SRT Revision ID", niciFormat("0x%x", info.SrtRevision));
  if (info.HasCrt) row("CRT Revision ID", niciFormat("0x%x", info.CrtRevision));
  out.End();
  return 0;
}

// The package versions of one adapter; eachAdapter: one of the list of every adapter.
uint32_t AdapterPackages(NicDevice* device, bool eachAdapter, RowView& out) {
  const TamselDeviceInfo* info = device->PtrDeviceInfo;
  if (eachAdapter) {
    out.Begin(niciFormat("Adapter %u", info->AdapterNumber), "------------");
    out.LineRow("Device Interface Name", info->InterfaceName,
            niciFormat("%4s %-28s : %s", "", "Device Interface Name", info->InterfaceName));
  }
  uint32_t status = 0;
  if (info->HealthState == TAMSEL_HEALTH_NOT_OPERATIONAL) {
    const char* indent = eachAdapter ? "     " : "";
    out.Text(niciFormat("%sController is not operational.", indent));
    out.Text(niciFormat("%sGetting package information will not be supported.", indent));
    status = TAMSEL_HEALTH_NOT_OPERATIONAL;
  } else {
    NicHandshakeView hs;
    const uint32_t handshake = niciShowHandshake(info->ProductHandle, &hs);
    NicPackageVersions versions;
    status = handshake == TAMSEL_STATUS_MBX_BUSY
                 ? handshake
                 : niciShowPackageVersions(info->ProductHandle, info->ChipGeneration,
                                           handshake == 0 ? hs.ActivePackage : std::string(), &versions);
    if (status != 0) {
      out.Text("Failed to get the package version.");
    } else {
      AddSecureSocVersion(nicNvmOptionDeviceOf(device), info->ProductHandle, info->ChipGeneration, &versions);
      out.Text(eachAdapter ? niciFormat("%4s Package Information :", "") : "Package Information :");
      PackageRows(out, versions, eachAdapter);
    }
  }
  if (eachAdapter) out.End();
  return status;
}

uint32_t RunPackages(const ShowArgs& a, NicDevice* selected) {
  {
    RowView files("nic-packageinfo", kLabelWidth);
    for (uint32_t i = 0; a.File && i < a.Files.Count; ++i)
      if (uint32_t status = PackageFile(a.Files.PtrItems[i], i + 1, files)) return status;
  }
  // Then the adapter selected, or every adapter.
  RowView out("show", kLabelWidth);
  uint32_t failed = 0;
  const uint32_t status = zclRunOnTargets(selected, [&](NicDevice* device, bool eachAdapter) -> uint32_t {
    const uint32_t s = AdapterPackages(device, eachAdapter, out);
    // One adapter that cannot answer does not hide the others; a busy one ends the run. One
    // that is not operational is named in the listing and is no failure of it.
    if (s == TAMSEL_STATUS_MBX_BUSY || !eachAdapter) return s;
    if (failed == 0 && s != TAMSEL_HEALTH_NOT_OPERATIONAL) failed = s;
    return 0;
  });
  return status != 0 ? status : failed;
}

// ---- -D: PCI ids of package files and adapters ----

uint32_t RunPciIds(const ShowArgs& a, NicDevice* selected) {
  RowView out("show", kLabelWidth);
  const uint32_t files = a.File ? a.Files.Count : 0;
  for (uint32_t i = 0; i < files; ++i) {
    const char* file = a.Files.PtrItems[i];
    const std::string heading =
        files > 1 ? niciFormat("Target Device Package Information #%u", i + 1) : "Target Device Package Information";
    const PackageTargets targets = zclReadPackageTargets(file);
    if (!targets.Readable) {
      PrintText("%2s %s  : %s\n", " ", "Package File", file);
      PrintError("%s firmware file read error.", file);
      return ZCL_STATUS_INVALID_SYNTAX;
    }
    out.Begin(heading, heading);
    out.Each([&](FieldPrinter& p) { zclPrintPackageTargets(file, i + 1, targets, p); });
    out.End();
    // A file that is no package ends the command; later files are left unread.
    if (!targets.Sound) return ZCL_STATUS_INVALID_SYNTAX;
  }
  return zclRunOnTargets(selected, [&](NicDevice* device, bool eachAdapter) -> uint32_t {
    const TamselDeviceInfo* info = device->PtrDeviceInfo;
    if (eachAdapter) out.Begin(niciFormat("Adapter %u", info->AdapterNumber), "------------");
    out.Each([&](FieldPrinter& p) { zclPrintAdapterPciIds(info, p); });
    if (eachAdapter) out.End();
    return 0;
  });
}

// ---- -c: certificate provisioning state ----

// Whether the board carries an attestation agent: families from ARDEN on, and where
// secureSocCounts, a board with a secure SoC.
bool AttestationBoard(NicDevice* device, bool secureSocCounts, uint32_t* status) {
  const TamselDeviceInfo* info = device->PtrDeviceInfo;
  const NicBoardInfo board = nicLookupBoard(info->DeviceId, info->SubsystemId);
  *status = 0;
  if (board.FamilyCode >= NIC_FAMILY_CODE_ARDEN) return true;
  uint32_t read = 0;
  if (secureSocCounts && OptionSet(nicNvmOptionDeviceOf(device), NVM_OPT_SECURITY_SOC, &read)) return true;
  PrintError("Command is not supported on %s device", board.FamilyName);
  *status = SHOW_CMD_STATUS_NOT_SUPPORTED;
  return false;
}

void CertBank(RowView& out, uint32_t bank, const NicCertState& s, uint32_t slot) {
  const std::string heading = bank == 0 ? "ECDSA (Bank 0) Cert Provision State:" : "MLDSA (Bank 1) Cert Provision State:";
  out.Begin(heading.substr(0, heading.size() - 1), heading);
  auto row = [&](const char* label, const std::string& value) {
    out.LineRow(label, value, niciFormat("  %-28s : %s", label, value.c_str()));
  };
  const bool present = bank == 0 || (s.State == 3 && s.BankCount > 1);
  const uint8_t slots = bank == 0 ? s.SlotBitmap : s.Bank1SlotBitmap;
  const uint8_t algorithm = bank == 0 ? s.Bank0Algorithm : s.Bank1Algorithm;
  const char* name = niciCertStateName(s.State);
  const bool provisioned = (slots >> slot) & 1;
  if (!present || (name == nullptr && s.State != 255)) {
    row("Cert Provision State", "Not Available.");
  } else if (s.State == 255) {
    row("Cert Provision State", "There is no attestation agent.");
  } else {
    // A Cerberus agent is named only for a provisioned slot.
    if (s.State != 2 || provisioned) row("Cert Provision State", name);
    if (s.State == 3) {
      const std::string alg = niciCertAlgorithmName(algorithm);
      row(niciFormat("Bank %u Algorithm", bank).c_str(), alg.empty() ? niciFormat("%u", algorithm) : alg);
    }
    if (!provisioned) {
      const char* lines[] = {"The attestation agent has not yet initialized and",
                             "not completed verification of the provisioned", "certificate chain."};
      out.LineRow(niciFormat("Slot %u", slot), niciFormat("%s %s %s", lines[0], lines[1], lines[2]),
                  niciFormat("  %s", lines[0]));
      out.Text(niciFormat("  %s", lines[1]));
      out.Text(niciFormat("  %s", lines[2]));
    }
  }
  out.End();
}

uint32_t RunCertificate(const ShowArgs& a, NicDevice* device) {
  const uint32_t handle = device->PtrDeviceInfo->ProductHandle;
  NicHandshakeView hs;
  const bool banks = niciShowHandshake(handle, &hs) == 0 && hs.CertificateBanks;
  if (banks && a.Bank && a.BankNumber > 1) {
    PrintError("Invalid bank number. Supported values are 0 and 1.");
    return SHOW_CMD_STATUS_INVALID_BANK;
  }
  if (!banks && (a.Bank || a.All)) {
    PrintError("'--bank' or '--all' option is not supported on this hardware.");
    return SHOW_CMD_STATUS_BANKS_UNSUPPORTED;
  }
  if (!a.Slot) PrintDebug("Defaulting to slot '0' as '-slot' is not provided.");
  const uint32_t slot = a.Slot ? a.SlotNumber : 0;
  if (slot > 7) {
    PrintError("Invalid slot number. Slot number should be a between 0 and 7.");
    return SHOW_CMD_STATUS_INVALID_SLOT;
  }
  uint32_t status = 0;
  if (!AttestationBoard(device, true, &status)) return status;
  NicCertState state;
  status = niciCertProvisionState(handle, &state);
  RowView out("show", kLabelWidth);
  // A state that cannot be read is a row of the view, not a failure of the command.
  if (status != 0) {
    out.Row("Cert Provision State", "Not Available.");
    return status == TAMSEL_STATUS_MBX_BUSY ? status : 0;
  }
  const bool bank1 = a.All || (a.Bank && a.BankNumber == 1);
  const bool bank0 = a.All || !bank1;
  if (bank0) CertBank(out, 0, state, slot);
  if (bank1) CertBank(out, 1, state, slot);
  return 0;
}

// ---- -n: NVM configuration measurement ----

uint32_t RunMeasurement(const ShowArgs&, NicDevice* device) {
  uint32_t status = 0;
  if (!AttestationBoard(device, false, &status)) return status;
  NicNvmMeasurement m;
  status = niciNvmMeasurement(device->PtrDeviceInfo->ProductHandle, &m);
  RowView out("show", kLabelWidth);
  if (status != 0) {
    out.Row("NVM Measurement", "Not supported on this platform.");
    return status == TAMSEL_STATUS_MBX_BUSY ? status : 0;
  }
  if (!m.Valid) {
    out.Row("NVM Measurement", "Invalid Hash State.");
    out.Text("There was an error in calculating the hash or");
    out.Text("firwmare does not support NVM measurement.");
    return 0;
  }
  out.Row("NVM Measurement Calculated Time", m.Live ? "Live" : "BootUp");
  out.LineRow(m.Heading + " HASH", m.Hash, niciFormat("%-35s : %s", m.Heading.c_str(), m.Hash.c_str()));
  return 0;
}

// ---- The reduced view of a controller that is not operational ----

uint32_t RunReduced(const NicDevice* device) {
  const TamselDeviceInfo* info = device->PtrDeviceInfo;
  PrintLine("CRITICAL !! Card is in a bad state. Recover/Flash firmware on the controller");
  PrintLine("");
  RowView out("show", kLabelWidth);
  out.Row("PCI Device ID", niciFormat("0x%X", info->DeviceId));
  out.Row("PCI Vendor ID", niciFormat("0x%X", info->VendorId));
  out.Row("PCI Revison ID", niciFormat("0x%X", info->RevisionId));
  out.Row("PCI Component ID", niciFormat("0x%X", info->DeviceIdCopy));
  out.Row("PCI Subsys Device ID", niciFormat("0x%04X", info->SubsystemId));
  out.Row("PCI Subsys Vendor ID", niciFormat("0x%X", info->SubsystemVendorId));
  return 0;
}

// "-f" must be followed by a file name; the message names the operation it serves.
uint32_t CheckFileWords(uint32_t wordCount, char** words) {
  bool pci = false, pkg = false, bare = false;
  // Starts at 1 because word 0 is the command itself. All words are scanned before deciding, so -p
  // or -D may stand before or after -f.
  for (uint32_t i = 1; i < wordCount; ++i) {
    pci = pci || std::strcmp(words[i], "-D") == 0 || std::strcmp(words[i], "--device_pci_ids") == 0;
    pkg = pkg || std::strcmp(words[i], "-p") == 0 || std::strcmp(words[i], "--pkg_ver") == 0;
    // Bare means -f is the last word or the next word starts with '-', as in "show -p -f --all".
    // The end test comes first so that words[i + 1] is read only when it exists. A file name
    // starting with '-' counts as missing.
    if (std::strcmp(words[i], "-f") == 0 && (i + 1 == wordCount || words[i + 1][0] == '-')) bare = true;
  }
  if (!bare) return 0;
  // Tested before -p, so a line holding both operations gets the -D message.
  if (pci) {
    PrintError("Invalid syntax. '-f' requires a valid filename for the -D operation.");
    return SHOW_CMD_STATUS_PCI_FILE_MISSING;
  }
  if (pkg) {
    PrintError("Invalid syntax. '-p' requires a vaild firmware package file.");
    return SHOW_CMD_STATUS_PKG_FILE_MISSING;
  }
  return 0;  // the parser and the checks refuse it
}

uint32_t RunWords(uint32_t wordCount, char** words) {
  // The command table of a controller that is not operational is found after this generic row.
  if (gPtrCurrentDevice != nullptr && gPtrCurrentDevice->PtrDeviceInfo->HealthState == TAMSEL_HEALTH_NOT_OPERATIONAL)
    return nicShowNotOperationalCommand(wordCount, words);
  if (uint32_t status = CheckFileWords(wordCount, words)) return status;
  if (wordCount <= 1) {
    if (gPtrCurrentDevice == nullptr) return Offline(kOptions[0]);
    return RunBasic(ShowArgs{}, gPtrCurrentDevice);
  }
  return zclRunCommand(kShow, gPtrCurrentDevice, wordCount, words);
}

}  // namespace

uint32_t nicShowNotOperationalCommand(uint32_t wordCount, char** words) {
  // A bare show prints the stored PCI ids instead of the basic view, whose sections would query
  // the controller.
  if (wordCount <= 1 && gPtrCurrentDevice != nullptr) return RunReduced(gPtrCurrentDevice);
  // -r (with -V at most): the firmware's state is all there is to report.
  bool recommendations = false, other = false;
  // Every word must be -r, --recommendations or -V, and at least one of the first two must be
  // present. "show -r -V" passes; "show -r --pcie" and "show -V" end in the syntax message below.
  for (uint32_t i = 1; i < wordCount; ++i) {
    const bool r = std::strcmp(words[i], "-r") == 0 || std::strcmp(words[i], "--recommendations") == 0;
    recommendations = recommendations || r;
    other = other || (!r && std::strcmp(words[i], "-V") != 0);
  }
  if (recommendations && !other && gPtrCurrentDevice != nullptr)
    return nicShowRecommendationsNotOperational(gPtrCurrentDevice);
  PrintLine("Invalid command. Use -h|--help to see the syntax description.");
  return SHOW_CMD_STATUS_INVALID_SYNTAX;
}

VELMAR_COMMAND_RUN_BY(nicShow, kShow, RunWords)
