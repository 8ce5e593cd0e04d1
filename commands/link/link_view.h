#pragma once
// Rows of the link views: "%-<width>s : %s" on screen, a pair (or, for a list, an array) of the
// command's result object in JSON mode. link and linkdiag share them.
#include <cstdint>
#include <string>
#include <vector>

struct LinkRow {
  std::string Label;
  std::string Value;
  std::string JsonKey;             // empty: the label
  std::vector<std::string> List;   // a list row: the first value after the label, the rest below it
  bool IsList = false;
};

class LinkRows {
 public:
  void Add(const std::string& label, const std::string& value, const std::string& jsonKey = "") {
    Rows.push_back({label, value, jsonKey, {}, false});
  }
  void AddList(const std::string& label, std::vector<std::string> values) {
    Rows.push_back({label, "", "", std::move(values), true});
  }
  // Screen rows with the label padded to width; in JSON mode the object named jsonObject is
  // added to the result document instead.
  void Print(uint32_t width, const char* jsonObject) const;

  std::vector<LinkRow> Rows;
};

// Prints text line by line (a last line without its line end too).
void LinkPrintLines(const std::string& text);

std::string LinkFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
