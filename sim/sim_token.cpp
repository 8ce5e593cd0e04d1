// The simulated board's debug-token authority: key, signer and verifier (ECDSA on P-384 with
// SHA-384, the token's algorithm -51; COSE carries the signature as r||s).
#include "sim/sim_token.h"

#include <cbor.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

namespace sim {
namespace {

// The claim keys SimTokenVerify treats specially. 4 and 7 are the registered CWT numbers of the
// expiry time and the token id; the negative ones lie in the range for private use.
constexpr int64_t KEY_CTI = 7;
constexpr int64_t KEY_EXP = 4;
constexpr int64_t KEY_AUTH_ID = -67000;
constexpr int64_t KEY_PERSIST = -67001;
constexpr int64_t KEY_DIAGRW_EN = -68003;
constexpr int64_t KEY_FWCLI = -68100;
constexpr int64_t ALGORITHM = -51;
// 384 bits / 8 = 48 bytes for each of r and s, so a raw signature is 96 bytes.
constexpr size_t SCALAR = 48;  // P-384
constexpr size_t MAX_TOKEN = 64 * 1024;

struct CborRelease {
  // cbor_decref() takes the address of the pointer and sets it to null; here that is the
  // parameter's own copy. Releasing the root item releases its children, so pointers taken from an
  // item must not outlive its CborItem.
  void operator()(cbor_item_t* i) const { cbor_decref(&i); }
};
using CborItem = std::unique_ptr<cbor_item_t, CborRelease>;
struct PkeyRelease {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyRelease>;
struct MdRelease {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct SigRelease {
  void operator()(ECDSA_SIG* s) const { ECDSA_SIG_free(s); }
};

// The CBOR library reserves room for a definite array or map as soon as it reads the count, so a
// few bytes claiming billions of entries would make it try to allocate that much. Every entry
// takes at least one byte, so the counts of all containers together cannot exceed the length.
bool CountsFitLength(std::span<const uint8_t> bytes) {
  // Passed to the decoder as its context pointer, since callbacks that become C function pointers
  // cannot capture. The sum stops at UINT64_MAX instead of wrapping round to a small number that
  // would pass.
  struct Walk {
    uint64_t declared = 0;
    void Add(uint64_t n) { declared = n > UINT64_MAX - declared ? UINT64_MAX : declared + n; }
  } walk;
  cbor_callbacks callbacks = cbor_empty_callbacks;
  callbacks.array_start = [](void* w, uint64_t n) { static_cast<Walk*>(w)->Add(n); };
  // A map of n pairs holds 2n items, so n is added twice. The five bytes BA FF FF FF FF declare
  // 8589934590 items and are refused.
  callbacks.map_start = [](void* w, uint64_t n) {
    static_cast<Walk*>(w)->Add(n);
    static_cast<Walk*>(w)->Add(n);
  };
  // Each pass decodes one item head, and a definite string together with its content. Containers
  // are not built, so a huge count costs no memory here.
  for (size_t offset = 0; offset < bytes.size();) {
    const cbor_decoder_result r =
        cbor_stream_decode(bytes.data() + offset, bytes.size() - offset, &callbacks, &walk);
    if (r.status != CBOR_DECODER_FINISHED || r.read == 0) break;  // malformed: the loader refuses it
    if (walk.declared > bytes.size()) return false;
    offset += r.read;
  }
  return walk.declared <= bytes.size();
}

// One whole CBOR item, nothing after it.
CborItem Load(std::span<const uint8_t> bytes) {
  if (!CountsFitLength(bytes)) return nullptr;
  cbor_load_result r{};
  CborItem item(cbor_load(bytes.data(), bytes.size(), &r));
  // r.read must reach the end, otherwise bytes after the item would be accepted unnoticed.
  if (!item || r.error.code != CBOR_ERR_NONE || r.read != bytes.size()) return nullptr;
  return item;
}

// The span points into the item's own memory and is valid only while the item lives. A wrong type
// and an empty string both give an empty span; callers that must tell them apart ask IsByteString
// first.
std::span<const uint8_t> ByteString(const cbor_item_t* i) {
  if (i == nullptr || !cbor_isa_bytestring(i) || !cbor_bytestring_is_definite(i)) return {};
  return {cbor_bytestring_handle(i), cbor_bytestring_length(i)};
}
bool IsByteString(const cbor_item_t* i) { return i != nullptr && cbor_isa_bytestring(i) && cbor_bytestring_is_definite(i); }

// Reads a CBOR integer into a signed 64-bit value; false, with *v unchanged, for other types and
// for numbers that do not fit.
bool IntOf(const cbor_item_t* i, int64_t* v) {
  if (cbor_isa_uint(i)) {
    const uint64_t u = cbor_get_int(i);
    if (u > static_cast<uint64_t>(INT64_MAX)) return false;
    *v = static_cast<int64_t>(u);
    return true;
  }
  if (cbor_isa_negint(i)) {
    // CBOR stores a negative number as n, meaning -1 - n: -51 is stored as 50. The largest n let
    // through, INT64_MAX, gives exactly INT64_MIN, so the subtraction cannot overflow.
    const uint64_t u = cbor_get_int(i);
    if (u > static_cast<uint64_t>(INT64_MAX)) return false;
    *v = -1 - static_cast<int64_t>(u);
    return true;
  }
  return false;
}

// Writes the shortest CBOR head for a length, with the major type (0 to 7) in the top three bits.
// For byte strings (major 2), length 10 gives 4A, 200 gives 58 C8 and 300 gives 59 01 2C. The
// longest form has four length bytes, so the length must stay below 2^32.
void AppendHeader(std::vector<uint8_t>& out, uint8_t major, size_t length) {
  const uint8_t m = static_cast<uint8_t>(major << 5);
  if (length < 24) {
    out.push_back(static_cast<uint8_t>(m | length));
  } else if (length <= 0xFF) {
    out.insert(out.end(), {static_cast<uint8_t>(m | 24), static_cast<uint8_t>(length)});
  } else if (length <= 0xFFFF) {
    out.insert(out.end(), {static_cast<uint8_t>(m | 25), static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  } else {
    out.push_back(static_cast<uint8_t>(m | 26));
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(length >> s));
  }
}
void AppendByteString(std::vector<uint8_t>& out, std::span<const uint8_t> b) {
  AppendHeader(out, 2, b.size());
  out.insert(out.end(), b.begin(), b.end());
}

// The Sig_structure of a COSE_Sign1: ["Signature1", protected, h'', payload].
std::vector<uint8_t> ToBeSigned(std::span<const uint8_t> protectedHeader, std::span<const uint8_t> payload) {
  // 84 opens an array of four items; the 40 further down is the empty byte string in third place.
  std::vector<uint8_t> out = {0x84};
  static const char kContext[] = "Signature1";
  // The -1 leaves out the literal's terminating zero, which is not part of the text.
  AppendHeader(out, 3, sizeof kContext - 1);
  out.insert(out.end(), kContext, kContext + sizeof kContext - 1);
  AppendByteString(out, protectedHeader);
  out.push_back(0x40);
  AppendByteString(out, payload);
  return out;
}

Pkey KeyOf(const std::vector<uint8_t>& der) {
  // d2i_AutoPrivateKey() moves the pointer it is given, hence the local copy. Bytes that are no
  // private key give a null Pkey, which SimTokenKey uses as its test of a stored key.
  const unsigned char* p = der.data();
  return Pkey(d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(der.size())));
}

// OpenSSL's digest verification expects an ECDSA signature in DER, while COSE carries the bare
// numbers, so r and s are split at byte 48 and encoded again first.
bool Verify(EVP_PKEY* key, std::span<const uint8_t> tbs, std::span<const uint8_t> rs) {
  if (rs.size() != 2 * SCALAR) return false;
  std::unique_ptr<ECDSA_SIG, SigRelease> sig(ECDSA_SIG_new());
  BIGNUM* r = BN_bin2bn(rs.data(), SCALAR, nullptr);
  BIGNUM* s = BN_bin2bn(rs.data() + SCALAR, SCALAR, nullptr);
  // ECDSA_SIG_set0() takes over r and s only when it succeeds. On failure they are still ours to
  // free, and BN_free() accepts null.
  if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r, s) != 1) {
    BN_free(r);
    BN_free(s);
    return false;
  }
  unsigned char* der = nullptr;
  // With a null der, i2d allocates the buffer, which is why OPENSSL_free() follows whether or not
  // the check passed.
  const int derLength = i2d_ECDSA_SIG(sig.get(), &der);
  if (derLength <= 0) return false;
  std::unique_ptr<EVP_MD_CTX, MdRelease> md(EVP_MD_CTX_new());
  const bool ok = md && EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha384(), nullptr, key) == 1 &&
                  EVP_DigestVerify(md.get(), der, static_cast<size_t>(derLength), tbs.data(), tbs.size()) == 1;
  OPENSSL_free(der);
  return ok;
}

// The limit a claim may reach. *supported tells a missing row from one whose limit is 0, as the
// preset's row for key 4 has.
uint64_t SupportedMax(const SimAdapter& a, int64_t key, bool* supported) {
  auto it = a.Tables.find(TOKEN_SUPPORTED_TABLE);
  *supported = false;
  if (it == a.Tables.end()) return 0;
  // Keys are stored as u32, so -68100 sits in the table as 4294899196 and is cast back to signed
  // before comparing. A claim key outside the int32 range matches no row.
  for (size_t row = 0; row < it->second.Rows.size(); ++row)
    if (static_cast<int32_t>(static_cast<uint32_t>(it->second.Get(row, "key"))) == key) {
      *supported = true;
      return it->second.Get(row, "value");
    }
  return 0;
}

}  // namespace

