// The row view the commands print their results with: one walk, a text and a JSON form.
#include "commands/common/row_view.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "output/json_document.h"
#include "unit/cli/capture_sinks.h"

namespace {

void Walk() {
  RowView view("view", 12);
  view.Row("Speed", "25G");
  view.Row("RS uncorrectable", "0", "RS uncorrected");
  view.LineRow("Package File", "a.pkg", "Package File : a.pkg");
  view.List("Lanes", {"0", "1", "2"});
  view.List("States", {});
  view.Begin("Adapter 1", "------------");
  view.Row("Name", "");
  view.End();
  view.Begin("Quiet", "");
  view.Row("Inner", "x");
  view.End();
  view.Text("-- end --");
}

TEST(RowView, TextLinesAlignTheValueColumn) {
  CaptureSinks capture;
  Walk();
  EXPECT_EQ(capture.Text(),
            "Speed        : 25G\n"
            "RS uncorrectable : 0\n"
            "Package File : a.pkg\n"
            "Lanes        : 0\n"
            "               1\n"
            "               2\n"
            "States       : None\n"
            "------------\n"
            "Name         : \n"
            "Inner        : x\n"
            "-- end --\n");
}

TEST(RowView, JsonObjectJoinsTheCollectionsWhenTheViewEnds) {
  ASSERT_EQ(0u, zclJsonInitialize(nullptr));
  Walk();
  std::string out;
  JSON_NODE root = zclJsonNewObject("root", "");
  ASSERT_EQ(0u, zclJsonAddNode(&root, zclJsonCollections()));
  ASSERT_EQ(0u, zclJsonRender(&root, out));
  zclJsonFree(&root);
  zclJsonReset();
  EXPECT_EQ(nlohmann::json::parse(out)["collections"], nlohmann::json::parse(R"({"view": {
      "Speed": "25G", "RS uncorrected": "0", "Package File": "a.pkg", "Lanes": ["0", "1", "2"], "States": [],
      "Adapter 1": {"Name": null}, "Quiet": {"Inner": "x"}}})"))
      << out;
}

}  // namespace
