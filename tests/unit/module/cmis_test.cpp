// CMIS decoding from a byte-exact image: every row, flat modules, single fields, the command
// data block answers, and a per-page hex dump of the same bytes.
#include <gtest/gtest.h>

#include "unit/module/module_images.h"
#include "unit/module/module_test_support.h"

using module_images::Image;
using module_images::Upper;
using module_test::CountingSource;
using module_test::DecodeImage;
using module_test::Has;
using module_test::Lines;
using module_test::ValueOf;

// Checks how CMIS module memory becomes labelled rows of text. Most tests start from the image
// built by CmisImage, change a few bytes, and pass it through the page map and the decoder before
// comparing rows. The histogram and feature-flag tests skip the image and give hand-built reply
// buffers straight to their decoders. Each test builds its own data, so none depends on the order
// of the others. The first test pins the full output of the unchanged image; later ones check
// single rows or compare two decodings.
TEST(CmisDecode, EveryRowOfAPagedModule) {
  // The values follow from the raw image. Temperature 0xF5C0 is -2624 as a signed number, and
  // -2624 / 256 = -10.25 degrees C. Max power is 48 x 0.25 = 12.00 W, the wavelength 26220 x 0.05
  // = 1311 nm, and tx power 12589 x 0.1 uW = 1.2589 mW. Bias is 3000 x 4 uA = 12.000 mA, with the
  // 4 uA unit announced in page 01h byte 160; lane 3 holds 3100, hence 12.400 mA. A changed byte
  // in CmisImage needs its row changed here.
  const std::vector<std::string> expected = {
      "Identifier                                 : 0x18 (QSFP-DD Double Density 8X Pluggable Transceiver (INF-8628))",
      "Power class                                : 6",
      "Max power                                  : 12.00W",
      "Connector                                  : 0x0c (MPO Parallel Optic)",
      "Cable assembly length                      : 0.00m",
      "Tx CDR bypass control                      : Yes",
      "Rx CDR bypass control                      : No",
      "Tx CDR                                     : Yes",
      "Rx CDR                                     : Yes",
      "Transmitter technology                     : 0x06 (1310 nm EML)",
      "Laser wavelength                           : 1311.000nm",
      "Laser wavelength tolerance                 : 6.500nm",
      "Length (SMF)                               : 2.00km",
      "Length (OM5)                               : 0m",
      "Length (OM4)                               : 0m",
      "Length (OM3 50/125um)                      : 0m",
      "Length (OM2 50/125um)                      : 0m",
      "Vendor name                                : ACME OPTICS     ",
      "Vendor PN                                  : QDD-400G-DR4    ",
      "Vendor rev                                 : 01",
      "Vendor SN                                  : CMS0042         ",
      "Date code                                  : 24031501",
      "Vendor OUI                                 : 00:17:6a",
      "Revision compliance                        : Rev. 5.0",
      "Rx loss of signal                          : [ No, No, No, No, No, No, No, Yes ]",
      "Tx loss of signal                          : None",
      "Rx loss of lock                            : None",
      "Tx fault                                   : None",
      "Module State                               : 0x03 (ModuleReady)",
      "LowPwrAllowRequestHW                       : Off",
      "LowPwrRequestSW                            : On",
      "Module temperature                         : -10.25 degrees C / 13.55 degrees F",
      "Module voltage                             : 3.3100 V",
      "Laser tx bias current (Channel 1)          : 12.000 mA",
      "Laser tx bias current (Channel 2)          : 12.000 mA",
      "Laser tx bias current (Channel 3)          : 12.400 mA",
      "Laser tx bias current (Channel 4)          : 12.000 mA",
      "Laser tx bias current (Channel 5)          : 12.000 mA",
      "Laser tx bias current (Channel 6)          : 12.000 mA",
      "Laser tx bias current (Channel 7)          : 12.000 mA",
      "Laser tx bias current (Channel 8)          : 12.000 mA",
      "Transmit avg optical power (Channel 1)     : 1.2589 mW / 1.00 dBm",
      "Transmit avg optical power (Channel 2)     : 1.2589 mW / 1.00 dBm",
      "Transmit avg optical power (Channel 3)     : 1.2589 mW / 1.00 dBm",
      "Transmit avg optical power (Channel 4)     : 1.2589 mW / 1.00 dBm",
      "Transmit avg optical power (Channel 5)     : 1.2589 mW / 1.00 dBm",
      "Transmit avg optical power (Channel 6)     : 1.2589 mW / 1.00 dBm",
      "Transmit avg optical power (Channel 7)     : 1.2589 mW / 1.00 dBm",
      "Transmit avg optical power (Channel 8)     : 1.2589 mW / 1.00 dBm",
      "Rcvr signal avg optical power (Channel 1)  : 0.7943 mW / -1.00 dBm",
      "Rcvr signal avg optical power (Channel 2)  : 0.7943 mW / -1.00 dBm",
      "Rcvr signal avg optical power (Channel 3)  : 0.7943 mW / -1.00 dBm",
      "Rcvr signal avg optical power (Channel 4)  : 0.7943 mW / -1.00 dBm",
      "Rcvr signal avg optical power (Channel 5)  : 0.7943 mW / -1.00 dBm",
      "Rcvr signal avg optical power (Channel 6)  : 0.7943 mW / -1.00 dBm",
      "Rcvr signal avg optical power (Channel 7)  : 0.7943 mW / -1.00 dBm",
      "Rcvr signal avg optical power (Channel 8)  : 0.0000 mW / -inf dBm",
      "Module temperature high alarm              : Off",
      "Module temperature low alarm               : On",
      "Module temperature high warning            : Off",
      "Module temperature low warning             : On",
      "Module voltage high alarm                  : Off",
      "Module voltage low alarm                   : Off",
      "Module voltage high warning                : Off",
      "Module voltage low warning                 : Off",
      "Laser bias current high alarm   (Chan 1)   : Off",
      "Laser bias current low alarm    (Chan 1)   : Off",
      "Laser bias current high warning (Chan 1)   : Off",
      "Laser bias current low warning  (Chan 1)   : Off",
      "Laser bias current high alarm   (Chan 2)   : On",
      "Laser bias current low alarm    (Chan 2)   : Off",
      "Laser bias current high warning (Chan 2)   : Off",
      "Laser bias current low warning  (Chan 2)   : Off",
      "Laser bias current high alarm   (Chan 3)   : Off",
      "Laser bias current low alarm    (Chan 3)   : Off",
      "Laser bias current high warning (Chan 3)   : Off",
      "Laser bias current low warning  (Chan 3)   : Off",
      "Laser bias current high alarm   (Chan 4)   : Off",
      "Laser bias current low alarm    (Chan 4)   : Off",
      "Laser bias current high warning (Chan 4)   : Off",
      "Laser bias current low warning  (Chan 4)   : Off",
      "Laser bias current high alarm   (Chan 5)   : Off",
      "Laser bias current low alarm    (Chan 5)   : Off",
      "Laser bias current high warning (Chan 5)   : Off",
      "Laser bias current low warning  (Chan 5)   : Off",
      "Laser bias current high alarm   (Chan 6)   : Off",
      "Laser bias current low alarm    (Chan 6)   : Off",
      "Laser bias current high warning (Chan 6)   : Off",
      "Laser bias current low warning  (Chan 6)   : Off",
      "Laser bias current high alarm   (Chan 7)   : Off",
      "Laser bias current low alarm    (Chan 7)   : Off",
      "Laser bias current high warning (Chan 7)   : Off",
      "Laser bias current low warning  (Chan 7)   : Off",
      "Laser bias current high alarm   (Chan 8)   : Off",
      "Laser bias current low alarm    (Chan 8)   : Off",
      "Laser bias current high warning (Chan 8)   : Off",
      "Laser bias current low warning  (Chan 8)   : Off",
      "Laser tx power high alarm   (Channel 1)    : Off",
      "Laser tx power low alarm    (Channel 1)    : Off",
      "Laser tx power high warning (Channel 1)    : On",
      "Laser tx power low warning  (Channel 1)    : Off",
      "Laser tx power high alarm   (Channel 2)    : Off",
      "Laser tx power low alarm    (Channel 2)    : Off",
      "Laser tx power high warning (Channel 2)    : Off",
      "Laser tx power low warning  (Channel 2)    : Off",
      "Laser tx power high alarm   (Channel 3)    : Off",
      "Laser tx power low alarm    (Channel 3)    : Off",
      "Laser tx power high warning (Channel 3)    : Off",
      "Laser tx power low warning  (Channel 3)    : Off",
      "Laser tx power high alarm   (Channel 4)    : Off",
      "Laser tx power low alarm    (Channel 4)    : Off",
      "Laser tx power high warning (Channel 4)    : Off",
      "Laser tx power low warning  (Channel 4)    : Off",
      "Laser tx power high alarm   (Channel 5)    : Off",
      "Laser tx power low alarm    (Channel 5)    : Off",
      "Laser tx power high warning (Channel 5)    : Off",
      "Laser tx power low warning  (Channel 5)    : Off",
      "Laser tx power high alarm   (Channel 6)    : Off",
      "Laser tx power low alarm    (Channel 6)    : Off",
      "Laser tx power high warning (Channel 6)    : Off",
      "Laser tx power low warning  (Channel 6)    : Off",
      "Laser tx power high alarm   (Channel 7)    : Off",
      "Laser tx power low alarm    (Channel 7)    : Off",
      "Laser tx power high warning (Channel 7)    : Off",
      "Laser tx power low warning  (Channel 7)    : Off",
      "Laser tx power high alarm   (Channel 8)    : Off",
      "Laser tx power low alarm    (Channel 8)    : Off",
      "Laser tx power high warning (Channel 8)    : Off",
      "Laser tx power low warning  (Channel 8)    : Off",
      "Laser rx power high alarm   (Channel 1)    : Off",
      "Laser rx power low alarm    (Channel 1)    : Off",
      "Laser rx power high warning (Channel 1)    : Off",
      "Laser rx power low warning  (Channel 1)    : Off",
      "Laser rx power high alarm   (Channel 2)    : Off",
      "Laser rx power low alarm    (Channel 2)    : Off",
      "Laser rx power high warning (Channel 2)    : Off",
      "Laser rx power low warning  (Channel 2)    : Off",
      "Laser rx power high alarm   (Channel 3)    : Off",
      "Laser rx power low alarm    (Channel 3)    : Off",
      "Laser rx power high warning (Channel 3)    : Off",
      "Laser rx power low warning  (Channel 3)    : Off",
      "Laser rx power high alarm   (Channel 4)    : Off",
      "Laser rx power low alarm    (Channel 4)    : Off",
      "Laser rx power high warning (Channel 4)    : Off",
      "Laser rx power low warning  (Channel 4)    : Off",
      "Laser rx power high alarm   (Channel 5)    : Off",
      "Laser rx power low alarm    (Channel 5)    : Off",
      "Laser rx power high warning (Channel 5)    : Off",
      "Laser rx power low warning  (Channel 5)    : Off",
      "Laser rx power high alarm   (Channel 6)    : Off",
      "Laser rx power low alarm    (Channel 6)    : Off",
      "Laser rx power high warning (Channel 6)    : Off",
      "Laser rx power low warning  (Channel 6)    : Off",
      "Laser rx power high alarm   (Channel 7)    : Off",
      "Laser rx power low alarm    (Channel 7)    : Off",
      "Laser rx power high warning (Channel 7)    : Off",
      "Laser rx power low warning  (Channel 7)    : Off",
      "Laser rx power high alarm   (Channel 8)    : Off",
      "Laser rx power low alarm    (Channel 8)    : On",
      "Laser rx power high warning (Channel 8)    : Off",
      "Laser rx power low warning  (Channel 8)    : Off",
      "Laser bias current high alarm threshold    : 30.000 mA",
      "Laser bias current low alarm threshold     : 4.000 mA",
      "Laser bias current high warning threshold  : 26.000 mA",
      "Laser bias current low warning threshold   : 6.000 mA",
      "Laser output power high alarm threshold    : 2.2387 mW / 3.50 dBm",
      "Laser output power low alarm threshold     : 0.1096 mW / -9.60 dBm",
      "Laser output power high warning threshold  : 1.7783 mW / 2.50 dBm",
      "Laser output power low warning threshold   : 0.1380 mW / -8.60 dBm",
      "Module temperature high alarm threshold    : 75.00 degrees C / 167.00 degrees F",
      "Module temperature low alarm threshold     : -5.00 degrees C / 23.00 degrees F",
      "Module temperature high warning threshold  : 70.00 degrees C / 158.00 degrees F",
      "Module temperature low warning threshold   : 0.00 degrees C / 32.00 degrees F",
      "Module voltage high alarm threshold        : 3.6300 V",
      "Module voltage low alarm threshold         : 2.9700 V",
      "Module voltage high warning threshold      : 3.4650 V",
      "Module voltage low warning threshold       : 3.1350 V",
      "Laser rx power high alarm threshold        : 3.4673 mW / 5.40 dBm",
      "Laser rx power low alarm threshold         : 0.0513 mW / -12.90 dBm",
      "Laser rx power high warning threshold      : 1.7378 mW / 2.40 dBm",
      "Laser rx power low warning threshold       : 0.1259 mW / -9.00 dBm",
      "Active firmware version                    : 2.5",
      "Inactive firmware version                  : 2.4",
      "Datapath FW fault                          : 0x00",
      "Module FW fault                            : 0x00",
      "CDB instances                              : 1",
      "CDB background mode                        : Supported",
      "CDB EPL pages                              : 1",
      "CDB Maximum EPL RW length                  : 384",
      "CDB Maximum LPL RW length                  : 128",
      "CDB trigger method                         : Single write",
      "OutputDisableTx8                           : 1",
      "OutputDisableTx7                           : 0",
      "OutputDisableTx6                           : 0",
      "OutputDisableTx5                           : 0",
      "OutputDisableTx4                           : 0",
      "OutputDisableTx3                           : 0",
      "OutputDisableTx2                           : 0",
      "OutputDisableTx1                           : 1",
      "Rx Signal to Noise Ratio (RxSNR)           : 0x1a",
      "Rx Level Transition Parameter (RxLTP)      : 0x3c",
  };
  // Comparing whole vectors makes row order, row count, label padding and the trailing blanks of
  // vendor fields part of the check. A lane flag row reads None when no lane is set, otherwise it
  // lists lanes from 1 up, so rx loss of signal 0x80 puts Yes last. The OutputDisable rows run
  // from lane 8 down, so 0x81 gives 1 in the first and the last of them.
  EXPECT_EQ(expected, Lines(DecodeImage(module_images::CmisImage())));
}

