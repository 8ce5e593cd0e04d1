// End-to-end tests of debug tokens: the program writes the token files, the simulator's signer
// signs, the simulated firmware verifies. Token files are also decoded by an independent CBOR
// decoder (python3's cbor2) to check their structure.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/e2e_fixture.h"

namespace {

const char* kClaims =
    "{\n   \"supported-claims\": {\n      \"fwcli\": \"2\",\n      \"persist\": \"1\",\n"
    "      \"exp\": \"4102444800\"\n   }\n}\n";

class DebugToken : public E2eTest {
 protected:
  void SetUp() override {
    box.WriteFile("claims.json", kClaims);
    const E2eResult r = Token({"-a", "--show"});  // also creates the default host
    ASSERT_EQ(0, r.ExitStatus) << r.Out << r.Err;
  }
  // Device 1 is the generation-6 adapter of the default host (adapter0).
  E2eResult Token(std::vector<std::string> words) const {
    std::vector<std::string> args = {"-i", "1", "debug", "-K"};
    args.insert(args.end(), words.begin(), words.end());
    return box.Run(args, "", {{"TZ", "UTC"}});
  }
  // generate, sign with the simulated board's key, insert: the signed token's path.
  std::string SignedToken() const {
    EXPECT_EQ(0, Token({"-G", "-f", "claims.json", "-o", "u.cbor"}).ExitStatus);
    EXPECT_EQ(0, box.RunSim({"token-sign", "adapter0", "-i", box.Path("u.cbor"), "-o", box.Path("t.sig")}).ExitStatus);
    EXPECT_EQ(0, Token({"-I", "-N", "t.sig", "-f", "claims.json", "-o", "s.cbor"}).ExitStatus);
    return "s.cbor";
  }
  // Runs a python3 snippet with cbor2 on a file of the working folder; its standard output.
  std::string Python(const std::string& code, const std::string& file) const {
    E2eOptions o;
    o.Binary = "/usr/bin/python3";
    o.Args = {"-c", "import cbor2, sys\nd = cbor2.loads(open(sys.argv[1], 'rb').read())\n" + code, box.Path(file)};
    const E2eResult r = E2eRunProgram(o);
    EXPECT_EQ(0, r.ExitStatus) << r.Err;
    return r.Out;
  }
};

TEST_F(DebugToken, GenerateSignInsertEnableShowDisable) {
  const std::string token = SignedToken();
  // Independent decoding: the unsigned file is a byte string holding the Sig_structure; the
  // signed one is tag 18 over four items with the claims map inside.
  EXPECT_EQ("Signature1 {1: -51, 3: 15} b'' [7, -67000, -67001, 4, -68100]\n",
            Python("s = cbor2.loads(d)\nprint(s[0], cbor2.loads(s[1]), s[2], list(cbor2.loads(s[3])))", "u.cbor"));
  EXPECT_EQ("18 4 b'' 96 2 True 4102444800 8 64\n",
            Python("v = d.value\nm = cbor2.loads(v[2])\n"
                   "print(d.tag, len(v), v[1], len(v[3]), m[-68100], m[-67001], m[4], len(m[7]), len(m[-67000]))",
                   token));
  struct stat st {};
  ASSERT_EQ(0, stat(box.Path(token).c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777) << "a signed token is a grant: its owner's only";

  E2eResult r = Token({"-E", "-f", token});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Debug token enabled successfully."));
  r = Token({"-A", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Active Claims\n  fwcli        : 2\n  persist      : 1\n"
                                          "  exp          : Fri Jan 01 12:00:00 AM UTC 2100\n"))
      << r.Out;
  r = Token({"-A", "-f", "active.json"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const auto saved = nlohmann::json::parse(box.ReadFile("active.json"));
  EXPECT_EQ("2", saved["active-claims"]["fwcli"]);

  // The nonce is used up: the same token cannot be enabled twice.
  r = Token({"-E", "-f", token});
  EXPECT_NE(std::string::npos, All(r).find("No active nonce exists on the board.")) << All(r);
  EXPECT_EQ(0x25, r.ExitStatus);

  r = Token({"-B"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_NE(std::string::npos, r.Out.find("Debug token disabled successfully."));
  r = Token({"-B"});
  EXPECT_NE(std::string::npos, All(r).find("No active debug tokens found."));
}

TEST_F(DebugToken, TheBoardRefusesTokensItDidNotGrant) {
  const struct {
    const char* Name;
    std::vector<std::string> Change;  // velmar-sim set words for adapter0 after signing
    const char* Message;
  } kCases[] = {
      {"expired", {"table.token.0.fw_time=4102444801"}, "The token is expired."},
      {"other nonce", {"table.token.0.nonce=0x1234"}, "The token cti (nonce) does not match the board's active nonce."},
      {"other board", {"bytes.token.auth_id=" + std::string(128, '0')},
       "The token auth_id does not match the board's diagnostic auth id."},
      {"fewer rights", {"table.token_supported.0.value=1"}, "The token contains a claim with an invalid value."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Name);
    const std::string token = SignedToken();
    std::vector<std::string> set = {"set", "adapter0"};
    set.insert(set.end(), c.Change.begin(), c.Change.end());
    ASSERT_EQ(0, box.RunSim(set).ExitStatus);
    const E2eResult r = Token({"-E", "-f", token});
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
    box.RunSim(
        {"set", "adapter0", "table.token.0.fw_time=0", "table.token_supported.0.value=2", "table.token.0.nonce=0"});
  }
  // A signature made over other claims.
  SignedToken();
  box.WriteFile("claims.json", "{\n   \"supported-claims\": {\n      \"fwcli\": \"1\"\n   }\n}\n");
  ASSERT_EQ(0, Token({"-I", "-N", "t.sig", "-f", "claims.json", "-o", "s.cbor"}).ExitStatus);
  E2eResult r = Token({"-E", "-f", "s.cbor"});
  EXPECT_NE(std::string::npos, All(r).find("The token failed authentication.")) << All(r);
  EXPECT_EQ(0x29, r.ExitStatus);
}

// A token whose claims map names fwcli twice, signed by the board's own key: well signed, and
// still refused.
TEST_F(DebugToken, DuplicateClaimsAreRefused) {
  SignedToken();
  std::string u = box.ReadFile("u.cbor");
  // The payload is the last item of the Sig_structure: add a second fwcli pair to its map.
  const std::string fwcli("\x3A\x00\x01\x0A\x03\x02", 6);
  const size_t mapAt = u.find('\xA5', 20);
  ASSERT_NE(std::string::npos, mapAt);
  std::string payload = u.substr(mapAt) + fwcli;
  payload[0] = '\xA6';
  std::string sig = u.substr(2, mapAt - 2 - 2);  // up to the payload's byte-string header
  sig += std::string("\x58") + static_cast<char>(payload.size()) + payload;
  box.WriteFile("dup.cbor", std::string("\x58") + static_cast<char>(sig.size()) + sig);
  ASSERT_EQ(0,
            box.RunSim({"token-sign", "adapter0", "-i", box.Path("dup.cbor"), "-o", box.Path("dup.sig")}).ExitStatus);
  const std::string signature = box.ReadFile("dup.sig");
  std::string token = std::string("\xD2\x84\x47\xA2\x01\x39\x00\x32\x03\x0F\x40", 11);
  token += std::string("\x58") + static_cast<char>(payload.size()) + payload;
  token += std::string("\x58") + static_cast<char>(signature.size()) + signature;
  box.WriteFile("dup-signed.cbor", token);
  const E2eResult r = Token({"-E", "-f", "dup-signed.cbor"});
  EXPECT_NE(std::string::npos, All(r).find("The token contains duplicate claims.")) << All(r);
}

// Token files that are no COSE_Sign1 at all, among them counts that claim far more entries
// than the file holds: the board refuses them as unreadable, without reserving room for them.
TEST_F(DebugToken, UnreadableTokensAreRefused) {
  const std::string kFiles[] = {
      std::string("\xD2\xBA\xBA\xBA\xBA\xBA", 6),              // a map of 3 billion pairs
      std::string("\xD2\x9B\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 10),  // an array of 2^64-1 items
      std::string("\xD2\x81\x81\x81\x99\x40\x00", 7),  // nested arrays, the inner one too long
      std::string("\xD2\x84\x40", 3),
  };
  for (const std::string& file : kFiles) {
    ASSERT_EQ(0, Token({"-G", "-f", "claims.json", "-o", "u.cbor"}).ExitStatus);  // a fresh nonce
    box.WriteFile("bad.cbor", file);
    const E2eResult r = Token({"-E", "-f", "bad.cbor"});
    EXPECT_NE(0, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find("Failed to parse the CWT token.")) << All(r);
  }
}

TEST_F(DebugToken, FormsAndFilesRefusedBeforeAnythingIsSent) {
  const struct {
    std::vector<std::string> Words;
    const char* Message;
  } kCases[] = {
      {{"-a", "--show", "-f", "x"}, "Command 'debug' has invalid syntax."},
      {{"-a"}, "Command 'debug' has invalid syntax."},
      {{"-G", "-f", "claims.json", "-o"}, ""},
      {{"-G", "-f", "claims.json", "-N", "t.sig"}, "Command 'debug' has invalid syntax."},
      {{"-E"}, "Command 'debug' has invalid syntax."},
      {{"-E", "-f", "missing.cbor"}, "File 'missing.cbor' does not exist"},
      {{"-G", "-f", "missing.json"}, "File 'missing.json' does not exist"},
      {{"-G", "-f", "bad.json"}, "Invalid value found '3' for key 'fwcli'."},
      {{"-I", "-N", "missing.sig", "-f", "claims.json"}, "File 'missing.sig' does not exist"},
      // Files that cannot be read or written say why, the size bound included.
      {{"-E", "-f", "huge.cbor"}, "'huge.cbor' is larger than the 65536 bytes a token file may hold."},
      {{"-I", "-N", "huge.cbor", "-f", "claims.json"}, "'huge.cbor' is larger than the 65536 bytes"},
      {{"-G", "-f", "huge.cbor"}, "Failed to read the file huge.cbor.\nERROR: 'huge.cbor' is larger than the 65536 bytes"},
      {{"-G", "-f", "claims.json", "-o", "folder"}, "'folder' is a folder; name a file instead."},
  };
  box.WriteFile("bad.json", "{\n   \"supported-claims\": {\n      \"fwcli\": \"3\"\n   }\n}\n");
  box.WriteFile("huge.cbor", std::string(65537, 'x'));
  std::filesystem::create_directory(box.Path("folder"));
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Words.back());
    const E2eResult r = Token(c.Words);
    EXPECT_NE(0, r.ExitStatus);
    EXPECT_NE(std::string::npos, All(r).find(c.Message)) << All(r);
  }
  // Tokens are offered on the newest family only: elsewhere --token is no option of debug.
  const E2eResult r = box.Run({"-i", "3", "debug", "-K", "-a", "--show"});
  EXPECT_NE(0, r.ExitStatus);
}

TEST_F(DebugToken, DefaultFileNameCarriesTheBoardSerial) {
  E2eResult r = Token({"-G", "-f", "claims.json"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "Successfully created unsigned CBOR debug token file \"niccwt_KN6026100000_unsigned.cbor"))
      << r.Out;
  // An FRU item that ends inside the serial number: the VPD's serial, not the part before the end.
  ASSERT_EQ(0, box.Run({"-i", "1", "nvm", "-r", "-f", "fru.bin", "-t", "FRU"}).ExitStatus);
  box.WriteFile("short.bin", box.ReadFile("fru.bin").substr(0, 60));
  ASSERT_EQ(0, box.Run({"-i", "1", "nvm", "-w", "-f", "short.bin", "-t", "FRU"}).ExitStatus);
  r = Token({"-G", "-f", "claims.json"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  EXPECT_TRUE(Has(r.Out, "\"niccwt_KN6026100000_unsigned.cbor")) << r.Out;
}

// A token made from an answer without its nonce (or with part of the auth id) could never be
// enabled: generating and inserting fail instead of writing one with zeros.
TEST_F(DebugToken, AShortAuthIdAnswerMakesNoToken) {
  for (const char* length : {"16", "40"}) {
    SCOPED_TRACE(length);
    ASSERT_EQ(0, box.RunSim({"fault", "clear"}).ExitStatus);
    ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0xff2f", "when=every", "action=short",
                             std::string("length=") + length})
                     .ExitStatus);
    const E2eResult r = Token({"-G", "-f", "claims.json", "-o", "short.cbor"});
    EXPECT_NE(0, r.ExitStatus) << All(r);
    EXPECT_NE(std::string::npos, All(r).find("Failed to get the debug authorization ID's.")) << All(r);
    EXPECT_FALSE(std::filesystem::exists(box.Path("short.cbor")));
  }
}

TEST_F(DebugToken, FirmwareErrorsAndJson) {
  const std::string token = SignedToken();
  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0xff30", "when=nth", "n=1", "action=fw_error",
                           "error_code=1", "cmd_err=11"})
                   .ExitStatus);
  E2eResult r = Token({"-E", "-f", token});
  EXPECT_NE(std::string::npos, All(r).find("Unable to allocate memory to save token to NVM.")) << All(r);
  EXPECT_EQ(0x2F, r.ExitStatus);
  ASSERT_EQ(0, box.RunSim({"fault", "add", "adapter=adapter0", "request=0x00cb", "when=nth", "n=1", "action=fw_error",
                           "error_code=2"})
                   .ExitStatus);
  r = Token({"-a", "--show"});
  EXPECT_NE(std::string::npos, All(r).find("Failed to get the supported debug token claims.")) << All(r);

  r = box.Run({"-j", "-i", "1", "debug", "-K", "-a", "--show"});
  ASSERT_EQ(0, r.ExitStatus) << All(r);
  const auto doc = nlohmann::json::parse(r.Out.substr(r.Out.find('{')));
  EXPECT_EQ("2", doc["velmar"]["collections"]["supported-claims"]["fwcli"]);
}

}  // namespace
