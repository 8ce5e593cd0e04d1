#include "commands/common/row_view.h"

#include "output/json_document.h"
#include "output/messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

void nicPrintLines(const std::string& text) {
  for (const std::string& line : niciTextLines(text)) PrintLine("%s", line.c_str());
}

RowView::RowView(const char* object, int width) : Width(width), Root(zclJsonNewObject(object, object)) {
  if (gJsonEnabled) Json.emplace(&Root);
}

RowView::~RowView() {
  Json.reset();  // closes what is still open
  if (gJsonEnabled) zclJsonAddCollection(&Root);
  zclJsonFree(&Root);
}

void RowView::Row(const std::string& label, const std::string& value, const std::string& key) {
  LineRow(key.empty() ? label : key, value, niciFormat("%-*s : %s", Width, label.c_str(), value.c_str()));
}

void RowView::LineRow(const std::string& key, const std::string& value, const std::string& line) {
  TextOut.Row(key.c_str(), value, &line);
  if (Json) Json->Row(key.c_str(), value, &line);
}

void RowView::List(const std::string& label, const std::vector<std::string>& values, const std::string& key) {
  TextOut.Text(niciFormat("%-*s : %s", Width, label.c_str(), values.empty() ? "None" : values[0].c_str()));
  for (size_t i = 1; i < values.size(); ++i) TextOut.Text(niciFormat("%*s%s", Width + 3, "", values[i].c_str()));
  if (!Json) return;
  const std::string& name = key.empty() ? label : key;
  Json->BeginArray(name.c_str());
  for (const std::string& v : values) Json->Element(v);
  Json->EndArray();
}

void RowView::Rows(const ViewRows& rows) {
  for (const ViewRow& r : rows.Rows) {
    if (r.IsList)
      List(r.Label, r.List, r.Key);
    else
      Row(r.Label, r.Value, r.Key);
  }
}

void RowView::Text(const std::string& line) { TextOut.Text(line); }

void RowView::Begin(const std::string& key, const std::string& title) {
  if (!title.empty()) TextOut.Text(title);
  if (Json) Json->Begin(key.c_str(), &title);
}

void RowView::End() {
  if (Json) Json->End();
}