// A flat module is asked for its lower memory and page 00h only.
TEST(CmisDecode, FlatModuleReadsPageZeroOnly) {
  Image img = module_images::CmisImage();
  // Bit 7 of byte 2 marks the memory as flat. The image keeps its other pages with their data, so
  // a row missing below is missing because the decoder did not ask, not because the bytes were
  // absent.
  img.Set(2, 0x80);
  ModulePageMap pages;
  std::string error;
  ASSERT_EQ(0u, ModuleReadBinaryImage(img.Bytes, pages, error)) << error;
  // The source stands between the page map and the decoder and records the page ids requested,
  // which the rows alone could not show.
  CountingSource source(pages);
  ModuleRows rows;
  ASSERT_EQ(0u, ModuleDecode(source, rows));
  // Equality of the two sets fails on an extra page as well as on a missing one. A set drops
  // repeats and order, so reading a page twice would still pass.
  EXPECT_EQ((std::set<ModulePageId>{ModuleLower(), ModuleUpper(0)}), source.Asked);
  // These labels come from different parts of the paged output: advertising, lane monitors,
  // thresholds, command data block, output control and versatile diagnostics. The temperature low
  // alarm is the subtle one: its bit is set in byte 9 of the lower memory, which is read here, and
  // the row must still stay out for a flat module.
  for (const char* absent : {"Tx CDR", "Laser wavelength", "Length (OM5)", "Rx loss of signal",
                             "Laser tx bias current (Channel 1)", "Module temperature low alarm",
                             "Module temperature high alarm threshold", "Inactive firmware version",
                             "CDB instances", "OutputDisableTx1", "Rx Signal to Noise Ratio (RxSNR)"}) {
    EXPECT_FALSE(Has(rows, absent)) << absent;
  }
  // Both rows live wholly in the lower memory, bytes 14-15 for the temperature and 39-40 for the
  // firmware, so they survive without page 01h. They also show that the decoder did not simply
  // give up on the module.
  EXPECT_EQ("-10.25 degrees C / 13.55 degrees F", ValueOf(rows, "Module temperature"));
  EXPECT_EQ("2.5", ValueOf(rows, "Active firmware version"));
}

