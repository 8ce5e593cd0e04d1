// Debug tokens: the claims file and the CBOR token files.
#include <cbor.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "output/statuses.h"
#include "tamsel_lib/hal/nic/debug/debug_token.h"
#include "tamsel_lib/hal/nic/base/tamsel_text.h"
#include "tamsel_lib/platform/host_files.h"

namespace {

// ---- Claims file ----
// One member per line between the opening "{" line and the two closing-brace lines, e.g.
//   {
//     "supported-claims": {
//       "fwcli": "2",
//       "exp": "1767225600"
//     }
//   }
// The last two lines are found by counting line feeds, so the file ends with one.

constexpr size_t CLAIMS_LINE_MAX = 1023;

enum class ClaimKey { Fwcli, DiagrwEn, Persist, Exp };

struct ClaimRule {
  const char* Name;
  ClaimKey Key;
  uint64_t Max;  // highest accepted value
};
constexpr ClaimRule kClaimRules[] = {
    {"fwcli", ClaimKey::Fwcli, 2},
    {"diagrw_en", ClaimKey::DiagrwEn, 1},
    {"persist", ClaimKey::Persist, 1},
    {"exp", ClaimKey::Exp, TOKEN_EXP_INVALID - 1ull},
};

uint8_t* GivenFlag(TokenClaims* c, ClaimKey k) {
  switch (k) {
    case ClaimKey::Fwcli: return &c->FwcliGiven;
    case ClaimKey::DiagrwEn: return &c->DiagrwEnGiven;
    case ClaimKey::Persist: return &c->PersistGiven;
    case ClaimKey::Exp: return &c->ExpGiven;
  }
  return nullptr;
}

void SetClaim(TokenClaims* c, ClaimKey k, uint32_t v) {
  switch (k) {
    case ClaimKey::Fwcli: c->Fwcli = static_cast<uint8_t>(v); break;
    case ClaimKey::DiagrwEn: c->DiagrwEn = static_cast<uint8_t>(v); break;
    case ClaimKey::Persist: c->Persist = static_cast<uint8_t>(v); break;
    case ClaimKey::Exp: c->Exp = v; break;
  }
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// Trailing blanks and a carriage return are not part of a member's text.
std::string_view TrimEnd(std::string_view s) {
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Whole-decimal value, at most 20 digits (anything above 32 bits is refused by range later).
bool ParseDecimal(std::string_view s, uint64_t* value) {
  if (s.empty() || s.size() > 19) return false;
  uint64_t v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + static_cast<uint64_t>(ch - '0');
  }
  *value = v;
  return true;
}

// ---- CBOR ----
struct CborRelease {
  void operator()(cbor_item_t* item) const { cbor_decref(&item); }
};
using CborItem = std::unique_ptr<cbor_item_t, CborRelease>;

bool Serialize(const cbor_item_t* item, std::vector<uint8_t>* out) {
  unsigned char* buffer = nullptr;
  size_t capacity = 0;
  const size_t length = cbor_serialize_alloc(item, &buffer, &capacity);
  if (length == 0 || buffer == nullptr) {
    std::free(buffer);
    return false;
  }
  out->assign(buffer, buffer + length);
  std::free(buffer);
  return true;
}

// Adds key -> value to map, taking over the caller's references (null items fail).
bool MapAdd(cbor_item_t* map, cbor_item_t* key, cbor_item_t* value) {
  CborItem k(key), v(value);
  if (!k || !v) return false;
  return cbor_map_add(map, cbor_pair{k.get(), v.get()});
}

bool ArrayPush(cbor_item_t* array, cbor_item_t* item) {
  CborItem i(item);
  return i && cbor_array_push(array, i.get());
}

cbor_item_t* Bytes(const std::vector<uint8_t>& b) {
  static const uint8_t kNothing = 0;  // an empty vector may have no storage to copy from
  return cbor_build_bytestring(b.empty() ? &kNothing : b.data(), b.size());
}

// A negative key in the 4-byte form (0x3A then the 32-bit value -1 - key).
cbor_item_t* NegKey32(int32_t key) { return cbor_build_negint32(static_cast<uint32_t>(-1 - static_cast<int64_t>(key))); }

// {1: -51, 3: 15}: algorithm in the two-byte negative form, content type 15.
bool ProtectedHeader(int32_t algorithm, std::vector<uint8_t>* out) {
  CborItem map(cbor_new_definite_map(2));
  if (!map || algorithm >= 0) return false;
  return MapAdd(map.get(), cbor_build_uint8(1),
                cbor_build_negint16(static_cast<uint16_t>(-1 - static_cast<int64_t>(algorithm)))) &&
         MapAdd(map.get(), cbor_build_uint8(3), cbor_build_uint8(15)) && Serialize(map.get(), out);
}

// The four elements every token form starts from.
struct TokenParts {
  std::vector<uint8_t> Protected;  // encoded protected header
  std::vector<uint8_t> Payload;    // encoded claims map
};
bool BuildParts(const TokenClaims& claims, TokenParts* parts) {
  return ProtectedHeader(claims.Algorithm, &parts->Protected) && nicGenerateCWT(claims, &parts->Payload);
}

}  // namespace

uint32_t nicParseTokenClaims(const std::vector<uint8_t>& text, const char* fileName, TokenClaims* claims,
                             std::string* message) {
  const std::string_view all(reinterpret_cast<const char*>(text.data()), text.size());
  size_t lineFeeds = 0;
  for (char ch : all) lineFeeds += ch == '\n';
  auto fail = [&](std::string m) {
    *message = std::move(m);
    return TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
  };
  TokenClaims parsed = *claims;
  parsed.FwcliGiven = parsed.DiagrwEnGiven = parsed.PersistGiven = parsed.ExpGiven = 0;
  size_t k = 0;
  for (size_t start = 0; start < all.size(); ++k) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    // Lines are read 1023 characters at a time: a longer one goes on as the next line, and its
    // pieces meet the rules of a line.
    const bool cut = end - start > CLAIMS_LINE_MAX;
    if (cut) end = start + CLAIMS_LINE_MAX;
    const std::string_view line = all.substr(start, end - start);
    start = cut ? end : end + 1;
    if (k == 0) {
      if (line.empty() || line[0] != '{') return fail(niciFormat("Invalid data found in %s file.", fileName));
      continue;
    }
    if (lineFeeds == k + 1 || lineFeeds == k + 2) continue;  // the closing braces
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
      return fail(niciFormat("Invalid key-value format found in %s file.", fileName));
    std::string_view before = line.substr(0, colon);
    while (!before.empty() && IsBlank(before.front())) before.remove_prefix(1);
    const size_t keyEnd = before.size() > 1 && before[0] == '"' ? before.find('"', 1) : std::string_view::npos;
    if (keyEnd == std::string_view::npos)
      return fail(niciFormat("Invalid key-value format in %s file.", fileName));
    const std::string key(before.substr(1, keyEnd - 1));
    if (key == "supported-claims" || key == "active-claims") continue;
    const ClaimRule* rule = nullptr;
    for (const ClaimRule& r : kClaimRules)
      if (key == r.Name) rule = &r;
    if (rule == nullptr) return fail(niciFormat("Invalid key found '%s' in %s file.", key.c_str(), fileName));
    const std::string_view after = line.substr(colon + 1);
    const size_t open = after.find('"');
    const size_t close = open == std::string_view::npos ? open : after.find('"', open + 1);
    if (open == 0 || close == std::string_view::npos)
      return fail(niciFormat("Invalid value found in %s file.", fileName));
    uint64_t value = 0;
    if (!ParseDecimal(after.substr(open + 1, close - open - 1), &value))
      return fail(niciFormat("Invalid value provided for the key '%s'.", key.c_str()));
    // Every member but the last ends with a comma; the last ends with its value. Blanks may
    // stand on either side of the comma.
    std::string_view rest = TrimEnd(after.substr(close + 1));
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    const bool last = lineFeeds >= 3 && k == lineFeeds - 3;
    if (last && !rest.empty())
      return fail(niciFormat("Invalid key-value format for key '%s' in %s file.", key.c_str(), fileName));
    if (!last && rest != ",")
      return fail(niciFormat("Terminating character ',' missing for key '%s' in %s file.", key.c_str(), fileName));
    if (value > rule->Max)
      return fail(niciFormat("Invalid value found '%llu' for key '%s'.", static_cast<unsigned long long>(value),
                             key.c_str()));
    uint8_t* given = GivenFlag(&parsed, rule->Key);
    if (*given) return fail(niciFormat("Duplicate key '%s' found in %s file.", key.c_str(), fileName));
    *given = 1;
    SetClaim(&parsed, rule->Key, static_cast<uint32_t>(value));
  }
  if (k == 0) return fail(niciFormat("Invalid data found in %s file.", fileName));
  // The whole document must be there: one object, or one holding the claims object, closed at
  // the end and naming a claim. A file cut short or empty would otherwise make a token without
  // a word.
  auto trim = [](std::string_view v) {
    while (!v.empty() && (IsBlank(v.back()) || v.back() == '\r' || v.back() == '\n')) v.remove_suffix(1);
    return v;
  };
  size_t opens = 0, closes = 0;
  for (char ch : all) {
    opens += ch == '{';
    closes += ch == '}';
  }
  bool whole = opens == closes && (opens == 1 || opens == 2) && trim(all).ends_with('}');
  if (whole && opens == 2) {
    const std::string_view head = trim(all.substr(0, all.find('{', all.find('{') + 1)));
    const std::string_view key = head.ends_with(':') ? trim(head.substr(0, head.size() - 1)) : std::string_view();
    whole = (key.ends_with("\"supported-claims\"") || key.ends_with("\"active-claims\"")) &&
            all.find('}') > all.rfind('{');
  }
  if (!whole) return fail(niciFormat("The %s file is incomplete: an object or a closing brace is missing.", fileName));
  if (!(parsed.FwcliGiven || parsed.DiagrwEnGiven || parsed.PersistGiven || parsed.ExpGiven))
    return fail(niciFormat("The %s file names no claim.", fileName));
  *claims = parsed;
  return 0;
}

