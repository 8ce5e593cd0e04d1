#include "commands/show/health_checkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output/statuses.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"

namespace {

// A healthy adapter with a 25G link at its best speed; each test spoils what it looks at.
struct FakeSource : HealthSource {
  // Most readings come as a pair: the data, and the status that the query returns. Setting only
  // the status makes a query fail while its data still looks healthy.
  NicPortPhyConfig Phy;
  uint32_t PhyStatus = 0;
  uint32_t OptionStatus = 0;
  std::string Option = "25G";
  HealthPortRx Rx;
  uint32_t RxStatus = 0;
  HealthPortExtRx ExtRx;
  uint32_t ExtRxStatus = 0;
  uint64_t Ring = 0;
  // The register value and the result of reading it are separate, since a bad value and a failed
  // read end the run differently.
  uint32_t FwStatusReg = 0x8000, FwStatusStatus = 0;
  uint32_t SyncWord = 0, SyncStatusValue = 0;
  HealthRecovery Recovery;
  uint32_t TraceStatus = 0;
  std::string Trace = "<info> all well";
  uint32_t Diff = 0;
  // The order is greatest width, greatest speed, current width, current speed. Equal pairs mean
  // that the link runs at its best.
  HealthPcieLink Link{16, 4, 16, 4};
  uint32_t LinkStatus = 0;
  HealthPcieErrors Errors;
  uint32_t ErrorsStatus = 0;
  bool Tl = false;
  // Header credits, data credits, cache misses. 10 and 16 are the lowest credits that still pass:
  // 9 in the first group or 15 in the second is reported as low.
  HealthGenericStats Generic{{10, 10, 10}, {16, 16, 16}, {}};
  uint32_t GenericStatus = 0;
  uint64_t CacheMissStep = 0;  // added to every cache miss counter at each read
  // Only the sync query and the sleep are logged. They mark how far a run has come, and that the
  // cache checker waited.
  std::vector<std::string> Calls;

  // Speeds count in units of 100 Mb/s, so 250 is 25G and matches the only supported class. Link
  // state 2 means up.
  FakeSource() {
    Phy.LinkState = 2;
    Phy.LinkSpeed = 250;
    Phy.SupportedSpeeds2 = 1u << 2;  // 25G only
    Phy.MediaType = 3;
  }
  // This and the other overrides fill the output even when they return a failure, so a checker
  // that ignored the status would print a healthy result and be caught.
  uint32_t PortPhy(NicPortPhyConfig* p) override { *p = Phy; return PhyStatus; }
  uint32_t OptionText(const char*, std::string* t) override { *t = Option; return OptionStatus; }
  uint32_t PortRx(HealthPortRx* r) override { *r = Rx; return RxStatus; }
  uint32_t PortExtRx(HealthPortExtRx* r) override { *r = ExtRx; return ExtRxStatus; }
  uint32_t RingDiscards(uint64_t* d) override { *d = Ring; return 0; }
  uint32_t FirmwareStatus(uint32_t* v) override { *v = FwStatusReg; return FwStatusStatus; }
  uint32_t SyncStatus(uint32_t* w) override { Calls.push_back("sync"); *w = SyncWord; return SyncStatusValue; }
  uint32_t ErrorRecovery(HealthRecovery* r) override { *r = Recovery; return 0; }
  uint32_t FirmwareTrace(std::string* t) override { *t = Trace; return TraceStatus; }
  uint32_t NonDefaultOptions(uint32_t* c) override { *c = Diff; return 0; }
  uint32_t PcieLink(HealthPcieLink* l) override { *l = Link; return LinkStatus; }
  uint32_t PcieErrors(HealthPcieErrors* e) override { *e = Errors; return ErrorsStatus; }
  bool TlCreditsKept() override { return Tl; }
  // The step is added before the copy is made, so two successive reads differ by exactly
  // CacheMissStep whatever the counters held before.
  uint32_t GenericStats(HealthGenericStats* g) override {
    for (uint64_t& m : Generic.CacheMisses) m += CacheMissStep;
    *g = Generic;
    return GenericStatus;
  }
  // Records the request and returns at once, so the tests do not really wait.
  void SleepMs(uint32_t) override { Calls.push_back("sleep"); }
};

std::vector<std::string> RunCheckers(FakeSource& s, bool pcie = false, bool verbose = false) {
  std::string text;
  TextFieldPrinter out(&text);
  healthRunCheckers(s, pcie, verbose, out);
  return niciTextLines(text);
}

// The lines of checker `number` (from its heading to the next heading).
std::vector<std::string> Checker(const std::vector<std::string>& lines, int number) {
  // The colon belongs to the heading searched for. Without it, number 1 would also match checkers
  // 10 to 16.
  std::string heading = "   Checker #" + std::to_string(number) + ":";
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : lines) {
    if (l.rfind("   Checker #", 0) == 0) {
      // The next heading after the wanted block ends the search, so later blocks cannot add lines.
      if (in) break;
      in = l.rfind(heading, 0) == 0;
    }
    if (in) out.push_back(l);
  }
  if (!out.empty() && out.back().empty()) out.pop_back();  // the next block's leading empty line
  return out;
}

