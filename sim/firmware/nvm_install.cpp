// Package installation: QRIX_NVM_INSTALL_UPDATE unpacks the package the host staged in item
// (2, 0, 0) into the flash, packaged item by packaged item, after checking the whole package.
//
// The package is checked whole first (PkgRead in sim/sim_package.h). Directives: 0 install
// (create or replace), 1 replace if present, 2 create if absent, 3 remove if present; a patch
// record (4) changes nothing here. Records without data are only acted on by "remove"; the
// staging item itself is never replaced.
//
// Request: install type and flags. Response: the installed items (bit i: packaged item i was
// written or removed), the result, the problem item and whether a reset is required.
#include <algorithm>

#include "sim/firmware/fw_dispatch.h"
#include "sim/nvm_image.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/sim_package.h"

namespace sim {
namespace {

constexpr uint16_t STAGING_TYPE = 2;

// Install results.
constexpr uint8_t INSTALL_OK = 0;
constexpr uint8_t INSTALL_NO_PACKAGE = 1;  // nothing staged, or the staged bytes are no package
constexpr uint8_t INSTALL_BAD_ITEM = 2;    // a record or its data is damaged (problem item)
constexpr uint8_t INSTALL_NO_SPACE = 3;    // the flash cannot take the item (problem item)


enum Directive : uint8_t { INSTALL = 0, REPLACE_IF_PRESENT = 1, CREATE_IF_ABSENT = 2, REMOVE_IF_PRESENT = 3 };

// Writes one item: in place when its reserved length suffices, else as a new item that replaces
// the old entry only once it is written (the old space stays a hole until defragmented).
bool PutItem(std::vector<uint8_t>& nvm, const PkgItem& it) {
  uint32_t old;
  bool present = NvmFindItem(nvm, it.Type, it.Ordinal, it.Extension, old) == NvmResult::Ok;
  NvmEntry e;
  if (present && NvmGetEntry(nvm, old, e) == NvmResult::Ok && e.ItemLength >= it.Data.size() &&
      e.ItemLength >= it.ItemLength && Fits(nvm.size(), e.Offset, e.ItemLength)) {
    auto item = nvm.begin() + e.Offset;
    std::copy(it.Data.begin(), it.Data.end(), item);
    std::fill(item + it.Data.size(), item + e.ItemLength, uint8_t(0xFF));
    e.Attribute = it.Attribute;
    e.DataLength = uint32_t(it.Data.size());
    e.CheckSum = Crc32(it.Data);
    return NvmPutEntry(nvm, old, e) == NvmResult::Ok;
  }
  uint32_t index;
  if (NvmAddItem(nvm, it.Type, it.Ordinal, it.Extension, it.Attribute, it.Data, it.ItemLength, index) != NvmResult::Ok)
    return false;
  NvmEntry added;
  NvmGetEntry(nvm, index, added);
  std::fill(nvm.begin() + added.Offset + added.DataLength, nvm.begin() + added.Offset + added.ItemLength, uint8_t(0xFF));
  if (present && NvmGetEntry(nvm, old, e) == NvmResult::Ok) {
    e.Type = 0;
    NvmPutEntry(nvm, old, e);
  }
  return true;
}

void InstallUpdate(FwExchange& ex) {
  auto& nvm = ex.Host->Nvm(*ex.Adapter);
  namespace R = FwNvmInstallResponse;
  ex.Respond(R::LENGTH);
  uint32_t staging;
  std::vector<uint8_t> pkg;
  if (NvmFindItem(nvm, STAGING_TYPE, 0, 0, staging) != NvmResult::Ok ||
      NvmItemData(nvm, staging, pkg) != NvmResult::Ok || pkg.empty()) {
    Put8(ex.Response, R::RESULT, INSTALL_NO_PACKAGE);
    return;
  }
  std::vector<PkgItem> items;
  int64_t bad;
  if (!PkgRead(pkg, items, bad)) {
    Put8(ex.Response, R::RESULT, bad < 0 ? INSTALL_NO_PACKAGE : INSTALL_BAD_ITEM);
    Put8(ex.Response, R::PROBLEM_ITEM, bad < 0 ? 0 : uint8_t(std::min<int64_t>(bad, 0xFF)));
    return;
  }
  uint64_t installed = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const PkgItem& it = items[i];
    if (it.Type == STAGING_TYPE && it.Ordinal == 0 && it.Extension == 0) continue;
    uint32_t index;
    bool present = NvmFindItem(nvm, it.Type, it.Ordinal, it.Extension, index) == NvmResult::Ok;
    bool act = false;
    if (it.Directive == REMOVE_IF_PRESENT) {
      NvmEntry e;
      if (present && NvmGetEntry(nvm, index, e) == NvmResult::Ok) {
        e.Type = 0;
        act = NvmPutEntry(nvm, index, e) == NvmResult::Ok;
      }
    } else if (!it.Data.empty() && (it.Directive == INSTALL || (it.Directive == REPLACE_IF_PRESENT && present) ||
                                    (it.Directive == CREATE_IF_ABSENT && !present))) {
      if (!PutItem(nvm, it)) {
        Put8(ex.Response, R::RESULT, INSTALL_NO_SPACE);
        Put8(ex.Response, R::PROBLEM_ITEM, uint8_t(std::min<size_t>(i, 0xFF)));
        break;
      }
      act = true;
    }
    if (act && i < 64) installed |= uint64_t(1) << i;
  }
  if (installed) ex.Host->MarkNvm(*ex.Adapter);
  Put32(ex.Response, R::INSTALLED_ITEMS_0, uint32_t(installed));
  Put32(ex.Response, R::INSTALLED_ITEMS_1, uint32_t(installed >> 32));
  Put8(ex.Response, R::RESET_REQUIRED, installed ? 1 : 0);
}

const FwRequestRow kRows[] = {
    {QRIX_NVM_INSTALL_UPDATE, "QRIX_NVM_INSTALL_UPDATE", FwNvmInstallRequest::MIN_LENGTH, InstallUpdate},
};

}  // namespace

std::span<const FwRequestRow> FwNvmInstallRequests() { return kRows; }

}  // namespace sim
