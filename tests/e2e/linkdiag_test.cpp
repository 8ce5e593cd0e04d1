// End-to-end tests of the linkdiag command and of the FDR rows of the link views, against the
// default simulated host: -i 1 is adapter0 port 0 (generation 6, FDR), -i 3 a generation 5 port,
// -i 9 a generation 3 port.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

// Runs the command line tool as a user would, then judges it by exit status, printed text, JSON,
// the simulator's request log and the files left in the working folder. The fixture owns one
// sandbox per test. Its helpers build a device's command line, change the simulated adapter's
// state or make one firmware request type fail. Tests are step by step scripts: settings, running
// counters and files from earlier steps feed later ones, so reordering steps changes the expected
// numbers. Requests are made to fail near the end of a test, after the successful paths have been
// checked.
const std::string kGen6 = "1", kGen5 = "3", kGen3 = "9";
// Level l of the simulated dump holds 600 + 2900 l bytes.
size_t LevelSize(size_t l) { return 600 + 2900 * l; }

class Linkdiag : public E2eDefaultHostTest {
 protected:
  E2eResult Diag(const std::string& device, std::vector<std::string> words, bool json = false) const {
    words.insert(words.begin(), {"-i", device, "linkdiag"});
    if (json) words.insert(words.begin(), "-j");
    return box.Run(words);
  }
  void Fault(const std::string& request, const std::string& n = "") const {
    std::vector<std::string> args = {"fault", "add", "adapter=adapter0", "request=" + request};
    if (n.empty()) {
      args.push_back("when=every");
    } else {
      args.push_back("when=nth");
      args.push_back("n=" + n);
    }
    args.insert(args.end(), {"action=fw_error", "error_code=0x2"});
    Sim(args);
  }
  size_t Logged(const std::string& type) const {
    std::istringstream in(box.RunSim({"log", "show"}).Out);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) n += line.find("type=" + type) != std::string::npos;
    return n;
  }
  // One line of the FDR counters table.
  static std::string Counter(const char* label, unsigned long long accumulated, unsigned long long last) {
    char line[160];
    snprintf(line, sizeof line, "%-45s %20llu %35llu\n", label, accumulated, last);
    return line;
  }
  static bool Exit(const E2eResult& r, const std::string& status) {
    return r.ExitStatus != 0 && All(r).find("EXIT CODE : " + status) != std::string::npos;
  }
};

