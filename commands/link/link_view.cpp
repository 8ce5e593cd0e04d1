// Rows of the link views (see link_view.h).
#include "commands/link/link_view.h"

#include <cstdarg>
#include <cstdio>

#include "cli/zcl_cli.h"
#include "output/json_document.h"
#include "output/messages.h"

// Formats into a 512-byte stack buffer, so a longer result is cut to 511 characters and the
// terminating zero.
std::string LinkFormat(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Empty lines inside the text are kept, while a final line end adds none: "a\n\nb\n" prints a, an
// empty line and b. Empty text prints nothing.
void LinkPrintLines(const std::string& text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    PrintLine("%s", text.substr(start, end - start).c_str());
    start = end + 1;
  }
}

void LinkRows::Print(uint32_t width, const char* jsonObject) const {
  const int w = static_cast<int>(width);
  if (!gJsonEnabled) {
    for (const LinkRow& r : Rows) {
      if (!r.IsList) {
        PrintLine("%-*s : %s", w, r.Label.c_str(), r.Value.c_str());
        continue;
      }
      PrintLine("%-*s : %s", w, r.Label.c_str(), r.List.empty() ? "None" : r.List[0].c_str());
      // The extra 3 columns match " : ", so with width 10 the further values start after 13
      // spaces, right under the first.
      for (size_t i = 1; i < r.List.size(); ++i) PrintLine("%*s%s", w + 3, "", r.List[i].c_str());
    }
    return;
  }
  JSON_NODE object = zclJsonNewObject(jsonObject, jsonObject);
  for (const LinkRow& r : Rows) {
    const std::string& key = r.JsonKey.empty() ? r.Label : r.JsonKey;
    if (!r.IsList) {
      zclJsonAddPair(&object, key.c_str(), key.c_str(), r.Value.c_str());
      continue;
    }
    // An empty list stays an empty array here, where the screen shows None.
    JSON_NODE list = zclJsonNewArray(key.c_str(), key.c_str());
    for (const std::string& v : r.List) zclJsonAddString(&list, v.c_str(), v.c_str());
    zclJsonAddNode(&object, &list);
    zclJsonFree(&list);
  }
  zclJsonAddCollection(&object);
  zclJsonFree(&object);
}