// Each case overwrites one byte and looks up one row. In the cable length byte the top two bits
// choose a multiplier of 0.1, 1, 10 or 100 and the low six bits are the number: 0x14 is 20 x 0.1 =
// 2.00m, 0x45 is 5 x 1 = 5.00m, 0xFA is 58 x 100 = 5800.00m. 0xFF would be 63 x 100 = 6300 but is
// shown as an open-ended "> 6.3km".
TEST(CmisDecode, SingleFieldRenderings) {
  // Other fields are bits within a byte. The module state sits in bits 3-1, so 0x0E gives 7, which
  // has no name. The revision is two nibbles, so 0x43 gives 4.3. A firmware fault is printed as a
  // bit moved down to 0 or 1, not as the masked byte, which is why 0x06 and 0x02 both lead to
  // 0x01.
  struct Case {
    // Address as the module sees it, 0 to 255: below 128 is lower memory, from 128 up is page 00h.
    // Fields on other pages cannot be reached through this table.
    size_t At;
    uint8_t Value;
    const char* Label;
    const char* Expected;  // "" for a row that is left out
  } cases[] = {
      {202, 0xFF, "Cable assembly length", "> 6.3km"},
      {202, 0x14, "Cable assembly length", "2.00m"},
      {202, 0x45, "Cable assembly length", "5.00m"},
      {202, 0xFA, "Cable assembly length", "5800.00m"},
      {201, 0x0B, "Max power", "2.75W"},
      {212, 0x0A, "Transmitter technology", "0x0a (Copper cable, unequalized)"},
      {212, 0x10, "Transmitter technology", "0x10 (reserved or unknown)"},
      {3, 0x0E, "Module State", "0x07 (reserved or unknown)"},
      {1, 0x43, "Revision compliance", "Rev. 4.3"},
      {8, 0x06, "Datapath FW fault", "0x01"},
      {8, 0x02, "Module FW fault", "0x01"},
  };
  for (const Case& c : cases) {
    // A fresh image for each case keeps an earlier overwrite, such as copper technology in byte
    // 212, from changing the rows that a later case looks at.
    Image img = module_images::CmisImage();
    // Upper expects a byte of 128 or more, hence the split. Page 00h follows the lower memory
    // directly, so Upper(0, 202) = 128 x 1 + 74 = 202, the same number as the module address.
    img.Set(c.At < 128 ? c.At : Upper(0, c.At), c.Value);
    // The cast to int makes a failure message show the byte as a number; a uint8_t would be
    // streamed as a character.
    EXPECT_EQ(c.Expected, ValueOf(DecodeImage(img), c.Label)) << c.Label << " " << int(c.Value);
  }
}

