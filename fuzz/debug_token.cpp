// Debug tokens: the claims-file parser and the token files built from what it accepts; and the
// simulated board's verifier, which takes the same bytes as a signed token.
#include <vector>

#include "common/fuzz_support.h"
#include "sim/sim_token.h"
#include "tamsel_lib/hal/nic/debug/debug_token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  TokenClaims claims;
  std::string message;
  if (nicParseTokenClaims(bytes, "claims", &claims, &message) == 0) {
    // Checks the parser's promise: whatever it accepts is in range, and both token builders must
    // then succeed.
    fuzz::Check(claims.Fwcli <= 2 && claims.Persist <= 1 && claims.DiagrwEn <= 1 && claims.Exp != TOKEN_EXP_INVALID,
                "a claim outside its range was accepted");
    std::vector<uint8_t> map, token;
    fuzz::Check(nicGenerateCWT(claims, &map) && !map.empty(), "accepted claims gave no claims map");
    // Two pairs are expected in every map, and each optional claim given adds one. With Fwcli and
    // Exp given that makes 4, so the first byte must be 0xA4, the CBOR head of a map with four
    // pairs.
    const unsigned pairs = 2u + claims.FwcliGiven + claims.DiagrwEnGiven + claims.PersistGiven + claims.ExpGiven;
    fuzz::Check(map[0] == 0xA0 + pairs, "the claims map counts other pairs than were given");
    fuzz::Check(nicBuildUnsignedToken(claims, &token) && nicBuildSignedToken(claims, bytes, &token),
                "accepted claims gave no token");
  } else {
    fuzz::Check(!message.empty(), "a refused claims file without a message");
  }

  // Built on the first input and kept for later ones, with a fixed nonce so that runs can be
  // repeated.
  static sim::SimAdapter board = [] {
    sim::SimAdapter a;
    sim::SimTokenPreset(a);
    a.Tables[sim::TOKEN_TABLE].Set(0, "nonce", 0x0102030405060708ull);
    return a;
  }();
  std::vector<sim::SimTokenClaim> granted;
  // Runs for refused claims as well; the verdict is ignored, since only a crash counts here.
  sim::SimTokenVerify(board, bytes, 1, &granted);
  return 0;
}