std::string Condition(const std::vector<std::string>& block, int n = 1) {
  std::string prefix = "     Condition #" + std::to_string(n) + ": ";
  for (const std::string& l : block)
    if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
  return "<none>";
}

// Compares whole lines, so the indentation in the expected text counts as well.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

std::vector<std::string> Headings(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind("   Checker #", 0) == 0) out.push_back(l.substr(3));
  return out;
}

// The last line of a checker that could not get its data. The run itself goes on after it.
const char* const ERROR_LINE = "   Error: Failed to get the recommendations for this checker.";

// The vector counts from 0 and the headings from 1, so all[11] is checker 12. The same checker is
// number 1 when only the PCIe part is run.
TEST(HealthCheckers, RunsAllCheckersInOrderAndPcieAloneFromOne) {
  FakeSource s;
  std::vector<std::string> all = Headings(RunCheckers(s));
  ASSERT_EQ(all.size(), 16u);
  EXPECT_EQ(all[0], "Checker #1: Link detected");
  EXPECT_EQ(all[6], "Checker #7: Firmware operational status");
  EXPECT_EQ(all[10], "Checker #11: Non Default nvm configuration");
  EXPECT_EQ(all[11], "Checker #12: PCIe Lanes used");
  EXPECT_EQ(all[15], "Checker #16: Context Cache Misses");
  EXPECT_EQ(Headings(RunCheckers(s, true)),
            (std::vector<std::string>{"Checker #1: PCIe Lanes used", "Checker #2: PCIe Link speed",
                                      "Checker #3: PCIe Errors", "Checker #4: PCIe Flow Control Credits",
                                      "Checker #5: Context Cache Misses"}));
}

TEST(HealthCheckers, BlockLayout) {
  FakeSource s;
  // Three events are below the limit of five, so the block shows the good case with its detail
  // line and an empty recommendation.
  s.ExtRx.LinkDownEvents = 3;
  EXPECT_EQ(Checker(RunCheckers(s, false, true), 3),
            (std::vector<std::string>{"   Checker #3: Link Toggling", "", "     Condition #1: Link down events are nominal.",
                                      "       a) link_down_events : 3", "",
                                      "     Recommendation for condition #1:", "       No recommendation."}));
}

// Checker 7 is the gate of the full run. A bad state prints its block and ends the run, and a
// failed read ends it without a block.
TEST(HealthCheckers, FirmwareStatusDecidesWhetherTheRunGoesOn) {
  struct Case {
    uint32_t reg, readStatus;
    const char* condition;  // nullptr: no checker 7 block
    bool goesOn;
  } cases[] = {
      {0x8000, 0, "Firmware is healthy", true},
      {0xABCD8000, 0, "Firmware is healthy", true},  // only the low half counts
      {0x8001, 0, "The NIC firmware is not in opertional state.", false},
      {0x0001, 0, "Firmware init failure", false},
      {0, 1, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reg);
    FakeSource s;
    s.FwStatusReg = c.reg;
    s.FwStatusStatus = c.readStatus;
    std::vector<std::string> lines = RunCheckers(s, false, true);
    // 16 headings for a complete run, 7 when checker 7 is the last one printed, 6 when its
    // register could not be read.
    EXPECT_EQ(Headings(lines).size(), c.goesOn ? 16u : (c.condition ? 7u : 6u));
    // The logged calls belong to checkers 8 and 16, so an empty log shows that neither was
    // reached.
    EXPECT_EQ(s.Calls.empty(), !c.goesOn);  // nothing past checker 7 is asked
    if (c.condition) {
      EXPECT_EQ(Condition(Checker(lines, 7)), c.condition);
      // Only the low 16 bits are printed, in hex without leading zeros: 0xABCD8000 appears as
      // 0x8000 and 0x0001 as 0x1.
      EXPECT_TRUE(Has(lines, "       a) Firmware health status register value : 0x" +
                                 std::string(c.reg == 0x8001 ? "8001" : c.reg == 1 ? "1" : "8000")));
    } else {
      // This closing line speaks of the whole run and lacks the words "for this checker" found in
      // ERROR_LINE.
      EXPECT_EQ(lines.back(), "   Error: Failed to get the recommendations.");
    }
  }
}

