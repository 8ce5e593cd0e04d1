// End-to-end tests of the commands that read package files (verify, devid, nvm -f) with packages
// made by the simulator's own writer for the adapters of a fresh default host.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

class Packages : public E2eDefaultHostTest {
 protected:
  // velmar-sim package ADAPTER -o NAME [extra...]; the file's path.
  std::string Make(const std::string& adapter, const std::string& name, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"package", adapter, "-o", box.Path(name)};
    args.insert(args.end(), extra.begin(), extra.end());
    E2eResult r = box.RunSim(args);
    EXPECT_EQ(0, r.ExitStatus) << r.Out << All(r);
    return box.Path(name);
  }
  std::vector<char> Flash(const std::string& adapter) const {
    std::ifstream f(box.SimDir + "/" + adapter + ".nvm", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), {});
  }
};

TEST_F(Packages, GoodPackageVerifiesListsAndDescribes) {
  const std::string pkg = Make("adapter0", "good.pkg", {"--version", "230.1.2.3"});
  const std::string wrapped = Make("adapter0", "wrapped.pkg", {"--version", "230.1.2.3", "--pldm"});
  E2eResult r = box.Run({"verify", "-f", pkg, wrapped});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(r.Out.find(pkg + ": Package verification successful"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find(wrapped + ": Package verification successful"), std::string::npos) << r.Out;
  // Files only: no adapter is visited.
  EXPECT_EQ(r.Out.find("Device Interface Name"), std::string::npos) << r.Out;

  r = box.Run({"nvm", "--verify", "-f", pkg});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(r.Out.find("Package verification successful"), std::string::npos);

  r = box.Run({"nvm", "--list", "-f", pkg});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(r.Out.find("install_directive    item_description"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("SBIImage"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find(" Install              Secure runtime image"), std::string::npos) << r.Out;

  r = box.Run({"-j", "nvm", "--list", "-f", pkg});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto doc = Document(r);
  EXPECT_EQ("Secure boot image", doc["velmar"]["collections"]["nvmlist"]["Package 1"]["item 0"]["description"]);

  r = box.Run({"nvm", "--view", "-f", pkg});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  for (const char* line : {"Package Version        : 230.1.2.3", "Supported Device IDs   : 6A10 ",
                           "Manifest Items         : 4", "             Directive : Install (0): Always-Install"})
    EXPECT_NE(r.Out.find(line), std::string::npos) << line << "\n" << r.Out;
  r = box.Run({"-j", "nvm", "--view", "-f", pkg});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ("230.1.2.3", Document(r)["velmar"]["collections"]["pkginfo"]["Package Version"]);
}

TEST_F(Packages, EachCorruptionIsRefusedAndNothingIsWritten) {
  const std::vector<char> before = Flash("adapter0");
  const struct {
    const char* Kind;
    const char* Reason;
  } cases[] = {
      {"crc", "Package verification error: NIC_INVALID_CHECKSUM"},
      {"manifest", "Packaged item #4 verification error: NIC_PKG_INVALID_MANIFEST"},
      {"header", "read error: NIC_PKG_INVALID_FILE_HEADER"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    const std::string pkg = Make("adapter0", std::string(c.Kind) + ".pkg", {"--corrupt", c.Kind});
    E2eResult r = box.Run({"verify", "-f", pkg});
    EXPECT_EQ(0x2C, r.ExitStatus) << All(r);
    EXPECT_NE(All(r).find(c.Reason), std::string::npos) << All(r);
    EXPECT_NE(All(r).find("Package verification failed for " + pkg), std::string::npos) << All(r);

    r = box.Run({"-i", "1", "nvm", "--list", "-f", pkg});
    EXPECT_EQ(0x27, r.ExitStatus) << All(r);
    EXPECT_NE(All(r).find("Package verification failed"), std::string::npos) << All(r);
    EXPECT_EQ(r.Out.find("install_directive"), std::string::npos) << r.Out;

    r = box.Run({"devid", "-f", pkg});
    EXPECT_EQ(0x01, r.ExitStatus) << All(r);
    EXPECT_NE(r.Out.find("   Package File '" + pkg + "' : UNSUPPORTED"), std::string::npos) << r.Out;
    // Reported as what it is: no syntax error and no help text.
    EXPECT_EQ(All(r).find("invalid syntax"), std::string::npos) << All(r);
    EXPECT_EQ(All(r).find("SYNTAX :"), std::string::npos) << All(r);
  }
  E2eResult r = box.Run({"verify", "-f", box.Path("missing.pkg")});
  EXPECT_EQ(0x2C, r.ExitStatus) << All(r);
  r = box.Run({"nvm", "--verify", "-f", box.Path("missing.pkg")});
  EXPECT_EQ(0x25, r.ExitStatus) << All(r);
  EXPECT_NE(All(r).find("Could not open the file"), std::string::npos) << All(r);
  r = box.Run({"devid", "-f", box.Path("missing.pkg"), Make("adapter0", "later.pkg")});
  EXPECT_EQ(0x01, r.ExitStatus) << All(r);
  EXPECT_NE(All(r).find("missing.pkg firmware file read error."), std::string::npos) << All(r);
  EXPECT_EQ(All(r).find("SYNTAX :"), std::string::npos) << All(r);
  EXPECT_EQ(r.Out.find("later.pkg"), std::string::npos) << r.Out;
  EXPECT_EQ(before, Flash("adapter0"));
}

TEST_F(Packages, DevidOnFilesAndAdapters) {
  const std::string a0 = Make("adapter0", "a0.pkg"), a1 = Make("adapter1", "a1.pkg");
  E2eResult r = box.Run({"devid", "-f", a0, a1});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(r.Out.find("   Package File  : " + a0), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("   Target PCI-ID : 0xE7C1:0x6A10:0xE7C1:"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("   Target PCI-ID : 0xE7C1:0x5A08:0xE7C1:"), std::string::npos) << r.Out;
  // Every adapter follows, once each.
  EXPECT_NE(r.Out.find("Adapter #4 :"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("PCI Device ID                       : 0x6A10"), std::string::npos) << r.Out;

  r = box.Run({"-i", "1", "devid"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(r.Out.find("Adapter #1 :"), std::string::npos) << r.Out;
  EXPECT_EQ(r.Out.find("Adapter #2 :"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("PCI Address                         : 0000:"), std::string::npos) << r.Out;

  r = box.Run({"-j", "devid", "-f", a1});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  auto devid = Document(r)["velmar"]["collections"]["devid"];
  EXPECT_EQ(a1, devid["Package File 1"]["file"]);
  EXPECT_EQ(0u, std::string(devid["Package File 1"]["Target PCI-ID"][0]).find("0xE7C1:0x5A08:"));
  EXPECT_EQ("0x6A10", devid["Adapter 1"]["PCI Device ID"]);

  r = box.Run({"devid", "-f"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(All(r).find("Invalid syntax. '-f' requires a vaild firmware package file."), std::string::npos) << All(r);
  EXPECT_NE(All(r).find("Use 'help devid' to display the detailed help menu."), std::string::npos) << All(r);
}

TEST_F(Packages, VerifyChecksTheNvmOfTheAdapters) {
  E2eResult r = box.Run({"verify"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(r.Out.find("Adapter #2 :\n------------\nDevice Interface Name: "), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("All the NVM components are verified successfully"), std::string::npos) << r.Out;

  const std::string pkg = Make("adapter0", "good.pkg");
  r = box.Run({"-i", "1", "verify", "-vv", "-f", pkg});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(r.Out.find("Package verification successful"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("is SUCCESS"), std::string::npos) << r.Out;

  r = box.Run({"-j", "verify", "-f", pkg});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(pkg + ": Package verification successful", Document(r)["velmar"]["collections"]["verify"]["packages"][0]);

  r = box.Run({"verify", "-f"});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_NE(All(r).find("Use 'help verify' to display the detailed help menu."), std::string::npos) << All(r);
}

}  // namespace
