// One walk over a record printed by the text and the JSON back end.
#include "output/field_printer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

// A record walk as command code writes it: plain rows, a row with a text layout of its own,
// a nested object, an array and a text-only marker.
void Walk(FieldPrinter& p) {
  p.Row("Name", "eth0");
  std::string line = "Speed ........ 25G";
  p.Row("Speed", "25G", &line);
  p.Begin("Port");
  p.Row("Link", "up");
  p.BeginArray("Lanes");
  p.Element("0");
  p.Element("1");
  p.EndArray();
  p.End();
  p.Text("-- end --");
}

}  // namespace

TEST(FieldPrinter, TextAndJsonFromOneWalk) {
  std::string text;
  TextFieldPrinter t(&text);
  Walk(t);
  EXPECT_EQ(
      "Name: eth0\n"
      "Speed ........ 25G\n"
      "Port\n"
      "    Link: up\n"
      "    Lanes\n"
      "        0\n"
      "        1\n"
      "-- end --\n",
      text);

  JSON_NODE root = zclJsonNewObject("root", "");
  JsonFieldPrinter j(&root);
  Walk(j);
  EXPECT_EQ(0u, j.Status());
  std::string out;
  ASSERT_EQ(0u, zclJsonRender(&root, out));
  EXPECT_EQ(nlohmann::json::parse(R"({"Name": "eth0", "Speed": "25G", "Port": {"Link": "up", "Lanes": ["0", "1"]}})"),
            nlohmann::json::parse(out))
      << out;
}

TEST(FieldPrinter, JsonClosesWhatTheWalkLeftOpen) {
  JSON_NODE root = zclJsonNewObject("root", "");
  {
    JsonFieldPrinter j(&root);
    j.Begin("Outer");
    j.Begin("Inner");
    j.Row("Key", "value");
  }
  std::string out;
  ASSERT_EQ(0u, zclJsonRender(&root, out));
  EXPECT_EQ(nlohmann::json::parse(R"({"Outer": {"Inner": {"Key": "value"}}})"), nlohmann::json::parse(out)) << out;
}
