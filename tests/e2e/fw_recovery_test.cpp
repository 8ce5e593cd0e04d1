// End-to-end tests of fw --update --recovery: an adapter whose firmware does not start is booted
// from a fastboot image and gets the package installed; the refusals leave the adapter as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

struct Broken {
  const char* Adapter;
  const char* Index;      // -i of its first function
  const char* StatusKey;  // its firmware status register
};
const Broken kGen6{"adapter0", "1", "bar0.0x00000520"};
const Broken kGen5{"adapter1", "3", "bar0.0x00000520"};
const Broken kGen4{"adapter2", "5", "reg.0x03100008"};
const Broken kGen3{"adapter3", "9", "reg.0x03100008"};

class FwRecovery : public E2eDefaultHostTest {
 protected:
  void SetUp() override {
    E2eDefaultHostTest::SetUp();
    Sim({"clock", "on"});
  }
  // The adapter's firmware no longer starts; a package for it and its fastboot image are at hand.
  void Break(const Broken& b, std::vector<std::string> more = {}) {
    std::vector<std::string> set = {"set", b.Adapter, std::string(b.StatusKey) + "=0xdeaddead"};
    set.insert(set.end(), more.begin(), more.end());
    Sim(set);
    Sim({"package", b.Adapter, "-o", box.Path("new.pkg"), "--version", "231.4.5.0"});
  }
  std::string Image(const Broken& b, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"fastboot-image", b.Adapter, "-o", box.Path("image.tmp")};
    args.insert(args.end(), extra.begin(), extra.end());
    E2eResult r = box.RunSim(args);
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    return r.Out;
  }
  // Writes the image under the name the program looks for (as velmar-sim does without -o).
  void PlaceImage(const Broken& b, const std::string& name, const std::vector<std::string>& extra = {}) {
    Image(b, extra);
    std::filesystem::rename(box.Path("image.tmp"), box.Path(name));
  }
  E2eResult Recover(const Broken& b) { return box.Run({"-i", b.Index, "fw", "--update", "-r", "-y", "-f", "new.pkg"}); }
  std::string State(const Broken& b) const {
    std::ifstream in(box.SimDir + "/" + b.Adapter + ".state");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Running firmware answers with the package's version.
  void ExpectRunning(const Broken& b) {
    E2eResult list = box.Run({"--list"});
    EXPECT_TRUE(Has(list.Out, "231.4.5.0")) << list.Out;
    EXPECT_EQ(0, box.Run({"-i", b.Index, "nvm", "--verify"}).ExitStatus);
  }
};

struct RecoveryCase {
  const char* Name;
  Broken Adapter;
  std::vector<std::string> Setup;  // more state keys
  const char* ImageName;
  std::vector<const char*> Lines;
};

void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.Name; }