// Background mode is bit 5 of the instances byte; the same bit of the transfer length byte
// belongs to the length.
TEST(CmisDecode, CdbBackgroundModeBit) {
  struct Case {
    uint8_t Instances, RwLength;
    const char* Expected;
  } cases[] = {
      {0x61, 0x0F, "Supported"},
      {0x41, 0x2F, "Not supported"},
  };
  for (const Case& c : cases) {
    Image img = module_images::CmisImage();
    img.Set(Upper(1, 163), c.Instances);
    img.Set(Upper(1, 164), c.RwLength);
    EXPECT_EQ(c.Expected, ValueOf(DecodeImage(img), "CDB background mode")) << int(c.Instances);
  }
}

// A lane monitor the module does not implement gets no rows, rather than zero readings.
TEST(CmisDecode, LaneMonitorRowsFollowTheAdvertisedMonitors) {
  struct Case {
    uint8_t Monitors;  // page 01h byte 160, bias multiplier bits kept
    bool Bias, TxPower, RxPower;
  } cases[] = {
      {0x0F, true, true, true},
      {0x0E, false, true, true},
      {0x0D, true, false, true},
      {0x0B, true, true, false},
      {0x08, false, false, false},
  };
  for (const Case& c : cases) {
    Image img = module_images::CmisImage();
    img.Set(Upper(1, 160), c.Monitors);
    const ModuleRows rows = DecodeImage(img);
    for (const char* lane : {"(Channel 1)", "(Channel 8)"}) {
      EXPECT_EQ(c.Bias, Has(rows, std::string("Laser tx bias current ") + lane)) << int(c.Monitors);
      EXPECT_EQ(c.TxPower, Has(rows, std::string("Transmit avg optical power ") + lane)) << int(c.Monitors);
      EXPECT_EQ(c.RxPower, Has(rows, std::string("Rcvr signal avg optical power ") + lane) ||
                               Has(rows, std::string("Receiver signal OMA ") + lane))
          << int(c.Monitors);
    }
  }
}