TEST_F(Linkdiag, ValidationRefusesBeforeAnythingIsSent) {
  // Valid but for the missing --post3 and --amp, which alone gives 0C01002B. Rows below extend it
  // to reach the later checks.
  const std::vector<std::string> nrz = {"-T", "--set", "-M", "NRZ", "-l", "3", "--pre1", "-4", "--pre2", "0",
                                        "--main", "96", "--post1", "-12", "--post2", "0"};
  // The base is a copy, so each row extends the original nrz list and not the result of the row
  // before.
  auto with = [&](std::vector<std::string> base, std::vector<std::string> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
  };
  // Each row aims at one refusal, with its full status. With --show, -l is a lane number, so 0 is
  // valid; with --set it is a lane mask, so 0 picks no lane and gives 0C01002A.
  const struct {
    std::vector<std::string> Words;
    const char* Status;
  } kCases[] = {
      {{"-F", "--start", "--stop"}, "0C010020"},
      {{"-F"}, "0C010020"},
      {{"-T", "-M", "NRZ", "-l", "0"}, "0C010026"},
      {{"-T", "--show", "--set", "-M", "NRZ", "-l", "0"}, "0C010027"},
      {{"-T", "--show", "-l", "0"}, "0C010028"},
      {{"-T", "--show", "-M", "NRZ"}, "0C010025"},
      {{"-T", "--show", "-M", "nrz", "-l", "0"}, "0C010029"},
      {{"-T", "--show", "-M", "NRZ", "-l", "256"}, "0C010022"},
      {{"-T", "--set", "-M", "NRZ", "-l", "0", "--pre1", "1"}, "0C01002A"},
      {{"-T", "--set", "-M", "NRZ", "-l", "1", "--pre1", "1"}, "0C010020"},
      {nrz, "0C01002B"},
      {with(nrz, {"--amp", "8", "--post3", "0", "--pre3", "1"}), "0C01002C"},
      {with(nrz, {"--amp", "8", "--post3", "40000"}), "0C010021"},
      {{"-T", "--set", "-M", "LPOPAM4-112G", "-l", "1", "--pre1", "1", "--pre2", "1", "--main", "1", "--post1", "1",
        "--post2", "1", "--nlcl", "5"},
       "0C01002D"},
      {{"-T", "--set", "-M", "LPOPAM4-112G", "-l", "1", "--pre1", "1", "--pre2", "1", "--main", "1", "--post1", "1",
        "--post2", "1", "--nlcl", "5", "--nlcu", "101"},
       "0C010021"},
      {{"-T", "--set", "-M", "PAM4-112", "-l", "1", "--pre1", "1", "--pre2", "1", "--main", "1", "--post1", "1",
        "--post2", "1", "--amp", "1"},
       "0C01002F"},
      {{"-T", "--set", "-M", "C2MPAM4", "-l", "1", "--pre1", "1", "--pre2", "1", "--main", "1", "--post1", "1",
        "--post2", "1", "--amp", "1", "--pre3", "1", "--post3", "1"},
       "0C010030"},
      {{"-D"}, "0C010025"},
      {{"-D", "-l", "0", "-a", "13"}, "0C010040"},
  };
  // Logging must be on before the first case, or the zero count at the end would prove nothing.
  Sim({"log", "on"});
  for (const auto& c : kCases) {
    std::string words;
    for (const auto& w : c.Words) words += w + " ";
    SCOPED_TRACE(words);
    // The streamed part is evaluated only on failure, so the second run of the command happens
    // just to show its output.
    EXPECT_TRUE(Exit(Diag(kGen6, c.Words), c.Status)) << All(Diag(kGen6, c.Words));
  }
  E2eResult r = Diag(kGen6, {"-D", "-l", "0", "-V"}, true);
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("json is not supported along with '-V' option.")) << All(r);
  // Modulations the chip lacks are refused before anything is sent.
  EXPECT_TRUE(Exit(Diag(kGen3, {"-T", "--show", "-M", "PAM4", "-l", "0"}), "0C010032"));
  EXPECT_TRUE(Exit(Diag(kGen5, {"-T", "--show", "-M", "PAM4-112", "-l", "0"}), "0C010033"));
  // The counts are unsigned, so their sum is zero only if none of the four request types was
  // logged by any case above.
  EXPECT_EQ(0u, Logged("0x00bb") + Logged("0x00bc") + Logged("0x0232") + Logged("0x00d9"));
  // The FDR options exist only on the newest family.
  EXPECT_NE(0, Diag(kGen5, {"-F", "--start"}).ExitStatus);
}

