// POSIX-only: a local HTTPS server started as a Linux child process.
#ifndef _WIN32
// fw --update --online against a real local HTTPS server: python3's http.server wrapped in TLS
// with a CA and a server certificate made by openssl for the test run (tests/e2e/https_server.py).
// Each case gets an endpoint of its own on the server (https://127.0.0.1:<port>/<case>), whose
// docsearch document for adapter0 names the package; case names avoid the server's misbehaving
// prefixes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"
#include "tamsel_lib/hal/nic/update/online_download.h"

namespace {

// adapter0 of the default host: vendor, device, subsystem vendor and subsystem ids.
constexpr const char* kDocument = "docsearch/PCI-ID=e7c1:6a10:e7c1:1010";

class HttpsServer {
 public:
  bool Start(const std::string& dir) {
    Dir = dir;
    std::filesystem::create_directories(Dir + "/www");
    if (!OpenSsl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Dir + "/ca.key", "-out", Dir + "/ca.pem",
                  "-days", "2", "-subj", "/CN=velmar test CA"}) ||
        !OpenSsl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Dir + "/other.key", "-out",
                  Dir + "/other.pem", "-days", "2", "-subj", "/CN=another CA"}) ||
        !OpenSsl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", Dir + "/server.key", "-out", Dir + "/server.csr",
                  "-subj", "/CN=127.0.0.1"}))
      return false;
    std::ofstream(Dir + "/san.cnf") << "subjectAltName=IP:127.0.0.1\n";
    if (!OpenSsl({"x509", "-req", "-in", Dir + "/server.csr", "-CA", Dir + "/ca.pem", "-CAkey", Dir + "/ca.key",
                  "-CAcreateserial", "-out", Dir + "/server.pem", "-days", "2", "-extfile", Dir + "/san.cnf"}))
      return false;
    const std::string script = std::string(VELMAR_SOURCE_DIR) + "/tests/e2e/https_server.py";
    const std::string portFile = Dir + "/port", plainFile = Dir + "/plain_port";
    Pid = fork();
    if (Pid == 0) {
      execlp("python3", "python3", script.c_str(), (Dir + "/www").c_str(), (Dir + "/server.pem").c_str(),
             (Dir + "/server.key").c_str(), portFile.c_str(), plainFile.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && Port.empty(); ++i) {
      usleep(50000);
      std::ifstream(portFile) >> Port;
    }
    std::ifstream(plainFile) >> PlainPort;
    return !Port.empty();
  }
  void Stop() {
    if (Pid > 0) {
      kill(Pid, SIGTERM);
      waitpid(Pid, nullptr, 0);
      Pid = -1;
    }
  }
  std::string Base() const { return "https://127.0.0.1:" + Port; }
  // Writes a file under the served folder.
  void Put(const std::string& path, const std::string& content) const {
    std::filesystem::create_directories(std::filesystem::path(Dir + "/www/" + path).parent_path());
    std::ofstream(Dir + "/www/" + path, std::ios::binary) << content;
  }

  std::string Dir, Port, PlainPort;
  pid_t Pid = -1;

 private:
  static bool OpenSsl(const std::vector<std::string>& args) {
    E2eOptions o;
    o.Binary = "/usr/bin/openssl";
    o.Args = args;
    return E2eRunProgram(o).ExitStatus == 0;
  }
};

HttpsServer* gServer = nullptr;
const std::string kPackage = E2eRandomBytes(7, 300000);

class FwOnline : public E2eTest {
 protected:
  static void SetUpTestSuite() {
    static E2eSandbox serverBox;
    gServer = new HttpsServer;
    gServer->Start(serverBox.Root);  // SetUp fails every case when the server did not start
    gServer->Put("files/pkg.bin", kPackage);
  }
  static void TearDownTestSuite() {
    if (gServer) gServer->Stop();
    delete gServer;
    gServer = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(gServer && !gServer->Port.empty());
    ASSERT_EQ(0, box.Run({"--list"}).ExitStatus);
  }

