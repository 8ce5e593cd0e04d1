#include "tamsel_lib/hal/nic/nvm_listing.h"

#include <cstdarg>
#include <cstdio>

namespace {

void Appendf(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string* out, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n > 0) out->append(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

std::string Versions(const NvmDirEntry& e, uint32_t index, uint32_t detail, NvmVersionReader reader, void* ctx) {
  std::string all;
  if (reader == nullptr) return all;
  // Kinds 0 to detail are joined with ", ", so detail 2 gives up to three texts. The first kind
  // that fails ends the loop and hides the later ones; so does reaching 127 characters.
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

// A negative filter selects everything, deleted entries included; 0 selects the used entries; a
// positive one selects that type alone.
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
    Appendf(&text, "%-*s ord.ext    data/length  attr %-*s", typeWidth, "type", versionWidth, "version");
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
        Appendf(&text, "%u", e.Type);
      else
        Appendf(&text, "%s", name.c_str());
      Appendf(&text, "\t%d\t%hX\t%u\t%u\t%hX", e.Ordinal, e.Extension, e.DataLength, e.ItemLength, e.Attribute);
      Appendf(&text, "\t%s", version.c_str());
      if (o.Detail >= 3) Appendf(&text, "\t%X\t%X", e.CheckSum, e.Offset);
      if (o.Detail >= 2) Appendf(&text, "\t%s", description ? description : "");
    } else {
      if (many) Appendf(&text, "%4d ", number);
      if (o.NumericType)
        Appendf(&text, "%-4u", e.Type);
      else
        Appendf(&text, "%-*s", typeWidth, name.c_str());
      Appendf(&text, " %3d.%-4hX%7u/%-7u %04hX", e.Ordinal, e.Extension, e.DataLength, e.ItemLength, e.Attribute);
      Appendf(&text, " %-*.*s", versionWidth, versionWidth, version.c_str());
      if (o.Detail >= 3) Appendf(&text, " %08X %08X", e.CheckSum, e.Offset);
      if (o.Detail >= 2) Appendf(&text, " %s", description ? description : "");
    }
    text += "\n";
    ++number;
    if (records != nullptr) {
      NvmListRecord r;
      r.Name = name.substr(0, 24);
      r.OrdExt = Format("%3d.%-4hX", e.Ordinal, e.Extension);
      r.Lengths = Format("%7u/%-7u", e.DataLength, e.ItemLength);
      r.Attribute = Format("%04hX", e.Attribute);
      r.Version = version;
      r.CheckSum = Format("%08X", e.CheckSum);
      r.Offset = Format("%08X", e.Offset);
      r.Description = description ? std::string(description).substr(0, 127) : std::string();
      records->push_back(r);
    }
  }
  if (o.Totals) {
    Appendf(&text, "%26s%.15s\n", "", "-----------------------------");
    if (o.Tab)
      Appendf(&text, "%lu\t%lu\n", static_cast<unsigned long>(sumData), static_cast<unsigned long>(sumItem));
    else
      Appendf(&text, "%33lu/%lu\n", static_cast<unsigned long>(sumData), static_cast<unsigned long>(sumItem));
  }
  if (!o.Quiet && out != nullptr) *out += text;
}