TEST_F(Linkdiag, TxFirSetThenShow) {
  // Mask 3 is binary 11, lanes 0 and 1. Every value differs from the others, so a swapped field
  // would show up when read back.
  E2eResult r = Diag(kGen6, {"-T", "--set", "-M", "NRZ", "-l", "3", "--pre1", "-4", "--pre2", "2", "--main", "90",
                             "--post1", "-10", "--post2", "1", "--post3", "-1", "--amp", "7"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Warning: Link toggling is expected on all the ports during the TX FIR "
                                          "settings.\n\nCommand executed successfully.")) << r.Out;
  r = Diag(kGen6, {"-T", "--show", "-M", "NRZ", "-l", "1"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos,
            r.Out.find("Transmit Finite Impulse Response (TxFIR):\n     Pre1   : -4\n     Pre2   : 2\n     Main   : 90\n"
                       "     Post1  : -10\n     Post2  : 1\n     Post3  : -1\n     Amp    : 7\n"))
      << r.Out;
  // Lane 2 was not in the mask; another modulation keeps its own values.
  EXPECT_NE(std::string::npos, Diag(kGen6, {"-T", "--show", "-M", "NRZ", "-l", "2"}).Out.find("Main   : 96\n"));

  // Here the mask is 1, lane 0 only. An --nlcu of 100 is accepted while the validation test has
  // 101 refused, so this also covers the upper limit.
  ASSERT_EQ(0, Diag(kGen6, {"-T", "--set", "-M", "LPOPAM4-112G", "-l", "1", "--pre1", "1", "--pre2", "2", "--pre3",
                            "3", "--main", "4", "--post1", "5", "--post2", "6", "--nlcl", "-100", "--nlcu", "100"})
                   .ExitStatus);
  r = Diag(kGen6, {"-T", "--show", "-M", "LPOPAM4-112G", "-l", "0"}, true);
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const auto fir = nlohmann::json::parse(r.Out)["velmar"]["collections"]["Transmit Finite Impulse Response (TxFIR)"];
  EXPECT_EQ("3", fir["Pre3"]);
  EXPECT_EQ("-100", fir["Nlcl"]);
  EXPECT_EQ("100", fir["Nlcu"]);
  // This modulation takes the Nlcl and Nlcu pair where NRZ takes an amplitude, so Amp must be
  // absent, not merely empty.
  EXPECT_FALSE(fir.contains("Amp"));

  // The set below has to be complete for PAM4-112, including --pre3, or it would be refused by
  // validation with 0C01002F and never reach the failing request.
  Fault("0x00bb");
  r = Diag(kGen6, {"-T", "--set", "-M", "PAM4-112", "-l", "1", "--pre1", "1", "--pre2", "1", "--pre3", "1", "--main",
                   "1", "--post1", "1", "--post2", "1", "--amp", "1"});
  EXPECT_TRUE(Exit(r, "0C010036")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Failed to configure TxFIR settings.")) << All(r);
}

TEST_F(Linkdiag, FdrStartCountersStopClear) {
  // Before a start, both readers of the counters refuse, each with its own status: 0C01003F here
  // and 0C00A003 from the link view.
  E2eResult r = Diag(kGen6, {"-F", "--counters"});
  EXPECT_TRUE(Exit(r, "0C01003F")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Please start the fdrstats to get the counters.")) << All(r);
  r = box.Run({"-i", kGen6, "link", "-c", "--show"});
  EXPECT_TRUE(Exit(r, "0C00A003")) << All(r);

  ASSERT_NE(std::string::npos, Diag(kGen6, {"-F", "--start"}).Out.find("fdrstats started successfully."));
  r = Diag(kGen6, {"-F", "--counters"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  for (const char* line : {"Port mode type: PAM4\nMax speed: 200GB\nport 0: Collecting Data ...\n",
                           "FDR start to collect data timestamp  : 12.345678901 sec\n",
                           "FDR end to collect data timestamp    : 13.345678901 sec\n",
                           })
    EXPECT_NE(std::string::npos, r.Out.find(line)) << line << r.Out;
  // On the first read after the start the accumulated and last columns are equal.
  EXPECT_NE(std::string::npos, r.Out.find(Counter("Number of Corrected codewords:", 1500, 1500))) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find(Counter("Code words err S16:", 0, 0))) << r.Out;
  // Through the sinks: with --json the document stays whole.
  r = Diag(kGen6, {"-F", "--counters"}, true);
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const auto doc = nlohmann::json::parse(r.Out);
  // The second read adds another 1500, giving 3000. An extra counter read inserted before this
  // point would change the expected value.
  EXPECT_EQ("3000", doc["velmar"]["collections"]["fdrstat counters"]["Number of Corrected codewords"]["Accumulated"]);

  // The link views read the same counters.
  r = box.Run({"-i", kGen6, "link", "-c", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Effective Physical BER                 : 15E-255\n")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("Raw Physical Errors Per Lane           : 3,6,9,12\n")) << r.Out;
  // Set only after the link -c view above has been checked, so that view still sees the default
  // value.
  Sim({"set", "adapter0", "table.port.0.fdr_uncorrected=2"});
  r = box.Run({"-i", kGen6, "link", "-s"});
  EXPECT_NE(std::string::npos, r.Out.find("Effective Physical Errors              : 8\n")) << r.Out;

  ASSERT_NE(std::string::npos, Diag(kGen6, {"-F", "--stop"}).Out.find("fdrstats stopped successfully."));
  ASSERT_NE(std::string::npos, Diag(kGen6, {"-F", "--clear"}).Out.find("fdrstats cleared successfully."));
  // A stopped collection can still be read, unlike one never started; after the clear both columns
  // are back at zero.
  r = Diag(kGen6, {"-F", "--counters"});
  EXPECT_NE(std::string::npos, r.Out.find(Counter("Number of Corrected codewords:", 0, 0))) << r.Out;

  Fault("0x0232");
  r = Diag(kGen6, {"-F", "--start"});
  EXPECT_TRUE(Exit(r, "0C01003B")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Unable to start the FDRSTAT.")) << All(r);
}

TEST_F(Linkdiag, FdrCountersNeedAFastPort) {
  // An NRZ port whose fastest speed is 10G, and a port mode that is no valid mode.
  Sim({"set", "adapter0", "opt.301.0.0.0.0.0=8:01:01", "table.port.0.supported_speeds=0x0040",
       "table.port.0.option_flags=0"});
  // FDR was never started in this test, so getting 0C01003E and not 0C01003F shows that the port's
  // speed is checked first.
  E2eResult r = Diag(kGen6, {"-F", "--counters"});
  EXPECT_TRUE(Exit(r, "0C01003E")) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Max speed: 10GB")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Failed to get the fdrstat counters.")) << All(r);
  Sim({"set", "adapter0", "opt.301.0.0.0.0.0=8:16:16"});
  EXPECT_TRUE(Exit(Diag(kGen6, {"-F", "--counters"}), "0C01003E"));
}

// A speed mask of no speed it knows does not stop the counters: the mode and the counters are
// shown, without a maximum speed.
TEST_F(Linkdiag, FdrCountersWithAnUnknownSpeedMask) {
  Sim({"set", "adapter0", "opt.301.0.0.0.0.0=8:01:01", "table.port.0.supported_speeds=0x0001"});
  ASSERT_NE(std::string::npos, Diag(kGen6, {"-F", "--start"}).Out.find("fdrstats started successfully."));
  E2eResult r = Diag(kGen6, {"-F", "--counters"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Port mode type: NRZ\nport 0: Collecting Data ...\n")) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Number of Corrected codewords:")) << All(r);
  EXPECT_EQ(std::string::npos, r.Out.find("Max speed")) << All(r);
}

TEST_F(Linkdiag, DscDumpFile) {
  // Without -a all levels from 0 to 12 are dumped into one file.
  E2eResult r = Diag(kGen6, {"-D", "-l", "0"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const std::vector<std::string> files = WorkFiles();
  // The program picks the file name, so the test learns it from the folder, which must hold
  // nothing else.
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ(".dmp", files[0].substr(files[0].size() - 4));
  EXPECT_NE(std::string::npos, r.Out.find("Generated dscdump file " + files[0] + " successfully")) << r.Out;
  size_t total = 0;
  // Thirteen levels add up to 13 * 600 + 2900 * 78 = 234000 bytes.
  for (size_t l = 0; l <= 12; ++l) total += LevelSize(l);
  const std::string all = box.ReadFile(files[0]);
  EXPECT_EQ(total, all.size());
  // Position 0, not merely found: the file must begin with level 0.
  EXPECT_EQ(0u, all.find("DSC dump port 0 lane 0 level 0\nLN  PPM  SD LCK")) << all.substr(0, 80);
  // Removed so that the folder listing checked further down holds only the named dump.
  std::filesystem::remove(box.Path(files[0]));

  // One level, named; with -V it is shown as well.
  r = Diag(kGen6, {"-D", "-l", "2", "-a", "12", "-f", "l12.dmp", "-V"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // 600 + 2900 * 12 = 35400 bytes, so the file holds that level alone.
  EXPECT_EQ(LevelSize(12), box.ReadFile("l12.dmp").size());
  EXPECT_NE(std::string::npos, r.Out.find("DSC dump port 0 lane 2 level 12\n")) << r.Out.substr(0, 400);
  // -V without --file shows the dump and leaves no file behind.
  r = Diag(kGen6, {"-D", "-l", "1", "-a", "0", "-V"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("DSC dump port 0 lane 1 level 0\n")) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("Generated dscdump file")) << r.Out;
  EXPECT_EQ(std::vector<std::string>{"l12.dmp"}, WorkFiles());

  r = Diag(kGen6, {"-D", "-l", "0", "-f", "x.dmp"}, true);
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("x.dmp", nlohmann::json::parse(r.Out)["velmar"]["collections"]["dscdump"]["Generated dscdump file"]);
}

// A level that fails does not cost the others; a file the run did not make is never deleted.
TEST_F(Linkdiag, DscDumpFailures) {
  Sim({"set", "adapter0", "table.port.0.dsc_fail_level=5"});
  E2eResult r = Diag(kGen6, {"-D", "-l", "0", "-f", "all.dmp"});
  // The run reports failure even though the other twelve levels were saved.
  EXPECT_TRUE(Exit(r, "0C010043")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("The dump of diag level 5 failed")) << All(r);
  size_t kept = 0;
  // Level 5 would hold 15100 bytes, so 234000 - 15100 = 218900 remain; the failed level must not
  // leave a partial piece in the file.
  for (size_t l = 0; l <= 12; ++l) kept += l == 5 ? 0 : LevelSize(l);
  EXPECT_EQ(kept, box.ReadFile("all.dmp").size());

  box.WriteFile("mine.dmp", "the user's own file");
  // The only level asked for fails, so there is nothing to save and the existing file must keep
  // its content.
  r = Diag(kGen6, {"-D", "-l", "0", "-a", "5", "-f", "mine.dmp"});
  EXPECT_TRUE(Exit(r, "0C010043")) << All(r);
  EXPECT_EQ("the user's own file", box.ReadFile("mine.dmp"));
  // A retrieve failing part way through the only level.
  Sim({"set", "adapter0", "table.port.0.dsc_fail_level=13"});
  // Level 13 is beyond the last level, 12, so that setting no longer fails any level; the error
  // now comes from the third retrieve request, after earlier ones succeeded.
  Fault("0x00d9", "3");
  r = Diag(kGen6, {"-D", "-l", "0", "-a", "12", "-f", "mine.dmp"});
  EXPECT_TRUE(Exit(r, "0C010043")) << All(r);
  EXPECT_EQ("the user's own file", box.ReadFile("mine.dmp"));
  // A folder is refused and stays.
  std::filesystem::create_directory(box.Path("folder.dmp"));
  r = Diag(kGen6, {"-D", "-l", "0", "-a", "0", "-f", "folder.dmp"});
  EXPECT_TRUE(Exit(r, "0C010043")) << All(r);
  // The folder is empty, and std::filesystem::remove deletes empty folders, so a clean-up that
  // removed the path without checking would be caught here.
  EXPECT_TRUE(std::filesystem::is_directory(box.Path("folder.dmp")));
}

}  // namespace