void SimTokenPreset(SimAdapter& a) {
  SimTable& s = a.Tables[TOKEN_SUPPORTED_TABLE];
  // Cleared first, so that rows from an earlier, longer table do not survive beside the preset's
  // four.
  s.Rows.clear();
  // key, value type, value: the most each claim may grant (exp: no limit).
  const struct {
    int32_t Key;
    uint8_t Type;
    uint32_t Value;
  } kRows[] = {{-68100, 1, 2}, {-68003, 1, 1}, {-67001, 1, 1}, {4, 4, 0}};
  for (size_t i = 0; i < std::size(kRows); ++i) {
    s.Set(i, "key", static_cast<uint32_t>(kRows[i].Key));
    s.Set(i, "type", kRows[i].Type);
    s.Set(i, "value", kRows[i].Value);
  }
  a.Tables[TOKEN_ACTIVE_TABLE].Rows.clear();
  a.Tables[TOKEN_TABLE].Set(0, "privileged", 1);
  // The first bytes are the serial number, cut at 64; the rest is filler from the index and the
  // MAC address. With a serial of 10 characters, byte 10 is A5 ^ 0A ^ BaseMac[4], that is AF ^
  // BaseMac[4]. The result is the same on each run for the same adapter.
  std::vector<uint8_t> authId(64);
  for (size_t i = 0; i < authId.size(); ++i)
    authId[i] = static_cast<uint8_t>(i < a.SerialNumber.size() ? a.SerialNumber[i] : (0xA5 ^ i ^ a.BaseMac[i % 6]));
  a.Bytes[TOKEN_AUTH_ID_BYTES] = authId;
}

