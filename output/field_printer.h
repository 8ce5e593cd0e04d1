#pragma once
// Field printer: one walk over a decoded record prints it as text or fills the JSON document,
// so every row is named once and the two outputs cannot disagree.
//
//   void PrintThing(const Thing& t, FieldPrinter& p) {
//     p.Begin("Thing");                 // text: "Thing" line, rows indented below it
//     p.Row("Serial", t.Serial);        // text: "    Serial: X"   JSON: "Serial": "X"
//     p.End();
//   }
//
// Where the text output has a fixed line layout of its own, the caller passes that line as
// `text`; the key and value still name the row in the JSON document. Text() lines exist only
// in the text output (markers and hex dumps that have no JSON member).
#include <cstdint>
#include <string>
#include <vector>

#include "output/json_document.h"

class FieldPrinter {
 public:
  virtual ~FieldPrinter() = default;
  // True for the JSON back end: a record may then show decoded sub-fields as an object where
  // the text output shows the raw value.
  virtual bool Json() const = 0;
  // A named value. text: the whole text line (no line end); null for "<indent><key>: <value>".
  virtual void Row(const char* key, const std::string& value, const std::string* text = nullptr) = 0;
  // A nested object (text: a title line, the rows inside indented one level).
  virtual void Begin(const char* key, const std::string* text = nullptr) = 0;
  virtual void End() = 0;
  // An array of plain values (text: a title line, one indented line per element).
  virtual void BeginArray(const char* key, const std::string* text = nullptr) = 0;
  virtual void Element(const std::string& value) = 0;
  virtual void EndArray() = 0;
  // A text-only line.
  virtual void Text(const std::string& line) = 0;
};

// Text back end: lines through PrintLine, or appended to *out with their line ends when out is
// given (for text the library hands back whole).
class TextFieldPrinter : public FieldPrinter {
 public:
  explicit TextFieldPrinter(std::string* out = nullptr, uint32_t indentStep = 4) : Out(out), Step(indentStep) {}
  bool Json() const override { return false; }
  void Row(const char* key, const std::string& value, const std::string* text = nullptr) override;
  void Begin(const char* key, const std::string* text = nullptr) override;
  void End() override;
  void BeginArray(const char* key, const std::string* text = nullptr) override;
  void Element(const std::string& value) override;
  void EndArray() override;
  void Text(const std::string& line) override;

 private:
  void Line(const std::string& line);
  std::string* Out;
  uint32_t Step;
  uint32_t Depth = 0;
};

// JSON back end: members are added under the object given (a handler's result object); nested
// objects and arrays are added to their parent when they end.
class JsonFieldPrinter : public FieldPrinter {
 public:
  explicit JsonFieldPrinter(JSON_NODE* root) : Root(root) {}
  ~JsonFieldPrinter() override;  // closes what is still open
  bool Json() const override { return true; }
  void Row(const char* key, const std::string& value, const std::string* text = nullptr) override;
  void Begin(const char* key, const std::string* text = nullptr) override;
  void End() override;
  void BeginArray(const char* key, const std::string* text = nullptr) override;
  void Element(const std::string& value) override;
  void EndArray() override;
  void Text(const std::string&) override {}
  // First failure of the document calls (0 when every member was added).
  uint32_t Status() const { return Failed; }

 private:
  JSON_NODE* Top() { return Open.empty() ? Root : &Open.back(); }
  void Close();
  void Keep(uint32_t status) {
    if (Failed == 0) Failed = status;
  }
  JSON_NODE* Root;
  std::vector<JSON_NODE> Open;
  uint32_t Failed = 0;
};