// The technology byte decides which rows appear. The image still holds 26220 as the wavelength on
// page 01h, so the missing wavelength row proves a choice made by technology and not a lack of
// data.
TEST(CmisDecode, CopperCableShowsAttenuationNotWavelength) {
  Image img = module_images::CmisImage();
  img.Set(Upper(0, 212), 0x0B);
  // Four different values, so that a swapped or shifted byte changes the result. They go to bytes
  // 204 to 207, and the first and last are looked up: 204 gives 5GHz, 207 gives 25.8GHz, in whole
  // dB without scaling.
  const uint8_t attenuation[] = {4, 6, 9, 15};
  for (size_t i = 0; i < 4; ++i) img.Set(Upper(0, 204 + i), attenuation[i]);
  ModuleRows rows = DecodeImage(img);
  EXPECT_EQ("4db", ValueOf(rows, "Attenuation at 5GHz"));
  EXPECT_EQ("15db", ValueOf(rows, "Attenuation at 25.8GHz"));
  EXPECT_FALSE(Has(rows, "Laser wavelength"));
}

// The two special version pairs are treated differently: 0 and 0 means no version and drops the
// row, while 0xFF and 0xFF keeps the row with the text Invalid. The active pair is in the lower
// memory at 39 and 40, the inactive pair at the start of page 01h.
TEST(CmisDecode, FirmwareVersionsZeroAndErased) {
  Image img = module_images::CmisImage();
  img.Set(39, 0);
  img.Set(40, 0);
  img.Set(Upper(1, 128), 0xFF);
  img.Set(Upper(1, 129), 0xFF);
  ModuleRows rows = DecodeImage(img);
  EXPECT_FALSE(Has(rows, "Active firmware version"));
  EXPECT_EQ("Invalid", ValueOf(rows, "Inactive firmware version"));
}

