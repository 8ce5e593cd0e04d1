// SFP family decoding from a byte-exact image, its dump forms, calibration and the JSON view.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "unit/module/module_images.h"
#include "unit/module/module_test_support.h"
#include "tamsel_lib/hal/nic/module/module_dump.h"
#include "tamsel_lib/hal/nic/module/module_memory.h"

using module_images::Image;
using module_test::Decode;
using module_test::DecodeImage;
using module_test::HexDumpText;
using module_test::JsonOf;
using module_test::Lines;
using module_test::ValueOf;

TEST(Sff8472Decode, EveryRowOfADiagnosticModule) {
  const std::vector<std::string> expected = {
      "Identifier                                 : 0x03 (SFP or SFP+ or SFP28)",
      "Extended identifier                        : 0x04 (GBIC/SFP defined by 2-wire interface ID)",
      "Connector                                  : 0x07 (LC)",
      "Transceiver codes                          : 0x10 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00",
      "Transceiver type                           : 10G Ethernet: 10G Base-SR",
      "Encoding                                   : 0x06 (64B/66B)",
      "BR, Nominal                                : 10300MBd",
      "BR margin, max                             : 0%",
      "BR margin, min                             : 0%",
      "Rate identifier                            : 0x00 (unspecified)",
      "Length (SMF,km)                            : 0km",
      "Length (SMF)                               : 0m",
      "Length (50um)                              : 80m",
      "Length (62.5um)                            : 30m",
      "Length (Copper)                            : 0m",
      "Length (OM3)                               : 300m",
      "Laser wavelength                           : 850nm",
      "Vendor name                                : ACME OPTICS     ",
      "Vendor OUI                                 : 00:17:6a",
      "Vendor PN                                  : SFP-10G-SR      ",
      "Vendor rev                                 : A   ",
      "Option values                              : 0x00 0x1a",
      "Option                                     : RX_LOS implemented",
      "Option                                     : TX_FAULT implemented",
      "Option                                     : TX_DISABLE implemented",
      "Vendor SN                                  : SN123456        ",
      "Date code                                  : 240115  ",
      "Optical diagnostics support                : Yes",
      "Module temperature                         : -1.50 degrees C / 29.30 degrees F",
      "Module voltage                             : 3.3000 V",
      "Alarm/warning flags implemented            : Yes",
      "Laser bias current                         : 6.000 mA",
      "Laser output power                         : 0.5000 mW / -3.01 dBm",
      "Receiver signal average optical power      : 0.0000 mW / -inf dBm",
      "Laser bias current high alarm               : Off",
      "Laser bias current low alarm                : Off",
      "Laser bias current high warning             : Off",
      "Laser bias current low warning              : Off",
      "Laser output power high alarm               : Off",
      "Laser output power low alarm                : Off",
      "Laser output power high warning             : Off",
      "Laser output power low warning              : Off",
      "Module temperature high alarm               : Off",
      "Module temperature low alarm                : On",
      "Module temperature high warning             : Off",
      "Module temperature low warning              : On",
      "Module voltage high alarm                   : Off",
      "Module voltage low alarm                    : Off",
      "Module voltage high warning                 : Off",
      "Module voltage low warning                  : Off",
      "Laser rx power high alarm                   : Off",
      "Laser rx power low alarm                    : Off",
      "Laser rx power high warning                 : Off",
      "Laser rx power low warning                  : On",
      "Laser bias current high alarm threshold    : 12.000 mA",
      "Laser bias current low alarm threshold     : 1.000 mA",
      "Laser bias current high warning threshold  : 10.000 mA",
      "Laser bias current low warning threshold   : 2.000 mA",
      "Laser output power high alarm threshold    : 1.0000 mW / 0.00 dBm",
      "Laser output power low alarm threshold     : 0.1000 mW / -10.00 dBm",
      "Laser output power high warning threshold  : 0.7943 mW / -1.00 dBm",
      "Laser output power low warning threshold   : 0.1259 mW / -9.00 dBm",
      "Module temperature high alarm threshold    : 85.00 degrees C / 185.00 degrees F",
      "Module temperature low alarm threshold     : -5.00 degrees C / 23.00 degrees F",
      "Module temperature high warning threshold  : 80.00 degrees C / 176.00 degrees F",
      "Module temperature low warning threshold   : 0.00 degrees C / 32.00 degrees F",
      "Module voltage high alarm threshold        : 3.7000 V",
      "Module voltage low alarm threshold         : 2.9000 V",
      "Module voltage high warning threshold      : 3.6000 V",
      "Module voltage low warning threshold       : 3.0000 V",
      "Laser rx power high alarm threshold        : 1.0000 mW / 0.00 dBm",
      "Laser rx power low alarm threshold         : 0.0100 mW / -20.00 dBm",
      "Laser rx power high warning threshold      : 0.7943 mW / -1.00 dBm",
      "Laser rx power low warning threshold       : 0.0000 mW / -inf dBm",
  };
  EXPECT_EQ(expected, Lines(DecodeImage(module_images::Sff8472Image())));
}

