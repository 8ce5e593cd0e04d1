// End-to-end tests of what a failing NVM write leaves behind: the item as it was, or a plain
// statement of what it holds, and a message in words.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "sim/nvm_image.h"

namespace {

class NvmWriteSafety : public E2eDefaultHostTest {
 protected:
  void AddFault(const std::string& adapter, const std::string& words) const {
    std::vector<std::string> args = {"fault", "add", "adapter=" + adapter};
    std::istringstream in(words);
    for (std::string w; in >> w;) args.push_back(w);
    ASSERT_EQ(0, box.RunSim(args).ExitStatus);
  }
  // The item's data; false when the flash has no such item.
  bool Item(const std::string& adapter, uint16_t type, std::string* data) const {
    std::ifstream f(box.SimDir + "/" + adapter + ".nvm", std::ios::binary);
    std::vector<uint8_t> nvm((std::istreambuf_iterator<char>(f)), {});
    uint32_t index = 0;
    if (sim::NvmFindItem(nvm, type, 0, 0, index) != sim::NvmResult::Ok) return false;
    std::vector<uint8_t> bytes;
    sim::NvmItemData(nvm, index, bytes);
    data->assign(bytes.begin(), bytes.end());
    return true;
  }
};

// Type codes for finding in the image the items that the command line names MBA and webData.
constexpr uint16_t kMba = 6, kWebData = 50;

TEST_F(NvmWriteSafety, FileLargerThanTheItemIsRefusedBeforeAnythingIsWritten) {
  // -i 3 is an adapter whose writes go in one chunk first, halved when refused.
  std::string mba;
  // The content is copied before the run, since the test does not know what the default host
  // stores there.
  ASSERT_TRUE(Item("adapter1", kMba, &mba));
  box.WriteFile("r.bin", E2eRandomBytes(3, 10000));
  E2eResult r = box.Run({"-i", "3", "nvm", "--dir_write", "-t", "MBA", "-f", "r.bin"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("The data (10000 bytes) does not fit NVM item MBA (8192 bytes reserved). "
                                           "Nothing was written."))
      << All(r);
  EXPECT_NE(std::string::npos, All(r).find("Nvm --write failed for type MBA"));
  std::string now;
  ASSERT_TRUE(Item("adapter1", kMba, &now));
  EXPECT_EQ(mba, now);
  // An intact item is not enough: the check over the whole store must pass as well.
  r = box.Run({"-i", "3", "nvm", "--verify"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
}

TEST_F(NvmWriteSafety, WriteFailingPartWayPutsThePreviousContentBack) {
  // adapter0 writes in 4 KiB chunks: 10000 bytes take three requests.
  box.WriteFile("old.bin", E2eRandomBytes(1, 10000));
  box.WriteFile("new.bin", E2eRandomBytes(2, 10000));
  struct Case {
    const char* Fault;
    const char* Text;
    bool Restored;
  } cases[] = {
      {"request=0xfff4 when=nth n=2 action=fw_error error_code=0x2",
       "Writing NVM item webData failed: the firmware failed the request (0x0F000002). The item was restored to its "
       "previous content.",
       true},
      // The write back fails too: said plainly, and the item is indeed a mix.
      {"request=0xfff4 when=from n=2 action=fw_error error_code=0x2",
       "Writing NVM item webData failed: the firmware failed the request (0x0F000002), and writing back its previous "
       "content failed too: the firmware failed the request (0x0F000002). The item is now inconsistent",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Fault);
    // The previous case's fault must be gone before old.bin is stored, or this preparation could
    // fail itself.
    ASSERT_EQ(0, box.RunSim({"fault", "clear"}).ExitStatus);
    ASSERT_EQ(0, box.Run({"-i", "1", "nvm", "-w", "-t", "webData", "-f", "old.bin"}).ExitStatus);
    // Added only after old.bin is stored, so that n=2 counts the requests of the new write and not
    // those of the preparation.
    AddFault("adapter0", c.Fault);
    E2eResult r = box.Run({"-i", "1", "nvm", "-w", "-t", "webData", "-f", "new.bin"});
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Text)) << All(r);
    EXPECT_NE(std::string::npos, All(r).find("Nvm --write failed for type webData"));
    std::string now;
    ASSERT_TRUE(Item("adapter0", kWebData, &now));
    if (c.Restored) {
      EXPECT_EQ(E2eRandomBytes(1, 10000), now);
    } else {
      // Only the first chunk got through: bytes 0 to 4095 are new, and everything from 4096 on is
      // still old.
      EXPECT_EQ(E2eRandomBytes(2, 10000).substr(0, 4096), now.substr(0, 4096));
      EXPECT_EQ(E2eRandomBytes(1, 10000).substr(4096), now.substr(4096));
    }
  }
}

TEST_F(NvmWriteSafety, FailedCreationLeavesNoItemOrSaysHowToFinishIt) {
  box.WriteFile("small.bin", E2eRandomBytes(4, 10000));
  box.WriteFile("large.bin", E2eRandomBytes(5, 100000));
  struct Case {
    const char* File;
    const char* Type;
    uint16_t Code;
    const char* Fault;
    const char* Text;
    bool ItemLeft;
  } cases[] = {
      // Up to 64 KiB the item is created together with its data: a refusal creates nothing.
      {"small.bin", "webData", kWebData, "request=0xfffe when=nth n=1 action=fw_error error_code=0x2",
       "Creating NVM item webData of 10000 bytes failed: the firmware failed the request (0x0F000002). Nothing was "
       "written.",
       false},
      // Above it the rest follows the creation, and an item cannot be removed again.
      {"large.bin", "auditLog", 53, "request=0xfff4 when=every action=fw_error error_code=0x2",
       "Writing NVM item auditLog failed after 65536 of 100000 bytes: the firmware failed the request (0x0F000002). "
       "This command created the item and it is incomplete; write the same data again to complete it.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    AddFault("adapter0", c.Fault);
    E2eResult r = box.Run({"-i", "1", "nvm", "-w", "-t", c.Type, "-f", c.File});
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Text)) << All(r);
    std::string now;
    // The returned flag is compared and not asserted, because a missing item is the right outcome
    // for the small file.
    EXPECT_EQ(c.ItemLeft, Item("adapter0", c.Code, &now));
    // The way out that was named works.
    ASSERT_EQ(0, box.RunSim({"fault", "clear"}).ExitStatus);
    // The same command has two jobs here: it creates webData from nothing, but has to complete the
    // auditLog item that already exists.
    r = box.Run({"-i", "1", "nvm", "-w", "-t", c.Type, "-f", c.File});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    ASSERT_TRUE(Item("adapter0", c.Code, &now));
    EXPECT_EQ(box.ReadFile(c.File), now);
    r = box.Run({"-i", "1", "nvm", "--verify"});
    EXPECT_EQ(0, r.ExitStatus) << All(r);
  }
}

// A driver without the passthrough creates an item through its own method, which carries no
// data: the data follows the creation, small and large alike.
TEST_F(NvmWriteSafety, NewItemWithoutThePassthroughGetsItsData) {
  ASSERT_EQ(0, box.RunSim({"set", "adapter0", "missing_methods=KRVN_HwDeviceAccess.QrixPtVb"}).ExitStatus);
  const struct {
    const char* Type;
    uint16_t Code;
    size_t Size;
  } kCases[] = {{"webData", kWebData, 10000}, {"auditLog", 53, 100000}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Type);
    std::string now;
    ASSERT_FALSE(Item("adapter0", c.Code, &now));
    box.WriteFile("new.bin", E2eRandomBytes(7, c.Size));
    E2eResult r = box.Run({"-i", "1", "nvm", "--dir_write", "-t", c.Type, "-f", "new.bin"});
    ASSERT_EQ(0, r.ExitStatus) << All(r);
    ASSERT_TRUE(Item("adapter0", c.Code, &now));
    EXPECT_EQ(E2eRandomBytes(7, c.Size), now.substr(0, c.Size));
  }
}

