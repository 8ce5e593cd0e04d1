// The module statistics record as the firmware fills it, rendered into display lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tamsel_lib/hal/nic/module/module_diag_stats.h"

namespace {

namespace R = ModuleDiagRecord;

// A full-size record of zeros has no validity flag set, so each test sets only the bytes it is
// about.
std::vector<uint8_t> Record() { return std::vector<uint8_t>(R::SIZE, 0); }
// Stores the low byte first, so 0x2480 becomes 80 24. Both at and at + 1 must lie inside the
// record.
void Put16(std::vector<uint8_t>& r, size_t at, uint16_t v) {
  r[at] = uint8_t(v);
  r[at + 1] = uint8_t(v >> 8);
}

// The length is how much the firmware is said to have filled. It can be smaller than the vector,
// which is how the tests below imitate a short answer.
std::vector<std::string> Lines(const std::vector<uint8_t>& record, uint32_t length = R::SIZE) {
  std::vector<std::string> lines;
  niciModuleDiagStatsLines(record, length, &lines);
  return lines;
}

// Matches a whole line, so indentation and padding count as well as the words.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Repeats the renderer's column layout with the label padded to 28 characters. If that width
// changes there, it has to change here too.
std::string Row(const char* label, const char* value) {
  char buf[128];
  snprintf(buf, sizeof buf, "    %-28s : %s", label, value);
  return buf;
}

TEST(ModuleDiagStats, MeasurementsAreShownOnlyWhenValidAndPresent) {
  // The raw value is a signed count of 1/256 C: 0x2480 is 9344, and 9344 / 256 = 36.50, while
  // 0xFE80 is -384, which gives -1.50. 0xDEAD and 0xBEEF must read as absent even with the valid
  // bit set, and the last case has a good value without the bit.
  const struct {
    uint8_t Valid;
    uint16_t Temperature;
    const char* Shown;
  } kCases[] = {
      {0x1, 0x2480, "36.50 C (1/256 C per LSB)"},
      {0x1, 0xFE80, "-1.50 C (1/256 C per LSB)"},  // below 0 C, not about 255 C
      {0x1, 0xDEAD, "N/A"},
      {0x1, 0xBEEF, "N/A"},
      {0x0, 0x2480, "N/A"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Shown);
    auto r = Record();
    r[R::DATA_VALID] = c.Valid;
    Put16(r, R::TEMPERATURE, c.Temperature);
    auto lines = Lines(r);
    EXPECT_TRUE(Has(lines, Row("Module Temperature", c.Shown)));
    // Bit 0 vouches for the temperature alone and must not bring the voltage into view.
    EXPECT_TRUE(Has(lines, Row("Module Supply Voltage", "N/A")));
  }
  auto r = Record();
  r[R::MODULE_TYPE] = 0xDE;
  r[R::FORMAT] = 7;
  EXPECT_TRUE(Has(Lines(r), Row("Module Type", "N/A")));
  // An unknown format keeps its number in the text, so the reader can still look it up.
  EXPECT_TRUE(Has(Lines(r), Row("SFF Format", "7 (unknown)")));
}

TEST(ModuleDiagStats, NoRecordGivesTheHeadingAlone) {
  auto r = Record();
  r[R::MODULE_TYPE] = 0x18;
  // The module type byte is set, but a length of 0 means that none of the record counts.
  auto lines = Lines(r, 0);
  EXPECT_EQ((std::vector<std::string>{"Optical Module Diagnostic Statistics :", "====================================", "",
                                      ""}),
            lines);
  // Bytes past what the firmware filled read as zeros, whatever the buffer held.
  lines = Lines(r, 1);
  EXPECT_TRUE(Has(lines, Row("Module Type", "0x18 (SFF-8024)")));
  EXPECT_TRUE(Has(lines, Row("Host Lane Count", "0")));
}

TEST(ModuleDiagStats, FlagsAndLaneMasks) {
  auto r = Record();
  r[R::ALARM_FLAGS] = 0x01;              // bit 0: TX power low alarm
  r[R::ALARM_FLAGS + 1] = 0x03;          // bits 8 and 9 are not shown
  r[R::ALARM_FLAGS + 3] = 0x40;          // bit 30: received power low warning
  r[R::TX_BIAS_LANES + 0] = 0x81;        // high alarm on lanes 0 and 7
  r[R::LANE_STATUS + 2] = 0x04;          // Rx loss of signal on lane 2
  r[R::STATUS_CHANGE] = 0x10;            // Rx LOS changed
  auto lines = Lines(r);
  EXPECT_TRUE(Has(lines, "    TX output power below low alarm threshold"));
  EXPECT_TRUE(Has(lines, "    Received optical power below low warning threshold"));
  // Counts the threshold lines apart from temperature, so bits 8 and 9 would show up as extra
  // lines.
  EXPECT_EQ(2, std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
              return l.find(" threshold") != std::string::npos && l.find("Temp") == std::string::npos;
            }));
  EXPECT_TRUE(Has(lines, "    Lane 0 : Tx bias high alarm"));
  EXPECT_TRUE(Has(lines, "    Lane 7 : Tx bias high alarm"));
  EXPECT_TRUE(Has(lines, "    No Rx power alarms or warnings"));
  // Lane status lines pad to 36 characters and not 28, so Row cannot build them.
  char status[96];
  snprintf(status, sizeof status, "    %-36s : Alarm", "Rx loss of signal Lane 2");
  EXPECT_TRUE(Has(lines, status));
  EXPECT_TRUE(Has(lines, Row("Rx LOS", "YES")));
  EXPECT_TRUE(Has(lines, Row("Tx LOS", "no")));
}