// A module that declares no diagnostics must decode without error from its first 256 bytes alone,
// since DecodeImage expects success from both the reader and the decoder.
TEST(Sff8472Decode, ModuleWithoutDiagnosticsReadsNoA2) {
  Image img = module_images::Sff8472Image();
  // Byte 92 declares the kind of diagnostic monitoring. With no bit set, the decoder has no reason
  // to go on to the readings.
  img.Set(92, 0x00);
  img.Bytes.resize(256);  // the dump has no 0xA2 at all
  ModuleRows rows = DecodeImage(img);
  // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
  // decoded.
  ASSERT_FALSE(rows.empty());
  // The support row has to be the last one, which shows that no reading, flag or threshold row
  // follows a "No".
  EXPECT_EQ("Optical diagnostics support", rows.back().Label);
  EXPECT_EQ("No", rows.back().Value);
}

// Bytes 60 and 61 hold the wavelength for optics but compliance codes for cables, and byte 8
// decides which reading applies. The same code 0x04 is unknown for a passive cable and SFF-8431
// limiting for an active one, so each kind needs its own table.
TEST(Sff8472Decode, CableComplianceReplacesTheWavelength) {
  struct Case {
    uint8_t Tech;
    uint8_t Byte60;
    const char* Label;
    const char* Value;
  } cases[] = {
      {0x04, 0x01, "Passive Cu cmplnce.", "0x01 (SFF-8431 appendix E) [SFF-8472 rev10.4 only]"},
      {0x04, 0x04, "Passive Cu cmplnce.", "0x04 (unknown) [SFF-8472 rev10.4 only]"},
      {0x08, 0x04, "Active Cu cmplnce.", "0x04 (SFF-8431 limiting) [SFF-8472 rev10.4 only]"},
      {0x08, 0x00, "Active Cu cmplnce.", "0x00 (unspecified) [SFF-8472 rev10.4 only]"},
  };
  for (const Case& c : cases) {
    Image img = module_images::Sff8472Image();
    img.Set(8, c.Tech);
    // U16 stores the high byte first, so the shift puts the code into byte 60 and clears byte 61.
    // For example 0x04 becomes 0x0400, stored as 04 00.
    img.U16(60, static_cast<uint16_t>(c.Byte60 << 8));
    ModuleRows rows = DecodeImage(img);
    EXPECT_EQ(c.Value, ValueOf(rows, c.Label)) << c.Label;
    // ValueOf returns an empty string when no row has the label, which is how the missing
    // wavelength row shows up here.
    EXPECT_EQ("", ValueOf(rows, "Laser wavelength"));
  }
}

// Externally calibrated modules store raw readings and the constants that convert them.
TEST(Sff8472Decode, ExternalCalibrationAppliesToReadingsAndThresholds) {
  Image img = module_images::Sff8472Image();
  // The 0xA2 area follows the 256 bytes of 0xA0 in the image, so a2 + n is byte n of that area.
  const size_t a2 = 256;
  // 0x58 is 0x40 for diagnostics present, 0x10 for external calibration and 0x08 for average
  // power. Without 0x10 the constants below would not be applied.
  img.Set(92, 0x58);           // external calibration, average rx power
  // The receive power terms are 4-byte floats, and only the upper half is written here: 2.0f is
  // 0x40000000 and 10.0f is 0x41200000.
  img.U16(a2 + 68, 0x4000);    // rx power 1st order term 2.0f
  img.U16(a2 + 72, 0x4120);    // rx power constant term 10.0f
  // Slopes are unsigned fixed point with 8 fraction bits, so 0x0200 is 512 / 256 = 2.0 and 0x0080
  // is 128 / 256 = 0.5.
  img.U16(a2 + 76, 0x0200);    // bias slope 2.0
  img.U16(a2 + 80, 0x0080);    // tx power slope 0.5
  img.U16(a2 + 84, 0x0100);    // temperature slope 1.0
  // Offsets are signed: 0xFD00 is -768, and -768 / 256 gives -3 degrees.
  img.U16(a2 + 86, 0xFD00);    // temperature offset -3 degrees C
  img.U16(a2 + 88, 0x0100);    // voltage slope 1.0
  // Voltage counts in steps of 100 microvolts, so an offset of 100 is 10 mV.
  img.U16(a2 + 90, 100);       // voltage offset 10 mV
  img.U16(a2 + 96, 0x0100);    // 1 degree C raw
  img.U16(a2 + 98, 32900);
  img.U16(a2 + 100, 1500);
  img.U16(a2 + 102, 10000);
  img.U16(a2 + 104, 100);
  ModuleRows rows = DecodeImage(img);
  // The raw 1 degree times slope 1.0 plus the offset of -3 gives -2.00.
  EXPECT_EQ("-2.00 degrees C / 28.40 degrees F", ValueOf(rows, "Module temperature"));
  // 32900 + 100 = 33000 steps of 100 microvolts, which is 3.3 V.
  EXPECT_EQ("3.3000 V", ValueOf(rows, "Module voltage"));
  // 1500 * 2.0 = 3000 steps of 2 microamperes, which is 6 mA.
  EXPECT_EQ("6.000 mA", ValueOf(rows, "Laser bias current"));
  // 10000 * 0.5 = 5000 steps of 0.1 microwatt, which is 0.5 mW.
  EXPECT_EQ("0.5000 mW / -3.01 dBm", ValueOf(rows, "Laser output power"));
  // 2.0 * 100 + 10.0 = 210 steps of 0.1 microwatt, which is 0.0210 mW.
  EXPECT_EQ("0.0210 mW / -16.78 dBm", ValueOf(rows, "Receiver signal average optical power"));
  // Thresholds pass through the same constants as readings: the 85 degrees of the plain image
  // become 85 - 3 = 82, and the 12 mA bias limit below doubles to 24 mA.
  EXPECT_EQ("82.00 degrees C / 179.60 degrees F", ValueOf(rows, "Module temperature high alarm threshold"));
  EXPECT_EQ("24.000 mA", ValueOf(rows, "Laser bias current high alarm threshold"));
}

