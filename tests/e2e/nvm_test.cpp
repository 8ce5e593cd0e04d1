// End-to-end tests of the nvm command's store operations against a fresh simulated host.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "sim/nvm_image.h"
#include "unit/hal/nvm_fixtures.h"

namespace {

class NvmCommand : public E2eDefaultHostTest {
 protected:
  std::string FlashPath() const { return box.SimDir + "/adapter0.nvm"; }
  // The whole flash: the file holds it up to its last data, the rest reads erased.
  std::vector<uint8_t> Flash() const {
    std::ifstream f(FlashPath(), std::ios::binary);
    std::vector<uint8_t> nvm(std::istreambuf_iterator<char>(f), {});
    std::ifstream state(box.SimDir + "/adapter0.state");
    for (std::string line; std::getline(state, line);)
      if (line.rfind("nvram_size=", 0) == 0) nvm.resize(std::max<size_t>(nvm.size(), std::stoul(line.substr(11), nullptr, 0)), 0xFF);
    return nvm;
  }
  void SetFlash(const std::vector<uint8_t>& bytes) const {
    std::ofstream(FlashPath(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  sim::NvmEntry Entry(uint16_t type) const {
    std::vector<uint8_t> nvm = Flash();
    uint32_t index = 0;
    sim::NvmEntry e;
    EXPECT_EQ(sim::NvmResult::Ok, sim::NvmFindItem(nvm, type, 0, 0, index));
    sim::NvmGetEntry(nvm, index, e);
    return e;
  }
};

TEST_F(NvmCommand, ListAsTextAndJson) {
  E2eResult r = box.Run({"-i", "1", "nvm", "--list"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Device Interface Name: "));
  EXPECT_NE(std::string::npos, r.Out.find("item type                   ord.ext    data/length  attr version"));
  EXPECT_NE(std::string::npos, r.Out.find("   6 FRU                      0.0       128/256     0000"));

  r = box.Run({"-j", "-i", "1", "nvm", "--list"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto doc = Document(r);
  const auto& item0 = doc["velmar"]["collections"]["nvmlist"]["Adapter 1"]["item 0"];
  EXPECT_EQ("pkgLog", item0["type"]);
  EXPECT_EQ("Package Installation Log", item0["description"]);
  EXPECT_EQ(0u, std::string(item0["version"]).find("230.0.155.0"));
}

TEST_F(NvmCommand, VerifyReportsAnItemCorruptedInTheFlash) {
  sim::NvmEntry fru = Entry(81);
  std::vector<uint8_t> nvm = Flash();
  // XOR with 0x20 flips exactly one bit whatever the byte held, so the data is sure to differ
  // while the checksum stored in the directory stays as it was.
  nvm[fru.Offset + 55] ^= 0x20;
  SetFlash(nvm);
  E2eResult r = box.Run({"-i", "1", "nvm", "--verify"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Verification of NVM item #6 (FRU:0.0) error: NIC_INVALID_CHECKSUM")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Nvm verify command failed."));
  EXPECT_NE(std::string::npos, All(r).find("EXIT CODE : 0C003000"));
  // The same item cannot be saved to a file.
  r = box.Run({"-i", "1", "nvm", "--dir_read", "-f", "fru.bin", "-t", "FRU"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Nvm --read failed."));
  // A stream that cannot be opened shows that the refused read left no file behind.
  EXPECT_FALSE(std::ifstream(box.Path("fru.bin")).good());
}

// A failed directory read exits with the firmware's translated status, not one with the raw error
// code folded into it.
TEST_F(NvmCommand, FailedDirectoryReadGivesTheTranslatedStatus) {
  // The line is appended so that any faults already in the file are kept. It makes each 0xfffa
  // request to adapter0 fail with error 3, and the stream closes at the end of the statement,
  // before the command starts.
  std::ofstream(box.SimDir + "/faults.state", std::ios::app)
      << "adapter=adapter0 request=0xfffa when=every n=1 action=fw_error error_code=0x3 seen=0\n";
  E2eResult r = box.Run({"-i", "1", "nvm", "--verify"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("EXIT CODE : 0C000003")) << All(r);
}

TEST_F(NvmCommand, ItemToFileAndBack) {
  // The type is given in lower case here and in capitals further down; both must name the same
  // item, and the message prints it as FRU.
  E2eResult r = box.Run({"-i", "1", "nvm", "-r", "-f", "fru.bin", "-t", "fru"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Saving contents of NVM item FRU to a file fru.bin"));
  std::string saved = box.ReadFile("fru.bin");
  sim::NvmEntry before = Entry(81);
  // The saved file has the length of the data, 128 bytes in the listing, and not the 256 bytes
  // reserved for the item.
  ASSERT_EQ(before.DataLength, saved.size());

  // Written back unchanged: same bytes and CRC. A new type is created with the file's size.
  r = box.Run({"-i", "1", "nvm", "-w", "-f", "fru.bin", "-t", "FRU"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Command Executed Successfully"));
  EXPECT_EQ(before.CheckSum, Entry(81).CheckSum);
  r = box.Run({"-i", "1", "nvm", "-w", "-f", "fru.bin", "-t", "webData"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  // The new webData item, type code 50, must record the size of the file it was created from.
  EXPECT_EQ(saved.size(), Entry(50).DataLength);
  r = box.Run({"-i", "1", "nvm", "--verify"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);

  // Files without content to write. A device file has no size and would never end.
  box.WriteFile("empty.bin", "");
  const struct {
    const char* File;
    const char* Exit;
  } unusable[] = {{"missing.bin", "0C003009"}, {"empty.bin", "0C000001"}, {"/dev/zero", "0C000001"}};
  // Only the missing file has an exit code of its own; the empty file and the device share
  // 0C000001.
  for (const auto& c : unusable) {
    r = box.Run({"-i", "1", "nvm", "-w", "-f", c.File, "-t", "webData"});
    // The VPD wording belongs to another item type, so a webData write must not report its file
    // problem that way.
    EXPECT_EQ(std::string::npos, All(r).find("VPD file not found")) << c.File;
    EXPECT_NE(std::string::npos, All(r).find("Nvm --write failed for type webData")) << c.File << All(r);
    EXPECT_NE(std::string::npos, All(r).find(std::string("EXIT CODE : ") + c.Exit)) << c.File << All(r);
  }
  r = box.Run({"-i", "1", "nvm", "-r", "-f", "x.bin", "-t", "antiRollback"});
  EXPECT_NE(std::string::npos, All(r).find("Invalid nvm read directory type. Please provide valid nvm directory type."));
}

TEST_F(NvmCommand, VpdTextFile) {
  // Each field has a line starting with a semicolon and a line with its value. The product name is
  // quoted and contains a blank, which must survive into the view below.
  box.WriteFile("vpd.txt", ";PN=\n;SN=\nProduct Name = s, \"Lab Adapter\"\nPN = s, LAB-1\nSN = s, LAB0001\n");
  E2eResult r = box.Run({"-i", "1", "nvm", "-w", "-f", "vpd.txt", "-t", "VPD"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  r = box.Run({"-i", "1", "nvm", "--view", "-t", "VPD"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("VPD Resource Tag ID \"Lab Adapter\""));
  EXPECT_NE(std::string::npos, r.Out.find("    SN: \"LAB0001\""));

  std::string many = ";V1=\n";
  // All 21 lines set the same field V1, so the limit of 20 must count lines and not distinct
  // names.
  for (int i = 0; i < 21; ++i) many += "V1 = s, x\n";
  box.WriteFile("many.txt", many);
  // Taken after the successful write above, so an equal value later shows that the refused file
  // left that content alone.
  uint32_t crc = Entry(5).CheckSum;
  r = box.Run({"-i", "1", "nvm", "-w", "-f", "many.txt", "-t", "vpd"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("VPD file has more tags than maximum (20)."));
  EXPECT_EQ(crc, Entry(5).CheckSum);
}

TEST_F(NvmCommand, VpdTextFileIsRefusedBeforeAnythingIsWritten) {
  // The adapter's VPD has five fields (PN, EC, MN, SN, V0); sixteen new ones make 21.
  std::string full;
  // The file alone holds 16 fields, which is within the limit of 20. Only merging them with the
  // five on the adapter gives 21, and VG, the last one, is the field without room.
  for (const char* k : {"V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8", "V9", "VA", "VB", "VC", "VD", "VE", "VF", "VG"})
    full += std::string(";") + k + "=\n" + k + " = s, x\n";
  const struct {
    const char* Name;
    std::string File;
    const char* Message;
  } cases[] = {
      {"empty value", ";PN=\n;SN=\nPN = s, LAB-1\nSN = s,\n", "NVM write failed for invalid field SN: the value is empty"},
      {"tab in the product name", ";PN=\nProduct Name = s, \"A\tB\"\nPN = s, X\n",
       "The new VPD image fails its check (NIC_INVALID_STRING): the product name may hold only letters, digits, "
       "blanks and punctuation; the VPD item is left unchanged."},
      {"line too long", ";SN=\nSN = s, " + std::string(240, 'x') + "\n", "VPD file line 2 is longer than 239 characters."},
      {"merged table too large", full,
       "VPD has no room for field VG: the adapter's VPD and the file together have more tags than maximum (20)."},
  };
  // One value serves all cases, since none of them may change the item.
  const uint32_t crc = Entry(5).CheckSum;
  for (const auto& c : cases) {
    box.WriteFile("vpd.txt", c.File);
    E2eResult r = box.Run({"-i", "1", "nvm", "-w", "-f", "vpd.txt", "-t", "VPD"});
    EXPECT_NE(0, r.ExitStatus) << c.Name;
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << c.Name << All(r);
    EXPECT_NE(std::string::npos, All(r).find("Nvm --write failed for type VPD")) << c.Name;
    EXPECT_EQ(crc, Entry(5).CheckSum) << c.Name;
  }
  E2eResult r = box.Run({"-i", "1", "nvm", "--verify"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  r = box.Run({"-i", "1", "nvm", "--view", "-t", "VPD"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  // The part number still begins with KN, so neither LAB-1 nor X from the refused files reached
  // the flash. Only the start is compared, hence no closing quote.
  EXPECT_NE(std::string::npos, r.Out.find("    PN: \"KN")) << r.Out;
}

TEST_F(NvmCommand, VpdTextUpdateKeepsTheReadWriteArea) {
  std::vector<uint8_t> item = nvmtest::VpdItem("Lab Adapter", true);
  box.WriteFile("vpdw.bin", std::string(item.begin(), item.end()));
  E2eResult r = box.Run({"-i", "1", "nvm", "-w", "-f", "vpdw.bin", "-t", "VPD"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  box.WriteFile("vpd.txt", ";SN=\nSN = s, NEW0001\n");
  r = box.Run({"-i", "1", "nvm", "-w", "-f", "vpd.txt", "-t", "VPD"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  r = box.Run({"-i", "1", "nvm", "--verify"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);

  r = box.Run({"-i", "1", "nvm", "--view", "-t", "VPD"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("    SN: \"NEW0001\"\n")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("VPD Resource Tag VPD-W \n    YZ: \"ab\"\nVPD Resource Tag END \n")) << r.Out;
  r = box.Run({"-j", "-i", "1", "nvm", "--view", "-t", "VPD"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto vpd = Document(r)["velmar"]["collections"]["nvmview"]["VPD"];
  EXPECT_EQ("NEW0001", vpd["VPD Resource Tag VPD-R"]["SN"]);
  EXPECT_EQ(nlohmann::json({{"YZ", "ab"}}), vpd["VPD Resource Tag VPD-W"]);
}

TEST_F(NvmCommand, DumpPastTheEndIsZeroFilled) {
  std::vector<uint8_t> nvm = Flash();
  char offset[16];
  // The dump starts 8 bytes before the end of the image and asks for 0x20, so 8 bytes come from
  // the flash and the other 0x18 must be zeros. The 16-byte buffer has room for "0x", 13 hex
  // digits and the terminator.
  snprintf(offset, sizeof offset, "0x%zx", nvm.size() - 8);
  E2eResult r = box.Run({"-i", "1", "nvm", "--dump", "-o", offset, "--length", "0x20", "-f", "dump.bin"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Executing nvmdump. Please wait..."));
  EXPECT_NE(std::string::npos, r.Out.find("NVM dump operation successful"));
  std::string dump = box.ReadFile("dump.bin");
  ASSERT_EQ(0x20u, dump.size());
  EXPECT_EQ(std::string(nvm.end() - 8, nvm.end()), dump.substr(0, 8));
  EXPECT_EQ(std::string(0x18, '\0'), dump.substr(8));

  // An offset equal to the size is the first one outside the flash. Unlike a range that merely
  // runs over the end, it must be refused, and no file may be created.
  snprintf(offset, sizeof offset, "0x%zx", nvm.size());
  r = box.Run({"-i", "1", "nvm", "--dump", "-o", offset, "-f", "past.bin"});
  EXPECT_NE(std::string::npos, All(r).find("Nvm --dump command failed."));
  EXPECT_NE(std::string::npos, All(r).find("EXIT CODE : 0C0070E8"));
  EXPECT_FALSE(std::ifstream(box.Path("past.bin")).good());
}

TEST_F(NvmCommand, SyntaxErrors) {
  struct Case {
    std::vector<std::string> Args;
    const char* Text;
    const char* Exit;
  };
  const Case cases[] = {
      {{"-i", "1", "nvm", "-D", "-l"}, "Invalid syntax. Multiple operations specified.", "0C007001"},
      {{"-i", "1", "nvm", "--diff"}, "Invalid syntax. '--diff' should be combined with '--listoptions'", "0C00700D"},
      {{"-i", "1", "nvm", "--dump", "-o", "0"}, "Nvm command has invalid syntax.", "0C007001"},
      {{"-i", "1", "nvm", "-r", "-f", "a.bin"}, "Nvm command has invalid syntax.", "0C007001"},
      {{"nvm", "-g", "mac_address"}, "only '--view', '--list' and '--verify' options are supported in offline mode.",
       "0C007010"},
      {{"-i", "1", "nvm", "-g", "mac_address"}, "Please specify the function index with '--scope' option.",
       "0C0070A4"},
      {{"-i", "1", "nvm", "--backup", "-V"}, "Nvm command has invalid syntax.", "0C007001"},
  };
  for (const Case& c : cases) {
    E2eResult r = box.Run(c.Args);
    EXPECT_NE(std::string::npos, All(r).find(c.Text)) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(std::string("EXIT CODE : ") + c.Exit)) << All(r);
  }
  E2eResult r = box.Run({"-i", "1", "nvm", "-D"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("NVM defragmention completed successfully"));
}

TEST_F(NvmCommand, WithoutASelectionEachAdapterIsReadOnItsOwn) {
  // Every adapter's first function, in order, under its own heading and with its own item data.
  E2eResult r = box.Run({"nvm", "--view", "-t", "VPD"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const char* const models[] = {"KN-A6200 2x200G OCP3", "KN-A5200 2x100G QSFP56", "KN-B4425 4x25G SFP28",
                                "KN-C3225 2x25G SFP28"};
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    at = r.Out.find("\nAdapter #" + std::to_string(i + 1) + " :\n", at);
    ASSERT_NE(std::string::npos, at) << i << r.Out;
    at = r.Out.find(std::string("VPD Resource Tag ID \"Korvane ") + models[i] + "\"", at);
    ASSERT_NE(std::string::npos, at) << i << r.Out;
  }

  r = box.Run({"-j", "nvm", "--list"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto doc = Document(r);
  const auto& list = doc["velmar"]["collections"]["nvmlist"];
  for (const char* adapter : {"Adapter 1", "Adapter 2", "Adapter 3", "Adapter 4"})
    EXPECT_EQ("pkgLog", list[adapter]["item 0"]["type"]) << adapter;
}

TEST_F(NvmCommand, OptionsOfNewerFamiliesOnAnOlderDevice) {
  // Device 9 is of the oldest family: the option words are not recognised and its help leaves
  // them out, with their syntax lines and examples.
  E2eResult r = box.Run({"-i", "9", "nvm", "-L"});
  EXPECT_NE(std::string::npos, r.Out.find("ERROR: The '-L' command line option is not supported.")) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("EXIT CODE : 0C000015")) << All(r);
  const std::string listOptions = "\n  -L --listoptions ";
  r = box.Run({"-i", "9", "nvm", "--help"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(std::string::npos, r.Out.find(listOptions));
  EXPECT_EQ(std::string::npos, r.Out.find("\n  -F --restore_factory_defaults "));
  EXPECT_EQ(std::string::npos, r.Out.find("nvm -L|--listoptions --diff\n")) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("nvm -F|--restore_factory_defaults")) << r.Out;
  EXPECT_EQ(std::string::npos, r.Out.find("nvm -L --diff\n")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("nvm -S|--saveoptions -f <file name>\n")) << r.Out;
  r = box.Run({"-i", "5", "nvm", "--help"});
  EXPECT_NE(std::string::npos, r.Out.find(listOptions));
  EXPECT_NE(std::string::npos, r.Out.find("     nvm -L|--listoptions --diff\n"));
  EXPECT_NE(std::string::npos, r.Out.find("     nvm -L --diff\n"));

  // Debug tokens exist only on the newest family (device 1); device 3 is one family older.
  r = box.Run({"-i", "3", "debug", "--help"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_FALSE(Has(r.Out, "--token")) << r.Out;
  EXPECT_FALSE(Has(r.Out, "To disable the debug token")) << r.Out;  // no caption left without its example
  EXPECT_TRUE(Has(r.Out, "debug --snapdump -f snap.core\n")) << r.Out;
  r = box.Run({"-i", "1", "debug", "--help"});
  EXPECT_TRUE(Has(r.Out, "     debug -K|--token -B|--disable\n")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "To disable the debug token\n     debug --token --disable\n")) << r.Out;
}

}  // namespace
