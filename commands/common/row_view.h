#pragma once
// The row view of a command's result: labelled rows printed as "<label padded to width> : <value>"
// lines and, with JSON output, kept as the members of one result object that joins the document's
// collections when the view ends (whatever the outcome of the command). Both outputs come from
// the field printer's two back ends, so a row is named once.
//
//   RowView view("link status", 38);
//   view.Row("Current link speed", "25Gbps");          // Current link speed      : 25Gbps
//   view.Row("RS uncorrectable errors", "0", "RS uncorrected errors");   // JSON key of its own
//   view.LineRow("Package File", file, "Package File : " + file);       // text line of its own
//   view.List("MAD states attempted", states);        // first beside the label, the rest below
//   view.Begin("Adapter 1", "------------"); ... view.End();   // a nested object
#include <optional>
#include <string>
#include <vector>

#include "output/field_printer.h"

// One row gathered before it is printed.
struct ViewRow {
  std::string Label;
  std::string Value;
  std::string Key;                // the JSON member's name; empty: the label
  std::vector<std::string> List;  // a list row's values
  bool IsList = false;
};

// Rows gathered first, for a view that must print nothing when a later reading fails.
struct ViewRows {
  void Add(const std::string& label, const std::string& value, const std::string& key = "") {
    Rows.push_back({label, value, key, {}, false});
  }
  void AddList(const std::string& label, std::vector<std::string> values) {
    Rows.push_back({label, "", "", std::move(values), true});
  }
  std::vector<ViewRow> Rows;
};

// Prints text line by line (a last line without its line end too).
void nicPrintLines(const std::string& text);

class RowView {
 public:
  // object: the result object's name in the JSON document; width: the label column.
  RowView(const char* object, int width);
  ~RowView();
  RowView(const RowView&) = delete;
  RowView& operator=(const RowView&) = delete;

  void Row(const std::string& label, const std::string& value, const std::string& key = "");
  // A row with a text line of its own; key and value name it in the JSON object.
  void LineRow(const std::string& key, const std::string& value, const std::string& line);
  // The first value beside the label ("None" for no value), the others below it in the value
  // column; a JSON array.
  void List(const std::string& label, const std::vector<std::string>& values, const std::string& key = "");
  void Rows(const ViewRows& rows);
  // A text-only line.
  void Text(const std::string& line);
  // A nested object: the title line (none when empty), then its rows.
  void Begin(const std::string& key, const std::string& title);
  void End();
  // A walk of a shared printer routine, once per back end.
  template <typename Walk>
  void Each(Walk walk) {
    walk(static_cast<FieldPrinter&>(TextOut));
    if (Json) walk(static_cast<FieldPrinter&>(*Json));
  }

 private:
  int Width;
  JSON_NODE Root;
  TextFieldPrinter TextOut{nullptr, 0};
  std::optional<JsonFieldPrinter> Json;
};