bool SimTokenKey(SimAdapter& a, std::vector<uint8_t>* der, bool* created) {
  *created = false;
  auto it = a.Bytes.find(TOKEN_KEY_BYTES);
  // A stored key that no longer parses is treated like a missing one and replaced, after which
  // tokens signed with the old key do not verify.
  if (it != a.Bytes.end() && KeyOf(it->second)) {
    *der = it->second;
    return true;
  }
  Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-384"));
  if (!key) return false;
  unsigned char* out = nullptr;
  const int length = i2d_PrivateKey(key.get(), &out);
  if (length <= 0) return false;
  der->assign(out, out + length);
  OPENSSL_free(out);
  a.Bytes[TOKEN_KEY_BYTES] = *der;
  *created = true;
  return true;
}

// Makes the adapter's key if needed. *keyCreated can be true even when signing then fails, because
// the key is already in the adapter's state by then; *signature is written only after signing has
// worked.
bool SimTokenSign(SimAdapter& a, std::span<const uint8_t> toBeSigned, std::vector<uint8_t>* signature,
                  bool* keyCreated, std::string* error) {
  std::vector<uint8_t> der;
  if (!SimTokenKey(a, &der, keyCreated)) {
    *error = "cannot make the adapter's token key";
    return false;
  }
  Pkey key = KeyOf(der);
  std::unique_ptr<EVP_MD_CTX, MdRelease> md(EVP_MD_CTX_new());
  size_t length = 0;
  // The call with a null buffer only asks for the largest possible size.
  if (!key || !md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha384(), nullptr, key.get()) != 1 ||
      EVP_DigestSign(md.get(), nullptr, &length, toBeSigned.data(), toBeSigned.size()) != 1) {
    *error = "signing failed";
    return false;
  }
  std::vector<uint8_t> derSig(length);
  // This call sets length to the bytes really written. A DER signature varies in size, so the
  // parsing below uses length and not derSig.size().
  if (EVP_DigestSign(md.get(), derSig.data(), &length, toBeSigned.data(), toBeSigned.size()) != 1) {
    *error = "signing failed";
    return false;
  }
  const unsigned char* p = derSig.data();
  std::unique_ptr<ECDSA_SIG, SigRelease> sig(d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(length)));
  if (!sig) {
    *error = "signing failed";
    return false;
  }
  signature->assign(2 * SCALAR, 0);
  // Pads on the left with zeros to 48 bytes. Without that, an r of 47 significant bytes would
  // shift s, and the verifier's split at byte 48 would cut in the wrong place.
  BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), signature->data(), SCALAR);
  BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), signature->data() + SCALAR, SCALAR);
  return true;
}

