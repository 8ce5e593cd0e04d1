#pragma once
// The simulated board's debug-token authority: the signing key the token verifier trusts, and
// the verifier itself. A real board trusts a public key of the maker and never sees the private
// half; here the simulator also plays the maker's signer, so a newcomer and the tests can walk
// the whole token flow. The key is state of the simulated adapter (generated on first use and
// kept in its state file), never part of the program.
//
// Token state of an adapter (table "token", row 0): nonce (0: none issued), fw_time (the
// firmware's clock in seconds since 1970; 0: the host's clock), privileged (0: the function may
// not change tokens). Claims tables "token_supported" and "token_active": one row per claim with
// the columns key (as u32), type and value. Bytes "token.auth_id" (64) and "token.key" (the
// private key, DER).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/sim_state.h"

namespace sim {

inline constexpr const char* TOKEN_TABLE = "token";
inline constexpr const char* TOKEN_SUPPORTED_TABLE = "token_supported";
inline constexpr const char* TOKEN_ACTIVE_TABLE = "token_active";
inline constexpr const char* TOKEN_AUTH_ID_BYTES = "token.auth_id";
inline constexpr const char* TOKEN_KEY_BYTES = "token.key";

// The verifier's answers (the firmware's command-specific errors of the enable request).
enum TokenError : uint8_t {
  TOKEN_OK = 0,
  TOKEN_NO_NONCE = 1,
  TOKEN_PARSE = 2,
  TOKEN_ALGORITHM = 3,
  TOKEN_NO_MEMORY = 4,
  TOKEN_SIGNATURE = 5,
  TOKEN_EXPIRED = 6,
  TOKEN_DUPLICATE = 7,
  TOKEN_NONCE_MISMATCH = 8,
  TOKEN_AUTH_ID_MISMATCH = 9,
  TOKEN_BAD_VALUE = 10,
  TOKEN_SAVE_NO_MEMORY = 11,
};

// Fills a fresh adapter's token state: supported claims, auth id (from the serial number).
void SimTokenPreset(SimAdapter& a);
// The adapter's private key (DER), made when it has none; *created tells the caller to save.
bool SimTokenKey(SimAdapter& a, std::vector<uint8_t>* der, bool* created);
// Signs a Sig_structure with the adapter's key: the raw r||s signature (96 bytes).
bool SimTokenSign(SimAdapter& a, std::span<const uint8_t> toBeSigned, std::vector<uint8_t>* signature,
                  bool* keyCreated, std::string* error);
// The Sig_structure inside an unsigned token file (one CBOR byte string).
bool SimTokenUnwrap(std::span<const uint8_t> unsignedToken, std::vector<uint8_t>* sigStructure);

// Checks a COSE_Sign1 token against the adapter's state at time `now`; on success *claims holds
// the token's claims (key, value) for the active table.
struct SimTokenClaim {
  int64_t Key;
  uint64_t Value;
};
TokenError SimTokenVerify(SimAdapter& a, std::span<const uint8_t> token, uint64_t now,
                          std::vector<SimTokenClaim>* claims);

}  // namespace sim