TEST(ModuleDiagStats, BerFieldAndFecHistogram) {
  EXPECT_EQ(0.0, niciModuleDiagBer(0, 0));
  // The top five bits are an exponent with a bias of 24 and the other eleven the mantissa. 0xC400
  // gives 24 - 24 = 0 and 1024; 0x6240 gives 12 - 24 = -12 and 576.
  EXPECT_DOUBLE_EQ(0.5, niciModuleDiagBer(0xC4, 0x00));      // 10^0 x 1024 / 2048
  EXPECT_DOUBLE_EQ(1e-12 * 576 / 2048, niciModuleDiagBer(0x62, 0x40));

  auto r = Record();
  r[R::TX_FEC_VALID] = 1;
  // Counter EW0 (bin 1) = 200, EW1 (bin 2) = 100, 48-bit big-endian from byte 4 of the body.
  r[R::TX_FEC_HISTOGRAM + 4 + 6 * 1 + 5] = 200;
  // 4 + 6 * 2 + 5 is the last and so lowest byte of the second counter.
  r[R::TX_FEC_HISTOGRAM + 4 + 6 * 2 + 5] = 100;
  r[R::RX_FEC_TOTALS] = 7;
  auto lines = Lines(r);
  char ew0[128], ew1[128];
  // The largest bin gets 50 marks and the others their share: 100 of 200 gives 25.
  snprintf(ew0, sizeof ew0, "  %-14s %20llu |%s", "EW0", 200ull, std::string(50, '#').c_str());
  snprintf(ew1, sizeof ew1, "  %-14s %20llu |%s", "EW1", 100ull, std::string(25, '#').c_str());
  EXPECT_TRUE(Has(lines, ew0));
  EXPECT_TRUE(Has(lines, ew1));
  // Only the Tx side is marked valid, yet the Rx part appears too, with its bins reported as zero.
  EXPECT_TRUE(Has(lines, "=== FEC Symbol Error Weight -- Rx host side decoder ==="));
  EXPECT_TRUE(Has(lines, "  (all bins zero)"));
  char total[128];
  snprintf(total, sizeof total, "  %-14s %20llu", "Uncorrectable", 7ull);
  EXPECT_TRUE(Has(lines, total));

  // Neither side valid: no histogram section at all.
  r[R::TX_FEC_VALID] = 0;
  lines = Lines(r);
  EXPECT_FALSE(Has(lines, "FEC SEW cumulative totals"));
}

}  // namespace

// "%.3e" of mantissa / 2048 x 10^n by exact decimal arithmetic: mantissa / 2048 is
// mantissa x 48828125 x 10^-11. Empty when the exact value lies on a rounding tie.
std::string ExactScientific(uint32_t mantissa, int n) {
  const std::string d = std::to_string(uint64_t{mantissa} * 48828125u);
  int exp10 = int(d.size()) - 1 + n - 11;
  std::string head = d.substr(0, 4);
  head.resize(4, '0');
  const std::string rest = d.size() > 4 ? d.substr(4) : std::string();
  bool up = false;
  if (!rest.empty() && rest[0] > '5') up = true;
  if (!rest.empty() && rest[0] == '5') {
    if (rest.find_first_not_of('0', 1) == std::string::npos) return std::string();
    up = true;
  }
  uint32_t digits = uint32_t(std::stoul(head)) + (up ? 1 : 0);
  if (digits == 10000) {
    digits = 1000;
    ++exp10;
  }
  char text[32];
  snprintf(text, sizeof text, "%u.%03ue%c%02d", digits / 1000, digits % 1000, exp10 < 0 ? '-' : '+',
           exp10 < 0 ? -exp10 : exp10);
  return text;
}

// Every BER field shows the digits of its exact value, whatever the C library's pow does.
TEST(ModuleDiagStats, BerDigitsAreThoseOfTheExactValue) {
  std::vector<std::string> wrong;
  for (int e = 0; e < 32; ++e)
    for (uint32_t m = 1; m < 2048; ++m) {
      const std::string want = ExactScientific(m, e - 24);
      if (want.empty()) continue;
      char got[32];
      snprintf(got, sizeof got, "%.3e", niciModuleDiagBer(uint8_t(e << 3 | m >> 8), uint8_t(m & 0xFF)));
      if (want != got && wrong.size() < 5) wrong.push_back(std::to_string(m) + "e" + std::to_string(e) + ": " + got +
                                                           " instead of " + want);
    }
  EXPECT_TRUE(wrong.empty()) << wrong[0];
}
