// Module dumps loaded into a simulated port: the hex text of a Linux module dump (linear or with
// page headers) and binary images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_modules.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(SimModules, LinearHexTextRowsLandAtTheirOffsets) {
  // The linear form counts the lower 128 bytes first and then the 128-byte upper pages in order,
  // so 0x0080 is byte 0 of page 0 and 0x0200 is 128 + 3 * 128 = 512, byte 0 of page 3. Rows may be
  // short, may leave gaps and may end in a carriage return.
  const std::string text =
      "Offset\t\tValues\n------\t\t------\n"
      "0x0000:\t\t11 07 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
      "0x0080:\t\t11 cc 0C\r\n"
      "0x0200:\t\t4b 00\n";  // page 03h
  sim::SimAdapter a;
  // The status starts away from zero, so the zero read after the load proves that loading a dump
  // changed it.
  a.Ports().Set(0, sim::PORT_MODULE_STATUS, 4);
  std::string error;
  ASSERT_TRUE(sim::LoadModuleDump(a, 0, Bytes(text), error)) << error;
  EXPECT_EQ(0u, a.Ports().Get(0, sim::PORT_MODULE_STATUS));
  ASSERT_NE(nullptr, sim::ModuleArea(a, 0, 0xA0, 0, sim::MODULE_LOWER));
  EXPECT_EQ(0x11, (*sim::ModuleArea(a, 0, 0xA0, 0, sim::MODULE_LOWER))[0]);
  ASSERT_NE(nullptr, sim::ModuleArea(a, 0, 0xA0, 0, 0));
  EXPECT_EQ(0xCC, (*sim::ModuleArea(a, 0, 0xA0, 0, 0))[1]);
  ASSERT_NE(nullptr, sim::ModuleArea(a, 0, 0xA0, 0, 3));
  EXPECT_EQ(0x4B, (*sim::ModuleArea(a, 0, 0xA0, 0, 3))[0]);
  EXPECT_EQ(nullptr, sim::ModuleArea(a, 0, 0xA0, 0, 4)) << "a page the dump lacks does not exist";
}

TEST(SimModules, PagedHexTextAndSfpImage) {
  const std::string text =
      "I2C address: 0x50\nPage: 0x00\n0x0000:\t\t18 50\n0x0080:\t\t18\n"
      "Page: 0x11\nBank: 0\n0x0090:\t\t01 02\n";
  sim::ModuleAreas areas;
  std::string error;
  ASSERT_TRUE(sim::ParseModuleDump(Bytes(text), areas, error)) << error;
  ASSERT_EQ(3u, areas.size());
  // Upper pages are indexed from 0x80. The row at 0x0090 starts at index 0x10, so its second byte,
  // 02, is at 0x11.
  EXPECT_EQ(0x02, (areas[{0xA0, 0, 0x11}][0x11]));
  // Written back as text it reads as the same areas.
  const std::string again = sim::ModuleDumpText(areas);
  sim::ModuleAreas reread;
  ASSERT_TRUE(sim::ParseModuleDump(Bytes(again), reread, error)) << error;
  EXPECT_EQ(areas, reread);

  std::vector<uint8_t> image(512, 0);
  image[0] = 0x03;
  // In a 512-byte image the second 256 bytes belong to address 0xA2, so byte 256 + 96 comes back
  // as byte 96 of that address's lower memory.
  image[256 + 96] = 0x24;
  ASSERT_TRUE(sim::ParseModuleDump(image, areas, error)) << error;
  EXPECT_EQ(0x24, (areas[{0xA2, 0, sim::MODULE_LOWER}][96]));
}

TEST(SimModules, WhatIsNotADumpIsRefused) {
  // Each text has one defect. The last is a column heading with no row under it, which must count
  // as a refusal and not as an empty dump.
  const char* const kTexts[] = {
      "hello\n",
      "0x0000:\t\t11 2\n",                                                  // half a byte
      "0x0000:\t\t11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff 00 11\n",  // 17 bytes
      "0xffffffffffffffff:\t\t11\n",                                       // beyond any module memory
      "Page: 0x11\n0x0100:\t\t11\n",                                       // beyond the page
      "Page: 0x111\n",
      "0x0000\t\t11\n",  // no colon
      "Offset\t\tValues\n",
  };
  for (const char* t : kTexts) {
    SCOPED_TRACE(t);
    sim::ModuleAreas areas;
    std::string error;
    EXPECT_FALSE(sim::ParseModuleDump(Bytes(t), areas, error));
    EXPECT_FALSE(error.empty());
  }
  sim::ModuleAreas areas;
  std::string error;
  EXPECT_FALSE(sim::ParseModuleDump(std::vector<uint8_t>(100, 0), areas, error)) << "shorter than the lower memory";
  EXPECT_FALSE(sim::ParseModuleDump({}, areas, error));
}

}  // namespace
