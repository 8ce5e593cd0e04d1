// QSFP family decoding from a byte-exact image: every row, flat modules, copper cables.
#include <gtest/gtest.h>

#include "unit/module/module_images.h"
#include "unit/module/module_test_support.h"

using module_images::Image;
using module_images::Upper;
using module_test::DecodeImage;
using module_test::Has;
using module_test::Lines;
using module_test::ValueOf;

using module_test::CountingSource;

// Checks the decoding of QSFP modules, whose memory is a lower half plus upper pages picked by
// number. Each test takes a fresh image, patches bytes to describe another kind of module, and
// decodes it into rows that are compared in full, by label or as JSON. Upper(page, byte) gives the
// place of an upper page byte in the image, while low offsets such as 2 and 22 address the lower
// half directly. One test puts a CountingSource between the pages and the decoder, so that it can
// check which pages were asked for as well as what was printed.
TEST(Sff8636Decode, EveryRowOfAPagedModule) {
  // The four channels hold partly different values, so a mixed-up channel index shows: bias is
  // 6.600 mA only on channel 2, and receive power differs on all four. As with SFP modules, the
  // flags are taken from the image and not worked out from the readings. Channel 2 has its bias
  // high alarm On at 6.600 mA although the threshold is 15.000 mA, and the temperature low warning
  // is On at 26.50 degrees with a threshold of 0.00. Changing a reading in the image therefore
  // leaves the flag rows as they are.
  const std::vector<std::string> expected = {
      "Identifier                                 : 0x11 (QSFP28 or later)",
      "Extended identifier                        : 0x8c",
      "Extended identifier description            : 2.5W max. Power consumption",
      "Extended identifier description            : CDR present in TX, CDR present in RX",
      "Extended identifier description            : High Power Class (> 3.5 W) not enabled",
      "Power set                                  : Off",
      "Power override                             : Off",
      "Connector                                  : 0x0c (MPO Parallel Optic)",
      "Transceiver codes                          : 0x80 0x00 0x00 0x00 0x00 0x00 0x00 0x00",
      "Transceiver type                           : Extended: 100GBASE-SR4 or 25GBASE-SR",
      "Encoding                                   : 0x05 (64B/66B)",
      "BR, Nominal                                : 25750Mbps",
      "Rate Identifier                            : 0x00",
      "Length (SMF,km)                            : 0km",
      "Length (OM3 50um)                          : 70m",
      "Length (OM2 50um)                          : 0m",
      "Length (OM1 62.5um)                        : 0m",
      "Length (Copper or Active cable)            : 0m",
      "Transmitter technology                     : 0x00 (850 nm VCSEL)",
      "Laser wavelength                           : 850.000nm",
      "Laser wavelength tolerance                 : 10.000nm",
      "Vendor name                                : ACME OPTICS     ",
      "Vendor OUI                                 : 00:17:6a",
      "Vendor PN                                  : QSFP-100G-SR4   ",
      "Vendor rev                                 : B0",
      "Vendor SN                                  : QSN0001         ",
      "Date code                                  : 231201AB",
      "Revision Compliance                        : SFF-8636 Rev 2.5/2.6/2.7",
      "Rx loss of signal                          : [ Yes, No, No, No ]",
      "Tx loss of signal                          : [ No, Yes, No, No ]",
      "Rx loss of lock                            : None",
      "Tx fault                                   : None",
      "Module temperature                         : 26.50 degrees C / 79.70 degrees F",
      "Module voltage                             : 3.2500 V",
      "Alarm/warning flags implemented            : Yes",
      "Laser tx bias current (Channel 1)          : 6.500 mA",
      "Laser tx bias current (Channel 2)          : 6.600 mA",
      "Laser tx bias current (Channel 3)          : 6.500 mA",
      "Laser tx bias current (Channel 4)          : 6.500 mA",
      "Transmit avg optical power (Channel 1)     : 0.7943 mW / -1.00 dBm",
      "Transmit avg optical power (Channel 2)     : 0.7943 mW / -1.00 dBm",
      "Transmit avg optical power (Channel 3)     : 0.7943 mW / -1.00 dBm",
      "Transmit avg optical power (Channel 4)     : 0.7943 mW / -1.00 dBm",
      "Rcvr signal avg optical power (Channel 1)  : 0.0000 mW / -inf dBm",
      "Rcvr signal avg optical power (Channel 2)  : 0.6310 mW / -2.00 dBm",
      "Rcvr signal avg optical power (Channel 3)  : 0.5012 mW / -3.00 dBm",
      "Rcvr signal avg optical power (Channel 4)  : 0.3981 mW / -4.00 dBm",
      "Laser bias current high alarm   (Chan 1)    : Off",
      "Laser bias current low alarm    (Chan 1)    : Off",
      "Laser bias current high warning (Chan 1)    : Off",
      "Laser bias current low warning  (Chan 1)    : Off",
      "Laser bias current high alarm   (Chan 2)    : On",
      "Laser bias current low alarm    (Chan 2)    : Off",
      "Laser bias current high warning (Chan 2)    : Off",
      "Laser bias current low warning  (Chan 2)    : Off",
      "Laser bias current high alarm   (Chan 3)    : Off",
      "Laser bias current low alarm    (Chan 3)    : Off",
      "Laser bias current high warning (Chan 3)    : Off",
      "Laser bias current low warning  (Chan 3)    : Off",
      "Laser bias current high alarm   (Chan 4)    : Off",
      "Laser bias current low alarm    (Chan 4)    : Off",
      "Laser bias current high warning (Chan 4)    : Off",
      "Laser bias current low warning  (Chan 4)    : Off",
      "Laser tx power high alarm   (Channel 1)     : Off",
      "Laser tx power low alarm    (Channel 1)     : Off",
      "Laser tx power high warning (Channel 1)     : On",
      "Laser tx power low warning  (Channel 1)     : Off",
      "Laser tx power high alarm   (Channel 2)     : Off",
      "Laser tx power low alarm    (Channel 2)     : Off",
      "Laser tx power high warning (Channel 2)     : Off",
      "Laser tx power low warning  (Channel 2)     : Off",
      "Laser tx power high alarm   (Channel 3)     : Off",
      "Laser tx power low alarm    (Channel 3)     : Off",
      "Laser tx power high warning (Channel 3)     : Off",
      "Laser tx power low warning  (Channel 3)     : Off",
      "Laser tx power high alarm   (Channel 4)     : Off",
      "Laser tx power low alarm    (Channel 4)     : Off",
      "Laser tx power high warning (Channel 4)     : Off",
      "Laser tx power low warning  (Channel 4)     : Off",
      "Module temperature high alarm               : Off",
      "Module temperature low alarm                : Off",
      "Module temperature high warning             : Off",
      "Module temperature low warning              : On",
      "Module voltage high alarm                   : Off",
      "Module voltage low alarm                    : Off",
      "Module voltage high warning                 : Off",
      "Module voltage low warning                  : Off",
      "Laser rx power high alarm   (Channel 1)     : Off",
      "Laser rx power low alarm    (Channel 1)     : On",
      "Laser rx power high warning (Channel 1)     : Off",
      "Laser rx power low warning  (Channel 1)     : Off",
      "Laser rx power high alarm   (Channel 2)     : Off",
      "Laser rx power low alarm    (Channel 2)     : Off",
      "Laser rx power high warning (Channel 2)     : Off",
      "Laser rx power low warning  (Channel 2)     : Off",
      "Laser rx power high alarm   (Channel 3)     : Off",
      "Laser rx power low alarm    (Channel 3)     : Off",
      "Laser rx power high warning (Channel 3)     : Off",
      "Laser rx power low warning  (Channel 3)     : Off",
      "Laser rx power high alarm   (Channel 4)     : Off",
      "Laser rx power low alarm    (Channel 4)     : Off",
      "Laser rx power high warning (Channel 4)     : Off",
      "Laser rx power low warning  (Channel 4)     : On",
      "Laser bias current high alarm threshold    : 15.000 mA",
      "Laser bias current low alarm threshold     : 2.000 mA",
      "Laser bias current high warning threshold  : 13.000 mA",
      "Laser bias current low warning threshold   : 3.000 mA",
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
  };
  // Every label, its padding and the row order must match exactly. Other tests here look rows up
  // by these same labels, so a changed label has to be changed there as well.
  EXPECT_EQ(expected, Lines(DecodeImage(module_images::Sff8636Image())));
}

