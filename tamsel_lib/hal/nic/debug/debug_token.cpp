// Debug tokens: the firmware side (support check, nonce and auth id, claims tables, enable and
// disable).
#include "tamsel_lib/hal/nic/debug/debug_token.h"

#include <cstring>

#include "output/messages.h"
#include "output/statuses.h"
#include "tamsel_lib/hal/nic/channel/qrix_channel.h"
#include "tamsel_lib/hal/nic/channel/channel_messages.h"
#include "tamsel_lib/hal/nic/channel/qrix_exchange.h"
#include "tamsel_lib/hal/nic/debug/debug_messages.h"
#include "tamsel_lib/hal/nic/base/tamsel_device.h"
#include "tamsel_lib/hal/nic/base/tamsel_status.h"

namespace {

struct ClaimName {
  int32_t Key;
  const char* Name;
};
constexpr ClaimName kClaimNames[] = {
    {TOKEN_CLAIM_FWCLI, "fwcli"},
    {TOKEN_CLAIM_DIAGRW_EN, "diagrw_en"},
    {TOKEN_CLAIM_PERSIST, "persist"},
    {TOKEN_CLAIM_EXP, "exp"},
};

}  // namespace

const char* niciTokenClaimName(int32_t key) {
  for (const ClaimName& c : kClaimNames)
    if (c.Key == key) return c.Name;
  return nullptr;
}

uint32_t niciDebugTokenSupported(uint32_t handle, bool* supported) {
  *supported = false;
  uint32_t status = 0;
  TamselDevice* d = QrixNicDevice(handle, &status);
  if (d == nullptr) return status;
  uint8_t response[QrixVerGetResponse::SIZE] = {};
  status = QrixInterfaceHandshake(d, response);
  if (status != 0) return status;
  *supported = (LeGet32(ConstByteSpan(response), QrixVerGetResponse::DEV_CAPS_CFG) & QRIX_DEV_CAPS_DEBUG_TOKEN) != 0;
  return 0;
}

uint32_t niciDebugTokenGetAuthIds(uint32_t handle, TokenClaims* claims) {
  namespace R = QrixDebugTokenAuthIdsResponse;
  static_assert(R::AUTH_ID.Width == TOKEN_AUTH_ID_SIZE);
  QrixExchange ex(handle, QRIX_REQ_DEBUG_TOKEN_AUTH_IDS, R::REQUEST_SIZE, R::SIZE);
  if (uint32_t status = ex.Send()) return status;
  // A token made from a nonce the firmware did not send could never be enabled.
  const uint64_t nonce = ex.Get(R::NONCE);
  const ConstByteSpan authId = ex.GetBytes(R::AUTH_ID);
  if (uint32_t status = ex.ReadStatus()) return status;
  claims->Nonce = nonce;
  std::memcpy(claims->AuthId, authId.data(), TOKEN_AUTH_ID_SIZE);
  return 0;
}