uint32_t nicExtractTokenClaims(const char* fileName, TokenClaims* claims, std::string* message) {
  std::vector<uint8_t> text;
  int err = 0;
  const HostFileError read = HostReadInputFile(fileName, TOKEN_CLAIMS_FILE_MAX, &text, &err);
  if (read != HostFileError::None) {
    // The stated failure, then why.
    *message = niciFormat("Failed to read the file %s.", fileName) + "\n" +
               (read == HostFileError::TooLarge
                    ? niciFormat("'%s' is larger than the %zu bytes a claims file may hold.", fileName,
                                 TOKEN_CLAIMS_FILE_MAX)
                    : HostFileErrorText(fileName, read, err));
    return TAMSEL_STATUS_NIC_FILE_READ_FAILURE;
  }
  return nicParseTokenClaims(text, fileName, claims, message);
}

bool nicGenerateCWT(const TokenClaims& c, std::vector<uint8_t>* out) {
  const size_t pairs = 2u + (c.PersistGiven != 0) + (c.ExpGiven != 0) + (c.DiagrwEnGiven != 0) + (c.FwcliGiven != 0);
  CborItem map(cbor_new_definite_map(pairs));
  if (!map) return false;
  // cti: the nonce, most significant byte first.
  std::vector<uint8_t> nonce(8);
  for (size_t i = 0; i < 8; ++i) nonce[i] = static_cast<uint8_t>(c.Nonce >> (8 * (7 - i)));
  bool ok = MapAdd(map.get(), cbor_build_uint8(TOKEN_CLAIM_CTI), Bytes(nonce)) &&
            MapAdd(map.get(), NegKey32(TOKEN_CLAIM_AUTH_ID), cbor_build_bytestring(c.AuthId, sizeof c.AuthId));
  if (ok && c.PersistGiven) ok = MapAdd(map.get(), NegKey32(TOKEN_CLAIM_PERSIST), cbor_build_bool(c.Persist != 0));
  if (ok && c.ExpGiven) ok = MapAdd(map.get(), cbor_build_uint8(TOKEN_CLAIM_EXP), cbor_build_uint64(c.Exp));
  if (ok && c.DiagrwEnGiven)
    ok = MapAdd(map.get(), NegKey32(TOKEN_CLAIM_DIAGRW_EN), cbor_build_bool(c.DiagrwEn != 0));
  if (ok && c.FwcliGiven) ok = MapAdd(map.get(), NegKey32(TOKEN_CLAIM_FWCLI), cbor_build_uint8(c.Fwcli));
  return ok && Serialize(map.get(), out);
}

