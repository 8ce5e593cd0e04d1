#include "tamsel_lib/hal/nic/update/nvm_backup.h"


#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <vector>

#include "output/messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/update/nic_package.h"
#include "tamsel_lib/hal/nic/nvm/nvm_item_check.h"
#include "tamsel_lib/hal/nic/nvm/nvm_ops.h"
#include "tamsel_lib/hal/nic/nvm/nvm_options.h"
#include "tamsel_lib/hal/nic/nvm/nvm_store.h"
#include "tamsel_lib/hal/nic/base/tamsel_bytes.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"
#include "tamsel_lib/platform/host.h"
#include "tamsel_lib/platform/host_paths.h"

namespace {

// Version kind 3 of the package log: the description field of the last installed package.
constexpr uint32_t kPackageLogDescriptionKind = 3;
constexpr uint16_t kDeviceIdOptions[] = {5, 651, 652};

template <size_t N>
bool In(uint16_t type, const uint16_t (&list)[N]) {
  return std::find(std::begin(list), std::end(list), type) != std::end(list);
}

bool Taken(const NvmDirEntry& e, bool cfgOnly) {
  if (cfgOnly) return e.Type == NVM_TYPE_SYSTEM_CFG && e.DataLength != 0;
  if (In(e.Type, NVM_BACKUP_SKIPPED_TYPES)) return false;
  return !In(e.Type, NVM_BACKUP_ORDINAL0_TYPES) || e.Ordinal == 0;
}

void Put16(std::vector<uint8_t>* bytes, uint16_t v) {
  bytes->push_back(uint8_t(v));
  bytes->push_back(uint8_t(v >> 8));
}

// The PCI device IDs the adapter answers with, from the three options that hold them; the
// device's own ID alone when one of them cannot be read.
std::vector<uint8_t> DeviceIds(uint32_t handle, const TamselDevice& device) {
  std::vector<uint8_t> ids;
  NvmOptionDevice d;
  d.Handle = handle;
  d.ChipGeneration = device.ChipGeneration;
  d.ChipBit = niciNvmChipBit(device.ChipGeneration);
  for (uint16_t option : kDeviceIdOptions) {
    const NvmOptionRow* row = niciNvmFindOptionRow(option, d.ChipBit);
    NvmOptionReading reading;
    if (row == nullptr || niciNvmReadOption(d, *row, NvmOptionInstance{}, false, &reading) != 0) {
      ids.clear();
      Put16(&ids, device.Info.DeviceId);
      return ids;
    }
    Put16(&ids, uint16_t(reading.Number));
  }
  return ids;
}

std::string UtcText() {
  struct tm t {};
  HostCalendarTime(Host().LocalTime().EpochSeconds, false, &t);
  char text[32];
  snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02uZ", unsigned(t.tm_year + 1900), unsigned(t.tm_mon + 1),
           unsigned(t.tm_mday), unsigned(t.tm_hour), unsigned(t.tm_min), unsigned(t.tm_sec));
  return text;
}

// The property stream of a backup. A property that does not fit is left out (the stream is
// bounded; texts are short).
std::vector<uint8_t> PropertyStream(uint32_t handle, const TamselDevice& device, const std::string& creator) {
  std::vector<uint8_t> stream(NVM_BACKUP_PROPERTY_STREAM, 0);
  std::string text;
  if (niciNvmGetItemVersionString(handle, NVM_TYPE_PKG_LOG, 0, 0, kPackageLogDescriptionKind, &text) == 0)
    niciPkgSetPropertyText(stream, PKG_PROP_DESCRIPTION, text);
  niciPkgSetProperty(stream, PKG_PROP_DEVICE_IDS, DeviceIds(handle, device));
  std::vector<uint8_t> v;
  Put16(&v, device.Info.SubsystemVendorId);
  niciPkgSetProperty(stream, PKG_PROP_SUBSYS_VENDOR_ID, v);
  v.clear();
  Put16(&v, device.Info.SubsystemId);
  niciPkgSetProperty(stream, PKG_PROP_SUBSYS_ID, v);
  if (Host().GetEnvironment("USERNAME", text)) niciPkgSetPropertyText(stream, PKG_PROP_CREATED_BY, text);
  niciPkgSetPropertyText(stream, PKG_PROP_CREATED_ON, UtcText());
  if (!creator.empty()) niciPkgSetPropertyText(stream, PKG_PROP_CREATED_WITH, creator);
  if (niciNvmGetInstalledPackageVersion(handle, &text) == 0 && !text.empty())
    niciPkgSetPropertyText(stream, PKG_PROP_VERSION, text);
  return stream;
}

}  // namespace

