// Fault injection: parsing, occurrence counting and the actions as the program sees them.
#include <gtest/gtest.h>

#include "sim/sim_faults.h"
#include "sim/sim_host.h"
#include "sim/sim_testing.h"
#include "unit/sim/ptvb.h"

using simtest::Dma;

namespace {

// Checks fault injection from its text form to its effect on a driver call. A fault line is parsed
// into a SimFault that names an adapter, a request type or method, an occurrence rule and an
// action. Matching events raise its Seen counter, and the rule decides from that count whether the
// action fires. The first tests use the parser and matcher directly; the fixture's tests add
// faults to a host and watch the results through the driver interface, including after a reload.
TEST(SimFaultOccurrence, FiresByMode) {
  struct Case {
    const char* when;
    uint32_t n;
    std::vector<bool> fired;  // over five matching events
  } cases[] = {
      {"nth", 2, {false, true, false, false, false}},
      {"every", 1, {true, true, true, true, true}},
      {"from", 3, {false, false, true, true, true}},
  };
  for (const auto& c : cases) {
    sim::SimFault f;
    std::string err;
    ASSERT_TRUE(sim::ParseFault(std::string("adapter=a0 request=0xfff1 when=") + c.when + " n=" + std::to_string(c.n) +
                                    " action=fw_error error_code=2",
                                f, err))
        << err;
    // MatchFault counts in the vector's element, so the Seen value checked at the end is read from
    // there and not from f.
    std::vector<sim::SimFault> faults = {f};
    for (size_t i = 0; i < c.fired.size(); ++i) {
      bool changed = false;
      // Events that do not match never count.
      EXPECT_EQ(sim::MatchFault(faults, "a1", 0xFFF1, "", changed), nullptr);
      EXPECT_EQ(sim::MatchFault(faults, "a0", 0xFFF2, "", changed), nullptr);
      EXPECT_EQ(sim::MatchFault(faults, "a0", 0, "QrixPtVb", changed), nullptr);
      // A matching event counts even when the fault does not fire. With nth and n=2 the first
      // event returns null, the second returns the fault, and later ones return null again.
      EXPECT_EQ(sim::MatchFault(faults, "a0", 0xFFF1, "", changed) != nullptr, c.fired[i]) << c.when << " event " << i;
    }
    // Five of the twenty calls match. A count above 5 would mean that another adapter, type or
    // method had moved the fault closer to firing.
    EXPECT_EQ(faults[0].Seen, 5u);
  }
}

TEST(SimFaultText, RoundTripsAndRejectsBadLines) {
  // These lines are already in the exact form FormatFault writes, with its key order, lower-case
  // hex and seen at the end, because the test compares text and not meaning. Request 0x0 is among
  // them since type 0 is a real target and must not be taken for no target.
  const char* good[] = {
      "adapter=* request=0xfff1 when=nth n=2 action=fw_error error_code=0x2 cmd_err=0x1 opaque0=0x5 opaque1=0x6 seen=0",
      "adapter=adapter1 method=QrixPtVb when=every n=1 action=transport status=0x7 seen=3",
      "adapter=* request=0x0 when=from n=4 action=short length=12 seen=0",
      "adapter=adapter0 request=0x18 when=nth n=1 action=crash opaque0=0x8001 seen=0",
  };
  for (const char* line : good) {
    sim::SimFault f;
    std::string err;
    ASSERT_TRUE(sim::ParseFault(line, f, err)) << line << ": " << err;
    EXPECT_EQ(sim::FormatFault(f), line);
  }
  const char* bad[] = {
      "adapter=* when=every action=missing",                       // no target
      "request=0x10000 action=missing",                            // type too wide
      "request=0xfff1 when=sometimes action=missing",              // unknown mode
      "request=0xfff1 n=0 action=missing",                         // occurrences count from 1
      "request=0xfff1 action=fw_error",                            // error without a code
      "request=0xfff1 action=explode",                             // unknown action
      "request=0xfff1 colour=red",                                 // unknown key
      "request",                                                   // not key=value
  };
  for (const char* line : bad) {
    sim::SimFault f;
    std::string err;
    EXPECT_FALSE(sim::ParseFault(line, f, err)) << line;
  }
}

class SimFaultActions : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Ok()) << host.Error();
    fn = host.InstanceNames("adapter0").at(0);
  }
  // Sends a request with one large incoming entry, so the transport faults have both entry data
  // and a response to misplace. Undisturbed, the data starts at 40 and the response at 4136.
  simtest::PtvbResult DirEntries() {
    std::vector<Dma> dma = {{16, 1, std::vector<uint8_t>(4096, 0)}};
    return simtest::CallPtvb(fn, simtest::InBuffer(simtest::Request(0xFFFA, 24), dma), simtest::OutCapacity(dma, 16));
  }
  sim::SimTestHost host{"single"};
  std::string fn;
};

TEST_F(SimFaultActions, FirmwareErrorOnTheSecondRequestOnly) {
  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0x00c2 when=nth n=2 action=fw_error error_code=3 cmd_err=4 "
                            "opaque0=0x11223344 opaque1=0x5566"));
  // The fault counts requests of this type from the moment it is added, so the second pass fires
  // it and the third shows that it does not fire again.
  for (int i = 1; i <= 3; ++i) {
    std::vector<Dma> none;
    std::vector<uint8_t> resp;
    uint32_t st = simtest::Exchange(fn, simtest::Request(0x00C2, 16), none, resp);
    if (i != 2) {
      EXPECT_EQ(st, 0u) << i;
      continue;
    }
    EXPECT_EQ(st, 14u);
    ASSERT_EQ(resp.size(), 16u);
    EXPECT_EQ(sim::Get16(resp, 0), 3u);
    EXPECT_EQ(sim::Get16(resp, 6), 16u);
    // The values of the fault line land in the error response at fixed places: opaque0 at 8,
    // opaque1 at 12 and the command error at 14. The final byte is 1 although the line does not
    // mention it.
    EXPECT_EQ(sim::Get32(resp, 8), 0x11223344u);
    EXPECT_EQ(sim::Get16(resp, 12), 0x5566u);
    EXPECT_EQ(resp[14], 4);
    EXPECT_EQ(resp[15], 1);
  }
}

