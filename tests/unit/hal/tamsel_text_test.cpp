#include "tamsel_lib/hal/nic/base/tamsel_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A formatted value comes back whole, however long: views print file names, firmware texts and
// joined lists that can run past any fixed buffer.
TEST(TextFormat, KeepsEveryCharacter) {
  for (size_t length : {size_t(0), size_t(1), size_t(511), size_t(512), size_t(1024), size_t(5000)}) {
    const std::string value(length, 'v');
    EXPECT_EQ(niciFormat("%-35s : %s", "Label", value.c_str()), std::string("Label") + std::string(30, ' ') + " : " + value)
        << length;
    std::string out = "head ";
    niciAppendf(&out, "%s|%u", value.c_str(), 7u);
    EXPECT_EQ(out, "head " + value + "|7") << length;
  }
  EXPECT_EQ(niciFormat("%s", ""), "");
  niciAppendf(nullptr, "%s", "nowhere");  // no output wanted: nothing happens
}

}  // namespace