// The first condition tells the state of the link, the second whether the speed is negotiated. Bit
// 0 of the flags selects the autodetect text.
TEST(HealthCheckers, LinkConditions) {
  struct Case {
    uint8_t state;
    uint16_t speed, speeds, speeds2;
    uint8_t flags;
    const char* first;
    const char* second;
  } cases[] = {
      {2, 250, 0, 1u << 2, 0, "The ethernet link is up and the active link speed is the maxmimum supported link speed.",
       "The NIC port is not using 'autodetect' mode"},
      // A 10G-only port at 10G runs at its best (a count of its classes would point at 20G).
      {2, 100, 1u << 6, 0, 1, "The ethernet link is up and the active link speed is the maxmimum supported link speed.",
       "The NIC port is configured to use 'autodetect' mode"},
      // 10G and 100G without the classes between: the best is 100G.
      {2, 250, 0, (1u << 1) | (1u << 5), 0,
       "The ethernet link is up, but the active link speed is less than maximum supported link speed.",
       "The NIC port is not using 'autodetect' mode"},
      {1, 0, 0, 1u << 2, 0, "The Ethernet link is down but a cable has been detected.",
       "The NIC port is not using 'autodetect' mode"},
      {0, 0, 0, 1u << 2, 1, "The Ethernet link is down or the cable is not detected.",
       "The NIC port is configured to use 'autodetect' mode"},
      {3, 0, 0, 1u << 2, 1, "The NIC port is configured to use 'autodetect' mode", nullptr},
  };
  // State 3 gives no sentence about the link, so the autodetect text moves up to condition 1 and
  // no second one may appear.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    FakeSource s;
    s.Phy.LinkState = c.state;
    s.Phy.LinkSpeed = c.speed;
    s.Phy.SupportedSpeeds = c.speeds;
    s.Phy.SupportedSpeeds2 = c.speeds2;
    s.Phy.OptionFlags = c.flags;
    std::vector<std::string> block = Checker(RunCheckers(s), 1);
    EXPECT_EQ(Condition(block, 1), c.first);
    EXPECT_EQ(Condition(block, 2), c.second ? c.second : "<none>");
    // The recommendation heading must carry the number of the last condition, which is 1 or 2
    // depending on the row.
    int last = c.second ? 2 : 1;
    EXPECT_TRUE(Has(block, "     Recommendation for condition #" + std::to_string(last) + ":"));
  }
}

// The bits add up in one record, and each step sets a faster class in another of the three masks.
// The result has to follow the fastest: 0 with no class at all, then 100, 2000 and 8000.
TEST(HealthCheckers, MaxSupportedSpeedIsTheFastestClass) {
  NicPortPhyConfig phy;
  EXPECT_EQ(healthMaxSupportedSpeed(phy), 0);
  phy.SupportedSpeeds = 1u << 6;  // 10G
  EXPECT_EQ(healthMaxSupportedSpeed(phy), 100);
  phy.SupportedPam4Speeds = 1u << 2;  // 200G PAM4
  EXPECT_EQ(healthMaxSupportedSpeed(phy), 2000);
  phy.SupportedSpeeds2 = 1u << 13;
  EXPECT_EQ(healthMaxSupportedSpeed(phy), 8000);
}

// The manual settings are read as option texts and placed into the recommendation.
TEST(HealthCheckers, ManualLinkSettingsShowTheOptionValuesOrPlaceholders) {
  FakeSource s;
  s.Option = std::string(40, 'x');
  std::vector<std::string> block = Checker(RunCheckers(s), 1);
  // The option has 40 characters, but only the first 32 may appear in the line.
  std::string x32(32, 'x');
  EXPECT_TRUE(Has(block, "       The NIC port is not using 'autodetect' mode. It is attempting to get a link at speed " +
                             x32 + ", using"));
  // The option text is still there, but the failed query must not let it through. The placeholders
  // in angle brackets are printed in its place.
  s.OptionStatus = 1;
  block = Checker(RunCheckers(s), 1);
  EXPECT_TRUE(Has(block, "       FEC <fec_configuration> and link training <enabled/disabled>. Consider enabling "
                         "'autodetect' mode so that the NIC"));
}

