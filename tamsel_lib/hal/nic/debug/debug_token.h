#pragma once
// Debug tokens: signed grants that unlock diagnostic features of the firmware for a while.
//
// The firmware supplies a nonce and the board's diagnostic auth id; the program builds the
// claims (a CBOR Web Token map), the to-be-signed structure (COSE Sig_structure) written as the
// "unsigned" token file, and, from a signature made elsewhere, the COSE_Sign1 "signed" token
// file, which it hands to the firmware to enable. Every byte of the CBOR is fixed: integer
// widths are chosen per key, not the shortest form, because the firmware's verifier expects
// exactly these encodings.
#include <cstdint>
#include <string>
#include <vector>

// Claim keys, the same numbers in the firmware's claims table and in the token.
constexpr int32_t TOKEN_CLAIM_EXP = 4;
constexpr int32_t TOKEN_CLAIM_CTI = 7;
constexpr int32_t TOKEN_CLAIM_AUTH_ID = -67000;
constexpr int32_t TOKEN_CLAIM_PERSIST = -67001;
constexpr int32_t TOKEN_CLAIM_DIAGRW_EN = -68003;
constexpr int32_t TOKEN_CLAIM_FWCLI = -68100;
constexpr int32_t TOKEN_ALGORITHM = -51;
constexpr size_t TOKEN_AUTH_ID_SIZE = 64;
constexpr uint32_t TOKEN_EXP_INVALID = 0xFFFFFFFF;
// Claims files are a few lines; anything far larger is not one.
constexpr size_t TOKEN_CLAIMS_FILE_MAX = 64 * 1024;
// A signed token is a few hundred bytes plus the signature.
constexpr size_t TOKEN_FILE_MAX = 64 * 1024;

// One token's claims, as read from a claims file plus the firmware's nonce and auth id.
struct TokenClaims {
  uint8_t FwcliGiven = 0;
  uint8_t DiagrwEnGiven = 0;
  uint8_t PersistGiven = 0;
  uint8_t ExpGiven = 0;
  uint8_t DiagrwEn = 0;  // 0 or 1
  uint8_t Persist = 0;   // 0 or 1
  uint8_t Fwcli = 0;     // 0 to 2
  uint32_t Exp = 0;      // seconds since 1970-01-01T00:00Z
  int32_t Algorithm = TOKEN_ALGORITHM;
  uint64_t Nonce = 0;
  uint8_t AuthId[TOKEN_AUTH_ID_SIZE] = {};
};

// One claim of a firmware claims table, decoded. Entries with a key or value type this program
// does not know are left out.
struct TokenTableClaim {
  int32_t Key = 0;
  const char* Name = "";  // "fwcli", "diagrw_en", "persist" or "exp"
  uint8_t ValueType = 0;  // 1..5
  uint32_t Value = 0;
  bool Signed = false;    // shown with "%d" (types 1, 2 and 5), else "%u"
};

// Name of a known claim key, or nullptr.
const char* niciTokenClaimName(int32_t key);

// ---- Firmware requests (handle: the device's ProductHandle). ----
// Whether the running firmware supports tokens (dev_caps_cfg bit 17 of a fresh handshake).
uint32_t niciDebugTokenSupported(uint32_t handle, bool* supported);
// Nonce and auth id into *claims.
uint32_t niciDebugTokenGetAuthIds(uint32_t handle, TokenClaims* claims);
// The claims table of one subtype (QrixTokenClaimsTable::SUBTYPE_SUPPORTED or _ACTIVE), checked
// (structure id, subtype, count at most 15) and decoded. *count receives the table's claim count
// (also the unknown ones), *claims the known claims.
uint32_t niciDebugTokenGetClaims(uint32_t handle, uint16_t subtype, uint32_t* count,
                                 std::vector<TokenTableClaim>* claims);
// Hands a signed token to the firmware. Firmware command errors 1..11 give
// TAMSEL_STATUS_DEBUG_TOKEN_ERROR_BASE + error; any other failure the base itself.
uint32_t niciDebugTokenEnable(uint32_t handle, const std::vector<uint8_t>& token);
uint32_t niciDebugTokenDisable(uint32_t handle);
// Decodes a 256-byte claims table (the firmware's answer) for the subtype asked for.
uint32_t niciDecodeTokenClaimsTable(const std::vector<uint8_t>& table, uint16_t subtype, uint32_t* count,
                                    std::vector<TokenTableClaim>* claims);

// ---- Files. ----
// Reads a claims file into *claims (only the claims fields). On failure *message holds the
// line to show (already naming the file) and the status is TAMSEL_STATUS_NIC_FILE_READ_FAILURE.
uint32_t nicExtractTokenClaims(const char* fileName, TokenClaims* claims, std::string* message);
// The same rules over file contents already read (the name only appears in messages).
uint32_t nicParseTokenClaims(const std::vector<uint8_t>& text, const char* fileName, TokenClaims* claims,
                             std::string* message);

// The CWT claims map (the token's payload).
bool nicGenerateCWT(const TokenClaims& claims, std::vector<uint8_t>* map);
// The unsigned token: a byte string holding the encoded Sig_structure.
bool nicBuildUnsignedToken(const TokenClaims& claims, std::vector<uint8_t>* token);
// The signed token: COSE_Sign1 (tag 18) with the signature bytes placed unchanged.
bool nicBuildSignedToken(const TokenClaims& claims, const std::vector<uint8_t>& signature,
                         std::vector<uint8_t>* token);