class FwRecoveryByGeneration : public FwRecovery, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(FwRecoveryByGeneration, BootsTheFastbootImageAndInstallsThePackage) {
  const RecoveryCase& c = GetParam();
  Break(c.Adapter, c.Setup);
  PlaceImage(c.Adapter, c.ImageName);
  E2eResult r = Recover(c.Adapter);
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  for (const char* line : c.Lines) EXPECT_TRUE(Has(r.Out, line)) << line << "\n" << r.Out;
  EXPECT_TRUE(Has(r.Out, "    - Fastboot image file: " + box.Path(c.ImageName))) << r.Out;
  EXPECT_TRUE(Has(r.Out, "will be updated to package version 231.4.5.0")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "recovered successfully.\n\nA system cold boot is needed for recovery to take effect.")) << r.Out;
  ExpectRunning(c.Adapter);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, FwRecoveryByGeneration,
    ::testing::Values(
        RecoveryCase{"generation 5",
                     kGen5,
                     {},
                     "ar_a_0x20000360_sbl.signed.crid8001.bin.fastboot",
                     {"    - Performing morlan core reset.\n", "    - CRID Value = 0x8001\n", "SBI ready!.\n",
                      "Firmware READY.\n", "    - Firmware is up and running.\n"}},
        RecoveryCase{"generation 6 ABPROD CRID 0",
                     kGen6,
                     {"otp_revision_ids=0.0.0.0"},
                     "ar2_a_0x20000180_sbl.signed.crid0000.bin.fastboot",
                     {"    - Board is ABPROD\n", "    - CRID Value = 0x0\n", "    - Verifying fastboot/CFB image header.\n",
                      "SBI ready!.\n", "Firmware READY.\n"}},
        RecoveryCase{"generation 6 ABPROD CRID 1",
                     kGen6,
                     {"otp_revision_ids=1.0.0.0"},
                     "ar2_a_repave_sbl.signed.crid0001.bin.fastboot",
                     {"    - Board is ABPROD\n", "    - CRID Value = 0x1\n"}},
        RecoveryCase{"generation 6 other board",
                     kGen6,
                     {"table.boot_rom.rows=1", "table.boot_rom.0.board=0x1"},
                     "ar2_a_0x20000040_sbl.bin.fastboot",
                     {"    - Board is not ABPROD\n"}},
        RecoveryCase{"generation 4",
                     kGen4,
                     {},
                     "qv_a.bin",
                     {"Performing fastboot. Please wait ...\n", "\nRecovery image qv_a.bin updated successfully.\n",
                      "Firmware warm reset succeeded.\n"}},
        RecoveryCase{"generation 3",
                     kGen3,
                     {},
                     "tvq_a.bin",
                     {"\nRecovery image tvq_a.bin updated successfully.\n", "Firmware warm reset succeeded.\n"}}),
    [](const ::testing::TestParamInfo<RecoveryCase>& info) {
      std::string n;
      for (char ch : std::string(info.param.Name)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

TEST_F(FwRecovery, AbprodBoardWithAnotherCridIsRefusedWithTheSignedImageMessage) {
  Break(kGen6, {"otp_revision_ids=2.0.0.0"});
  E2eResult r = Recover(kGen6);
  EXPECT_EQ(0x32, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "    - ERROR : ABPROD board. Please use the signed fastboot image.\n")) << r.Out;
  EXPECT_TRUE(Has(r.Out, "Failed to enter into recovery mode. Cannot perform the device recovery.")) << r.Out;
  EXPECT_TRUE(Has(All(r), "ERROR: Controller recovery failed.")) << All(r);
  EXPECT_TRUE(Has(box.Run({"--list"}).Out, "Card not in operational state"));
}

TEST_F(FwRecovery, DriverWithoutRecoveryStopsBeforeAnyRegisterIsTouched) {
  Break(kGen5);
  PlaceImage(kGen5, "ar_a_0x20000360_sbl.signed.crid8001.bin.fastboot");
  const std::string before = State(kGen5);
  Sim({"fault", "add", "adapter=adapter1", "method=DriverSetMode", "when=every", "action=missing"});
  E2eResult r = Recover(kGen5);
  EXPECT_EQ(0x3B, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Driver does not support adapter recovery.\n")) << r.Out;
  EXPECT_TRUE(Has(All(r), "ERROR: Adapter recovery is not supported on this platform.")) << All(r);
  EXPECT_EQ(before, State(kGen5));
}

struct DamagedImage {
  const char* Corruption;
  const char* Message;
};

// A damaged image is refused whole: no image reaches the on-chip memory, the boot processor is
// never pointed at one, and the firmware still does not start.
TEST_F(FwRecovery, DamagedImageIsRefusedWithNothingOfItWritten) {
  const DamagedImage kCases[] = {
      {"header", "    - ERROR : Invalid CFB header.\n"},
      {"short", "    - ERROR : Invalid CFB header.\n"},
      {"count", "Invalid number of images.\n"},
      {"entry", "    - ERROR : A fastboot image entry lies outside the file.\n"},
  };
  Break(kGen5);
  for (const DamagedImage& c : kCases) {
    SCOPED_TRACE(c.Corruption);
    PlaceImage(kGen5, "ar_a_0x20000360_sbl.signed.crid8001.bin.fastboot", {"--corrupt", c.Corruption});
    E2eResult r = Recover(kGen5);
    EXPECT_EQ(0x32, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(r.Out, c.Message)) << r.Out;
    EXPECT_FALSE(Has(r.Out, "Starting fastboot image download")) << r.Out;
    const std::string state = State(kGen5);
    EXPECT_FALSE(Has(state, "reg.0xa0100000=")) << "the first-stage image reached the adapter";
    EXPECT_FALSE(Has(state, "reg.0xa0200000=")) << "the firmware image reached the adapter";
    EXPECT_FALSE(Has(state, "bar0.0x00000520=0x8000\n")) << "the firmware runs";
  }
}

// A first stage the boot ROM does not start: the wait for it ends at its bound (on the simulated
// clock, so at once), and the adapter is left booting from its NVM as before.
TEST_F(FwRecovery, FirstStageTheRomRefusesEndsInATimeOut) {
  Break(kGen5);
  PlaceImage(kGen5, "ar_a_0x20000360_sbl.signed.crid8001.bin.fastboot", {"--corrupt", "crid"});
  E2eResult r = Recover(kGen5);
  EXPECT_EQ(0x32, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "    - Waiting for SBI to boot up ...Failed to bring up SBI.\n")) << r.Out;
  EXPECT_TRUE(Has(State(kGen5), "bar0.0x00000520=0xdeaddead\n"));
  EXPECT_TRUE(Has(State(kGen5), "reg.0xc000e000=0x0\n")) << "the fastboot mode was left on";
}

TEST_F(FwRecovery, ImageOthersMayWriteOrAMissingImageIsRefused) {
  Break(kGen5);
  const std::string name = "ar_a_0x20000360_sbl.signed.crid8001.bin.fastboot";
  E2eResult missing = Recover(kGen5);
  EXPECT_EQ(0x32, missing.ExitStatus) << All(missing);
  EXPECT_TRUE(Has(missing.Out, "Failed open recovery firmware image")) << missing.Out;

  PlaceImage(kGen5, name);
  ASSERT_EQ(0, chmod(box.Path(name).c_str(), 0666));
  E2eResult r = Recover(kGen5);
  EXPECT_EQ(0x32, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Fastboot image " + box.Path(name) + " refused")) << r.Out;
  EXPECT_FALSE(Has(State(kGen5), "reg.0xa0100000="));
}

TEST_F(FwRecovery, NeedsOneSelectedAdapterAndRefusesTheForcedForm) {
  Break(kGen5);
  E2eResult all = box.Run({"fw", "--update", "-r", "-y", "-f", "new.pkg"});
  EXPECT_EQ(0x3A, all.ExitStatus) << All(all);
  EXPECT_TRUE(Has(All(all), "before issuing 'fw --update --recovery'")) << All(all);
  E2eResult forced = box.Run({"-i", "3", "fw", "--update", "-r", "--force", "-y", "-f", "new.pkg"});
  EXPECT_NE(0, forced.ExitStatus);
  EXPECT_TRUE(Has(All(forced), "not available in this build")) << All(forced);
}

}  // namespace
