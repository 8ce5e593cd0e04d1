/*
 * Turns one sequence of row, begin and end calls into indented text lines or into JSON nodes. The
 * text side writes each line at once and keeps only a depth. The JSON side keeps a stack of open
 * containers and copies each into its parent when it closes, so a container's members must be
 * added before its End.
 */
#include "output/field_printer.h"

#include "output/messages.h"

void TextFieldPrinter::Line(const std::string& line) {
  if (Out != nullptr) {
    *Out += line;
    *Out += '\n';
  } else {
    PrintLine("%s", line.c_str());
  }
}

void TextFieldPrinter::Row(const char* key, const std::string& value, const std::string* text) {
  Line(text != nullptr ? *text : std::string(Depth * Step, ' ') + key + ": " + value);
}

void TextFieldPrinter::Begin(const char* key, const std::string* text) {
  Line(text != nullptr ? *text : std::string(Depth * Step, ' ') + key);
  ++Depth;
}

void TextFieldPrinter::End() {
  // An End without a Begin is ignored; Depth is unsigned and would wrap to 4294967295.
  if (Depth > 0) --Depth;
}

void TextFieldPrinter::BeginArray(const char* key, const std::string* text) { Begin(key, text); }

void TextFieldPrinter::Element(const std::string& value) { Line(std::string(Depth * Step, ' ') + value); }

void TextFieldPrinter::EndArray() { End(); }

void TextFieldPrinter::Text(const std::string& line) { Line(line); }

JsonFieldPrinter::~JsonFieldPrinter() {
  while (!Open.empty()) Close();
}

void JsonFieldPrinter::Row(const char* key, const std::string& value, const std::string*) {
  Keep(zclJsonAddPair(Top(), key, key, value.c_str()));
}

void JsonFieldPrinter::Begin(const char* key, const std::string*) { Open.push_back(zclJsonNewObject(key, key)); }

void JsonFieldPrinter::BeginArray(const char* key, const std::string*) { Open.push_back(zclJsonNewArray(key, key)); }

void JsonFieldPrinter::Element(const std::string& value) { Keep(zclJsonAddString(Top(), "element", value.c_str())); }

void JsonFieldPrinter::Close() {
  // The node leaves the stack first, so that Top() then gives its parent, or Root for the
  // outermost one.
  JSON_NODE node = std::move(Open.back());
  Open.pop_back();
  Keep(zclJsonAddNode(Top(), &node));
}

void JsonFieldPrinter::End() {
  if (!Open.empty()) Close();
}

void JsonFieldPrinter::EndArray() { End(); }