uint32_t niciDecodeTokenClaimsTable(const std::vector<uint8_t>& table, uint16_t subtype, uint32_t* count,
                                    std::vector<TokenTableClaim>* claims) {
  namespace T = QrixTokenClaimsTable;
  namespace E = QrixTokenClaimEntry;
  claims->clear();
  *count = 0;
  const ConstByteSpan t(table.data(), table.size());
  if (table.size() < T::SIZE || QrixGet(t, T::STRUCTURE_ID) != T::ID || QrixGet(t, T::SUBTYPE) != subtype) {
    LibDebug("Debug token claims table structure ID mismatch.");
    return TAMSEL_STATUS_FAILED;
  }
  const uint32_t n = static_cast<uint32_t>(QrixGet(t, T::COUNT));
  LibDebug("NumberofClaims returned by firmware = %u", n);
  if (n > T::MAX_CLAIMS) {
    LibDebug("NumberofClaims (%u) reported by firmware exceeds claims buffer capacity (%u).", n,
             static_cast<unsigned>(T::MAX_CLAIMS));
    return TAMSEL_STATUS_FAILED;
  }
  *count = n;
  for (uint32_t i = 0; i < n; ++i) {
    const ConstByteSpan e = t.subspan(T::HEADER_SIZE + i * E::SIZE, E::SIZE);
    TokenTableClaim c;
    c.Key = static_cast<int32_t>(static_cast<uint32_t>(QrixGet(e, E::KEY)));
    c.ValueType = static_cast<uint8_t>(QrixGet(e, E::VALUE_TYPE));
    const char* name = niciTokenClaimName(c.Key);
    if (name == nullptr) continue;
    c.Name = name;
    const uint8_t* v = e.data() + E::VALUE;
    switch (c.ValueType) {
      case 1:
      case 5:
        c.Value = v[0];
        c.Signed = true;
        break;
      case 2:
        c.Value = static_cast<uint32_t>(v[0]) << 8 | v[1];
        c.Signed = true;
        break;
      case 3:
        c.Value = static_cast<uint32_t>(v[0]) << 24 | static_cast<uint32_t>(v[1]) << 16 |
                  static_cast<uint32_t>(v[2]) << 8 | v[3];
        break;
      case 4:
        c.Value = LeGet32(e, E::VALUE);
        break;
      default:
        continue;  // a value type this program cannot show
    }
    claims->push_back(c);
  }
  return 0;
}

uint32_t niciDebugTokenGetClaims(uint32_t handle, uint16_t subtype, uint32_t* count,
                                 std::vector<TokenTableClaim>* claims) {
  namespace R = QrixGetStructuredDataRequest;
  QrixExchange ex(handle, QRIX_FW_GET_STRUCTURED_DATA, R::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(R::DATA_LEN, QrixTokenClaimsTable::SIZE);
  ex.Put(R::STRUCTURE_ID, QrixTokenClaimsTable::ID);
  ex.Put(R::SUBTYPE, subtype);
  ex.Put(R::COUNT, 8);
  std::vector<uint8_t> table(QrixTokenClaimsTable::SIZE, 0);
  // The table comes back by DMA; the answer itself carries nothing read here.
  if (uint32_t status = ex.SendDma(R::HOST_ADDR, QRIX_DMA_DEVICE_TO_HOST, table)) return status;
  return niciDecodeTokenClaimsTable(table, subtype, count, claims);
}

uint32_t niciDebugTokenEnable(uint32_t handle, const std::vector<uint8_t>& token) {
  namespace R = QrixDebugTokenRequest;
  QrixExchange ex(handle, QRIX_REQ_DEBUG_TOKEN, R::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  if (ex.Status() != 0) return ex.Status();
  if (token.empty() || token.size() > TOKEN_FILE_MAX) return TAMSEL_STATUS_DEBUG_TOKEN_ERROR_BASE;
  ex.Put(R::OPERATION, R::ENABLE);
  ex.Put(R::TOKEN_LEN, token.size());
  std::vector<uint8_t> data(token);  // the transport wants a writable buffer
  const uint32_t status = ex.SendDma(R::HOST_ADDR, QRIX_DMA_HOST_TO_DEVICE, data);
  if (status == 0) return 0;
  if (status > TAMSEL_FW_CMD_STATUS_BASE && status <= TAMSEL_FW_CMD_STATUS_BASE + 11)
    return TAMSEL_STATUS_DEBUG_TOKEN_ERROR_BASE + (status - TAMSEL_FW_CMD_STATUS_BASE);
  return TAMSEL_STATUS_DEBUG_TOKEN_ERROR_BASE;
}

uint32_t niciDebugTokenDisable(uint32_t handle) {
  namespace R = QrixDebugTokenRequest;
  QrixExchange ex(handle, QRIX_REQ_DEBUG_TOKEN, R::SIZE, QRIX_PLAIN_RESPONSE_SIZE);
  ex.Put(R::OPERATION, R::DISABLE);
  return ex.Send();
}