// Flat memory is the module's own bit (byte 2 bit 2): page 03h is never asked for and no
// threshold rows of zeros appear; everything from the lower memory and page 00h still shows.
TEST(Sff8636Decode, FlatModuleReadsNoThresholdPage) {
  Image img = module_images::Sff8636Image();
  // This replaces the whole byte, leaving the flat memory bit as the only one set. The image keeps
  // its bytes for page 03h, so missing threshold rows can only result from the decoder obeying the
  // bit, not from missing data.
  img.Set(2, 0x04);
  ModulePageMap pages;
  std::string error;
  // The steps of DecodeImage are written out here because the decoder must read through the
  // counting source, and that helper passes its own page map straight to the decoder.
  ASSERT_EQ(0u, ModuleReadBinaryImage(img.Bytes, pages, error)) << error;
  // The source keeps a reference to the page map, so the map has to outlive it.
  CountingSource source(pages);
  ModuleRows rows;
  ASSERT_EQ(0u, ModuleDecode(source, rows));
  // CountingSource notes a page before it forwards the read, so even a request that failed would
  // be counted here.
  EXPECT_EQ(0u, source.Asked.count(ModuleUpper(3)));
  // Has is used rather than ValueOf because it tells a missing row from a row with an empty value.
  EXPECT_FALSE(Has(rows, "Module temperature high alarm threshold"));
  // The label is matched character by character, including the run of spaces that lines up "high
  // alarm" with "high warning" on screen.
  EXPECT_EQ("On", ValueOf(rows, "Laser bias current high alarm   (Chan 2)"));
  EXPECT_EQ("0.6310 mW / -2.00 dBm", ValueOf(rows, "Rcvr signal avg optical power (Channel 2)"));
}

