// A package file as the user hands it over: wrapper, verification, records, properties, file
// information, the description view at every level, the item listing, the adapter match, and the
// simulated firmware's own check. Round trip: a package that verifies is written again from its
// property stream and records; the new package verifies and keeps every record and its data.
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/fuzz_support.h"
#include "sim/sim_package.h"
#include "tamsel_lib/hal/nic/update/nic_package.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

void ReadEveryWay(ConstByteSpan pkg) {
  std::vector<PackageManifestItem> items;
  qelpkgGetItems(pkg, 0, PKG_LIST_MAX_ITEMS, &items);
  for (const PackageManifestItem& it : items) {
    PackageManifestItem found;
    qelpkgFindItem(pkg, it.Entry.Type, it.Entry.Ordinal, it.Entry.Extension, &found);
  }
  niciPkgPropertyTypes(niciPkgPropertyStream(pkg));
  niciPkgPropertyText(pkg, PKG_PROP_VERSION);
  niciPkgIsLivePatch(pkg);
  niciPkgMatchDevice(pkg, {0xE7C1, 0x6A10, 0xE7C1, 0x0100, 1, true});
  for (uint32_t detail = 0; detail <= 3; ++detail)
    for (int32_t filter : {-1, 0, 4}) {
      PackageDescription view;
      niciPkgDescribe(pkg, detail, filter, &view);
      NvmListOptions o;
      o.Detail = detail;
      o.TypeFilter = filter;
      o.Tab = detail == 3;
      std::string out;
      std::vector<NvmListRecord> records;
      niciPkgListItems(pkg, o, &out, &records);
    }
  std::vector<sim::PkgItem> simItems;
  int64_t bad;
  sim::PkgRead(pkg, simItems, bad);
}

bool SameRecord(const PackageManifestItem& a, const PackageManifestItem& b, ConstByteSpan pa, ConstByteSpan pb) {
  const NvmDirEntry &x = a.Entry, &y = b.Entry;
  if (a.Directive != b.Directive || strcmp(a.Description, b.Description) != 0 || x.Type != y.Type ||
      x.Ordinal != y.Ordinal || x.Extension != y.Extension || (x.Attribute | NVM_ATTR_TRAILER) != (y.Attribute | NVM_ATTR_TRAILER) ||
      x.ItemLength != y.ItemLength || x.DataLength != y.DataLength)
    return false;
  return x.DataLength == 0 || memcmp(pa.data() + x.Offset, pb.data() + y.Offset, x.DataLength) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exact-size copy so a read one byte past the file is caught.
  std::vector<uint8_t> file(data, data + size);
  size_t start = 0;
  PackageFileInfo info;
  niciQelPackageGetFileInformation(file, &info);
  if (niciPkgStripPldm(file, &start) != 0) return 0;
  const ConstByteSpan pkg = ConstByteSpan(file).subspan(start);
  ReadEveryWay(pkg);
  int32_t failing = -2;
  const uint32_t status = qelpkgVerify(pkg, &failing);
  fuzz::Check(failing >= -1, "verification left the failing item unset");
  if (status != 0) return 0;

  // Round trip through the writer (records of type 0 are left out by it).
  std::vector<PackageManifestItem> records;
  fuzz::Check(qelpkgGetItems(pkg, 0, PKG_MAX_ITEMS, &records) == 0, "a verified package has unreadable records");
  std::vector<PackageWriterItem> items;
  std::map<std::tuple<uint16_t, uint16_t, uint16_t, uint8_t>, int> seen;
  bool repeated = false, knownDirectives = true;
  for (const PackageManifestItem& r : records) {
    if (r.Entry.Type == 0) continue;
    knownDirectives &= r.Directive <= PKG_DIRECTIVE_PATCH;
    repeated |= ++seen[{r.Entry.Type, r.Entry.Ordinal, r.Entry.Extension, r.Directive}] > 1;
    PackageWriterItem w;
    w.Record = r;
    if (r.Entry.DataLength != 0) w.Data = pkg.subspan(r.Entry.Offset, r.Entry.DataLength);
    items.push_back(w);
  }
  // The writer fills in each record's new location; the comparison needs the old ones.
  const std::vector<PackageWriterItem> original = items;
  std::vector<uint8_t> again;
  int32_t writerFailing;
  const uint32_t written = niciPkgBuild(niciPkgPropertyStream(pkg), items, false, &again, &writerFailing);
  // The writer refuses a trailer flag without a trailer, which the reader lets pass; records that
  // shared their data get data of their own, which makes them duplicates.
  if (written == TAMSEL_STATUS_NIC_PKG_TRAILER_NOT_FOUND || repeated) return 0;
  fuzz::Check(written == 0, "a verified package cannot be written again");
  fuzz::Check(qelpkgVerify(again, &writerFailing) == 0, "a rewritten package does not verify");
  std::vector<PackageManifestItem> back;
  fuzz::Check(qelpkgGetItems(again, 0, PKG_MAX_ITEMS, &back) == 0 && back.size() == items.size(),
              "a rewritten package lost records");
  for (size_t i = 0; i < back.size(); ++i)
    fuzz::Check(SameRecord(original[i].Record, back[i], pkg, again), "a rewritten package changed a record");
  std::vector<sim::PkgItem> simItems;
  int64_t bad;
  fuzz::Check(!knownDirectives || sim::PkgRead(again, simItems, bad),
              "the simulated firmware refuses a package the writer made");
  return 0;
}
