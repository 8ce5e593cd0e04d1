// Package installation: QRIX_NVM_INSTALL_UPDATE unpacks the package the host staged in item
// (2, 0, 0) into the flash, packaged item by packaged item, after checking the whole package
// itself (the host's checks are not trusted). The manufacturing OTP query answers the revision
// ids the host compares secure images with.
//
// The package is checked whole first (PkgRead in sim/sim_package.h); its property stream gives
// the description (1) and the package version (9). Directives: 0 install (create or replace), 1 replace if present,
// 2 create if absent, 3 remove if present, 4 patch if present (the data overwrites the start of
// the item). Records without data are only acted on by "remove"; the staging item itself is
// never replaced.
//
// All or nothing: the records are applied to a copy of the flash, which replaces the flash only
// when every record went in. A package that carries more than configuration items then adds the
// line "description<TAB>version<TAB>date" to the package log, and the adapter's active versions
// become the package's.
//
// Firmware errors (cmd_err): 1 the flash has room only after defragmentation and the host did
// not allow it (flags without 4); 2 no room even after defragmentation; 3 the package version is
// below the adapter's mandated minimum (anti-rollback). Voltage regulator, privilege and lock
// errors exist on real adapters only under conditions the simulator does not model: inject them
// as faults (cmd_err 4, error_code 3, error_code 0x11).
//
// Request: install type and flags. Response: the installed items (bit i: packaged item i was
// written or removed), the result, the problem item and whether a reset is required.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <span>
#include <string>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/firmware/recovery/boot_rom.h"
#include "sim/nvm_image.h"
#include "sim/sim_bytes.h"
#include "sim/sim_host.h"
#include "sim/sim_package.h"
#include "sim/firmware/nvm/nvm_messages.h"
#include "sim/firmware/update/update_messages.h"
#include "tamsel_lib/platform/host_paths.h"