// Only the outer byte string is checked, not what it contains. The content is copied out because
// the span dies with item; an empty string returns false.
bool SimTokenUnwrap(std::span<const uint8_t> unsignedToken, std::vector<uint8_t>* sigStructure) {
  CborItem item = Load(unsignedToken);
  if (!item || !IsByteString(item.get())) return false;
  const std::span<const uint8_t> inner = ByteString(item.get());
  sigStructure->assign(inner.begin(), inner.end());
  return !inner.empty();
}

// The checks run in a fixed order and the first failure decides the answer: nonce issued, size,
// structure, algorithm, claim keys, signature, then claim values. Use *claims only after TOKEN_OK,
// since a late failure can leave part of the list in it.
TokenError SimTokenVerify(SimAdapter& a, std::span<const uint8_t> token, uint64_t now,
                          std::vector<SimTokenClaim>* claims) {
  const uint64_t nonce = a.Tables[TOKEN_TABLE].Get(0, "nonce");
  if (nonce == 0) return TOKEN_NO_NONCE;
  if (token.size() > MAX_TOKEN) return TOKEN_PARSE;
  // Tag 18 (COSE_Sign1) is read by hand: the CBOR library of this system refuses tags 6 to 20
  // as unassigned.
  size_t tagLength = 0;
  // Tag 18 is C0 | 18 = D2 in one byte, or D8 12 in the longer form; both are accepted.
  if (token.size() >= 1 && token[0] == 0xD2) tagLength = 1;
  else if (token.size() >= 2 && token[0] == 0xD8 && token[1] == 18) tagLength = 2;
  if (tagLength == 0) return TOKEN_PARSE;
  CborItem array = Load(token.subspan(tagLength));
  if (!array || !cbor_isa_array(array.get()) || !cbor_array_is_definite(array.get()) ||
      cbor_array_size(array.get()) != 4)
    return TOKEN_PARSE;
  // e and the spans taken from it borrow from array, which therefore has to live until the
  // signature is checked.
  cbor_item_t** e = cbor_array_handle(array.get());
  const bool emptyUnprotected = (IsByteString(e[1]) && cbor_bytestring_length(e[1]) == 0) ||
                                (cbor_isa_map(e[1]) && cbor_map_size(e[1]) == 0);
  if (!IsByteString(e[0]) || !emptyUnprotected || !IsByteString(e[2]) || !IsByteString(e[3])) return TOKEN_PARSE;
  const std::span<const uint8_t> protectedBytes = ByteString(e[0]), payloadBytes = ByteString(e[2]),
                                 signature = ByteString(e[3]);

  // Algorithm.
  CborItem header = Load(protectedBytes);
  if (!header || !cbor_isa_map(header.get())) return TOKEN_PARSE;
  int64_t algorithm = 0;
  bool haveAlgorithm = false;
  for (size_t i = 0; i < cbor_map_size(header.get()); ++i) {
    const cbor_pair& p = cbor_map_handle(header.get())[i];
    int64_t k = 0;
    // Label 1 is the COSE header's algorithm. A value that is not an integer leaves haveAlgorithm
    // false and ends in TOKEN_ALGORITHM.
    if (IntOf(p.key, &k) && k == 1) haveAlgorithm = IntOf(p.value, &algorithm);
  }
  if (!haveAlgorithm || algorithm != ALGORITHM) return TOKEN_ALGORITHM;

  // Claims: integer keys, each once.
  CborItem payload = Load(payloadBytes);
  if (!payload || !cbor_isa_map(payload.get()) || !cbor_map_is_definite(payload.get())) return TOKEN_PARSE;
  std::map<int64_t, const cbor_item_t*> byKey;
  for (size_t i = 0; i < cbor_map_size(payload.get()); ++i) {
    const cbor_pair& p = cbor_map_handle(payload.get())[i];
    int64_t k = 0;
    if (!IntOf(p.key, &k)) return TOKEN_PARSE;
    // emplace() does not replace an existing key, so a repeated claim shows up as a failed
    // insertion. The stored values point into payload.
    if (!byKey.emplace(k, p.value).second) return TOKEN_DUPLICATE;
  }

  std::vector<uint8_t> der;
  bool created = false;
  if (!SimTokenKey(a, &der, &created)) return TOKEN_NO_MEMORY;
  Pkey key = KeyOf(der);
  if (!key || !Verify(key.get(), ToBeSigned(protectedBytes, payloadBytes), signature)) return TOKEN_SIGNATURE;

  if (auto it = byKey.find(KEY_EXP); it != byKey.end()) {
    if (!cbor_isa_uint(it->second)) return TOKEN_BAD_VALUE;
    // A token is expired in the very second it names: exp 1000 fails at now 1000 and passes at
    // 999. A token without the claim has no time limit.
    if (cbor_get_int(it->second) <= now) return TOKEN_EXPIRED;
  }
  auto cti = byKey.find(KEY_CTI);
  const std::span<const uint8_t> ctiBytes = cti == byKey.end() ? std::span<const uint8_t>() : ByteString(cti->second);
  uint64_t tokenNonce = 0;
  // Big-endian: 00 00 00 00 00 00 01 02 gives 258. The size test below is needed as well, because
  // with nine bytes the first would be shifted out and the rest could still match.
  for (uint8_t b : ctiBytes) tokenNonce = tokenNonce << 8 | b;
  if (ctiBytes.size() != 8 || tokenNonce != nonce) return TOKEN_NONCE_MISMATCH;
  auto auth = byKey.find(KEY_AUTH_ID);
  const std::span<const uint8_t> authBytes = auth == byKey.end() ? std::span<const uint8_t>() : ByteString(auth->second);
  const std::vector<uint8_t>& board = a.Bytes[TOKEN_AUTH_ID_BYTES];
  // The form with both end iterators compares lengths too, so a mere beginning of the board's id
  // does not match.
  if (!std::equal(authBytes.begin(), authBytes.end(), board.begin(), board.end())) return TOKEN_AUTH_ID_MISMATCH;

  claims->clear();
  // The map is sorted, so claims come out by ascending key. The token id and auth id tie the token
  // to this nonce and board but grant nothing, so they are left out; any other claim needs a row
  // in the supported table.
  for (const auto& [k, v] : byKey) {
    if (k == KEY_CTI || k == KEY_AUTH_ID) continue;
    bool supported = false;
    const uint64_t max = SupportedMax(a, k, &supported);
    if (!supported) return TOKEN_BAD_VALUE;
    uint64_t value = 0;
    if (k == KEY_PERSIST || k == KEY_DIAGRW_EN) {
      if (!cbor_is_bool(v)) return TOKEN_BAD_VALUE;
      value = cbor_get_bool(v) ? 1 : 0;
    } else if (cbor_isa_uint(v)) {
      value = cbor_get_int(v);
      if (k == KEY_FWCLI && value > max) return TOKEN_BAD_VALUE;
      if (k == KEY_EXP && value > UINT32_MAX) return TOKEN_BAD_VALUE;
    } else {
      return TOKEN_BAD_VALUE;
    }
    // The expiry is exempt because its row holds 0, which would refuse every real time; its own
    // bound is UINT32_MAX. For key -68100 the preset's limit is 2, so 3 is refused.
    if (value > max && k != KEY_EXP) return TOKEN_BAD_VALUE;
    claims->push_back({k, value});
  }
  return TOKEN_OK;
}

}  // namespace sim
