// End-to-end tests of the cable command against the default simulated host, whose cages hold
// one module of each kind: -i 1 a QSFP-DD CMIS module (adapter0 port 0), -i 2 an empty cage
// (adapter0 port 1), -i 3 a QSFP28 (adapter1 port 0), -i 9 an SFP+ with diagnostics (adapter3
// port 0, a chip without module statistics or sideband pins).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "sim/sim_modules.h"

namespace {

const std::string kCmis = "1", kEmpty = "2", kQsfp28 = "3", kSfp = "9";

class Cable : public E2eDefaultHostTest {
 protected:
  E2eResult Cab(const std::string& device, std::vector<std::string> words) const {
    words.insert(words.begin(), {"-i", device, "cable"});
    return box.Run(words);
  }
  // The hex bytes of a raw dump, in order.
  static std::string DumpBytes(const std::string& out) {
    std::string bytes;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      size_t tab = line.find(":\t\t");
      if (line.compare(0, 2, "0x") == 0 && tab != std::string::npos) bytes += line.substr(tab + 3);
    }
    return bytes;
  }
};

TEST_F(Cable, ValidationRefusesBeforeTouchingTheModule) {
  const struct {
    std::vector<std::string> Words;
    const char* Message;
  } kCases[] = {
      {{"--module_info"}, "cable command has invalid syntax."},
      {{"-m", "--show", "--lane", "1"}, "cable command has invalid syntax."},
      {{"-s", "--show", "-p", "1"}, "cable command has invalid syntax."},
      {{"-s"}, "cable command has invalid syntax."},
      {{"-r", "-i", "80"}, "Invalid I2C address. The value less than 0x7f is expected."},
      {{"-r", "-o", "65536"}, "Invalid offset value. The valid range is from 0 to 65535."},
      {{"-r", "-p", "65536"}, "Invalid page number. The valid range is from 0 to 65535."},
      // The request carries the bank in one byte: 256 cannot reach the module.
      {{"-r", "-p", "16", "-b", "256"}, "Invalid bank number. The valid range is from 0 to 255."},
      {{"-w", "-p", "0", "-o", "0", "-b", "1", "-v", "1"}, "-b|--bank_number is not supported."},
      {{"-w", "-p", "0", "-o", "0", "-i", "50", "-v", "1"}, "-i|--i2c_address is not supported."},
      {{"-w", "-p", "0", "-o", "0"}, "cable command has invalid syntax."},
      {{"-M", "--lane", "0"}, "Invalid parameter --lane value. The valid range is from 1 to 255."},
      {{"-M", "-t", "5"}, "The supported values are from 1 to 4."},
      {{"-M", "--lane", "3"}, "Invalid loopback type. Please provide the valid loopback type."},
      {{"-P", "2"}, "Invalid power value. The valid values are 0 and 1."},
      {{"-T", "2"}, "Invalid module tx_disable value. The valid values are 0 and 1."},
      // Beside another operation the pin values are checked all the same.
      {{"-r", "-p", "0", "-o", "0", "-T", "128"}, "Invalid module tx_disable value. The valid values are 0 and 1."},
      {{"-m", "--show", "-T", "128"}, "Invalid module tx_disable value. The valid values are 0 and 1."},
      {{"-w", "-p", "0", "-o", "14", "-v", "f6", "-P", "5"}, "Invalid power value. The valid values are 0 and 1."},
      {{"--insert"}, "cable command has invalid syntax."},
  };
  ASSERT_EQ(0, box.RunSim({"log", "on"}).ExitStatus);
  for (const auto& c : kCases) {
    std::string words;
    for (const auto& w : c.Words) words += w + " ";
    SCOPED_TRACE(words);
    E2eResult r = Cab(kCmis, c.Words);
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
  }
  EXPECT_EQ(std::string::npos, RequestLog().find("type=0x002c")) << "a module read was sent";
}

