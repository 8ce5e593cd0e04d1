// Debug tokens: the claims-file rules, the exact CBOR bytes of the token files and the decoding
// of the firmware's claims tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/statuses.h"
#include "tamsel_lib/hal/nic/debug/debug_token.h"

namespace {

// Checks the debug token code at three points: parsing a claims file, encoding claims as CBOR, and
// decoding a claims table. The parser tests build JSON text with Claims and pass it through Parse,
// which fixes the file name the messages quote. The CBOR tests write the expected bytes by hand
// around the values Board sets. The table tests lay out a 256-byte buffer with Table and Entry and
// check which entries come back.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// The members text must bring its own commas and line ends, since the separator faults under test
// lie in it.
std::string Claims(const std::string& members) {
  return "{\n   \"supported-claims\": {\n" + members + "   }\n}\n";
}

uint32_t Parse(const std::string& text, TokenClaims* claims, std::string* message) {
  return nicParseTokenClaims(Bytes(text), "c.json", claims, message);
}

TEST(TokenClaimsFile, AcceptedFileSetsExactlyTheGivenClaims) {
  TokenClaims c;
  std::string message;
  ASSERT_EQ(0u, Parse(Claims("      \"fwcli\": \"2\" ,\n\t\"persist\": \"0\",\t\n      \"exp\": \"4294967294\" \n"), &c,
                      &message))
      << message;
  EXPECT_TRUE(c.FwcliGiven && c.PersistGiven && c.ExpGiven);
  EXPECT_FALSE(c.DiagrwEnGiven);
  EXPECT_EQ(2, c.Fwcli);
  EXPECT_EQ(0, c.Persist);
  EXPECT_EQ(4294967294u, c.Exp);
  // A file without its inner object line, as a hand-written one may be.
  ASSERT_EQ(0u, Parse("{\n  \"diagrw_en\": \"1\"\n}\n\n", &c, &message)) << message;
  EXPECT_TRUE(c.DiagrwEnGiven);
}

TEST(TokenClaimsFile, RefusedFilesSayWhy) {
  const struct {
    std::string Text;
    std::string Message;
  } kCases[] = {
      {"[\n \"fwcli\": \"1\"\n}\n}\n", "Invalid data found in c.json file."},
      {Claims("      \"fwcli\" \"1\"\n"), "Invalid key-value format found in c.json file."},
      {Claims("      fwcli: \"1\"\n"), "Invalid key-value format in c.json file."},
      {Claims("      \"debug\": \"1\"\n"), "Invalid key found 'debug' in c.json file."},
      {Claims("      \"fwcli\": 1\n"), "Invalid value found in c.json file."},
      {Claims("      \"fwcli\":\"1\"\n"), "Invalid value found in c.json file."},
      {Claims("      \"fwcli\": \"0x1\"\n"), "Invalid value provided for the key 'fwcli'."},
      {Claims("      \"fwcli\": \"3\"\n"), "Invalid value found '3' for key 'fwcli'."},
      {Claims("      \"persist\": \"2\"\n"), "Invalid value found '2' for key 'persist'."},
      {Claims("      \"exp\": \"4294967295\"\n"), "Invalid value found '4294967295' for key 'exp'."},
      {Claims("      \"exp\": \"99999999999\"\n"), "Invalid value found '99999999999' for key 'exp'."},
      {Claims("      \"fwcli\": \"1\",\n"), "Invalid key-value format for key 'fwcli' in c.json file."},
      {Claims("      \"fwcli\": \"1\"\n      \"exp\": \"5\"\n"),
       "Terminating character ',' missing for key 'fwcli' in c.json file."},
      {Claims("      \"fwcli\": \"1\",\n      \"fwcli\": \"2\"\n"), "Duplicate key 'fwcli' found in c.json file."},
      {"", "Invalid data found in c.json file."},
      // Lines are read 1023 characters at a time: the first piece of a longer one has no value end.
      {Claims("      \"exp\": \"" + std::string(1100, '1') + "\"\n"), "Invalid value found in c.json file."},
      // Cut short or empty: no token is made from what is left.
      {"{", "The c.json file is incomplete: an object or a closing brace is missing."},
      {"{\n   \"supported-claims\": {\n", "The c.json file is incomplete: an object or a closing brace is missing."},
      {"{}", "The c.json file names no claim."},
      {"{\n}\n", "The c.json file names no claim."},
      {Claims(""), "The c.json file names no claim."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.Text);
    TokenClaims claims;
    std::string message;
    EXPECT_EQ(TAMSEL_STATUS_NIC_FILE_READ_FAILURE, Parse(c.Text, &claims, &message));
    EXPECT_EQ(c.Message, message);
  }
}

// The nonce and auth id bytes all differ from their neighbours, so a swapped byte order would
// show. No Given flag is set here; each test turns on the claims it needs.
TokenClaims Board() {
  TokenClaims c;
  c.Nonce = 0x0102030405060708ull;
  for (size_t i = 0; i < TOKEN_AUTH_ID_SIZE; ++i) c.AuthId[i] = static_cast<uint8_t>(0xA0 + i);
  return c;
}

std::vector<uint8_t> AuthIdPair() {
  // 0x3A starts a negative integer with a 4-byte argument: 0x000105B7 is 66999, so the key is -1 -
  // 66999 = -67000. 0x58 0x40 announces a byte string of 64 bytes, which TOKEN_AUTH_ID_SIZE has to
  // match.
  std::vector<uint8_t> b = {0x3A, 0x00, 0x01, 0x05, 0xB7, 0x58, 0x40};
  for (size_t i = 0; i < TOKEN_AUTH_ID_SIZE; ++i) b.push_back(static_cast<uint8_t>(0xA0 + i));
  return b;
}

TEST(TokenCbor, ClaimsMapUsesTheFixedWidthsInOrder) {
  TokenClaims c = Board();
  c.ExpGiven = 1;
  c.Exp = 0x12345678;
  std::vector<uint8_t> map;
  ASSERT_TRUE(nicGenerateCWT(c, &map));
  // 0xA3 is a map of three pairs, and 0x48 an 8-byte string that holds the nonce with its high
  // byte first.
  std::vector<uint8_t> want = {0xA3, 0x07, 0x48, 1, 2, 3, 4, 5, 6, 7, 8};
  for (uint8_t b : AuthIdPair()) want.push_back(b);
  // 0x1B is the 8-byte integer form, used for exp even though this value would fit in four bytes.
  for (uint8_t b : {0x04, 0x1B, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}) want.push_back(b);
  EXPECT_EQ(want, map);

  // Every claim: persist after the auth id, then exp, diagrw_en, fwcli last.
  c.PersistGiven = c.DiagrwEnGiven = c.FwcliGiven = 1;
  c.Persist = 1;
  c.DiagrwEn = 0;
  c.Fwcli = 2;
  // The same vector is passed again, so the result must replace the old map; appended bytes would
  // leave 0xA3 at the front instead of 0xA6.
  ASSERT_TRUE(nicGenerateCWT(c, &map));
  EXPECT_EQ(0xA6, map[0]);
  // persist and diagrw_en are written as the CBOR booleans 0xF5 and 0xF4, while fwcli stays the
  // integer 2.
  const std::vector<uint8_t> tail = {0x3A, 0x00, 0x01, 0x05, 0xB8, 0xF5, 0x04, 0x1B, 0, 0, 0, 0, 0x12, 0x34, 0x56,
                                     0x78, 0x3A, 0x00, 0x01, 0x09, 0xA2, 0xF4, 0x3A, 0x00, 0x01, 0x0A, 0x03, 0x02};
  // Stops the test before the subtraction below could step back past the start of the map.
  ASSERT_GE(map.size(), tail.size());
  EXPECT_EQ(tail, std::vector<uint8_t>(map.end() - static_cast<long>(tail.size()), map.end()));
}

TEST(TokenCbor, UnsignedAndSignedFilesStartAsTheVerifierExpects) {
  TokenClaims c = Board();
  c.FwcliGiven = 1;
  std::vector<uint8_t> payload, unsignedToken, signedToken;
  ASSERT_TRUE(nicGenerateCWT(c, &payload));
  ASSERT_TRUE(nicBuildUnsignedToken(c, &unsignedToken));
  // A 7-byte string that wraps a map of two pairs: key 1 with -51 and key 3 with 15.
  const std::vector<uint8_t> protectedHeader = {0x47, 0xA2, 0x01, 0x39, 0x00, 0x32, 0x03, 0x0F};
  // An array of four items, the first a text of 10 characters.
  std::vector<uint8_t> sig = {0x84, 0x6A};
  for (char ch : std::string("Signature1")) sig.push_back(static_cast<uint8_t>(ch));
  sig.insert(sig.end(), protectedHeader.begin(), protectedHeader.end());
  // 0x40 is an empty byte string. The payload is 88 bytes here, and 0x58 with a single length byte
  // suits 24 to 255 bytes.
  sig.insert(sig.end(), {0x40, 0x58, static_cast<uint8_t>(payload.size())});
  sig.insert(sig.end(), payload.begin(), payload.end());
  // The whole structure is wrapped in a byte string of its own: 2 + 10 + 8 + 3 + 88 = 111 bytes.
  std::vector<uint8_t> want = {0x58, static_cast<uint8_t>(sig.size())};
  want.insert(want.end(), sig.begin(), sig.end());
  EXPECT_EQ(want, unsignedToken);

  // Filler bytes are enough, since the builder places the signature without checking it; 96 is the
  // 0x60 expected below.
  const std::vector<uint8_t> signature(96, 0x5A);
  ASSERT_TRUE(nicBuildSignedToken(c, signature, &signedToken));
  // 0xD2 is CBOR tag 18, the COSE mark for a message with one signer. The text Signature1 is
  // absent from this form, and the signature comes last.
  want = {0xD2, 0x84};
  want.insert(want.end(), protectedHeader.begin(), protectedHeader.end());
  want.insert(want.end(), {0x40, 0x58, static_cast<uint8_t>(payload.size())});
  want.insert(want.end(), payload.begin(), payload.end());
  want.insert(want.end(), {0x58, 0x60});
  want.insert(want.end(), signature.begin(), signature.end());
  EXPECT_EQ(want, signedToken);
}

std::vector<uint8_t> Table(uint16_t subtype, uint8_t count) {
  std::vector<uint8_t> t(256, 0);
  // Structure number 400 and the subtype are stored low byte first, and the entry count is the
  // single byte at offset 5.
  t[0] = 400 & 0xFF, t[1] = 400 >> 8, t[5] = count, t[6] = subtype & 0xFF, t[7] = subtype >> 8;
  return t;
}
void Entry(std::vector<uint8_t>& t, size_t i, int32_t key, uint8_t type, std::vector<uint8_t> value) {
  // Entries follow a 16-byte header and take 16 bytes each, so i must stay below 15 in a 256-byte
  // table.
  uint8_t* e = t.data() + 16 + 16 * i;
  for (int b = 0; b < 4; ++b) e[b] = static_cast<uint8_t>(static_cast<uint32_t>(key) >> (8 * b));
  e[4] = type;
  for (size_t b = 0; b < value.size(); ++b) e[8 + b] = value[b];
}

TEST(TokenClaimsTable, DecodesEachValueTypeAndSkipsWhatItDoesNotKnow) {
  std::vector<uint8_t> t = Table(0x320, 6);
  Entry(t, 0, TOKEN_CLAIM_FWCLI, 1, {2});
  Entry(t, 1, TOKEN_CLAIM_DIAGRW_EN, 2, {0x01, 0x00});         // big-endian u16
  Entry(t, 2, TOKEN_CLAIM_PERSIST, 9, {1});                    // unknown value type
  Entry(t, 3, 12345, 1, {1});                                  // unknown claim
  Entry(t, 4, TOKEN_CLAIM_EXP, 3, {0x12, 0x34, 0x56, 0x78});   // big-endian u32
  Entry(t, 5, TOKEN_CLAIM_EXP, 4, {0x78, 0x56, 0x34, 0x12});   // little-endian u32
  uint32_t count = 0;
  std::vector<TokenTableClaim> claims;
  ASSERT_EQ(0u, niciDecodeTokenClaimsTable(t, 0x320, &count, &claims));
  // The count is the table's own and includes the two skipped entries, so it can exceed the number
  // of claims returned. The two exp entries are both kept, in table order.
  EXPECT_EQ(6u, count);
  ASSERT_EQ(4u, claims.size());
  EXPECT_STREQ("fwcli", claims[0].Name);
  EXPECT_EQ(2u, claims[0].Value);
  EXPECT_EQ(256u, claims[1].Value);
  EXPECT_EQ(0x12345678u, claims[2].Value);
  EXPECT_EQ(0x12345678u, claims[3].Value);
}

TEST(TokenClaimsTable, RefusesATableThatIsNotTheOneAskedFor) {
  uint32_t count = 0;
  std::vector<TokenTableClaim> claims;
  EXPECT_NE(0u, niciDecodeTokenClaimsTable(Table(0x321, 1), 0x320, &count, &claims));  // other subtype
  std::vector<uint8_t> t = Table(0x320, 1);
  t[0] = 1;  // other structure
  EXPECT_NE(0u, niciDecodeTokenClaimsTable(t, 0x320, &count, &claims));
  // 16 entries would need 16 + 16 * 16 = 272 bytes of the 256, while 15 end exactly at the
  // buffer's end.
  EXPECT_NE(0u, niciDecodeTokenClaimsTable(Table(0x320, 16), 0x320, &count, &claims));  // beyond the buffer
  EXPECT_EQ(0u, niciDecodeTokenClaimsTable(Table(0x320, 15), 0x320, &count, &claims));
  EXPECT_NE(0u, niciDecodeTokenClaimsTable(std::vector<uint8_t>(100, 0), 0x320, &count, &claims));
}

}  // namespace
