// POSIX-only: files planted by another user (chown) and links.
#ifndef _WIN32
// End-to-end tests of the outputs written by root in a sticky folder everybody can write, where
// another user has planted links and files under the names the program is about to write.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace fs = std::filesystem;

namespace {

struct OutputKind {
  const char* Label;
  std::vector<std::string> Args;  // the run that writes File
  std::string File;               // empty: named by the program (learnt from a first run)
};

class PlantedFiles : public E2eDefaultHostTest {
 protected:
  void SetUp() override {
    E2eDefaultHostTest::SetUp();
    if (geteuid() != 0) GTEST_SKIP() << "needs root, as the administrators who run it";
    const passwd* other = getpwnam("nobody");
    if (other == nullptr) GTEST_SKIP() << "no user 'nobody'";
    other_ = other->pw_uid;
    otherGroup_ = other->pw_gid;
    ASSERT_EQ(0, chmod(box.WorkDir.c_str(), 01777));
    // The signed token's inputs: generated and signed here, inserted by the table's run.
    box.WriteFile("claims.json", "{\n  \"supported-claims\": {\n    \"fwcli\": \"2\"\n  }\n}\n");
    ASSERT_EQ(0, box.Run({"-i", "1", "debug", "-K", "-G", "-f", "claims.json", "-o", "u.cbor"}).ExitStatus);
    ASSERT_EQ(0, box.RunSim({"token-sign", "adapter0", "-i", box.Path("u.cbor"), "-o", box.Path("t.sig")}).ExitStatus);
  }

  std::vector<OutputKind> Kinds() const {
    return {
        {"backup", {"-i", "1", "nvm", "--backup"}, ""},
        {"raw dump", {"-i", "1", "nvm", "--dump", "-o", "0", "--length", "0x80", "-f", "raw.bin"}, "raw.bin"},
        {"item read", {"-i", "1", "nvm", "--dir_read", "-t", "FRU", "-f", "item.bin"}, "item.bin"},
        {"saved options", {"-i", "1", "nvm", "--saveoptions", "-f", "opts.txt"}, "opts.txt"},
        {"core dump", {"-i", "1", "debug", "--coredump", "-f", "dump.core"}, "dump.core"},
        {"signed token",
         {"-i", "1", "debug", "-K", "-I", "-N", "t.sig", "-f", "claims.json", "-o", "signed.cbor"},
         "signed.cbor"},
    };
  }

  // The name the program writes: given, or found by a run in the folder (then removed).
  std::string NameOf(const OutputKind& kind) const {
    if (!kind.File.empty()) return kind.File;
    const std::vector<std::string> before = WorkFiles();
    EXPECT_EQ(0, box.Run(kind.Args).ExitStatus);
    for (const std::string& name : WorkFiles())
      if (std::find(before.begin(), before.end(), name) == before.end()) {
        fs::remove(box.Path(name));
        return name;
      }
    ADD_FAILURE() << kind.Label << ": no file made";
    return "none";
  }

  void GiveAway(const std::string& name) const {
    ASSERT_EQ(0, lchown(box.Path(name).c_str(), other_, otherGroup_)) << name;
  }
  struct stat Stat(const std::string& name) const {
    struct stat st {};
    EXPECT_EQ(0, lstat(box.Path(name).c_str(), &st)) << name;
    return st;
  }