// Only the "Length (SMF)" row is screen-only.
TEST(CmisDecode, JsonLeavesOutScreenOnlyRows) {
  nlohmann::ordered_json info;
  // The JSON is built from the same decoded rows as the screen text, so a difference between the
  // two outputs comes from how a row is marked, not from a second decoding.
  module_test::JsonOf(DecodeImage(module_images::CmisImage()), &info);
  // Absence has to be tested with contains. On a non-const object, operator[] inserts a null for a
  // missing key, so the lookups below would report a lost row as a mismatch with null instead of
  // throwing.
  EXPECT_FALSE(info.contains("Length (SMF)"));
  EXPECT_EQ("0m", info["Length (OM5)"]);
  EXPECT_EQ("-10.25 degrees C / 13.55 degrees F", info["Module temperature"]);
  EXPECT_EQ("0x1a", info["Rx Signal to Noise Ratio (RxSNR)"]);
}

TEST(CmisCdb, ThermalHistogramReply) {
  // The reply starts as all zeros and the bytes set below show the layout: numbers are stored high
  // byte first, the total at offset 4 and the buckets from offset 8, four bytes each. The last
  // bucket has index 10, so it begins at 8 + 40 = 48 and holds 0x0110 = 272.
  std::vector<uint8_t> reply(CMIS_CDB_HISTOGRAM_LENGTH, 0);
  reply[1] = 12;                   // hours to the next write
  reply[4 + 2] = 0x01;             // 256 s in total
  reply[8 + 3] = 40;               // below -5
  reply[8 + 4 * 10 + 2] = 0x01;    // above 85: 256 + 16
  reply[8 + 4 * 10 + 3] = 0x10;
  ModuleRows rows;
  ASSERT_TRUE(ModuleDecodeThermalHistogram(reply, rows));
  std::vector<std::string> lines = Lines(rows);
  // One row for the hours, one for the total and eleven buckets make 13. This must be an ASSERT,
  // since lines[12] would read past the end of a shorter vector.
  ASSERT_EQ(13u, lines.size());
  EXPECT_EQ("NHoursToNextWrite                          : 12 hrs", lines[0]);
  // The total is printed as read and is not checked against the buckets, which add up to 40 + 272
  // = 312 here while the total says 256.
  EXPECT_EQ("TotalSeconds                               : 256 s", lines[1]);
  EXPECT_EQ("Seconds Below -5 degC                      : 40 s", lines[2]);
  // The outward bracket means the upper bound is excluded, so 5 degrees belongs to the next
  // bucket. An empty bucket still gets its row, with 0 s.
  EXPECT_EQ("Seconds [-5,  5[ degC                      : 0 s", lines[3]);
  EXPECT_EQ("Seconds Above 85 degC                      : 272 s", lines[12]);
  nlohmann::ordered_json info;
  module_test::JsonOf(rows, &info);
  // JSON keys differ from the screen labels: they carry a "Thermal Histogram" prefix and shorten
  // "degC" to "C". Code reading the JSON depends on these exact strings.
  EXPECT_EQ("12 hrs", info["Thermal Histogram NHoursToNextWrite"]);
  EXPECT_EQ("0 s", info["Thermal Histogram Seconds [-5, 5[ C"]);
  EXPECT_EQ("272 s", info["Thermal Histogram Seconds Above 85C"]);

  // One byte short of the full length is enough to be refused, and then no row may be added. A new
  // row list is needed because the first one already holds 13 rows.
  reply.pop_back();
  ModuleRows none;
  EXPECT_FALSE(ModuleDecodeThermalHistogram(reply, none));
  EXPECT_TRUE(none.empty());
}