// A temperature word of zero is taken as a module that gives no monitor data. The temperature and
// voltage rows still appear, but the flag, channel and threshold rows that follow them in the full
// listing do not.
TEST(Sff8636Decode, ZeroTemperatureEndsTheMonitorRows) {
  Image img = module_images::Sff8636Image();
  // Bytes 22 and 23 of the lower half hold the temperature, and both must be zero. The voltage and
  // the channel readings stay in the image, so it is this word alone that ends the listing.
  img.U16(22, 0);
  ModuleRows rows = DecodeImage(img);
  // Guards the call to back() below, which is undefined on an empty vector.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ("Module voltage", rows.back().Label);
  // Zero is still printed as a normal reading: 0 * 1.8 + 32 = 32 degrees F.
  EXPECT_EQ("0.00 degrees C / 32.00 degrees F", ValueOf(rows, "Module temperature"));
}

// The transmitter technology decides what bytes 186 to 189 mean. For a laser they are the
// wavelength and its tolerance, for a copper cable they are four attenuation figures, so the
// decoder must pick one reading and leave out the rows of the other.
TEST(Sff8636Decode, CopperCableShowsAttenuationAndPlainRate) {
  Image img = module_images::Sff8636Image();
  // The technology code sits in the upper four bits of byte 147, and 0xA selects unequalized
  // copper cable.
  img.Set(Upper(0, 147), 0xA0);
  // The nominal rate counts in units of 100 Mbps, so 103 gives 10300Mbps. The value 255 is
  // reserved by SFF-8636 to say that the rate is found in another byte with a coarser unit, and
  // 103 stays clear of that case.
  img.Set(Upper(0, 140), 103);
  const uint8_t attenuation[] = {3, 5, 7, 12};
  // Each byte is one attenuation in dB, in order of rising frequency. Read as a laser wavelength,
  // the first two would form 0x0305 = 773 in steps of 1/20 nm, a meaningless 38.65nm.
  for (size_t i = 0; i < 4; ++i) img.Set(Upper(0, 186 + i), attenuation[i]);
  ModuleRows rows = DecodeImage(img);
  EXPECT_EQ("0xa0 (Copper cable, unequalized)", ValueOf(rows, "Transmitter technology"));
  EXPECT_EQ("3db", ValueOf(rows, "Attenuation at 2.5GHz"));
  // The first and the last of the four bytes are checked, and as all four values differ, a shifted
  // offset would show up in either row.
  EXPECT_EQ("12db", ValueOf(rows, "Attenuation at 12.9GHz"));
  // The unpatched image does give a wavelength row, so its absence here is due to the copper code.
  EXPECT_FALSE(Has(rows, "Laser wavelength"));
  EXPECT_EQ("10300Mbps", ValueOf(rows, "BR, Nominal"));
}

// The three extended identifier lines share a screen label but carry JSON keys of their own.
TEST(Sff8636Decode, ExtendedIdentifierLinesHaveTheirOwnJsonKeys) {
  nlohmann::ordered_json info;
  // Only the parsed object is needed, so the rendered text that JsonOf returns is dropped.
  module_test::JsonOf(DecodeImage(module_images::Sff8636Image()), &info);
  // The first two lines come from the identifier byte 0x8c, in binary 10001100. The top two bits,
  // 10, stand for 2.5 W, and bits 3 and 2 report a CDR in TX and in RX.
  EXPECT_EQ("2.5W max. Power consumption", info["Extended Power identifier description"]);
  EXPECT_EQ("CDR present in TX, CDR present in RX", info["Extended CDR identifier description"]);
  EXPECT_EQ("High Power Class (> 3.5 W) not enabled", info["Extended High Power identifier description"]);
  // Rows that share a JSON name are merged into one array, so if the screen label were used as the
  // key, the three texts could be told apart only by position. The lookups above cannot disturb
  // this check, since operator[] adds a missing key only under the name it was given.
  EXPECT_FALSE(info.contains("Extended identifier description"));
}