// A compliance bit or option per row on screen; in JSON one array per repeated label.
TEST(Sff8472Decode, RepeatedLabelsBecomeOneJsonArray) {
  Image img = module_images::Sff8472Image();
  img.Set(6, 0x01);  // 1000BASE-SX as well
  nlohmann::ordered_json info;
  std::string rendered = JsonOf(DecodeImage(img), &info);
  EXPECT_EQ(nlohmann::ordered_json::parse(R"(["10G Ethernet: 10G Base-SR", "Ethernet: 1000BASE-SX"])"),
            info["Transceiver type"]);
  EXPECT_EQ(3u, info["Option"].size());
  // Parsing would fold duplicate keys into one, so only the rendered text can show that the key
  // was written once. The quotes in the needle keep "Option values" from being counted as
  // "Option".
  EXPECT_EQ(1u, module_test::Count(rendered, "\"Transceiver type\""));
  EXPECT_EQ(1u, module_test::Count(rendered, "\"Option\""));
  // Rows with JSON names of their own.
  EXPECT_EQ("10300 MBd", info["Nominal"]);
  // These rows differ from the screen in their value too: the text form is "0%", without the
  // space.
  EXPECT_EQ("0 %", info["Max Margin"]);
  EXPECT_EQ("850nm", info["Laser Wavelength"]);
  EXPECT_EQ("Yes", info["Optical Diagnostics support"]);
  EXPECT_EQ("-1.50 degrees C / 29.30 degrees F", info["Module temperature"]);
  // The screen label must not appear beside the JSON name. contains() is used because operator[]
  // would insert a null entry for a missing key.
  EXPECT_FALSE(info.contains("BR, Nominal"));
}

TEST(Sff8472Decode, HexDumpAndBinaryImageGiveTheSameRows) {
  Image img = module_images::Sff8472Image();
  ModuleRows fromBinary = DecodeImage(img);
  ModulePageMap pages;
  std::string error;
  // The dump text is made from the very bytes decoded above, so any difference in the rows comes
  // from the hex reader.
  ASSERT_EQ(0u, ModuleReadHexDump(HexDumpText(img.Bytes), pages, error)) << error;
  EXPECT_EQ(Lines(fromBinary), Lines(Decode(pages)));
}

// Text fields run to the first NUL; a control byte from the module never reaches the terminal.
TEST(Sff8472Decode, TextFieldsStopAtNulAndHideControlBytes) {
  Image img = module_images::Sff8472Image();
  // The escape byte followed by "[2J" is the terminal sequence that clears the screen. Replacing
  // the escape byte alone with a dot disarms it, and the rest stays as plain text.
  img.Text(20, 16, "AC\x1b[2JME");
  img.Set(40 + 4, 0x00);  // part number "SFP-"
  img.Set(68, 0xC3);      // not ASCII
  ModuleRows rows = DecodeImage(img);
  EXPECT_EQ("AC.[2JME        ", ValueOf(rows, "Vendor name"));
  EXPECT_EQ("SFP-", ValueOf(rows, "Vendor PN"));
  // One bad byte gives one dot, so the field keeps its width of 16.
  EXPECT_EQ(".N123456        ", ValueOf(rows, "Vendor SN"));
}