TEST_F(SimFaultActions, TransportActionsShapeTheOutBuffer) {
  // With when=every a fault stays active, so each block clears its own before the next adds
  // another.
  const std::string base = "adapter=* request=0xfffa when=every n=1 action=";
  {
    ASSERT_TRUE(host.AddFault(base + "resp_offset"));
    auto r = DirEntries();
    ASSERT_EQ(r.Status, 0u);
    // The call itself succeeds although the response offset points at or past the end, so a caller
    // has to check offsets even when the status is 0.
    EXPECT_GE(sim::Get32(r.Out, 16), r.Out.size());
    host.ClearFaults();
  }
  {
    ASSERT_TRUE(host.AddFault(base + "resp_offset_low"));
    auto r = DirEntries();
    // The sum, 4136, is where the response belongs; a lower offset makes it overlap the entry data
    // or what comes before.
    EXPECT_LT(sim::Get32(r.Out, 16), 28u + 12u + 4096u);
    host.ClearFaults();
  }
  {
    ASSERT_TRUE(host.AddFault(base + "dma_range"));
    auto r = DirEntries();
    // Here the entry's own offset and length are wrong: together they reach beyond the returned
    // bytes.
    EXPECT_GT(sim::Get32(r.Out, 28) + sim::Get32(r.Out, 32), r.Out.size());
    host.ClearFaults();
  }
  {
    ASSERT_TRUE(host.AddFault(base + "empty"));
    EXPECT_TRUE(DirEntries().Out.empty());
    host.ClearFaults();
  }
  {
    ASSERT_TRUE(host.AddFault(base + "transport status=7"));
    EXPECT_EQ(DirEntries().Status, 7u);
    host.ClearFaults();
  }
  {
    // This fault targets the driver method and not a request type, so base is not used.
    ASSERT_TRUE(host.AddFault("adapter=* method=QrixPtVb when=every n=1 action=missing"));
    EXPECT_EQ(DirEntries().Status, DRIVER_METHOD_MISSING);
    host.ClearFaults();
  }
  {
    ASSERT_TRUE(host.AddFault(base + "short length=6"));
    std::vector<Dma> dma = {{16, 1, std::vector<uint8_t>(4096, 0)}};
    std::vector<uint8_t> resp;
    // Exchange gives 13 for a response too short to hold its first 8 bytes, apart from the 14 it
    // gives for an error that the firmware reports.
    EXPECT_EQ(simtest::Exchange(fn, simtest::Request(0xFFFA, 24), dma, resp), 13u);  // fewer than 8 bytes
    host.ClearFaults();
  }
  // A clean call at the end shows that ClearFaults leaves nothing behind.
  EXPECT_EQ(DirEntries().Status, 0u);
}

// The request that crashes the firmware is still answered; the status register then tells the
// crash, and the next request goes unanswered (the driver's wait runs out), in later runs too.
TEST_F(SimFaultActions, CrashAnswersThenStopsTheFirmware) {
  ASSERT_TRUE(host.AddFault("adapter=adapter0 request=0x00c2 when=nth n=1 action=crash opaque0=0x8001"));
  std::vector<Dma> none;
  std::vector<uint8_t> resp;
  EXPECT_EQ(simtest::Exchange(fn, simtest::Request(0x00C2, 16), none, resp), 0u);
  // Reloading stands for a new run, so the stopped state checked next must have been saved.
  ASSERT_TRUE(host.Reload());
  EXPECT_FALSE(sim::SimFirmwareRunning(*host.Adapter("adapter0")));
  // The fault's opaque0 becomes the value of the status register after the crash.
  EXPECT_EQ(sim::SimFirmwareStatusRegister(*host.Adapter("adapter0")), 0x8001u);
  // The fault was for the first occurrence and does not fire again; this request fails because the
  // firmware is stopped.
  EXPECT_NE(simtest::Exchange(fn, simtest::Request(0x00C2, 16), none, resp), 0u);
}

TEST_F(SimFaultActions, RegisterReadFaultAndCounterSurviveAReload) {
  // The opaque action lets the read succeed but replaces the value with opaque0, so the caller
  // gets no error status.
  ASSERT_TRUE(host.AddFault("adapter=adapter0 method=Bar0Read32 when=from n=2 action=opaque opaque0=0xdeaddead"));
  DriverValues out;
  auto read = [&] {
    EXPECT_EQ(Platform().Driver->InvokeMethod(fn, "KRVN_HwDeviceAccess", "Bar0Read32", {DriverNumber("offset", 0x520)},
                                              out),
              0u);
    return FindDriverValue(out, "value")->Number;
  };
  EXPECT_EQ(read(), 0x8000u);
  ASSERT_TRUE(host.Reload());  // a new run: the counter continues from the folder
  // The counter was 1 before the reload and reaches 2 here. Had it started again from 0, this read
  // would still give 0x8000.
  EXPECT_EQ(read(), 0xDEADDEADu);
  EXPECT_EQ(host.Host().Faults().at(0).Seen, 2u);
}

}  // namespace
