// The congestion control CFG text: what a line becomes, and the file name part a part number
// gives.
#include <gtest/gtest.h>

#include <string>

#include "tamsel_lib/hal/nic/cc/cc_cfg.h"
#include "tamsel_lib/hal/nic/cc/cc_ops.h"

namespace {

TEST(CcCfg, LinesBecomeParametersOrTheirFault) {
  const struct {
    const char* Line;
    CcCfgLineKind Kind;
    const char* Name;
    uint32_t Value;
  } kCases[] = {
      {"Cr_Width = 0x0C", CcCfgLineKind::Parameter, "cr_width", 12},
      {"  cr_width=12 # comment", CcCfgLineKind::Parameter, "cr_width", 12},
      {"g\t=\t0X1f ; trailing", CcCfgLineKind::Parameter, "g", 31},
      {"a = b = 7", CcCfgLineKind::Parameter, "a=b", 7},
      {"inact_th = 4294967295", CcCfgLineKind::Parameter, "inact_th", 4294967295u},
      {"cr_width 12", CcCfgLineKind::BadSyntax, "cr_width12", 0},
      {"rtt = -5", CcCfgLineKind::NotNumeric, "rtt", 0},
      {"rtt = 12a", CcCfgLineKind::NotNumeric, "rtt", 0},
      {"rtt = 0x", CcCfgLineKind::NotNumeric, "rtt", 0},
      {"rtt =", CcCfgLineKind::NotNumeric, "rtt", 0},
      {"inact_th = 4294967296", CcCfgLineKind::NotNumeric, "inact_th", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Line);
    const auto lines = niciCcParseCfg(c.Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Kind, c.Kind);
    EXPECT_EQ(lines[0].Name, c.Name);
    EXPECT_EQ(lines[0].Value, c.Value);
  }
  // Comments, empty and over-long lines say nothing.
  EXPECT_TRUE(niciCcParseCfg("# x = 1\n; y = 2\n \t\r\n\n" + std::string(256, 'a') + "\n").empty());
  EXPECT_TRUE(niciCcParseCfg("rtt = Not configured")[0].NotConfigured);
  EXPECT_FALSE(niciCcCfgHasParameters("# a\n#b\r\n\n"));
  EXPECT_TRUE(niciCcCfgHasParameters("# a\nrtt = 1"));
}

TEST(CcCfg, DumpedLinesReadBack) {
  for (uint32_t value : {0u, 7u, 1024u, 4194303u}) {
    const auto lines = niciCcParseCfg(niciCcCfgLine("reduce_init_cong_fr_rtts_th", value) + "\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Kind, CcCfgLineKind::Parameter);
    EXPECT_EQ(lines[0].Name, "reduce_init_cong_fr_rtts_th");
    EXPECT_EQ(lines[0].Value, value);
  }
}

// A part number read from the adapter names the dump file: it must not reach another folder.
TEST(CcCfg, PartNumberCannotChooseWhereTheDumpGoes) {
  const struct {
    const char* PartNumber;
    const char* Part;
  } kCases[] = {
      {"KN-6A10-1010", "KN-6A10-1010"}, {"BCM_957", "BCM_957"},     {"../../etc/x", "______etc_x"},
      {"C:\\temp\\pn", "C__temp_pn"},   {"a/b", "a_b"},             {"", "unknown"},
      {"pn.1", "pn_1"},                 {"p n\n", "p_n_"},
  };
  for (const auto& c : kCases) EXPECT_EQ(niciCcFileNamePart(c.PartNumber), c.Part) << c.PartNumber;
}

}  // namespace