// The media type decides whether the module status matters. Types 1 and 4 are accepted even with
// statuses 4 and 5, which are reported as faults for types 3 and 2.
TEST(HealthCheckers, ModuleConditionByMediaAndStatus) {
  struct Case {
    uint8_t media, status;
    const char* condition;
    const char* detail;
  } cases[] = {
      {1, 4, "Module is inserted and accepted", "       b) Module Status : Transceiver module not inserted"},
      {4, 5, "Module is inserted and accepted", nullptr},
      {3, 4, "Module is not detected.", nullptr},
      {2, 5, "Module is powered down because of over current fault.", nullptr},
      {0, 3, "Module is inserted and accepted", "       b) Module Status  : Transceiver module is powering down"},
  };
  for (const Case& c : cases) {
    FakeSource s;
    s.Phy.MediaType = c.media;
    s.Phy.ModuleStatus = c.status;
    std::vector<std::string> block = Checker(RunCheckers(s, false, true), 2);
    // The casts make the failure message show numbers, since a uint8_t would be printed as a
    // character.
    EXPECT_EQ(Condition(block), c.condition) << int(c.media) << "/" << int(c.status);
    // A null detail means that only the condition is checked for this row.
    if (c.detail) {
      EXPECT_TRUE(Has(block, c.detail));
    }
  }
}

// The counters pile up in one source, so the test also shows which finding wins when several are
// present.
TEST(HealthCheckers, PortCounterThresholds) {
  FakeSource s;
  s.ExtRx.LinkDownEvents = 4;
  EXPECT_EQ(Condition(Checker(RunCheckers(s), 3)), "Link down events are nominal.");
  // Five is the first count reported as toggling; four is still nominal.
  s.ExtRx.LinkDownEvents = 5;
  EXPECT_EQ(Condition(Checker(RunCheckers(s), 3)), "The link has transitioned from 'up' to 'down' 5 times");

  EXPECT_EQ(Condition(Checker(RunCheckers(s), 4)),
            "The NIC has no receive side corrected blocks, uncorrectable FEC blocks and FCS errors");
  s.ExtRx.FecCorrected = 7;
  EXPECT_EQ(Condition(Checker(RunCheckers(s), 4)), "The NIC has 7 corrected FEC blocks");
  // The 7 corrected blocks are still set, so this shows that uncorrectable blocks take precedence
  // over corrected ones.
  s.ExtRx.FecUncorrectable = 2;
  EXPECT_EQ(Condition(Checker(RunCheckers(s), 4)), "The NIC has 0 FCS errors and 2 uncorrectable FEC blocks");

  // Two different counts, 9 from the port and 3 from the rings, so a mix-up of the two sources
  // would show in the text.
  s.Rx.Discards = 9;
  s.Ring = 3;
  EXPECT_EQ(Condition(Checker(RunCheckers(s), 5)), "The NIC has 9 receive discards due to insufficient NIC buffers");
  EXPECT_EQ(Condition(Checker(RunCheckers(s), 6)), "The NIC has 3 receive discards due to insufficient host buffers");
}

// Unlike the firmware status, these failures cost only the checker concerned. Its block ends with
// ERROR_LINE and all 16 headings still appear.
TEST(HealthCheckers, FailedQueriesPrintTheErrorLinesAndTheRunGoesOn) {
  FakeSource s;
  s.PhyStatus = 1;
  s.ExtRxStatus = 1;
  s.SyncStatusValue = 1;
  std::vector<std::string> lines = RunCheckers(s, false, true);
  EXPECT_EQ(Checker(lines, 1),
            (std::vector<std::string>{"   Checker #1: Link detected", "",
                                      "Failed to get the details from the firmware to show the link details.",
                                      ERROR_LINE}));
  EXPECT_TRUE(Has(Checker(lines, 4), "Failed to get the details from the firmware to show the MAC and PHY counters."));
  // A sync query that fails does not pass for synchronized images.
  std::vector<std::string> sync = Checker(lines, 8);
  // SyncWord is still 0 here, the value that otherwise reads as synchronized, so the status alone
  // has to suppress the condition.
  EXPECT_EQ(Condition(sync), "<none>");
  EXPECT_TRUE(Has(sync, "Failed to get the details from the firmware to show the firmware synchronization status."));
  EXPECT_TRUE(Has(sync, ERROR_LINE));
  EXPECT_EQ(Headings(lines).size(), 16u);
  // Without -V only the error line.
  EXPECT_EQ(Checker(RunCheckers(s), 1).back(), ERROR_LINE);
  // The heading, an empty line and the error line: the message naming the failed query is left
  // out.
  EXPECT_EQ(Checker(RunCheckers(s), 1).size(), 3u);
}