  uid_t other_ = 0;
  gid_t otherGroup_ = 0;
};

TEST_F(PlantedFiles, LinksAndOtherUsersFilesAreRefusedAndNewFilesAreOwnerOnly) {
  for (const OutputKind& kind : Kinds()) {
    SCOPED_TRACE(kind.Label);
    const std::string name = NameOf(kind);

    // A link planted by the other user to a file of theirs: not followed, the target untouched.
    box.WriteFile("victim.conf", "victim");
    GiveAway("victim.conf");
    fs::create_symlink("victim.conf", box.Path(name));
    GiveAway(name);
    E2eResult r = box.Run(kind.Args);
    EXPECT_NE(0, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(All(r), "'" + name + "' is a symbolic link; it is not followed")) << All(r);
    EXPECT_TRUE(fs::is_symlink(box.Path(name)));
    EXPECT_EQ("victim", box.ReadFile("victim.conf"));
    EXPECT_EQ(other_, Stat("victim.conf").st_uid);

    // A plain file the other user made first: left as it is, never handed content.
    fs::remove(box.Path(name));
    box.WriteFile(name, "planted");
    GiveAway(name);
    ASSERT_EQ(0, chmod(box.Path(name).c_str(), 0666));
    r = box.Run(kind.Args);
    EXPECT_NE(0, r.ExitStatus) << All(r);
    EXPECT_TRUE(Has(All(r), "'" + name + "' belongs to another user and was left unchanged")) << All(r);
    EXPECT_EQ("planted", box.ReadFile(name));
    EXPECT_EQ(other_, Stat(name).st_uid);

    // A new file, even at umask 000, is this user's and readable by nobody else; so is one
    // that replaces an older file of this user's that others could read.
    fs::remove(box.Path(name));
    const mode_t saved = umask(0);
    r = box.Run(kind.Args);
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    EXPECT_EQ(0600u, Stat(name).st_mode & 07777);
    EXPECT_EQ(0u, Stat(name).st_uid);
    ASSERT_EQ(0, chmod(box.Path(name).c_str(), 0644));
    r = box.Run(kind.Args);
    umask(saved);
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    EXPECT_EQ(0600u, Stat(name).st_mode & 07777);
    fs::remove(box.Path(name));
    fs::remove(box.Path("victim.conf"));
  }
  // Nothing else was left in the folder.
  EXPECT_EQ((std::vector<std::string>{"claims.json", "t.sig", "u.cbor"}), WorkFiles());
}

TEST_F(PlantedFiles, PlantedConfigurationAndLogFilesAreIgnoredInWords) {
  const std::vector<std::string> verify = {"-i", "1", "nvm", "--verify"};
  // A logging configuration of another user's, or one others may write, is not read.
  box.WriteFile("velmarlog.ini", "DEBUG_LOG_LEVEL_ALL=3\nDEBUG_LOG_FILE=" + box.Path("victim.log") + "\n");
  GiveAway("velmarlog.ini");
  E2eResult r = box.Run(verify);
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(All(r), "velmarlog.ini' belongs to another user. The logging configuration in it is ignored."))
      << All(r);
  ASSERT_EQ(0, lchown(box.Path("velmarlog.ini").c_str(), 0, 0));
  ASSERT_EQ(0, chmod(box.Path("velmarlog.ini").c_str(), 0666));
  r = box.Run(verify);
  EXPECT_TRUE(Has(All(r), "velmarlog.ini' can be written by other users. The logging configuration in it is ignored."))
      << All(r);
  EXPECT_FALSE(fs::exists(box.Path("victim.log")));
  fs::remove(box.Path("velmarlog.ini"));

  // The log is never opened through a link, nor as another user's file.
  box.WriteFile("victim.conf", "victim");
  GiveAway("victim.conf");
  fs::create_symlink("victim.conf", box.Path("link.log"));
  r = box.Run({"--log", "link.log", "-i", "1", "nvm", "--verify"});
  EXPECT_TRUE(Has(All(r), "The log file 'link.log' is a symbolic link and is not used.")) << All(r);
  r = box.Run({"--log", "victim.conf", "-i", "1", "nvm", "--verify"});
  EXPECT_TRUE(Has(All(r), "The log file 'victim.conf' belongs to another user and is not used.")) << All(r);
  EXPECT_EQ("victim", box.ReadFile("victim.conf"));

  // A log this run did not create stays out of a snap dump; a new one is owner-only.
  box.WriteFile("old.log", "an older run's log\n");
  r = box.Run({"--log", "old.log", "-i", "1", "debug", "--snapdump", "-f", "snap.core"});
  EXPECT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_EQ(std::string::npos, box.ReadFile("snap.core").find("an older run's log"));
  const mode_t saved = umask(0);
  r = box.Run({"--log", "new.log", "-i", "1", "nvm", "--verify"});
  umask(saved);
  EXPECT_EQ(0600u, Stat("new.log").st_mode & 07777);
}

TEST_F(PlantedFiles, OnlineServerIsChosenOnlyByTheEnvironmentOrATrustedSystemFile) {
  const std::vector<std::string> online = {"-i", "1", "fw", "--update", "--online"};
  // The current folder's file no longer chooses the server; the system file does.
  box.WriteFile("tamsel.ini", "ONLINE_UPDATE_ENDPOINT=ftp://planted\n");
  box.WriteFile("system.ini", "ONLINE_UPDATE_ENDPOINT=ftp://system\n");
  ASSERT_EQ(0, chmod(box.Path("system.ini").c_str(), 0644));
  E2eResult r = box.Run(online, "", {{"VELMAR_ONLINE_CONFIG", box.Path("system.ini")}});
  EXPECT_NE(0, r.ExitStatus);
  EXPECT_TRUE(Has(All(r), "'ftp://system' is not an https:// URL")) << All(r);
  EXPECT_FALSE(Has(All(r), "planted")) << All(r);

  // A system file others could have written is ignored in words.
  GiveAway("system.ini");
  r = box.Run(online, "", {{"VELMAR_ONLINE_CONFIG", box.Path("system.ini")}, {"VELMAR_ONLINE_ENDPOINT", "ftp://env"}});
  EXPECT_TRUE(Has(All(r), "system.ini' belongs to another user. The online update settings in it are ignored."))
      << All(r);
  EXPECT_TRUE(Has(All(r), "'ftp://env' is not an https:// URL")) << All(r);
}

}  // namespace
#endif  // _WIN32