TEST_F(NvmWriteSafety, FailuresAreNamedInWords) {
  box.WriteFile("empty.bin", "");
  box.WriteFile("short.bin", std::string("\x01\x02\x03", 3));
  struct Case {
    std::vector<std::string> Args;
    // Null means that no fault is added: the input file alone has to cause the refusal.
    const char* Fault;
    const char* Text;
  } cases[] = {
      {{"-i", "1", "nvm", "-D"}, "request=0xffec when=nth n=1 action=fw_error error_code=0x3",
       "NVM defragmentation failed: the firmware failed the request (0x0F000003)"},
      {{"-i", "1", "nvm", "-w", "-t", "webData", "-f", "empty.bin"}, nullptr,
       "File empty.bin is empty or is not a regular file. Nothing was written."},
      {{"-i", "1", "nvm", "-w", "-t", "VPD", "-f", "short.bin"}, nullptr,
       "VPD file short.bin is too short (3 bytes). Nothing was written."},
      {{"-i", "1", "nvm", "-w", "-t", "FRU", "-f", "short.bin"}, "request=0xfffd when=nth n=1 action=fw_error error_code=0x2",
       "Reading the current content of NVM item FRU failed: the firmware failed the request (0x0F000002). Nothing was "
       "written."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // Without this, a fault left from an earlier case could cause the failure and hide the one
    // being tested.
    ASSERT_EQ(0, box.RunSim({"fault", "clear"}).ExitStatus);
    if (c.Fault) AddFault("adapter0", c.Fault);
    E2eResult r = box.Run(c.Args);
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Text)) << All(r);
  }
}

TEST_F(NvmWriteSafety, DumpRangeRoundedToWholeWordsIsNamed) {
  struct Case {
    const char* Offset;
    const char* Length;
    const char* Text;
    size_t FileSize;  // 0: refused, no file
  } cases[] = {
      {"0x3", "0x11",
       "Offset 0x3 rounded down to 0x0: the flash is read in 4-byte words.\n"
       "Length 0x11 rounded down to 0x10: the flash is read in 4-byte words.",
       0x10},
      {"0x0", "0x0", "The dump length is 0: nothing to dump.", 0},
      {"0x4", "0x3", "Length 0x3 rounds down to 0 (the flash is read in 4-byte words): nothing to dump.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    // The first case leaves a dump behind, which would otherwise look like output of the refused
    // ones.
    std::remove(box.Path("d.bin").c_str());
    E2eResult r = box.Run({"-i", "1", "nvm", "--dump", "-o", c.Offset, "--length", c.Length, "-f", "d.bin"});
    EXPECT_NE(std::string::npos, All(r).find(c.Text)) << All(r);
    // Ties the two together: the run must fail exactly when the case expects no file.
    EXPECT_EQ(c.FileSize == 0, r.ExitStatus != 0) << All(r);
    if (c.FileSize == 0) {
      EXPECT_NE(std::string::npos, All(r).find("Nvm --dump command failed."));
      EXPECT_FALSE(std::ifstream(box.Path("d.bin")).good());
    } else {
      EXPECT_EQ(c.FileSize, box.ReadFile("d.bin").size());
    }
  }
  // A whole range says nothing about rounding.
  E2eResult r = box.Run({"-i", "1", "nvm", "--dump", "-o", "0x4", "--length", "0x8", "-f", "d.bin"});
  EXPECT_EQ(0, r.ExitStatus);
  EXPECT_EQ(std::string::npos, All(r).find("rounded")) << All(r);
}

}  // namespace
