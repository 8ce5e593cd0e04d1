// Debug tokens: nonce and auth id, the claims tables (structured data 400) and enable/disable.
//
// A nonce is issued on the first auth-id query and stays until a token made for it is enabled
// (a token cannot be replayed); the active claims are those of the last enabled token.
#include <ctime>
#include <random>

#include "sim/firmware/channel/fw_dispatch.h"
#include "sim/sim_host.h"
#include "sim/sim_token.h"
#include "sim/firmware/debug/debug_messages.h"

namespace sim {
namespace {

constexpr uint16_t QRIX_FW_GET_STRUCTURED_DATA = 0x00CB;
constexpr uint16_t QRIX_DEBUG_TOKEN_AUTH_IDS = 0xFF2F;
constexpr uint16_t QRIX_DEBUG_TOKEN = 0xFF30;

uint64_t NewNonce() {
  std::random_device rd;
  uint64_t n = 0;
  while (n == 0) n = (static_cast<uint64_t>(rd()) << 32) | rd();
  return n;
}

// The firmware's clock: a set time (tests, `velmar-sim set`) or the host's.
uint64_t FirmwareNow(const SimAdapter& a) {
  auto it = a.Tables.find(TOKEN_TABLE);
  const uint64_t set = it == a.Tables.end() ? 0 : it->second.Get(0, "fw_time");
  return set != 0 ? set : static_cast<uint64_t>(std::time(nullptr));
}

void AuthIds(FwExchange& ex) {
  SimAdapter& a = *ex.Adapter;
  SimTable& t = a.Tables[TOKEN_TABLE];
  if (t.Get(0, "nonce") == 0) {
    t.Set(0, "nonce", NewNonce());
    ex.Host->MarkAdapter(a);
  }
  namespace R = FwTokenAuthIdsResponse;
  ex.Respond(R::LENGTH);
  Put(ex.Response, R::NONCE, t.Get(0, "nonce"));
  const std::vector<uint8_t>& id = a.Bytes[TOKEN_AUTH_ID_BYTES];
  for (size_t i = 0; i < R::AUTH_ID.Width && i < id.size(); ++i) ex.Response[R::AUTH_ID.Offset + i] = id[i];
}

void ClaimsTable(FwExchange& ex) {
  namespace Q = FwStructuredDataRequest;
  namespace T = FwClaimsTable;
  const uint16_t subtype = static_cast<uint16_t>(Get(ex.Request, Q::SUBTYPE));
  // The one request serves other structures too.
  if (FwHandler answer = FwFindStructureAnswer(static_cast<uint16_t>(Get(ex.Request, Q::STRUCTURE_ID))))
    return answer(ex);
  if (Get(ex.Request, Q::STRUCTURE_ID) != T::ID || (subtype != T::SUPPORTED && subtype != T::ACTIVE) ||
      Get(ex.Request, Q::DATA_LEN) < T::LENGTH)
    return ex.Fail(FW_ERR_INVALID_PARAMS);
  const SimTable& claims = ex.Adapter->Tables[subtype == T::SUPPORTED ? TOKEN_SUPPORTED_TABLE : TOKEN_ACTIVE_TABLE];
  std::vector<uint8_t> table(T::LENGTH, 0);
  const size_t count = std::min(claims.Rows.size(), (T::LENGTH - T::HEADER) / FwClaimEntry::LENGTH);
  Put(table, T::STRUCTURE_ID, T::ID);
  Put(table, T::SUBTYPE, subtype);
  Put(table, T::COUNT, count);
  for (size_t i = 0; i < count; ++i) {
    auto entry = std::span<uint8_t>(table).subspan(T::HEADER + i * FwClaimEntry::LENGTH, FwClaimEntry::LENGTH);
    const uint8_t type = static_cast<uint8_t>(claims.Get(i, "type"));
    const uint32_t value = static_cast<uint32_t>(claims.Get(i, "value"));
    Put(entry, FwClaimEntry::KEY, claims.Get(i, "key"));
    Put(entry, FwClaimEntry::VALUE_TYPE, type);
    uint8_t* v = entry.data() + FwClaimEntry::VALUE;
    switch (type) {
      case 2: v[0] = uint8_t(value >> 8), v[1] = uint8_t(value); break;
      case 3: v[0] = uint8_t(value >> 24), v[1] = uint8_t(value >> 16), v[2] = uint8_t(value >> 8), v[3] = uint8_t(value); break;
      case 4: PutLe(entry, FwClaimEntry::VALUE, 4, value); break;
      default: v[0] = uint8_t(value); break;
    }
  }
  ex.RespondWithHostData(table);
}

// The active-claims row type of a claim: the supported table's type for that key.
uint8_t TypeOf(const SimAdapter& a, int64_t key) {
  auto it = a.Tables.find(TOKEN_SUPPORTED_TABLE);
  if (it != a.Tables.end())
    for (size_t row = 0; row < it->second.Rows.size(); ++row)
      if (static_cast<int32_t>(static_cast<uint32_t>(it->second.Get(row, "key"))) == key)
        return static_cast<uint8_t>(it->second.Get(row, "type"));
  return 4;
}

void Token(FwExchange& ex) {
  namespace R = FwTokenRequest;
  SimAdapter& a = *ex.Adapter;
  if (a.Tables[TOKEN_TABLE].Get(0, "privileged", 1) == 0) return ex.Fail(FW_ERR_NO_PERMISSION);
  const uint64_t operation = Get(ex.Request, R::OPERATION);
  SimTable& active = a.Tables[TOKEN_ACTIVE_TABLE];
  if (operation == 0) {
    active.Rows.clear();
    ex.Host->MarkAdapter(a);
    return;
  }
  if (operation != 1) return ex.Fail(FW_ERR_INVALID_PARAMS);
  std::vector<uint8_t> token;
  if (!ex.DmaRead(Get(ex.Request, R::HOST_ADDR), Get(ex.Request, R::TOKEN_LEN), token)) return;
  std::vector<SimTokenClaim> claims;
  bool keyCreated = false;
  const bool hadKey = a.Bytes.count(TOKEN_KEY_BYTES) != 0;
  const TokenError e = SimTokenVerify(a, token, FirmwareNow(a), &claims);
  if (!hadKey) keyCreated = a.Bytes.count(TOKEN_KEY_BYTES) != 0;
  if (keyCreated) ex.Host->MarkAdapter(a);
  if (e != TOKEN_OK) return ex.Fail(FW_ERR_FAIL, e);
  active.Rows.clear();
  for (size_t i = 0; i < claims.size(); ++i) {
    active.Set(i, "key", static_cast<uint32_t>(static_cast<int32_t>(claims[i].Key)));
    active.Set(i, "type", TypeOf(a, claims[i].Key));
    active.Set(i, "value", claims[i].Value);
  }
  a.Tables[TOKEN_TABLE].Set(0, "nonce", 0);  // used up
  ex.Host->MarkAdapter(a);
}

const FwRequestRow kRows[] = {
    {QRIX_FW_GET_STRUCTURED_DATA, "QRIX_FW_GET_STRUCTURED_DATA", FwStructuredDataRequest::MIN_LENGTH, ClaimsTable, 5},
    {QRIX_DEBUG_TOKEN_AUTH_IDS, "debug token auth ids", FW_HEADER_SIZE, AuthIds, 5},
    {QRIX_DEBUG_TOKEN, "debug token", FwTokenRequest::MIN_LENGTH, Token, 5},
};

}  // namespace

std::span<const FwRequestRow> FwDebugTokenRequests() { return kRows; }

}  // namespace sim
