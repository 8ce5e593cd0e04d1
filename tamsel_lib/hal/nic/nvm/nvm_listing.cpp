#include "tamsel_lib/hal/nic/nvm/nvm_listing.h"

#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

std::string Versions(const NvmDirEntry& e, uint32_t index, uint32_t detail, NvmVersionReader reader, void* ctx) {
  std::string all;
  if (reader == nullptr) return all;
  for (uint32_t kind = 0; kind <= detail && all.size() < 127; ++kind) {
    std::string text;
    if (reader(ctx, index, e, kind, &text) != 0) break;
    if (!all.empty()) all += ", ";
    all += text;
  }
  if (all.size() > 127) all.resize(127);
  return all;
}

}  // namespace

bool niciNvmListSelects(const NvmDirEntry& e, int32_t filter) {
  if (filter < 0) return true;
  if (filter == 0) return e.Type != 0;
  return e.Type == static_cast<uint32_t>(filter);
}

void niciNvmFormatListing(const NvmDirEntry* entries, uint32_t count, const NvmListOptions& o, NvmVersionReader reader,
                          void* ctx, std::string* out, std::vector<NvmListRecord>* records) {
  uint32_t selected = 0;
  for (uint32_t i = 0; i < count; ++i)
    if (niciNvmListSelects(entries[i], o.TypeFilter)) ++selected;
  const bool many = selected > 1;
  const int typeWidth = o.NumericType ? 4 : 22;
  const int versionWidth = o.Detail >= 1 ? 40 : 16;
  std::string text;
  if (!o.Tab && o.Header) {
    if (many) text += "item ";
    niciAppendf(&text, "%-*s ord.ext    data/length  attr %-*s", typeWidth, "type", versionWidth, "version");
    if (o.Detail >= 3) text += "                chksum   offset ";
    if (o.Detail >= 2) text += " description";
    text += "\n";
  }
  uint64_t sumData = 0, sumItem = 0;
  uint32_t number = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const NvmDirEntry& e = entries[i];
    if (!niciNvmListSelects(e, o.TypeFilter)) continue;
    std::string name = niciNvmDirTypeListName(e.Type);
    const char* description = niciNvmDirTypeDescription(e.Type);
    std::string version = Versions(e, i, o.Detail, reader, ctx);
    sumData += e.DataLength;
    sumItem += e.ItemLength;
    if (o.Tab) {
      if (o.NumericType)
        niciAppendf(&text, "%u", e.Type);
      else
        niciAppendf(&text, "%s", name.c_str());
      niciAppendf(&text, "\t%d\t%hX\t%u\t%u\t%hX", e.Ordinal, e.Extension, e.DataLength, e.ItemLength, e.Attribute);
      niciAppendf(&text, "\t%s", version.c_str());
      if (o.Detail >= 3) niciAppendf(&text, "\t%X\t%X", e.CheckSum, e.Offset);
      if (o.Detail >= 2) niciAppendf(&text, "\t%s", description ? description : "");
    } else {
      if (many) niciAppendf(&text, "%4d ", number);
      if (o.NumericType)
        niciAppendf(&text, "%-4u", e.Type);
      else
        niciAppendf(&text, "%-*s", typeWidth, name.c_str());
      niciAppendf(&text, " %3d.%-4hX%7u/%-7u %04hX", e.Ordinal, e.Extension, e.DataLength, e.ItemLength, e.Attribute);
      niciAppendf(&text, " %-*.*s", versionWidth, versionWidth, version.c_str());
      if (o.Detail >= 3) niciAppendf(&text, " %08X %08X", e.CheckSum, e.Offset);
      if (o.Detail >= 2) niciAppendf(&text, " %s", description ? description : "");
    }
    text += "\n";
    ++number;
    if (records != nullptr) {
      NvmListRecord r;
      r.Name = name.substr(0, 24);
      r.OrdExt = niciFormat("%3d.%-4hX", e.Ordinal, e.Extension);
      r.Lengths = niciFormat("%7u/%-7u", e.DataLength, e.ItemLength);
      r.Attribute = niciFormat("%04hX", e.Attribute);
      r.Version = version;
      r.CheckSum = niciFormat("%08X", e.CheckSum);
      r.Offset = niciFormat("%08X", e.Offset);
      r.Description = description ? std::string(description).substr(0, 127) : std::string();
      records->push_back(r);
    }
  }
  if (o.Totals) {
    niciAppendf(&text, "%26s%.15s\n", "", "-----------------------------");
    if (o.Tab)
      niciAppendf(&text, "%lu\t%lu\n", static_cast<unsigned long>(sumData), static_cast<unsigned long>(sumItem));
    else
      niciAppendf(&text, "%33lu/%lu\n", static_cast<unsigned long>(sumData), static_cast<unsigned long>(sumItem));
  }
  if (!o.Quiet && out != nullptr) *out += text;
}
