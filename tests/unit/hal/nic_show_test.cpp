// Decoding for the show command: the health report's verdict, temperatures, the handshake rows,
// the crash time, the NVM measurement and the backup power structure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tamsel_lib/hal/nic/info/nic_show.h"

namespace {

// Every check the report holds fails the verdict; the runtime-copy row is information only.
TEST(HealthReport, HealthyOnlyWhenEveryCheckPassed) {
  const struct {
    uint32_t Word;
    bool SecondRuntimes;
    bool Healthy;
    const char* FailedRow;  // null: none
  } cases[] = {
      {0x0, true, true, nullptr},
      {0x40, true, true, nullptr},  // SRT kept as the second runtime image
      {0x2, false, false, "SBI Mismatch Check"},
      {0x1000, true, false, "FRU Configuration"},  // one failed check out of the full set
      {0x80000000, true, false, "Image Fastbooted Check"},
      {0x4000, true, false, "CRT2 Mismatch Check"},
      {0x200, false, false, "Directory Header Mismatch Check"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Word);
    const NicHealthReport r = niciHealthReport(c.Word, c.SecondRuntimes);
    EXPECT_EQ(c.Healthy, r.Healthy);
    int failed = 0;
    for (const auto& row : r.Rows)
      if (row.Failed) {
        ++failed;
        EXPECT_STREQ(c.FailedRow, row.Label);
        EXPECT_FALSE(row.Warnings.empty() && std::string(row.Label) != "Image Fastbooted Check");
      } else {
        EXPECT_TRUE(row.Warnings.empty()) << row.Label;
      }
    EXPECT_EQ(c.FailedRow ? 1 : 0, failed);
  }
}

// CRT2/SRT2 bits count only where the firmware has those images.
TEST(HealthReport, SecondRuntimeRowsOnlyWhenSupported) {
  const NicHealthReport without = niciHealthReport(0x4000 | 0x20000, false);
  EXPECT_TRUE(without.Healthy);
  for (const auto& row : without.Rows) EXPECT_EQ(nullptr, std::strstr(row.Label, "2 "));
  const NicHealthReport with = niciHealthReport(0, true);
  EXPECT_EQ(without.Rows.size() + 4, with.Rows.size());
}

TEST(ShowDecode, TemperaturesTakeFlagsAndTheExtendedBytes) {
  uint8_t r[24] = {};
  r[8] = 50, r[9] = 45, r[10] = 30, r[11] = 0x2, r[12] = 100, r[13] = 20, r[14] = 64;
  NicTemperatures t;
  niciDecodeTemperatures(r, sizeof r, &t);
  EXPECT_TRUE(t.HasDevice && t.HasModule);
  EXPECT_FALSE(t.HasPhy);
  EXPECT_EQ(50, t.Device);
  EXPECT_EQ(30, t.Module);
  r[11] = 0x10;
  niciDecodeTemperatures(r, sizeof r, &t);
  EXPECT_EQ(36, t.Device);
  EXPECT_EQ(-44, t.Phy);
  EXPECT_EQ(0, t.Module);
  niciDecodeTemperatures(r, 16, &t);  // short: nothing reported
  EXPECT_FALSE(t.HasDevice || t.HasPhy || t.HasModule);
}

TEST(ShowDecode, MinimumPackageVersionFollowsTheActiveName) {
  const struct {
    const char* Active;
    uint16_t Min[4];
    const char* Expected;
  } cases[] = {
      {"1.2.3", {1, 2, 3, 4}, "1.2.3004"},
      {"230.0.155.0", {1, 2, 3, 4}, "1.2.3.4"},
      {"230.0.155.0", {0, 0, 0, 0}, "N/A"},
  };
  for (const auto& c : cases) {
    uint8_t r[192] = {};
    std::memcpy(r + 80, c.Active, std::strlen(c.Active));
    for (int i = 0; i < 4; ++i) r[176 + 2 * i] = static_cast<uint8_t>(c.Min[i]);
    r[12] = 230, r[13] = 1, r[14] = 2, r[15] = 3;
    std::memcpy(r + 32, "fwname", 6);
    NicHandshakeView v;
    niciDecodeHandshake(r, sizeof r, &v);
    EXPECT_EQ(c.Expected, v.MinimumPackage) << c.Active;
    EXPECT_EQ("230.1.2.3", v.FirmwareVersion);
    EXPECT_EQ("fwname", v.FirmwareName);
    EXPECT_EQ(c.Active, v.ActivePackage);
  }
}

TEST(ShowDecode, CrashTimeIsADateOrTheRawNumber) {
  EXPECT_EQ("", niciCrashTimeText(0));
  EXPECT_EQ("1970-01-01 00:00:01 UTC", niciCrashTimeText(1));
  EXPECT_EQ("2026-01-02 03:04:05 UTC", niciCrashTimeText(1767323045));
  // Past the calendar's last second: the number as sent, never a wrapped date.
  EXPECT_EQ("18446744073709551615", niciCrashTimeText(UINT64_MAX));
}

// The hash kind sets the heading and the number of bytes shown; an unknown kind reads as SHA256.
TEST(ShowDecode, MeasurementHashLengthFollowsItsKind) {
  const struct {
    uint8_t Kind;
    const char* Heading;
    size_t HexChars;
  } cases[] = {{0, "NVM Configuration HMAC SHA256", 64},
               {1, "NVM Configuration HMAC SHA384", 96},
               {2, "NVM Configuration HMAC SHA512", 128},
               {9, "NVM Configuration HMAC SHA256", 64}};
  for (const auto& c : cases) {
    uint8_t r[88] = {};
    r[8] = 1, r[9] = 1, r[10] = c.Kind;
    for (size_t i = 0; i < 64; ++i) r[16 + i] = uint8_t(0xA0 + i);
    NicNvmMeasurement m;
    niciDecodeNvmMeasurement(r, sizeof r, &m);
    EXPECT_TRUE(m.Valid && m.Live);
    EXPECT_EQ(c.Heading, m.Heading);
    EXPECT_EQ(c.HexChars, m.Hash.size());
    EXPECT_EQ("a0a1a2", m.Hash.substr(0, 6));
  }
  NicNvmMeasurement m;
  niciDecodeNvmMeasurement(nullptr, 0, &m);
  EXPECT_FALSE(m.Valid);
  EXPECT_TRUE(m.Hash.empty());
}

TEST(ShowDecode, BackupPowerNeedsItsOwnStructure) {
  uint8_t t[64] = {};
  t[0] = 500 & 0xFF, t[1] = 500 >> 8;
  t[16] = 1, t[20] = 0x50, t[21] = 0x46, t[24] = 94, t[28] = 2, t[29] = 1, t[32] = 0xB0, t[33] = 0x04;
  NicBackupPower p;
  ASSERT_EQ(0u, niciDecodeBackupPower(t, sizeof t, &p));
  EXPECT_EQ(1u, p.InfoVersion);
  EXPECT_EQ(18000u, p.LoadMw);
  EXPECT_EQ(94u, p.BackupTimeMs);
  EXPECT_EQ(2u, p.PlatformCount);
  EXPECT_EQ(1200u, p.ChargeTimeMs);
  EXPECT_NE(0u, niciDecodeBackupPower(t, 40, &p)) << "short";
  t[0] = 400 & 0xFF, t[1] = 400 >> 8;
  EXPECT_NE(0u, niciDecodeBackupPower(t, sizeof t, &p)) << "another structure";
}

}  // namespace