bool nicBuildUnsignedToken(const TokenClaims& claims, std::vector<uint8_t>* token) {
  TokenParts parts;
  if (!BuildParts(claims, &parts)) return false;
  CborItem sig(cbor_new_definite_array(4));
  std::vector<uint8_t> encoded;
  const std::vector<uint8_t> none;
  if (!sig || !ArrayPush(sig.get(), cbor_build_string("Signature1")) ||
      !ArrayPush(sig.get(), Bytes(parts.Protected)) || !ArrayPush(sig.get(), Bytes(none)) ||
      !ArrayPush(sig.get(), Bytes(parts.Payload)) || !Serialize(sig.get(), &encoded))
    return false;
  CborItem wrapped(Bytes(encoded));
  return wrapped && Serialize(wrapped.get(), token);
}

bool nicBuildSignedToken(const TokenClaims& claims, const std::vector<uint8_t>& signature,
                         std::vector<uint8_t>* token) {
  TokenParts parts;
  if (!BuildParts(claims, &parts)) return false;
  CborItem sign1(cbor_new_definite_array(4));
  const std::vector<uint8_t> none;
  if (!sign1 || !ArrayPush(sign1.get(), Bytes(parts.Protected)) || !ArrayPush(sign1.get(), Bytes(none)) ||
      !ArrayPush(sign1.get(), Bytes(parts.Payload)) || !ArrayPush(sign1.get(), Bytes(signature)))
    return false;
  CborItem tagged(cbor_build_tag(18, sign1.get()));
  return tagged && Serialize(tagged.get(), token);
}
