// End-to-end tests of the mh command on a host with a multi-host board: the command line's
// checks, the display and its JSON form, the endpoint patterns, the host and board refusals, and
// sets whose writes or flush fail, after which the allocation reads as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

class Mh : public E2eTest {
 protected:
  void SetUp() override { Sim({"create", "--preset", "multihost"}); }
  E2eResult Run(std::vector<std::string> words, bool json = false) const {
    words.insert(words.begin(), {"-i", "1", "mh"});
    if (json) words.insert(words.begin(), "-j");
    return box.Run(words);
  }
  std::string Shown() const {
    const E2eResult r = Run({"-p", "--show"});
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    return r.Out;
  }
  static std::string Allocation(const char* e0, const char* e1, const char* e2, const char* e3) {
    return std::string("EP 0 = ") + e0 + "\nEP 1 = " + e1 + "\nEP 2 = " + e2 + "\nEP 3 = " + e3 + "\n";
  }
  E2eResult Set(const char* e0, const char* e1, const char* e2, const char* e3) const {
    return Run({"-p", "--set", "--ep0", e0, "--ep1", e1, "--ep2", e2, "--ep3", e3});
  }
};

TEST_F(Mh, CommandLineChecks) {
  struct Case {
    std::vector<std::string> Words;
    const char* Message;
    int Exit;
  } const kCases[] = {
      {{}, "No command options specified.", 0x14},
      {{"--show"}, "Command has invalid syntax.", 0x42},
      {{"-p"}, "Command has invalid syntax.", 0x42},
      {{"-p", "--show", "--set"}, "Invalid Syntax. '--show' and '--set' cannot be combined.", 0x43},
      {{"-p", "--show", "--ep2", "1"}, "Invalid Syntax. '--show' cannot be combined with '--ep0'", 0x46},
      {{"-p", "--set", "--ep0", "1", "--ep1", "1", "--ep2", "1"},
       "Invalid Syntax. '--set' argument requires '--ep0','--ep1' '--ep2' and '--ep3'.", 0x45},
      {{"-p", "--set", "--ep0", "x", "--ep1", "1", "--ep2", "1", "--ep3", "1"}, "", 0xFE},
  };
  const std::string before = Shown();
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.Words));
    const E2eResult r = Run(c.Words);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(All(r), c.Message)) << All(r);
  }
  EXPECT_EQ(before, Shown());
  const E2eResult help = Run({"--help"});
  EXPECT_EQ(0, help.ExitStatus);
  EXPECT_TRUE(Has(help.Out, "Query and configure the Korvane Multi-Host PF information.")) << help.Out;
  EXPECT_TRUE(Has(help.Out, "mh -p|--pf_alloc --set --ep0 <pf_cnt> --ep1 <pf_cnt> --ep2 <pf_cnt> --ep3 <pf_cnt>"));
}

TEST_F(Mh, ShowsEachEndpoint) {
  EXPECT_TRUE(Has(Shown(), Allocation("1", "1", "1", "1")));
  const nlohmann::json pfalloc = Collection(Run({"-p", "--show"}, true), "pfalloc");
  EXPECT_EQ(pfalloc, nlohmann::json({{"EP 0", 1}, {"EP 1", 1}, {"EP 2", 1}, {"EP 3", 1}})) << pfalloc;
}

TEST_F(Mh, EndpointPatterns) {
  struct Case {
    const char* Counts[4];
    int Exit;  // 0: applied
    const char* Message;
  } const kCases[] = {
      {{"1", "0", "1", "0"}, 0, "Multi-host PF allocation applied successfully."},
      {{"2", "2", "2", "2"}, 0, "AC Cycle is required for new allocation to take effect."},
      {{"0", "0", "0", "0"}, 0, "Multi-host PF allocation applied successfully."},
      {{"1", "1", "1", "0"}, 0x4D, "can be for 2 endpoints or 4 endpoints."},
      {{"0", "1", "0", "1"}, 0x4C, "Invalid configuration. Endpoint 0 or Endpoint 2 cannot be zero's."},
      {{"1", "0", "0", "0"}, 0x4C, "Endpoint 0 or Endpoint 2 cannot be zero's."},
      {{"3", "0", "1", "0"}, 0x4B, "Invalid configuration. The supported values for PF count are from 0 to 2."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<std::string>(c.Counts, c.Counts + 4)));
    const std::string before = Shown();
    Sim({"log", "on"});
    Sim({"log", "clear"});
    const E2eResult r = Set(c.Counts[0], c.Counts[1], c.Counts[2], c.Counts[3]);
    EXPECT_EQ(c.Exit, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(All(r), c.Message)) << All(r);
    if (c.Exit == 0) {
      EXPECT_EQ(1u, Count(RequestLog(), "type=0xfff0")) << "one flush after the element writes";
      EXPECT_TRUE(Has(Shown(), Allocation(c.Counts[0], c.Counts[1], c.Counts[2], c.Counts[3])));
    } else {
      EXPECT_EQ(0u, Count(RequestLog(), "type=0xfff2")) << "nothing is written";
      EXPECT_EQ(before, Shown());
    }
  }
}

TEST_F(Mh, HostsAndBoardsWithoutTheAllocation) {
  Sim({"set", "adapter0", "opt.301.0.0.0.0.0=8:0b:0b"});  // four ports
  E2eResult r = Set("1", "1", "1", "1");
  EXPECT_EQ(0x4A, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(All(r), "Multi-Host PF allocation is not supported on 4 port adapter.")) << All(r);
  Sim({"set", "adapter0", "opt.666.0.0.0.0.0=2:00:00"});
  r = Set("1", "1", "1", "1");
  EXPECT_EQ(0x47, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(All(r), "Multi-Host PF allocation is not supported on this host.")) << All(r);
  Sim({"fault", "add", "adapter=adapter0", "request=0xFFF1", "when=every", "action=fw_error", "error_code=2"});
  r = Run({"-p", "--show"});
  EXPECT_EQ(0x41, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(All(r), "Failed to Query PF information.")) << All(r);
}

TEST_F(Mh, FailedWritesAndFlushPutTheAllocationBack) {
  const std::string before = Shown();
  // The third element write fails: the two before it get their old values again.
  Sim({"fault", "add", "adapter=adapter0", "request=0xFFF2", "when=nth", "n=3", "action=fw_error", "error_code=2"});
  E2eResult r = Set("2", "0", "2", "0");
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_TRUE(Has(All(r), "The elements already written were set back to their old values.")) << All(r);
  Sim({"fault", "clear"});
  EXPECT_EQ(before, Shown());
  // The flush fails once: the old allocation is written and flushed again.
  Sim({"fault", "add", "adapter=adapter0", "request=0xFFF0", "when=nth", "n=1", "action=fw_error", "error_code=1"});
  r = Set("2", "0", "2", "0");
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_TRUE(Has(All(r), "The NVM flush failed; the previous PF allocation was put back.")) << All(r);
  EXPECT_FALSE(Has(All(r), "applied successfully")) << All(r);
  Sim({"fault", "clear"});
  EXPECT_EQ(before, Shown());
}

}  // namespace