uint32_t niciBackupFileName(uint32_t handle, std::string* fileName) {
  const TamselDevice* device = QrixNicDevice(handle, nullptr);
  if (device == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  const char* mac = device->Info.CurrentMac[0] != '\0' ? device->Info.CurrentMac : device->Info.PermanentMac;
  LibDebug("MACAddress: %s\n", mac);
  LibDebug("EthernetInterfaceName: %s\n", device->Info.InterfaceName);
  std::string name;
  for (const char* p = mac; *p != '\0'; ++p) {
    if (*p == ':' || *p == '-') continue;
    if (!isxdigit(static_cast<unsigned char>(*p))) return TAMSEL_STATUS_INVALID_PARAMETER;
    name += *p;
  }
  if (name.size() != 12) return TAMSEL_STATUS_INVALID_PARAMETER;
  *fileName = name + ".pkg";
  return 0;
}

uint32_t niciBackupNvmDir(uint32_t handle, bool cfgOnly, const std::string& creator, NvmBackupResult* result) {
  *result = NvmBackupResult{};
  const TamselDevice* device = QrixNicDevice(handle, nullptr);
  if (device == nullptr) return TAMSEL_STATUS_INVALID_PARAMETER;
  uint32_t status = niciBackupFileName(handle, &result->FileName);
  if (status != 0) {
    result->Error = "The adapter's MAC address does not give a file name.";
    return status;
  }

  NvmDirEntry entries[NVM_DIR_MAX_ENTRIES];
  uint32_t count = 0;
  status = niciGetDir(handle, NVM_DIR_MAX_ENTRIES, entries, &count);
  if (status != 0) {
    LibDebug("niciGetDir failed with status %d\n", int(status));
    return status;
  }

  // Every item's data is read and checked before the file is touched.
  std::vector<std::vector<uint8_t>> data;
  std::vector<PackageWriterItem> items;
  data.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    NvmDirEntry e = entries[i];
    if (!Taken(e, cfgOnly)) continue;
    if (e.Type == NVM_TYPE_UPDATE) e.DataLength = 0, e.CheckSum = 0;
    data.emplace_back();
    if (e.DataLength != 0) {
      status = niciNvmReadItemAt(handle, i, e, &data.back());
      if (status != 0) {
        LibDebug("niciLinuxGetItemIterative(%u, %p, %u) returned %d for type %d\n", i,
                 static_cast<const void*>(data.back().data()), e.DataLength, int(status), int(e.Type));
        return status;
      }
      status = niciVerifyItem(e, data.back().data(), data.back().size());
      if (status != 0) {
        LibDebug("niciVerifyItem(%u) returned %d for type %d\n", i, int(status), int(e.Type));
        return status;
      }
    }
    PackageWriterItem item{};
    item.Record.Directive = PKG_DIRECTIVE_INSTALL;
    item.Record.Entry = e;
    item.Data = data.back();
    items.push_back(item);
  }
  if (cfgOnly && items.empty()) return TAMSEL_STATUS_NIC_NVM_ITEM_NOT_FOUND;

  HostPathInfo existing;
  result->Overwrote = HostQueryPath(result->FileName.c_str(), &existing);
  const std::vector<uint8_t> stream = PropertyStream(handle, *device, creator);
  status = niciPkgWriteFile(result->FileName.c_str(), stream, items, true, &result->FailingItem, &result->Error);
  if (status != 0) LibDebug("Package creation error (%d) with item #%d\n", int(status), result->FailingItem + 1);
  return status;
}