namespace sim {
namespace {

constexpr uint16_t PKG_LOG_TYPE = 1;

// Install results.
constexpr uint8_t INSTALL_NO_PACKAGE = 1;  // nothing staged, or the staged bytes are no package
constexpr uint8_t INSTALL_BAD_ITEM = 2;    // a record or its data is damaged (problem item)

// Command-specific errors.
constexpr uint8_t INSTALL_ERR_FRAGMENTED = 1;
constexpr uint8_t INSTALL_ERR_NO_SPACE = 2;
constexpr uint8_t INSTALL_ERR_ANTI_ROLLBACK = 3;

constexpr uint16_t INSTALL_FLAG_MAY_DEFRAG = 4;

enum Directive : uint8_t { INSTALL = 0, REPLACE_IF_PRESENT = 1, CREATE_IF_ABSENT = 2, REMOVE_IF_PRESENT = 3, PATCH_IF_PRESENT = 4 };

struct Package {
  std::string Description;
  std::string Version;
  std::vector<PkgItem> Items;
  // A package of configuration items only leaves the versions and the package log alone.
  bool Firmware() const {
    static const uint16_t kConfig[] = {40, 41, 42, 46, 47, 82, 106};
    for (const PkgItem& it : Items)
      if (std::find(std::begin(kConfig), std::end(kConfig), it.Type) == std::end(kConfig)) return true;
    return false;
  }
};

// The whole package checked and read; false with `bad` set to the failing record (or -1 for the
// package itself).
bool ReadPackage(std::span<const uint8_t> pkg, Package& out, int64_t& bad) {
  if (!PkgRead(pkg, out.Items, bad)) return false;
  out.Description = PkgPropertyText(pkg, PkgProperty::DESCRIPTION);
  out.Version = PkgPropertyText(pkg, PkgProperty::VERSION);
  return true;
}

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

// Patch: the data overwrites the start of the item; its data length grows when the patch ends
// beyond it.
bool PatchItem(std::vector<uint8_t>& nvm, uint32_t index, std::span<const uint8_t> data) {
  NvmEntry e;
  if (NvmGetEntry(nvm, index, e) != NvmResult::Ok || data.size() > e.ItemLength || !Fits(nvm.size(), e.Offset, e.ItemLength))
    return false;
  std::copy(data.begin(), data.end(), nvm.begin() + e.Offset);
  e.DataLength = std::max<uint32_t>(e.DataLength, uint32_t(data.size()));
  e.CheckSum = Crc32(std::span<const uint8_t>(nvm).subspan(e.Offset, e.DataLength));
  return NvmPutEntry(nvm, index, e) == NvmResult::Ok;
}

struct Applied {
  bool Ok = true;
  size_t Problem = 0;      // the record that did not fit
  uint64_t Installed = 0;  // bit i: record i acted on
};

Applied Apply(std::vector<uint8_t>& nvm, const Package& pkg) {
  Applied r;
  for (size_t i = 0; i < pkg.Items.size(); ++i) {
    const PkgItem& it = pkg.Items[i];
    if (it.Type == NVM_STAGING_TYPE && it.Ordinal == 0 && it.Extension == 0) continue;
    uint32_t index;
    bool present = NvmFindItem(nvm, it.Type, it.Ordinal, it.Extension, index) == NvmResult::Ok;
    bool act = false, ok = true;
    if (it.Directive == REMOVE_IF_PRESENT) {
      NvmEntry e;
      if (present && NvmGetEntry(nvm, index, e) == NvmResult::Ok) {
        e.Type = 0;
        act = ok = NvmPutEntry(nvm, index, e) == NvmResult::Ok;
      }
    } else if (it.Directive == PATCH_IF_PRESENT) {
      if (present && !it.Data.empty()) act = ok = PatchItem(nvm, index, it.Data);
    } else if (!it.Data.empty() && (it.Directive == INSTALL || (it.Directive == REPLACE_IF_PRESENT && present) ||
                                    (it.Directive == CREATE_IF_ABSENT && !present))) {
      act = ok = PutItem(nvm, it);
    }
    if (!ok) {
      r.Ok = false;
      r.Problem = i;
      return r;
    }
    if (act && i < 64) r.Installed |= uint64_t(1) << i;
  }
  return r;
}

// Up to four dotted numbers; false when fewer than three parse.
bool ParseVersion(const std::string& text, unsigned (&v)[4]) {
  v[0] = v[1] = v[2] = v[3] = 0;
  return sscanf(text.c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]) >= 3;
}

bool BelowMinimum(const SimAdapter& a, const std::string& version) {
  if (!a.MinVersion[0] && !a.MinVersion[1] && !a.MinVersion[2] && !a.MinVersion[3]) return false;
  unsigned v[4];
  if (!ParseVersion(version, v)) return true;  // an unversioned package cannot prove it is new enough
  for (int i = 0; i < 4; ++i)
    if (v[i] != a.MinVersion[i]) return v[i] < a.MinVersion[i];
  return false;
}

// Appends the package's line to the package log item (1, 0, 0), growing it when needed.
bool AppendPackageLog(std::vector<uint8_t>& nvm, const Package& pkg) {
  std::vector<uint8_t> log;
  uint32_t index;
  if (NvmFindItem(nvm, PKG_LOG_TYPE, 0, 0, index) == NvmResult::Ok && NvmItemData(nvm, index, log) != NvmResult::Ok)
    return false;
  while (!log.empty() && (log.back() == 0 || log.back() == 0xFF)) log.pop_back();
  struct tm utc {};
  HostCalendarTime(static_cast<int64_t>(time(nullptr)), false, &utc);
  char date[16];
  strftime(date, sizeof date, "%Y-%m-%d", &utc);
  std::string line = (pkg.Description.empty() ? std::string("Firmware package") : pkg.Description) + "\t" +
                     pkg.Version + "\t" + date + "\n";
  log.insert(log.end(), line.begin(), line.end());
  PkgItem item;
  item.Type = PKG_LOG_TYPE;
  item.Data = log;
  item.ItemLength = uint32_t((log.size() + NVM_ITEM_ALIGN - 1) / NVM_ITEM_ALIGN * NVM_ITEM_ALIGN);
  return PutItem(nvm, item);
}

// Marks the blocks of the flash that the installation changed, so that saving it writes those
// and not the whole image; blocks where the flash as saved held no item's data need no journal.
void MarkChanged(FwExchange& ex, std::span<const uint8_t> before, std::span<const uint8_t> after) {
  constexpr size_t kBlock = 4096;
  if (before.size() != after.size()) return ex.Host->MarkNvm(*ex.Adapter);
  size_t start = 0, length = 0;
  bool runFresh = false;
  const auto flush = [&] {
    if (length == 0) return;
    if (runFresh)
      ex.Host->MarkNvmFresh(*ex.Adapter, start, length);
    else
      ex.Host->MarkNvm(*ex.Adapter, start, length);
    length = 0;
  };
  for (size_t at = 0; at < after.size(); at += kBlock) {
    const size_t n = std::min(kBlock, after.size() - at);
    if (std::equal(before.begin() + ptrdiff_t(at), before.begin() + ptrdiff_t(at + n), after.begin() + ptrdiff_t(at))) {
      flush();
      continue;
    }
    const bool fresh = NvmRangeHoldsNoData(before, at, n);
    if (length != 0 && fresh != runFresh) flush();
    if (length == 0) start = at, runFresh = fresh;
    length += n;
  }
  flush();
}

void InstallUpdate(FwExchange& ex) {
  SimAdapter& a = *ex.Adapter;
  auto& nvm = ex.Host->Nvm(a);
  namespace R = FwNvmInstallResponse;
  uint32_t staging;
  NvmEntry stagingEntry;
  // The staged package is read where it lies: the records go into a copy of the flash, so these
  // bytes stay as they are until that copy replaces it.
  std::span<const uint8_t> staged;
  if (NvmFindItem(nvm, NVM_STAGING_TYPE, 0, 0, staging) == NvmResult::Ok &&
      NvmGetEntry(nvm, staging, stagingEntry) == NvmResult::Ok &&
      Fits(nvm.size(), stagingEntry.Offset, stagingEntry.DataLength))
    staged = std::span<const uint8_t>(nvm).subspan(stagingEntry.Offset, stagingEntry.DataLength);
  Package pkg;
  int64_t bad = -1;
  if (staged.empty() || !ReadPackage(staged, pkg, bad)) {
    ex.Respond(R::LENGTH);
    Put(ex.Response, R::RESULT, bad < 0 ? INSTALL_NO_PACKAGE : INSTALL_BAD_ITEM);
    Put(ex.Response, R::PROBLEM_ITEM, bad < 0 ? 0 : uint8_t(std::min<int64_t>(bad, 0xFF)));
    return;
  }
  if (BelowMinimum(a, pkg.Version)) return ex.Fail(FW_ERR_FAIL, INSTALL_ERR_ANTI_ROLLBACK);

  const bool mayDefrag = (Get(ex.Request, FwNvmInstallRequest::FLAGS) & INSTALL_FLAG_MAY_DEFRAG) != 0;
  std::vector<uint8_t> work = nvm;
  if (mayDefrag && NvmCompact(work) != NvmResult::Ok) work = nvm;
  Applied applied = Apply(work, pkg);
  const bool firmware = pkg.Firmware() && !pkg.Version.empty();
  bool logged = applied.Ok && (!firmware || AppendPackageLog(work, pkg));
  if (!applied.Ok || !logged) {
    // Would it have fitted after a defragmentation?
    std::vector<uint8_t> trial = nvm;
    bool fitsCompacted = !mayDefrag && NvmCompact(trial) == NvmResult::Ok && Apply(trial, pkg).Ok &&
                         (!firmware || AppendPackageLog(trial, pkg));
    return ex.Fail(FW_ERR_RESOURCE, fitsCompacted ? INSTALL_ERR_FRAGMENTED : INSTALL_ERR_NO_SPACE);
  }
  MarkChanged(ex, nvm, work);
  nvm = std::move(work);  // the package's data in `staged` is gone from here on
  SimBootRomNvmRepaired(a);
  ex.Host->MarkAdapter(a);
  unsigned v[4];
  if (firmware) {
    a.PackageVersion = pkg.Version;
    if (ParseVersion(pkg.Version, v) && v[0] < 256 && v[1] < 256 && v[2] < 256 && v[3] < 256)
      for (int i = 0; i < 4; ++i) a.FwVersion[i] = uint8_t(v[i]);
    ex.Host->MarkAdapter(a);
  }
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::INSTALLED_ITEMS_0, uint32_t(applied.Installed));
  Put(ex.Response, R::INSTALLED_ITEMS_1, uint32_t(applied.Installed >> 32));
  Put(ex.Response, R::RESET_REQUIRED, applied.Installed ? 1 : 0);
}