  // A case's endpoint, serving `document` as adapter0's metadata ("@" stands for the server).
  std::string Endpoint(const std::string& name, std::string document) const {
    for (size_t at; (at = document.find('@')) != std::string::npos;) document.replace(at, 1, gServer->Base());
    gServer->Put(name + "/" + kDocument, document);
    return gServer->Base() + "/" + name;
  }
  // The online update, confirmed by -y or else answered "n".
  E2eResult Update(const std::string& endpoint, const std::string& ca = "ca.pem", const std::string& timeout = "30",
                   bool yes = true) {
    std::vector<std::string> args = {"-i", "1", "fw", "--update", "--online"};
    if (yes) args.push_back("-y");
    return box.Run(args, yes ? "" : "n\n",
                   {{"VELMAR_ONLINE_ENDPOINT", endpoint},
                    {"VELMAR_ONLINE_CA_BUNDLE", gServer->Dir + "/" + ca},
                    {"VELMAR_ONLINE_TIMEOUT", timeout}});
  }
  // A package for adapter0 made by the simulator's tool, served at /files/<name>.
  std::string ServePackage(const std::string& name, const std::vector<std::string>& options = {}) const {
    std::vector<std::string> args = {"package", "adapter0", "-o", box.Root + "/" + name};
    args.insert(args.end(), options.begin(), options.end());
    E2eResult r = box.RunSim(args);
    EXPECT_EQ(0, r.ExitStatus) << r.Out << r.Err;
    std::ifstream in(box.Root + "/" + name, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    gServer->Put("files/" + name, bytes);
    return bytes;
  }
  std::string Flash() const {
    std::ifstream in(box.SimDir + "/adapter0.nvm", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

std::string Document(const std::string& url) {
  return "{\n  \"Name\": \"KN-A6200\",\n  \"Version\": \"230.1.160.0\",\n  \"URL\": \"" + url + "\",\n}\n";
}

// Answered "n" at the confirmation, the update stops after the download: the package is kept
// as it came, and nothing else is.
TEST_F(FwOnline, DownloadsThePackageTheDocumentNames) {
  const std::string served = ServePackage("named.pkg");
  ASSERT_FALSE(served.empty());
  // A redirect inside the endpoint is followed.
  for (const char* path : {"/files/named.pkg", "/redirect-https/files/named.pkg"}) {
    SCOPED_TRACE(path);
    std::filesystem::remove_all(box.WorkDir);
    std::filesystem::create_directories(box.WorkDir);
    E2eResult r = Update(Endpoint("good", Document(std::string("@") + path)), "ca.pem", "30", false);
    EXPECT_EQ(0, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, r.Out.find("Firmware package downloaded to KRVe7c16a10.")) << All(r);
    const std::vector<std::string> files = WorkFiles();
    ASSERT_EQ(1u, files.size()) << "no metadata file is left behind";
    EXPECT_EQ(0u, files[0].find("KRVe7c16a10."));
    EXPECT_TRUE(served == box.ReadFile(files[0]));
  }
}

// The whole way: the document names a package the simulator's tool made for this adapter, the
// download is installed, and the listings show the new version.
TEST_F(FwOnline, InstallsTheServedPackageOnTheAdapter) {
  ServePackage("good.pkg", {"--version", "231.0.7.0"});
  E2eResult r = Update(Endpoint("install", Document("@/files/good.pkg")));
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("will be updated to package version 231.0.7.0")) << r.Out;
  EXPECT_NE(std::string::npos, r.Out.find("Firmware update is completed.")) << r.Out;
  // The package stays where it was downloaded; the metadata document was never a file.
  const std::vector<std::string> files = WorkFiles();
  ASSERT_EQ(1u, files.size());
  EXPECT_EQ(0u, files[0].find("KRVe7c16a10."));

  EXPECT_NE(std::string::npos, box.Run({"--list"}).Out.find("231.0.7.0"));
  EXPECT_NE(std::string::npos, box.Run({"-i", "1", "nvm", "--list"}).Out.find("231.0.7.0"));
  EXPECT_EQ(0, box.Run({"-i", "1", "nvm", "--verify"}).ExitStatus);
}

// A package that does not arrive whole, or arrives damaged, is neither installed nor kept.
TEST_F(FwOnline, BrokenDownloadLeavesNoFileAndTheFlashUnchanged) {
  ServePackage("new.pkg", {"--version", "231.0.7.0"});
  ServePackage("badcrc.pkg", {"--version", "231.0.7.0", "--corrupt", "crc"});
  struct Case {
    const char* Name;
    const char* Path;
    const char* Message;
    const char* Exit;
  };
  const Case cases[] = {
      // The connection closes before the announced length.
      {"cut", "@/broken/files/new.pkg", "Downloading firmware package failed.", "0C002024"},
      // The transfer completes, but the server sent only half the package.
      {"half", "@/short/files/new.pkg", "Package verification failed.", "0C002039"},
      {"badcrc", "@/files/badcrc.pkg", "Package verification failed.", "0C002039"},
      // Whatever the server sends in place of a package (here bytes that are no package at all).
      {"junk", "@/files/pkg.bin", "Package installation failed.", "0C002025"},
  };
  const std::string before = Flash();
  ASSERT_FALSE(before.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    E2eResult r = Update(Endpoint(c.Name, Document(c.Path)));
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(std::string("EXIT CODE : ") + c.Exit)) << All(r);
    EXPECT_TRUE(WorkFiles().empty()) << All(r);
    EXPECT_TRUE(before == Flash());
  }
  EXPECT_EQ(std::string::npos, box.Run({"--list"}).Out.find("231.0.7.0"));
}

// Every refusal says why, exits with its status and leaves the working folder empty: no
// metadata file and no partial package.
TEST_F(FwOnline, RefusalsLeaveNothingBehind) {
  const std::string plainUrl = "http://127.0.0.1:" + gServer->PlainPort + "/files/pkg.bin";
  struct Case {
    const char* Name;
    std::string Document;
    const char* Ca;
    const char* Message;
    const char* Exit;
  };
  const Case cases[] = {
      {"nodata", "{\n  \"Result\": \"No Data available\",\n  \"Version\": \"1.0.0.0\",\n}\n", "ca.pem",
       "Online firmware update is not supported.", "0C002009"},
      {"noversion", "{\n  \"Name\": \"KN-A6200\",\n  \"URL\": \"@/files/pkg.bin\",\n}\n", "ca.pem",
       "Online firmware update is not supported.", "0C002009"},
      {"nourl", "{\n  \"Version\": \"230.1.160.0\",\n}\n", "ca.pem", "FW package URL is not available for this device.",
       "0C002023"},
      {"outside", Document("https://localhost:" + gServer->Port + "/files/pkg.bin"), "ca.pem",
       "is outside the documentation endpoint", "0C002024"},
      {"plain", Document(plainUrl), "ca.pem", "is outside the documentation endpoint", "0C002024"},
      {"tohttp", Document("@/redirect-http/files/pkg.bin"), "ca.pem", "Downloading firmware package failed.",
       "0C002024"},
      {"elsewhere", Document("@/redirect-other/files/pkg.bin"), "ca.pem", "outside the documentation endpoint",
       "0C002024"},
      {"wrongca", Document("@/files/pkg.bin"), "other.pem", "Download Metadata in JSON format failed.", "0C002021"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    E2eResult r = Update(Endpoint(c.Name, c.Document), c.Ca);
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    EXPECT_NE(std::string::npos, All(r).find(std::string("EXIT CODE : ") + c.Exit)) << All(r);
    EXPECT_TRUE(WorkFiles().empty()) << All(r);
  }
}

// A server that sends part of the package and then nothing ends the run with a time-out
// instead of hanging it.
TEST_F(FwOnline, StalledServerEndsWithATimeout) {
  E2eOptions o;
  o.Args = {"-i", "1", "fw", "--update", "--online"};
  o.WorkDir = box.WorkDir;
  o.Env = {{"VELMAR_SIM_DIR", box.SimDir},
           {"HOME", box.Root},
           {"VELMAR_ONLINE_ENDPOINT", Endpoint("stalled", Document("@/stall/files/pkg.bin"))},
           {"VELMAR_ONLINE_CA_BUNDLE", gServer->Dir + "/ca.pem"},
           {"VELMAR_ONLINE_TIMEOUT", "2"}};
  o.SafetyLimitSeconds = 60;
  E2eResult r = E2eRunProgram(o);
  ASSERT_FALSE(r.TimedOut);
  EXPECT_NE(std::string::npos, All(r).find("the server sent no data for 2 seconds")) << All(r);
  EXPECT_NE(std::string::npos, All(r).find("EXIT CODE : 0C002024")) << All(r);
  EXPECT_TRUE(WorkFiles().empty());

  // One that keeps sending a byte every half second meets the total deadline instead.
  o.Env.back() = {"VELMAR_ONLINE_TIMEOUT", "5"};
  o.Env.emplace_back("VELMAR_ONLINE_DEADLINE", "2");
  o.Env[2] = {"VELMAR_ONLINE_ENDPOINT", Endpoint("dripping", Document("@/drip/files/pkg.bin"))};
  r = E2eRunProgram(o);
  ASSERT_FALSE(r.TimedOut);
  EXPECT_NE(std::string::npos, All(r).find("the download did not finish within 2 seconds")) << All(r);
  EXPECT_TRUE(WorkFiles().empty());
}

// The library side: a download never replaces a file that is already there, and a bad
// endpoint setting is refused before anything is sent.
TEST_F(FwOnline, DownloadKeepsAnExistingFileAndRefusesBadEndpoints) {
  OnlineSettings settings;
  settings.Endpoint = gServer->Base();
  settings.CaBundle = gServer->Dir + "/ca.pem";
  const std::string path = box.Path("there.pkg");
  box.WriteFile("there.pkg", "mine");
  std::string error;
  EXPECT_NE(0u, niciDownloadToFile(settings, gServer->Base() + "/files/pkg.bin", path, &error));
  EXPECT_EQ("mine", box.ReadFile("there.pkg"));
  EXPECT_NE(std::string::npos, error.find("already exists")) << error;

  for (const char* endpoint : {"http://127.0.0.1", "https://", "ftp://host", "https://user@host"}) {
    E2eResult r = box.Run({"-i", "1", "fw", "--update", "--online"}, "", {{"VELMAR_ONLINE_ENDPOINT", endpoint}});
    EXPECT_NE(std::string::npos, All(r).find("is not an https:// URL with a host")) << endpoint << All(r);
  }
}

TEST(OnlineDownload, UrlsMustStayInsideTheEndpoint) {
  OnlineSettings s;
  s.Endpoint = "https://docs.example:8443/base";
  EXPECT_TRUE(niciOnlineUrlAllowed(s, "https://docs.example:8443/files/a.pkg"));
  for (const char* url : {"https://docs.example:8443", "https://docs.example:8443.evil/x", "https://docs.example/x",
                          "http://docs.example:8443/x", "https://docs.example:8443@evil/x",
                          "https://docs.example:84430/x", "https://docs.example:8443/a b"})
    EXPECT_FALSE(niciOnlineUrlAllowed(s, url)) << url;
}

TEST(OnlineDownload, MetadataFieldsFollowTheLineRules) {
  struct Case {
    const char* Document;
    const char* Key;
    OnlineMetadata Result;
    const char* Value;
  };
  const Case cases[] = {
      {"{\n \"Version\": \"1.2.3.4\",\n}", "Version", OnlineMetadata::Found, "1.2.3.4"},
      {"\"URL\": \"https://h/a:b\"\n", "URL", OnlineMetadata::Found, "https://h/a:b"},
      {"No Data available\n\"Version\": \"1.2\"", "Version", OnlineMetadata::NoData, ""},
      {"\"Version\": \"1.2\"\nNo Data available", "Version", OnlineMetadata::Found, "1.2"},
      {"\"Version\": 12, \"x\"\n", "Version", OnlineMetadata::NotFound, ""},
      {"\"Version\": \"unterminated\n", "Version", OnlineMetadata::NotFound, ""},
      {"", "Version", OnlineMetadata::NotFound, ""},
  };
  for (const Case& c : cases) {
    std::string value;
    EXPECT_EQ(c.Result, niciOnlineMetadataField(c.Document, c.Key, &value)) << c.Document;
    EXPECT_EQ(c.Value, value) << c.Document;
  }
  // A line is read in pieces of 255 characters: a key beyond the first piece starts a piece of
  // its own.
  std::string longLine(300, 'x');
  longLine.replace(260, 0, "\"Version\": \"9.9\"");
  std::string value;
  EXPECT_EQ(OnlineMetadata::Found, niciOnlineMetadataField(longLine, "Version", &value));
  EXPECT_EQ("9.9", value);
}

}  // namespace
#endif  // _WIN32
