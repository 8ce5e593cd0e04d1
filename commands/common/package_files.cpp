#include "commands/common/package_files.h"

#include <cstring>

#include "commands/common/zcl_device_list.h"
#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/nic_device_info.h"
#include "tamsel_lib/hal/nic/base/nic_device_tables.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

PackageFileCheck zclCheckPackageFile(const char* fileName, NicPackage* kept) {
  PackageFileCheck check;
  NicPackage local;
  NicPackage& package = kept ? *kept : local;
  check.Status = readPackage(fileName, &package);
  if (check.Status != 0) {
    check.Detail = niciFormat("Package '%s' read error: %s", fileName, TamselStatusName(check.Status).c_str());
    return check;
  }
  check.Status = qelpkgVerify(package.Bytes(), &check.Failing);
  if (check.Status == 0) return check;
  if (check.Failing >= 0)
    check.Detail = niciFormat("Packaged item #%d verification error: %s", check.Failing + 1,
                              TamselStatusName(check.Status).c_str());
  else
    check.Detail = niciFormat("Package verification error: %s", TamselStatusName(check.Status).c_str());
  return check;
}

bool zclPackageFilesGiven(uint32_t wordCount, char** words, const char* command) {
  for (uint32_t i = 1; i < wordCount; ++i) {
    if (strcmp(words[i], "-f") != 0) continue;
    if (i + 1 < wordCount && words[i + 1][0] != '-') continue;
    PrintError("Invalid syntax. '-f' requires a vaild firmware package file.");
    PrintError("Use 'help %s' to display the detailed help menu.", command);
    return false;
  }
  return true;
}

void zclPrintTextLines(const std::string& text, bool error) {
  for (const std::string& line : niciTextLines(text)) {
    if (error)
      PrintError("%s", line.c_str());
    else
      PrintLine("%s", line.c_str());
  }
}

PackageTargets zclReadPackageTargets(const char* file) {
  PackageTargets t;
  NicPackage package;
  uint32_t status = readPackage(file, &package);
  t.Readable = status != TAMSEL_STATUS_FILE_OPEN_FAILED && status != TAMSEL_STATUS_NIC_FILE_READ_FAILURE &&
               status != TAMSEL_STATUS_NIC_INVALID_LENGTH && status != TAMSEL_STATUS_NIC_INVALID_FILE_SIZE;
  if (status == 0) status = qelpkgVerify(package.Bytes(), nullptr);
  t.Sound = status == 0;
  if (!t.Sound) return t;
  const ConstByteSpan pkg = package.Bytes();
  ConstByteSpan value;
  const uint16_t subsysVendor =
      niciPkgFindProperty(pkg, PKG_PROP_SUBSYS_VENDOR_ID, &value) == 0 && value.size() == 2 ? LeGet16(value, 0) : 0x1000;
  const uint16_t subsys =
      niciPkgFindProperty(pkg, PKG_PROP_SUBSYS_ID, &value) == 0 && value.size() == 2 ? LeGet16(value, 0) : 0xFFFF;
  for (uint16_t id : niciPkgSupportedDeviceIds(pkg))
    t.Ids.push_back(niciFormat("0x%04X:0x%04X:0x%04X:0x%04X", TAMSEL_KRVN_VENDOR_ID, id, subsysVendor, subsys));
  return t;
}

void zclPrintPackageTargets(const char* file, uint32_t number, const PackageTargets& t, FieldPrinter& out) {
  const std::string title = niciFormat("%2s %s  : %s", " ", "Package File", file);
  out.Begin(niciFormat("Package File %u", number).c_str(), &title);
  if (out.Json()) out.Row("file", file);
  if (!t.Sound) {
    const std::string line = niciFormat("%2s Package File '%s' : UNSUPPORTED", " ", file);
    out.Row("status", "UNSUPPORTED", &line);
    out.Text("");
  } else if (t.Ids.empty()) {
    const std::string line = "Package is a configuration file.";
    out.Row("status", line, &line);
  } else if (out.Json()) {
    out.BeginArray("Target PCI-ID");
    for (const std::string& id : t.Ids) out.Element(id);
    out.EndArray();
  } else {
    for (size_t i = 0; i < t.Ids.size(); ++i) {
      const std::string label = t.Ids.size() == 1 ? "Target PCI-ID" : niciFormat("Target PCI-ID %zu", i + 1);
      out.Text(niciFormat("%2s %s : %s", " ", label.c_str(), t.Ids[i].c_str()));
    }
  }
  out.End();
}

void zclPrintAdapterPciIds(const TamselDeviceInfo* info, FieldPrinter& out) {
  const bool operational = info->HealthState != ZCL_HEALTH_NOT_OPERATIONAL;
  const struct {
    const char* Label;
    std::string Value;
  } rows[] = {
      {"Device Interface Name", operational ? info->InterfaceName : "Not Avaliable"},
      {"PCI Vendor ID", niciFormat("0x%X", info->VendorId)},
      {"PCI Device ID", niciFormat("0x%X", info->DeviceId)},
      {"PCI Revision ID", niciFormat("0x%X", info->RevisionId)},
      {"PCI Subsys Vendor ID", niciFormat("0x%X", info->SubsystemVendorId)},
      {"PCI Subsys Device ID", niciFormat("0x%04X", info->SubsystemId)},
      {"PCI Address", niciFormat("%04x:%02x:%02x.%x", info->Segment, info->Bus, info->Device, info->Function)},
  };
  for (const auto& row : rows) {
    const std::string line = niciFormat("%-35s : %s", row.Label, row.Value.c_str());
    out.Row(row.Label, row.Value, &line);
  }
}