TEST(HealthCheckers, FirmwareChecks) {
  FakeSource s;
  EXPECT_EQ(Condition(Checker(RunCheckers(s), 8)),
            "All the actively running firmware images are synchronized with the backup slot");
  // This bit lies inside the mask that the checker applies, so the slots count as different. The
  // bit set further down lies outside and is ignored.
  s.SyncWord = 0x00040000;
  EXPECT_EQ(Condition(Checker(RunCheckers(s), 8)), "The firmware image in the primary slot differs from the backup image");
  s.SyncWord = 0x00001;  // outside the mask
  EXPECT_EQ(Condition(Checker(RunCheckers(s), 8)),
            "All the actively running firmware images are synchronized with the backup slot");

  // A crash time of 0 means that no crash was recorded, and the time line then says "Not
  // Available".
  EXPECT_TRUE(Has(Checker(RunCheckers(s, false, true), 9), "       b) Error recovery timeStamp : Not Available"));
  s.Recovery.CrashTime = 1700000000;
  // The text is supplied by the source and expected unchanged, so the result does not depend on
  // the time zone of the machine.
  s.Recovery.CrashTimeText = "11/14/2023 22:13:20";
  std::vector<std::string> rec = Checker(RunCheckers(s, false, true), 9);
  EXPECT_EQ(Condition(rec), "The firmware has crashed and collected debug information.");
  EXPECT_TRUE(Has(rec, "       b) Error recovery timeStamp : 11/14/2023 22:13:20"));

  EXPECT_EQ(Condition(Checker(RunCheckers(s), 10)), "The NIC active firmware has no errors.");
  // An <err> tag on any line of the trace is enough; the default trace carries only <info>.
  s.Trace = "boot\n<err> queue stuck\n";
  EXPECT_EQ(Condition(Checker(RunCheckers(s), 10)), "The NIC active firmware has errors.");
  // The trace text still holds the error, but this status comes first and selects a longer message
  // that tells the user how to enable the trace.
  s.TraceStatus = TAMSEL_STATUS_NO_DEBUG_TRACE;
  EXPECT_EQ(Checker(RunCheckers(s, false, true), 10).back(),
            "   Error: Failed to get the recommendations for this checker. Please enable the debug logging in the NVM "
            "for a given function.");

  s.Diff = 3;
  std::vector<std::string> nvm = Checker(RunCheckers(s, false, true), 11);
  EXPECT_EQ(Condition(nvm), "The current NIC nvm configuration has non default configuration.");
  EXPECT_TRUE(Has(nvm, "       a) There are 3 nvm configuration options which has non default configuration."));
}

// Only the PCIe part is run, so width is checker 1 and speed is checker 2.
TEST(HealthCheckers, PcieLinkWidthAndSpeed) {
  FakeSource s;
  std::vector<std::string> lines = RunCheckers(s, true, true);
  EXPECT_EQ(Condition(Checker(lines, 1)), "PCIe link width is optimal");
  EXPECT_EQ(Condition(Checker(lines, 2)), "PCIe link speed is optimal");
  // Capable of 16 lanes at speed 4 but linked with 8 at speed 3. The speed codes 4 and 3 are
  // printed as 16GT/s and 8GT/s.
  s.Link = {16, 4, 8, 3};
  lines = RunCheckers(s, true, true);
  EXPECT_TRUE(Has(Checker(lines, 1), "       The NIC is capable of linking at 16 lanes but has only linked at 8 lanes."));
  EXPECT_TRUE(Has(Checker(lines, 2), "       a) NIC is capable of 16GT/s per lane but only 8GT/s per lanes are used"));
  // With all zeros both checkers fail for lack of data. With speed code 6 only the speed checker
  // fails, because it has no text for that code, while the equal widths of 16 still count as
  // optimal.
  for (HealthPcieLink bad : {HealthPcieLink{0, 0, 0, 0}, HealthPcieLink{16, 6, 16, 6}}) {
    s.Link = bad;
    lines = RunCheckers(s, true, true);
    EXPECT_EQ(Checker(lines, 2).back(), ERROR_LINE);
    EXPECT_EQ(Checker(lines, 1).back(), bad.MaxWidth ? "       No recommendation." : ERROR_LINE);
  }
}