TEST(CmisCdb, HistogramSupportFlag) {
  std::vector<uint8_t> reply(CMIS_CDB_FEATURES_LENGTH, 0);
  EXPECT_FALSE(ModuleCdbHistogramSupported(reply));
  // 154 is the byte's address within the module page, while the reply begins at
  // CMIS_CDB_FEATURES_OFFSET, so the subtraction turns the address into an index.
  reply[154 - CMIS_CDB_FEATURES_OFFSET] = 0x01;
  EXPECT_TRUE(ModuleCdbHistogramSupported(reply));
  // The flag is still set in the full buffer, yet a reply cut to 20 bytes must count as no
  // support. A short answer is therefore false, not an error.
  EXPECT_FALSE(ModuleCdbHistogramSupported(std::span<const uint8_t>(reply).first(20)));
}

// The same module as a hex dump with a header per page decodes to the same rows.
TEST(CmisDecode, PerPageHexDumpMatchesTheBinaryImage) {
  Image img = module_images::CmisImage();
  std::string text;
  // The image has 48 upper pages but the text carries eight. Equal rows at the end therefore also
  // require that the pages left out add nothing. Page 2Fh is included although it is all zeros in
  // the image.
  for (uint8_t page : {0x00, 0x01, 0x02, 0x10, 0x11, 0x20, 0x24, 0x2F}) {
    niciAppendf(&text, "I2C address: 0x50\nPage: 0x%02x\nOffset\t\tValues\n------\t\t------\n", page);
    for (size_t line = 0; line < 16; ++line) {
      // Offsets in the text are module addresses within one 256-byte window, so they restart for
      // each page: an upper page runs from 0x0080 to 0x00f0, whatever its place in the image.
      size_t at = line * 16;
      if (page != 0 && at < 128) continue;  // the lower memory once, with page 00h
      niciAppendf(&text, "0x%04zx:\t\t", at);
      for (size_t i = 0; i < 16; ++i) {
        size_t offset = at + i;
        // Translates the window address back to a place in the image. For page 11h and offset 154
        // that is 128 x 18 + 26 = 2330, the first tx power byte.
        niciAppendf(&text, "%02x ", img.Bytes[offset < 128 ? offset : Upper(page, offset)]);
      }
      text += "\n";
    }
  }
  ModulePageMap pages;
  std::string error;
  ASSERT_EQ(0u, ModuleReadHexDump(text, pages, error)) << error;
  // This proves that both input forms agree, not that the values are right; the full row list in
  // EveryRowOfAPagedModule covers that.
  EXPECT_EQ(Lines(DecodeImage(img)), Lines(module_test::Decode(pages)));
}