// Rows are matched as substrings with their exact padding. Vendor fields are 16 characters wide,
// so "VPD-400G-SR8" is followed by four spaces, and a decoder that trimmed them would fail here.
TEST_F(Cable, EachCageIsIdentifiedOrRefused) {
  const struct {
    // A reference member is enough because it binds to the namespace-level constants, which
    // outlive the table. A string literal in its place would bind it to a temporary.
    const std::string& Device;
    std::vector<const char*> Rows;
  } kCages[] = {
      {kCmis,
       {"Identifier                                 : 0x18 (QSFP-DD",
        "Vendor PN                                  : VPD-400G-SR8    ",
        "Laser tx bias current (Channel 8)          : 7.350 mA",
        "Rx Signal to Noise Ratio (RxSNR)           : 0x15",
        "Seconds [35, 45[ degC                      : 172800 s"}},
      {kQsfp28,
       {"Identifier                                 : 0x11 (QSFP28",
        "Vendor SN                                  : VQ26070000017   ",
        "Laser bias current high alarm threshold    : 15.000 mA"}},
      {kSfp,
       {"Identifier                                 : 0x03 (SFP",
        "Vendor PN                                  : VPX-10G-SR-85   ",
        "Module temperature                         : 36.75 degrees C",
        "Laser rx power low alarm threshold         : 0.0398 mW / -14.00 dBm"}},
  };
  E2eResult r;
  for (const auto& cage : kCages) {
    r = Cab(cage.Device, {"-m", "--show"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    for (const char* row : cage.Rows) EXPECT_NE(std::string::npos, r.Out.find(row)) << row << "\n" << r.Out;
  }
  // A flat CMIS module (lower byte 2 bit 7) has its upper page 00h only: none of the rows of the
  // other pages, no command exchange.
  std::string flat(256, '\0');
  // The identifier is stored in both halves, at byte 0 of the lower memory and at the start of
  // upper page 00h.
  flat[0] = flat[128] = 0x18;
  flat[2] = char(0x80);
  // The name is exactly 16 characters long, so the replacement fills bytes 129 to 144 and the
  // image stays 256 bytes. A shorter name would shrink the string and shift what follows.
  flat.replace(129, 16, "VELDRA PHOTONICS");
  box.WriteFile("flat.bin", flat);
  ASSERT_EQ(0, box.RunSim({"module", "adapter0", "0", "--load", box.Path("flat.bin")}).ExitStatus);
  r = Cab(kCmis, {"-m", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Vendor name                                : VELDRA PHOTONICS")) << r.Out;
  // These labels stand for rows taken from pages beyond 00h. Finding one would mean the flat bit
  // was ignored and bytes the module does not have were decoded.
  for (const char* absent : {"Tx CDR", "Laser tx bias current", "OutputDisableTx1", "CDB instances", "TotalSeconds"})
    EXPECT_EQ(std::string::npos, r.Out.find(absent)) << absent << "\n" << r.Out;

  // The first element spells out its type because bare nested braces give the compiler nothing to
  // deduce the list's element type from.
  for (const auto& words : {std::vector<std::string>{"-m", "--show"}, {"-r"}, {"-M", "-t", "1"}}) {
    r = Cab(kEmpty, words);
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find("Transceiver module not inserted")) << All(r);
  }
  // A write to an empty cage says what failed.
  r = Cab(kEmpty, {"-w", "-p", "0", "-o", "0", "-v", "1"});
  EXPECT_NE(std::string::npos, All(r).find("Failed to write into module eeprom.")) << All(r);
}

TEST_F(Cable, JsonDocumentsStayWhole) {
  E2eResult r = box.Run({"-j", "-i", kCmis, "cable", "-m", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto doc = Document(r);
  const auto& info = doc["velmar"]["collections"]["module_info"];
  EXPECT_EQ(0u, std::string(info["Identifier"]).find("0x18 (QSFP-DD")) << r.Out;
  EXPECT_EQ("VPD-400G-SR8    ", info["Vendor PN"]) << r.Out;
  EXPECT_EQ("270000 s", info["Thermal Histogram TotalSeconds"]) << r.Out;

  r = box.Run({"-j", "-i", kCmis, "cable", "-r", "-p", "1", "-l", "18"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  doc = Document(r);
  const auto& rows = doc["velmar"]["collections"]["module_eeprom"];
  EXPECT_EQ("03 02 00 00 00 00 23 19 00 00 42 68 07 d0 60 00", rows["0x0080"]) << r.Out;
  EXPECT_EQ("00 00", rows["0x0090"]) << r.Out;

  r = box.Run({"-j", "-i", kCmis, "cable", "-s", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  doc = Document(r);
  EXPECT_EQ("Optical Module Diagnostic Statistics :", doc["velmar"]["collections"]["module_diag_stats"]["content"][0]);
}

TEST_F(Cable, RawReadDefaultsAndWindows) {
  // Page 0 from offset 0, 128 bytes; the CMIS identifier first.
  E2eResult r = Cab(kCmis, {"-r"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // Matching the heading together with the first row pins the tabs and the row format that
  // DumpBytes and EthtoolHex rely on.
  EXPECT_NE(std::string::npos, r.Out.find("Offset\t\tValues\n------\t\t------\n0x0000:\t\t18 50 00 07 ")) << r.Out;
  // Offset 0x0070 is 112, the last row of a dump covering bytes 0 to 127. For the upper half, 128
  // to 255, the last row is 0x00f0.
  EXPECT_NE(std::string::npos, r.Out.find("\n0x0070:\t\t"));
  EXPECT_EQ(128u * 3, DumpBytes(r.Out).size());

  // Another page starts at 128; a length above 128 dumps 128 bytes.
  r = Cab(kCmis, {"-r", "-p", "1", "-l", "300"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(0u, DumpBytes(r.Out).find("03 02 "));  // inactive firmware 3.2 at 01h:128
  EXPECT_NE(std::string::npos, r.Out.find("\n0x0080:\t\t"));
  EXPECT_NE(std::string::npos, r.Out.find("\n0x00f0:\t\t"));
  EXPECT_EQ(128u * 3, DumpBytes(r.Out).size());

  // An SFP's page 1 lives at 0xA2 (its 0xA0 memory has no page 1).
  r = Cab(kSfp, {"-r", "-p", "1"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);

  // Banks need the firmware's bank selection; this module has bank 0 only.
  r = Cab(kQsfp28, {"-r", "-p", "16", "-b", "1"});
  EXPECT_NE(std::string::npos, All(r).find("Firmware not capable for bank selection.")) << All(r);
  r = Cab(kCmis, {"-r", "-p", "16", "-b", "1"});
  EXPECT_NE(std::string::npos, All(r).find("Failed to read the module eeprom information.")) << All(r);

  // A page the module does not have fails as the module does.
  r = Cab(kCmis, {"-r", "-p", "5"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Failed to read the module eeprom information.")) << All(r);
}

TEST_F(Cable, AReadOrWritePastThePageEndIsRefusedBeforeAnyRequest) {
  ASSERT_EQ(0, box.RunSim({"log", "on"}).ExitStatus);
  E2eResult r = Cab(kCmis, {"-r", "-p", "1", "-o", "200", "-l", "128"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("runs past the end of the 256-byte page")) << All(r);
  r = Cab(kCmis, {"-w", "-p", "19", "-o", "250", "-v", "1,2,3,4,5,6,7"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("nothing was written")) << All(r);
  const std::string log = RequestLog();
  EXPECT_EQ(std::string::npos, log.find("type=0x002c")) << log;
  EXPECT_EQ(std::string::npos, log.find("type=0x002b")) << log;
}

TEST_F(Cable, WriteThenReadBack) {
  // Values may be separated by commas or given as separate words, and the 0x prefix is optional.
  // The four values here land in bytes 200 to 203.
  E2eResult r = Cab(kCmis, {"-w", "-p", "19", "-o", "200", "-v", "1,2,3", "0x4"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Module eeprom write succeeded."));
  r = Cab(kCmis, {"-r", "-p", "19", "-o", "200", "-l", "4"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("01 02 03 04 ", DumpBytes(r.Out));

  // Values are hexadecimal, so "100" is 256 and does not fit a byte. The long case has 64 values
  // in one word and a 65th in the next, which shows that the limit counts across words. From
  // offset 128 those 65 bytes would end at 193, so it is the count and not the page end that
  // refuses them.
  const struct {
    std::vector<std::string> Words;
    const char* Message;
  } kRefused[] = {
      {{"-w", "-p", "19", "-o", "128", "-v", "1,1G"}, "Invalid input value. Please provide the valid value."},
      {{"-w", "-p", "19", "-o", "128", "-v", "1,,2"}, "Invalid input value. Please provide the valid value."},
      {{"-w", "-p", "19", "-o", "128", "-v", "100"}, "Invalid input value. Please provide the valid value."},
      {{"-w", "-p", "19", "-o", "128", "-v",
        "0,1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,0,1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,0,1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,0,1,2,3,4,5,"
        "6,7,8,9,a,b,c,d,e,f", "0"},
       "Invalid value. Only 64 bytes are supported."},
      // The identification page is read-only.
      {{"-w", "-p", "0", "-o", "129", "-v", "41"}, "Failed to write into module eeprom."},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.Message);
    r = Cab(kCmis, c.Words);
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
  }
  // Reads the start of the vendor name to show that the refused write changed nothing. Had 41 been
  // stored at byte 129, the first byte would be 41 instead of 56.
  r = Cab(kCmis, {"-r", "-p", "0", "-o", "129", "-l", "6"});
  EXPECT_EQ("56 45 4c 44 52 41 ", DumpBytes(r.Out)) << "VELDRA";
}

TEST_F(Cable, LoopbacksOfACmisModule) {
  // The --lane value is written as a bit mask, not as a lane number. The 3 reads back as 03,
  // meaning lanes 1 and 2; lane number 3 turned into a bit would read back as 04. Bytes 181 to
  // 183, read along with it, stay zero.
  E2eResult r = Cab(kCmis, {"-M", "-t", "1", "--lane", "3"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("\"Media Side OutPut\" loopback enabled successfully."));
  r = Cab(kCmis, {"-r", "-p", "19", "-o", "180", "-l", "4"});
  EXPECT_EQ("03 00 00 00 ", DumpBytes(r.Out));

  r = Cab(kCmis, {"-M", "-t", "4"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("\"Host Side InPut\" loopback enabled successfully."));

  // Here the module supports loopbacks but lacks this type, so the message names the type. The
  // QSFP28 below has no loopback support, and its message refers to the module as a whole.
  r = Cab(kCmis, {"-M", "-t", "3"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("\"Host Side OutPut\" loopback is not supported.")) << All(r);

  r = Cab(kQsfp28, {"-M", "-t", "1"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("loopback operation is not supported on this module.")) << All(r);

  // The fault hits the first module write (0x002b) after it is added. It has to come after the
  // loopbacks above that are expected to succeed, since one of them would otherwise use it up.
  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0x002b", "when=nth", "n=1", "action=fw_error",
                           "error_code=0x2"}).ExitStatus);
  r = Cab(kCmis, {"-M", "-t", "2"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Module loopback operation failed.")) << All(r);
}

TEST_F(Cable, PowerAndTransmitterPins) {
  E2eResult r = Cab(kCmis, {"-P", "0"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Module powered down successfully."));
  r = Cab(kCmis, {"-r", "-o", "3", "-l", "1"});
  EXPECT_EQ("03 ", DumpBytes(r.Out)) << "ModuleLowPwr";
  r = Cab(kCmis, {"-P", "1"});
  EXPECT_NE(std::string::npos, r.Out.find("Module powered up successfully.")) << All(r);

  r = Cab(kCmis, {"-T", "0"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Module transmitter disabled successfully."));
  r = Cab(kCmis, {"-r", "-p", "16", "-o", "130", "-l", "1"});
  EXPECT_EQ("ff ", DumpBytes(r.Out));
  r = Cab(kQsfp28, {"-T", "1"});
  EXPECT_NE(std::string::npos, r.Out.find("Module transmitter enabled successfully.")) << All(r);

  // No transmitter pin on the controller (option 319 of port 0 reads 255): nothing is sent.
  ASSERT_EQ(0, box.RunSim({"set", "adapter0", "opt.319.1.0.0.0.0=8:ff:ff"}).ExitStatus);
  ASSERT_EQ(0, box.RunSim({"log", "on"}).ExitStatus);
  r = Cab(kCmis, {"-T", "0"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Configuring module transmitter is not supported on this controller."))
      << All(r);
  EXPECT_EQ(std::string::npos, RequestLog().find("type=0x00d6"));

  // A board whose pins are not wired says so and fails instead of reporting success.
  ASSERT_EQ(0, box.RunSim({"set", "adapter1", "table.port.0.sideband_caps=0"}).ExitStatus);
  r = Cab(kQsfp28, {"-P", "0"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("not supported on this adapter")) << All(r);

  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0x00d6", "when=every", "action=fw_error",
                           "error_code=0x1"}).ExitStatus);
  r = Cab(kCmis, {"-P", "0"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Failed to power down the module.")) << All(r);
}

TEST_F(Cable, DiagnosticStatistics) {
  E2eResult r = Cab(kCmis, {"-s", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // Pieces of the record from the heading to the FEC totals are checked separately, so a failure
  // names the missing one. The temperature checks the scaling: at 1/256 C per LSB, 41.50 C is a
  // raw value of 10624.
  for (const char* line : {"Optical Module Diagnostic Statistics :\n====================================\n\n",
                           "    Module Type                  : 0x18 (SFF-8024)",
                           "    SFF Format                   : 1 (CMIS 4.0)",
                           "    Module Temperature           : 41.50 C (1/256 C per LSB)",
                           "    Power State                  : power-on (4)",
                           "    Received optical power below low warning threshold",
                           "    Lane 1 : Rx power low warning", "    No Tx bias alarms or warnings",
                           "=== FEC Symbol Error Weight -- Tx media side decoder ===", "  (all bins zero)",
                           "FEC SEW cumulative totals"})
    EXPECT_NE(std::string::npos, r.Out.find(line)) << line << "\n" << r.Out;

  r = Cab(kSfp, {"-s", "--show"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Optical module diagnostic statistics are not supported by the firmware."))
      << All(r);

  // An empty cage has no record: the heading alone.
  r = Cab(kEmpty, {"-s", "--show"});
  // Having no record counts as success, unlike the SFP's adapter above, where the firmware does
  // not support the statistics and the command fails.
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(std::string::npos, r.Out.find("Module Identity")) << r.Out;
}

TEST_F(Cable, FailedModuleReadsSayWhatFailed) {
  // Failing just the first read is enough: the command must report it and exit with an error, even
  // though later reads would succeed.
  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0x002c", "when=nth", "n=1", "action=fw_error",
                           "error_code=0x1"}).ExitStatus);
  E2eResult r = Cab(kCmis, {"-m", "--show"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Failed to get the module information.")) << All(r);
}

// The 1-based place among the module reads of `cable -m --show` of the 64-byte read of one
// piece of module memory (I2C address, page, offset), from the request log of a clean run.
int ModuleReadIndex(const E2eSandbox& box, const std::string& device, int address, int page, int offset) {
  EXPECT_EQ(0, box.RunSim({"log", "clear"}).ExitStatus);
  EXPECT_EQ(0, box.RunSim({"log", "on"}).ExitStatus);
  EXPECT_EQ(0, box.Run({"-i", device, "cable", "-m", "--show"}).ExitStatus);
  const std::string log = box.RunSim({"log", "show"}).Out;
  EXPECT_EQ(0, box.RunSim({"log", "off"}).ExitStatus);
  std::istringstream in(log);
  int index = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.find("type=0x002c") == std::string::npos) continue;
    ++index;
    std::string hex;
    for (char c : line.substr(line.find("req=") + 4))
      if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
    auto byte = [&](size_t at) { return at * 2 + 2 <= hex.size() ? std::stoi(hex.substr(at * 2, 2), nullptr, 16) : -1; };
    if (byte(26) == address && (byte(28) | byte(29) << 8) == page && (byte(30) | byte(31) << 8) == offset &&
        byte(32) == 64)
      return index;
  }
  ADD_FAILURE() << "no read of 0x" << std::hex << address << " page " << page << " offset " << offset << "\n" << log;
  return 0;
}

// A read of module memory that fails leaves zeros or drops the rows of its page, and says so; the
// identity unreadable fails the command, whatever else could be shown.
TEST_F(Cable, AnUnreadablePageIsNamedAndTheRestIsShown) {
  struct Piece {
    int Address, Page, Offset;
  };
  const struct {
    const std::string& Device;
    std::vector<Piece> Failing;
    const char* Message;
    bool Fails;
    const char* StillShown;
  } kCases[] = {
      {kCmis, {{0xA0, 0, 128}}, "Could not read module memory page 00h; the bytes that could not be read show as zeros.",
       true, "Identifier                                 : 0x18 (QSFP-DD"},
      {kCmis, {{0xA0, 1, 128}, {0xA0, 1, 192}}, "Could not read module memory page 01h; its rows are left out.", false,
       "Vendor PN                                  : VPD-400G-SR8    "},
      {kCmis, {{0xA0, 0x11, 128}, {0xA0, 0x11, 192}}, "Could not read module memory page 11h; its rows are left out.",
       false, "Vendor PN                                  : VPD-400G-SR8    "},
      {kSfp, {{0xA0, 0, 64}}, "Could not read module memory 0xA0 bytes 0-127; the bytes that could not be read show as "
       "zeros.", true, "Vendor name"},
      {kSfp, {{0xA2, 0, 0}, {0xA2, 0, 64}}, "Could not read module memory 0xA2 bytes 0-127; its rows are left out.",
       false, "Vendor name"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Message);
    std::vector<int> places;
    for (const Piece& p : c.Failing) places.push_back(ModuleReadIndex(box, c.Device, p.Address, p.Page, p.Offset));
    for (int n : places)
      ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=*", "request=0x002c", "when=nth", "n=" + std::to_string(n),
                               "action=fw_error", "error_code=0x1"}).ExitStatus);
    E2eResult r = Cab(c.Device, {"-m", "--show"});
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_NE(std::string::npos, r.Out.find(c.StillShown)) << All(r);
    EXPECT_EQ(c.Fails, r.ExitStatus != 0) << All(r);
    EXPECT_EQ(c.Fails, All(r).find("Failed to get the module information.") != std::string::npos) << All(r);
    ASSERT_EQ(0, box.RunSim({"fault", "clear"}).ExitStatus);
  }
}

}  // namespace

namespace {

// The module of a simulated cage as a Linux module dump in hex: rows of 16 bytes over the linear
// image (SFP: 0xA0 then 0xA2; others: the lower memory, then upper pages 00h up to the last).
std::string EthtoolHex(sim::SimModuleType type, int lastPage) {
  sim::SimAdapter a;
  a.Ports().Set(0, sim::PORT_MODULE_STATUS, 0);
  sim::InstallModule(a, 0, type, 7);
  std::vector<uint8_t> image;
  // Appends one memory area and leaves the image the same length whether or not the module has it.
  // An absent page becomes zeros, because skipping it would move later pages to wrong offsets.
  auto add = [&](uint8_t address, int page) {
    const std::vector<uint8_t>* area = sim::ModuleArea(a, 0, address, 0, page);
    // When there is no area both ends are image.end(), an empty range, and the next line supplies
    // the zeros.
    image.insert(image.end(), area ? area->begin() : image.end(), area ? area->end() : image.end());
    if (!area) image.resize(image.size() + sim::MODULE_AREA, 0);
  };
  if (type == sim::SimModuleType::Sfp10gSr) {
    // The comma operator puts both calls in the loop body, giving the order A0h lower, A0h upper,
    // A2h lower, A2h upper. lastPage is not used for this type.
    for (uint8_t address : {0xA0, 0xA2}) add(address, sim::MODULE_LOWER), add(address, 0);
  } else {
    add(0xA0, sim::MODULE_LOWER);
    // The last page is included: 3 gives the lower memory plus four upper pages, and 0x2F gives it
    // plus 48.
    for (int page = 0; page <= lastPage; ++page) add(0xA0, page);
  }
  // There is no newline after the heading because the first cell of each row begins with one.
  std::string text = "Offset\t\tValues\n------\t\t------";
  char cell[32];
  for (size_t i = 0; i < image.size(); ++i) {
    // The longest cell is a row start such as "\n0x0010:\t\t18 ", 13 characters, which fits the
    // buffer with room for longer offsets.
    if (i % 16 == 0) snprintf(cell, sizeof cell, "\n0x%04zx:\t\t%02x ", i, image[i]);
    else snprintf(cell, sizeof cell, "%02x ", image[i]);
    text += cell;
  }
  return text + "\n";
}

// The rows a run printed, without the thermal histogram (only a module answers that command).
std::vector<std::string> Rows(const std::string& out) {
  // Keeps whole lines in printed order, so comparing two results covers labels, values and
  // sequence. Headings and blank lines lack " : " and drop out.
  std::vector<std::string> rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (line.find(" : ") != std::string::npos && line.find("Seconds") == std::string::npos &&
        line.find("NHoursToNextWrite") == std::string::npos)
      rows.push_back(line);
  return rows;
}

// Each module type takes one dump through two paths: decoded directly from the file, and loaded
// into a cage and read back through the adapter. The decoded rows must be identical, which catches
// an offline decoder that maps pages differently from the online one.
TEST_F(Cable, AnOfflineDumpDecodesLikeTheSameBytesInAPort) {
  // Adapter and Port name the cage for the simulator, and Device is the number the tool uses for
  // that same cage. The three must be changed together, or the online run would read another
  // module.
  const struct {
    const char* Name;
    sim::SimModuleType Type;
    int LastPage;
    const char* Adapter;
    const char* Port;
    const char* Device;
    const char* Vendor;
  } kCases[] = {
      {"SFP", sim::SimModuleType::Sfp10gSr, 0, "adapter3", "1", "10", "VPX-10G-SR-85"},
      {"QSFP28", sim::SimModuleType::Qsfp28Sr4, 3, "adapter1", "1", "4", "VPQ-100G-SR4"},
      {"CMIS", sim::SimModuleType::QsfpDd400gSr8, 0x2F, "adapter0", "1", "2", "VPD-400G-SR8"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    box.WriteFile("dump.txt", EthtoolHex(c.Type, c.LastPage));
    // No -i is given, since decoding a file needs no adapter.
    E2eResult offline = box.Run({"cable", "--module_info", "--show", "--from-file", "dump.txt"});
    ASSERT_EQ(0, offline.ExitStatus) << All(offline);
    ASSERT_EQ(0, box.RunSim({"module", c.Adapter, c.Port, "--load", box.Path("dump.txt")}).ExitStatus);
    E2eResult online = Cab(c.Device, {"--module_info", "--show"});
    ASSERT_EQ(0, online.ExitStatus) << All(online);
    // The vendor name and the minimum of more than ten rows keep the final comparison from passing
    // on two outputs that are equally empty.
    EXPECT_NE(std::string::npos, offline.Out.find(c.Vendor)) << offline.Out;
    EXPECT_GT(Rows(offline.Out).size(), 10u);
    EXPECT_EQ(Rows(offline.Out), Rows(online.Out));
  }
  // The second byte has one hex digit, so the text looks like a dump row but is not a valid one.
  box.WriteFile("bad.txt", "0x0000:\t\t18 5\n");
  E2eResult r = box.Run({"cable", "--module_info", "--show", "--from-file", "bad.txt"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("is not a module dump")) << All(r);
  r = box.Run({"cable", "--module_info", "--show", "--from-file", "missing.txt"});
  EXPECT_NE(0, r.ExitStatus);
}

}  // namespace