// Each cause of low credits gets its own source, so no earlier change can produce the result.
TEST(HealthCheckers, PcieErrorsAndCredits) {
  FakeSource s;
  EXPECT_EQ(Condition(Checker(RunCheckers(s, true), 3)), "There are no PCIe errors.");
  EXPECT_EQ(Condition(Checker(RunCheckers(s, true), 4)), "PCIe flow control credits are below a certain threshold");
  s.Errors.Dllp = 1;
  EXPECT_EQ(Condition(Checker(RunCheckers(s, true), 3)), "There are PCIe errors.");

  const char* low = "The PCIe flow control credits between the NIC and host are low";
  FakeSource h;
  // One value below its limit is enough: 9 against 10 here, and 15 against 16 for the data credits
  // below.
  h.Generic.HeaderCredits[1] = 9;
  EXPECT_EQ(Condition(Checker(RunCheckers(h, true), 4)), low);
  FakeSource d;
  d.Generic.DataCredits[2] = 15;
  EXPECT_EQ(Condition(Checker(RunCheckers(d, true), 4)), low);
  FakeSource t;
  // These credits count only if the source says that they are kept. The same value of 1 is ignored
  // first and reported as low once Tl is set.
  t.Errors.TlCredits[8] = 1;
  EXPECT_NE(Condition(Checker(RunCheckers(t, true), 4)), low);  // kept only by one family
  t.Tl = true;
  std::vector<std::string> block = Checker(RunCheckers(t, true, true), 4);
  EXPECT_EQ(Condition(block), low);
  EXPECT_TRUE(Has(block, "         a) pcie_credit_fc_hdr_posted     = 10"));
  EXPECT_TRUE(Has(block, "         f) pcie_credit_fc_data_cmpl      = 16"));
  // Index 8 is the ninth entry and so carries the letter i.
  EXPECT_TRUE(Has(block, "         i) pcie_tl_credit_pd_htg[2]      = 1"));
  // The extra credits arrive with the PCIe error counters, so a failure of that query also fails
  // the credit checker.
  t.ErrorsStatus = 1;
  EXPECT_TRUE(Has(Checker(RunCheckers(t, true, true), 4), "Failed to get the pcie stats to show the flow control credits."));
}

TEST(HealthCheckers, CacheMissesAreTheGrowthOverOneMillisecond) {
  FakeSource s;
  EXPECT_EQ(Condition(Checker(RunCheckers(s, true), 5)), "The Context cache memory utilized by the NIC indicates no cache misses");
  // One pause between two reads. The sync query is missing from the log because the PCIe run does
  // not include checker 8.
  EXPECT_EQ(s.Calls, (std::vector<std::string>{"sleep"}));
  s.Generic.CacheMisses[0] = 1000;  // a standing count is not a miss now
  // Each read adds 2, so the counter stands at some value above 1000 but the difference over the
  // pause is 2, and that is what the line shows.
  s.CacheMissStep = 2;
  std::vector<std::string> block = Checker(RunCheckers(s, true, true), 5);
  EXPECT_EQ(Condition(block),
            "The Context cache memory utilized by the NIC indicates that there are cache misses");
  EXPECT_TRUE(Has(block, "       a) cache_miss_count_cfcq_delta  = 2"));
  // With the link down the checker gives no judgement, although the counters are still growing.
  s.Phy.LinkState = 0;
  block = Checker(RunCheckers(s, true, true), 5);
  EXPECT_TRUE(Has(block, "       a) Physical Link is Down. So no recommendations for this checker."));
  // The link has to be up again, or the link message would hide the failed statistics query tested
  // here.
  s.Phy.LinkState = 2;
  s.GenericStatus = 1;
  EXPECT_TRUE(Has(Checker(RunCheckers(s, true, true), 5), "Failed to get the generic qstats to show the flow control credits."));
}

}  // namespace