// Manufacturing OTP query: the revision ids burnt into the chip (selector 15 only).
void MfgOtpQuery(FwExchange& ex) {
  namespace Q = FwMfgOtpRequest;
  namespace R = FwMfgOtpResponse;
  if (Get(ex.Request, Q::SELECTOR) != Q::SELECTOR_REVISION_IDS) return ex.Fail(FW_ERR_INVALID_PARAMS);
  ex.Respond(R::LENGTH);
  const uint16_t* otp = ex.Adapter->OtpRevisionIds;
  Put(ex.Response, R::SBI_CRID, otp[0]);
  Put(ex.Response, R::SRT_REVID, otp[1]);
  Put(ex.Response, R::CRT_REVID, otp[2]);
  Put(ex.Response, R::SBI_REVID, otp[3]);
}

const FwRequestRow kRows[] = {
    {QRIX_NVM_INSTALL_UPDATE, "QRIX_NVM_INSTALL_UPDATE", FwNvmInstallRequest::MIN_LENGTH, InstallUpdate},
    // Only the chips with secure images (generations 5 and 6) have the OTP revision ids.
    {QRIX_MFG_OTP_QUERY, "manufacturing OTP query", FwMfgOtpRequest::MIN_LENGTH, MfgOtpQuery, 5},
};

}  // namespace

std::span<const FwRequestRow> FwNvmInstallRequests() { return kRows; }

}  // namespace sim
