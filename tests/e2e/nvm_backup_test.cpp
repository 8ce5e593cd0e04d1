// End-to-end tests of nvm --backup: the adapter's NVM saved as a package that the program's own
// package reader takes back, the configuration-only form, and a failed backup that keeps the file
// it would have replaced.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

class NvmBackup : public E2eTest {
 protected:
  // The file a successful backup names in its last line.
  static std::string FileOf(const E2eResult& r) {
    const std::string head = "Package file ";
    const size_t at = r.Out.find(head);
    if (at == std::string::npos) return "";
    const size_t end = r.Out.find(' ', at + head.size());
    return r.Out.substr(at + head.size(), end - at - head.size());
  }
  // (type, ord.ext, checksum) of every record of an "nvmlist" JSON object, sorted.
  static std::vector<std::string> Records(const nlohmann::json& list) {
    std::vector<std::string> out;
    for (const auto& [key, item] : list.items())
      out.push_back(item["type"].get<std::string>() + " " + item["ord.ext"].get<std::string>() + " " +
                    item["chksum"].get<std::string>());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(NvmBackup, FullBackupHoldsTheAdaptersItemsAndNamesTheAdapter) {
  E2eResult r = box.Run({"-j", "-i", "1", "nvm", "--backup"}, "", {{"USERNAME", "alice"}});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const std::string file = Collections(r)["nvmbackup"].value("Package File", "");
  ASSERT_EQ(16u, file.size()) << r.Out;  // twelve hex digits and ".pkg"

  r = box.Run({"nvm", "--verify", "-f", file});
  ASSERT_EQ(0, r.ExitStatus) << All(r);

  // Every item of the adapter but the package log, with the very same data (checksums).
  r = box.Run({"-j", "-i", "1", "nvm", "--list", "-V"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  std::vector<std::string> expected;
  for (const std::string& rec : Records(Collections(r)["nvmlist"]["Adapter 1"]))
    if (rec.rfind("pkgLog ", 0) != 0) expected.push_back(rec);
  r = box.Run({"-j", "nvm", "--list", "-V", "-f", file});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(expected, Records(Collections(r)["nvmlist"]["Package 1"])) << r.Out;

  r = box.Run({"-j", "nvm", "--view", "-f", file});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const nlohmann::json info = Collections(r)["pkginfo"];
  EXPECT_EQ("alice", info.value("Created By", "")) << info.dump();
  EXPECT_EQ(0u, info.value("Created With", "").rfind("Velmar v", 0)) << info.dump();
  EXPECT_FALSE(info.value("Package Version", "").empty()) << info.dump();
}

TEST_F(NvmBackup, ConfigurationOnlyBackup) {
  E2eResult r = box.Run({"-i", "1", "nvm", "--backup", "--cfg"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  r = box.Run({"-j", "nvm", "--list", "-f", FileOf(r)});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const nlohmann::json records = Collections(r)["nvmlist"]["Package 1"];
  ASSERT_EQ(1u, records.size()) << r.Out;
  EXPECT_EQ("systemCfg", records.begin().value()["type"]) << r.Out;

  // A board without a system configuration item: refused, nothing written.
  r = box.Run({"-i", "5", "nvm", "--backup", "--cfg"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Parameter '--cfg' is not supported on this hardware.")) << All(r);
  EXPECT_EQ(1u, WorkFiles().size());
}

TEST_F(NvmBackup, AFailedBackupKeepsTheFileItWouldReplace) {
  E2eResult r = box.Run({"-i", "1", "nvm", "--backup"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const std::string file = FileOf(r);
  box.WriteFile(file, "an older backup");

  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0xfffd", "when=nth", "n=3", "action=fw_error",
                           "error_code=0x3"})
                   .ExitStatus);
  r = box.Run({"-i", "1", "nvm", "--backup"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(std::string::npos, All(r).find("Nvm backup command failed.")) << All(r);
  EXPECT_EQ("an older backup", box.ReadFile(file));
  EXPECT_EQ(std::vector<std::string>{file}, WorkFiles());

  ASSERT_EQ(0, box.RunSim({"fault", "clear"}).ExitStatus);
  r = box.Run({"-i", "1", "nvm", "--backup"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Warning: Overwriting existing package file: " + file)) << r.Out;
  EXPECT_EQ(0, box.Run({"nvm", "--verify", "-f", file}).ExitStatus);
}

}  // namespace
